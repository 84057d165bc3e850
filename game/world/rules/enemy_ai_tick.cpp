// The enemy AI's tick. The enemy pays for what it orders when it orders it, and for a rebuilt building once
// more when its builder places the site (movement.cpp), never below zero; the rebuild of a lost building
// waits one production cycle per attempt, and its builder is left to build (not sent to mine).
#include "game/world/rules/enemy_ai_tick.h"

#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"

namespace {

constexpr int REBUILD_WAIT = 4;

int CountMode(int mode) {
    int n = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) n += e->attack_mode == mode;
    return n;
}

int Price(int type) {
    const EntityType* t = TypeAt(type);
    return t ? t->price : 0;
}

// Pays when the enemy can afford it.
bool Pay(int price) {
    if (price < 0 || mission.enemy_account.amount < price) return false;
    mission.enemy_account.amount -= price;
    return true;
}

int QueuedItems(const Entity& e) {
    int n = 0;
    if (e.production)
        for (const ProductionSlot& s : e.production->slots) n += s.type != -1;
    return n;
}

bool BuildListHas(const EntityType* t, int type) {
    for (const BuildListNode* n = t ? t->buildlist : nullptr; n; n = n->next)
        if (n->type == type) return true;
    return false;
}

Entity* FirstCommandBuilding() {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (IsEnemyId(e->id) && e->type == mission.enemy_ai.command_type) return e;
    return nullptr;
}

} // namespace

void ManageGatherers() {
    int count = 0;
    Entity* command = nullptr;
    for (Entity* n = mission.entity_list; n; n = n->next) {
        if (n->cangather && IsEnemyId(n->id)) {
            ++count;
            // A builder on its way to rebuild stands on its first waypoint as it sets out: it is not a
            // gatherer without work (sent to mine, it would build beside the field).
            if (!n->harvesting && n->pending_build == 0 && n->x == n->waypoint_x && n->y == n->waypoint_y &&
                n->load == 0 && NearestFreeField(n)) {
                OrderMove(n->harvest_x, n->harvest_y, n);
                n->harvesting = 1;
            }
        } else if (IsEnemyId(n->id) && n->type == mission.enemy_ai.command_type) {
            command = n;
        }
    }
    if (command) count += QueuedItems(*command);
    mission.enemy_ai.gatherer_count = count;
    // Only a type that gathers is hired as a gatherer.
    const EntityType* gatherer = TypeAt(mission.enemy_ai.gatherer_type);
    if (command && command->production && gatherer && gatherer->cangather &&
        count < mission.enemy_ai.wanted_gatherers && mission.enemy_account.amount >= gatherer->price &&
        gatherer->price >= 0 && EnqueueProduction(command->production, mission.enemy_ai.gatherer_type, 0))
        mission.enemy_account.amount -= gatherer->price;
}

int FindFactoryTypeFor(int type) {
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->canbuild && IsEnemyId(e->id) && BuildListHas(TypeAt(e->type), type)) return e->type;
    return -1;
}

bool QueueAtFactory(int type) {
    const int factory_type = FindFactoryTypeFor(type);
    if (factory_type == -1) return false;
    Entity* best = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        if (!IsEnemyId(e->id) || e->type != factory_type || !e->production) continue;
        if (!best || QueuedItems(*e) <= QueuedItems(*best)) best = e;
    }
    return best && EnqueueProduction(best->production, type, ATTACK_MODE_DEFENDING);
}

int PlayerStrength() {
    int strength = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->id < PROJECTILE_ID && e->canattack && !e->cangather) strength += e->isbuilding ? 3 : 1;
    return strength;
}

void PickTarget() {
    int buildings = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        buildings += e->id > 0 && e->id < PROJECTILE_ID && e->isbuilding;
    if (buildings == 0) return;
    int k = GameRandom() % buildings + 1;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->id > 0 && e->id < PROJECTILE_ID && e->isbuilding && --k == 0) {
            mission.enemy_ai.target_x = e->x;
            mission.enemy_ai.target_y = e->y;
            return;
        }
}

void SendGroup(int x, int y, int mode) {
    GroupOrder group(x, y);
    auto member = [mode](const Entity* n) { return IsEnemyId(n->id) && n->attack_mode == mode; };
    for (Entity* n = mission.entity_list; n; n = n->next)
        if (member(n)) group.Enlist(n);
    for (Entity* n = mission.entity_list; n; n = n->next)
        if (member(n)) OrderGroupMember(&group, n, x, y, 100);
}

void ProductionCycle() {
    // 1, 2. Build the force a unit at a time.
    const int defenders = CountMode(ATTACK_MODE_DEFENDING);
    if (mission.enemy_ai.attack_force_size > defenders) {
        if (mission.next_unit_type == -1)
            mission.next_unit_type = mission.enemy_ai.unit_types[GameRandom() % AI_UNIT_TYPES];
        if (FindFactoryTypeFor(mission.next_unit_type) == -1) {
            mission.next_unit_type = -1;
        } else {
            const int reserve = mission.enemy_ai.wanted_gatherers >= 1 && mission.enemy_ai.gatherer_count == 0
                                    ? Price(mission.enemy_ai.gatherer_type)
                                    : 0;
            const int price = Price(mission.next_unit_type);
            if (price >= 0 && mission.enemy_account.amount - reserve >= price &&
                QueueAtFactory(mission.next_unit_type)) {
                mission.enemy_account.amount -= price;
                mission.next_unit_type = -1;
            }
        }
    } else {
        // 3. The force is complete: it becomes a wave.
        mission.enemy_ai.attack_force_size *= 2;
        PickTarget();
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (e->attack_mode == ATTACK_MODE_DEFENDING) e->attack_mode = ATTACK_MODE_ATTACKING;
    }
    // 4. Defend where a building was hit.
    if (mission.enemy_ai.defend_x != -1 &&
        PlayerStrength() >= CountMode(ATTACK_MODE_ATTACKING) + CountMode(ATTACK_MODE_DEFENDING))
        SendGroup(mission.enemy_ai.defend_x, mission.enemy_ai.defend_y, ATTACK_MODE_DEFENDING);
}

void RebuildStructures() {
    Entity* command = FirstCommandBuilding();
    if (!command) return;
    for (RebuildEntry* r = mission.enemy_ai.rebuild_list; r; r = r->next) {
        // 1. Still standing, or being rebuilt.
        bool standing = false;
        for (const Entity* e = mission.entity_list; e && !standing; e = e->next)
            standing = (e->type == r->type || e->type == R0MUTATING) && e->x == r->x && e->y == r->y;
        if (standing) continue;
        // 2. One cycle of absence per attempt.
        if (r->attempts < REBUILD_WAIT) {
            ++r->attempts;
            continue;
        }
        // 3. A builder, unless one is on its way or the enemy cannot pay.
        bool bound = false;
        for (const Entity* e = mission.entity_list; e && !bound; e = e->next)
            bound = e->pending_build == r->type;
        const int price = Price(r->type);
        if (bound || price < 0 || mission.enemy_account.amount < price) continue;
        const uint32_t id = TakeEnemyId();
        if (id == 0) continue;
        Entity* b =
            CreateEntity(&mission.entity_list, mission.enemy_ai.gatherer_type, command->x, command->y, id, 0);
        if (!b) continue;
        b->ghost_move = 1;
        b->waypoint_x = -1;
        OrderMove(r->x, r->y, b);
        if (b->waypoint_x == -1) {
            b->hit_points = -1;
            continue;
        }
        b->pending_build = static_cast<int8_t>(r->type);
        b->dest_x = r->x;
        b->dest_y = r->y;
        r->attempts = 0;
        Pay(price);
    }
}

void TickEnemyAi() {
    const IndexScope indexed;
    // 1. Gatherers.
    ManageGatherers();
    // 2. Production and rebuilding.
    if (mission.build_counter++ > mission.enemy_ai.build_period) {
        ProductionCycle();
        mission.build_counter = 0;
        RebuildStructures();
    }
    // 3. A wave at a new target.
    if (mission.attack_counter++ > 1000 && mission.enemy_ai.target_x != -1) {
        PickTarget();
        SendGroup(mission.enemy_ai.target_x, mission.enemy_ai.target_y, ATTACK_MODE_ATTACKING);
        mission.attack_counter = 0;
        return;
    }
    // 4. The wave again, and the reserve with it when it outnumbers the player.
    if (mission.wave_counter++ > 400 && mission.enemy_ai.target_x != -1) {
        SendGroup(mission.enemy_ai.target_x, mission.enemy_ai.target_y, ATTACK_MODE_ATTACKING);
        mission.wave_counter = 0;
        if (PlayerStrength() < CountMode(ATTACK_MODE_ATTACKING) + CountMode(ATTACK_MODE_DEFENDING))
            SendGroup(mission.enemy_ai.target_x, mission.enemy_ai.target_y, ATTACK_MODE_DEFENDING);
    }
}
