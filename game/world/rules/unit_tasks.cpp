// Unit tasks. The combat visit walks the entity list once and the first case that applies ends it, as the
// rules were tuned that way (the first hostile in list order becomes the target). While the entity index is
// armed the visit asks it instead: the entity with the target's id, or the first in list order among the
// entities near enough for a case to apply, which is the one the walk would stop at; what the index cannot
// tell (ids that several entities share) is walked as before. Completed sites are retired
// quietly (the entity pass removes them without the death path), so a finished building keeps its cells,
// its power and its silence.
#include "game/world/rules/unit_tasks.h"

#include <algorithm>
#include <cstdlib>

#include "game/runtime/helpers.h"
#include "game/world/movement/movement.h"
#include "game/world/movement/passability.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/weapons.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"

namespace {

bool Within(const Entity& n, const Entity& e, int r) {
    return std::abs(n.x - e.x) <= r && std::abs(n.y - e.y) <= r;
}

bool IsPlayerUnit(uint32_t id) {
    return id >= 1 && id <= 31999;
}

bool Hostile(const Entity& n, const Entity& e) {
    return (IsPlayerUnit(n.id) && IsEnemyId(e.id)) || (IsEnemyId(n.id) && IsPlayerUnit(e.id));
}

bool SameSide(const Entity& a, const Entity& b) {
    return (a.id > PROJECTILE_ID && b.id > PROJECTILE_ID) || (a.id < PROJECTILE_ID && b.id < PROJECTILE_ID);
}

bool IsUpgrade(int type) {
    return type == UPGRADEHEALTH || type == UPGRADEAIR || type == UPGRADEGROUND;
}

bool TypeFlag(int type, uint8_t EntityType::*flag) {
    const EntityType* t = TypeAt(type);
    return t && t->*flag;
}

// Half the side of a building's square: its footprint (`radius`, the extent a builder places) or its
// picture, whichever is larger, and never more than the world.
int BuildingHalf(int type) {
    const EntityType* t = TypeAt(type);
    const int footprint = t ? t->radius : 0, picture = TypeSize(type);
    return std::min(std::max(footprint, picture), WORLD_SIZE);
}

// A product's spot at its rally point lies within this many rings (10 pixels each) of the point.
constexpr int RALLY_SPOT_RINGS = 30;

// Where a ground product comes out: (px, py), 60 pixels up and left of its maker at (x, y), when a unit may
// stand there; otherwise the nearest spot round the maker where one may (rings of 10 pixels from its centre,
// the top side first), so that it comes out beside the building that made it. Unchanged when none is near.
constexpr int BESIDE_RINGS = 8;

void BesideMaker(int x, int y, uint32_t id, int* px, int* py) {
    if (*px > 0 && *py > 0 && *px < WORLD_SIZE && *py < WORLD_SIZE && OnFreeGround(*px, *py) &&
        !NearBuilding(*px, *py) && IsSpotFree(*px, *py, id, Mover::GROUND))
        return;
    int sx = x, sy = y;
    if (FindStandingSpot(&sx, &sy, id, BESIDE_RINGS, [](int, int) { return true; })) *px = sx, *py = sy;
}

// The gatherer goes to a spot of its own within reach of its field.
void OrderToField(Entity* e) {
    int x = e->harvest_x, y = e->harvest_y;
    HarvestSpot(e, &x, &y);
    OrderMove(x, y, e);
}

// A field with crystals lies within the gatherer's reach: it mines.
bool FieldInReach(const Entity& e) {
    auto field = [&](const Entity* n) {
        return n->type == R0MINERAL && n->hit_points > 0 && Within(*n, e, e.range);
    };
    if (IndexArmed())
        return IndexVisit(ALL_GROUPS, e.x - e.range, e.y - e.range, e.x + e.range, e.y + e.range, field);
    for (const Entity* n = mission.entity_list; n; n = n->next)
        if (field(n)) return true;
    return false;
}

// The field that the gatherer was sent to still stands at its harvest point.
bool HarvestFieldStands(const Entity& e) {
    auto at_field = [&](const Entity* n) {
        return n->type == R0MINERAL && n->x == e.harvest_x && n->y == e.harvest_y;
    };
    if (IndexArmed())
        return IndexVisit(ALL_GROUPS, e.harvest_x, e.harvest_y, e.harvest_x, e.harvest_y, at_field);
    for (const Entity* n = mission.entity_list; n; n = n->next)
        if (at_field(n)) return true;
    return false;
}

// The gatherer drops its field and stands where it is, as a gatherer ordered onto open ground does, until
// the player sends it to a field again.
void GiveUpField(Entity* e) {
    e->harvest_x = e->harvest_y = -1;
    e->harvesting = 0;
}

// A player's gatherer with a field to mine that stands idle out of reach of every field, while its field
// still holds crystals, goes back to work: to a spot of its own within reach as soon as one is free (one
// that waits its turn on a spot beside the field stays there until then). When the field is used up it
// stays: the player sends it to another. When no way leads to the spot (the field lies on an island, in a
// walled base, beyond a closed ford) it gives the field up, so that it does not search for a way again
// every frame.
void BackToWork(Entity* e) {
    if (!IsPlayerId(e->id) || !e->harvesting || e->harvest_x == -1 || e->load < 0 ||
        e->load >= GATHERER_FULL_LOAD || e->deferred_x != -1 || !AtRest(e))
        return;
    if (FieldInReach(*e) || !HarvestFieldStands(*e)) return;
    int x = e->harvest_x, y = e->harvest_y;
    HarvestSpot(e, &x, &y);
    const int reach = e->range - WAYPOINT_REACH;
    const bool in_reach = std::abs(x - e->harvest_x) <= reach && std::abs(y - e->harvest_y) <= reach;
    if ((in_reach || x != e->dest_x || y != e->dest_y) && !OrderMove(x, y, e)) GiveUpField(e);
}

// The refinery of the gatherer's side nearest to it; null when its side has none.
const Entity* NearestRefinery(const Entity& e) {
    const Entity* best = nullptr;
    int best_distance = 0;
    for (const Entity* n = mission.entity_list; n; n = n->next) {
        if (!TypeFlag(n->type, &EntityType::canrefine) || !SameSide(*n, e)) continue;
        const int d = Distance(n->x - e.x, n->y - e.y);
        if (!best || d < best_distance) {
            best = n;
            best_distance = d;
        }
    }
    return best;
}

// A player's gatherer on its way to unload that stands idle out of its reach of the nearest refinery of its
// side (its way there was planned again to a free spot farther out, round units that had come to stand on the
// spot it was sent to, or it was asked aside on the way) goes on to deliver: to the nearest spot in sight of
// it, within its reach of the refinery, that is free and that no other unit heads for, as soon as there is
// one (until then it waits its turn where it stands). Once it has unloaded there it goes back to its field.
constexpr int DELIVERY_RINGS = 10; // 100 pixels round the gatherer

void OnToDeliver(Entity* e) {
    if (!IsPlayerId(e->id) || e->harvesting || e->harvest_x == -1 || e->load <= 0 || e->deferred_x != -1 ||
        !AtRest(e))
        return;
    const Entity* r = NearestRefinery(*e);
    if (!r || Within(*r, *e, e->range + REFINERY_REACH)) return;
    const int reach = e->range + REFINERY_REACH - WAYPOINT_REACH;
    int x = e->x, y = e->y;
    if (FindUnclaimedSpot(&x, &y, e, DELIVERY_RINGS, [&](int px, int py) {
            return std::abs(px - r->x) <= reach && std::abs(py - r->y) <= reach;
        }))
        OrderMove(x, y, e);
}

// Every point of the straight line from (x0, y0) to the refinery's position, 4 pixels apart, lies on free
// ground or in the refinery's own box or block of cells.
bool LineToRefinery(int x0, int y0, const Entity& r) {
    const int reach = std::max(r.size, 3 * CELL_PIXELS / 2);
    const LineWalk line(x0, y0, r.x, r.y);
    for (int k = 0; k <= line.steps; ++k) {
        const int x = line.X(k), y = line.Y(k);
        if (!OnFreeGround(x, y) && (std::abs(x - r.x) > reach || std::abs(y - r.y) > reach)) return false;
    }
    return true;
}

// Whether a hit on a player's building raises the alert.
enum class HitAlert { QUIET, RAISED };

// A hit on a building: an enemy building calls the defence to the shooter; a player's raises the alert.
void BuildingHit(const Entity& target, const Entity& shooter, HitAlert alert) {
    if (!target.isbuilding) return;
    if (IsEnemyId(target.id)) {
        mission.enemy_ai.defend_x = shooter.x;
        mission.enemy_ai.defend_y = shooter.y;
    } else if (alert == HitAlert::RAISED) {
        view.alert_timer = 150;
    }
}

// Case 1 of the visit: a projectile at its target hits it, else it homes on it.
void ProjectileStep(Entity& e, Entity& n) {
    if (Within(n, e, e.range)) {
        ChangeHitPoints(n, -static_cast<int64_t>(e.damage));
        e.hit_points = -1;
        BuildingHit(n, e, HitAlert::RAISED);
    } else {
        e.waypoint_x = n.x;
        e.waypoint_y = n.y;
    }
}

// The ground units at rest that a building coming into the world covers (its block of cells or its box: the
// enemy's units gathered where it rebuilds) walk out to the nearest free spot, as a unit standing on a
// blocked cell does when it is ordered; one on its way steps out as it goes.
void WalkOutOf(const Entity& building) {
    const int reach = std::max(building.size, 2 * CELL_PIXELS);
    for (Entity* o = mission.entity_list; o; o = o->next)
        if (!o->isbuilding && !o->flying && !o->isanim && o->speed > 0 && o->id != PROJECTILE_ID &&
            o->type != R0MINERAL && std::abs(o->x - building.x) <= reach &&
            std::abs(o->y - building.y) <= reach && InBuilding(o->x, o->y) && AtRest(o))
            OrderMove(o->x, o->y, o);
}

// A ground unit of the player's that stands on another unit of the player's.
bool StandsOnAMate(const Entity& e) {
    if (e.flying || e.id == NEUTRAL_ID || !IsPlayerId(e.id)) return false;
    const Entity* b = UnitOnTopOf(&e);
    return b && b->id != NEUTRAL_ID && IsPlayerId(b->id);
}

// Which targets a fighter's weapon takes: ground and air alike, or only its own kind.
enum class WeaponTargets { ONE_KIND, ALL };

// Case 2 of the visit (and the only case of ground- and air-only weapons): acquire, fire or keep the target.
// Returns true when the visit stops.
bool FightStep(Entity& e, Entity& n, WeaponTargets targets) {
    const int r = e.range;
    if (e.target_id == 0) {
        if (Within(n, e, r)) {
            e.target_id = n.id;
            return true;
        }
        return false;
    }
    if (n.id != e.target_id) return false;
    if (Within(n, e, r)) {
        FireWeapon(e.x, e.y, n.x, n.y, &e, &n);
        BuildingHit(n, e,
                    targets == WeaponTargets::ALL && e.hold_target ? HitAlert::RAISED : HitAlert::QUIET);
        // One sent at the target stops to fire, but a ground unit of the player's not on another of the
        // player's: that one keeps its way (or steps off) until it stands clear.
        if (e.hold_target && !StandsOnAMate(e)) {
            e.waypoint_x = e.x;
            e.waypoint_y = e.y;
        }
        return true;
    }
    if (e.hold_target) {
        if (e.weapontarget == TARGETAIR) {
            e.waypoint_x = n.x;
            e.waypoint_y = n.y;
        }
        return true;
    }
    return false;
}

// Whether WorkStep stops the visit at n, without doing anything (the same conditions in the same order).
bool WorkApplies(const Entity& e, const Entity& n) {
    const int r = e.range;
    if (!e.cangather) return false;
    if (n.type == R0MINERAL && e.harvesting && Within(n, e, r) && e.harvest_x != -1) return true;
    if (TypeFlag(n.type, &EntityType::canrefine) && !e.harvesting && Within(n, e, r + REFINERY_REACH) &&
        SameSide(n, e) && e.harvest_x != -1)
        return true;
    return n.isbuilding && n.hit_points < n.max_hit_points && !e.harvesting && Within(n, e, n.size + r) &&
           n.id > 0 && n.id < PROJECTILE_ID && e.id < PROJECTILE_ID;
}

// Case 3: mining, unloading, repairing. Returns true when the visit stops.
bool WorkStep(Entity& e, Entity& n) {
    const int r = e.range;
    if (!e.cangather) return false;
    // Mining: never more than the field holds.
    if (n.type == R0MINERAL && e.harvesting && Within(n, e, r) && e.harvest_x != -1) {
        const int before = e.weapon_timer++;
        if (before >= e.reloadtime) {
            const int take = n.hit_points < e.damage ? (n.hit_points > 0 ? n.hit_points : 0) : e.damage;
            n.hit_points -= take;
            e.load += take;
            e.weapon_timer = 0;
        }
        return true;
    }
    // Unloading at a refinery of the same side, only with a field to go back to.
    if (TypeFlag(n.type, &EntityType::canrefine) && !e.harvesting && Within(n, e, r + REFINERY_REACH) &&
        SameSide(n, e) && e.harvest_x != -1) {
        ResourceAccount& account = e.id < PROJECTILE_ID ? mission.player_account : mission.enemy_account;
        AddTessarin(account, e.load);
        e.load = -1;
        e.prev_x -= 10;
        return true;
    }
    // Repairing the player's damaged buildings, a point every 21st frame for a Tessarin.
    if (n.isbuilding && n.hit_points < n.max_hit_points && !e.harvesting && Within(n, e, n.size + r) &&
        n.id > 0 && n.id < PROJECTILE_ID && e.id < PROJECTILE_ID) {
        if (n.id == e.target_id) {
            const int before = e.repair_timer++;
            if (before >= REPAIR_PERIOD) {
                // The counter starts over whether or not the player could pay, so the gatherer keeps working.
                e.repair_timer = 0;
                if (mission.player_account.amount > 1) {
                    n.hit_points += 1;
                    mission.player_account.amount -= 1;
                }
            }
        } else if (e.target_id == 0) {
            e.target_id = n.id;
        }
        return true;
    }
    return false;
}

// The first entity in list order among the indexed ones of the groups within `reach` of e that pass the
// test: where the list walk would stop.
template <class Test> Entity* FirstNear(const Entity& e, int groups, int64_t reach, Test test) {
    Entity* first = nullptr;
    IndexVisit(groups, e.x - reach, e.y - reach, e.x + reach, e.y + reach, [&](Entity* n) {
        if ((!first || IndexBefore(n, first)) && test(*n)) first = n;
        return false;
    });
    return first;
}

// The groups whose entities are hostile to e: the other side's, none for neutral ids and projectiles.
int HostileGroups(const Entity& e) {
    return IsPlayerUnit(e.id) ? ENEMY_UNITS | ENEMY_BUILDINGS
           : IsEnemyId(e.id)  ? PLAYER_UNITS | PLAYER_BUILDINGS
                              : 0;
}

enum Visit { VISIT_STOPPED, VISIT_NOTHING, VISIT_UNKNOWN };

// The combat visit through the index: VISIT_STOPPED when a case applied and stopped it, VISIT_NOTHING when
// the walk would have found nothing, VISIT_UNKNOWN when only the walk can tell.
Visit IndexedCombat(Entity* e) {
    const bool all = e->weapontarget == TARGETALL;
    const bool air = e->weapontarget == TARGETAIR;
    // 1. A projectile: the entity with its target's id.
    if (e->id == PROJECTILE_ID) {
        if (!all) return VISIT_NOTHING; // nothing is hostile to a projectile
        bool known = false;
        Entity* n = IndexEntityWithId(e->target_id, &known);
        if (!known) return VISIT_UNKNOWN;
        if (!n) return VISIT_NOTHING;
        ProjectileStep(*e, *n);
        return VISIT_STOPPED;
    }
    // 3. A gatherer's work (a gatherer never fights; with a ground or air weapon it does nothing).
    if (e->cangather) {
        if (!all) return VISIT_NOTHING;
        const int64_t reach =
            static_cast<int64_t>(e->range) + std::max(REFINERY_REACH, IndexMaxBuildingHalf());
        Entity* n = FirstNear(*e, ALL_GROUPS, reach, [&](const Entity& n) { return WorkApplies(*e, n); });
        if (!n) return VISIT_NOTHING;
        WorkStep(*e, *n);
        return VISIT_STOPPED;
    }
    // 2. A fighter: a new target is the first hostile in range; a held one is the entity with its id.
    const int groups = HostileGroups(*e);
    auto kind = [&](const Entity& n) { return all || (n.flying != 0) == air; };
    if (e->target_id == 0) {
        Entity* n = FirstNear(*e, groups, e->range,
                              [&](const Entity& n) { return kind(n) && Within(n, *e, e->range); });
        if (!n) return VISIT_NOTHING;
        FightStep(*e, *n, all ? WeaponTargets::ALL : WeaponTargets::ONE_KIND);
        return VISIT_STOPPED;
    }
    bool known = false;
    Entity* n = IndexEntityWithId(e->target_id, &known);
    if (!known) return VISIT_UNKNOWN;
    if (!n || !Hostile(*n, *e) || !kind(*n)) return VISIT_NOTHING;
    return FightStep(*e, *n, all ? WeaponTargets::ALL : WeaponTargets::ONE_KIND) ? VISIT_STOPPED
                                                                                 : VISIT_NOTHING;
}

} // namespace

Entity* CompleteConstruction(Entity* site) {
    Entity* b = CreateEntity(&mission.entity_list, site->produce_type, site->x, site->y, site->id, 0);
    site->hit_points = -1;
    site->retired = 1;
    if (b && site->selected) {
        b->selected = 1;
        site->selected = 0;
    }
    if (b) WalkOutOf(*b);
    return b;
}

void ApplyUpgrade(uint32_t id, int upgrade) {
    const bool player = id < PROJECTILE_ID;
    for (Entity* n = mission.entity_list; n; n = n->next) {
        const bool side = player ? (n->id > 0 && n->id < PROJECTILE_ID) : n->id > PROJECTILE_ID;
        if (!side) continue;
        if (upgrade == UPGRADEHEALTH) {
            // A site's maximum is its completion value, not hit points.
            if (n->type == R0MUTATING) continue;
            const int now = EntityHitPoints(n->type, id);
            ChangeHitPoints(*n, static_cast<int64_t>(now) - n->max_hit_points);
            n->max_hit_points = now;
        } else if ((upgrade == UPGRADEAIR || upgrade == UPGRADEGROUND) && n->canattack) {
            n->damage = EntityDamage(n->type, id);
        }
    }
}

Entity* SpawnProduct(int type, int x, int y, uint32_t id, int attack_mode) {
    if (IsUpgrade(type)) {
        EntityType* t = TypeAt(type);
        if (!t) return nullptr;
        // The side that bought it gains the level, up to the highest.
        int& level = id < PROJECTILE_ID      ? t->level
                     : type == UPGRADEHEALTH ? mission.enemy_health_level
                     : type == UPGRADEAIR    ? mission.enemy_air_level
                                             : mission.enemy_ground_level;
        if (level < UPGRADE_LEVEL_MAX) level += 1;
        if (id < PROJECTILE_ID)
            SetMessage("%s", type == UPGRADEHEALTH ? "health/armour upgraded"
                             : type == UPGRADEAIR  ? "air weapons upgraded"
                                                   : "ground weapons upgraded");
        ApplyUpgrade(id, type);
        PlayTypeSound(type, SOUND_SPAWN, PositionalVolume(x, y));
        return nullptr;
    }
    // 60 pixels up and left of the maker, or for a building the nearest spot to that where it touches no
    // building, unit or field and its block of cells is free (it claims those cells when it is created); a
    // ground unit comes out beside its maker when that point is no place to stand; a unit is then moved to
    // the nearest free spot off every building.
    int px = x - 60, py = y - 60;
    const EntityType* t = TypeAt(type);
    if (IsBuildingType(type))
        FindBuildingSpot(&px, &py, BuildingHalf(type));
    else if (t && !t->flying)
        BesideMaker(x, y, id, &px, &py);
    Entity* p = CreateEntity(&mission.entity_list, type, px, py, id, attack_mode);
    if (!p) return nullptr;
    UnstickEntity(p);
    p->waypoint_x = p->x;
    p->waypoint_y = p->y;
    return p;
}

bool NearestFreeField(Entity* e) {
    const Entity* best = nullptr;
    int best_distance = 0;
    for (const Entity* f = mission.entity_list; f; f = f->next) {
        if (f->type != R0MINERAL) continue;
        bool taken = false;
        for (const Entity* g = mission.entity_list; g && !taken; g = g->next)
            taken = g->cangather && g->harvesting && g->harvest_x == f->x && g->harvest_y == f->y;
        if (taken) continue;
        const int d = Distance(f->x - e->x, f->y - e->y);
        if (!best || d < best_distance) {
            best = f;
            best_distance = d;
        }
    }
    if (!best) return false;
    e->harvest_x = best->x;
    e->harvest_y = best->y;
    return true;
}

bool SendToRefinery(Entity* e) {
    const Entity* best = NearestRefinery(*e);
    if (!best) return false;
    OrderMove(best->x, best->y, e);
    // The route's last leg turns to the refinery's own position, so that the gatherer comes as near as its
    // walls let it, where that leg crosses nothing but free ground and the refinery itself.
    Waypoint* last = e->coarse_path;
    int from_x = e->x, from_y = e->y;
    if (last) from_x = e->waypoint_x, from_y = e->waypoint_y;
    while (last && last->next) {
        from_x = last->x, from_y = last->y;
        last = last->next;
    }
    if (!LineToRefinery(from_x, from_y, *best)) return true;
    if (last) {
        last->x = best->x;
        last->y = best->y;
    } else {
        e->waypoint_x = best->x;
        e->waypoint_y = best->y;
    }
    return true;
}

void UpdateEntityTasks(Entity* e) {
    // 1. A site grows a point a frame until complete.
    if (e->type == R0MUTATING) {
        if (e->retired) return;
        e->hit_points += 1;
        if (e->hit_points >= e->max_hit_points) CompleteConstruction(e);
        return;
    }
    // 2. The gathering cycle.
    if (e->cangather) {
        if (IsEnemyId(e->id) && e->harvesting && !HarvestFieldStands(*e) && NearestFreeField(e))
            OrderToField(e);
        if (e->load >= GATHERER_FULL_LOAD && e->harvesting) {
            SendToRefinery(e);
            e->harvesting = 0;
            return;
        }
        if (e->load < 0 && e->harvest_x != -1) {
            OrderToField(e);
            e->load = 0;
            e->harvesting = 1;
        }
        BackToWork(e);
        OnToDeliver(e);
        return;
    }
    // 3. The production queue.
    if (!(e->canbuild && e->isbuilding) || !e->production) return;
    ProductionQueue& q = *e->production;
    ProductionSlot& slot = q.slots[0];
    if (slot.type != -1 && q.progress == 0 && q.build_time == 0) {
        const int frames = IsUpgrade(slot.type) ? slot.param : EntityHitPoints(slot.type, e->id);
        q.build_time = frames > 0 ? frames : 1; // nothing is built in no time
    } else if (q.build_time > q.progress) {
        q.progress += 1;
    } else if (q.build_time == q.progress && q.build_time != 0) {
        q.progress = q.build_time = 0;
        const uint32_t id = IsEnemyId(e->id) ? TakeEnemyId() : TakeFriendlyId();
        const int type = slot.type;
        if (IsUpgrade(type)) {
            SpawnProduct(type, e->x, e->y, id != 0 ? id : e->id, 0);
        } else if (id != 0) {
            Entity* p = SpawnProduct(type, e->x, e->y, id, slot.param & 0xFF);
            if (p && IsPlayerId(e->id) && e->rally_x != -1) {
                // Each product of the player's to a spot of its own at the rally point, where the earlier
                // ones that are still on their way do not stand.
                int rx = e->rally_x, ry = e->rally_y + SampleHeight(e->rally_x, e->rally_y);
                if (!p->flying) FindUnclaimedSpot(&rx, &ry, p, RALLY_SPOT_RINGS);
                OrderMove(rx, ry, p);
            }
        }
        DequeueProduction(&q, 0);
    }
}

void UpdateEntityCombat(Entity* e) {
    const bool fights =
        e->weapontarget == TARGETALL || e->weapontarget == TARGETGROUND || e->weapontarget == TARGETAIR;
    const Visit indexed = fights && IndexArmed() ? IndexedCombat(e) : VISIT_UNKNOWN;
    if (indexed == VISIT_STOPPED) return;
    if (indexed == VISIT_NOTHING) {
        // As the visit that found nothing to do.
    } else if (e->weapontarget == TARGETALL) {
        for (Entity* n = mission.entity_list; n; n = n->next) {
            // 1. A projectile hits its target in range, or homes on it.
            if (e->id == PROJECTILE_ID) {
                if (n->id != e->target_id) continue;
                ProjectileStep(*e, *n);
                return;
            }
            // 2. A fighter against a hostile.
            if (Hostile(*n, *e) && !e->cangather) {
                if (FightStep(*e, *n, WeaponTargets::ALL)) return;
                continue;
            }
            // 3. Gatherers' work.
            if (WorkStep(*e, *n)) return;
        }
    } else if (e->weapontarget == TARGETGROUND || e->weapontarget == TARGETAIR) {
        const bool air = e->weapontarget == TARGETAIR;
        if (!e->cangather) {
            for (Entity* n = mission.entity_list; n; n = n->next) {
                if (!Hostile(*n, *e) || (n->flying != 0) != air) continue;
                if (FightStep(*e, *n, WeaponTargets::ONE_KIND)) return;
            }
        }
    }
    // The visit found nothing to do.
    e->hold_target = 0;
    e->target_id = 0;
    if (e->id == PROJECTILE_ID) e->hit_points = -1;
}
