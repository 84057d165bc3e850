// The order scenes: group orders given on the demo's missions through the game's own input (the units
// selected, two taps on the map) and played whole frames at a time, then judged as a player judges them:
// how long a member stood before it set off, whether it got to the goal, whether a unit ended inside a
// building or on another. `tessarin-bench orders` prints them; the tests beside hold them to the rules.
//
//   normal-pass    mission 2's army (three troopers, two tanks) sent over the middle ford
//   slow-pass      the same with the entity pass costing 2 ms of game time per entity, as on a slow machine
//   idle-blocker   mission 1's landing party sent north-east past a trooper of its own left standing
//   past-building  mission 2's army sent south past the power plant, the harvester standing beside it
#pragma once

#include <string>
#include <utility>
#include <vector>

constexpr int SCENE_NEAR_GOAL = 60; // pixels, on both axes

struct OrderScene {
    std::string name;
    int members = 0;
    int waited = 0;           // the most frames a member stood after the order before it first moved
    int near_goal = 0;        // members within SCENE_NEAR_GOAL of the goal when the scene ends
    int inside_buildings = 0; // the player's ground units inside a building's box at the end
    int inside_at_start = 0;  // the same before the order
    int overlapping = 0;      // pairs of the player's ground units, one's centre inside the other's box
    // Each member's route as it was first planned: its waypoint, the coarse path's nodes and its
    // destination.
    std::vector<std::vector<std::pair<int, int>>> routes;
};

constexpr char SCENE_MISSION1[] = "\\main\\missions\\mission1";
constexpr char SCENE_MISSION2[] = "\\main\\missions\\mission2";

// What a scene plays: on a mission, the player's fighting ground units (less the one left standing) are
// ordered to the world point tapped (the ground's drawn height is added to it, as orders do), the entity
// pass costing 2 ms of game time per entity when `slow`. Before the order one unit of the army may be put
// elsewhere, and the army may be sent somewhere first and played for `before_frames`. -1 for what a scene
// does not use.
struct OrderSceneSpec {
    const char* name;
    const char* mission;
    int tap_x, tap_y;
    bool slow;
    int left_x, left_y;                    // where the unit left out of the order stands
    int from_x, from_y, to_x, to_y;        // the unit put elsewhere, from and to
    int before_x, before_y, before_frames; // the earlier order
};

// The scenes' names, in the order they are played.
std::vector<std::string> OrderSceneNames();
// Plays one scene on the staged data folder (build/tessarin-data); false when the scene or the data is
// unknown.
bool PlayOrderScene(const std::string& staged, const std::string& name, OrderScene* scene);
bool PlayOrderScene(const std::string& staged, const OrderSceneSpec& spec, OrderScene* scene);
// "scene NAME: waited N frames, K/M near the goal, B inside buildings, P overlapping"
std::string OrderSceneLine(const OrderScene& scene);
