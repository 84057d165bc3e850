// The entity pass. Entities made during the pass (effects, projectiles, products) are linked by layer and may
// or may not be reached in the same pass; an entity is never removed inside its own update, only at its next
// one, after its movement and tasks have run once more.
#include "game/world/view/entity_update.h"

#include <utility>

#include "game/world/movement/movement.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/rules/weapons.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/run_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_drawing.h"

namespace {

// The hook a bench or test installs for the run (SetEntityPassHook): not the mission's, no reset touches it.
EntityPassHook pass_hook = nullptr;

bool IsHomingProjectile(int type) {
    return type == R0MISSILE || type == R0BLUELASER || type == R0REDLASER || type == R0EMP ||
           type == R0FIREBALL;
}

void Draw(Entity* e) {
    const int sprite_type = e->type == R0MUTATING ? e->produce_type : e->type;
    const EntityType* t = TypeAt(sprite_type);
    if (!t || !t->sprite) return;
    if (e->speed == 0 && !e->isbuilding && e->id != 0 && e->anim) {
        e->anim->a = 1;
        e->anim->b = 0;
    }
    t->sprite->BindSpriteEntity(e);
    t->sprite->SetSpriteCamera(view.camera_x, view.camera_y);
    DrawEntity(*t->sprite);
}

bool WreckAt(int x, int y) {
    for (const Wreck* w = mission.wreck_list; w; w = w->next)
        if (w->x == x && w->y == y) return true;
    return false;
}

// 5. The bookkeeping of a death; a retired site leaves quietly.
void Bury(Entity* e) {
    if (e->retired) return;
    EntityType* t = TypeAt(e->type);
    if (e->selected && view.selected_count > 0) --view.selected_count;
    if (t) AddPower(IsEnemyId(e->id) ? mission.enemy_account : mission.player_account, -t->powerdrain);
    if (t && t->isradar && e->id < PROJECTILE_ID) {
        mission.player_account.has_radar = 0;
        for (const Entity* n = mission.entity_list; n; n = n->next) {
            const EntityType* nt = TypeAt(n->type);
            if (n != e && n->id < PROJECTILE_ID && n->id != e->id && nt && nt->isradar)
                mission.player_account.has_radar = 1;
        }
    }
    PlayTypeSound(e->type, SOUND_DIE, PositionalVolume(e->x, e->y));
    if (!(run.settings.auto_frameskip && view.fps <= 15)) DeathEffect(e);
    if (!e->isanim && e->id != NEUTRAL_ID && e->id != PROJECTILE_ID && e->remains != -1 &&
        !WreckAt(e->x, e->y)) {
        const EntityType* r = TypeAt(e->remains);
        if (r && r->sprite) {
            r->sprite->BindSpriteEntity(e);
            ImprintWreck(*r->sprite);
        }
        mission.wreck_list = new Wreck{e->x, e->y, e->remains, mission.wreck_list};
    }
    // A building gives its cells back, but not those a neighbouring building shares.
    if (e->isbuilding) ReleaseBuildingCells(e);
}

} // namespace

bool EntityVisible(const Entity* e) {
    const int row = e->y - e->z;
    const uint8_t c = row < 0 ? FOG_UNEXPLORED : FogAt(e->x / CELL_PIXELS, row / CELL_PIXELS);
    if (c == FOG_VISIBLE || mission.radar_always_on) return true;
    if (c == FOG_EXPLORED)
        return (mission.player_account.has_radar && mission.player_account.power > 0) || e->isbuilding;
    return false;
}

void ClampToWorld(Entity* e) {
    if (e->x < 10) {
        e->x = 15;
        e->waypoint_x += 15;
    } else if (e->x > 1010) {
        e->x = 1005;
        e->waypoint_x -= 15;
    }
    if (!e->flying) {
        if (e->y < 10) {
            e->y = 15;
            e->waypoint_y += 15;
        } else if (e->y > 1010) {
            e->y = 1005;
            e->waypoint_y -= 15;
        }
        IndexMoved(e);
        return;
    }
    if (e->y < 80) {
        e->y = 80;
        e->waypoint_y += 20;
    } else if (e->y - GroundHeight(e->x, e->y) / 4 > 1010) {
        e->y = 1005;
        e->waypoint_y -= 15;
    }
    IndexMoved(e);
}

void DeathEffect(Entity* e) {
    const EntityType* t = TypeAt(e->type);
    if (!run.settings.explosions || !t || t->dieentity == -1 || !TypeAt(t->dieentity)) return;
    const int y = e->flying ? e->y + GroundHeight(e->x, e->y - 64) / 4 - 64 : e->y;
    CreateEntity(&mission.entity_list, t->dieentity, e->x, y, NEUTRAL_ID, 0);
    PlayTypeSound(t->dieentity, SOUND_SPAWN, PositionalVolume(e->x, e->y));
}

bool SmokeWanted(const Entity* e) {
    const EntityType* t = TypeAt(e->type);
    return run.settings.smoke && run.settings.auto_frameskip && view.fps > 15 && t && t->cansmoke;
}

void EmitSmoke(Entity* e) {
    ++mission.smoke_counter;
    ++e->smoke_timer;
    const int half = e->max_hit_points >= 0 ? e->max_hit_points / 2 : -((1 - e->max_hit_points) / 2);
    if (e->smoke_timer > 10 && e->hit_points < half) {
        const uint32_t c = mission.smoke_counter;
        Entity* puff = CreateEntity(&mission.entity_list, R0SMOKE1, e->x + static_cast<int>(c & 7) - 7,
                                    e->y + static_cast<int>(c % 5) - 4, NEUTRAL_ID, 0);
        if (puff) puff->lift = e->z;
        e->smoke_timer = 0;
    }
}

EntityPassHook SetEntityPassHook(EntityPassHook hook) {
    std::swap(hook, pass_hook);
    return hook;
}

void UpdateEntities() {
    const IndexScope indexed;
    PlannedLeader ordered;
    // Each side's oldest deferred order is planned whatever the budget, so every order is planned in time.
    const Entity* oldest_player = OldestDeferredOrder(false);
    const Entity* oldest_enemy = OldestDeferredOrder(true);
    Entity* e = mission.entity_list;
    while (e) {
        if (pass_hook) pass_hook(e);
        // 1. Movement.
        if (!e->isbuilding) {
            ClampToWorld(e);
            StepEntity(e);
        }
        // 2. A deferred order: share a path planned this frame nearby, plan while the budget lasts (each
        //    side's oldest in any case), or wait.
        if (e->deferred_x != -1) PlanDeferredOrder(&ordered, e, e == oldest_player || e == oldest_enemy);
        // 3. Tasks.
        if (e->cangather || e->isbuilding || e->type == R0MUTATING) UpdateEntityTasks(e);
        if (e->hit_points > 0) {
            // 4.1, 4.2 Drawn when the player can see it.
            if (view.draw_frame && EntityVisible(e)) {
                if (IsHomingProjectile(e->type)) FaceWaypoint(e);
                Draw(e);
                if (e->selected && e->rally_x != -1) view.rally_cross = {e->rally_x, e->rally_y};
            }
            // 4.3 Effects run down; smoke rises.
            if (e->isanim) e->hit_points -= 1;
            if (e->type == R0SMOKE1 && e->lift < LIFT_MAX) e->lift += 1;
            // 4.4 Combat.
            if (e->canattack || e->id == PROJECTILE_ID || e->cangather) UpdateEntityCombat(e);
            // 4.5 Smoke and particles.
            if (view.draw_frame) {
                if (SmokeWanted(e)) EmitSmoke(e);
                if (e->particle != -1) EmitParticle(e);
            }
            e = e->next;
            continue;
        }
        // 5. The dead.
        Bury(e);
        if (ordered.leader == e) ordered.leader = nullptr;
        e = DeleteEntity(&mission.entity_list, e);
    }
}
