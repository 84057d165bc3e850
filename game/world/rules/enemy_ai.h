// The computer opponent's settings and memory: one global record that the mission file fills, the mission
// reset restores, the unit tasks update when an enemy building is hit, the save file stores and the AI's tick
// reads and changes; and PlaceConstructionSite, which turns an arriving enemy builder's order into a site.
#pragma once

#include <cstdint>

struct Entity;

constexpr int AI_UNIT_TYPES = 10;

struct RebuildEntry {
    int32_t type, x, y;
    int32_t reserved[2];
    int32_t attempts;
    RebuildEntry* next;
};

struct EnemyAi {
    int32_t unit_types[AI_UNIT_TYPES];
    int32_t attack_force_size;
    int32_t target_x, target_y;
    int32_t wanted_gatherers;
    int32_t gatherer_type;
    int32_t gatherer_count;
    int32_t command_type;
    int32_t build_period;
    int32_t defend_x, defend_y;
    RebuildEntry* rebuild_list;
};

extern EnemyAi enemy_ai;

void InitEnemyAi(EnemyAi* ai);
// The mission reset's values (see the table of the record).
void ResetEnemyAi(EnemyAi* ai);
void AddRebuildEntry(int type, int x, int y);
void ClearDefendPoint();
Entity* PlaceConstructionSite(int type, int x, int y);
