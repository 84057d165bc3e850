// Every shipped mission played headless for minutes by a scripted player that harvests, buys at every
// building (units, buildings and upgrades, and takes orders back), places buildings with its builders, sets a
// rally point, groups its army and sends it to fight, so that units are lost on both sides. Every few hundred
// frames the game is saved into a slot, as the menus save it. Each save must load, and replay: the game it
// came from plays on for some frames, then the save is loaded at the same moment and plays the same frames,
// and both end in the same world. What a save does not hold by design (the fine paths, the animations, the
// random generator, the frame's counters and the group orders) is handed from the one run to the other by the
// test, so any other difference is a fault of the writer or the loader. SAVE_SEED_DIR=folder copies every
// save there (the save fuzz target's seeds); DUMP_DIR=folder writes the screen at each mission's end as a
// PNG.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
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
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/save/save_file.h"
#include "game/world/save/save_game.h"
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
#include "game/world/view/panel_input.h"
#include "game/world/view/selection.h"
#include "tests/game_driver.h"
#include "tests/sanitized_build.h"
#include "tests/screen_png.h"
#include "tests/shipped_missions.h"

namespace fs = std::filesystem;

namespace {

constexpr int PLAY_MINUTES = SANITIZED_BUILD ? 1 : 4; // the sanitizers' build plays each mission a minute
constexpr int FRAMES_PER_MINUTE = 60000 / GAME_TICK_MS;
constexpr int SAVE_EVERY = 300; // frames
constexpr int REPLAY = 150;     // frames played on from each save, by both runs

uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Everything the file holds and what a load derives from it: the building cells and the upgrade prices.
uint64_t WorldHash() {
    std::vector<uint8_t> bytes;
    EncodeSaveFile(menu_thumbnail, flow.mission_folder, &bytes);
    uint64_t h = Fnv(bytes.data() + THUMBNAIL_BYTES, bytes.size() - THUMBNAIL_BYTES);
    h = Fnv(terrain.occupancy_grid, sizeof terrain.occupancy_grid, h);
    for (int u : {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR})
        if (const EntityType* t = TypeAt(u)) {
            const int v[3] = {t->level, t->base_level, t->price};
            h = Fnv(v, sizeof v, h);
        }
    for (const EntityType* t : entity_types)
        if (t) h = Fnv(&t->available, 1, h);
    return h;
}

// The state of play that lives outside the save file: the frame's counters and read-outs, the AI's
// counters, the smoke counter and the clock.
struct LooseState {
    uint32_t clock;
    int event_countdown, rule_check_counter, fps, skip_count, alert_timer, message_timer;
    uint32_t last_fps_tick, paused_elapsed, smoke;
    uint8_t draw_frame, message_sound_played;
    char message[MESSAGE_TEXT_SIZE];
    int build, attack, wave, unit;
    void Take() {
        clock = GetTickCount();
        event_countdown = mission.event_countdown, rule_check_counter = mission.rule_check_counter,
        fps = view.fps;
        skip_count = view.skip_count, alert_timer = view.alert_timer, message_timer = view.message_timer;
        last_fps_tick = view.last_fps_tick, paused_elapsed = mission.paused_elapsed,
        smoke = mission.smoke_counter;
        draw_frame = view.draw_frame, message_sound_played = view.message_sound_played;
        std::memcpy(message, view.message_text, sizeof message);
        build = mission.build_counter, attack = mission.attack_counter, wave = mission.wave_counter,
        unit = mission.next_unit_type;
    }
    void Put() const {
        mission.event_countdown = event_countdown, mission.rule_check_counter = rule_check_counter,
        view.fps = fps;
        view.skip_count = skip_count, view.alert_timer = alert_timer, view.message_timer = message_timer;
        view.last_fps_tick = last_fps_tick, mission.paused_elapsed = paused_elapsed,
        mission.smoke_counter = smoke;
        view.draw_frame = draw_frame, view.message_sound_played = message_sound_played;
        std::memcpy(view.message_text, message, sizeof message);
        mission.build_counter = build, mission.attack_counter = attack, mission.wave_counter = wave,
        mission.next_unit_type = unit;
    }
};

// Where two saves of one mission first differ: the entity (by its place in the list and its id) or the part.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    SaveContents x, y;
    char error[300];
    if (!ParseSaveFile(a.data(), a.size(), &x, error, sizeof error) ||
        !ParseSaveFile(b.data(), b.size(), &y, error, sizeof error))
        return "a save does not read back";
    for (size_t i = 0; i < x.entities.size() && i < y.entities.size(); ++i) {
        const Entity &p = x.entities[i].record, &q = y.entities[i].record;
        if (std::memcmp(&p, &q, offsetof(Entity, name)) || p.type != q.type || p.id != q.id ||
            p.facing != q.facing || p.target_id != q.target_id || p.damage != q.damage)
            return "entity " + std::to_string(i) + " (type " + std::to_string(p.type) + ", id " +
                   std::to_string(p.id) + ") first";
    }
    if (x.entities.size() != y.entities.size()) return "the number of entities";
    return a == b ? "the building cells or the upgrades" : "after the entities";
}

// What a save leaves out by design goes from the game that was saved too, so both runs start alike: the
// fine paths, the animations and the group orders the units belong to.
void ForgetWhatSavesDoNotHold() {
    for (Entity* e = mission.entity_list; e; e = e->next) {
        ClearWaypoints(&e->fine_path);
        if (e->anim) *e->anim = AnimState{0, 0, 0};
        e->order_group = 0;
    }
}

// The mission folder's last name.
std::string Base(const char* mission) {
    const char* slash = std::strrchr(mission, '\\');
    return slash ? slash + 1 : mission;
}

bool Player(const Entity* e) {
    return e->id != NEUTRAL_ID && IsPlayerId(e->id) && e->hit_points > 0 && !e->retired;
}
bool Enemy(const Entity* e) {
    return IsEnemyId(e->id) && e->hit_points > 0;
}
int Queued(const Entity& e) {
    int n = 0;
    for (const ProductionSlot& s : e.production->slots) n += s.type != -1;
    return n;
}
void SelectOnly(Entity* chosen) {
    for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
    chosen->selected = 1;
    view.selected_count = 1;
}
// The view centred on a world point, as the minimap puts it.
void Look(int x, int y) {
    view.camera_x = std::min(std::max(x - 120, 0), CAMERA_MAX_X);
    view.camera_y = std::min(std::max(y - 110, 0), CAMERA_MAX_Y);
}
// An order tap on the map at a world point (the camera moved there first).
void OrderAt(int x, int y) {
    Look(x, y);
    view.pen_x = x - view.camera_x;
    view.pen_y = y - view.camera_y;
    IssueOrder();
}

// The scripted player: what it does depends only on the world and its own counters, so two runs from the
// same world act alike.
struct ScriptedPlayer {
    std::map<uint32_t, int> next_item; // per building: the build-list entry to buy next
    int site_spot = 0;
    int rounds = 0;
    bool rally_set = false, site_cancelled = false;

    void Act() {
        ++rounds;
        Harvest();
        Buy();
        if (rounds % 20 == 5) Build();
        if (rounds % 45 == 30) Attack();
    }
    // 1. Idle harvesters go back to the nearest free field.
    void Harvest() {
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (Player(e) && e->cangather && !e->harvesting && e->load == 0 && NearestFreeField(e)) {
                OrderMove(e->harvest_x, e->harvest_y, e);
                e->harvesting = 1;
            }
    }
    // 2. Every building buys the next entry of its build list with the panel's tap, keeping two orders
    //    queued; now and then the second order is taken back; a factory gets a rally point once.
    void Buy() {
        std::vector<Entity*> buildings;
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (Player(e) && e->isbuilding && e->canbuild && e->production && e->type != R0MUTATING)
                buildings.push_back(e);
        for (Entity* b : buildings) {
            SelectOnly(b);
            if (Queued(*b) >= 2 && rounds % 17 == 0) {
                PanelAction(177 + 21 + 5, 274 + 5); // the second production slot
                continue;
            }
            BuildEntry entries[BUILD_LIST_ENTRIES];
            const int n = LayOutBuildList(*b, entries);
            if (n == 0 || Queued(*b) >= 2) continue;
            int& k = next_item[b->id];
            PanelAction(entries[k % n].x + 5, entries[k % n].y + 5);
            ++k;
            if (!rally_set && TypeAt(b->type) && !TypeAt(b->type)->canrefine) {
                OrderAt(b->x + 40, b->y + 60);
                rally_set = true;
            }
        }
    }
    // 3. A builder walks to a spot beside the first building and puts up what its list offers there; the
    //    first site is cancelled again.
    void Build() {
        Entity* home = nullptr;
        for (Entity* e = mission.entity_list; e && !home; e = e->next)
            if (Player(e) && e->isbuilding) home = e;
        if (!home) return;
        for (Entity* e = mission.entity_list; e; e = e->next) {
            if (!Player(e) || e->isbuilding || !e->canbuild) continue;
            SelectOnly(e);
            BuildEntry entries[BUILD_LIST_ENTRIES];
            const int n = LayOutBuildList(*e, entries);
            if (n > 0 && e->x == e->waypoint_x && e->y == e->waypoint_y)
                PanelAction(entries[site_spot % n].x + 5, entries[site_spot % n].y + 5);
            if (e->type == R0MUTATING && !site_cancelled) {
                PanelAction(195, 310);
                site_cancelled = true;
            }
            if (e->type != R0MUTATING) {
                static const int spots[4][2] = {{-90, 70}, {90, 70}, {-90, -70}, {90, -70}};
                const int* s = spots[site_spot++ % 4];
                OrderMove(home->x + s[0], home->y + s[1], e);
            }
        }
    }
    // 4. The whole army, grouped, attacks the enemy's thing nearest to its first unit.
    void Attack() {
        std::vector<Entity*> army;
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (Player(e) && e->canattack && !e->isbuilding && !e->cangather) army.push_back(e);
        if (army.empty()) return;
        const Entity* target = nullptr;
        long best = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) {
            if (!Enemy(e)) continue;
            const long dx = e->x - army[0]->x, dy = e->y - army[0]->y, d = dx * dx + dy * dy;
            if (!target || d < best) target = e, best = d;
        }
        if (!target) return;
        for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
        for (Entity* e : army) e->selected = 1;
        view.selected_count = static_cast<int>(army.size());
        AssignGroup(1);
        OrderAt(target->x, target->y - target->z);
    }
};

class SavePlayTest : public ShippedGameTest {
protected:
    // Frames of play with the player acting once a second, until the mission ends.
    void Play(int frames) {
        for (int i = 0; i < frames && flow.game_state == STATE_PLAYING && !ended_; ++i) {
            if (ticks_ % 33 == 0) player_.Act();
            Tick();
        }
    }
    // A save into the slot; the game it came from plays on, then the save is loaded at the same moment and
    // plays the same frames: both worlds must be one.
    void SaveAndReplay(int slot, const char* mission) {
        // 1. The save, and what is kept of the moment.
        ASSERT_TRUE(WriteSaveFile(slot, menu_thumbnail, flow.mission_folder)) << LastBox();
        KeepSeed(slot, mission);
        ForgetWhatSavesDoNotHold();
        const uint64_t saved = WorldHash();
        LooseState loose;
        loose.Take();
        const ScriptedPlayer player = player_;
        const long frame = ticks_;
        const uint32_t seed = static_cast<uint32_t>(frame);
        // 2. The game it came from, played on.
        GameSeedRandom(seed);
        Play(REPLAY);
        const uint64_t played = WorldHash();
        std::vector<uint8_t> played_bytes;
        EncodeSaveFile(menu_thumbnail, flow.mission_folder, &played_bytes);
        const int state = flow.game_state;
        // 3. The save loaded at the same moment, played on alike.
        PlatformSetTickCount(loose.clock);
        SetTimer(main_window, GAME_TIMER_ID, GAME_TICK_MS, nullptr); // its next tick due from the moment
        PlatformClearMessageBoxes();
        ASSERT_TRUE(ReadSaveFile(slot)) << mission << " frame " << frame << ": " << LastBox();
        flow.game_state = STATE_PLAYING;
        loose.Put();
        player_ = player;
        ticks_ = frame;
        ASSERT_EQ(WorldHash(), saved) << mission << " frame " << frame << ": the load is not the save";
        GameSeedRandom(seed);
        Play(REPLAY);
        std::vector<uint8_t> replayed;
        EncodeSaveFile(menu_thumbnail, flow.mission_folder, &replayed);
        EXPECT_EQ(WorldHash(), played) << mission << " frame " << frame << ": the replay went its own way; "
                                       << Difference(played_bytes, replayed);
        EXPECT_EQ(flow.game_state, state);
        ++saves_;
    }
    void KeepSeed(int slot, const char* mission) {
        const char* dir = std::getenv("SAVE_SEED_DIR");
        if (!dir) return;
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        std::string host = folder_;
        for (const char* c = name; *c; ++c) host += *c == '\\' ? '/' : *c;
        const std::string base = Base(mission);
        std::error_code ignored;
        fs::create_directories(dir, ignored);
        fs::copy_file(host, fs::path(dir) / (base + "-" + std::to_string(ticks_) + ".sav"),
                      fs::copy_options::overwrite_existing, ignored);
    }
    // The whole play of a mission, with what it must have gone through: every building that can buy has
    // bought, units walked their paths, units died (of either side), upgrades rose where the mission offers
    // them.
    void PlayMission(const char* mission) {
        StartMission(mission);
        ASSERT_FALSE(HasFatalFailure());
        const long start = ticks_;
        bool coarse = false, died = false, upgraded = false;
        bool upgrades_offered = false;
        for (int u : {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR})
            upgrades_offered = upgrades_offered || (TypeAt(u) && TypeAt(u)->available);
        std::set<int> buyers, bought;
        std::set<uint32_t> alive;
        int slot = 0;
        while (ticks_ - start < PLAY_MINUTES * FRAMES_PER_MINUTE && flow.game_state == STATE_PLAYING &&
               !ended_) {
            Play(SAVE_EVERY - REPLAY);
            if (flow.game_state != STATE_PLAYING) break;
            std::set<uint32_t> now;
            for (const Entity* e = ::mission.entity_list; e; e = e->next) {
                BuildEntry entries[BUILD_LIST_ENTRIES];
                if (Player(e) && e->production && LayOutBuildList(*e, entries) > 0) buyers.insert(e->type);
                if (e->production && Queued(*e) > 0) bought.insert(e->type);
                if (e->coarse_path) coarse = true;
                if (Player(e) || Enemy(e)) now.insert(e->id);
            }
            for (uint32_t id : alive) died = died || !now.count(id);
            alive = now;
            for (int u : {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR})
                upgraded = upgraded || (TypeAt(u) && TypeAt(u)->level > 1);
            SaveAndReplay(1 + slot++ % SAVE_SLOT_HIBERNATE, mission);
            if (HasFatalFailure()) return;
        }
        DumpRgb565Png(main_screen->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, "saveplay-" + Base(mission));
        std::printf("%s: %d saves over %ld s of play%s\n", mission, saves_,
                    (ticks_ - start) * GAME_TICK_MS / 1000,
                    flow.game_state == STATE_PLAYING ? "" : ", then the mission ended");
        EXPECT_GE(saves_, 3);
        for (int type : buyers)
            EXPECT_TRUE(bought.count(type)) << TypeAt(type)->list_name << " bought nothing";
        EXPECT_TRUE(coarse);
        EXPECT_TRUE(died);
        EXPECT_EQ(upgraded, upgrades_offered);
    }

    int saves_ = 0;
    ScriptedPlayer player_;
};

class ShippedSavePlayTest : public SavePlayTest, public ::testing::WithParamInterface<ShippedMission> {};

TEST_P(ShippedSavePlayTest, EverySaveLoadsAndReplays) {
    PlayMission(GetParam().folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSavePlayTest, ::testing::ValuesIn(ShippedMissions()),
                         ShippedMissionName);

} // namespace
