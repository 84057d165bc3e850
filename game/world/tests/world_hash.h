// A hash of the whole world as the simulation sees it: every entity field with its paths, queue and
// animation, the wrecks, the accounts, the ids and the enemy's levels, the occupancy and fog grids, the enemy
// AI's record and rebuild list, its counters and the frame's counters that play reads. Two worlds with one
// hash play on alike; the replay's recorded hashes are taken with it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/sim/entity.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"

// FNV-1a over 32-bit values.
struct WorldHash {
    // The FNV-1a 64-bit offset basis.
    uint64_t h = 1469598103934665603ull;
    // Takes the value's eight bytes from the lowest up. Each byte is xored in and then multiplied
    // by the FNV prime.
    void Add(int64_t v) {
        for (int b = 0; b < 8; ++b) {
            h ^= static_cast<uint8_t>(v >> (8 * b));
            h *= 1099511628211ull;
        }
    }
    // Feeds the values in list order, so swapping two fields changes the hash.
    void AddAll(std::initializer_list<int64_t> values) {
        for (int64_t v : values) Add(v);
    }
    // Hashes each waypoint's x, y and z, then the count. A null path adds just 0, and two paths
    // where one is a prefix of the other still differ.
    void AddPath(const Waypoint* w) {
        int n = 0;
        for (; w; w = w->next, ++n) {
            Add(w->x);
            Add(w->y);
            Add(w->z);
        }
        Add(n);
    }
    // Fields go in a fixed order. A field that play reads must be added here too, or two worlds
    // that differ only in it will hash alike.
    void AddEntity(const Entity& e) {
        AddAll({e.x,
                e.y,
                e.z,
                e.lift,
                e.waypoint_x,
                e.waypoint_y,
                e.dest_x,
                e.dest_y,
                e.leg_goal_x,
                e.leg_goal_y,
                e.prev_x,
                e.prev_y,
                e.rally_x,
                e.rally_y,
                e.deferred_x,
                e.deferred_y,
                e.hit_points,
                e.repair_timer,
                e.max_hit_points,
                e.load,
                e.harvest_x,
                e.harvest_y});
        AddAll({e.cangather, e.harvesting, e.isanim, e.half_step, e.ghost_move});
        AddAll({e.produce_type, e.stuck_frames, e.spawn_x, e.spawn_y});
        AddAll({e.type, e.selected, e.replanned, e.order_group});
        AddAll({e.facing,       e.speed,        e.id,          e.size,          e.flying,
                e.damage,       e.range,        e.viewrange,   e.isbuilding,    e.canbuild,
                e.target_id,    e.canattack,    e.particle,    e.remains,       e.hold_target,
                e.weapontype,   e.weapontarget, e.muzzle_x,    e.muzzle_y,      e.reloadtime,
                e.weapon_timer, e.smoke_timer,  e.attack_mode, e.pending_build, e.retired});
        AddPath(e.coarse_path);
        AddPath(e.fine_path);
        // Production and animation state are hashed only when the entity has them.
        if (e.production) {
            Add(e.production->progress);
            Add(e.production->build_time);
            for (const ProductionSlot& s : e.production->slots) {
                Add(s.type);
                Add(s.param);
            }
        }
        if (e.anim) {
            Add(e.anim->a);
            Add(e.anim->b);
            Add(e.anim->c);
        }
    }
};

inline uint64_t HashWorld() {
    WorldHash w;
    int count = 0;
    // Entities go in list order, followed by their count, so the same entities in another order
    // give another hash.
    for (const Entity* e = mission.entity_list; e; e = e->next, ++count) w.AddEntity(*e);
    w.Add(count);
    for (const Wreck* r = mission.wreck_list; r; r = r->next) {
        w.Add(r->x);
        w.Add(r->y);
        w.Add(r->type);
    }
    // The player's account first, then the enemy's.
    for (const ResourceAccount* a : {&mission.player_account, &mission.enemy_account}) {
        w.Add(a->amount);
        w.Add(a->power);
        w.Add(a->has_radar);
    }
    w.AddAll({mission.next_friendly_id, mission.next_enemy_id, mission.enemy_health_level,
              mission.enemy_ground_level, mission.enemy_air_level});
    // Row by row, y outer; each cell adds its occupancy, then its fog.
    for (int y = 0; y < GRID_CELLS; ++y)
        for (int x = 0; x < GRID_CELLS; ++x) {
            w.Add(terrain.occupancy_grid[y][x]);
            w.Add(mission.fog_grid[y][x]);
        }
    const EnemyAi& ai = mission.enemy_ai;
    // Every entry of unit_types, in array order.
    for (int32_t t : ai.unit_types) w.Add(t);
    w.AddAll({ai.attack_force_size, ai.target_x, ai.target_y, ai.wanted_gatherers, ai.gatherer_type,
              ai.gatherer_count, ai.command_type, ai.build_period, ai.defend_x, ai.defend_y});
    for (const RebuildEntry* r = ai.rebuild_list; r; r = r->next) {
        w.Add(r->type);
        w.Add(r->x);
        w.Add(r->y);
        w.Add(r->attempts);
    }
    // Counters come last, including the view's selected_count and alert_timer.
    w.AddAll({mission.build_counter, mission.attack_counter, mission.wave_counter, mission.next_unit_type,
              view.selected_count, view.alert_timer, mission.event_countdown, mission.rule_check_counter});
    return w.h;
}
