// The two per-entity routines of the entity pass: tasks (construction sites growing, the gathering cycle, the
// production queue with upgrades) and combat (targets, firing, projectile hits and homing, mining, unloading,
// repairs); and how a finished product, building or upgrade comes into the world.
#pragma once

#include <cstdint>

struct Entity;

constexpr int GATHERER_FULL_LOAD = 250;
constexpr int REPAIR_PERIOD = 20;
constexpr int REFINERY_REACH = 25;

void UpdateEntityTasks(Entity* e);
void UpdateEntityCombat(Entity* e);
Entity* SpawnProduct(int type, int x, int y, uint32_t id, int attack_mode);
void ApplyUpgrade(uint32_t id, int upgrade);
Entity* CompleteConstruction(Entity* site);
// The gatherer's next field: the nearest mineral field no harvesting gatherer works; false when none.
bool NearestFreeField(Entity* gatherer);
// Sends a full gatherer to the nearest refinery of its side; false when it has none.
bool SendToRefinery(Entity* gatherer);
