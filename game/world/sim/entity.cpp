// The entity store. Entities, their queues, paths and animation records are plain heap records (the save file
// writes them raw), allocated without exceptions: a failed allocation makes creation return null. Ids come
// from two counters that never leave their side's range, so a full side fails cleanly instead of handing out
// a projectile's or the other side's id. A building's 3x3 occupancy block goes through the grid accessors, so
// a building at the world's edge is clipped to the grid. While the entity index is armed, entity_list is
// linked, unlinked and emptied through it (entity_index.h), and it knows the tail and every entity's
// predecessor, so neither an insertion at the tail nor a deletion walks the list.
#include "game/world/sim/entity.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/world_grids.h"

namespace {

int TypeLevel(int type) {
    const EntityType* t = TypeAt(type);
    return t ? t->level : 1;
}

// Releases the entity's companions and the record itself.
void ReleaseEntity(Entity* e) {
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    delete e->production;
    delete e->anim;
    delete e;
}

// Links `e` by its layer and returns the entity now before it (null at the head).
Entity* LinkByLayer(Entity** list, Entity* e, int layer) {
    Entity* head = *list;
    if (!head) {
        *list = e;
        return nullptr;
    }
    if (layer == LAYER_LOWER) {
        e->next = head;
        *list = e;
        return nullptr;
    }
    if (layer == LAYER_MIDDLE) {
        const EntityType* head_type = TypeAt(head->type);
        if (head_type && head_type->layerpos == LAYER_HIGHER) {
            e->next = head;
            *list = e;
            return nullptr;
        }
        // After the head and the run of LOWER entities right behind it.
        Entity* after = head;
        while (after->next) {
            const EntityType* nt = TypeAt(after->next->type);
            if (!nt || nt->layerpos != LAYER_LOWER) break;
            after = after->next;
        }
        e->next = after->next;
        after->next = e;
        return after;
    }
    // The tail: known to the index while it is armed.
    Entity* last = list == &mission.entity_list && IndexArmed() ? IndexTail() : head;
    assert(last);
    while (last->next) last = last->next;
    last->next = e;
    return last;
}

// Frees every entity and wreck at program exit.
struct StoreTeardown {
    ~StoreTeardown() { ResetEntityStore(); }
} store_teardown;

} // namespace

namespace {

// The 3x3 block of cells around the cell of (x, y): cells holding `from` become `to`; outside the grid
// nothing happens.
void ChangeBlock(int x, int y, uint8_t from, uint8_t to) {
    const int cx = x / CELL_PIXELS, cy = y / CELL_PIXELS;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (InGrid(cx + dx, cy + dy) && OccupancyAt(cx + dx, cy + dy) == from)
                SetOccupancy(cx + dx, cy + dy, to);
}

} // namespace

void MarkBuildingCells(int x, int y) {
    ChangeBlock(x, y, CELL_FREE, CELL_BUILDING);
}

void FreeBuildingCells(int x, int y) {
    ChangeBlock(x, y, CELL_BUILDING, CELL_FREE);
}

void ReleaseBuildingCells(const Entity* building) {
    FreeBuildingCells(building->x, building->y);
    const int cx = building->x / CELL_PIXELS, cy = building->y / CELL_PIXELS;
    for (const Entity* other = mission.entity_list; other; other = other->next) {
        if (other == building || !other->isbuilding) continue;
        const int ox = other->x / CELL_PIXELS, oy = other->y / CELL_PIXELS;
        if (ox - cx <= 2 && cx - ox <= 2 && oy - cy <= 2 && cy - oy <= 2)
            MarkBuildingCells(other->x, other->y);
    }
}

int TypeSize(int type) {
    const EntityType* t = TypeAt(type);
    if (!t || !t->sprite) return 0;
    return t->sprite->frame_width / 2;
}

ResourceAccount& SideAccount(uint32_t id) {
    return IsEnemyId(id) ? mission.enemy_account : mission.player_account;
}

Entity* InsertEntityByLayer(Entity** list, int type) {
    assert(list);
    const EntityType* t = TypeAt(type);
    if (!t) return nullptr;
    Entity* e = new (std::nothrow) Entity{};
    if (!e) return nullptr;
    e->type = static_cast<int8_t>(type); // so the next insertion sees this one's layer
    InitWaypointStack(&e->coarse_path);
    InitWaypointStack(&e->fine_path);
    Entity* prev = LinkByLayer(list, e, t->layerpos);
    if (list == &mission.entity_list) IndexLinked(e, prev);
    return e;
}

Entity* CreateEntity(Entity** list, int type, int x, int y, uint32_t id, int attack_mode) {
    // 1. Allocate and link by layer.
    const EntityType* t = TypeAt(type);
    if (!t) return nullptr;
    AnimState* anim = new (std::nothrow) AnimState{0, 0, 0};
    if (!anim) return nullptr;
    ProductionQueue* queue = nullptr;
    if (t->canbuild && t->isbuilding) {
        queue = new (std::nothrow) ProductionQueue{};
        if (!queue) {
            delete anim;
            return nullptr;
        }
        ClearProductionQueue(queue);
    }
    Entity* e = InsertEntityByLayer(list, type);
    if (!e) {
        delete anim;
        delete queue;
        return nullptr;
    }
    e->type = static_cast<int8_t>(type);

    // 2. Position, clamped into the world.
    x = ClampWorldCoordinate(x);
    y = ClampWorldCoordinate(y);
    e->x = e->waypoint_x = e->dest_x = e->leg_goal_x = e->spawn_x = e->prev_x = x;
    e->y = e->waypoint_y = e->dest_y = e->leg_goal_y = e->spawn_y = e->prev_y = y;
    e->z = GroundHeight(x, y) / 4;

    // 3. Defaults (the record came zeroed).
    e->lift = -1;
    e->rally_x = e->rally_y = -1;
    e->deferred_x = -1;
    e->produce_type = -1;
    e->harvest_x = e->harvest_y = -1;
    e->attack_mode = attack_mode;
    e->id = id;
    e->anim = anim;
    e->production = queue;

    // 4. Copies of the type.
    e->isbuilding = t->isbuilding;
    e->canattack = t->canattack;
    e->cangather = t->cangather;
    e->canbuild = t->canbuild;
    e->flying = t->flying;
    e->isanim = t->isanim;
    e->range = t->range;
    e->speed = t->speed;
    e->reloadtime = t->reloadtime;
    e->weapontype = t->weapontype;
    e->weapontarget = t->weapontarget;
    e->viewrange = t->viewrange;
    e->particle = t->particle;
    e->remains = t->remains;
    e->hit_points = e->max_hit_points = EntityHitPoints(type, id);
    e->damage = EntityDamage(type, id);
    e->size = TypeSize(type);

    // 5. Flyers stand above the terrain.
    if (e->flying) e->z = 64;

    // 6. to 9. Power, radar (the production queue and repair timer are set above).
    AddPower(SideAccount(id), t->powerdrain);
    if (t->isradar && IsPlayerId(id)) mission.player_account.has_radar = 1;

    // 10. A building claims the free cells of its 3x3 block.
    if (t->isbuilding) MarkBuildingCells(x, y);
    if (list == &mission.entity_list) IndexMoved(e);
    return e;
}

Entity* DeleteEntity(Entity** list, Entity* e) {
    assert(list && e);
    Entity* following = e->next;
    Entity* prev = nullptr;
    if (list == &mission.entity_list && IndexUnlinking(e, &prev)) {
        Entity*& link = prev ? prev->next : *list;
        assert(link == e);
        link = following;
        ReleaseEntity(e);
        return following;
    }
    for (Entity** link = list; *link; link = &(*link)->next) {
        if (*link == e) {
            *link = following;
            ReleaseEntity(e);
            return following;
        }
    }
    assert(!"DeleteEntity: the entity is not in the list");
    return following;
}

void DestroyEntity(Entity* e, int flags) {
    if (!e) return;
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    if (flags & 1) ReleaseEntity(e);
}

namespace {

int HoldWide(int64_t v, int low, int high) {
    return static_cast<int>(v < low ? low : v > high ? high : v);
}

} // namespace

int ClampWorldCoordinate(int v) {
    if (v < 1) return 20;
    if (v >= WORLD_SIZE) return 1000;
    return v;
}

int EntityHitPoints(int type, uint32_t id) {
    const EntityType* t = TypeAt(type);
    if (!t) return 0;
    const int64_t base = t->resource;
    int64_t value = base;
    if (IsPlayerId(id) && id != NEUTRAL_ID) {
        const int64_t level = TypeLevel(UPGRADEHEALTH);
        if (base / 10 > 0 && level != 1) value = base + base * (level - 1) / 10;
    } else if (id != NEUTRAL_ID) {
        const int64_t level = mission.enemy_health_level;
        if (base / 10 > 0 && level != 0) value = base + base * level / 10;
    }
    return HoldWide(value, -HIT_POINTS_MAX, HIT_POINTS_MAX);
}

int EntityDamage(int type, uint32_t id) {
    const EntityType* t = TypeAt(type);
    if (!t) return 0;
    const int64_t base = t->damage;
    int64_t value;
    if (IsPlayerId(id)) {
        const int64_t level = TypeLevel(t->flying ? UPGRADEAIR : UPGRADEGROUND);
        if (base / 10 > 0 && level != 1)
            value = base + base * (level - 1) / 10;
        else
            value = base + (level - 1);
    } else {
        const int64_t level = t->flying ? mission.enemy_air_level : mission.enemy_ground_level;
        if (base / 10 > 0 && level != 0)
            value = base + base * level / 10;
        else
            value = base;
    }
    // Kept whole: cut to a byte, a well upgraded weapon (220 becomes -36) would heal its target.
    return HoldWide(value, 0, DAMAGE_MAX);
}

void AddTessarin(ResourceAccount& account, int64_t amount) {
    account.amount = HoldWide(static_cast<int64_t>(account.amount) + amount, -ACCOUNT_MAX, ACCOUNT_MAX);
}

void AddPower(ResourceAccount& account, int64_t drain) {
    account.power = HoldWide(static_cast<int64_t>(account.power) + drain, -ACCOUNT_MAX, ACCOUNT_MAX);
}

void ChangeHitPoints(Entity& e, int64_t change) {
    const int low = std::min(e.hit_points, -HIT_POINTS_MAX), high = std::max(e.hit_points, HIT_POINTS_MAX);
    e.hit_points = HoldWide(static_cast<int64_t>(e.hit_points) + change, low, high);
}

Entity* EmitParticle(Entity* emitter) {
    assert(emitter);
    const EntityType* t = TypeAt(emitter->particle);
    if (!t || (!t->isanim && t->resource > 0)) return nullptr;
    Entity* p = CreateEntity(&mission.entity_list, emitter->particle, emitter->x, emitter->y, NEUTRAL_ID, 0);
    if (!p) return nullptr;
    p->flying = emitter->flying;
    p->particle = -1;
    if (p->hit_points > PARTICLE_FRAMES_MAX) p->hit_points = p->max_hit_points = PARTICLE_FRAMES_MAX;
    return p;
}

void ClearProductionQueue(ProductionQueue* queue) {
    for (ProductionSlot& slot : queue->slots) slot.type = -1;
}

bool EnqueueProduction(ProductionQueue* queue, int type, int param) {
    for (ProductionSlot& slot : queue->slots) {
        if (slot.type == -1) {
            slot.type = type;
            slot.param = param;
            return true;
        }
    }
    return false;
}

int DequeueProduction(ProductionQueue* queue, int index) {
    if (index < 0 || index >= PRODUCTION_SLOTS) return -1;
    const int removed = queue->slots[index].type;
    for (int i = index; i + 1 < PRODUCTION_SLOTS; ++i) queue->slots[i] = queue->slots[i + 1];
    queue->slots[PRODUCTION_SLOTS - 1].type = -1;
    return removed;
}

void InitWaypointStack(Waypoint** head) {
    *head = nullptr;
}

void PushWaypoint(Waypoint** head, int x, int y, int z) {
    Waypoint* node = new (std::nothrow) Waypoint{x, y, z, *head};
    if (node) *head = node; // out of memory: the path is one point shorter
}

void PopWaypoint(Waypoint** head, int* x, int* y) {
    Waypoint* top = *head;
    assert(top);
    if (!top) return;
    *x = top->x;
    *y = top->y;
    *head = top->next;
    delete top;
}

void ClearWaypoints(Waypoint** head) {
    while (Waypoint* top = *head) {
        *head = top->next;
        delete top;
    }
}

uint32_t TakeFriendlyId() {
    if (mission.next_friendly_id < FIRST_FRIENDLY_ID || mission.next_friendly_id >= PROJECTILE_ID) return 0;
    return mission.next_friendly_id++;
}

uint32_t TakeEnemyId() {
    if (mission.next_enemy_id <= PROJECTILE_ID || mission.next_enemy_id > FIRST_ENEMY_ID) return 0;
    return mission.next_enemy_id--;
}

Entity* FindEntityById(uint32_t id) {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

void ResetEntityStore() {
    while (Entity* e = mission.entity_list) {
        mission.entity_list = e->next;
        DestroyEntity(e, 1);
    }
    IndexCleared();
    while (Wreck* w = mission.wreck_list) {
        mission.wreck_list = w->next;
        delete w;
    }
    mission.player_account = {0, 0, 0};
    mission.enemy_account = {0, 0, 0};
    mission.enemy_health_level = mission.enemy_ground_level = mission.enemy_air_level = 1;
    mission.next_friendly_id = FIRST_FRIENDLY_ID;
    mission.next_enemy_id = FIRST_ENEMY_ID;
}

Entity* PlaceConstructionSite(int type, int x, int y) {
    const EntityType* building = TypeAt(type);
    const EntityType* builder = TypeAt(mission.enemy_ai.gatherer_type);
    const EntityType* site_type = TypeAt(R0MUTATING);
    if (!building || !builder || !site_type) return nullptr;
    const uint32_t id = TakeEnemyId();
    if (id == 0) return nullptr;
    Entity* site =
        CreateEntity(&mission.entity_list, mission.enemy_ai.gatherer_type, x, y, id, ATTACK_MODE_NONE);
    if (!site) {
        ++mission.next_enemy_id; // the id was not used
        return nullptr;
    }
    // The site's power is that of what it is (it is removed as a site), not of the builder type it was made
    // from.
    AddPower(mission.enemy_account, static_cast<int64_t>(site_type->powerdrain) - builder->powerdrain);
    site->isbuilding = 1;
    site->hit_points = 1;
    site->type = R0MUTATING;
    site->produce_type = type;
    site->max_hit_points = building->resource;
    site->waypoint_x = site->x;
    site->waypoint_y = site->y;
    IndexMoved(site);
    return site;
}
