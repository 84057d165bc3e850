// The headless game driver's steps (game_driver.h). The reset rules of a run are written once here: what
// a fresh process has is what the program's start finds, so the list names every piece of the game's own
// state that a run leaves behind and a start reads.
#include "tests/game_driver.h"

#include <filesystem>
#include <string>

#include "game/program/game_shell.h"
#include "game/runtime/main_window.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/world/flow/application_flow.h"
#include "game/world/flow/briefing_screen.h"
#include "game/world/flow/menus.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/mission_file.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/save/save_slot_calls.h"
#include "game/world/sim/entity.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_random.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/world_grids.h"
#include "tests/message_pump.h"

namespace fs = std::filesystem;

// The registry file and the savegames folder are removed so each case starts with no stored
// options and no saves. The error_code overloads keep a missing file from throwing.
void GameDriverTest::SetUp() {
    const std::string folder = ProgramFolder();
    PlatformShutdown();
    PlatformSetProgramFolder(folder);
    PlatformSetRegistryFile(folder + "/registry.txt");
    std::error_code ignored;
    fs::remove(folder + "/registry.txt", ignored);
    fs::remove_all(folder + "/savegames", ignored);
    // With this handler, ending a run throws RunEnded, which Start and Pump catch. The old handler
    // is kept for TearDown.
    previous_handler_ = PlatformSetEndRunHandler(ThrowRunEnded);
    ended_ = false;
    end_code_ = -1;
    ticks_ = 0;
}

void GameDriverTest::TearDown() {
    // The run's window is ended before the handler goes back and the layer shuts down.
    EndRun();
    InstallSaveSlotCalls(nullptr);
    PlatformSetEndRunHandler(previous_handler_);
    PlatformShutdown();
}

void GameDriverTest::Start(const wchar_t* command_line, int64_t free_memory) {
    // 1. The layer as a new process has it, on the same folder.
    EndRun();
    PlatformShutdown();
    // A negative value leaves the layer's default free memory in place.
    if (free_memory >= 0) PlatformSetAvailableMemory(free_memory);
    const std::string folder = ProgramFolder();
    PlatformSetProgramFolder(folder);
    PlatformSetRegistryFile(folder + "/registry.txt");
    // Every run starts its clock from the same count.
    PlatformSetTickCount(500000);
    // 2. The game's state as a new process has it.
    GameSeedRandom(1); // the C library's first state
    ResetScript();
    ResetMissionState();
    Reconstruct(flow);
    Reconstruct(menus);
    ended_ = false;
    end_code_ = -1;
    // 3. The window and the start, as main makes them.
    ASSERT_TRUE(CreateGameWindow(nullptr, SW_SHOW));
    // StartGameShell takes a writable pointer, so the command line is copied into a string the
    // shell may change.
    std::wstring line = command_line;
    try {
        StartGameShell(&line[0]);
    } catch (const RunEnded& end) {
        Ended(end.code);
    }
}

void GameDriverTest::EndRun() {
    // Destroying the window can itself end the run. That throw is swallowed because the run is
    // over anyway.
    if (main_window && IsWindow(main_window)) {
        try {
            DestroyWindow(main_window);
        } catch (const RunEnded&) {
        }
    }
    // Both pointers are cleared so a second EndRun, such as TearDown after a case's own call, does
    // nothing.
    main_window = nullptr;
    delete main_screen;
    main_screen = nullptr;
}

void GameDriverTest::Ended(int code) {
    ended_ = true;
    end_code_ = code;
}

void GameDriverTest::Pump() {
    try {
        // Dispatch stops as soon as ended_ turns true. A RunEnded thrown inside records the code
        // instead.
        message_pump::DispatchWaiting([this] { return ended_; });
    } catch (const RunEnded& end) {
        Ended(end.code);
    }
}

void GameDriverTest::Tick() {
    // The clock moves before the pump so the pump finds whatever that period made due. ticks_
    // grows even when the run ends inside.
    PlatformAdvanceClock(GAME_TICK_MS);
    Pump();
    ++ticks_;
}

void GameDriverTest::Ticks(int n) {
    for (int i = 0; i < n && !ended_; ++i) Tick();
}

bool GameDriverTest::RunUntil(const std::function<bool()>& done, int limit) {
    // done() is tested again after the loop, so the result is true when the last tick made it
    // hold. If the run ended first, the result can be false.
    for (int i = 0; i < limit && !ended_ && !done(); ++i) Tick();
    return done();
}

bool GameDriverTest::RunUntilState(int state, int limit) {
    return RunUntil([=] { return flow.game_state == state; }, limit);
}

bool GameDriverTest::SkipScriptsUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !ended_ && !done(); ++i) {
        // The key goes in only while a skippable script plays, and a tick follows either way.
        if (flow.game_state == STATE_SCRIPT && script.script_can_skip) Key(VK_RETURN);
        Tick();
    }
    return done();
}

void GameDriverTest::Tap(int x, int y) {
    // Each pen event is pumped on its own so the window handles the down before the up arrives.
    PlatformInjectPen(PEN_DOWN, x, y);
    Pump();
    PlatformInjectPen(PEN_UP, x, y);
    Pump();
}

void GameDriverTest::Key(int key) {
    PlatformInjectKey(key, true);
    PlatformInjectKey(key, false);
    Pump();
}

void GameDriverTest::StartMission(const char* mission) {
    // The title menu must come first. LastBox adds any message box to the failure text.
    ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_TITLE_MENU; })) << LastBox();
    // The queue is rebuilt as mission, its end, the main menu script and then the menu. STATE_NEXT
    // is set, and scripts are skipped until this mission plays.
    QueueClear(flow.script_queue);
    QueuePush(flow.script_queue, QUEUE_MISSION, mission, QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_END_MISSION, mission, QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    flow.game_state = STATE_NEXT;
    ASSERT_TRUE(SkipScriptsUntil([=] { return Playing(mission); })) << LastBox();
}

bool GameDriverTest::Playing(const char* mission) {
    return flow.game_state == STATE_PLAYING && std::string(flow.mission_folder) == mission;
}

void GameDriverTest::DestroyWinTargets() {
    // The loop walks the win conditions and zeroes the hit points of each destroy target found by
    // id. A subject with no entity is passed over.
    for (ConditionNode* n = mission.win_conditions.head; n; n = n->next)
        if (n->trigger == TRIGGER_DESTROY)
            if (Entity* e = FindEntityById(static_cast<uint32_t>(n->subject))) e->hit_points = 0;
}

std::string GameDriverTest::LastBox() {
    const auto boxes = PlatformMessageBoxes();
    return boxes.empty() ? "" : boxes.back().caption + "|" + boxes.back().text;
}
