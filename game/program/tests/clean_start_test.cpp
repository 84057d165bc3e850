// A mission begun after other missions in one process begins as it would in a new process. Every shipped
// mission (tests/shipped_missions.h) is reached through the game's own flow after another mission has run:
// the mission before it in the episode won and this one begun, "restart" from the in-game menu, and "load" of
// a save of it from the in-game menu while another mission runs. At the mission's first frame and after 3,000
// frames of one recorded input, its state of play must be what a new process has at the same start with the
// same input: the world hash, the rules, the frame's, the pen's and the panel's state, the clock, the
// random numbers and the screen.
//
// The new process is a real one: the case runs this executable again with a filter for itself and the
// reference's settings in its environment (CLEAN_START_*), and that run hands what it saw over in a file. The
// reference starts the mission from the title menu as a loaded game would go on, or loads the same save from
// the title menu's load page. Both sides seed the random numbers just before the mission loads, since the
// game keeps one sequence for the whole run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/program/tests/shipped_game_fixture.h"
#include "game/runtime/main_window.h"
#include "game/runtime/tests/screen_fixture.h"
#include "game/world/flow/application_flow.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/save/save_game.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/game_random.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/world_hash.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/selection.h"
#include "tests/sanitized_build.h"
#include "tests/shipped_missions.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The frames played, and before them the mission's lead (its enemy's timers and a wave run); the sanitizers'
// build plays a tenth: the first waves and fights.
constexpr int FRAMES = SANITIZED_BUILD ? 300 : 3000;
constexpr int LEAD_FRAMES = SANITIZED_BUILD ? 150 : 900;
constexpr uint32_t SEED = 5;

// Points of the screens the cases tap.
constexpr int MENU_X = 170, TITLE_NEW_Y = 124, TITLE_LOAD_Y = 145, INGAME_LOAD_Y = 108,
              INGAME_RESTART_Y = 171;
constexpr int SLOT1_X = 140, TITLE_SLOT1_Y = 120, INGAME_SLOT1_Y = 60;
constexpr int PANEL_MENU_X = 15, PANEL_BUTTON_Y = 313;
constexpr int BRIEFING_START_X = 120, BRIEFING_START_Y = 300;
constexpr int DIALOG_OK_X = 130, DIALOG_OK_Y = 157;
constexpr int ASSIGN_X = 100, ASSIGN_Y = 233, GROUP1_X = 11, GROUP_Y = 228;

constexpr char MISSION1[] = "\\main\\missions\\mission1";
constexpr char MISSION2[] = "\\main\\missions\\mission2";
constexpr char MISSION3[] = "\\main\\missions\\mission3";

struct MissionCase {
    const char* folder;
    const char* label;
    const char* other;  // the mission that runs before this one is loaded
    int home_x, home_y; // where the view starts (the mission's mappos)
};

void PrintTo(const MissionCase& m, std::ostream* out) {
    *out << m.label;
}

// Every shipped mission (tests/shipped_missions.h), loaded after the one before it in the list (the first
// after the last), with the view's start read from its mission file.
std::vector<MissionCase> ShippedCases() {
    const std::vector<ShippedMission>& shipped = ShippedMissions();
    std::vector<MissionCase> cases;
    for (size_t i = 0; i < shipped.size(); ++i) {
        std::ifstream in(shipped[i].source + "/data.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("mappos(");
        int x = 0, y = 0;
        if (at != std::string::npos) std::sscanf(text.c_str() + at, "mappos(%d,%d", &x, &y);
        const ShippedMission& before = shipped[(i + shipped.size() - 1) % shipped.size()];
        cases.push_back({shipped[i].folder.c_str(), shipped[i].label.c_str(), before.folder.c_str(), x, y});
    }
    return cases;
}

const std::vector<MissionCase>& Missions() {
    static const std::vector<MissionCase> missions = ShippedCases();
    return missions;
}

const MissionCase& MissionNamed(const std::string& label) {
    for (const MissionCase& m : Missions())
        if (label == m.label) return m;
    ADD_FAILURE() << "no mission " << label;
    return Missions()[0];
}

const MissionCase& MissionIn(const char* folder) {
    for (const MissionCase& m : Missions())
        if (std::strcmp(folder, m.folder) == 0) return m;
    ADD_FAILURE() << "no mission " << folder;
    return Missions()[0];
}

// 1. The recorded input: the stylus and the keys at frames counted from the mission's first. The player
//    selects what the view shows, orders it across the map, keeps it as group 1, scrolls by key and by the
//    pen held at the view's edge, and looks around by the minimap.
struct InputEvent {
    enum Kind { TAP, PEN_DOWN_AT, PEN_MOVE_TO, PEN_UP_AT, KEY_DOWN, KEY_UP };
    int frame;
    Kind kind;
    int x, y; // the screen point, or the key in x
};

std::vector<InputEvent> RecordedInput(const MissionCase& m) {
    std::vector<InputEvent> in;
    auto tap = [&](int f, int x, int y) { in.push_back({f, InputEvent::TAP, x, y}); };
    auto order = [&](int f, int x, int y) { tap(f, x, y), tap(f + 2, x, y); };
    auto look = [&](int f, int wx, int wy) { tap(f, wx / 16, MINIMAP_TOP + wy / 16); };
    auto drag = [&](int f) {
        in.push_back({f, InputEvent::PEN_DOWN_AT, 20, 20});
        in.push_back({f + 10, InputEvent::PEN_MOVE_TO, 220, 200});
        in.push_back({f + 11, InputEvent::PEN_UP_AT, 220, 200});
    };
    auto key = [&](int f, int k, int frames) {
        in.push_back({f, InputEvent::KEY_DOWN, k, 0});
        in.push_back({f + frames, InputEvent::KEY_UP, k, 0});
    };
    const int far_x = 1023 - m.home_x, far_y = 1023 - m.home_y;
    drag(5);
    order(40, 150, 120);
    tap(60, ASSIGN_X, ASSIGN_Y), tap(64, GROUP1_X, GROUP_Y);
    look(200, far_x, far_y);
    tap(210, GROUP1_X, GROUP_Y);
    order(215, 120, 110);
    key(600, VK_LEFT, 40);
    look(900, m.home_x, m.home_y);
    drag(905);
    order(940, 100, 150);
    tap(1500, GROUP1_X, GROUP_Y);
    look(1505, 512, 512);
    order(1510, 120, 110);
    in.push_back({2200, InputEvent::PEN_DOWN_AT, 230, 100}); // held at the right edge: the view scrolls
    in.push_back({2230, InputEvent::PEN_UP_AT, 230, 100});
    look(2600, m.home_x, m.home_y);
    drag(2605);
    order(2650, (far_x > m.home_x) ? 200 : 40, (far_y > m.home_y) ? 180 : 40);
    return in;
}

// 2. What is compared, by name, at the checkpoints.
using StateOfPlay = std::map<std::string, int64_t>;
using Record = std::map<int, StateOfPlay>; // by frames played

bool Checkpoint(int frame) {
    return frame <= 2 || frame == 100 || frame % 500 == 0;
}

int64_t Since(uint32_t tick) {
    return tick == 0 ? -1 : static_cast<int64_t>(TicksSince(tick));
}

StateOfPlay TakeStateOfPlay(int frame) {
    StateOfPlay s;
    s["world"] = static_cast<int64_t>(HashWorld());
    WorldHash rules, types, groups, message, pen, panel;
    for (const ConditionList* list :
         {&mission.win_conditions, &mission.lose_conditions, &mission.mission_events}) {
        rules.AddAll({list->countdown_end, list->countdown_result});
        for (const ConditionNode* n = list->head; n; n = n->next)
            rules.AddAll({n->x, n->y, n->threshold, n->count, n->subject, n->trigger, n->action, n->p1, n->p2,
                          n->p3, n->p4, n->p5, n->fired});
    }
    s["rules"] = static_cast<int64_t>(rules.h);
    for (const EntityType* t : entity_types)
        if (t) types.AddAll({t->level, t->base_level, t->price, t->available});
    s["types"] = static_cast<int64_t>(types.h);
    for (const auto& g : view.group_members)
        for (uint32_t id : g) groups.Add(id);
    s["groups"] = static_cast<int64_t>(groups.h);
    message.Add(static_cast<uint8_t>(view.message_text[0]));
    for (int i = 0; static_cast<uint8_t>(view.message_text[0]) != NO_MESSAGE && view.message_text[i]; ++i)
        message.Add(view.message_text[i]);
    s["message"] = static_cast<int64_t>(message.h);
    pen.AddAll({view.pen_x,
                view.pen_y,
                view.down_x,
                view.down_y,
                view.down_camera_x,
                view.down_camera_y,
                view.pen_held,
                view.dragging,
                view.drag_drawn,
                view.drag_released,
                view.tap_pending,
                view.order_pending,
                view.action_key_held,
                view.scroll_up_key,
                view.scroll_down_key,
                view.scroll_left_key,
                view.scroll_right_key,
                view.last_tap_x,
                view.last_tap_y,
                view.drag_allowed,
                view.group_assign_mode,
                Since(view.last_tap_tick),
                Since(view.pen_down_tick)});
    s["pen"] = static_cast<int64_t>(pen.h);
    panel.AddAll({view.active_button, view.popup_visible, view.popup_type, view.popup_counter,
                  view.popup_slide, view.power_blink, view.rally_cross.x, view.rally_cross.y,
                  mission.radar_always_on});
    s["panel"] = static_cast<int64_t>(panel.h);
    s["state"] = flow.game_state;
    s["random"] = run.game_random_state;
    s["fps"] = view.fps;
    s["skip_count"] = view.skip_count;
    s["draw_frame"] = view.draw_frame;
    s["camera"] = view.camera_x * 1024 + view.camera_y;
    s["message_timer"] = view.message_timer;
    s["message_sound_played"] = view.message_sound_played;
    s["mission_ms"] = static_cast<int64_t>(TicksSince(mission.mission_start_tick));
    s["paused_elapsed"] = mission.paused_elapsed;
    s["last_fps_tick"] = Since(view.last_fps_tick);
    s["frame_start_tick"] = Since(view.frame_start_tick);
    s["smoke_counter"] = mission.smoke_counter;
    // The frames before are not drawn (no frame rate yet): what they show is what the flow drew before.
    if (frame >= 2 && main_screen) s["screen"] = static_cast<int64_t>(HashBackBuffer(*main_screen));
    return s;
}

void WriteRecord(const Record& record, const std::string& path) {
    std::ofstream out(path);
    for (const auto& [frame, state] : record)
        for (const auto& [name, value] : state) out << frame << ' ' << name << ' ' << value << '\n';
}

Record ReadRecord(const std::string& path) {
    Record record;
    std::ifstream in(path);
    int frame;
    std::string name;
    int64_t value;
    while (in >> frame >> name >> value) record[frame][name] = value;
    return record;
}

// The first checkpoint where the two differ, with what differs there; empty when they agree.
std::string FirstDifference(const Record& seen, const Record& reference) {
    if (seen.size() != reference.size())
        return std::to_string(seen.size()) + " checkpoints against the reference's " +
               std::to_string(reference.size());
    for (const auto& [frame, state] : seen) {
        const auto other = reference.find(frame);
        if (other == reference.end()) return "no checkpoint at frame " + std::to_string(frame);
        std::string what;
        for (const auto& [name, value] : state) {
            const auto o = other->second.find(name);
            if (o == other->second.end() || o->second != value)
                what += " " + name + " " + std::to_string(value) + " (reference " +
                        (o == other->second.end() ? std::string("none") : std::to_string(o->second)) + ")";
        }
        if (state.size() != other->second.size()) what += " (another set of values)";
        if (!what.empty()) return "at frame " + std::to_string(frame) + ":" + what;
    }
    return "";
}

std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

// 3. The fixture: the flow driven as a player drives it, and the reference run in a new process.
class CleanStartTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        if (ReferenceMode()) return;
        exchange_ = MakeTempFolder("clean-start");
        ASSERT_FALSE(exchange_.empty());
    }
    void TearDown() override {
        ShippedGameTest::TearDown();
        if (!exchange_.empty()) RemoveTempFolder(exchange_);
    }
    // The random numbers seeded as each mission of the flow loads (the loading tick runs the load).
    void Tick() override {
        if (flow.game_state == STATE_LOADING) GameSeedRandom(SEED);
        GameDriverTest::Tick();
    }

    static bool ReferenceMode() { return std::getenv("CLEAN_START_MISSION") != nullptr; }

    // The mission's frames with its recorded input; the state of play at the checkpoints.
    Record Play(const MissionCase& m, int frames) {
        Record record;
        const std::vector<InputEvent> input = RecordedInput(m);
        size_t next = 0;
        for (int f = 0;; ++f) {
            if (Checkpoint(f) && f <= frames) record[f] = TakeStateOfPlay(f);
            if (f == frames || ended_) break;
            for (; next < input.size() && input[next].frame == f; ++next) Send(input[next]);
            Tick();
        }
        return record;
    }
    void Send(const InputEvent& e) {
        switch (e.kind) {
        case InputEvent::TAP:
            Tap(e.x, e.y);
            return;
        case InputEvent::PEN_DOWN_AT:
            PlatformInjectPen(PEN_DOWN, e.x, e.y);
            break;
        case InputEvent::PEN_MOVE_TO:
            PlatformInjectPen(PEN_MOVE, e.x, e.y);
            break;
        case InputEvent::PEN_UP_AT:
            PlatformInjectPen(PEN_UP, e.x, e.y);
            break;
        case InputEvent::KEY_DOWN:
        case InputEvent::KEY_UP:
            PlatformInjectKey(e.x, e.kind == InputEvent::KEY_DOWN);
            break;
        }
        Pump();
    }

    // The paths into a mission, each ending at its first frame.
    void NewGame() {
        ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_TITLE_MENU; })) << LastBox();
        Tick();
        Tap(MENU_X, TITLE_NEW_Y);
        PastTheBriefing(MISSION1);
    }
    void PastTheBriefing(const char* mission) {
        ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_BRIEFING; })) << flow.game_state;
        Ticks(2);
        Tap(BRIEFING_START_X, BRIEFING_START_Y);
        ASSERT_TRUE(SkipScriptsUntil([=] { return Playing(mission); }))
            << flow.game_state << " " << flow.mission_folder;
    }
    void WinAndGoOn(const char* next) {
        DestroyWinTargets();
        ASSERT_TRUE(RunUntilState(STATE_DIALOG, 1000)) << flow.game_state;
        Ticks(3);
        Tap(DIALOG_OK_X, DIALOG_OK_Y);
        PastTheBriefing(next);
    }
    void OpenIngameMenu(int row_y) {
        ASSERT_EQ(flow.game_state, STATE_PLAYING);
        PlatformInjectPen(PEN_DOWN, PANEL_MENU_X, PANEL_BUTTON_Y);
        Ticks(2);
        PlatformInjectPen(PEN_UP, PANEL_MENU_X, PANEL_BUTTON_Y);
        ASSERT_TRUE(RunUntilState(STATE_INGAME_MENU, 300)) << flow.game_state;
        Tick();
        Tap(MENU_X, row_y);
        Ticks(2);
    }
    void RestartFromTheMenu(const char* mission) {
        OpenIngameMenu(INGAME_RESTART_Y);
        PastTheBriefing(mission);
    }
    // Slot 1 from the load page of the menu on screen, the random numbers seeded first.
    void LoadSlotOne(int slot_y, const char* mission) {
        GameSeedRandom(SEED);
        Tap(SLOT1_X, slot_y);
        ASSERT_TRUE(Playing(mission)) << flow.game_state << " " << flow.mission_folder << " " << LastBox();
    }
    void PutSave(const std::string& path) {
        fs::create_directories(folder_ + "/savegames");
        fs::copy_file(path, folder_ + "/savegames/save1.sav", fs::copy_options::overwrite_existing);
    }

    // 4. The reference: this case again in a new process of this executable, "start" (the mission from the
    //    title menu; its save at the end into `save`) or "load" (`save` loaded from the title menu's load
    //    page). Its record goes to exchange_/<kind>-<label>.txt.
    std::future<int> StartReference(const std::string& kind, const MissionCase& m) {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return std::async(std::launch::deferred, [] { return -1; });
        exe[n] = '\0';
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string base = exchange_ + "/" + kind + "-" + m.label;
        // The reference runs the one case whatever shard of the suite this process is (gtest's shard
        // variables would make the child skip it).
        const std::string command =
            "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX CLEAN_START_MISSION=" + std::string(m.label) +
            " CLEAN_START_KIND=" + kind + " CLEAN_START_RECORD='" + base + ".txt' CLEAN_START_SAVE='" +
            exchange_ + "/" + m.label + ".sav' '" + exe + "' '--gtest_filter=" + info->test_suite_name() +
            "." + info->name() + "' > '" + base + ".log' 2>&1";
        return std::async(std::launch::async, [command] { return std::system(command.c_str()); });
    }
    Record ReferenceRecord(std::future<int>& run, const std::string& kind, const MissionCase& m) {
        const std::string base = exchange_ + "/" + kind + "-" + m.label;
        const int status = run.get();
        EXPECT_EQ(status, 0) << "the reference run failed:\n" << Tail(base + ".log");
        return ReadRecord(base + ".txt");
    }
    // The reference's side, in the new process.
    void RunReference() {
        const MissionCase& m = MissionNamed(std::getenv("CLEAN_START_MISSION"));
        const std::string kind = std::getenv("CLEAN_START_KIND"), save = std::getenv("CLEAN_START_SAVE");
        if (kind == "start") {
            StartMission(m.folder);
        } else {
            PutSave(save);
            ASSERT_TRUE(SkipScriptsUntil([] { return flow.game_state == STATE_TITLE_MENU; })) << LastBox();
            Tick();
            Tap(MENU_X, TITLE_LOAD_Y);
            Ticks(2);
            LoadSlotOne(TITLE_SLOT1_Y, m.folder);
        }
        ASSERT_FALSE(HasFatalFailure());
        WriteRecord(Play(m, FRAMES), std::getenv("CLEAN_START_RECORD"));
        if (kind == "start") {
            ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
            fs::copy_file(folder_ + "/savegames/save1.sav", save, fs::copy_options::overwrite_existing);
        }
    }

    std::string exchange_;
};

class CleanStartMissionTest : public CleanStartTest, public ::testing::WithParamInterface<MissionCase> {};

// The mission after another in the process: a save of it loaded from the in-game menu while the other runs,
// then "restart" from the in-game menu.
TEST_P(CleanStartMissionTest, ALoadAndARestartFromTheMenuBeginAsInANewProcess) {
    if (ReferenceMode()) return RunReference();
    const MissionCase& m = GetParam();
    std::future<int> started = StartReference("start", m);
    // 1. Another mission played for a while.
    StartMission(m.other);
    ASSERT_FALSE(HasFatalFailure());
    Play(MissionIn(m.other), LEAD_FRAMES);
    ASSERT_EQ(flow.game_state, STATE_PLAYING);
    // 2. The save the reference made of this mission, loaded from the in-game menu.
    const Record fresh = ReferenceRecord(started, "start", m);
    ASSERT_FALSE(HasFailure());
    PutSave(exchange_ + "/" + m.label + ".sav");
    std::future<int> loaded_fresh = StartReference("load", m);
    OpenIngameMenu(INGAME_LOAD_Y);
    LoadSlotOne(INGAME_SLOT1_Y, m.folder);
    ASSERT_FALSE(HasFatalFailure());
    const Record loaded = Play(m, FRAMES);
    // 3. The mission restarted from the in-game menu.
    RestartFromTheMenu(m.folder);
    ASSERT_FALSE(HasFatalFailure());
    const Record restarted = Play(m, FRAMES);
    // 4. Each as in a new process.
    EXPECT_EQ(FirstDifference(restarted, fresh), "") << m.label << " restarted";
    EXPECT_EQ(FirstDifference(loaded, ReferenceRecord(loaded_fresh, "load", m)), "") << m.label << " loaded";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CleanStartMissionTest, ::testing::ValuesIn(Missions()),
                         [](const ::testing::TestParamInfo<MissionCase>& info) {
                             return TestNamePart(info.param.label);
                         });

// The episode from a new game: mission 1 played and won, then mission 2 begins; mission 2 played and won,
// then mission 3 begins.
TEST_F(CleanStartTest, TheNextMissionOfTheEpisodeBeginsAsInANewProcess) {
    if (ReferenceMode()) return RunReference();
    const MissionCase &second = MissionIn(MISSION2), &third = MissionIn(MISSION3);
    std::future<int> fresh_second = StartReference("start", second);
    std::future<int> fresh_third = StartReference("start", third);
    NewGame();
    ASSERT_FALSE(HasFatalFailure());
    Play(MissionIn(MISSION1), LEAD_FRAMES);
    WinAndGoOn(MISSION2);
    ASSERT_FALSE(HasFatalFailure());
    const Record after_first = Play(second, FRAMES);
    WinAndGoOn(MISSION3);
    ASSERT_FALSE(HasFatalFailure());
    const Record after_second = Play(third, FRAMES);
    EXPECT_EQ(FirstDifference(after_first, ReferenceRecord(fresh_second, "start", second)), "");
    EXPECT_EQ(FirstDifference(after_second, ReferenceRecord(fresh_third, "start", third)), "");
}

} // namespace
