// The game has no loop of its own: the window procedure hands every timer tick, key and stylus message to
// these handlers, and FlowTick takes one step of the state machine on game_state: a script, a game frame,
// a menu, a mission load, a briefing, a message, or the next entry of the script queue.
//
// Three guards keep the flow sound around the window system: a tick that arrives while a tick is still
// running (a message box pumping the queue) is dropped, so no step ever runs inside another; a tick while
// the game window is not in front does nothing and remembers when the pause began, and the mission clock
// is moved on by the time away when the window comes back, so the countdown and timed events do not count
// it; and QuitGame ends the run, so nothing after a fatal box goes on.
#pragma once

#include "platform/handheld.h"

// The box at new game when the campaign list names no episode (title "New game").
extern const char NO_EPISODES_TEXT[];

// The head entry's text, copied before the head is acted on.
// True while the game window is behind another window and the flow stands still.

void OnTimer(HWND window, WPARAM w_param, LPARAM l_param);
void OnKeyDown(HWND window, WPARAM w_param, LPARAM l_param);
void OnKeyUp(HWND window, WPARAM w_param, LPARAM l_param);
void OnPenDown(HWND window, WPARAM w_param, LPARAM l_param);
void OnPenUp(HWND window, WPARAM w_param, LPARAM l_param);
void OnPenMove(HWND window, WPARAM w_param, LPARAM l_param);

// One step of the flow.
void FlowTick();
// Creates the script queue with the title cutscene, the intro (when showintro is on), the main-menu script
// and the title menu, and selects STATE_NEXT.
void StartScriptQueue();
// The decimal number of an episode entry's text; anything that is not a number of at most four digits
// gives -1, which the episode step treats as past the end.
int EpisodeNumberOf(const char* text);
