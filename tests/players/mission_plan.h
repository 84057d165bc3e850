// How a scripted player plays one mission: how many harvesters and turrets it keeps, where its new units
// gather, how big an army goes out and by which way, how near the base it meets raiders, what the factory
// makes, and how long the mission may take. A plan is written with its fields named, from the plan a
// mission without a tuned one is played by (the members' start values):
//
//     MissionPlan::For(MISSION2).Harvesters(4).Staging(300, 560).Via(390, 380).Minutes(25)
#pragma once

#include <ostream>

namespace players {

struct MissionPlan {
    const char* folder = "";
    const char* label = "";     // for test names and traces
    int harvesters = 4;         // kept at work
    int turrets = 2;            // kept by the base (the briefings suggest them)
    int staging_x = -1;         // the rally point where new units gather, between the base and the enemy;
    int staging_y = -1;         // -1 finds one on the map (RallyPointOf)
    int attack_size = 30;       // soldiers at home before the army goes out
    int via_x = -1, via_y = -1; // the way the army goes out (a ford, a gap), -1 none
    int defend_radius = 220;    // enemy fighters this near a building of the player's are attacked
    const char* mix = "TTK";    // what the factory makes in turn: T trooper, K tank, G gunship
    int minutes = 45;           // the longest it may take

    static constexpr MissionPlan For(const char* mission_folder) {
        MissionPlan plan;
        plan.folder = mission_folder;
        return plan;
    }
    constexpr MissionPlan Harvesters(int n) const {
        MissionPlan plan = *this;
        plan.harvesters = n;
        return plan;
    }
    constexpr MissionPlan Turrets(int n) const {
        MissionPlan plan = *this;
        plan.turrets = n;
        return plan;
    }
    constexpr MissionPlan Staging(int x, int y) const {
        MissionPlan plan = *this;
        plan.staging_x = x, plan.staging_y = y;
        return plan;
    }
    constexpr MissionPlan AttackSize(int soldiers) const {
        MissionPlan plan = *this;
        plan.attack_size = soldiers;
        return plan;
    }
    constexpr MissionPlan Via(int x, int y) const {
        MissionPlan plan = *this;
        plan.via_x = x, plan.via_y = y;
        return plan;
    }
    constexpr MissionPlan DefendRadius(int pixels) const {
        MissionPlan plan = *this;
        plan.defend_radius = pixels;
        return plan;
    }
    constexpr MissionPlan Mix(const char* units) const {
        MissionPlan plan = *this;
        plan.mix = units;
        return plan;
    }
    constexpr MissionPlan Minutes(int n) const {
        MissionPlan plan = *this;
        plan.minutes = n;
        return plan;
    }
};

// For gtest's messages.
void PrintTo(const MissionPlan& plan, std::ostream* out);

// A rally point for a plan without one: a third of the way from the player's command centre to the enemy's
// (or its nearest building), on the nearest open ground of the map of the mission that runs. Unchanged when
// either side has none.
void RallyPointOf(MissionPlan* plan);

} // namespace players
