// What every scripted player of the campaign tests is: a player that plays a mission through its hands
// (player_hands.h) by a plan (mission_plan.h), reading the world only to decide (world_reading.h). Once a
// second of game time it does the first thing that needs doing (Step); a watching player also looks at
// every frame (Frame). The skills players share sit here: counting and finding its own, affording and
// buying at the command centre, keeping the power up, choosing the enemy's building to attack, and running
// a table of named steps. A new player is a class of its own beside the others (steady_player.h,
// idle_player.h), played by MissionPlay (mission_play.h).
#pragma once

#include <cstddef>
#include <string>

#include "game/world/sim/entity.h"
#include "tests/players/mission_plan.h"
#include "tests/players/player_hands.h"

namespace players {

class ScriptedPlayer {
public:
    ScriptedPlayer(PlayerHands& hands, const MissionPlan& plan);
    virtual ~ScriptedPlayer() = default;
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // Every frame of play, before it runs: what a watching player looks at. Nothing by default.
    virtual void Frame() {}
    // One decision, each second of game time; false when nothing needed doing.
    virtual bool Step() = 0;
    // The state of play as the player sees it (traces and failure messages).
    virtual std::string Summary() const = 0;

    const MissionPlan& Plan() const { return plan_; }

protected:
    // One step of a player's decision: its name (the traces print the last one taken) and what it does,
    // true when it did something.
    template <class Player> struct NamedStep {
        const char* name;
        bool (Player::*act)();
    };
    // The first step of the table that does something, in the table's order.
    template <class Player, size_t N>
    bool FirstThatActs(Player* player, const NamedStep<Player> (&steps)[N]) {
        for (const NamedStep<Player>& s : steps)
            if ((player->*s.act)()) {
                last_step_ = s.name;
                return true;
            }
        last_step_ = "-";
        return false;
    }

    // The player's harvesters.
    int Harvesters() const;
    // The player's first building of a type that can produce, null when none.
    Entity* Own(int type) const;
    Entity* Command() const;
    bool Afford(int type) const;
    bool Available(int type) const;
    // One item bought at the command centre, when it is offered, paid for and not queued already.
    bool BuyAtCommand(int type);
    // A power plant bought when the power runs low (below LOW_POWER).
    static constexpr int LOW_POWER = 20;
    bool KeepPower();
    // The enemy's building an army goes at next from a point: the nearest factory, else the nearest command
    // centre, turret, power plant, else any building; null when none stands.
    const Entity* NextTarget(int x, int y) const;

    PlayerHands& hands_;
    const MissionPlan& plan_;
    const int harvester_, power_plant_, factory_;
    const char* last_step_ = "-";
};

} // namespace players
