// The application flow's shared state: the flow state, the menu page and the script queue, the game's plan
// of what comes next, and the rest of what the flow keeps from one mission to the next. Many modules push
// entries and pick the next state; only the flow consumes the queue.
#pragma once

#include <cstdint>

#include "game/world/state/mission_state.h"

enum GameState {
    STATE_IDLE = 0,
    STATE_SCRIPT = 1,
    STATE_PLAYING = 2,
    STATE_TITLE_MENU = 3,
    STATE_INGAME_MENU = 4,
    STATE_LOADING = 5,
    STATE_NEXT = 6,
    STATE_BRIEFING = 7,
    STATE_DIALOG = 8,
};

enum QueueKind {
    QUEUE_SCRIPT = 0,      // script file to compile and play
    QUEUE_MISSION = 1,     // mission folder to load and play
    QUEUE_BRIEFING = 2,    // mission folder whose briefing to show
    QUEUE_END_MISSION = 3, // mission folder (not read)
    QUEUE_MENU = 4,        // no text
    QUEUE_PLAY = 5,        // mission folder (written by the flow, not read)
    QUEUE_INGAME_MENU = 6, // no text
    QUEUE_MESSAGE = 7,     // message for the dialog
    QUEUE_EPISODE = 8,     // episode number in decimal ("0" is the first)
};

enum MenuPage {
    MENU_BUTTONS = 0,
    MENU_OPTIONS = 1,
    MENU_SAVE_SLOTS = 2,
    MENU_LOAD_SLOTS = 3,
    MENU_BRIEFING = 4
};

// The entry refers to its text and does not own it: callers pass literals, global buffers, sequence entries
// or long-lived heap texts.
struct QueueEntry {
    int kind;
    const char* text;
    QueueEntry* next;
};

// The last entry is kept beside the first, so an entry goes to the end in one step whatever the queue's
// length (a saved game may hold a long queue).
struct ScriptQueue {
    QueueEntry* head;
    QueueEntry* tail = nullptr; // the last entry; null when the queue is empty
};

constexpr int QUEUE_TEXT_SIZE = 256;

// What the flow holds for the whole run: its state and menu page, the script queue and the text of the entry
// it took last, the pause, the mission it plays and its texts, the briefing's loading and the scripts' text
// colour. One object, `flow`, constant-initialised with what a new process has. (The menus' own state and the
// script player's are flow/'s: MenuState and ScriptPlayer.)
struct FlowState {
    int game_state = STATE_IDLE;
    int menu_page = MENU_BUTTONS;
    ScriptQueue* script_queue = nullptr; // created by StartScriptQueue; null before
    char queue_text[QUEUE_TEXT_SIZE] = "";
    bool flow_paused = false;
    uint32_t pause_start_tick = 0; // when the pause began
    char mission_folder[MISSION_FOLDER_SIZE] = "";
    // The running mission's name and briefing, as its briefing or the load of its save set them (texts of
    // the briefing reader or the mission file's reader; null when none was read). They are kept through the
    // mission reset: the in-game menu's briefing page shows them.
    const char* mission_name = nullptr;
    const char* mission_briefing = nullptr;
    uint8_t briefing_loaded = 0;
    uint8_t briefing_loading = 0;
    uint16_t script_text_color = 0xFFFF; // kept from one script to the next
};

extern FlowState flow;

// Nothing more of the flow runs: the state goes idle. StartGame hands it to the runtime, which calls it
// before the box of a file that is missing or damaged.
void StopFlow();

// Which end of the script queue a new entry joins.
enum class QueueEnd { BACK, FRONT };
// A new entry, at the head for QueueEnd::FRONT or when the queue is empty, else behind the last entry. Null
// (and the queue unchanged) when no memory is left.
QueueEntry* QueuePush(ScriptQueue* queue, int kind, const char* text, QueueEnd end);
// Unlinks and frees the entry; a null entry, or one not in the queue, changes nothing.
void QueueRemove(ScriptQueue* queue, QueueEntry* entry);
// Frees every entry.
void QueueClear(ScriptQueue* queue);
