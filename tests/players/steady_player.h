// The steady player of every mission: a few harvesters sent to the fields, a power plant when the power runs
// low, a factory when there is none, turrets by the base, a few units at a time gathered at a rally point
// near home, the home army sent at raiders near the base, and, once it is big enough, the army sent out in
// waves at the enemy's buildings (its factory, its command centre, its turrets and power plants, then what
// else stands). No micro beyond that: no retreats, no kiting. Every second of game time it looks at the
// state of play and does the first thing that needs doing, in the order a newcomer learns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/world/sim/entity.h"
#include "tests/players/mission_plan.h"
#include "tests/players/player_hands.h"
#include "tests/players/scripted_player.h"

namespace players {

class SteadyPlayer : public ScriptedPlayer {
public:
    SteadyPlayer(PlayerHands& hands, const MissionPlan& plan);

    bool Step() override;
    std::string Summary() const override;

private:
    enum WaveMode { WAVE_NEW, WAVE_WALKING, WAVE_FIGHTING, WAVE_HOLDING };
    // A part of the army sent out together, as one of the panel's groups.
    struct Wave {
        int group = 0;
        uint32_t target = 0; // the building it is sent at
        WaveMode mode = WAVE_NEW;
        long ordered_at = 0;
        bool via_passed = false;
        int detours = 0;
        int last_x = 0, last_y = 0; // where it was when last seen getting on
        long progress_at = 0;
        long fighters_ignored_until = 0;
        bool recalled = false; // called back to defend the base
        std::vector<uint32_t> members;
    };
    // What a harvester has mined, as the panel shows it, and when it was last sent to a field.
    struct Progress {
        int load = 0;
        long since = 0;
        long tried = -1000000;
    };

    // The army at home and out.
    bool InWave(uint32_t id) const;
    bool AtHome(const Entity& e) const;
    int Soldiers(bool home_only) const;
    int DragHomeCluster(int near_x = -1, int near_y = -1);

    // The steps, in the order Step tries them.
    // 1. Harvesters.
    bool SendIdleHarvesters();
    const Entity* FieldFor(const Entity& h, bool other_than_its_own) const;
    // 2. Defence.
    const Entity* Threat() const;
    bool Defend();
    // 3. Power and buildings (KeepPower is every player's).
    bool BuildFactory();
    bool BuildTurrets();
    bool HireHarvesters();
    // 4. Production.
    bool SetRallyPoints();
    bool Produce();
    // 5. Attacks.
    static const Entity* FighterNear(int x, int y, int within);
    bool LeadWave(Wave& w);
    bool Attack();
    // 6. Stragglers.
    bool Regroup();

    std::vector<int> mix_;
    size_t next_ = 0;
    uint32_t defending_ = 0;
    std::vector<uint32_t> rallied_;
    std::vector<Wave> waves_;
    int launched_ = 0, attacks_ = 0;
    long next_attack_ticks_ = 0;
    long last_income_ = 0, earned_at_ = 0;
    std::map<uint32_t, long> regrouped_;
    std::map<uint32_t, Progress> harvested_;
};

} // namespace players
