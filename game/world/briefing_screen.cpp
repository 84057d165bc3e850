// The briefing reader takes only the MISSIONBEGIN section's `name` and `briefing`; every other token of the
// mission file is skipped, so it reads any mission the full loader reads.
#include "briefing_screen.h"

#include <cstdio>
#include <cstring>

#include "flow_state.h"
#include "library.h"
#include "refused_line.h"
#include "screen.h"
#include "script_player.h"
#include "tokenizer.h"

uint8_t briefing_loaded = 0;
uint8_t briefing_loading = 0;
char briefing_name[BRIEFING_NAME_SIZE] = "";
char briefing_text[BRIEFING_TEXT_SIZE] = "";

namespace {

// Copies and edits a briefing text, cut to the buffer.
void CopyEdited(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text);
    EditText(out);
}

} // namespace

void CreateBriefingImage() {}

bool ParseBriefing(const char* folder) {
    // 1. The path, never cut: a cut path would name another file.
    char path[BRIEFING_PATH_LIMIT + 1];
    const int n = std::snprintf(path, sizeof path, "%s\\data.txt", folder ? folder : "");
    if (n < 0 || n > BRIEFING_PATH_LIMIT) {
        ReportRefusedLine(folder ? folder : "", 0, "mission folder name too long for its briefing");
        return false;
    }
    // 2. The MISSIONBEGIN section's name and briefing.
    LoadedFile file = LoadFile(path);
    Tokenizer t(file.data, file.size);
    FreeFile(file);
    bool in_mission = false;
    while (const char* word = t.Next()) {
        if (std::strcmp(word, "END") == 0) break;
        if (std::strcmp(word, "MISSIONBEGIN") == 0) {
            in_mission = true;
        } else if (std::strcmp(word, "MISSIONEND") == 0) {
            in_mission = false;
        } else if (in_mission && std::strcmp(word, "name") == 0) {
            if (const char* text = t.Next()) std::snprintf(briefing_name, sizeof briefing_name, "%s", text);
        } else if (in_mission && std::strcmp(word, "briefing") == 0) {
            if (const char* text = t.Next()) CopyEdited(briefing_text, sizeof briefing_text, text);
        }
    }
    return true;
}

void DrawBriefing(const char* folder) {
    if (!main_screen) return;
    // 1. The saved picture.
    DrawSavedScreen();
    // 2. The texts, read once per showing.
    if (!briefing_loaded && !briefing_loading) {
        briefing_loading = 1;
        ParseBriefing(folder);
        briefing_loading = 0;
        briefing_loaded = 1;
    }
    // 3. Name and briefing.
    if (briefing_loaded) {
        main_screen->DrawText(briefing_name, 60, 10, 0xFFFF);
        main_screen->DrawText(briefing_text, 60, 50, 0x1D3B);
    }
    main_screen->Present();
}

void BriefingPenUp(HWND, WPARAM, LPARAM l_param) {
    if (HIWORD(l_param) < BRIEFING_TAP_Y) return;
    game_state = STATE_NEXT;
    briefing_loaded = 0;
}
