// The briefing reader takes only the MISSIONBEGIN section's `name` and `briefing`; every other token of the
// mission file is skipped, so it reads any mission the full loader reads.
#include "game/world/flow/briefing_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/runtime/image.h"
#include "game/runtime/library.h"
#include "game/runtime/screen.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/mission_file.h"
#include "game/world/mission/refused_line.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/tokenizer.h"

namespace {

// The 240x320 picture the briefing is drawn over: its pixels are saved_screen. Made once by
// CreateBriefingImage and kept for the whole run.
Image* briefing_backdrop = nullptr;

// The reader's texts; flow.mission_name and flow.mission_briefing point here after a read that found them.
std::string read_name, read_briefing;

} // namespace

void CreateBriefingImage() {
    // Never freed: its pixels are saved_screen, which the image must not release.
    if (briefing_backdrop) return;
    briefing_backdrop = new Image;
    briefing_backdrop->SetSize(SCREEN_WIDTH, SCREEN_HEIGHT);
    briefing_backdrop->SetPosition(0, 0);
    briefing_backdrop->pixels = saved_screen;
}

bool ParseBriefing(const char* folder) {
    // 1. The path, never cut: a cut path would name another file.
    char path[BRIEFING_PATH_LIMIT + 1];
    const int n = std::snprintf(path, sizeof path, "%s\\data.txt", folder ? folder : "");
    if (n < 0 || n > BRIEFING_PATH_LIMIT) {
        ReportRefusedLine(folder ? folder : "", 0, "mission folder name too long for its briefing");
        return false;
    }
    // 2. The MISSIONBEGIN section's name and briefing (the briefing with its line breaks and commas).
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
            if (const char* text = t.Next()) {
                read_name = text;
                flow.mission_name = read_name.c_str();
            }
        } else if (in_mission && std::strcmp(word, "briefing") == 0) {
            if (const char* text = t.Next()) {
                read_briefing = text;
                EditText(&read_briefing[0]); // the same length: each change is one character for one
                flow.mission_briefing = read_briefing.c_str();
            }
        }
    }
    return true;
}

void DrawBriefing(const char* folder) {
    if (!main_screen) return;
    // 1. The saved picture.
    if (briefing_backdrop) briefing_backdrop->Draw();
    // 2. The texts, read once per showing.
    if (!flow.briefing_loaded && !flow.briefing_loading) {
        flow.briefing_loading = 1;
        ParseBriefing(folder);
        flow.briefing_loading = 0;
        flow.briefing_loaded = 1;
    }
    // 3. Name and briefing.
    if (flow.briefing_loaded) {
        if (flow.mission_name) main_screen->DrawText(flow.mission_name, 60, 10, 0xFFFF);
        if (flow.mission_briefing) main_screen->DrawText(flow.mission_briefing, 60, 50, 0x1D3B);
    }
    main_screen->Present();
}

void BriefingPenUp(HWND, WPARAM, LPARAM l_param) {
    if (HIWORD(l_param) < BRIEFING_TAP_Y) return;
    flow.game_state = STATE_NEXT;
    flow.briefing_loaded = 0;
}
