// The reckoning follows the enemy's plan as the game runs it: it hires gatherers at its command building up
// to gatheringunits, then buys one unit a production cycle, drawn at random from the ten entries of its unit
// list (an entry no enemy building on the map builds is drawn and skipped), until attackforces units wait in
// its force; then the force attacks and the next one is twice as large. So a force costs its size times the
// mean price of the entries that are built. A field counts for the side whose refinery stands nearest; both
// sides mine what is near them, and the player's harvesters reach the enemy's fields only by a long walk.
// Upper bounds, all of it: every field mined out, nothing lost, nothing rebuilt, so a warning is sure. The
// file's numbers are untrusted: sums are 64-bit, positions are held to the world and a force's size to
// MAX_FORCE, so no product overflows.
#include "tools/tessarin/tessarin_data/economy_check.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"

namespace {

constexpr int64_t MAX_FORCE = 1 << 20; // units; a larger attackforces is reckoned as this

struct SideEconomy {
    bool mines = false; // a refinery and a gatherer, or the means to hire one
    int64_t start = 0;  // FRIENDLYRESOURCE or ENEMYRESOURCE
    int64_t fields = 0; // the Tessarin of the fields nearest its refineries
    int64_t Total() const { return start + fields; }
};

const EntityType* Type(int type) {
    return TypeAt(type);
}

bool BuildsType(int builder, int type) {
    const EntityType* t = Type(builder);
    if (!t || !t->canbuild) return false;
    for (const BuildListNode* n = t->buildlist; n; n = n->next)
        if (n->type == type) return true;
    return false;
}

// Some entity of the side on the map builds the type.
bool SideBuilds(const MissionPlan& plan, int side, int type) {
    for (const MissionEntity& e : plan.entities)
        if (e.side == side && BuildsType(e.type, type)) return true;
    return false;
}

bool Soldier(int type) {
    const EntityType* t = Type(type);
    return t && t->canattack && !t->isbuilding && !t->cangather;
}

int FieldTessarin(const MissionEntity& e) {
    const EntityType* t = Type(e.type);
    return e.has_resource ? e.resource : t ? t->resource : 0;
}

int InWorld(int v) {
    return v < 0 ? 0 : v >= WORLD_SIZE ? WORLD_SIZE - 1 : v;
}

int64_t Distance2(const MissionEntity& a, const MissionEntity& b) {
    const int64_t dx = InWorld(a.x) - InWorld(b.x), dy = InWorld(a.y) - InWorld(b.y);
    return dx * dx + dy * dy;
}

// Each field to the side of the nearest refinery.
void CountFields(const MissionPlan& plan, SideEconomy* player, SideEconomy* enemy) {
    for (const MissionEntity& f : plan.entities) {
        if (f.type != R0MINERAL) continue;
        const MissionEntity* nearest = nullptr;
        for (const MissionEntity& r : plan.entities) {
            const EntityType* t = Type(r.type);
            if (!t || !t->canrefine || (r.side != SIDE_FRIEND && r.side != SIDE_ENEMY)) continue;
            if (!nearest || Distance2(f, r) < Distance2(f, *nearest)) nearest = &r;
        }
        if (!nearest) continue;
        SideEconomy* side = nearest->side == SIDE_FRIEND ? player : enemy;
        if (side->mines) side->fields += FieldTessarin(f);
    }
}

bool HasGatherer(const MissionPlan& plan, int side) {
    for (const MissionEntity& e : plan.entities) {
        const EntityType* t = Type(e.type);
        if (e.side == side && t && t->cangather && !t->isbuilding) return true;
    }
    return false;
}

bool HasRefinery(const MissionPlan& plan, int side) {
    for (const MissionEntity& e : plan.entities) {
        const EntityType* t = Type(e.type);
        if (e.side == side && t && t->canrefine) return true;
    }
    return false;
}

std::string Tessarin(const char* who, const SideEconomy& side) {
    return std::string("the ") + who + "'s Tessarin (" + std::to_string(side.start) + " at the start and " +
           std::to_string(side.fields) + " in the fields nearest its refineries)";
}

} // namespace

void CheckMissionEconomy(DataFolder& folder, const std::string& data_file, const MissionPlan& plan) {
    const EnemyAi defaults;
    // 1. The enemy's force: what it buys it from, and what a force costs.
    int64_t sum = 0;
    int built = 0;
    for (const MissionSetting& u : plan.unit_types) {
        const EntityType* t = Type(u.value);
        if (!t || !SideBuilds(plan, SIDE_ENEMY, u.value)) continue; // -1 (an unlisted name) matches no type
        sum += t->price;
        ++built;
    }
    if (built == 0) return;
    const int64_t mean = (sum + built / 2) / built;
    const int64_t size = std::min<int64_t>(
        MAX_FORCE, plan.attack_force_size.set ? plan.attack_force_size.value : defaults.attack_force_size);
    auto force_price = [&](int64_t units) { return units <= 0 ? 0 : units * mean; };
    int64_t waiting = 0;
    for (const MissionEntity& e : plan.entities)
        waiting += e.side == SIDE_ENEMY && e.mode == ATTACK_MODE_DEFENDING && Soldier(e.type);
    // 2. The gatherers it hires at its command building.
    const int wanted = plan.wanted_gatherers.set ? plan.wanted_gatherers.value : defaults.wanted_gatherers;
    const int gatherer = plan.gatherer_type.set ? plan.gatherer_type.value : defaults.gatherer_type;
    const int command = plan.command_type.set ? plan.command_type.value : defaults.command_type;
    const EntityType* gatherer_type = Type(gatherer);
    bool hires = false;
    int have = 0;
    for (const MissionEntity& e : plan.entities) {
        const EntityType* t = Type(e.type);
        if (e.side != SIDE_ENEMY || !t) continue;
        hires |= e.type == command && t->canbuild;
        have += t->cangather && !t->isbuilding;
    }
    hires = hires && wanted > 0 && gatherer_type && gatherer_type->cangather;
    const int64_t hiring =
        hires && wanted > have ? static_cast<int64_t>(wanted - have) * gatherer_type->price : 0;
    // 3. What each side has.
    SideEconomy player, enemy;
    player.start = plan.friendly_resource.set ? plan.friendly_resource.value : 0;
    enemy.start = plan.enemy_resource.set ? plan.enemy_resource.value : 0;
    bool player_hires = false;
    for (int item : plan.tech_items) {
        const EntityType* t = Type(item);
        player_hires |= t && t->cangather && !t->isbuilding && SideBuilds(plan, SIDE_FRIEND, item);
    }
    player.mines = HasRefinery(plan, SIDE_FRIEND) && (HasGatherer(plan, SIDE_FRIEND) || player_hires);
    enemy.mines = HasRefinery(plan, SIDE_ENEMY) && (HasGatherer(plan, SIDE_ENEMY) || hires);
    CountFields(plan, &player, &enemy);
    // 4. The enemy's first two forces.
    const int64_t first = hiring + force_price(size - waiting);
    const std::string units = " units at " + std::to_string(mean) + " on average";
    if (enemy.Total() < first) {
        folder.Warn(data_file, 0,
                    Tessarin("enemy", enemy) + " cannot pay for the gatherers it hires (" +
                        std::to_string(hiring) + ") and its first attack force (" +
                        std::to_string(size - waiting) + units + "): it never attacks");
    } else if (enemy.Total() < first + force_price(2 * size)) {
        folder.Warn(data_file, 0,
                    Tessarin("enemy", enemy) + " pays for its first attack force (" + std::to_string(first) +
                        " with its gatherers) but not for the second, twice as large (" +
                        std::to_string(2 * size) + units + "): it attacks once");
    }
    // 5. An army of the player's as large as the enemy's first force.
    int64_t player_sum = 0, player_types = 0, soldiers = 0;
    for (int item : plan.tech_items)
        if (Soldier(item)) player_sum += Type(item)->price, ++player_types;
    if (player_types == 0) return;
    for (const MissionEntity& e : plan.entities) soldiers += e.side == SIDE_FRIEND && Soldier(e.type);
    const int64_t player_mean = (player_sum + player_types / 2) / player_types;
    const int64_t army = size > soldiers ? (size - soldiers) * player_mean : 0;
    if (player.Total() < army)
        folder.Warn(data_file, 0,
                    Tessarin("player", player) +
                        " cannot pay for an army as large as the enemy's first attack force (" +
                        std::to_string(size) + " units less the " + std::to_string(soldiers) +
                        " it starts with, at " + std::to_string(player_mean) +
                        " on average: " + std::to_string(army) + ")");
}
