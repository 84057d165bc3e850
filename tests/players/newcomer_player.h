// The newcomer: a player who does what the README teaches and nothing more. It sends each harvester it has
// to the nearest field and an idle one there again every 30 s, keeps the power up with power plants, builds
// harvesters first (as many as the README's advice says), then an army: a factory when it has none, and at
// the factory whatever fighting unit it can pay for, in turn. It builds no turret, and whenever 10 fighting
// units stand at home it sends its whole army (those at home and those already out) at the mission's target
// (what the briefing says to destroy), without a rally point, a group, a regrouping or a retreat. What a
// mission asks of someone who has just read how to play.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "game/world/sim/entity.h"
#include "tests/players/mission_plan.h"
#include "tests/players/player_hands.h"
#include "tests/players/scripted_player.h"

namespace players {

class NewcomerPlayer : public ScriptedPlayer {
public:
    NewcomerPlayer(PlayerHands& hands, const MissionPlan& plan);

    bool Step() override;
    std::string Summary() const override;

    static constexpr int ARMY = 10;              // fighting units at home that go out together
    static constexpr int HARVESTER_RETRY_S = 30; // an idle harvester is sent again this often
    static constexpr int HARVESTERS = 4;         // the README's "four of them" (harvesters first)

private:
    // The steps, in the order Step tries them.
    bool SendHarvesters();
    bool KeepPowerUp() { return KeepPower(); }
    bool BuyHarvesters();
    bool BuyFactory();
    bool BuyAtFactory();
    bool SendArmy();

    // The field with Tessarin left nearest to a point that a tap can take, null when none.
    static const Entity* NearestField(int x, int y);
    // The mission's target: of the buildings the player must destroy, the one nearest its command centre.
    const Entity* Target() const;
    // Harvesters it has and has queued are fewer than the README's number (and it may build them).
    bool WantsHarvesters() const;
    // The soldiers at home (or those out) in one drag, a box around the first of them without a harvester
    // in it; the number selected.
    int DragSoldiers(bool home);

    std::map<uint32_t, long> harvester_sent_; // ticks of each harvester's last order
    std::set<uint32_t> sent_;                 // soldiers sent out
    std::set<uint32_t> ordered_;              // soldiers ordered (or tried) in this sending of the army
    size_t next_ = 0;                         // the next of the factory's offers to buy
    int armies_ = 0;
};

} // namespace players
