// A scene starts its mission as the benches' demo games do (demo_mission.cpp, no armies added), draws what it
// draws on the map, places its units, selects the units it orders, makes the two taps of an order with the
// view centred on the point, and plays whole game frames of 30 ms of game time each until every member has
// stood still for a second (or the scene's time is up; a harvester scene plays its time whole). The judging
// reads the world only, after every frame.
#include "tools/tessarin/tessarin_bench/order_scenes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "game/world/movement/passability.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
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
constexpr int SETTLED_FRAMES = 33; // a second with no member moving ends the scene

std::vector<OrderSceneSpec> MakeScenes() {
    std::vector<OrderSceneSpec> scenes;
    {
        // Mission 2's trooper at (275, 680) is put on the cells and into the box of the turret at (240, 690),
        // where the mission used to place it.
        OrderSceneSpec s("normal-pass", SCENE_MISSION2);
        s.tap = {390, 380};
        s.moved_from = {275, 680};
        s.moved_to = {250, 680};
        scenes.push_back(s);
        s.name = "slow-pass";
        s.slow = true;
        scenes.push_back(s);
    }
    {
        OrderSceneSpec s("idle-blocker", SCENE_MISSION1);
        s.tap = {370, 320};
        s.left_standing = {220, 440};
        scenes.push_back(s);
    }
    {
        OrderSceneSpec s("past-building", SCENE_MISSION2);
        s.tap = {215, 830};
        scenes.push_back(s);
    }
    {
        // The command centre's box runs from (82, 452) to (138, 508); the party stands east and north-east
        // of it.
        OrderSceneSpec s("behind-building", SCENE_MISSION1);
        s.tap = {70, 525};
        scenes.push_back(s);
    }
    {
        // Rock from cell (20, 30) to (30, 40), a pass through it along row 35; the blocker in its middle.
        OrderSceneSpec s("one-cell-pass", SCENE_MISSION2);
        s.blocked = {{20, 30, 30, 40}};
        s.opened = {{20, 35, 30, 35}};
        ScenePlacement blocker{"ETROOPER", 408, 568}; // an enemy that neither fires nor falls
        blocker.enemy = true;
        blocker.armed = false;
        blocker.hit_points = 100000;
        s.placed = {{"TROOPER", 280, 568}, blocker};
        s.members_placed = true;
        s.tap = {520, 568};
        scenes.push_back(s);
    }
    {
        OrderSceneSpec s("rally-point", SCENE_MISSION2);
        s.kind = SCENE_RALLY_POINT;
        s.tap = {260, 600};
        s.products = {"TANK", "TROOPER", "TANK", "TROOPER"};
        s.frames = 2400;
        scenes.push_back(s);
    }
    {
        OrderSceneSpec s("four-harvesters", SCENE_MISSION2);
        s.kind = SCENE_HARVESTERS;
        s.tap = {340, 790};
        s.placed = {{"HARVESTER", 200, 650}, {"HARVESTER", 230, 610}};
        s.frames = 6000; // three minutes
        scenes.push_back(s);
    }
    return scenes;
}

void SlowPass(const Entity*) {
    PlatformAdvanceClock(SLOW_PASS_MS);
}

// The player's fighting units: what a group order orders.
bool Army(const Entity* e) {
    return e->id != NEUTRAL_ID && IsPlayerId(e->id) && e->canattack && !e->isbuilding && !e->cangather &&
           !e->flying && e->hit_points > 0;
}

bool GroundUnit(const Entity* e) {
    return e->id != NEUTRAL_ID && IsPlayerId(e->id) && !e->isbuilding && !e->flying && !e->isanim &&
           e->hit_points > 0;
}

// A ground unit of either side: what every frame judges (the enemy's as the player's).
bool JudgedUnit(const Entity* e) {
    return e->id != NEUTRAL_ID && e->id != PROJECTILE_ID && !e->isbuilding && !e->flying && !e->isanim &&
           e->speed > 0 && e->hit_points > 0;
}

bool Harvester(const Entity* e) {
    return GroundUnit(e) && e->cangather && e->type == FindEntityType("HARVESTER");
}

// On rock or water, or in a building's cells or box.
bool Blocked(const Entity* e) {
    return OccupancyAt(e->x >> 4, e->y >> 4) != CELL_FREE || !IsClearOfBuildings(e->x, e->y);
}

// One's centre inside the other's body.
bool OnOneAnother(const Entity* a, const Entity* b) {
    const int reach = std::max(a->size, b->size);
    return std::abs(a->x - b->x) < reach && std::abs(a->y - b->y) < reach;
}

uint32_t Pen(int x, int y) {
    return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x);
}

// Two taps at the world point with the view centred on it; the next drawn frame applies them.
void TapOrder(ScenePoint p) {
    view.camera_x = std::min(std::max(p.x - 120, 0), CAMERA_MAX_X);
    view.camera_y = std::min(std::max(p.y - 110, 0), CAMERA_MAX_Y);
    for (int tap = 0; tap < 2; ++tap) {
        PlatformAdvanceClock(5);
        GamePenDown(Pen(p.x - view.camera_x, p.y - view.camera_y));
        PlatformAdvanceClock(5);
        GamePenUp(Pen(p.x - view.camera_x, p.y - view.camera_y));
    }
}

void SelectOnly(const std::vector<Entity*>& chosen) {
    for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
    for (Entity* e : chosen) e->selected = 1;
    view.selected_count = static_cast<int>(chosen.size());
}

std::vector<std::pair<int, int>> Route(const Entity* e) {
    std::vector<std::pair<int, int>> route = {{e->waypoint_x, e->waypoint_y}};
    for (const Waypoint* w = e->coarse_path; w; w = w->next) route.emplace_back(w->x, w->y);
    route.emplace_back(e->dest_x, e->dest_y);
    return route;
}

Entity* Find(uint32_t id) {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->id == id && e->hit_points > 0) return e;
    return nullptr;
}

struct Member {
    uint32_t id;
    int start_x, start_y;
    int ordered_at = -1; // the frame its order was applied
    int waited = -1;     // -1 until it first moves
    bool routed = false;
    int spot_x = 0, spot_y = 0; // its destination as first planned
    // Harvesters: what it was doing in the frame before, and how long it has stood idle.
    int last_x = 0, last_y = 0, last_timer = 0, last_load = 0;
    int idle = 0, held = 0;
};

// The scene's map and units, before anything is ordered.
void SetUp(const OrderSceneSpec& spec) {
    for (const SceneCells& c : spec.blocked)
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) terrain.occupancy_grid[y][x] = CELL_BLOCKED;
    for (const SceneCells& c : spec.opened)
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) terrain.occupancy_grid[y][x] = CELL_FREE;
    for (const ScenePlacement& p : spec.placed) {
        const uint32_t id = p.enemy ? TakeEnemyId() : TakeFriendlyId();
        Entity* e =
            CreateEntity(&mission.entity_list, FindEntityType(p.type), p.x, p.y, id, ATTACK_MODE_NONE);
        if (!e) continue;
        if (!p.armed) e->canattack = 0;
        if (p.hit_points > 0) e->hit_points = e->max_hit_points = p.hit_points;
    }
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (spec.moved_from.Used() && e->x == spec.moved_from.x && e->y == spec.moved_from.y && Army(e)) {
            e->x = e->waypoint_x = e->dest_x = spec.moved_to.x;
            e->y = e->waypoint_y = e->dest_y = spec.moved_to.y;
        }
}

// The units the scene orders (a rally scene's come out of the factory later).
std::vector<Entity*> Members(const OrderSceneSpec& spec, uint32_t first_placed_id) {
    std::vector<Entity*> members;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        bool member = false;
        if (spec.kind == SCENE_HARVESTERS)
            member = Harvester(e);
        else if (spec.kind == SCENE_GROUP_ORDER && spec.members_placed)
            member = GroundUnit(e) && e->id >= first_placed_id;
        else if (spec.kind == SCENE_GROUP_ORDER)
            member = Army(e) && !(e->x == spec.left_standing.x && e->y == spec.left_standing.y);
        if (member) members.push_back(e);
    }
    return members;
}

Entity* Factory() {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (IsPlayerId(e->id) && e->id != NEUTRAL_ID && e->isbuilding && e->canbuild && e->production &&
            e->type == FindEntityType("FACTORY"))
            return e;
    return nullptr;
}

const Entity* FieldAt(int x, int y) {
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == R0MINERAL && e->x == x && e->y == y && e->hit_points > 0) return e;
    return nullptr;
}

// What the scene keeps count of from frame to frame.
class Judge {
public:
    Judge(const OrderSceneSpec& spec, OrderScene* scene) : spec_(spec), scene_(scene) {
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (JudgedUnit(e) && Blocked(e)) {
                inside_.insert({e->id, true});
                ++scene_->inside_at_start;
            }
        amount_ = mission.player_account.amount;
        // The field that the harvesters are sent to: the one under the tap.
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (e->type == R0MINERAL && std::abs(e->x - spec.tap.x) <= e->size &&
                std::abs(e->y - spec.tap.y) <= e->size)
                field_x_ = e->x, field_y_ = e->y;
    }

    void Add(Member m) { members_.push_back(m); }
    std::vector<Member>& members() { return members_; }

    // After a frame: the members' starts, routes and work, the units on rock or in buildings, the pairs on
    // one another, the Tessarin brought in. True when every member with an order has stood still since the
    // frame before.
    bool AfterFrame(int frame) {
        bool still = true;
        const bool field_left = FieldAt(field_x_, field_y_) != nullptr;
        for (Member& m : members_) {
            const Entity* e = Find(m.id);
            if (!e || m.ordered_at < 0) continue;
            if (m.waited < 0 && frame > m.ordered_at && (e->x != m.start_x || e->y != m.start_y))
                m.waited = frame - m.ordered_at - 1;
            if (!m.routed && e->deferred_x == -1 && frame >= m.ordered_at) {
                scene_->routes.push_back(Route(e));
                m.routed = true;
                m.spot_x = e->dest_x, m.spot_y = e->dest_y;
            }
            const bool moving =
                e->x != e->prev_x || e->y != e->prev_y || e->x != e->waypoint_x || e->y != e->waypoint_y;
            still = still && !moving;
            if (spec_.kind == SCENE_HARVESTERS && frame > m.ordered_at) {
                // Idle: standing still and neither mining nor unloading, at rest (no way ahead, no order
                // waiting) or held up on its way.
                const bool at_rest = !e->coarse_path && !e->fine_path && e->x == e->waypoint_x &&
                                     e->y == e->waypoint_y && e->deferred_x == -1;
                const bool working = e->x != m.last_x || e->y != m.last_y ||
                                     e->weapon_timer != m.last_timer || e->load != m.last_load;
                m.idle = working || !field_left || !at_rest ? 0 : m.idle + 1;
                m.held = working || !field_left || at_rest ? 0 : m.held + 1;
                scene_->idle_beside_field = std::max(scene_->idle_beside_field, m.idle);
                scene_->held_beside_field = std::max(scene_->held_beside_field, m.held);
            }
            m.last_x = e->x, m.last_y = e->y, m.last_timer = e->weapon_timer, m.last_load = e->load;
        }
        std::vector<const Entity*> units;
        for (const Entity* e = mission.entity_list; e; e = e->next) {
            if (!JudgedUnit(e)) continue;
            units.push_back(e);
            auto excused = inside_.find(e->id);
            if (Blocked(e)) {
                if (excused == inside_.end() || !excused->second) ++scene_->blocked_unit_frames;
            } else if (excused != inside_.end()) {
                excused->second = false; // out: from now on it counts
            }
        }
        std::map<std::pair<uint32_t, uint32_t>, int> runs;
        for (size_t i = 0; i < units.size(); ++i)
            for (size_t j = i + 1; j < units.size(); ++j) {
                if (IsEnemyId(units[i]->id) != IsEnemyId(units[j]->id) || !OnOneAnother(units[i], units[j]))
                    continue;
                const auto key = std::minmax(units[i]->id, units[j]->id);
                const auto before = overlap_runs_.find(key);
                const int run = (before == overlap_runs_.end() ? 0 : before->second) + 1;
                runs[key] = run;
                scene_->overlap_frames = std::max(scene_->overlap_frames, run);
            }
        overlap_runs_.swap(runs);
        if (mission.player_account.amount > amount_)
            scene_->delivered += mission.player_account.amount - amount_;
        amount_ = mission.player_account.amount;
        return still;
    }

    void Finish() {
        scene_->members = static_cast<int>(members_.size());
        for (const Member& m : members_) {
            scene_->waited = std::max(scene_->waited, m.waited < 0 ? spec_.frames : m.waited);
            const Entity* e = Find(m.id);
            scene_->on_spot += e && m.routed && std::abs(e->x - m.spot_x) <= SCENE_ON_SPOT &&
                               std::abs(e->y - m.spot_y) <= SCENE_ON_SPOT;
        }
    }

private:
    const OrderSceneSpec& spec_;
    OrderScene* scene_;
    std::vector<Member> members_;
    std::map<uint32_t, bool> inside_; // units that stood inside before the order: true until they are out
    std::map<std::pair<uint32_t, uint32_t>, int> overlap_runs_;
    int amount_ = 0;
    int field_x_ = -1, field_y_ = -1;
};

void Frames(int n) {
    for (int k = 0; k < n && flow.game_state == STATE_PLAYING; ++k) {
        PlatformAdvanceClock(FRAME_MS);
        RunGameFrame();
    }
}

bool Play(const OrderSceneSpec& spec, OrderScene* scene) {
    if (!PrepareDemoGame() || !StartDemoMission(spec.mission, 0)) return false;
    scene->name = spec.name;
    scene->harvesting = spec.kind == SCENE_HARVESTERS;
    // 1. The map and the units; who is ordered.
    const uint32_t first_placed = mission.next_friendly_id;
    SetUp(spec);
    std::vector<Entity*> members = Members(spec, first_placed);
    Entity* factory = spec.kind == SCENE_RALLY_POINT ? Factory() : nullptr;
    if (spec.kind == SCENE_RALLY_POINT && !factory) return false;
    const EntityPassHook before = SetEntityPassHook(spec.slow ? SlowPass : nullptr);
    // 2. An order before the scene's own, played for a while.
    if (spec.before_tap.Used()) {
        SelectOnly(members);
        TapOrder(spec.before_tap);
        Frames(spec.before_frames);
    }
    Judge judge(spec, scene);
    for (Entity* e : members) judge.Add({e->id, e->x, e->y});
    // 3. The order: the whole group at once, the factory's rally point and queue, or the first harvester
    //    (the next ones follow in the loop).
    if (spec.kind == SCENE_RALLY_POINT) {
        SelectOnly({factory});
        for (const char* type : spec.products)
            EnqueueProduction(factory->production, FindEntityType(type), 0);
    } else if (spec.kind == SCENE_HARVESTERS) {
        SelectOnly(members.empty() ? std::vector<Entity*>{} : std::vector<Entity*>{members[0]});
    } else {
        SelectOnly(members);
    }
    TapOrder(spec.tap);
    size_t next_harvester = 1;
    int order_tap_frame = 0, settled = 0;
    bool ordered = false;
    for (int frame = 0; frame < spec.frames && flow.game_state == STATE_PLAYING; ++frame) {
        PlatformAdvanceClock(FRAME_MS);
        const bool pending = view.order_pending;
        RunGameFrame();
        if (pending && !view.order_pending) {
            ordered = true;
            // The order was applied in this frame: to the group, or to the harvester whose turn it was.
            for (Member& m : judge.members()) {
                const Entity* e = Find(m.id);
                if (m.ordered_at < 0 && e && e->selected) m.ordered_at = frame;
            }
            order_tap_frame = frame;
        }
        if (!ordered) continue;
        // A harvester scene sends the next harvester on.
        if (spec.kind == SCENE_HARVESTERS && next_harvester < members.size() &&
            frame - order_tap_frame >= spec.order_every && !view.order_pending) {
            if (Entity* e = Find(members[next_harvester]->id)) {
                SelectOnly({e});
                TapOrder(spec.tap);
            }
            ++next_harvester;
        }
        // A rally scene's products join as they come out, ordered by their factory.
        if (spec.kind == SCENE_RALLY_POINT)
            for (Entity* e = mission.entity_list; e; e = e->next) {
                if (!GroundUnit(e) || e->id < first_placed) continue;
                bool known = false;
                for (const Member& m : judge.members()) known = known || m.id == e->id;
                if (known) continue;
                Member m{e->id, e->x, e->y};
                m.ordered_at = frame;
                judge.Add(m);
            }
        const bool still = judge.AfterFrame(frame);
        const bool all_out = spec.kind != SCENE_RALLY_POINT || judge.members().size() >= spec.products.size();
        settled = still && all_out ? settled + 1 : 0;
        if (spec.kind != SCENE_HARVESTERS && settled >= SETTLED_FRAMES) break;
    }
    SetEntityPassHook(before);
    judge.Finish();
    return ordered;
}

} // namespace

const std::vector<OrderSceneSpec>& OrderScenes() {
    static const std::vector<OrderSceneSpec> scenes = MakeScenes();
    return scenes;
}

std::vector<std::string> OrderSceneNames() {
    std::vector<std::string> names;
    for (const OrderSceneSpec& s : OrderScenes()) names.push_back(s.name);
    return names;
}

bool PlayOrderScene(const std::string& staged, const std::string& name, OrderScene* scene) {
    for (const OrderSceneSpec& spec : OrderScenes())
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
    char work[120];
    if (s.harvesting)
        std::snprintf(work, sizeof work, "delivered %d Tessarin, idle beside crystals %d frames, held up %d",
                      s.delivered, s.idle_beside_field, s.held_beside_field);
    else
        std::snprintf(work, sizeof work, "%d/%d on their spots", s.on_spot, s.members);
    char line[300];
    std::snprintf(line, sizeof line,
                  "scene %s: waited %d frames, %s, %d unit-frames in buildings or on rock, overlap %d frames",
                  s.name.c_str(), s.waited, work, s.blocked_unit_frames, s.overlap_frames);
    return line;
}
