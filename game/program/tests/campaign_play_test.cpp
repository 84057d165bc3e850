// The shipped demo campaign played headless end to end: the program folder holds exactly what the build
// ships (main.blb, the episode library, the loose custom missions), the shell's window and start run in the
// test, and the window's messages are pumped one 30 ms tick at a time. The player is the test, and it plays
// only through the game's input, as a person at the screen would (tests/players/player_hands.h): taps and
// drags of the stylus on the map, taps on the minimap to look somewhere, the panel's buttons and build
// icons, the action key. It reads the world only to decide; it never writes to it. A mission is won or lost
// by the game's own rules.
//
// Mission 1 is played by orders given here; every shipped mission by the scripted players of tests/players/
// (the steady player wins it, the idle player holds out for four minutes and then loses to the enemy's
// attacks), each by its plan below; the newcomer, who plays as the README teaches, wins each on a curve that
// rises from mission to mission (NEWCOMER_BANDS).
// Each of these games is played with the game's own random choices and with five seeds of the enemy's
// (IsWonByASteadyPlayer/custom1_seed3), so that a mission stays fair whatever the enemy draws. A case that
// fails says the state of play in its message (mission_play.h's StateOfPlay: both sides' Tessarin and armies,
// what the enemy waits for).
//
// DUMP_DIR=folder writes the screens it stops at as PNGs; CAMPAIGN_TRACE=1 prints the state of play every few
// seconds, CAMPAIGN_SEED=N gives the enemy other random choices (for tuning the missions).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "game/program/tests/shipped_game_fixture.h"
#include "game/runtime/screen.h"
#include "game/world/flow/menus.h"
#include "game/world/sim/entity.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "tests/players/ground_holds.h"
#include "tests/players/idle_player.h"
#include "tests/players/mission_plan.h"
#include "tests/players/mission_play.h"
#include "tests/players/newcomer_player.h"
#include "tests/players/play_trace.h"
#include "tests/players/player_hands.h"
#include "tests/players/steady_player.h"
#include "tests/players/world_reading.h"
#include "tests/shipped_missions.h"

namespace {

using namespace players;

// Points of the screens the player taps.
constexpr int TITLE_NEW_X = 170, TITLE_NEW_Y = 124, TITLE_OPTIONS_Y = 166, TITLE_OK_Y = 290;
constexpr int BRIEF_BUTTON_X = 52, BRIEF_BUTTON_Y = 313;
constexpr int DIALOG_OK_X = 130, DIALOG_OK_Y = 157;
constexpr int BRIEFING_START_X = 120, BRIEFING_START_Y = 300;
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

// The plans tuned for the shipped missions. Every shipped mission is played (tests/shipped_missions.h); one
// without a plan here is played by the plan's start values, its rally point found on its map (RallyPointOf).
const MissionPlan TUNED_PLANS[] = {
    MissionPlan::For(MISSION1)
        .Harvesters(1)
        .Turrets(0)
        .Staging(260, 440)
        .AttackSize(8)
        .DefendRadius(200)
        .Mix("TTK")
        .Minutes(20),
    MissionPlan::For(MISSION2)
        .Harvesters(4)
        .Turrets(2)
        .Staging(300, 560)
        .AttackSize(30)
        .Via(390, 380)
        .DefendRadius(220)
        .Mix("TTK")
        .Minutes(25),
    MissionPlan::For(MISSION3)
        .Harvesters(5)
        .Turrets(2)
        .Staging(330, 760)
        .AttackSize(30)
        .DefendRadius(220)
        .Mix("TTK")
        .Minutes(45),
    MissionPlan::For(CUSTOM1)
        .Harvesters(4)
        .Turrets(2)
        .Staging(260, 250)
        .AttackSize(30)
        .DefendRadius(220)
        .Mix("TTK")
        .Minutes(40),
};

std::vector<MissionPlan> ShippedPlans() {
    std::vector<MissionPlan> plans;
    for (const ShippedMission& mission : ShippedMissions()) {
        MissionPlan plan;
        for (const MissionPlan& tuned : TUNED_PLANS)
            if (mission.folder == tuned.folder) plan = tuned;
        plan.folder = mission.folder.c_str();
        plan.label = mission.label.c_str();
        plans.push_back(plan);
    }
    return plans;
}

class CampaignPlayTest : public ShippedGame<PlayerHands> {
public:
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
    // The message dialog that ends a mission, answered.
    static bool Finished(const char* expected) {
        return flow.game_state == STATE_DIALOG && std::strstr(menus.dialog_text, expected);
    }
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
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 2000))
        << "not won; " << LastBox() << "; "
        << StateOfPlay("$" + std::to_string(mission.player_account.amount) + " soldiers " +
                       std::to_string(Count(false, "TROOPER") + Count(false, "TANK")));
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

// A game of one mission: its plan, the enemy's random choices (PlayerHands::GAME_SEED: the game's own) and
// the case's name.
struct MissionGame {
    MissionPlan plan;
    uint32_t seed;
    std::string name;
};
void PrintTo(const MissionGame& game, std::ostream* out) {
    *out << game.name;
}

// Each plan's games: with the game's own random choices, and with five seeds of the enemy's.
constexpr uint32_t ENEMY_SEEDS = 5;
std::vector<MissionGame> SeededGames(const std::vector<MissionPlan>& plans) {
    std::vector<MissionGame> games;
    for (const MissionPlan& plan : plans) {
        const std::string label = TestNamePart(plan.label);
        games.push_back({plan, PlayerHands::GAME_SEED, label});
        for (uint32_t seed = 1; seed <= ENEMY_SEEDS; ++seed)
            games.push_back({plan, seed, label + "_seed" + std::to_string(seed)});
    }
    return games;
}

// No ground unit of either side stood held by the ground (ground_holds.h) for long in the game; each side's
// longest hold is printed with the case's name.
void ExpectNoLongGroundHold(const MissionPlay& play, const std::string& name) {
    const GroundHolds& holds = play.Holds();
    std::printf("%s %s\n", name.c_str(), holds.Report().c_str());
    for (const bool enemy : {false, true})
        EXPECT_LE(holds.Longest(enemy), GroundHolds::LONGEST_ALLOWED) << name << ": " << holds.Report();
}

class CampaignMissionTest : public CampaignPlayTest, public ::testing::WithParamInterface<MissionGame> {};

// The player does nothing: the command centre stands for four minutes at least. Where the enemy has a
// factory, it is watched producing and attacking (and harvesting, where it has an economy) until the idle
// player has lost.
TEST_P(CampaignMissionTest, AnIdlePlayerHoldsOutForFourMinutes) {
    const MissionPlan& plan = GetParam().plan;
    if (SANITIZED_BUILD) GTEST_SKIP() << "minutes of play: Release builds only";
    StartMission(plan.folder, GetParam().seed);
    ASSERT_FALSE(HasFatalFailure());
    const bool economy = mission.enemy_ai.wanted_gatherers > 0 && First(true, "ECOMMAND");
    const bool production = First(true, "EFACTORY") != nullptr;
    ASSERT_NE(First(false, "COMMAND"), nullptr);
    IdlePlayer player(*this, plan);
    MissionPlay play(*this, player);
    ASSERT_FALSE(play.UntilOver(4 * FRAMES_PER_MINUTE))
        << "over after " << GameSeconds() << " s (state " << flow.game_state << "): " << menus.dialog_text
        << "; " << StateOfPlay(player.Summary());
    if (!production) return ExpectNoLongGroundHold(play, GetParam().name);
    const bool lost = play.UntilOver(40 * FRAMES_PER_MINUTE);
    ExpectNoLongGroundHold(play, GetParam().name);
    const std::string state = StateOfPlay(player.Summary());
    if (economy) {
        EXPECT_TRUE(player.gathered()) << state;
    }
    EXPECT_TRUE(player.produced()) << state;
    EXPECT_TRUE(player.attacked()) << state;
    ASSERT_TRUE(lost) << "the idle player still stands after 44 minutes: " << state;
    const long lost_at = GameSeconds();
    EXPECT_TRUE(SkipScriptsUntil([] { return Finished("mission failed"); }, 100)) << flow.game_state;
    std::printf("%s lost by an idle player after %ld s of game time\n", GetParam().name.c_str(), lost_at);
}

// The steady player wins the mission through the game's input alone.
TEST_P(CampaignMissionTest, IsWonByASteadyPlayer) {
    MissionPlan plan = GetParam().plan;
    // Mission 1 is won within a minute: the sanitizer builds play that one too.
    if (SANITIZED_BUILD && std::strcmp(plan.folder, MISSION1) != 0)
        GTEST_SKIP() << "a whole mission of play: Release builds only";
    StartMission(plan.folder, GetParam().seed);
    ASSERT_FALSE(HasFatalFailure());
    if (plan.staging_x < 0) RallyPointOf(&plan);
    ASSERT_GE(plan.staging_x, 0) << "no rally point between the command centre and the enemy";
    SteadyPlayer player(*this, plan);
    map_only_ = true;
    MissionPlay play(*this, player);
    const bool over = play.UntilOver(plan.minutes * FRAMES_PER_MINUTE);
    ExpectNoLongGroundHold(play, GetParam().name);
    ASSERT_FALSE(ended_) << "the program ended after " << GameSeconds() << " s: " << LastBox();
    ASSERT_TRUE(over) << GetParam().name << " still runs after " << plan.minutes
                      << " minutes: " << StateOfPlay(player.Summary());
    const long over_at = GameSeconds();
    Shot("campaign-11-" + GetParam().name + "-end");
    const int state_at_end = flow.game_state;
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 100))
        << "lost after " << over_at << " s (state " << state_at_end << ", then " << flow.game_state
        << ", menu page " << flow.menu_page << "): " << menus.dialog_text << "; "
        << StateOfPlay(player.Summary());
    std::printf("%s won by the steady player after %ld s of game time\n", GetParam().name.c_str(), over_at);
}

// What each shipped mission asks of the newcomer: won within its minutes, by its `least_armies`-th army or a
// later one, its winning time (game seconds) and the units it loses on the way within bands that rise from
// mission to mission: mission 1, 2, then the custom mission and mission 3, each above mission 2's (their own
// two bands overlap: on some seeds the custom mission takes longer than mission 3), so that every seed's game
// lies on the curve a new player climbs. Mission 1's landing party takes the
// outpost, as its briefing says; from mission 2 on the first army that goes out does not win.
struct NewcomerBand {
    const char* folder;
    int minutes;
    int least_armies;
    long won_from_s, won_by_s;
    int lost_from, lost_by;
};
const NewcomerBand NEWCOMER_BANDS[] = {
    {MISSION1, 20, 1, 0, 150, 0, 15},
    {MISSION2, 30, 2, 150, 330, 15, 65},
    {CUSTOM1, 40, 2, 330, 720, 50, 110},
    {MISSION3, 45, 2, 480, 1500, 40, 200},
};
const NewcomerBand& BandOf(const char* folder) {
    for (const NewcomerBand& band : NEWCOMER_BANDS)
        if (std::strcmp(band.folder, folder) == 0) return band;
    return NEWCOMER_BANDS[0];
}

class NewcomerMissionTest : public CampaignPlayTest, public ::testing::WithParamInterface<MissionGame> {};

// The newcomer wins every shipped mission, as the README teaches to play, whatever the enemy's random
// choices: not with the first army it sends, in a time and with losses on the mission's band.
TEST_P(NewcomerMissionTest, IsWonByANewcomer) {
    const MissionPlan& plan = GetParam().plan;
    if (SANITIZED_BUILD && std::strcmp(plan.folder, MISSION1) != 0)
        GTEST_SKIP() << "a whole mission of play: Release builds only";
    const NewcomerBand& band = BandOf(plan.folder);
    StartMission(plan.folder, GetParam().seed);
    ASSERT_FALSE(HasFatalFailure());
    NewcomerPlayer player(*this, plan);
    map_only_ = true;
    MissionPlay play(*this, player);
    const bool over = play.UntilOver(band.minutes * FRAMES_PER_MINUTE);
    ExpectNoLongGroundHold(play, GetParam().name);
    ASSERT_FALSE(ended_) << "the program ended after " << GameSeconds() << " s: " << LastBox();
    ASSERT_TRUE(over) << GetParam().name << " still runs after " << band.minutes
                      << " minutes: " << StateOfPlay(player.Summary());
    const long over_at = GameSeconds();
    Shot(std::string("campaign-12-") + GetParam().name + "-newcomer-end");
    ASSERT_TRUE(SkipScriptsUntil([] { return Finished("acomplished"); }, 100))
        << "lost after " << over_at << " s: " << menus.dialog_text << "; " << StateOfPlay(player.Summary());
    std::printf("%s won by the newcomer after %ld s of game time: %d units bought, %d lost, %d armies sent\n",
                GetParam().name.c_str(), over_at, player.Bought(), player.Lost(), player.Armies());
    const std::string state = StateOfPlay(player.Summary());
    EXPECT_GE(player.Armies(), band.least_armies) << "won by an earlier army: " << state;
    EXPECT_TRUE(over_at >= band.won_from_s && over_at < band.won_by_s)
        << "won after " << over_at << " s, off the band " << band.won_from_s << "-" << band.won_by_s
        << " s: " << state;
    EXPECT_TRUE(player.Lost() >= band.lost_from && player.Lost() < band.lost_by)
        << player.Lost() << " units lost, off the band " << band.lost_from << "-" << band.lost_by << ": "
        << state;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CampaignMissionTest, ::testing::ValuesIn(SeededGames(ShippedPlans())),
                         [](const ::testing::TestParamInfo<MissionGame>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Campaign, NewcomerMissionTest, ::testing::ValuesIn(SeededGames(ShippedPlans())),
                         [](const ::testing::TestParamInfo<MissionGame>& info) { return info.param.name; });

} // namespace
