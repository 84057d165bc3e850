// The newcomer: a player who does what the README teaches and nothing more. It sends each harvester it has
// to the nearest field and an idle one there again every 30 s, keeps the power up with power plants, builds
// harvesters first (as many as the README's advice says), then an army: a factory when it has none, and at
// the factory whatever fighting unit it can pay for, in turn. It builds no turret. Its army gathers at a
// staging point short of the target (what the briefing says to destroy), a third of the way there from its
// command centre: the factory's rally point is set there and the units it starts with walk there. When the
// army standing there is whole it goes to the ground by the target together, with what is left of earlier
// armies; each army it gathers after one has gone out is a few units bigger, as a player learns. No group,
// no regrouping, no retreat, no defence beyond what stands at the staging point. What a mission asks of
// someone who has just read how to play.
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

    void Frame() override;
    bool Step() override;
    std::string Summary() const override;

    static constexpr int ARMY = 10;              // the first army's size
    static constexpr int ARMY_GROWTH = 4;        // each later army is this much bigger
    static constexpr int ARMY_MOST = 26;         // and never bigger than this
    static constexpr int HARVESTER_RETRY_S = 30; // an idle harvester is sent again this often
    static constexpr int HARVESTERS = 4;         // the README's "four of them" (harvesters first)
    static constexpr int STAGING_REACH = 140;    // pixels: a soldier this near the staging point stands there

    // What the game has cost so far: armies sent, units bought, units of the player's lost (harvesters
    // among them).
    int Armies() const { return armies_; }
    int Bought() const { return bought_; }
    int Lost() const { return static_cast<int>(seen_.size()) - alive_; }

private:
    // The steps, in the order Step tries them.
    bool SendHarvesters();
    bool KeepPowerUp() { return KeepPower(); }
    bool BuyHarvesters();
    bool BuyFactory();
    bool SetRallyPoint();
    bool Gather();
    bool SendArmy();
    bool BuyAtFactory();

    // The field with Tessarin left nearest to a point that a tap can take, null when none.
    static const Entity* NearestField(int x, int y);
    // The mission's target: of the buildings the player must destroy, the one nearest its command centre.
    const Entity* Target() const;
    // The staging point, found once: a third of the way from the command centre to the target, on the
    // nearest open ground.
    bool Staging(int* x, int* y);
    bool AtStaging(const Entity& e) const;
    // Harvesters it has and has queued are fewer than the README's number (and it may build them).
    bool WantsHarvesters() const;
    // Soldiers not yet sent (`home`: those at the staging point; else those out) in one drag, a box around
    // the first of them without a harvester in it; the number selected.
    int DragSoldiers(bool home);
    int ArmySize() const;

    std::map<uint32_t, long> harvester_sent_; // ticks of each harvester's last order
    std::map<uint32_t, long> gathered_;       // ticks of each soldier's last order to the staging point
    std::set<uint32_t> sent_;                 // soldiers sent out
    std::set<uint32_t> ordered_;              // soldiers ordered (or tried) in this sending of the army
    std::set<uint32_t> rallied_;              // factories whose rally point is set
    std::set<uint32_t> seen_;                 // every unit of the player's seen
    int alive_ = 0;                           // of those, alive at the last frame
    int staging_x_ = -1, staging_y_ = -1;
    size_t next_ = 0; // the next of the factory's offers to buy
    int armies_ = 0, bought_ = 0;
};

} // namespace players
