// The computer opponent's settings and memory: one record of the mission state (mission.enemy_ai) that the
// mission file fills, the mission reset restores, the unit tasks update when an enemy building is hit, the
// save file stores and the AI's tick reads and changes. (An arriving enemy builder's site is made by the
// entity store: PlaceConstructionSite.)
#pragma once

#include <cstdint>

#include "game/world/state/mission_state.h"

struct Entity;

void InitEnemyAi(EnemyAi* ai);
// The mission reset's values (see the table of the record).
void ResetEnemyAi(EnemyAi* ai);
void AddRebuildEntry(int type, int x, int y);
void ClearDefendPoint();
