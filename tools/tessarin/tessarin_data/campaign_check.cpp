// The campaign's check: the episode list read by the game's reader, which opens each episode's library as
// start-up does (so the checks that follow see the episodes' members), then each episode's sequence and the
// missions and cutscenes it names. A library that does not open, a missing sequence, mission or script is an
// error (the game stops there), so is a sequence that names no mission; a title or name cut to its field is a
// warning.
#include <cstring>
#include <string>
#include <vector>

#include "game/world/mission/campaign_lists.h"
#include "game/world/state/tokenizer.h"
#include "tools/tessarin/tessarin_data/data_check.h"

namespace {

// The lines of a list's `word` entries, each with its `count` texts; texts longer than their field are
// warnings.
struct ListLine {
    int line;
    std::vector<std::string> texts;
};

std::vector<ListLine> ScanList(const std::vector<uint8_t>& bytes, const char* const* words, int count) {
    std::vector<ListLine> lines;
    Tokenizer t(bytes.data(), bytes.size());
    while (const char* token = t.Next()) {
        if (std::strcmp(token, "END") == 0) break;
        bool entry = false;
        for (const char* const* w = words; *w; ++w) entry = entry || std::strcmp(token, *w) == 0;
        if (!entry) continue;
        ListLine l{t.Line(), {}};
        for (int i = 0; i < count; ++i)
            if (const char* text = t.Next()) l.texts.push_back(text);
        lines.push_back(l);
    }
    return lines;
}

void WarnCut(DataFolder& folder, const std::string& file, int line, const std::string& text, size_t field,
             const char* what) {
    if (text.size() < field) return;
    folder.Warn(file, line,
                std::string(what) + " '" + text + "' is cut to its first " + std::to_string(field - 1) +
                    " characters");
}

// A sequence that names no mission (empty, only comments, or cut before its first map) gives an episode that
// New game plays through its cutscenes and then leaves for the title: nothing to play. Reads the sequence the
// game's reader left.
void CheckSequenceNamesAMission(DataFolder& folder, const Episode& e) {
    for (int i = 0; i < run.sequence_count; ++i)
        if (run.sequence_entries[i].is_map) return;
    folder.Report(e.sequence, 0,
                  std::string("the sequence of the episode '") + e.title +
                      "' names no mission: New game plays its cutscenes and returns to the title");
}

void CheckSequence(DataFolder& folder, const Episode& e, int named_at) {
    std::vector<uint8_t> bytes;
    if (!folder.Read(e.sequence, EPISODES_FILE, named_at, &bytes)) return;
    static const char* const WORDS[] = {"map", "cutscene", nullptr};
    const std::vector<ListLine> lines = ScanList(bytes, WORDS, 1);
    for (const ListLine& l : lines)
        if (!l.texts.empty()) WarnCut(folder, e.sequence, l.line, l.texts[0], SEQUENCE_NAME_SIZE, "the name");
    if (lines.size() > static_cast<size_t>(MAX_SEQUENCE_ENTRIES))
        folder.Warn(e.sequence, lines[MAX_SEQUENCE_ENTRIES].line, "entries past the 100th are ignored");
    // The game's own reader, then what each entry names.
    LoadSequence(e.sequence);
    CheckSequenceNamesAMission(folder, e);
    for (int i = 0; i < run.sequence_count && i < static_cast<int>(lines.size()); ++i) {
        const SequenceEntry& s = run.sequence_entries[i];
        const std::string name = s.is_map ? std::string(s.name) + "\\data.txt" : std::string(s.name);
        folder.Read(name, e.sequence, lines[i].line, &bytes);
    }
}

void CheckCampaign(DataFolder& folder) {
    // 1. The list, by the game's reader, which opens the episodes' libraries.
    std::vector<uint8_t> bytes;
    if (!folder.Read(EPISODES_FILE, EPISODES_FILE, 0, &bytes)) return;
    static const char* const WORDS[] = {"episode", nullptr};
    const std::vector<ListLine> lines = ScanList(bytes, WORDS, 3);
    for (const ListLine& l : lines) {
        static const size_t SIZES[3] = {EPISODE_TITLE_SIZE, EPISODE_NAME_SIZE, EPISODE_NAME_SIZE};
        static const char* const WHAT[3] = {"the title", "the library name", "the sequence name"};
        for (size_t i = 0; i < l.texts.size(); ++i)
            WarnCut(folder, EPISODES_FILE, l.line, l.texts[i], SIZES[i], WHAT[i]);
    }
    if (lines.size() > static_cast<size_t>(MAX_EPISODES))
        folder.Warn(EPISODES_FILE, lines[MAX_EPISODES].line, "episodes past the 10th are ignored");
    LoadEpisodes();
    if (run.episode_count == 0)
        folder.Warn(EPISODES_FILE, 0, "the list holds no episode: New game has none to play");
    // 2. Each episode's library and sequence.
    for (int i = 0; i < run.episode_count && i < static_cast<int>(lines.size()); ++i) {
        const Episode& e = run.episodes[i];
        if (!e.present) {
            folder.Report(EPISODES_FILE, lines[i].line,
                          std::string("the library '") + e.library + "' does not open as a library");
            continue;
        }
        CheckSequence(folder, e, lines[i].line);
    }
}

} // namespace

DATA_CHECK(campaign, 5, CheckCampaign);
