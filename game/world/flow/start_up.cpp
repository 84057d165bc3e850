// Start-up in the order the modules need each other: the options first (the gamma blitter, the intro
// switch), then the libraries, the lists and pictures every later step reads, and the script queue; the
// first thing to run is chosen only when all of it stands, and the timer comes last.
#include "game/world/flow/start_up.h"

#include <cassert>
#include <cstring>
#include <string>

#include "game/runtime/helpers.h"
#include "game/runtime/library.h"
#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/runtime/sound.h"
#include "game/world/flow/application_flow.h"
#include "game/world/flow/briefing_screen.h"
#include "game/world/flow/menus.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/save/save_game.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/interface_panel.h"
#include "platform/platform.h"

namespace {

// The custom mission folder kept from the command line; null when none was asked for.
char* custom_mission_folder = nullptr;

// Set once StartGame has read the options: before that there is nothing of the player's to store.
bool options_loaded = false;

// A part between backslashes that names no folder of its own.
bool HasDotPart(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

void QueueCustomMission(const char* folder) {
    ScriptQueue* queue = flow.script_queue;
    QueueClear(queue);
    QueuePush(queue, QUEUE_SCRIPT, BRIEFING_IN_SCRIPT, QueueEnd::BACK);
    QueuePush(queue, QUEUE_BRIEFING, folder, QueueEnd::BACK);
    QueuePush(queue, QUEUE_SCRIPT, BRIEFING_OUT_SCRIPT, QueueEnd::BACK);
    QueuePush(queue, QUEUE_MISSION, folder, QueueEnd::BACK);
    QueuePush(queue, QUEUE_END_MISSION, folder, QueueEnd::BACK);
    QueuePush(queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
    QueuePush(queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    flow.game_state = STATE_NEXT;
}

} // namespace

char* CustomMissionOf(const wchar_t* command_line) {
    if (!command_line || !*command_line) return nullptr;
    // 1. Narrowed (the game's names are ASCII: anything else cannot name one of its folders).
    std::string text;
    for (const wchar_t* c = command_line; *c; ++c) {
        if (*c < 0x20 || *c > 0x7E || text.size() >= COMMAND_LINE_LIMIT) return nullptr;
        text += static_cast<char>(*c);
    }
    // 2. The desktop's slashes.
    if (text.compare(0, 8, "/custom/") == 0)
        for (char& c : text)
            if (c == '/') c = '\\';
    // 3. "\custom\" and a folder name that the mission folder holds whole.
    const size_t prefix = std::strlen(CUSTOM_PREFIX);
    if (text.compare(0, prefix, CUSTOM_PREFIX) != 0) return nullptr;
    while (text.size() > prefix && text.back() == '\\') text.pop_back();
    if (text.size() == prefix || text.size() >= static_cast<size_t>(MISSION_FOLDER_SIZE) || HasDotPart(text))
        return nullptr;
    char* folder = new char[text.size() + 1];
    std::memcpy(folder, text.c_str(), text.size() + 1);
    return folder;
}

void StartGame(const wchar_t* command_line) {
    assert(main_screen);
    // 0. A missing or damaged file stops the flow before its box.
    stop_flow_hook = StopFlow;
    // 1. The loading text.
    main_screen->Clear();
    main_screen->DrawText(LOADING_TEXT, 5, 5, 0xFFFF);
    main_screen->Present();
    // 2. A custom mission; anything else on the command line is ignored.
    delete[] custom_mission_folder;
    custom_mission_folder = CustomMissionOf(command_line);
    // 3. The save folder (an existing one is fine).
    wchar_t* base = ProgramFilePathW(L"\\");
    if (base) {
        const std::wstring folder = std::wstring(base) + L"savegames";
        CreateDirectoryW(folder.c_str(), nullptr);
        delete[] base;
    }
    // 4. The options, stored again at once so the key holds all ten values.
    LoadSettings();
    options_loaded = true;
    SaveSettings();
    // 5. The gamma blitter.
    if (run.settings.gammaadjust) main_screen->blitter = BlitAnyPitchGamma;
    // 6. The modules. A missing file ends the run inside LoadFile; a main library that is there but cannot
    //    be read lists nothing, so loose files serve in its place, and a file then found nowhere ends the
    //    run with a box that names the library rather than the file.
    OpenMainLibrary();
    LoadEpisodes();
    LoadEntityTypes();
    LoadPanelImages();
    CreateMissionSurfaces();
    LoadMenuImages();
    CreateBriefingImage();
    StartScriptQueue();
    LoadTypeSounds();
    InstallSaveGames();
    run.bleep_sample = LoadSample("\\main\\sound\\bleep.wav");
    // 7. The first thing to run: a hibernated game (restored once), else a custom mission, else the title.
    if (run.settings.hibernate == 1) {
        run.settings.hibernate = 0;
        SaveSettings();
        if (ReadSaveFileQuietly(SAVE_SLOT_HIBERNATE)) {
            SetMessage("%s", HIBERNATION_MESSAGE);
            flow.game_state = STATE_PLAYING;
        } else {
            // Whatever a failed read left in the queue, the title sequence runs.
            StartScriptQueue();
        }
    } else if (custom_mission_folder) {
        QueueCustomMission(custom_mission_folder);
    }
    // 8. The timer, last.
    SetTimer(main_window, GAME_TIMER_ID, GAME_TICK_MS, nullptr);
}

void EndGame() {
    StopMusic();
    StopSound();
    if (options_loaded) SaveSettings();
    options_loaded = false;
}
