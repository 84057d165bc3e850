// A scene starts its mission as the benches' demo games do (demo_mission.cpp, no armies added), selects the
// units it orders, makes the two taps of an order at the goal with the view centred there, and plays whole
// game frames of 30 ms of game time each until every member has stood still for a second (or the scene's
// time is up). The judging reads the world only.
#include "tools/tessarin/tessarin_bench/order_scenes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/world/movement/passability.h"
#include "game/world/sim/entity.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/selection.h"
#include "platform/platform.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

constexpr int FRAME_MS = 30;
constexpr int SLOW_PASS_MS = 2;    // game time each entity of the pass costs on the slow machine
constexpr int SCENE_FRAMES = 1500; // 45 seconds of game time at most
constexpr int SETTLED_FRAMES = 33; // a second with no member moving ends the scene

// Mission 2's trooper at (275, 680) is put on the cells and into the box of the turret at (240, 690),
// where the mission used to place it.
const OrderSceneSpec SCENES[] = {
    {"normal-pass", SCENE_MISSION2, 390, 380, false, -1, -1, 275, 680, 250, 680, -1, -1, 0},
    {"slow-pass", SCENE_MISSION2, 390, 380, true, -1, -1, 275, 680, 250, 680, -1, -1, 0},
    {"idle-blocker", SCENE_MISSION1, 370, 320, false, 220, 440, -1, -1, -1, -1, -1, -1, 0},
    {"past-building", SCENE_MISSION2, 215, 830, false, -1, -1, -1, -1, -1, -1, -1, -1, 0},
};

void SlowPass(const Entity*) {
    PlatformAdvanceClock(SLOW_PASS_MS);
}

// The player's fighting units: what the scenes order.
bool Army(const Entity* e) {
    return e->id != NEUTRAL_ID && IsPlayerId(e->id) && e->canattack && !e->isbuilding && !e->cangather &&
           !e->flying && e->hit_points > 0;
}

bool GroundUnit(const Entity* e) {
    return e->id != NEUTRAL_ID && IsPlayerId(e->id) && !e->isbuilding && !e->flying && !e->isanim &&
           e->hit_points > 0;
}

uint32_t Pen(int x, int y) {
    return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x);
}

// Two taps at the world point with the view centred on it; the next drawn frame applies them.
void TapOrder(int x, int y) {
    view.camera_x = std::min(std::max(x - 120, 0), CAMERA_MAX_X);
    view.camera_y = std::min(std::max(y - 110, 0), CAMERA_MAX_Y);
    for (int tap = 0; tap < 2; ++tap) {
        PlatformAdvanceClock(5);
        GamePenDown(Pen(x - view.camera_x, y - view.camera_y));
        PlatformAdvanceClock(5);
        GamePenUp(Pen(x - view.camera_x, y - view.camera_y));
    }
}

std::vector<std::pair<int, int>> Route(const Entity* e) {
    std::vector<std::pair<int, int>> route = {{e->waypoint_x, e->waypoint_y}};
    for (const Waypoint* w = e->coarse_path; w; w = w->next) route.emplace_back(w->x, w->y);
    route.emplace_back(e->dest_x, e->dest_y);
    return route;
}

struct Member {
    uint32_t id;
    int start_x, start_y;
    int waited = -1; // -1 until it first moves
    bool routed = false;
};

Entity* Find(uint32_t id) {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->id == id && e->hit_points > 0) return e;
    return nullptr;
}

void Judge(const std::vector<Member>& members, int goal_x, int goal_y, OrderScene* scene) {
    scene->members = static_cast<int>(members.size());
    for (const Member& m : members) {
        scene->waited = std::max(scene->waited, m.waited < 0 ? SCENE_FRAMES : m.waited);
        const Entity* e = Find(m.id);
        scene->near_goal +=
            e && std::abs(e->x - goal_x) <= SCENE_NEAR_GOAL && std::abs(e->y - goal_y) <= SCENE_NEAR_GOAL;
    }
    for (const Entity* a = mission.entity_list; a; a = a->next) {
        if (!GroundUnit(a)) continue;
        scene->inside_buildings += !IsClearOfBuildings(a->x, a->y);
        for (const Entity* b = a->next; b; b = b->next) {
            if (!GroundUnit(b)) continue;
            const int reach = std::max(a->size, b->size);
            scene->overlapping += std::abs(a->x - b->x) < reach && std::abs(a->y - b->y) < reach;
        }
    }
}

void Frames(int n) {
    for (int k = 0; k < n && flow.game_state == STATE_PLAYING; ++k) {
        PlatformAdvanceClock(FRAME_MS);
        RunGameFrame();
    }
}

bool Play(const OrderSceneSpec& spec, OrderScene* scene) {
    if (!PrepareDemoGame() || !StartDemoMission(spec.mission, 0)) return false;
    scene->name = spec.name;
    // 1. The selection: the army, less the unit left standing, one of it put elsewhere.
    std::vector<Member> members;
    view.selected_count = 0;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        if (e->x == spec.from_x && e->y == spec.from_y && Army(e)) {
            e->x = e->waypoint_x = e->dest_x = spec.to_x;
            e->y = e->waypoint_y = e->dest_y = spec.to_y;
        }
        scene->inside_at_start += GroundUnit(e) && !IsClearOfBuildings(e->x, e->y);
        e->selected = Army(e) && !(e->x == spec.left_x && e->y == spec.left_y);
        if (!e->selected) continue;
        ++view.selected_count;
        members.push_back({e->id, e->x, e->y});
    }
    // 2. The order, applied by the first drawn frame (the first frame of a mission is not drawn); an order
    //    before it first, played for a while.
    const EntityPassHook before = SetEntityPassHook(spec.slow ? SlowPass : nullptr);
    if (spec.before_frames > 0) {
        TapOrder(spec.before_x, spec.before_y);
        Frames(spec.before_frames);
        for (Member& m : members)
            if (const Entity* e = Find(m.id)) m.start_x = e->x, m.start_y = e->y;
    }
    TapOrder(spec.tap_x, spec.tap_y);
    const int goal_x = spec.tap_x, goal_y = spec.tap_y + GroundHeight(spec.tap_x, spec.tap_y) / 4;
    int ordered_at = -1, settled = 0;
    for (int frame = 0; frame < SCENE_FRAMES && flow.game_state == STATE_PLAYING && settled < SETTLED_FRAMES;
         ++frame) {
        PlatformAdvanceClock(FRAME_MS);
        const bool pending = view.order_pending;
        RunGameFrame();
        if (pending && !view.order_pending) ordered_at = frame;
        if (ordered_at < 0) continue;
        // 3. Who set off when, each member's route as first planned, and whether all stand still.
        bool moving = false;
        for (Member& m : members) {
            const Entity* e = Find(m.id);
            if (!e) continue;
            if (m.waited < 0 && frame > ordered_at && (e->x != m.start_x || e->y != m.start_y))
                m.waited = frame - ordered_at - 1;
            if (!m.routed && e->deferred_x == -1) {
                scene->routes.push_back(Route(e));
                m.routed = true;
            }
            moving = moving || e->x != e->prev_x || e->y != e->prev_y || e->x != e->waypoint_x ||
                     e->y != e->waypoint_y;
        }
        settled = moving || frame == ordered_at ? 0 : settled + 1;
    }
    SetEntityPassHook(before);
    Judge(members, goal_x, goal_y, scene);
    return ordered_at >= 0;
}

} // namespace

std::vector<std::string> OrderSceneNames() {
    std::vector<std::string> names;
    for (const OrderSceneSpec& s : SCENES) names.push_back(s.name);
    return names;
}

bool PlayOrderScene(const std::string& staged, const std::string& name, OrderScene* scene) {
    for (const OrderSceneSpec& spec : SCENES)
        if (name == spec.name) return PlayOrderScene(staged, spec, scene);
    return false;
}

bool PlayOrderScene(const std::string& staged, const OrderSceneSpec& spec, OrderScene* scene) {
    *scene = OrderScene();
    if (!OpenDemoData(staged)) return false;
    const bool played = Play(spec, scene);
    CloseDemoData();
    return played;
}

std::string OrderSceneLine(const OrderScene& s) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "scene %s: waited %d frames, %d/%d near the goal, %d inside buildings, %d overlapping",
                  s.name.c_str(), s.waited, s.near_goal, s.members, s.inside_buildings, s.overlapping);
    return line;
}
