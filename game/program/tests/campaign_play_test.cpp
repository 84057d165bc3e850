// The shipped demo campaign played headless end to end: the program folder holds exactly what the build
// ships (main.blb, the episode library, the loose custom missions), the shell's window and start run in the
// test, and the window's messages are pumped one 30 ms tick at a time. The player is the test, and it plays
// only through the game's input, as a person at the screen would: taps and drags of the stylus on the map,
// taps on the minimap to look somewhere, the panel's buttons and build icons, the action key. It reads the
// world only to decide (what it would see on the screen, the read-outs and the panel's status texts); it
// never writes to it. A mission is won or lost by the game's own rules.
//
// The steady player of every mission: a few harvesters sent to the fields, a power plant when the power runs
// low, a factory when there is none, a few units at a time gathered at a rally point near home, the home
// army sent at raiders near the base, and, once it is big enough, the army sent at the enemy's buildings
// (turrets first, then what the mission must destroy). No micro beyond that: no retreats, no kiting.
//
// DUMP_DIR=folder writes the screens it stops at as PNGs; CAMPAIGN_TRACE=1 prints the state of play every few
// seconds (for tuning the missions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/program/game_shell.h"
#include "game/program/tests/shipped_game_fixture.h"
#include "game/runtime/main_window.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/world/flow/application_flow.h"
#include "game/world/flow/menus.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/selection.h"
#include "tests/game_driver.h"
#include "tests/screen_png.h"
#include "tests/shipped_missions.h"
#include "tools/common/asset_input/asset_files.h"
#include "tools/common/asset_input/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Points of the screens the player taps.
constexpr int TITLE_NEW_X = 170, TITLE_NEW_Y = 124, TITLE_OPTIONS_Y = 166, TITLE_OK_Y = 290;
constexpr int BRIEF_BUTTON_X = 52, BRIEF_BUTTON_Y = 313;
constexpr int DIALOG_OK_X = 130, DIALOG_OK_Y = 157;
constexpr int BRIEFING_START_X = 120, BRIEFING_START_Y = 300;
constexpr int ASSIGN_BUTTON_X = 100, ASSIGN_BUTTON_Y = 233;
constexpr int GROUP_BUTTON_X[GROUP_COUNT] = {11, 29, 47, 65, 83};
constexpr int GROUP_BUTTON_Y = 228;
constexpr int MAP_VIEW_HEIGHT = 220;
constexpr char MISSION1[] = "\\main\\missions\\mission1";
constexpr char MISSION2[] = "\\main\\missions\\mission2";
constexpr char MISSION3[] = "\\main\\missions\\mission3";
constexpr char CUSTOM1[] = "\\custom\\custom1";
constexpr int STAGING_X = 370, STAGING_Y = 320; // mission 1: where the army gathers
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CAMPAIGN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(CAMPAIGN_SANITIZED)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif
constexpr int TICKS_PER_SECOND = 1000 / GAME_TICK_MS;
constexpr int FRAMES_PER_MINUTE = 60000 / GAME_TICK_MS;
constexpr int ORDER_TAP_MS = 600; // a second tap within this time and 10 pixels is an order

bool Tracing() {
    return std::getenv("CAMPAIGN_TRACE") != nullptr;
}

int Type(const char* name) {
    return FindEntityType(name);
}

bool Alive(const Entity& e) {
    return e.hit_points > 0 && e.id != NEUTRAL_ID && e.id != PROJECTILE_ID && !e.isanim;
}

bool Mine(const Entity& e) {
    return Alive(e) && IsPlayerId(e.id);
}

bool Theirs(const Entity& e) {
    return Alive(e) && IsEnemyId(e.id);
}

int Count(bool enemy, const char* type_name) {
    const int type = Type(type_name);
    int n = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == type && (enemy ? Theirs(*e) : Mine(*e))) ++n;
    return n;
}

Entity* First(bool enemy, const char* type_name) {
    const int type = Type(type_name);
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == type && (enemy ? Theirs(*e) : Mine(*e))) return e;
    return nullptr;
}

Entity* ById(uint32_t id) {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->id == id && e->hit_points > 0) return e;
    return nullptr;
}

long Distance2(int ax, int ay, int bx, int by) {
    const long dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// A fighting unit of the player's (what the army is made of).
bool Soldier(const Entity& e) {
    return Mine(e) && e.canattack && !e.isbuilding && !e.cangather;
}

bool Fighter(const Entity& e) {
    return Theirs(e) && e.canattack && !e.isbuilding;
}

// What the screen shows of an entity: in sight, or seen before and a building or under the radar.
bool Seen(const Entity& e) {
    const uint8_t c = FogAt(e.x / 16, (e.y - e.z) / 16);
    const bool radar = mission.player_account.has_radar && mission.player_account.power > 0;
    return c == FOG_VISIBLE || (c == FOG_EXPLORED && (radar || e.isbuilding)) || mission.radar_always_on;
}

int QueuedItems(const Entity& e) {
    int n = 0;
    if (e.production)
        for (const ProductionSlot& s : e.production->slots) n += s.type != -1;
    return n;
}

int Queued(const Entity& e, int type) {
    int n = 0;
    if (e.production)
        for (const ProductionSlot& s : e.production->slots) n += s.type == type;
    return n;
}

// How the steady player plays one mission.
struct MissionPlan {
    const char* folder;
    const char* label;
    int harvesters;           // kept at work
    int turrets;              // kept by the base (the briefings suggest them)
    int staging_x, staging_y; // the rally point where new units gather, between the base and the enemy
    int attack_size;          // soldiers at home before the army goes out
    int via_x, via_y;         // the way the army goes out (a ford, a gap), -1 none
    int defend_radius;        // enemy fighters this near a building of the player's are attacked
    const char* mix;          // what the factory makes in turn: T trooper, K tank, G gunship
    int minutes;              // the longest it may take
};

void PrintTo(const MissionPlan& plan, std::ostream* out) {
    *out << plan.label;
}

// The plans tuned for the shipped missions. Every shipped mission is played (tests/shipped_missions.h); one
// without a plan here is played by DEFAULT_PLAN, its rally point found on its map (RallyPointOf).
const MissionPlan TUNED_PLANS[] = {
    {MISSION1, "mission1", 1, 0, 260, 440, 8, -1, -1, 200, "TTK", 20},
    {MISSION2, "mission2", 4, 2, 300, 560, 30, 390, 380, 220, "TTK", 25},
    {MISSION3, "mission3", 4, 2, 330, 760, 30, -1, -1, 220, "TTK", 45},
    {CUSTOM1, "custom1", 4, 2, 260, 250, 30, -1, -1, 220, "TTK", 40},
};
constexpr MissionPlan DEFAULT_PLAN = {"", "", 4, 2, -1, -1, 30, -1, -1, 220, "TTK", 45};

std::vector<MissionPlan> ShippedPlans() {
    std::vector<MissionPlan> plans;
    for (const ShippedMission& mission : ShippedMissions()) {
        MissionPlan plan = DEFAULT_PLAN;
        for (const MissionPlan& tuned : TUNED_PLANS)
            if (mission.folder == tuned.folder) plan = tuned;
        plan.folder = mission.folder.c_str();
        plan.label = mission.label.c_str();
        plans.push_back(plan);
    }
    return plans;
}

// A rally point for a mission without a tuned plan: a third of the way from the player's command centre to
// the enemy's (or its nearest building), on the nearest open ground of the map.
void RallyPointOf(MissionPlan* plan) {
    const Entity* home = First(false, "COMMAND");
    const Entity* enemy = First(true, "ECOMMAND");
    for (const Entity* e = mission.entity_list; e && home && !enemy; e = e->next)
        if (Theirs(*e) && e->isbuilding) enemy = e;
    if (!home || !enemy) return;
    const int x = home->x + (enemy->x - home->x) / 3, y = home->y + (enemy->y - home->y) / 3;
    for (int ring = 0; ring < GRID_CELLS; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const int cx = x / 16 + dx, cy = y / 16 + dy;
                if (std::max(std::abs(dx), std::abs(dy)) != ring || OccupancyAt(cx, cy) != CELL_FREE)
                    continue;
                plan->staging_x = cx * 16 + 8, plan->staging_y = cy * 16 + 8;
                return;
            }
}

// The fixture is also the steady player's hands, so its helpers are public.
class CampaignPlayTest : public ShippedGameTest {
public:
    using GameDriverTest::ticks_;

    // The driver's timer period, with what the player earned in it counted (the player's sense of its
    // income; the traces print it).
    void Tick() override {
        const int before = mission.player_account.amount;
        GameDriverTest::Tick();
        if (mission.player_account.amount > before) income_ += mission.player_account.amount - before;
    }

    // 1. The stylus. A tap is pen down and up at once; the next drawn frame applies it.
    void PenTap(int x, int y) {
        // A player in the middle of something stops when the game leaves the map for a dialog or a menu.
        if (map_only_ && flow.game_state != STATE_PLAYING) return;
        GameDriverTest::Tap(x, y);
        last_tap_ticks_ = ticks_;
        last_tap_x_ = x;
        last_tap_y_ = y;
    }
    // A single tap: a player who means one waits until it cannot be taken for the second tap of an order.
    void Tap(int x, int y) {
        const bool near = std::abs(x - last_tap_x_) < 10 && std::abs(y - last_tap_y_) < 10;
        const long wait = (ORDER_TAP_MS + GAME_TICK_MS) / GAME_TICK_MS + 1 - (ticks_ - last_tap_ticks_);
        if (near && wait > 0) Ticks(static_cast<int>(wait));
        PenTap(x, y);
        Tick();
    }
    // Two taps in one place: an order to what lies there.
    void DoubleTap(int x, int y) {
        Tap(x, y);
        PenTap(x, y);
        Tick();
        Tick();
    }
    // A tap with the action key (Z, the handheld's A) held: an order at once.
    void ActionTap(int x, int y) {
        if (map_only_ && flow.game_state != STATE_PLAYING) return;
        PlatformInjectKey(VK_APP1, true);
        Pump();
        PenTap(x, y);
        Tick();
        PlatformInjectKey(VK_APP1, false);
        Pump();
        Tick();
    }
    // A drag of the stylus over the map, held long enough to count as a rectangle.
    void Drag(int x0, int y0, int x1, int y1) {
        if (map_only_ && flow.game_state != STATE_PLAYING) return;
        PlatformInjectPen(PEN_DOWN, x0, y0);
        Pump();
        for (int i = 0; i < 10; ++i) Tick();
        PlatformInjectPen(PEN_MOVE, x1, y1);
        Pump();
        Tick();
        PlatformInjectPen(PEN_UP, x1, y1);
        Pump();
        Tick();
        Tick();
        last_tap_ticks_ = -1000;
    }

    // 2. Looking and pointing. The view moves by a tap on the minimap, which centres it on that point.
    void Look(int x, int y) {
        const int mx = std::min(std::max(x / 16, 0), 63), my = std::min(std::max(y / 16, 0), 63);
        Tap(mx, MINIMAP_TOP + my);
    }
    static bool OnView(int sx, int sy) {
        return sx >= 2 && sx <= SCREEN_WIDTH - 3 && sy >= 2 && sy <= MAP_VIEW_HEIGHT - 3;
    }
    static bool InBox(const Entity& e, int x, int y, int widen) {
        const int r = e.size + widen;
        return std::abs(x - e.x) <= r && std::abs(y - (e.y - e.z)) <= r;
    }
    // A screen point on the entity that no entity drawn after it covers (the game takes the last one under
    // the pen), as near its middle as can be; false when it is covered or off the view.
    static bool PointOn(const Entity& target, int* sx, int* sy, bool on_view = true) {
        for (int ring = 0; ring <= target.size; ++ring)
            for (int dy = -ring; dy <= ring; ++dy)
                for (int dx = -ring; dx <= ring; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const int wx = target.x + dx, wy = target.y - target.z + dy;
                    bool covered = false;
                    for (const Entity* e = target.next; e && !covered; e = e->next)
                        covered = e->id != PROJECTILE_ID && !e->isanim && InBox(*e, wx, wy, 0);
                    if (covered || !InBox(target, wx, wy, 0)) continue;
                    *sx = wx - view.camera_x;
                    *sy = wy - view.camera_y;
                    if (!on_view || OnView(*sx, *sy)) return true;
                }
        return false;
    }
    // A screen point of open ground near a world point (drawn height taken off), clear of every entity by a
    // few pixels so that a first tap there selects nothing.
    static bool GroundPoint(int x, int y, int* sx, int* sy) {
        const int drawn_y = y - GroundHeight(x, y) / 4;
        for (int ring = 0; ring <= 40; ring += 4)
            for (int dy = -ring; dy <= ring; dy += 4)
                for (int dx = -ring; dx <= ring; dx += 4) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const int wx = x + dx, wy = drawn_y + dy;
                    bool covered = false;
                    for (const Entity* e = mission.entity_list; e && !covered; e = e->next)
                        covered = e->id != PROJECTILE_ID && !e->isanim && InBox(*e, wx, wy, 5);
                    if (covered) continue;
                    *sx = wx - view.camera_x;
                    *sy = wy - view.camera_y;
                    if (OnView(*sx, *sy)) return true;
                }
        return false;
    }
    // The view moved onto the entity, and the screen point where a tap takes it.
    bool Aim(uint32_t id, int* sx, int* sy) {
        const Entity* e = ById(id);
        if (!e) return false;
        Look(e->x, e->y - e->z);
        e = ById(id);
        return e && PointOn(*e, sx, sy);
    }
    // Selects the one entity by a tap on it; true when it is then the only selected one.
    bool Select(uint32_t id) {
        int sx, sy;
        if (!Aim(id, &sx, &sy)) return false;
        Tap(sx, sy);
        const Entity* e = ById(id);
        return e && e->selected && view.selected_count == 1;
    }
    // The selection ordered onto an entity (attack) by two taps on it.
    bool OrderOnto(uint32_t id) {
        int sx, sy;
        if (!Aim(id, &sx, &sy)) return false;
        DoubleTap(sx, sy);
        return true;
    }
    // The selection ordered onto the Tessarin field at a point (fields have no id of their own).
    bool OrderOntoField(int x, int y) {
        Look(x, y);
        for (const Entity* f = mission.entity_list; f; f = f->next) {
            int sx, sy;
            if (f->type != R0MINERAL || f->x != x || f->y != y || !PointOn(*f, &sx, &sy)) continue;
            DoubleTap(sx, sy);
            return true;
        }
        return false;
    }
    // The selection sent to a world point by two taps on the ground there.
    bool OrderTo(int x, int y) {
        Look(x, y);
        int sx, sy;
        if (!GroundPoint(x, y, &sx, &sy)) return false;
        DoubleTap(sx, sy);
        return true;
    }
    // Every unit of the player's in the box around a world point, by a drag over it; the number selected.
    int DragAround(int x, int y, int half_x, int half_y) {
        Look(x, y);
        const int cx = x - view.camera_x, cy = y - GroundHeight(x, y) / 4 - view.camera_y;
        // Kept inside the strips where a held pen scrolls the view.
        const int x0 = std::max(cx - half_x, 16), x1 = std::min(cx + half_x, SCREEN_WIDTH - 17);
        const int y0 = std::max(cy - half_y, 16), y1 = std::min(cy + half_y, MAP_VIEW_HEIGHT - 16);
        Drag(x0, y0, x1, y1);
        return view.selected_count;
    }
    void AssignToGroup(int group) {
        Tap(ASSIGN_BUTTON_X, ASSIGN_BUTTON_Y);
        Tap(GROUP_BUTTON_X[group - 1], GROUP_BUTTON_Y);
    }
    int RecallGroup(int group) {
        Tap(GROUP_BUTTON_X[group - 1], GROUP_BUTTON_Y);
        return view.selected_count;
    }
    // Buys one item at a building: select it, then two taps on the build icon (or one with the action key
    // held). True when the building's queue took it.
    bool Buy(uint32_t building, int type, bool with_key = false) {
        if (!Select(building)) return false;
        Entity* b = ById(building);
        if (!b) return false;
        BuildEntry entries[BUILD_LIST_ENTRIES];
        const int n = LayOutBuildList(*b, entries);
        for (int k = 0; k < n; ++k) {
            if (entries[k].type != type) continue;
            const int before = Queued(*b, type);
            if (with_key)
                ActionTap(entries[k].x + 10, entries[k].y + 10);
            else
                DoubleTap(entries[k].x + 10, entries[k].y + 10);
            b = ById(building);
            return b && Queued(*b, type) > before;
        }
        return false;
    }
    bool SetRally(uint32_t building, int x, int y) { return Select(building) && OrderTo(x, y); }

    static void Shot(const std::string& name) {
        if (main_screen) DumpRgb565Png(main_screen->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name);
    }
    // From the title menu through the first briefing into mission 1, as a player goes.
    void StartCampaign() {
        ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_TITLE_MENU; })) << LastBox();
        Shot("campaign-01-title");
        // A look at the options first, and back.
        PenTap(TITLE_NEW_X, TITLE_OPTIONS_Y);
        Ticks(2);
        EXPECT_EQ(flow.menu_page, MENU_OPTIONS);
        Shot("campaign-01-options");
        PenTap(TITLE_NEW_X, TITLE_OK_Y);
        Ticks(2);
        EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
        PenTap(TITLE_NEW_X, TITLE_NEW_Y);
        ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_BRIEFING; }, 3000)) << LastBox();
        EXPECT_STREQ(flow.mission_folder, MISSION1);
        Ticks(20);
        Shot("campaign-02-briefing1");
        PenTap(BRIEFING_START_X, BRIEFING_START_Y);
        ASSERT_TRUE(SkipScriptsUntil([] { return Playing(MISSION1); }, 3000)) << LastBox();
    }
    // Straight into a mission, as a loaded game would go on, the mission's clock started.
    void StartMission(const char* mission) {
        GameDriverTest::StartMission(mission);
        mission_start_ticks_ = ticks_;
        // CAMPAIGN_SEED=N gives the enemy other random choices (for tuning the missions).
        if (const char* seed = std::getenv("CAMPAIGN_SEED"))
            GameSeedRandom(static_cast<uint32_t>(std::atoi(seed)));
    }
    long GameSeconds() const { return (ticks_ - mission_start_ticks_) * GAME_TICK_MS / 1000; }
    // The message dialog that ends a mission, answered.
    static bool Finished(const char* expected) {
        return flow.game_state == STATE_DIALOG && std::strstr(menus.dialog_text, expected);
    }

    long income_ = 0; // Tessarin the player has earned (traces)
    long mission_start_ticks_ = 0;
    long last_tap_ticks_ = -1000;
    bool map_only_ = false; // the stylus is only used on the map and the panel
    int last_tap_x_ = -100, last_tap_y_ = -100;
};

// The steady player: every second of game time it looks at the state of play and does the first thing that
// needs doing, in the order a newcomer learns them.
class SteadyPlayer {
public:
    SteadyPlayer(CampaignPlayTest& game, const MissionPlan& plan) : g_(game), plan_(plan) {
        harvester_ = Type("HARVESTER");
        power_plant_ = Type("POWERPLANT");
        factory_ = Type("FACTORY");
        for (const char* c = plan.mix; *c; ++c)
            mix_.push_back(Type(*c == 'K' ? "TANK" : *c == 'G' ? "GUNSHIP" : "TROOPER"));
    }

    // One decision; false when nothing needed doing.
    bool Step() {
        const struct {
            const char* name;
            bool (SteadyPlayer::*act)();
        } kSteps[] = {{"harvest", &SteadyPlayer::SendIdleHarvesters},
                      {"defend", &SteadyPlayer::Defend},
                      {"power", &SteadyPlayer::KeepPower},
                      {"factory", &SteadyPlayer::BuildFactory},
                      {"hire", &SteadyPlayer::HireHarvesters},
                      {"rally", &SteadyPlayer::SetRallyPoints},
                      {"turret", &SteadyPlayer::BuildTurrets},
                      {"attack", &SteadyPlayer::Attack},
                      {"produce", &SteadyPlayer::Produce},
                      {"regroup", &SteadyPlayer::Regroup}};
        for (const auto& s : kSteps)
            if ((this->*s.act)()) {
                last_step_ = s.name;
                return true;
            }
        last_step_ = "-";
        return false;
    }

    std::string Summary() const {
        char line[200];
        std::snprintf(line, sizeof line,
                      "$%d (earned %ld) power %d harvesters %d soldiers %d (home %d) attacks %d, last %s",
                      mission.player_account.amount, g_.income_, mission.player_account.power, Harvesters(),
                      Soldiers(false), Soldiers(true), attacks_, last_step_);
        return line;
    }

private:
    enum WaveMode { WAVE_NEW, WAVE_WALKING, WAVE_FIGHTING, WAVE_HOLDING };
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

    int Harvesters() const {
        int n = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) n += Mine(*e) && e->type == harvester_;
        return n;
    }
    bool InWave(uint32_t id) const {
        for (const Wave& w : waves_)
            if (std::find(w.members.begin(), w.members.end(), id) != w.members.end()) return true;
        return false;
    }
    // A soldier at home: not sent out with a wave, and by the staging point or the base.
    bool AtHome(const Entity& e) const {
        if (!Soldier(e) || InWave(e.id)) return false;
        if (Distance2(e.x, e.y, plan_.staging_x, plan_.staging_y) < 300L * 300) return true;
        for (const Entity* b = mission.entity_list; b; b = b->next)
            if (Mine(*b) && b->isbuilding && Distance2(e.x, e.y, b->x, b->y) < 200L * 200) return true;
        return false;
    }
    int Soldiers(bool home_only) const {
        int n = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) n += home_only ? AtHome(*e) : Soldier(*e);
        return n;
    }
    Entity* Own(int type) const {
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (Mine(*e) && e->type == type && e->production) return e;
        return nullptr;
    }
    Entity* Command() const { return Own(Type("COMMAND")); }
    bool Afford(int type) const {
        const EntityType* t = TypeAt(type);
        return t && mission.player_account.amount >= t->price;
    }
    bool Available(int type) const {
        const EntityType* t = TypeAt(type);
        return t && t->available;
    }

    // The soldiers at home one drag can take: the drag box around the home soldier that has the most home
    // soldiers and no harvester in it (the nearest to a point when one is given). The number selected.
    int DragHomeCluster(int near_x = -1, int near_y = -1) {
        static const int kHalves[][2] = {{95, 85}, {70, 60}, {45, 40}};
        const Entity* best = nullptr;
        long best_score = 0;
        int best_half = 0;
        for (int h = 0; h < 3; ++h) {
            const int half_x = kHalves[h][0] - 4, half_y = kHalves[h][1] - 4;
            for (const Entity* c = mission.entity_list; c; c = c->next) {
                if (!AtHome(*c)) continue;
                int n = 0;
                bool harvester = false;
                for (const Entity* e = mission.entity_list; e && !harvester; e = e->next) {
                    if (std::abs(e->x - c->x) > half_x || std::abs(e->y - e->z - (c->y - c->z)) > half_y)
                        continue;
                    n += AtHome(*e);
                    harvester = Mine(*e) && e->cangather;
                }
                if (harvester || n < 3) continue;
                long score = 1000L * n;
                if (near_x >= 0) score -= static_cast<long>(std::sqrt(Distance2(c->x, c->y, near_x, near_y)));
                if (!best || score > best_score) best = c, best_score = score, best_half = h;
            }
            if (best) break;
        }
        if (!best) return 0;
        const int bx = best->x, by = best->y - best->z + GroundHeight(best->x, best->y) / 4;
        return g_.DragAround(bx, by, kHalves[best_half][0], kHalves[best_half][1]);
    }

    // 1. A harvester without work goes to the nearest field that is neither crowded nor by the enemy.
    bool SendIdleHarvesters() {
        for (Entity* h = mission.entity_list; h; h = h->next) {
            if (!Mine(*h) || h->type != harvester_) continue;
            // What the panel shows: its status and what it has mined; one that has mined nothing for long
            // (crowded out at its field) is idle too.
            Progress& p = harvested_[h->id];
            if (h->load != p.load) p.load = h->load, p.since = g_.ticks_;
            const bool crowded_out = g_.ticks_ - p.since > 40 * TICKS_PER_SECOND && h->harvest_x != -1;
            bool field_left = false;
            if (h->harvest_x != -1)
                for (const Entity* f = mission.entity_list; f && !field_left; f = f->next)
                    field_left = f->type == R0MINERAL && f->hit_points > 0 &&
                                 Distance2(f->x, f->y, h->harvest_x, h->harvest_y) < 30 * 30;
            // Idle: standing with nothing to mine, just made or sent away from its field by an order.
            const bool idle = !h->harvesting && (h->load <= 0 || h->harvest_x == -1) &&
                              h->x == h->waypoint_x && h->y == h->waypoint_y;
            if (!idle && !crowded_out && (field_left || !h->harvesting)) continue;
            // One try every ten seconds for each (a field may be out of reach for a while).
            if (g_.ticks_ - p.tried < 10 * TICKS_PER_SECOND) continue;
            const Entity* field = FieldFor(*h, crowded_out);
            if (!field) continue;
            const uint32_t id = h->id;
            const int field_x = field->x, field_y = field->y;
            p.since = p.tried = g_.ticks_;
            if (g_.Select(id)) g_.OrderOntoField(field_x, field_y);
            return true;
        }
        return false;
    }
    // The nearest field to the refinery with fewer than two other harvesters at it, not by the enemy (and
    // not the one it has, when it was crowded out there).
    const Entity* FieldFor(const Entity& h, bool other_than_its_own) const {
        const Entity* home = Command();
        const int hx = home ? home->x : h.x, hy = home ? home->y : h.y;
        const Entity* best = nullptr;
        long best_d = 0;
        for (const Entity* f = mission.entity_list; f; f = f->next) {
            if (f->type != R0MINERAL || f->hit_points < 100) continue;
            if (other_than_its_own && f->x == h.harvest_x && f->y == h.harvest_y) continue;
            // A field the units standing on it hide cannot be tapped.
            int sx, sy;
            if (!CampaignPlayTest::PointOn(*f, &sx, &sy, false)) continue;
            bool enemy_near = false;
            for (const Entity* e = mission.entity_list; e && !enemy_near; e = e->next)
                enemy_near = Theirs(*e) && e->isbuilding && Distance2(e->x, e->y, f->x, f->y) < 260L * 260;
            if (enemy_near) continue;
            int crowd = 0;
            for (const Entity* o = mission.entity_list; o; o = o->next)
                crowd += Mine(*o) && o->type == harvester_ && o != &h && o->harvest_x == f->x &&
                         o->harvest_y == f->y;
            if (crowd >= 2) continue;
            const long d = Distance2(f->x, f->y, hx, hy) + crowd * 150L * 150;
            if (!best || d < best_d) best = f, best_d = d;
        }
        return best;
    }

    // 2. Raiders by the base: the soldiers at home nearest to them go at the nearest of them.
    const Entity* Threat() const {
        const Entity* threat = nullptr;
        long best = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) {
            if (!Fighter(*e) || !Seen(*e)) continue;
            for (const Entity* b = mission.entity_list; b; b = b->next) {
                if (!Mine(*b) || !b->isbuilding) continue;
                const long d = Distance2(e->x, e->y, b->x, b->y);
                if (d < static_cast<long>(plan_.defend_radius) * plan_.defend_radius && (!threat || d < best))
                    threat = e, best = d;
            }
        }
        return threat;
    }
    bool Defend() {
        const Entity* threat = Threat();
        if (!threat) {
            defending_ = 0;
            return false;
        }
        if (defending_ == threat->id) return false;
        const uint32_t id = threat->id;
        const int tx = threat->x, ty = threat->y;
        defending_ = id;
        if (Soldiers(true) > 0 && DragHomeCluster(tx, ty) > 0) {
            bool harvester = false;
            for (const Entity* e = mission.entity_list; e; e = e->next)
                harvester = harvester || (e->selected && e->cangather);
            if (!harvester) g_.OrderTo(tx, ty);
            return true;
        }
        // Nobody at home: the nearest wave out comes back.
        Wave* nearest = nullptr;
        long best = 0;
        for (Wave& w : waves_)
            for (uint32_t m : w.members)
                if (const Entity* e = ById(m))
                    if (Soldier(*e) && (!nearest || Distance2(e->x, e->y, tx, ty) < best))
                        nearest = &w, best = Distance2(e->x, e->y, tx, ty);
        if (!nearest || g_.RecallGroup(nearest->group) == 0) return false;
        g_.OrderTo(tx, ty);
        nearest->mode = WAVE_FIGHTING;
        nearest->ordered_at = nearest->progress_at = g_.ticks_;
        nearest->recalled = true;
        return true;
    }

    // 3. Power and buildings from the command centre.
    bool BuyAtCommand(int type) {
        Entity* c = Command();
        return c && Available(type) && Afford(type) && Queued(*c, type) == 0 && g_.Buy(c->id, type);
    }
    bool KeepPower() {
        if (mission.player_account.power >= 20) return false;
        return BuyAtCommand(power_plant_);
    }
    bool BuildFactory() {
        if (Own(factory_) || !Available(factory_)) return false;
        Entity* c = Command();
        if (c && Queued(*c, factory_)) return false;
        return BuyAtCommand(factory_);
    }
    bool BuildTurrets() {
        const int turret = Type("TURRET");
        Entity* c = Command();
        if (!c || Harvesters() < plan_.harvesters) return false;
        int turrets = Queued(*c, turret);
        for (const Entity* e = mission.entity_list; e; e = e->next) turrets += Mine(*e) && e->type == turret;
        return turrets < plan_.turrets && BuyAtCommand(turret);
    }
    bool HireHarvesters() {
        Entity* c = Command();
        if (!c || !Available(harvester_) || Queued(*c, harvester_) || Harvesters() >= plan_.harvesters)
            return false;
        return BuyAtCommand(harvester_);
    }

    // 4. Every factory sends what it makes to the staging point; it makes a few units at a time.
    bool SetRallyPoints() {
        for (Entity* f = mission.entity_list; f; f = f->next) {
            if (!Mine(*f) || f->type != factory_ || !f->production) continue;
            if (std::find(rallied_.begin(), rallied_.end(), f->id) != rallied_.end()) continue;
            rallied_.push_back(f->id);
            g_.SetRally(f->id, plan_.staging_x, plan_.staging_y);
            return true;
        }
        return false;
    }
    bool Produce() {
        Entity* f = Own(factory_);
        if (!f || QueuedItems(*f) >= 2 || mix_.empty()) return false;
        // The harvesters come first.
        if (Harvesters() < plan_.harvesters && Command() && Available(harvester_)) return false;
        int type = mix_[next_ % mix_.size()];
        for (size_t k = 0; k < mix_.size() && !Available(type); ++k) type = mix_[++next_ % mix_.size()];
        if (!Available(type) || !Afford(type)) return false;
        // Now and then with the action key held, as the briefing teaches.
        if (g_.Buy(f->id, type, next_ % 5 == 4)) ++next_;
        return true;
    }

    // 5. The army goes out once it is big enough, and is sent at the next building when its target falls.
    const Entity* NextTarget(int x, int y) const {
        static const char* const kOrder[] = {"EFACTORY", "ECOMMAND", "ETURRET", "EPOWERPLANT"};
        for (const char* name : kOrder) {
            const int type = Type(name);
            const Entity* best = nullptr;
            for (const Entity* e = mission.entity_list; e; e = e->next)
                if (Theirs(*e) && e->type == type &&
                    (!best || Distance2(e->x, e->y, x, y) < Distance2(best->x, best->y, x, y)))
                    best = e;
            if (best) return best;
        }
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (Theirs(*e) && e->isbuilding) return e;
        return nullptr;
    }
    // The nearest enemy fighter in sight within a distance of a point, null when none.
    static const Entity* FighterNear(int x, int y, int within) {
        const Entity* best = nullptr;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (Fighter(*e) && Seen(*e) && Distance2(e->x, e->y, x, y) < static_cast<long>(within) * within &&
                (!best || Distance2(e->x, e->y, x, y) < Distance2(best->x, best->y, x, y)))
                best = e;
        return best;
    }
    // Each wave out, the first that needs an order gets it: enemy fighters near it are met by walking at them
    // (on the way everything in reach is shot); with none about, its building is attacked once it is in
    // sight and near, else the wave walks toward it. A wave whose building fell takes the next one.
    bool LeadWave(Wave& w) {
        int members = 0, moving = 0;
        long cx = 0, cy = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            for (uint32_t id : w.members)
                if (id == e->id && Soldier(*e)) {
                    ++members, cx += e->x, cy += e->y;
                    moving += e->x != e->waypoint_x || e->y != e->waypoint_y;
                }
        if (members == 0) return false;
        // A wave called back home stays there while the base is threatened.
        if (w.recalled) {
            if (Threat()) return false;
            w.recalled = false;
        }
        const int x = static_cast<int>(cx / members), y = static_cast<int>(cy / members);
        const long since = g_.ticks_ - w.ordered_at;
        // A wave that has not got on for a while (a crowd in a gap, a foe it cannot reach) is given its way
        // again.
        if (Distance2(x, y, w.last_x, w.last_y) > 40L * 40)
            w.last_x = x, w.last_y = y, w.progress_at = g_.ticks_;
        const bool stalled = g_.ticks_ - w.progress_at > 20 * TICKS_PER_SECOND;
        if (stalled && w.mode == WAVE_FIGHTING) {
            // Walking at the foes did not reach them: at the building for a while instead.
            w.fighters_ignored_until = g_.ticks_ + 30 * TICKS_PER_SECOND;
            w.progress_at = g_.ticks_;
            w.mode = WAVE_NEW;
        }
        const Entity* f = g_.ticks_ < w.fighters_ignored_until ? nullptr : FighterNear(x, y, 200);
        if (f) {
            if (w.mode == WAVE_FIGHTING && (moving > 0 || since < 5 * TICKS_PER_SECOND)) return false;
            const int fx = f->x, fy = f->y;
            if (g_.RecallGroup(w.group) == 0) return false;
            g_.OrderTo(fx, fy);
            w.mode = WAVE_FIGHTING, w.ordered_at = w.progress_at = g_.ticks_;
            return true;
        }
        const Entity* target = ById(w.target);
        if (!target) target = NextTarget(x, y);
        if (!target) return false;
        const bool changed = target->id != w.target;
        w.target = target->id;
        const bool close = Seen(*target) && Distance2(target->x, target->y, x, y) < 260L * 260;
        if (close) {
            if (w.mode == WAVE_HOLDING && !changed && !stalled &&
                (moving > 0 || since < 10 * TICKS_PER_SECOND))
                return false;
            const uint32_t id = target->id;
            if (g_.RecallGroup(w.group) == 0) return false;
            g_.OrderOnto(id);
            w.mode = WAVE_HOLDING, w.ordered_at = w.progress_at = g_.ticks_;
            return true;
        }
        if (plan_.via_x >= 0 && !w.via_passed &&
            Distance2(x, y, plan_.via_x, plan_.via_y) < (stalled ? 220L * 220 : 90L * 90))
            w.via_passed = true;
        if (w.mode == WAVE_WALKING && !changed && !stalled && (moving > 0 || since < 5 * TICKS_PER_SECOND))
            return false;
        // Out by the plan's way, then toward the building: a point short of it on the line from the wave. A
        // stalled wave tries a way beside the last one.
        if (stalled) ++w.detours;
        const int side = (w.detours % 3 == 1 ? 1 : w.detours % 3 == 2 ? -1 : 0) * 80;
        int gx, gy;
        if (plan_.via_x >= 0 && !w.via_passed) {
            gx = plan_.via_x, gy = plan_.via_y;
        } else {
            gx = target->x, gy = target->y;
        }
        const double dx = x - gx, dy = y - gy, d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        if (gx == target->x && gy == target->y) {
            const double k = std::min(1.0, 110 / d);
            gx += static_cast<int>(dx * k), gy += static_cast<int>(dy * k);
        }
        gx += static_cast<int>(-dy / d * side), gy += static_cast<int>(dx / d * side);
        if (g_.RecallGroup(w.group) == 0) return false;
        g_.OrderTo(gx, gy);
        w.mode = WAVE_WALKING, w.ordered_at = w.progress_at = g_.ticks_;
        return true;
    }
    bool Attack() {
        // 1. The waves out.
        for (Wave& w : waves_)
            if (LeadWave(w)) return true;
        // 2. A new attack: the home army, a drag at a time, while nothing threatens the base; while a wave is
        //    out, what has gathered at home since follows it in smaller groups.
        int out = 0;
        for (const Wave& w : waves_)
            for (uint32_t id : w.members)
                if (const Entity* e = ById(id)) out += Soldier(*e);
        // A player whose fields have run dry (nothing earned for two minutes) goes with half the army after
        // three minutes of waiting, with what there is after six.
        if (g_.income_ != last_income_) last_income_ = g_.income_, earned_at_ = g_.ticks_;
        const bool dry = g_.ticks_ - earned_at_ > 2 * 60 * TICKS_PER_SECOND;
        const long waited = dry ? g_.ticks_ - next_attack_ticks_ : 0;
        // An enemy whose army the last attack left in pieces (a handful of fighters) is finished by a third.
        int fighters = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) fighters += Fighter(*e);
        const int wanted = out > 0 || (attacks_ > 0 && fighters <= 5) ? plan_.attack_size / 3
                           : waited > 6 * 60 * TICKS_PER_SECOND       ? 6
                           : waited > 3 * 60 * TICKS_PER_SECOND       ? plan_.attack_size / 2
                                                                      : plan_.attack_size;
        if (Soldiers(true) < wanted || g_.ticks_ < next_attack_ticks_ || Threat()) return false;
        const Entity* target = nullptr;
        if (out > 0 && !waves_.empty()) target = ById(waves_.back().target);
        if (!target) target = NextTarget(plan_.staging_x, plan_.staging_y);
        if (!target) return false;
        const uint32_t target_id = target->id;
        for (int drag = 0; drag < 3 && Soldiers(true) >= 3; ++drag) {
            if (DragHomeCluster() < 3) break;
            // A harvester that came by as the pen went down is no soldier: no attack this time.
            bool harvester = false;
            for (const Entity* e = mission.entity_list; e; e = e->next)
                harvester = harvester || (e->selected && e->cangather);
            if (harvester) break;
            Wave w;
            w.group = 2 + launched_ % 4;
            w.target = target_id;
            for (const Entity* e = mission.entity_list; e; e = e->next)
                if (e->selected) w.members.push_back(e->id);
            g_.AssignToGroup(w.group);
            waves_.erase(std::remove_if(waves_.begin(), waves_.end(),
                                        [&](const Wave& o) { return o.group == w.group; }),
                         waves_.end());
            waves_.push_back(w);
            ++launched_;
            LeadWave(waves_.back());
        }
        ++attacks_;
        next_attack_ticks_ = g_.ticks_ + 30 * TICKS_PER_SECOND;
        if (attacks_ == 2) CampaignPlayTest::Shot(std::string("campaign-10-") + plan_.label + "-attack");
        return true;
    }

    // 6. A soldier left standing away from the staging point (after a defence, or stuck on the way) walks
    //    there, one at a time and each at most every half minute.
    bool Regroup() {
        for (const Entity* e = mission.entity_list; e; e = e->next) {
            if (!AtHome(*e) || e->target_id != 0 || e->x != e->waypoint_x || e->y != e->waypoint_y ||
                Distance2(e->x, e->y, plan_.staging_x, plan_.staging_y) < 120L * 120)
                continue;
            auto& last = regrouped_[e->id];
            if (last && g_.ticks_ - last < 30 * TICKS_PER_SECOND) continue;
            last = g_.ticks_;
            const uint32_t id = e->id;
            if (g_.Select(id)) g_.OrderTo(plan_.staging_x, plan_.staging_y);
            return true;
        }
        return false;
    }

    CampaignPlayTest& g_;
    const MissionPlan& plan_;
    int harvester_, power_plant_, factory_;
    std::vector<int> mix_;
    size_t next_ = 0;
    uint32_t defending_ = 0;
    std::vector<uint32_t> rallied_;
    std::vector<Wave> waves_;
    int launched_ = 0, attacks_ = 0;
    long next_attack_ticks_ = 0;
    long last_income_ = 0, earned_at_ = 0;
    std::map<uint32_t, long> regrouped_;
    const char* last_step_ = "-";
    struct Progress {
        int load = 0;
        long since = 0;
        long tried = -1000000;
    };
    std::map<uint32_t, Progress> harvested_;
};

TEST_F(CampaignPlayTest, MissionOneIsWonByOrdersAndTheEpisodeGoesOnToMissionTwo) {
    StartCampaign();
    ASSERT_FALSE(HasFatalFailure());
    Ticks(60);
    Shot("campaign-03-mission1");
    // The briefing again from the panel: the mission's texts on a dark ground over the map, gone at a tap.
    PenTap(BRIEF_BUTTON_X, BRIEF_BUTTON_Y);
    ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_INGAME_MENU; }, 200))
        << flow.game_state;
    EXPECT_EQ(flow.menu_page, MENU_BRIEFING);
    Ticks(2);
    Shot("campaign-03-briefing-page");
    int light_ground = 0;
    for (int y = 50; y < 290; ++y)
        for (int x = 60; x < SCREEN_WIDTH - 4; ++x) {
            const uint16_t p = main_screen->back_buffer[y * SCREEN_WIDTH + x];
            const int luminance = (((p >> 11) & 31) * 8 * 3 + ((p >> 5) & 63) * 4 * 6 + (p & 31) * 8) / 10;
            light_ground += p != 0x1D3B && luminance > 70;
        }
    EXPECT_EQ(light_ground, 0) << "pixels of the text's ground that are not dark";
    PenTap(120, 150);
    ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_PLAYING; }, 200)) << flow.game_state;
    // 1. The army: every unit of the landing party, in one drag around it.
    const int army = Count(false, "TROOPER") + Count(false, "TANK");
    ASSERT_GE(army, 3);
    Look(190, 460);
    Drag(20, 20, 220, 200);
    EXPECT_GE(view.selected_count, army);
    // 2. The outpost: the army gathers out of the turret's reach, then attacks each thing that stands, until
    // the mission is won. What the messages say comes in the order things happen.
    const long start = ticks_;
    std::vector<std::string> messages;
    std::string shown;
    auto watch = [&] {
        if (static_cast<unsigned char>(view.message_text[0]) != 0xFF && shown != view.message_text) {
            shown = view.message_text;
            messages.push_back(shown + (Count(true, "EPOWERPLANT") ? "" : " [plant gone]") +
                               (Count(true, "ETURRET") ? "" : " [turret gone]"));
        }
        return flow.game_state != STATE_PLAYING;
    };
    OrderTo(STAGING_X, STAGING_Y);
    SkipScriptsUntil(watch, 25000 / GAME_TICK_MS);
    // The power plant first (the steady player takes the turret first, so both orders are played); once it
    // falls the army draws back out of the turret's reach for a while, so that what the game says about each
    // fall gets a message line of its own, then takes the turret.
    bool drawn_back = false;
    for (int round = 0; round < 40 && flow.game_state == STATE_PLAYING; ++round) {
        const Entity* target = First(true, "EPOWERPLANT");
        if (!target && !drawn_back) {
            drawn_back = true;
            OrderTo(STAGING_X, STAGING_Y);
            SkipScriptsUntil(watch, 12000 / GAME_TICK_MS);
            continue;
        }
        if (!target) target = First(true, "ETURRET");
        if (!target) target = First(true, "ETROOPER");
        if (!target) break;
        OrderOnto(target->id);
        if (round == 2) Shot("campaign-04-attack");
        SkipScriptsUntil([&] { return watch() || (!drawn_back && !First(true, "EPOWERPLANT")); }, 300);
        if (Tracing())
            std::printf("round %d t=%lds troopers %d/%d turrets %d plants %d state %d\n", round,
                        (ticks_ - start) * GAME_TICK_MS / 1000, Count(false, "TROOPER"),
                        Count(true, "ETROOPER"), Count(true, "ETURRET"), Count(true, "EPOWERPLANT"),
                        flow.game_state);
    }
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 2000)) << "not won; " << LastBox();
    std::printf("mission 1 won after %ld s of game time\n", (ticks_ - start) * GAME_TICK_MS / 1000);
    // Both falls are told, and no message sends the player at a power plant that is already gone.
    bool turret_down_told = false, plant_down_told = false;
    for (const std::string& m : messages) {
        if (Tracing()) std::printf("message: %s\n", m.c_str());
        turret_down_told = turret_down_told || m.find("The turret is down") == 0;
        plant_down_told = plant_down_told || m.find("The power plant is down") == 0;
        if (m.find("power plant") != std::string::npos && m.find("The power plant is down") != 0) {
            EXPECT_EQ(m.find("[plant gone]"), std::string::npos) << m;
        }
    }
    EXPECT_TRUE(turret_down_told);
    EXPECT_TRUE(plant_down_told);
    Shot("campaign-05-won");
    // 3. The episode goes on: the next briefing is mission 2's.
    for (int i = 0; i < 5 && flow.game_state == STATE_DIALOG; ++i) {
        Ticks(10);
        PenTap(DIALOG_OK_X, DIALOG_OK_Y);
        Ticks(2);
    }
    ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_BRIEFING; }, 3000))
        << LastBox() << " state " << flow.game_state << " " << menus.dialog_text;
    EXPECT_STREQ(flow.mission_folder, MISSION2);
    Ticks(20);
    Shot("campaign-06-briefing2");
}

class CampaignMissionTest : public CampaignPlayTest, public ::testing::WithParamInterface<MissionPlan> {};

// The player does nothing: the command centre stands for four minutes at least. Where the enemy has an
// economy, it is watched harvesting, producing and attacking until the idle player has lost.
TEST_P(CampaignMissionTest, AnIdlePlayerHoldsOutForFourMinutes) {
    const MissionPlan& plan = GetParam();
    if (SANITIZED_BUILD) GTEST_SKIP() << "minutes of play: Release builds only";
    StartMission(plan.folder);
    ASSERT_FALSE(HasFatalFailure());
    const int enemy_units = Count(true, "ETROOPER") + Count(true, "ETANK") + Count(true, "EGUNSHIP");
    const bool economy = mission.enemy_ai.wanted_gatherers > 0 && First(true, "ECOMMAND");
    bool gathered = false, produced = false, attacked = false;
    const Entity* base = First(false, "COMMAND");
    ASSERT_NE(base, nullptr);
    const int base_x = base->x, base_y = base->y;
    auto over = [&] {
        for (const Entity* e = mission.entity_list; e; e = e->next) {
            if (!Theirs(*e)) continue;
            if (e->cangather && (e->harvesting || e->load > 0)) gathered = true;
            if (e->attack_mode == ATTACK_MODE_ATTACKING && std::abs(e->x - base_x) < 250 &&
                std::abs(e->y - base_y) < 250)
                attacked = true;
        }
        if (Count(true, "ETROOPER") + Count(true, "ETANK") + Count(true, "EGUNSHIP") > enemy_units)
            produced = true;
        if (Tracing() && ticks_ % 333 == 0)
            std::printf("%s t=%lds enemy $%d troopers %d tanks %d gunships %d | cmd hp %d units %d\n",
                        plan.label, GameSeconds(), mission.enemy_account.amount, Count(true, "ETROOPER"),
                        Count(true, "ETANK"), Count(true, "EGUNSHIP"),
                        First(false, "COMMAND") ? First(false, "COMMAND")->hit_points : -1,
                        Count(false, "TROOPER") + Count(false, "TANK"));
        if (attacked && ticks_ % 200 == 0) {
            Look(base_x, base_y);
            Shot(std::string("campaign-07-") + plan.label + "-attacked");
        }
        return flow.game_state != STATE_PLAYING;
    };
    ASSERT_FALSE(SkipScriptsUntil(over, 4 * FRAMES_PER_MINUTE))
        << "over after " << GameSeconds() << " s (state " << flow.game_state << "): " << menus.dialog_text;
    if (!economy) return;
    const bool lost = SkipScriptsUntil(over, 40 * FRAMES_PER_MINUTE);
    EXPECT_TRUE(gathered);
    EXPECT_TRUE(produced);
    EXPECT_TRUE(attacked);
    ASSERT_TRUE(lost) << "the idle player still stands after 44 minutes";
    const long lost_at = GameSeconds();
    EXPECT_TRUE(SkipScriptsUntil([] { return Finished("mission failed"); }, 100)) << flow.game_state;
    std::printf("%s lost by an idle player after %ld s of game time\n", plan.label, lost_at);
}

// The steady player wins the mission through the game's input alone.
TEST_P(CampaignMissionTest, IsWonByASteadyPlayer) {
    MissionPlan plan = GetParam();
    // Mission 1 is won within a minute: the sanitizer builds play that one too.
    if (SANITIZED_BUILD && std::strcmp(plan.folder, MISSION1) != 0)
        GTEST_SKIP() << "a whole mission of play: Release builds only";
    StartMission(plan.folder);
    ASSERT_FALSE(HasFatalFailure());
    if (plan.staging_x < 0) RallyPointOf(&plan);
    ASSERT_GE(plan.staging_x, 0) << "no rally point between the command centre and the enemy";
    SteadyPlayer player(*this, plan);
    map_only_ = true;
    bool trace_shot = false;
    int keep_x = 0, keep_y = 0;
    long traced = 0, shot = 0;
    const bool over = SkipScriptsUntil(
        [&] {
            // Traces: where the soldiers away from home are, drawn by the next frame (the camera put back
            // before the player looks again).
            if (trace_shot) {
                Shot(std::string("trace-") + plan.label + "-" + std::to_string(GameSeconds()));
                view.camera_x = keep_x, view.camera_y = keep_y;
                trace_shot = false;
            }
            if (flow.game_state == STATE_PLAYING && (ticks_ - mission_start_ticks_) % TICKS_PER_SECOND == 0)
                player.Step();
            if (Tracing() && GameSeconds() / 30 != shot / 30 && (shot = GameSeconds(), true)) {
                long n = 0, sx = 0, sy = 0;
                for (const Entity* e = mission.entity_list; e; e = e->next)
                    if (Soldier(*e) && Distance2(e->x, e->y, plan.staging_x, plan.staging_y) > 130L * 130)
                        ++n, sx += e->x, sy += e->y;
                if (n) {
                    keep_x = view.camera_x, keep_y = view.camera_y;
                    view.camera_x = std::min(std::max(static_cast<int>(sx / n) - 120, 0), CAMERA_MAX_X);
                    view.camera_y = std::min(std::max(static_cast<int>(sy / n) - 110, 0), CAMERA_MAX_Y);
                    trace_shot = true;
                }
            }
            if (Tracing() && GameSeconds() / 15 != traced / 15 && (traced = GameSeconds(), true))
                std::printf("%s t=%lds %s | enemy $%d units %d buildings %d\n", plan.label, GameSeconds(),
                            player.Summary().c_str(), mission.enemy_account.amount,
                            Count(true, "ETROOPER") + Count(true, "ETANK") + Count(true, "EGUNSHIP"),
                            Count(true, "ECOMMAND") + Count(true, "EFACTORY") + Count(true, "ETURRET") +
                                Count(true, "EPOWERPLANT"));
            return flow.game_state != STATE_PLAYING;
        },
        plan.minutes * FRAMES_PER_MINUTE);
    ASSERT_FALSE(ended_) << "the program ended after " << GameSeconds() << " s: " << LastBox();
    ASSERT_TRUE(over) << plan.label << " still runs after " << plan.minutes
                      << " minutes: " << player.Summary();
    const long over_at = GameSeconds();
    Shot(std::string("campaign-11-") + plan.label + "-end");
    const int state_at_end = flow.game_state;
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 100))
        << "lost after " << over_at << " s (state " << state_at_end << ", then " << flow.game_state
        << ", menu page " << flow.menu_page << "): " << menus.dialog_text << "; " << player.Summary();
    std::printf("%s won by the steady player after %ld s of game time\n", plan.label, over_at);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CampaignMissionTest, ::testing::ValuesIn(ShippedPlans()),
                         [](const ::testing::TestParamInfo<MissionPlan>& info) {
                             return TestNamePart(info.param.label);
                         });

} // namespace
