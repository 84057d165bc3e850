// The skills the scripted players share (scripted_player.h).
#include "tests/players/scripted_player.h"

#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "tests/players/world_reading.h"

namespace players {

// Type ids are looked up once by name and kept constant for the player's life.
ScriptedPlayer::ScriptedPlayer(PlayerHands& hands, const MissionPlan& plan)
    : hands_(hands), plan_(plan), harvester_(Type("HARVESTER")), power_plant_(Type("POWERPLANT")),
      factory_(Type("FACTORY")) {}

int ScriptedPlayer::Harvesters() const {
    int n = 0;
    // Counts every harvester of the player's, adding each test's 0 or 1.
    for (const Entity* e = mission.entity_list; e; e = e->next) n += Mine(*e) && e->type == harvester_;
    return n;
}

Entity* ScriptedPlayer::Own(int type) const {
    // Returns the first match in list order, and only a building that can produce.
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (Mine(*e) && e->type == type && e->production) return e;
    return nullptr;
}

Entity* ScriptedPlayer::Command() const {
    return Own(Type("COMMAND"));
}

bool ScriptedPlayer::Afford(int type) const {
    const EntityType* t = TypeAt(type);
    // An unknown type cannot be afforded; only the current balance is compared.
    return t && mission.player_account.amount >= t->price;
}

bool ScriptedPlayer::Available(int type) const {
    const EntityType* t = TypeAt(type);
    return t && t->available;
}

bool ScriptedPlayer::BuyAtCommand(int type) {
    Entity* c = Command();
    // Checks run in order, so the icon is tapped only when all pass, and Queued == 0 keeps at most
    // one of each type queued.
    return c && Available(type) && Afford(type) && Queued(*c, type) == 0 && hands_.Buy(c->id, type);
}

bool ScriptedPlayer::KeepPower() {
    // False while power is at or above LOW_POWER, so Step moves on to its next step.
    if (mission.player_account.power >= LOW_POWER) return false;
    return BuyAtCommand(power_plant_);
}

const Entity* ScriptedPlayer::NextTarget(int x, int y) const {
    static const char* const kOrder[] = {"EFACTORY", "ECOMMAND", "ETURRET", "EPOWERPLANT"};
    // The nearest building of the first type in this order that has any standing wins, even when a
    // building of a later type is closer.
    for (const char* name : kOrder) {
        const int type = Type(name);
        const Entity* best = nullptr;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (Theirs(*e) && e->type == type &&
                (!best || Distance2(e->x, e->y, x, y) < Distance2(best->x, best->y, x, y)))
                best = e;
        if (best) return best;
    }
    // The fallback is the first enemy building in list order, not the nearest.
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (Theirs(*e) && e->isbuilding) return e;
    return nullptr;
}

} // namespace players
