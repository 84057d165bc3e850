// The order scenes: orders given on the demo's missions through the game's own input (the units selected,
// two taps on the map) and played whole frames at a time, then judged as a player judges them, over the
// whole scene and not only at its end: how long a member stood before it set off, whether it got to its own
// spot, the frames the ground units of either side spent on rock, water or in a building, how long two of
// one side stood on one another, and for harvesters what they brought in and how long one stood idle beside
// crystals. `tessarin-bench orders` prints them; the tests beside hold them to the rules.
//
//   normal-pass      mission 2's army (three troopers, two tanks) sent over the middle ford
//   slow-pass        the same with the entity pass costing 2 ms of game time per entity, as on a slow machine
//   idle-blocker     mission 1's landing party sent north-east past a trooper of its own left standing
//   past-building    mission 2's army sent south past the power plant, the harvester standing beside it
//   behind-building  mission 1's landing party sent from north-east of the command centre to a spot just past
//                    its south-west corner
//   one-cell-pass    a trooper sent through a one-cell pass drawn on mission 2's open ground, an unarmed
//   enemy
//                    trooper standing in the pass
//   rally-point      mission 2's factory makes two tanks and two troopers, its rally point set north-east of
//                    the base
//   four-harvesters  mission 2's two harvesters and two more sent one by one to one field, played for three
//                    minutes of game time
#pragma once

#include <string>
#include <utility>
#include <vector>

constexpr int SCENE_ON_SPOT = 20; // pixels, on both axes

struct OrderScene {
    std::string name;
    bool harvesting = false; // a harvester scene: the harvest figures are the ones that count
    int members = 0;
    int waited = 0;  // the most frames a member stood after its order before it first moved
    int on_spot = 0; // members within SCENE_ON_SPOT of their own spot when the scene ends
    // Frames that a ground unit (the player's or the enemy's) spent on blocked terrain or in a building's
    // box, summed over the units (one that starts there counts from the frame it first stood clear).
    int blocked_unit_frames = 0;
    int inside_at_start = 0; // the ground units on blocked terrain or in a building before the order
    // The longest run of frames in which two ground units of one side stood on one another (one's centre
    // inside the other's body).
    int overlap_frames = 0;
    int delivered = 0; // Tessarin the harvesters brought in
    // The longest run of frames a harvester stood idle (standing still, neither mining nor unloading) while
    // its field held crystals: at rest, and held up on its way (which the movement rules end by planning
    // its leg again after REPLAN_AFTER_FRAMES).
    int idle_beside_field = 0;
    int held_beside_field = 0;
    // Each member's route as it was first planned: its waypoint, the coarse path's nodes and its
    // destination.
    std::vector<std::vector<std::pair<int, int>>> routes;
};

constexpr char SCENE_MISSION1[] = "\\main\\missions\\mission1";
constexpr char SCENE_MISSION2[] = "\\main\\missions\\mission2";

enum OrderSceneKind {
    SCENE_GROUP_ORDER, // the members ordered together to `tap`
    SCENE_RALLY_POINT, // the factory's rally point set at `tap`, then `products` made one after another
    SCENE_HARVESTERS,  // the harvesters sent to the field at `tap` one by one, `order_every` frames apart
};

struct ScenePoint {
    int x = -1, y = -1; // -1: not used
    bool Used() const { return x >= 0; }
};

// A unit the scene adds: of the player's or the enemy's, armed or not. An enemy stands where it is put (no
// order of the enemy's AI moves a unit it did not send).
struct ScenePlacement {
    const char* type;
    int x, y;
    bool enemy = false;
    bool armed = true;
    int hit_points = 0; // 0: the type's
};

// Cells of the occupancy grid from (x0, y0) to (x1, y1), both included.
struct SceneCells {
    int x0, y0, x1, y1;
};

// What a scene plays, each field named where a scene is written (order_scenes.cpp). The members of a group
// order are the player's fighting ground units (less the one left standing), or, with `members_placed`,
// the player's units the scene placed; the goal is the world point tapped, the ground's drawn height added
// as orders do.
struct OrderSceneSpec {
    OrderSceneSpec(const char* scene_name, const char* scene_mission)
        : name(scene_name), mission(scene_mission) {}

    const char* name;
    const char* mission;
    OrderSceneKind kind = SCENE_GROUP_ORDER;
    ScenePoint tap;                  // the order's goal, the rally point or the field
    bool slow = false;               // the entity pass costs 2 ms of game time per entity
    ScenePoint left_standing;        // where the unit left out of the order stands
    ScenePoint moved_from, moved_to; // one unit of the army put elsewhere before the order
    ScenePoint before_tap;           // an order given first, played for `before_frames`
    int before_frames = 0;
    std::vector<ScenePlacement> placed;
    bool members_placed = false;
    std::vector<SceneCells> blocked; // drawn as blocked terrain, then `opened` drawn free
    std::vector<SceneCells> opened;
    std::vector<const char*> products; // the factory's queue, in order
    int order_every = 33;              // frames between two harvesters' orders
    int frames = 1500;                 // the scene's length at most (a harvester scene plays it whole)
};

// The scenes, in the order they are played.
const std::vector<OrderSceneSpec>& OrderScenes();
std::vector<std::string> OrderSceneNames();
// Plays one scene on the staged data folder (build/tessarin-data); false when the scene or the data is
// unknown.
bool PlayOrderScene(const std::string& staged, const std::string& name, OrderScene* scene);
bool PlayOrderScene(const std::string& staged, const OrderSceneSpec& spec, OrderScene* scene);
// "scene NAME: waited N frames, K/M on their spots, B unit-frames in buildings or on rock, overlap P
// frames"; a harvester scene says "delivered T Tessarin, idle beside crystals I frames, held up H" for the
// spots.
std::string OrderSceneLine(const OrderScene& scene);
