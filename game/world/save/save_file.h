// The save file's bytes: raw 32-bit little-endian records in a fixed order, with pointer words that only
// say whether more follows. The live structures are 64-bit and hold real pointers, so every record is
// written and read field by field, never copied whole. Reading is a separate step from using: ParseSaveFile
// checks every length, list link and number of the whole file into a SaveContents (a number only where a
// use of it could overflow, loop for long or run out of bounds, and never tighter than the game writes
// it), and only contents that passed are applied to the world (ApplySaveContents), so a damaged file never
// leaves a half-loaded mission behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/save/save_game.h"
#include "game/world/sim/entity.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/selection.h"

// Offsets and sizes of the file's fixed part and records.
constexpr size_t SAVE_FOLDER_OFFSET = THUMBNAIL_BYTES;                      // 4224
constexpr size_t SAVE_AI_OFFSET = SAVE_FOLDER_OFFSET + MISSION_FOLDER_SIZE; // 4374
constexpr size_t SAVE_AI_BYTES = 84;
constexpr size_t SAVE_REBUILD_OFFSET = SAVE_AI_OFFSET + SAVE_AI_BYTES; // 4458
constexpr size_t SAVE_REBUILD_BYTES = 28;
constexpr size_t SAVE_VALUE_WORDS = 18;
constexpr size_t SAVE_GROUP_BYTES = GROUP_COUNT * GROUP_SIZE * 4; // 6000
constexpr size_t SAVE_ACCOUNT_BYTES = 12;
constexpr size_t SAVE_ENTITY_BYTES = 308;
constexpr size_t SAVE_QUEUE_BYTES = 56;
constexpr size_t SAVE_NODE_BYTES = 16; // path nodes and wrecks
constexpr size_t SAVE_QUEUE_ENTRY_BYTES = 12;
constexpr size_t SAVE_LIST_HEADER_BYTES = 12;
constexpr size_t SAVE_CONDITION_BYTES = 68;
constexpr size_t SAVE_FOG_BYTES = GRID_CELLS * GRID_CELLS;
// Where the records' fields lie, as the writer lays them out (each offset from its record's start). A pointer
// word is 1 where a list or a companion follows, else 0.
// The enemy's record: ten unit types from 0, then these.
constexpr size_t SAVE_AI_FORCE = 40, SAVE_AI_TARGET_X = 44, SAVE_AI_TARGET_Y = 48,
                 SAVE_AI_WANTED_GATHERERS = 52, SAVE_AI_GATHERER_TYPE = 56, SAVE_AI_GATHERER_COUNT = 60,
                 SAVE_AI_COMMAND_TYPE = 64, SAVE_AI_BUILD_PERIOD = 68, SAVE_AI_DEFEND_X = 72,
                 SAVE_AI_DEFEND_Y = 76, SAVE_AI_REBUILD_WORD = 80;
// A rebuild entry (two reserved words at 12 and 16).
constexpr size_t SAVE_REBUILD_TYPE = 0, SAVE_REBUILD_X = 4, SAVE_REBUILD_Y = 8, SAVE_REBUILD_ATTEMPTS = 20,
                 SAVE_REBUILD_NEXT_WORD = 24;
// The mission's values, then the groups, the enemy's and the player's accounts and the radar flag byte.
constexpr size_t SAVE_VALUE_CAMERA_X = 0, SAVE_VALUE_CAMERA_Y = 4, SAVE_VALUE_NEXT_ENEMY_ID = 8,
                 SAVE_VALUE_NEXT_FRIENDLY_ID = 12, SAVE_VALUE_SELECTED_COUNT = 16, SAVE_VALUE_ELAPSED = 20,
                 SAVE_VALUE_LEVELS = 24, // six: the player's health, ground, air, then the enemy's
    SAVE_VALUE_RESERVED = 48;            // six words
constexpr size_t SAVE_ACCOUNT_AMOUNT = 0, SAVE_ACCOUNT_POWER = 4, SAVE_ACCOUNT_RADAR = 8;
// An entity record (the other fields' offsets are save_file.cpp's tables), followed by its queue, its coarse
// path's nodes and its name where their words say so.
constexpr size_t SAVE_ENTITY_X = 0, SAVE_ENTITY_Y = 4, SAVE_ENTITY_HIT_POINTS = 116,
                 SAVE_ENTITY_MAX_HIT_POINTS = 124, SAVE_ENTITY_NAME_WORD = 132, SAVE_ENTITY_TYPE = 184,
                 SAVE_ENTITY_SELECTED = 185, SAVE_ENTITY_FACING = 188, SAVE_ENTITY_SPEED = 192,
                 SAVE_ENTITY_ID = 196, SAVE_ENTITY_DAMAGE = 208, SAVE_ENTITY_RANGE = 212,
                 SAVE_ENTITY_SIGHT = 216, SAVE_ENTITY_MUZZLE_X = 252, SAVE_ENTITY_MUZZLE_Y = 256,
                 SAVE_ENTITY_RELOAD_TIME = 268, SAVE_ENTITY_RELOAD_COUNTER = 272, SAVE_ENTITY_PATH_WORD = 280,
                 SAVE_ENTITY_FINE_PATH_WORD = 284, SAVE_ENTITY_QUEUE_WORD = 288, SAVE_ENTITY_NEXT_WORD = 292,
                 SAVE_ENTITY_ANIM_WORD = 296, SAVE_ENTITY_BUILD_ORDER = 304;
// A production queue: progress, build time, then six slots of a type and its price.
constexpr size_t SAVE_QUEUE_PROGRESS = 0, SAVE_QUEUE_BUILD_TIME = 4, SAVE_QUEUE_SLOTS = 8,
                 SAVE_QUEUE_SLOT_BYTES = 8;
// A path node or a wreck: x, y, the node's z or the wreck's type, the next word.
constexpr size_t SAVE_NODE_X = 0, SAVE_NODE_Y = 4, SAVE_NODE_Z = 8, SAVE_WRECK_TYPE = 8,
                 SAVE_NODE_NEXT_WORD = 12;
// A script queue entry: kind, text word, next word.
constexpr size_t SAVE_ENTRY_KIND = 0, SAVE_ENTRY_TEXT_WORD = 4, SAVE_ENTRY_NEXT_WORD = 8;
// A condition list's header (the events' holds the countdown) and a condition node.
constexpr size_t SAVE_LIST_NODES_WORD = 0, SAVE_LIST_COUNTDOWN_END = 4, SAVE_LIST_COUNTDOWN_RESULT = 8;
constexpr size_t SAVE_CONDITION_TRIGGER = 32, SAVE_CONDITION_ACTION = 36, SAVE_CONDITION_NEXT_WORD = 60,
                 SAVE_CONDITION_FIRED = 64;
// The largest save: the reader takes the file whole into memory, and the writer refuses to write a larger one
// (a game of about 50,000 entities; a real game's save is some tens of kilobytes).
constexpr size_t SAVE_FILE_MAX = 16u << 20;
// A stored entity record with this type and no companions stands for an empty entity list, and a queue
// entry of this kind without text for an empty script queue (the file's lists hold at least one record).
constexpr int8_t SAVE_NO_ENTITY_TYPE = -1;
constexpr int SAVE_NO_QUEUE_KIND = -1;

struct SavedEntity {
    Entity record; // every pointer null
    bool has_queue = false;
    ProductionQueue queue{};
    std::vector<Waypoint> coarse_path; // from the top; next unused
    bool has_name = false;
    std::string name;
};

struct SavedCondition {
    ConditionNode node; // message and next null
    bool has_message = false;
    std::string message;
};

struct SavedConditionList {
    int32_t countdown_end = COUNTDOWN_OFF;
    int32_t countdown_result = 0;
    std::vector<SavedCondition> nodes; // from the head
};

struct SavedQueueEntry {
    int kind = 0;
    bool has_text = false;
    std::string text;
};

// Everything a save file holds, checked.
struct SaveContents {
    uint16_t thumbnail[THUMBNAIL_PIXELS];
    char folder[MISSION_FOLDER_SIZE];
    EnemyAi ai;                        // rebuild_list null
    std::vector<RebuildEntry> rebuild; // next unused
    int32_t camera_x, camera_y;
    uint32_t next_enemy_id, next_friendly_id;
    int32_t selected_count;
    uint32_t elapsed_ms;
    int32_t health_level, ground_level, air_level;
    int32_t enemy_health_level, enemy_ground_level, enemy_air_level;
    int32_t reserved[6];
    uint32_t groups[GROUP_COUNT][GROUP_SIZE];
    ResourceAccount enemy_account, player_account;
    uint8_t radar_always_on;
    std::vector<SavedEntity> entities;
    std::vector<Wreck> wrecks; // next unused
    std::vector<SavedQueueEntry> queue;
    SavedConditionList win, lose, events;
    uint8_t fog[GRID_CELLS][GRID_CELLS];
};

// The running mission as file bytes, with the thumbnail (THUMBNAIL_PIXELS) and the mission folder. Retired
// entities (completed construction sites awaiting removal) are left out.
void EncodeSaveFile(const uint16_t* thumbnail, const char* folder, std::vector<uint8_t>* out);

// Reads and checks a whole file. False, with `error` naming the first fault and its offset, when a value is
// outside the range its uses can carry (the ranges, and the writers they derive from, stand beside the
// reader's tables), the file ends early or bytes follow its end; `out` is then unspecified.
bool ParseSaveFile(const uint8_t* data, size_t size, SaveContents* out, char* error, size_t error_size);

// Puts checked contents into the world, which the mission load has just reset over the saved folder's
// terrain: the AI, values, groups, accounts, entities (with their building cells), wrecks stamped into the
// terrain, the script queue, the rules, the fog and the upgrade prices rebuilt from the levels. The texts
// move into a store that lives until the next load. False when memory ran out (the world is then partly
// filled and the caller resets it).
bool ApplySaveContents(SaveContents& contents);
