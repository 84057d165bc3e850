// The flow's step and its input routing. Each state's work lives in its own module (scripts, game frame,
// menus, briefing, mission loader, episodes); this file only decides which one runs and consumes the
// script queue. The queue's head stays in place while it is acted on and goes only when its step is done,
// so a mission entry is still at the head through loading.
#include "game/world/flow/application_flow.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "game/runtime/helpers.h"
#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/world/flow/briefing_screen.h"
#include "game/world/flow/menus.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/save/save_game.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/selection.h"

const char NO_EPISODES_TEXT[] =
    "There is no episode to play: the campaign list '\\main\\episodes.txt' names none.";

namespace {

// Set while a step runs, so that a tick arriving inside it (a message box pumping the queue) is dropped. A
// guard of the window's calls, not of the game: it is false whenever no step runs.
bool tick_running = false;

void CopyCut(char* out, size_t size, const char* text) {
    assert(size > 0);
    std::memset(out, 0, size);
    if (!text) return;
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length < size - 1 ? length : size - 1);
}

void Box(const char* text) {
    wchar_t* wide = ToWide(text);
    MessageBoxW(main_window, wide ? wide : L"", L"New game", GAME_BOX_STYLE);
    delete[] wide;
}

// 1. The empty queue: a black screen, then the orderly end of the run.
[[noreturn]] void EndOnEmptyQueue() {
    Sleep(100);
    if (main_screen) {
        main_screen->Clear();
        main_screen->Present();
    }
    Sleep(100);
    QuitGame(0);
}

void TakeQueueHead() {
    flow.game_state = STATE_IDLE;
    ScriptQueue* queue = flow.script_queue;
    QueueEntry* head = queue ? queue->head : nullptr;
    if (!head) EndOnEmptyQueue();
    CopyCut(flow.queue_text, sizeof flow.queue_text, head->text);
    switch (head->kind) {
    case QUEUE_SCRIPT:
        // The compiler selects STATE_SCRIPT, or STATE_NEXT for a refused script.
        QueueRemove(queue, head);
        CompileScript(flow.queue_text);
        break;
    case QUEUE_MISSION:
        run.auto_slot_current = false; // another game begins
        CopyCut(flow.mission_folder, sizeof flow.mission_folder, flow.queue_text);
        head->kind = QUEUE_PLAY;
        flow.game_state = STATE_LOADING;
        break;
    case QUEUE_BRIEFING:
        CopyCut(flow.mission_folder, sizeof flow.mission_folder, flow.queue_text);
        QueueRemove(queue, head);
        flow.game_state = STATE_BRIEFING;
        break;
    case QUEUE_END_MISSION:
        flow.mission_folder[0] = '\0';
        QueueRemove(queue, head);
        flow.game_state = STATE_NEXT;
        break;
    case QUEUE_MENU:
        run.auto_slot_current = false;
        QueueClear(queue);
        flow.mission_folder[0] = '\0';
        flow.game_state = STATE_TITLE_MENU;
        break;
    case QUEUE_PLAY:
        QueueRemove(queue, head);
        flow.game_state = STATE_PLAYING;
        break;
    case QUEUE_INGAME_MENU:
        QueueRemove(queue, head);
        flow.game_state = STATE_INGAME_MENU;
        break;
    case QUEUE_MESSAGE:
        CopyCut(menus.dialog_text, sizeof menus.dialog_text, flow.queue_text);
        QueueRemove(queue, head);
        flow.game_state = STATE_DIALOG;
        break;
    case QUEUE_EPISODE:
        // The episode step replaces the queue; a library still missing after its box ends the run. With no
        // episode at all, new game leads back to the title menu, and the player is told why.
        if (run.episode_count == 0) Box(NO_EPISODES_TEXT);
        if (StartEpisode(EpisodeNumberOf(flow.queue_text)) == EPISODE_LIBRARY_MISSING) QuitGame(1);
        flow.game_state = STATE_NEXT;
        break;
    default:
        QueueRemove(queue, head);
        flow.game_state = STATE_NEXT;
        break;
    }
}

// The window is in front: a pause that ends moves the mission clock on by the time away.
bool InFront() {
    if (GetForegroundWindow() != main_window) {
        if (!flow.flow_paused) {
            flow.flow_paused = true;
            flow.pause_start_tick = GameTicks();
        }
        return false;
    }
    if (flow.flow_paused) {
        flow.flow_paused = false;
        mission.mission_start_tick += TicksSince(flow.pause_start_tick);
    }
    return true;
}

} // namespace

int EpisodeNumberOf(const char* text) {
    if (!text || !*text) return -1;
    int n = 0;
    for (int i = 0; text[i]; ++i) {
        if (text[i] < '0' || text[i] > '9' || i >= 4) return -1;
        n = 10 * n + (text[i] - '0');
    }
    return n;
}

void FlowTick() {
    // 1. Nothing happens while another window is in front.
    if (!InFront()) return;
    // 2. The state's step.
    switch (flow.game_state) {
    case STATE_SCRIPT:
        TickScript();
        break;
    case STATE_PLAYING:
        RunGameFrame();
        break;
    case STATE_TITLE_MENU:
        DrawTitleMenu();
        break;
    case STATE_INGAME_MENU:
        DrawIngameMenu();
        break;
    case STATE_LOADING:
        // A mission that fails to load has already led the queue back to the title menu.
        LoadMission(flow.mission_folder, MissionRead::WHOLE);
        flow.game_state = STATE_NEXT;
        break;
    case STATE_NEXT:
        // 3. The head of the queue.
        TakeQueueHead();
        break;
    case STATE_BRIEFING:
        DrawBriefing(flow.mission_folder);
        break;
    case STATE_DIALOG:
        DrawMessageDialog();
        break;
    default:
        break;
    }
}

void StartScriptQueue() {
    static ScriptQueue queue = {nullptr};
    QueueClear(&queue);
    flow.script_queue = &queue;
    QueuePush(&queue, QUEUE_SCRIPT, TITLE_SCRIPT, QueueEnd::BACK);
    if (run.settings.showintro) QueuePush(&queue, QUEUE_SCRIPT, INTRO_SCRIPT, QueueEnd::BACK);
    QueuePush(&queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
    QueuePush(&queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    flow.game_state = STATE_NEXT;
}

void OnTimer(HWND, WPARAM, LPARAM) {
    // A tick delivered while a step is still running (a message box dispatching the queue) is dropped.
    if (tick_running) return;
    // Cleared however the step is left (a test's end-of-run handler unwinds through it).
    struct RunningStep {
        RunningStep() { tick_running = true; }
        ~RunningStep() { tick_running = false; }
    } step;
    FlowTick();
}

void OnKeyDown(HWND, WPARAM w_param, LPARAM) {
    if (flow.game_state == STATE_SCRIPT)
        ScriptSkipInput();
    else if (flow.game_state == STATE_PLAYING)
        GameKeyDown(static_cast<int>(w_param));
}

void OnKeyUp(HWND, WPARAM w_param, LPARAM) {
    if (flow.game_state == STATE_PLAYING) GameKeyUp(static_cast<int>(w_param));
}

namespace {

bool InMenu() {
    return flow.game_state == STATE_TITLE_MENU || flow.game_state == STATE_INGAME_MENU ||
           flow.game_state == STATE_DIALOG;
}

} // namespace

void OnPenDown(HWND window, WPARAM w_param, LPARAM l_param) {
    if (flow.game_state == STATE_PLAYING)
        GamePenDown(static_cast<uint32_t>(l_param));
    else if (InMenu())
        MenuPenDown(window, w_param, l_param);
}

void OnPenUp(HWND window, WPARAM w_param, LPARAM l_param) {
    if (flow.game_state == STATE_SCRIPT)
        ScriptSkipInput();
    else if (flow.game_state == STATE_PLAYING)
        GamePenUp(static_cast<uint32_t>(l_param));
    else if (InMenu())
        MenuTap(window, w_param, l_param);
    else if (flow.game_state == STATE_BRIEFING)
        BriefingPenUp(window, w_param, l_param);
}

void OnPenMove(HWND window, WPARAM w_param, LPARAM l_param) {
    if (flow.game_state == STATE_PLAYING)
        GamePenMove(static_cast<uint32_t>(l_param));
    else if (InMenu())
        MenuPenMove(window, w_param, l_param);
}
