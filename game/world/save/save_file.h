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
