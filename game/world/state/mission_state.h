// What the mission holds: the terrain's grids and pictures (`terrain`, read through world_grids.h), the
// entities and wrecks, the two sides' accounts and ids, the enemy's levels, record and timers, the rules'
// lists and the phases of the event pass and the rule check, the orders' path planning, the fog, the smoke's
// spread, the mission clock and the save file's reserved words. One object, `mission` (and `terrain`); every
// member starts at its default initialiser, which is what a mission starts with, and the mission reset
// releases what the lists own and builds the object afresh (Reconstruct). Plain values only, so the object is
// constant-initialised and needs no order of construction.
#pragma once

#include <cstdint>

// The world's geometry.
constexpr int WORLD_SIZE = 1024;
constexpr int HEIGHT_CELLS = 256; // 4-pixel height cells
constexpr int TEXEL_CELLS = 512;  // 2-pixel texture texels
constexpr int GRID_CELLS = 64;    // 16-pixel occupancy, path and fog cells
constexpr int CELL_PIXELS = 16;
constexpr int VIEW_WIDTH = 240;
constexpr int VIEW_HEIGHT = 220;
constexpr int MISSION_FOLDER_SIZE = 150;

// Occupancy cell values.
constexpr uint8_t CELL_FREE = 0xFF;
constexpr uint8_t CELL_BLOCKED = 0;
constexpr uint8_t CELL_BUILDING = 15;

// Fog cell values (the fog grid itself belongs to the fog of war).
constexpr uint8_t FOG_UNEXPLORED = 0;
constexpr uint8_t FOG_EXPLORED = 15;
constexpr uint8_t FOG_VISIBLE = 255;

struct Entity;
struct Wreck;

// Entity ids: 0 neutral or effect; the player's from 1 up; every projectile PROJECTILE_ID; the enemy's from
// FIRST_ENEMY_ID down.
constexpr uint32_t NEUTRAL_ID = 0;
constexpr uint32_t FIRST_FRIENDLY_ID = 1;
constexpr uint32_t PROJECTILE_ID = 32000;
constexpr uint32_t FIRST_ENEMY_ID = 65000;

struct ResourceAccount {
    int32_t amount;
    int32_t power;
    uint8_t has_radar;
};

constexpr int AI_UNIT_TYPES = 10;

struct RebuildEntry {
    int32_t type, x, y;
    int32_t reserved[2];
    int32_t attempts;
    RebuildEntry* next;
};

// The computer opponent's settings and memory, at the mission reset's values (the program's start differs
// in three: InitEnemyAi). The defend point is none until a building of the enemy is hit.
struct EnemyAi {
    int32_t unit_types[AI_UNIT_TYPES] = {};
    int32_t attack_force_size = 8;
    int32_t target_x = -1, target_y = -1;
    int32_t wanted_gatherers = 8;
    int32_t gatherer_type = 0;
    int32_t gatherer_count = 0; // counted again at every tick; zero until the first
    int32_t command_type = 0;
    int32_t build_period = 250;
    int32_t defend_x = -1, defend_y = -1;
    RebuildEntry* rebuild_list = nullptr;
};

constexpr int COUNTDOWN_OFF = -1;

struct ConditionNode {
    const char* message; // null or a text of the mission file
    int32_t x, y;
    int32_t threshold; // seconds for TRIGGER_TIME
    int32_t count;     // entities for TRIGGER_TYPECOUNT
    int32_t subject;   // entity id (DESTROY, MOVETO) or type index (TYPECOUNT)
    int32_t trigger, action;
    int32_t p1, p2, p3, p4, p5;
    ConditionNode* next;
    uint8_t fired;
};

struct ConditionList {
    ConditionNode* head = nullptr; // newest first
    int32_t countdown_end =
        COUNTDOWN_OFF;            // mission second at which the countdown runs out, COUNTDOWN_OFF when off
    int32_t countdown_result = 0; // ACTION_WIN or ACTION_LOSE
};

constexpr int SAVE_RESERVED_WORDS = 6;
// The enemy's production timer at a mission's start: the first production cycle runs at the first tick.
constexpr int BUILD_COUNTER_START = 5000;

// The frame's path planning work and the numbers of the group orders.
struct PathPlanning {
    int cells_spent = 0;
    uint32_t last_order = 0;
};

struct MissionState {
    // The entity store: every object on the map, the wrecks, the accounts, the next ids and the enemy's
    // upgrade levels.
    Entity* entity_list = nullptr;
    Wreck* wreck_list = nullptr;
    ResourceAccount player_account = {0, 0, 0};
    ResourceAccount enemy_account = {0, 0, 0};
    uint32_t next_friendly_id = FIRST_FRIENDLY_ID;
    uint32_t next_enemy_id = FIRST_ENEMY_ID;
    int enemy_health_level = 1, enemy_ground_level = 1, enemy_air_level = 1;
    // The smoke's spread (a count of the smoke puffs emitted).
    uint32_t smoke_counter = 0;
    // The enemy: its record and its tick's own timers and the unit it is saving for.
    EnemyAi enemy_ai;
    int build_counter = BUILD_COUNTER_START, attack_counter = 0, wave_counter = 0, next_unit_type = -1;
    // The rules and the phases of the event pass and of the won/lost check.
    ConditionList win_conditions, lose_conditions, mission_events;
    int event_countdown = 0;
    int rule_check_counter = 0;
    // The orders' path planning.
    PathPlanning path_planning;
    // The fog (row-major, fog_grid[cy][cx]; FOG_UNEXPLORED, FOG_EXPLORED, FOG_VISIBLE) and the mission's
    // flag that removes the shroud for good (the black of unexplored cells stays).
    uint8_t fog_grid[GRID_CELLS][GRID_CELLS] = {};
    uint8_t radar_always_on = 0;
    // The mission clock: its start tick and the time spent paused.
    uint32_t mission_start_tick = 0;
    uint32_t paused_elapsed = 0;
    // The save file's reserved words, as a mission starts them.
    int32_t save_reserved_words[SAVE_RESERVED_WORDS] = {1, 1, 1, 0, 0, 0};
};

extern MissionState mission;

// The mission's terrain: heights, passability, the pre-rendered world, its shading and row map, the
// minimap. All zero until the loader fills them from the mission's maps after the reset (an object of its
// own so that its 2.6 MB stay zero-initialised storage).
struct MissionTerrain {
    uint16_t height_map[HEIGHT_CELLS][HEIGHT_CELLS] = {};
    uint8_t occupancy_grid[GRID_CELLS][GRID_CELLS] = {};
    uint16_t world_image[WORLD_SIZE * WORLD_SIZE] = {};
    uint8_t shade_map[TEXEL_CELLS][TEXEL_CELLS] = {};
    uint16_t terrain_row_map[TEXEL_CELLS][TEXEL_CELLS] = {};
    uint16_t minimap_pixels[GRID_CELLS * GRID_CELLS] = {};
};

extern MissionTerrain terrain;
