// The idle player: it gives no order and buys nothing, and watches what the enemy does meanwhile (gathers,
// produces, attacks near the command centre), looking at its base now and then once it is attacked (the
// screens DUMP_DIR keeps). What holds a base that nobody defends, and what an enemy with an economy does
// with the time.
#pragma once

#include <string>

#include "tests/players/mission_plan.h"
#include "tests/players/player_hands.h"
#include "tests/players/scripted_player.h"

namespace players {

class IdlePlayer : public ScriptedPlayer {
public:
    // Started with the mission, while the player's command centre stands.
    IdlePlayer(PlayerHands& hands, const MissionPlan& plan);

    void Frame() override;
    bool Step() override { return false; }
    std::string Summary() const override;

    // What the enemy was seen doing since the start.
    bool gathered() const { return gathered_; }
    bool produced() const { return produced_; }
    bool attacked() const { return attacked_; }

private:
    int EnemyUnits() const;

    int enemy_units_at_start_;
    int base_x_ = 0, base_y_ = 0;
    bool gathered_ = false, produced_ = false, attacked_ = false;
};

} // namespace players
