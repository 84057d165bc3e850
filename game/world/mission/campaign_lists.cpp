// Episode and sequence lists: small line readers over the common tokeniser, and the episode step that
// turns a sequence into script-queue entries.
#include "game/world/mission/campaign_lists.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "game/runtime/helpers.h"
#include "game/runtime/library.h"
#include "game/world/mission/refused_line.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/tokenizer.h"
#include "platform/handheld.h"

const char EPISODES_FILE[] = "\\main\\episodes.txt";

namespace {

// Copies a token into a field of `size` bytes, cut to fit; false when it was cut.
bool CopyField(char* field, int size, const char* token) {
    assert(size > 0);
    const size_t n = std::strlen(token);
    const size_t kept = n < static_cast<size_t>(size) ? n : static_cast<size_t>(size) - 1;
    std::memcpy(field, token, kept);
    field[kept] = '\0';
    return kept == n;
}

// The next `count` tokens of one entry; false at the end of the text.
bool TakeTokens(Tokenizer& t, const char** out, int count) {
    for (int i = 0; i < count; ++i)
        if (!(out[i] = t.Next())) return false;
    return true;
}

// The campaign's first sequence again, for the title menu's next new game. Not when episode 0's library is
// the one missing: its sequence is not there to read, and the box that says so is the one to show.
void ReloadFirstSequence() {
    if (run.episode_count > 0 && run.episodes[0].present) LoadSequence(run.episodes[0].sequence);
}

} // namespace

bool LoadEpisodes() {
    // 1. The list, freed as soon as it is read.
    LoadedFile file = LoadFile(EPISODES_FILE);
    Tokenizer t(file.data, file.size);
    FreeFile(file);
    run.episode_count = 0;
    bool clean = t.Ok();
    // 2. One record per `episode` line.
    while (const char* word = t.Next()) {
        if (std::strcmp(word, "END") == 0) break;
        if (std::strcmp(word, "episode") != 0) continue;
        const int line = t.Line();
        const char* f[3];
        if (!TakeTokens(t, f, 3)) {
            ReportRefusedLine(EPISODES_FILE, line, "episode needs a title, a library and a sequence");
            clean = false;
            break;
        }
        if (run.episode_count >= MAX_EPISODES) continue;
        // Each text is cut to its field; the line is kept.
        Episode& e = run.episodes[run.episode_count++];
        e = Episode{};
        if (!CopyField(e.title, sizeof e.title, f[0]))
            ReportRefusedLine(EPISODES_FILE, line, "episode title cut to 31 characters");
        if (!CopyField(e.library, sizeof e.library, f[1]))
            ReportRefusedLine(EPISODES_FILE, line, "library name cut to 63 characters");
        if (!CopyField(e.sequence, sizeof e.sequence, f[2]))
            ReportRefusedLine(EPISODES_FILE, line, "sequence name cut to 63 characters");
    }
    // 3. Every library, in list order.
    for (int i = 0; i < run.episode_count; ++i)
        run.episodes[i].present = OpenLibrary(run.episodes[i].library) ? 1 : 0;
    run.current_episode = 0;
    return clean;
}

bool LoadSequence(const char* file_name) {
    run.sequence_count = 0;
    if (!file_name) return false;
    LoadedFile file = LoadFile(file_name);
    Tokenizer t(file.data, file.size);
    FreeFile(file);
    bool clean = t.Ok();
    while (const char* word = t.Next()) {
        if (std::strcmp(word, "END") == 0) break;
        const bool is_map = std::strcmp(word, "map") == 0;
        if (!is_map && std::strcmp(word, "cutscene") != 0) continue;
        const int line = t.Line();
        const char* name = t.Next();
        if (!name) {
            ReportRefusedLine(file_name, line, is_map ? "map needs a folder" : "cutscene needs a script");
            clean = false;
            break;
        }
        if (run.sequence_count >= MAX_SEQUENCE_ENTRIES) continue;
        SequenceEntry& e = run.sequence_entries[run.sequence_count++];
        if (!CopyField(e.name, sizeof e.name, name))
            ReportRefusedLine(file_name, t.Line(),
                              is_map ? "map folder cut to 63 characters"
                                     : "cutscene name cut to 63 characters");
        e.is_map = is_map ? 1 : 0;
    }
    return clean;
}

void FormatLibraryMessage(const char* library, AutoSlot saved, char* out, int size) {
    if (!out || size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "%s%s\n\nFile missing: '%s'",
                  "The library containing your next mission can't be found. Make sure you have installed it.",
                  saved == AutoSlot::GAME_SAVED
                      ? " Your game has been saved in the AUTO savegame-slot. Install the library, then "
                        "load your saved game."
                      : "",
                  library ? library : "");
}

void ShowLibraryBox(const char* library, LibraryOpening how, AutoSlot saved) {
    char text[LIBRARY_MESSAGE_SIZE];
    if (how == LIBRARY_UNREADABLE)
        std::snprintf(text, sizeof text, "Could not read the library\n'%s'", library ? library : "");
    else
        FormatLibraryMessage(library, saved, text, sizeof text);
    wchar_t* wide = ToWide(text);
    MessageBoxW(nullptr, wide ? wide : L"",
                how == LIBRARY_UNREADABLE ? L"File damaged" : L"Library not found",
                MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
    delete[] wide;
}

const Episode* RetryEpisodeLibraries(LibraryOpening* how) {
    const Episode* first = nullptr;
    for (int i = 0; i < run.episode_count; ++i) {
        Episode& e = run.episodes[i];
        LibraryOpening opening = LIBRARY_OPENED;
        if (!e.present) e.present = OpenLibrary(e.library, &opening) ? 1 : 0;
        if (!e.present && !first) {
            first = &e;
            *how = opening;
        }
    }
    return first;
}

int StartEpisode(int n) {
    ScriptQueue* queue = flow.script_queue;
    // 1. Past the last episode (or a number no list holds): the campaign is over, back to the title menu.
    if (n < 0 || n >= run.episode_count) {
        run.current_episode = 0;
        ReloadFirstSequence();
        QueueClear(queue);
        QueuePush(queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
        QueuePush(queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
        return EPISODE_CAMPAIGN_OVER;
    }
    run.current_episode = n;
    // 2. A library that failed at start-up gets another try.
    Episode& e = run.episodes[n];
    LibraryOpening how = LIBRARY_OPENED;
    if (!e.present) e.present = OpenLibrary(e.library, &how) ? 1 : 0;
    // 3. Still missing or damaged: the box (the only one), and nothing of the episode is queued.
    if (!e.present) {
        ShowLibraryBox(e.library, how, AutoSlotOf(run.auto_slot_current));
        run.current_episode = 0;
        ReloadFirstSequence();
        QueueClear(queue);
        Sleep(200);
        return EPISODE_LIBRARY_MISSING;
    }
    // 4. The whole episode: out of the main menu, each entry, then the next episode and the way back.
    LoadSequence(e.sequence);
    QueueClear(queue);
    QueuePush(queue, QUEUE_SCRIPT, MAIN_MENU_OUT_SCRIPT, QueueEnd::BACK);
    for (int i = 0; i < run.sequence_count; ++i) {
        const char* name = run.sequence_entries[i].name;
        if (!run.sequence_entries[i].is_map) {
            QueuePush(queue, QUEUE_SCRIPT, name, QueueEnd::BACK);
            continue;
        }
        QueuePush(queue, QUEUE_SCRIPT, BRIEFING_IN_SCRIPT, QueueEnd::BACK);
        QueuePush(queue, QUEUE_BRIEFING, name, QueueEnd::BACK);
        QueuePush(queue, QUEUE_SCRIPT, BRIEFING_OUT_SCRIPT, QueueEnd::BACK);
        QueuePush(queue, QUEUE_MISSION, name, QueueEnd::BACK);
        QueuePush(queue, QUEUE_END_MISSION, name, QueueEnd::BACK);
    }
    assert(n + 1 <= MAX_EPISODES);
    std::snprintf(run.episode_number_text, sizeof run.episode_number_text, "%u",
                  static_cast<unsigned short>(n + 1));
    QueuePush(queue, QUEUE_EPISODE, run.episode_number_text, QueueEnd::BACK);
    QueuePush(queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
    QueuePush(queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    return EPISODE_STARTED;
}
