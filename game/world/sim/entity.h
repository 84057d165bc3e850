// The entity store: every object on the map in one singly linked list kept in drawing-layer order, the
// record's companions (production queue, waypoint stacks, animation state, wrecks), the two sides' resource
// accounts, entity ids, creation with its effects on power, radar and occupancy, and hit points and damage
// scaled by upgrade levels.
#pragma once

#include <cstdint>

#include "game/world/state/mission_state.h"

inline bool IsPlayerId(uint32_t id) {
    return id < PROJECTILE_ID;
}
inline bool IsEnemyId(uint32_t id) {
    return id > PROJECTILE_ID;
}

constexpr int PRODUCTION_SLOTS = 6;

enum AttackMode { ATTACK_MODE_NONE = 0, ATTACK_MODE_DEFENDING = 1, ATTACK_MODE_ATTACKING = 2 };

struct Waypoint {
    int32_t x, y, z; // z -1 for path nodes
    Waypoint* next;
};

struct Wreck {
    int32_t x, y, type;
    Wreck* next;
};

struct ProductionSlot {
    int32_t type; // -1 empty
    int32_t param;
};

struct ProductionQueue {
    int32_t progress;
    int32_t build_time; // 0 when idle
    ProductionSlot slots[PRODUCTION_SLOTS];
};

struct AnimState {
    int32_t a, b;
    uint8_t c;
};

struct Entity {
    int32_t x, y;
    int32_t z;
    int32_t lift;
    int32_t waypoint_x, waypoint_y;
    int32_t dest_x, dest_y;
    int32_t leg_goal_x, leg_goal_y;
    int32_t prev_x, prev_y;
    int32_t rally_x, rally_y;
    int32_t deferred_x, deferred_y;
    int32_t hit_points;
    int32_t repair_timer;
    int32_t max_hit_points;
    int32_t load;
    const char* name;
    int32_t harvest_x, harvest_y;
    uint8_t cangather;
    uint8_t harvesting;
    uint8_t isanim;
    uint8_t half_step;
    uint8_t ghost_move;
    int32_t produce_type;
    uint32_t stuck_frames;
    int32_t spawn_x, spawn_y;
    int8_t type;
    uint8_t selected;
    uint8_t replanned;
    int32_t facing;
    int32_t speed;
    uint32_t id;
    int32_t size;
    uint8_t flying;
    int32_t damage;
    int32_t range;
    int32_t viewrange;
    uint8_t isbuilding, canbuild;
    uint32_t target_id;
    uint8_t canattack;
    int32_t particle;
    int32_t remains;
    uint8_t hold_target;
    int32_t weapontype, weapontarget;
    int32_t muzzle_x, muzzle_y;
    int32_t reloadtime;
    int32_t weapon_timer;
    uint8_t smoke_timer;
    Waypoint* coarse_path;
    Waypoint* fine_path;
    ProductionQueue* production;
    Entity* next;
    AnimState* anim;
    int32_t attack_mode;
    int8_t pending_build;
    // A completed construction site: the entity pass removes it without the death path (no effect, wreck,
    // sound, power change or freed cells, which now belong to its building).
    uint8_t retired;
    // The number of the group order that last moved the entity (0 none; numbers only grow): the members of
    // one order share paths and ignore each other's claimed goals when they re-plan, and among deferred
    // orders the smallest number is the oldest. Never saved: a loaded game's units belong to no order.
    uint32_t order_group;
    // The index's record of the entity (entity_index.h), never saved: the build it was filed in (0 none),
    // its bucket and place there, the id it is filed under, its list-order label and its predecessor.
    uint32_t index_generation;
    int32_t index_cell, index_slot;
    uint32_t index_id;
    int64_t index_order;
    Entity* index_prev;
};

// At rest: no path and no waypoint ahead, the unit stands where its way ends.
inline bool AtRest(const Entity* e) {
    return !e->coarse_path && !e->fine_path && e->waypoint_x == e->x && e->waypoint_y == e->y;
}

// The highest upgrade level of either side (and the highest purchase level of the panel): levels start at 1
// and rise by one an upgrade up to here, so the hit points, damage and prices computed from them stay
// within their arithmetic, however long a mission runs or however cheap an upgrade is.
constexpr int UPGRADE_LEVEL_MAX = 64;

// Creates, inserts by layer and initialises an entity; null when the type is not listed or no memory is left.
Entity* CreateEntity(Entity** list, int type, int x, int y, uint32_t id, int attack_mode);
Entity* InsertEntityByLayer(Entity** list, int type);
// The site an arriving enemy builder (of the enemy's gatherer type) makes for a building of `type` at (x, y):
// an entity of the builder type that takes the site's type and the building flag, so everything that asks
// the entity's own flag treats it as a building; null when a type is missing or no id or memory is left.
Entity* PlaceConstructionSite(int type, int x, int y);
// Unlinks `e` (which must be in the list), releases it and returns the entity that followed it.
Entity* DeleteEntity(Entity** list, Entity* e);
// Releases the entity's paths and, with bit 0 of `flags`, the entity (its queue and animation state too).
void DestroyEntity(Entity* e, int flags);
// Hit points and damage of a type for the side of `id`, scaled by that side's upgrade level. The scaling is
// worked out wide and the result held to HIT_POINTS_MAX and 0..DAMAGE_MAX, so no level a save or the panel
// reaches overflows it, and a weapon never heals.
constexpr int HIT_POINTS_MAX = 100000000;
constexpr int DAMAGE_MAX = 100000;
int EntityHitPoints(int type, uint32_t id);
int EntityDamage(int type, uint32_t id);
// A position coordinate as creation places it: below 1 it becomes 20, at or past the world's end 1000.
int ClampWorldCoordinate(int v);
// Tessarin added to (or, negative, taken from) an account, held to ACCOUNT_MAX either way, so harvests and
// refunds can never carry an account past the 32-bit range, however many fields a mission holds.
constexpr int ACCOUNT_MAX = 100000000;
void AddTessarin(ResourceAccount& account, int64_t amount);
// The same for the power balance (the sum of the side's powerdrain).
void AddPower(ResourceAccount& account, int64_t drain);
// Hit points changed by a hit or a health upgrade, worked out wide and held to HIT_POINTS_MAX either way (a
// value already past it moves no farther out), so no number of hits in one frame, nor the extremes a save
// may hold, carries them past what they held or past the range a save keeps them in.
void ChangeHitPoints(Entity& e, int64_t change);
// The highest a smoke puff rises (its lift): far above any screen, and inside the range of positions a save
// holds, however long a puff lives.
constexpr int32_t LIFT_MAX = 1 << 24;
// The particle an entity gives off in a drawn frame: a `particle` entity at its position (id 0) that takes
// its `flying`. A particle emits nothing itself, so a type that is its own particle, or a chain of them,
// cannot multiply entities from frame to frame; a particle type that never runs down (not an animation) is
// not emitted, and an emitted one lives at most PARTICLE_FRAMES_MAX frames. Null when nothing was made.
constexpr int PARTICLE_FRAMES_MAX = 100;
Entity* EmitParticle(Entity* emitter);
// Half the frame width of the type's sprite; 0 for a type without a sprite or an unlisted type.
int TypeSize(int type);
// The account of an id's side: the enemy's for ids above PROJECTILE_ID, else the player's (0 and 32000 too).
ResourceAccount& SideAccount(uint32_t id);
// A building's 3x3 block of occupancy cells around the cell of (x, y): free cells become building cells
// (placing), building cells become free (freeing). Cells outside the grid are skipped.
void MarkBuildingCells(int x, int y);
void FreeBuildingCells(int x, int y);
// What a building's removal does to the grid: frees its block, then marks again the blocks of the other
// buildings in entity_list that overlap it (neighbours share cells; a finished construction site gives way
// to its building on the same cells).
void ReleaseBuildingCells(const Entity* building);

void ClearProductionQueue(ProductionQueue* queue);
bool EnqueueProduction(ProductionQueue* queue, int type, int param);
int DequeueProduction(ProductionQueue* queue, int index);

void InitWaypointStack(Waypoint** head);
void PushWaypoint(Waypoint** head, int x, int y, int z);
void PopWaypoint(Waypoint** head, int* x, int* y);
void ClearWaypoints(Waypoint** head);

// The next id of a side, or 0 when the side's range is used up (the counter does not move then).
uint32_t TakeFriendlyId();
uint32_t TakeEnemyId();
// The entity with an id, null when none (ids 0 and PROJECTILE_ID are not unique: the first found).
Entity* FindEntityById(uint32_t id);
// Releases every entity and wreck, zeroes both accounts, enemy levels to 1, id counters to their starts.
void ResetEntityStore();
