// What a scripted player reads of the world to decide, as the screen and the panel would show it: whose an
// entity is, the soldiers and the enemy's fighters, what lies in sight, what a building has queued. Reads
// only; a player changes the world through the game's input alone (player_hands.h).
#pragma once

#include <cstdint>

#include "game/world/sim/entity.h"

namespace players {

// The entity type of a list name ("HARVESTER").
int Type(const char* name);
// A living unit or building of a side (no neutral, projectile or animation).
bool Alive(const Entity& e);
bool Mine(const Entity& e);
bool Theirs(const Entity& e);
// The living entities of a type on one side, and the first of them (null when none).
int Count(bool enemy, const char* type_name);
Entity* First(bool enemy, const char* type_name);
// The entity of an id while it lives, null once it is gone.
Entity* ById(uint32_t id);
long Distance2(int ax, int ay, int bx, int by);
// A fighting unit of the player's (what the army is made of), and one of the enemy's.
bool Soldier(const Entity& e);
bool Fighter(const Entity& e);
// What the screen shows of an entity: in sight, or seen before and a building or under the radar.
bool Seen(const Entity& e);
// The centre of the free cell nearest to a world point (rings of cells round it); false when the map has
// none.
bool NearestOpenCell(int x, int y, int* open_x, int* open_y);
// The items in a building's queue, and those of one type.
int QueuedItems(const Entity& e);
int Queued(const Entity& e, int type);

} // namespace players
