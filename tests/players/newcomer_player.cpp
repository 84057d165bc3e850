// The newcomer's play (newcomer_player.h), step by step in the order it tries them.
#include "tests/players/newcomer_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/interface_panel.h"
#include "tests/players/world_reading.h"

namespace players {

namespace {

constexpr int PRODUCTION_SLOTS = 6;

bool Harvester(const Entity& e) {
    return Mine(e) && e.cangather;
}

} // namespace

NewcomerPlayer::NewcomerPlayer(PlayerHands& hands, const MissionPlan& plan) : ScriptedPlayer(hands, plan) {}

void NewcomerPlayer::Frame() {
    alive_ = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (Mine(*e) && !e->isbuilding) seen_.insert(e->id), ++alive_;
}

bool NewcomerPlayer::Step() {
    static const NamedStep<NewcomerPlayer> kSteps[] = {
        {"harvest", &NewcomerPlayer::SendHarvesters}, {"power", &NewcomerPlayer::KeepPowerUp},
        {"hire", &NewcomerPlayer::BuyHarvesters},     {"factory", &NewcomerPlayer::BuyFactory},
        {"rally", &NewcomerPlayer::SetRallyPoint},    {"attack", &NewcomerPlayer::SendArmy},
        {"gather", &NewcomerPlayer::Gather},          {"buy", &NewcomerPlayer::BuyAtFactory}};
    return FirstThatActs(this, kSteps);
}

std::string NewcomerPlayer::Summary() const {
    int soldiers = 0, staged = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (Soldier(*e)) ++soldiers, staged += !sent_.count(e->id) && AtStaging(*e);
    char line[240];
    std::snprintf(line, sizeof line,
                  "$%d (earned %ld) power %d harvesters %d soldiers %d (at the staging point %d of %d) "
                  "armies %d, bought %d, lost %d, last %s",
                  mission.player_account.amount, hands_.income_, mission.player_account.power, Harvesters(),
                  soldiers, staged, ArmySize(), armies_, bought_, Lost(), last_step_);
    return line;
}

// 1. A harvester it has not sent yet, or one standing idle half a minute after it was last sent (its field
//    used up, or sent away from it), goes to the field nearest to it.
bool NewcomerPlayer::SendHarvesters() {
    for (const Entity* h = mission.entity_list; h; h = h->next) {
        if (!Mine(*h) || h->type != harvester_) continue;
        const auto sent = harvester_sent_.find(h->id);
        // Idle: standing still, not mining or beside a field that is used up, whatever it carries (one that
        // stopped short of the command centre with its load stands there too).
        bool field_left = false;
        for (const Entity* f = mission.entity_list; f && !field_left && h->harvest_x != -1; f = f->next)
            field_left =
                f->type == R0MINERAL && f->hit_points > 0 && f->x == h->harvest_x && f->y == h->harvest_y;
        const bool idle = (!h->harvesting || !field_left) && h->x == h->waypoint_x && h->y == h->waypoint_y;
        if (sent != harvester_sent_.end() &&
            (!idle || hands_.ticks_ - sent->second < HARVESTER_RETRY_S * TICKS_PER_SECOND))
            continue;
        const Entity* field = NearestField(h->x, h->y);
        if (!field) continue;
        const uint32_t id = h->id;
        const int field_x = field->x, field_y = field->y;
        harvester_sent_[id] = hands_.ticks_;
        if (hands_.Select(id)) hands_.OrderOntoField(field_x, field_y);
        return true;
    }
    return false;
}

const Entity* NewcomerPlayer::NearestField(int x, int y) {
    const Entity* best = nullptr;
    for (const Entity* f = mission.entity_list; f; f = f->next) {
        int sx, sy;
        if (f->type != R0MINERAL || f->hit_points <= 0 || !PlayerHands::PointOn(*f, &sx, &sy, false))
            continue;
        if (!best || Distance2(f->x, f->y, x, y) < Distance2(best->x, best->y, x, y)) best = f;
    }
    return best;
}

bool NewcomerPlayer::WantsHarvesters() const {
    const Entity* c = Command();
    return c && Available(harvester_) && Harvesters() + Queued(*c, harvester_) < HARVESTERS;
}

// 2. (KeepPower, every player's.) 3. Harvesters first, one at a time, up to the README's number (again when
//    some are lost).
bool NewcomerPlayer::BuyHarvesters() {
    if (!WantsHarvesters() || !BuyAtCommand(harvester_)) return false;
    ++bought_;
    return true;
}

// 4. Then an army: a factory at the command centre when there is none.
bool NewcomerPlayer::BuyFactory() {
    if (Own(factory_) || !Available(factory_)) return false;
    return BuyAtCommand(factory_);
}

// 8. The factory's fighting units in the order its panel shows them, the next one it can pay for; none while
//    a harvester is still wanted, nor while the power is low and no power plant is on its way.
bool NewcomerPlayer::BuyAtFactory() {
    Entity* f = Own(factory_);
    if (!f || QueuedItems(*f) >= PRODUCTION_SLOTS || WantsHarvesters()) return false;
    // Short of power, the Tessarin is kept for a power plant.
    const Entity* c = Command();
    if (mission.player_account.power < LOW_POWER && c && Available(power_plant_) && !Queued(*c, power_plant_))
        return false;
    BuildEntry entries[BUILD_LIST_ENTRIES];
    std::vector<int> offers;
    for (int k = 0, n = LayOutBuildList(*f, entries); k < n; ++k) {
        const EntityType* t = TypeAt(entries[k].type);
        if (t && t->canattack && !t->isbuilding) offers.push_back(entries[k].type);
    }
    for (size_t k = 0; k < offers.size(); ++k) {
        const int type = offers[(next_ + k) % offers.size()];
        if (!Afford(type)) continue;
        next_ = (next_ + k + 1) % offers.size();
        bought_ += hands_.Buy(f->id, type);
        return true;
    }
    return false;
}

const Entity* NewcomerPlayer::Target() const {
    const Entity* home = Command();
    const Entity* best = nullptr;
    for (const ConditionNode* n = mission.win_conditions.head; n; n = n->next) {
        const Entity* e = ById(static_cast<uint32_t>(n->subject));
        if (!e || !Theirs(*e)) continue;
        if (!best || !home ||
            Distance2(e->x, e->y, home->x, home->y) < Distance2(best->x, best->y, home->x, home->y))
            best = e;
    }
    return best;
}

bool NewcomerPlayer::Staging(int* x, int* y) {
    if (staging_x_ < 0) {
        const Entity* home = Command();
        const Entity* target = Target();
        if (!home || !target ||
            !NearestOpenCell(home->x + (target->x - home->x) / 3, home->y + (target->y - home->y) / 3,
                             &staging_x_, &staging_y_))
            return false;
    }
    *x = staging_x_, *y = staging_y_;
    return true;
}

bool NewcomerPlayer::AtStaging(const Entity& e) const {
    return staging_x_ >= 0 &&
           Distance2(e.x, e.y, staging_x_, staging_y_) <= long(STAGING_REACH) * STAGING_REACH;
}

int NewcomerPlayer::ArmySize() const {
    return std::min(ARMY + ARMY_GROWTH * armies_, ARMY_MOST);
}

// 5. The factory's rally point at the staging point, so that what it makes gathers there.
bool NewcomerPlayer::SetRallyPoint() {
    const Entity* f = Own(factory_);
    int x, y;
    if (!f || rallied_.count(f->id) || !Staging(&x, &y)) return false;
    rallied_.insert(f->id);
    hands_.SetRally(f->id, x, y);
    return true;
}

// 7. A soldier not sent out and away from the staging point (one it started with, one back from a fight by
//    the base) walks there, one a second, each again at most every 20 s.
bool NewcomerPlayer::Gather() {
    constexpr long AGAIN = 20L * TICKS_PER_SECOND;
    int x, y;
    if (!Staging(&x, &y)) return false;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (!Soldier(*e) || sent_.count(e->id) || AtStaging(*e)) continue;
        const auto last = gathered_.find(e->id);
        if (last != gathered_.end() && hands_.ticks_ - last->second < AGAIN) continue;
        const uint32_t id = e->id;
        gathered_[id] = hands_.ticks_;
        if (hands_.Select(id)) hands_.OrderTo(x, y);
        return true;
    }
    return false;
}

int NewcomerPlayer::DragSoldiers(bool home) {
    static const int kHalves[][2] = {{95, 85}, {70, 60}, {45, 40}};
    for (const Entity* c = mission.entity_list; c; c = c->next) {
        if (!Soldier(*c) || ordered_.count(c->id)) continue;
        if (home ? sent_.count(c->id) || !AtStaging(*c) : !sent_.count(c->id)) continue;
        ordered_.insert(c->id);
        for (const auto& half : kHalves) {
            bool harvester = false;
            for (const Entity* e = mission.entity_list; e && !harvester; e = e->next)
                harvester = Harvester(*e) && std::abs(e->x - c->x) <= half[0] - 4 &&
                            std::abs(e->y - e->z - (c->y - c->z)) <= half[1] - 4;
            if (harvester) continue;
            const int x = c->x, y = c->y - c->z + GroundHeight(c->x, c->y) / 4;
            return hands_.DragAround(x, y, half[0], half[1]);
        }
    }
    return 0;
}

// 6. The army at the staging point whole: it goes to the target, with what is left of the armies out, a drag
//    at a time, sent to the ground by the target (as the README says: sent onto one building, every unit
//    would fire at that alone), so that it fights what it meets there.
bool NewcomerPlayer::SendArmy() {
    int staged = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        staged += Soldier(*e) && !sent_.count(e->id) && AtStaging(*e);
    const Entity* target = Target();
    if (staged < ArmySize() || !target) return false;
    const int target_x = target->x, target_y = target->y;
    ordered_.clear();
    for (int drag = 0; drag < 16; ++drag) {
        if (DragSoldiers(true) == 0 && DragSoldiers(false) == 0) break;
        std::vector<uint32_t> chosen;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (e->selected && Soldier(*e)) chosen.push_back(e->id);
        if (chosen.empty()) break;
        hands_.OrderTo(target_x, target_y);
        sent_.insert(chosen.begin(), chosen.end());
        ordered_.insert(chosen.begin(), chosen.end());
    }
    ++armies_;
    return true;
}

} // namespace players
