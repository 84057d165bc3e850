// A mission's rules: the win conditions (every one must hold), the lose conditions (any one is enough) and
// the events, each firing once when its trigger holds and then showing a message, winning, losing, arming or
// disarming the countdown, or spawning an entity. The mission file fills the three lists; the game frame
// calls the checks on its own schedule; the save file keeps the fired flags and the countdown.
//
// Nodes come from files (the mission file, a save file), so every action checks what it reads: a message
// action without a text shows nothing, a spawn of a type that is not listed creates nothing.
#pragma once

#include <cstdint>

#include "game/world/state/mission_state.h"

enum Trigger {
    TRIGGER_DESTROY = 0,   // no entity with id `subject` exists
    TRIGGER_MOVETO = 1,    // the entity with id `subject` is near (x, y)
    TRIGGER_TIME = 2,      // the mission has run at least `threshold` seconds
    TRIGGER_TYPECOUNT = 3, // the number of entities of type `subject` equals `count`
    TRIGGER_ANYMOVETO = 4, // some player entity is near (x, y)
};

enum Action {
    ACTION_NONE = 0, // the nodes of the win and lose lists
    ACTION_WIN = 2,
    ACTION_LOSE = 3,
    ACTION_MESSAGE = 4,
    ACTION_TIMECOUNTDOWN = 5, // p1 result (ACTION_WIN or ACTION_LOSE), p2 seconds
    ACTION_KILLCOUNTDOWN = 6,
    ACTION_SPAWN = 7, // p1 type, p2 x, p3 y, p4 SPAWN_ENEMY or SPAWN_FRIEND, p5 attack mode
};

constexpr int SPAWN_FRIEND = 8;
constexpr int SPAWN_ENEMY = 9;
// Half the side of the square around a point within which an entity is near it (edges included).
constexpr int NEAR_DISTANCE = 100;

extern const char MISSION_FAILED_TEXT[];
extern const char MISSION_WON_TEXT[];
extern const char TITLE_MENU_SCRIPT[];

// A node with these fields (`threshold` and `count` both := number) at the head of the list; null, with the
// list unchanged, when no memory is left.
ConditionNode* AddCondition(ConditionList* list, int x, int y, int subject, int trigger, int action,
                            const char* message, int number, int p1, int p2, int p3, int p4, int p5);
// Frees every node and turns the countdown off.
void ClearConditionList(ConditionList* list);
// Empties the three lists (the mission reset).
void ClearMissionRules();

// Whether a node read from a file can be acted on safely: a known trigger and action, a text for a message,
// a listed type (or -1) and a side and mode for a spawn, a result for a countdown. The save-file reader
// refuses nodes that fail it; the mission file never makes one.
bool ConditionNodeIsSound(const ConditionNode& node);

bool IsNear(int ex, int ey, int x, int y);
bool EntityNear(int x, int y, uint32_t id);
bool AnyPlayerEntityNear(int x, int y);
int CountEntitiesOfType(int type);
// (GameTicks() - mission_start_tick) / 1000.
uint32_t MissionSeconds();

bool CheckWin();
bool CheckLose();
void ProcessEvents();
// Draws the running countdown; ends the mission when it has run out.
void UpdateCountdown();

// The script-queue steps of a mission's end by the rules: a win puts the message in front of what follows
// the mission; a loss clears the queue and goes back to the title menu with the load page. Both leave the
// flow in STATE_NEXT.
void QueueMissionWon();
void QueueMissionLost();
