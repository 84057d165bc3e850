// The shipped demo campaign played headless end to end: the program folder holds exactly what the build
// ships (main.blb, the episode library, the loose custom missions), the shell's window and start run in the
// test, and the window's messages are pumped one 30 ms tick at a time. The player is the test: it taps the
// title menu and the briefings, selects its army with a drag of the stylus and orders it with a double tap,
// or, as the scripted player of mission 2, buys harvesters and an army through the production queues. A
// mission is won or lost by the game's own rules. DUMP_DIR=folder writes the screens it stops at as PNGs;
// CAMPAIGN_TRACE=1 prints the state of play every few seconds (for tuning the missions).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/runtime/game_shell.h"
#include "game/runtime/main_window.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/world/application_flow.h"
#include "game/world/entity.h"
#include "game/world/entity_type.h"
#include "game/world/entity_update.h"
#include "game/world/flow_scripts.h"
#include "game/world/flow_state.h"
#include "game/world/frame_state.h"
#include "game/world/menus.h"
#include "game/world/mission_loader.h"
#include "game/world/mission_rules.h"
#include "game/world/movement.h"
#include "game/world/script_player.h"
#include "game/world/unit_tasks.h"
#include "game/world/world_grids.h"
#include "tests/game_driver.h"
#include "tests/screen_png.h"
#include "tests/temp_folder.h"
#include "tools/common/asset_input/asset_files.h"
#include "tools/common/asset_input/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Points of the screens the player taps.
constexpr int TITLE_NEW_X = 170, TITLE_NEW_Y = 124;
constexpr int DIALOG_OK_X = 130, DIALOG_OK_Y = 157;
constexpr int BRIEFING_START_X = 120, BRIEFING_START_Y = 300;
constexpr char MISSION1[] = "\\main\\missions\\mission1";
constexpr char MISSION2[] = "\\main\\missions\\mission2";
constexpr int STAGING_X = 370, STAGING_Y = 320; // mission 1: where the army gathers
constexpr int ARMY_SIZE = 14;                   // mission 2: the scripted player attacks with this many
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
constexpr int FRAMES_PER_MINUTE = 60000 / GAME_TICK_MS;

int Type(const char* name) {
    return FindEntityType(name);
}

int Count(bool enemy, const char* type_name) {
    const int type = Type(type_name);
    int n = 0;
    for (const Entity* e = entity_list; e; e = e->next)
        if (e->type == type && IsEnemyId(e->id) == enemy && e->id != NEUTRAL_ID && e->hit_points > 0) ++n;
    return n;
}

Entity* First(bool enemy, const char* type_name) {
    const int type = Type(type_name);
    for (Entity* e = entity_list; e; e = e->next)
        if (e->type == type && IsEnemyId(e->id) == enemy && e->id != NEUTRAL_ID && e->hit_points > 0)
            return e;
    return nullptr;
}

class CampaignPlayTest : public GameDriverTest {
protected:
    // 1. The program folder: what the build shipped into build/bin.
    static void SetUpTestSuite() {
        folder_ = MakeTempFolder("tessarin-campaign");
        ASSERT_FALSE(folder_.empty());
        const fs::path shipped = SHIPPED_FOLDER;
        int libraries = 0;
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() == ".blb") {
                fs::copy_file(entry.path(), fs::path(folder_) / entry.path().filename());
                ++libraries;
            }
        ASSERT_GE(libraries, 2) << "main.blb and the episode library";
        ASSERT_FALSE(fs::exists(shipped / "main")) << "a loose main folder would win over main.blb";
        fs::copy(shipped / "custom", fs::path(folder_) / "custom", fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { RemoveTempFolder(folder_); }
    std::string ProgramFolder() const override { return folder_; }
    // 2. Every case starts the program as a player does, with no command line.
    void SetUp() override {
        GameDriverTest::SetUp();
        Start(L"");
        ASSERT_FALSE(ended_) << LastBox();
    }

    // A drag of the stylus over the map, held long enough to count as a rectangle.
    void Drag(int x0, int y0, int x1, int y1) {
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
    }
    // Two taps in one place: an order to what lies there.
    void Order(int x, int y) {
        Tap(x, y);
        Tick();
        Tick();
        Tap(x, y);
        Tick();
        Tick();
    }
    // The view centred on a world point, as the minimap or the keys would put it.
    static void Look(int x, int y) {
        camera_x = std::min(std::max(x - 120, 0), WORLD_SIZE - SCREEN_WIDTH);
        camera_y = std::min(std::max(y - 110, 0), WORLD_SIZE - 220);
    }
    static void Shot(const std::string& name) {
        if (main_screen) DumpRgb565Png(main_screen->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name);
    }
    // From the title menu through the first briefing into mission 1, as a player goes.
    void StartCampaign() {
        ASSERT_TRUE(SkipScriptsUntil([] { return game_state == STATE_TITLE_MENU; })) << LastBox();
        Shot("campaign-01-title");
        Tap(TITLE_NEW_X, TITLE_NEW_Y);
        ASSERT_TRUE(SkipScriptsUntil([] { return game_state == STATE_BRIEFING; })) << LastBox();
        EXPECT_STREQ(mission_folder, MISSION1);
        Ticks(20);
        Shot("campaign-02-briefing1");
        Tap(BRIEFING_START_X, BRIEFING_START_Y);
        ASSERT_TRUE(SkipScriptsUntil([] { return Playing(MISSION1); })) << LastBox();
    }
    // The message dialog that ends a mission, answered.
    static bool Finished(const char* expected) {
        return game_state == STATE_DIALOG && std::strstr(dialog_text, expected);
    }

    static std::string folder_;
};

std::string CampaignPlayTest::folder_;

TEST_F(CampaignPlayTest, MissionOneIsWonByOrdersAndTheEpisodeGoesOnToMissionTwo) {
    StartCampaign();
    ASSERT_FALSE(HasFatalFailure());
    Ticks(60);
    Shot("campaign-03-mission1");
    // 1. The army: every unit of the landing party, in one drag around it.
    const int army = Count(false, "TROOPER") + Count(false, "TANK");
    ASSERT_GE(army, 3);
    Look(190, 460);
    Drag(20, 20, 220, 200);
    EXPECT_GE(selected_count, army);
    // 2. The outpost: the army gathers out of the turret's reach, then attacks each thing that stands, until
    // the mission is won.
    const long start = ticks_;
    Look(STAGING_X, STAGING_Y);
    Order(120, 110);
    Ticks(25000 / GAME_TICK_MS);
    for (int round = 0; round < 40 && game_state == STATE_PLAYING; ++round) {
        Entity* target = First(true, "ETURRET");
        if (!target) target = First(true, "EPOWERPLANT");
        if (!target) target = First(true, "ETROOPER");
        if (!target) break;
        Look(target->x, target->y);
        Order(target->x - camera_x, target->y - target->z - camera_y);
        if (round == 6) Shot("campaign-04-attack");
        RunUntil([] { return game_state != STATE_PLAYING; }, 300);
        if (std::getenv("CAMPAIGN_TRACE"))
            std::printf("round %d t=%lds troopers %d/%d turrets %d plants %d state %d\n", round,
                        (ticks_ - start) * GAME_TICK_MS / 1000, Count(false, "TROOPER"),
                        Count(true, "ETROOPER"), Count(true, "ETURRET"), Count(true, "EPOWERPLANT"),
                        game_state);
    }
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 2000)) << "not won; " << LastBox();
    std::printf("mission 1 won after %ld s of game time\n", (ticks_ - start) * GAME_TICK_MS / 1000);
    Shot("campaign-05-won");
    // 3. The episode goes on: the next briefing is mission 2's.
    for (int i = 0; i < 5 && game_state == STATE_DIALOG; ++i) {
        Ticks(10);
        Tap(DIALOG_OK_X, DIALOG_OK_Y);
        Ticks(2);
    }
    ASSERT_TRUE(SkipScriptsUntil([] { return game_state == STATE_BRIEFING; }, 3000))
        << LastBox() << " state " << game_state << " " << dialog_text;
    EXPECT_STREQ(mission_folder, MISSION2);
    Ticks(20);
    Shot("campaign-06-briefing2");
}

TEST_F(CampaignPlayTest, MissionTwosEnemyGathersProducesAndAttacksAnIdlePlayer) {
    StartMission(MISSION2);
    ASSERT_FALSE(HasFatalFailure());
    const int enemy_units = Count(true, "ETROOPER") + Count(true, "ETANK");
    bool gathered = false, produced = false, attacked = false;
    const Entity* base = First(false, "COMMAND");
    ASSERT_NE(base, nullptr);
    const int base_x = base->x, base_y = base->y;
    // The player does nothing; the enemy's harvest, army and waves are watched until the mission is lost.
    const bool lost = RunUntil(
        [&] {
            for (const Entity* e = entity_list; e; e = e->next) {
                if (!IsEnemyId(e->id)) continue;
                if (e->cangather && (e->harvesting || e->load > 0)) gathered = true;
                if (e->attack_mode == ATTACK_MODE_ATTACKING && std::abs(e->x - base_x) < 250 &&
                    std::abs(e->y - base_y) < 250)
                    attacked = true;
            }
            if (Count(true, "ETROOPER") + Count(true, "ETANK") + Count(true, "EGUNSHIP") > enemy_units)
                produced = true;
            if (std::getenv("CAMPAIGN_TRACE") && ticks_ % 333 == 0) {
                std::printf("t=%lds enemy $%d troopers %d tanks %d | player $%d cmd hp %d units %d\n",
                            ticks_ * GAME_TICK_MS / 1000, enemy_account.amount, Count(true, "ETROOPER"),
                            Count(true, "ETANK"), player_account.amount,
                            First(false, "COMMAND") ? First(false, "COMMAND")->hit_points : -1,
                            Count(false, "TROOPER") + Count(false, "TANK"));
            }
            if (attacked && ticks_ % 200 == 0) {
                Look(base_x, base_y);
                Shot("campaign-07-attacked");
            }
            return game_state != STATE_PLAYING;
        },
        30 * FRAMES_PER_MINUTE);
    EXPECT_TRUE(gathered);
    EXPECT_TRUE(produced);
    EXPECT_TRUE(attacked);
    ASSERT_TRUE(lost) << "the idle player still stands after 30 minutes";
    const long lost_at = ticks_;
    EXPECT_TRUE(SkipScriptsUntil([] { return Finished("mission failed"); }, 100)) << game_state;
    ticks_ = lost_at;
    std::printf("mission 2 lost by an idle player after %ld s of game time\n", ticks_ * GAME_TICK_MS / 1000);
}

// The scripted player of mission 2: harvesters first, then an army from the factory, kept at home until it is
// big enough, then sent at the enemy's factory and headquarters by the same orders a player taps.
TEST_F(CampaignPlayTest, MissionTwoIsWonByAScriptedPlayerThatBuildsHarvestersAndAnArmy) {
    if (SANITIZED_BUILD) GTEST_SKIP() << "a whole mission of play: Release builds only";
    StartMission(MISSION2);
    ASSERT_FALSE(HasFatalFailure());
    const int harvester = Type("HARVESTER"), trooper = Type("TROOPER"), tank = Type("TANK");
    // Queues one item at the first own building of the type when its queue is short and the money is there.
    auto buy = [](const char* building, int type, int queued_limit) {
        Entity* b = First(false, building);
        if (!b || !b->production || player_account.amount < TypeAt(type)->price) return;
        int queued = 0;
        for (const ProductionSlot& slot : b->production->slots) queued += slot.type >= 0;
        if (queued >= queued_limit) return;
        if (EnqueueProduction(b->production, type, TypeAt(type)->price))
            player_account.amount -= TypeAt(type)->price;
    };
    const long start = ticks_;
    int wave = 0;
    const bool over = RunUntil(
        [&] {
            if (ticks_ % 30 != 0) return game_state != STATE_PLAYING;
            // 1. The economy: four harvesters, each sent back to a field when it stands idle.
            int harvesters = 0;
            for (Entity* e = entity_list; e; e = e->next) {
                if (e->type != harvester || !IsPlayerId(e->id) || e->id == NEUTRAL_ID) continue;
                ++harvesters;
                if (!e->harvesting && e->load == 0 && NearestFreeField(e)) {
                    OrderMove(e->harvest_x, e->harvest_y, e);
                    e->harvesting = 1;
                }
            }
            if (harvesters < 4) buy("COMMAND", harvester, 1);
            // 2. The army: tanks with troopers beside them.
            if (harvesters >= 3) buy("FACTORY", (ticks_ / 30) % 3 == 0 ? trooper : tank, 2);
            std::vector<Entity*> army;
            for (Entity* e = entity_list; e; e = e->next)
                if (IsPlayerId(e->id) && e->id != NEUTRAL_ID && (e->type == trooper || e->type == tank))
                    army.push_back(e);
            if (std::getenv("CAMPAIGN_TRACE") && ticks_ % 990 == 0)
                std::printf("t=%lds $%d harvesters %d army %zu wave %d | enemy $%d units %d cmd %d fac %d\n",
                            (ticks_ - start) * GAME_TICK_MS / 1000, player_account.amount, harvesters,
                            army.size(), wave, enemy_account.amount,
                            Count(true, "ETROOPER") + Count(true, "ETANK"), Count(true, "ECOMMAND"),
                            Count(true, "EFACTORY"));
            // 3. The attack, once the army is big enough: all of it, at what must be destroyed.
            if (army.size() >= static_cast<size_t>(ARMY_SIZE) && (ticks_ / 30) % 20 == 0) {
                Entity* target = First(true, "EFACTORY");
                if (!target) target = First(true, "ECOMMAND");
                if (target) {
                    for (Entity* e = entity_list; e; e = e->next) e->selected = 0;
                    for (Entity* e : army) e->selected = 1;
                    selected_count = static_cast<int>(army.size());
                    Look(target->x, target->y);
                    Order(target->x - camera_x, target->y - target->z - camera_y);
                    if (wave++ == 3) Shot("campaign-08-assault");
                }
            }
            return game_state != STATE_PLAYING;
        },
        40 * FRAMES_PER_MINUTE);
    ASSERT_TRUE(over) << "mission 2 still runs after 40 minutes";
    const long won_at = ticks_;
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 100)) << "lost: " << dialog_text;
    std::printf("mission 2 won by the scripted player after %ld s of game time\n",
                (won_at - start) * GAME_TICK_MS / 1000);
}

} // namespace
