// Mission rules and events driven step by step on the headless clock: nearness at its edges, the win and lose
// lists, each trigger and action, the walk order (newest first, a win or loss stops it), the countdown's
// clock and its end, and nodes that must not be acted on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/runtime/tests/screen_fixture.h"
#include "game/world/tests/mission_fixture.h"
#include "game/world/tests/mission_folder_fixture.h"

namespace {

using MissionRulesTest = MissionWorld;

// Adds a node to the mission event list. The position comes after the message, and the spawn
// values p1 to p5 default to -1. The node is returned so a test can read its fired flag.
ConditionNode* Event(int trigger, int action, int subject = 0, int number = 0, const char* message = nullptr,
                     int x = 0, int y = 0, int p1 = -1, int p2 = -1, int p3 = -1, int p4 = -1, int p5 = -1) {
    return AddCondition(&mission.mission_events, x, y, subject, trigger, action, message, number, p1, p2, p3,
                        p4, p5);
}

// The entity stands at (500, 500). Points 100 away on an axis are near, and points 101 away, such
// as x 399 or y 601, are not. So nearness is a square 200 wide that includes its edges.
TEST_F(MissionRulesTest, NearIsASquareOfSide200WithItsEdges) {
    Entity* e = Make(TROOPER, 500, 500, 7);
    ASSERT_NE(e, nullptr);
    struct Case {
        int x, y;
        bool near;
    } cases[] = {{400, 400, true}, {600, 600, true}, {399, 500, false}, {500, 601, false}, {500, 500, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(EntityNear(c.x, c.y, 7), c.near) << c.x << "," << c.y;
        EXPECT_EQ(AnyPlayerEntityNear(c.x, c.y), c.near) << c.x << "," << c.y;
    }
    // EntityNear matches the entity's id, so id 8 finds nothing at a spot where id 7 stands.
    EXPECT_FALSE(EntityNear(500, 500, 8));
    e->id = 65000; // an enemy is no player entity
    EXPECT_FALSE(AnyPlayerEntityNear(500, 500));
    e->id = 0; // nor is a neutral one
    EXPECT_FALSE(AnyPlayerEntityNear(500, 500));
}

// Win conditions are checked as a whole list. An empty win list counts as won and an empty lose
// list as never lost.
TEST_F(MissionRulesTest, WinNeedsEveryConditionLoseAnyOne) {
    EXPECT_TRUE(CheckWin());   // no win condition: won at the first check
    EXPECT_FALSE(CheckLose()); // no lose condition: never lost
    Entity* target = Make(COMMAND, 300, 300, 65000);
    Entity* scout = Make(TROOPER, 100, 100, 1);
    Entity* base = Make(COMMAND, 200, 200, 2);
    AddCondition(&mission.win_conditions, 0, 0, 65000, TRIGGER_DESTROY, 0, nullptr, 0, -1, -1, -1, -1, -1);
    AddCondition(&mission.win_conditions, 800, 800, 1, TRIGGER_MOVETO, 0, nullptr, 0, -1, -1, -1, -1, -1);
    AddCondition(&mission.win_conditions, 0, 0, 0, TRIGGER_TIME, 0, nullptr, 0, -1, -1, -1, -1,
                 -1); // ignored
    AddCondition(&mission.lose_conditions, 0, 0, 2, TRIGGER_DESTROY, 0, nullptr, 0, -1, -1, -1, -1, -1);
    AddCondition(&mission.lose_conditions, 0, 0, 99, TRIGGER_MOVETO, 0, nullptr, 0, -1, -1, -1, -1,
                 -1); // ignored
    EXPECT_FALSE(CheckWin());
    // The hit points are zeroed before the entity is removed from the list, so the destroy
    // condition is seen over an entity that is really gone.
    target->hit_points = 0;
    DeleteEntity(&mission.entity_list, target);
    EXPECT_FALSE(CheckWin()); // the scout is still far from (800, 800)
    // From (700, 700) to (800, 800) is exactly 100 on each axis, the edge of nearness. This was
    // the last unmet win condition.
    scout->x = scout->y = 700;
    EXPECT_TRUE(CheckWin());
    EXPECT_FALSE(CheckLose());
    // Removing the player's base meets one lose condition, and that alone is enough for a loss.
    DeleteEntity(&mission.entity_list, base);
    EXPECT_TRUE(CheckLose());
}

TEST_F(MissionRulesTest, TimeMessageAndSpawnFireOnceEach) {
    const std::string long_text(400, 'x');
    Event(TRIGGER_TIME, ACTION_MESSAGE, 0, 0, "reinforcements ahead");
    // Spawns carry the type in p1, the position in p2 and p3, the side in p4 and the attack mode
    // in p5. The number 30 makes them wait until second 30.
    Event(TRIGGER_TIME, ACTION_SPAWN, 0, 30, nullptr, 0, 0, TANK, 400, 410, SPAWN_ENEMY,
          ATTACK_MODE_ATTACKING);
    // The spawn point (0, 2000) lies outside the world and is clamped to (20, 1000).
    Event(TRIGGER_TIME, ACTION_SPAWN, 0, 30, nullptr, 0, 0, TROOPER, 0, 2000, SPAWN_FRIEND, ATTACK_MODE_NONE);
    Event(TRIGGER_TIME, ACTION_SPAWN, 0, 30, nullptr, 0, 0, -1, 10, 10, SPAWN_FRIEND, 0); // unknown type
    // The flag is set first so the test can see that a new message clears it.
    view.message_sound_played = 1;
    ProcessEvents(); // second 0: only the message
    EXPECT_STREQ(view.message_text, "reinforcements ahead");
    EXPECT_EQ(view.message_timer, 5 * 20);
    EXPECT_EQ(view.message_sound_played, 0);
    EXPECT_EQ(mission.entity_list, nullptr);
    // At second 29 the spawns set for second 30 must not fire yet.
    AdvanceSeconds(29);
    // The line is emptied so that any message fired a second time would show.
    view.message_text[0] = '\0';
    ProcessEvents();
    EXPECT_EQ(mission.entity_list, nullptr);
    EXPECT_STREQ(view.message_text, ""); // fired events stay quiet
    AdvanceSeconds(1);
    ProcessEvents();
    int count = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next, ++count) {
        if (e->type == TANK) {
            EXPECT_EQ(e->id, 65000u);
            EXPECT_EQ(e->attack_mode, ATTACK_MODE_ATTACKING);
            EXPECT_EQ(e->x, 400);
        } else {
            EXPECT_EQ(e->type, TROOPER);
            EXPECT_EQ(e->id, 1u);
            EXPECT_EQ(e->x, 20); // clamped into the world
            EXPECT_EQ(e->y, 1000);
        }
    }
    EXPECT_EQ(count, 2);
    // Enemy ids count down from 65000 and friendly ids count up from 1, so each side has moved on
    // by one spawn.
    EXPECT_EQ(mission.next_enemy_id, 64999u);
    EXPECT_EQ(mission.next_friendly_id, 2u);
    // A message longer than the line is cut to it.
    Event(TRIGGER_TIME, ACTION_MESSAGE, 0, 0, long_text.c_str());
    ProcessEvents();
    // The cut leaves one byte of the buffer for the terminator.
    EXPECT_EQ(std::strlen(view.message_text), static_cast<size_t>(MESSAGE_TEXT_SIZE - 1));
}

TEST_F(MissionRulesTest, DestroyReachAndTypeCount) {
    Entity* tank = Make(TANK, 100, 100, 65000);
    Make(TROOPER, 900, 900, 3);
    // A type count of 0 is met at once for a type that never existed.
    Event(TRIGGER_TYPECOUNT, ACTION_MESSAGE, TURRET, 0, "no turret was ever here");
    Event(TRIGGER_TYPECOUNT, ACTION_MESSAGE, TANK, 0, "tanks gone");
    Event(TRIGGER_ANYMOVETO, ACTION_MESSAGE, 0, 0, "bridge reached", 500, 500);
    Event(TRIGGER_DESTROY, ACTION_MESSAGE, 65000, 0, "tank destroyed");
    Event(TRIGGER_MOVETO, ACTION_MESSAGE, 3, 0, "scout home", 100, 100);
    ProcessEvents();
    EXPECT_STREQ(view.message_text, "no turret was ever here"); // count 0 of a type never present: at once
    view.message_text[0] = '\0';
    ProcessEvents();
    EXPECT_STREQ(view.message_text, "");
    DeleteEntity(&mission.entity_list, tank);
    // Deleting the tank meets both the type-count event and the destroy event on one pass. The
    // walk visits newest first, so "tank destroyed" is written first and "tanks gone" overwrites
    // it.
    ProcessEvents(); // newest first: the last one written wins the line
    EXPECT_STREQ(view.message_text, "tanks gone");
    // Three nodes have fired: the turret count, the tank count and the destroy event.
    const int fired_before = [] {
        int n = 0;
        for (const ConditionNode* c = mission.mission_events.head; c; c = c->next) n += c->fired;
        return n;
    }();
    EXPECT_EQ(fired_before, 3);
    // The point (600, 400) is 100 from (500, 500) on each axis, on the edge of the bridge's
    // square.
    FindEntityById(3)->x = 600;
    FindEntityById(3)->y = 400;
    ProcessEvents();
    EXPECT_STREQ(view.message_text, "bridge reached");
    // The point (190, 10) is 90 from (100, 100) on each axis, so the scout counts as home.
    FindEntityById(3)->x = 190;
    FindEntityById(3)->y = 10;
    ProcessEvents();
    EXPECT_STREQ(view.message_text, "scout home");
}

TEST_F(MissionRulesTest, NewerEventActsFirstAndAWinOrLossStopsTheWalk) {
    ConditionNode* older_win = Event(TRIGGER_TIME, ACTION_WIN);
    ConditionNode* newer_lose = Event(TRIGGER_TIME, ACTION_LOSE);
    // A mission is queued to show what a loss does to the work that follows it.
    QueuePush(flow.script_queue, QUEUE_MISSION, "\\main\\missions\\mission2", QueueEnd::BACK);
    ProcessEvents();
    // The newer loss is acted on first and ends the walk, so the older win never fires.
    EXPECT_TRUE(newer_lose->fired);
    EXPECT_FALSE(older_win->fired);
    EXPECT_EQ(Queue(),
              (std::vector<std::string>{"7:mission failed", "0:\\main\\menu\\main.script.in.txt", "4:-"}));
    EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    // The other order: the win goes in front of what follows the mission.
    ClearMissionRules();
    QueueClear(flow.script_queue);
    QueuePush(flow.script_queue, QUEUE_MISSION, "\\main\\missions\\mission2", QueueEnd::BACK);
    ConditionNode* older_lose = Event(TRIGGER_TIME, ACTION_LOSE);
    Event(TRIGGER_TIME, ACTION_WIN);
    // The game state is set back to playing because the loss above left it at STATE_NEXT.
    flow.game_state = STATE_PLAYING;
    ProcessEvents();
    EXPECT_FALSE(older_lose->fired);
    // After a win the queued mission stays, with the success message put in front of it.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"7:mission objectives have\nbeen acomplished",
                                                 "1:\\main\\missions\\mission2"}));
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
}

// Each case changes one field of an otherwise sound node. The spawn type must be -1 or a known
// type, the side must be enemy or friend, and the attack mode must be in range. A countdown's
// result must be ACTION_WIN, and a message node needs text.
TEST_F(MissionRulesTest, NodesFromAFileAreActedOnOnlyWhenSound) {
    struct Case {
        int trigger, action;
        const char* message;
        int p1, p4, p5;
        bool sound;
    } cases[] = {
        {TRIGGER_TIME, ACTION_MESSAGE, "hello", -1, -1, -1, true},
        {TRIGGER_TIME, ACTION_MESSAGE, nullptr, -1, -1, -1, false},
        {TRIGGER_TIME, ACTION_SPAWN, nullptr, TANK, SPAWN_ENEMY, 2, true},
        {TRIGGER_TIME, ACTION_SPAWN, nullptr, -1, SPAWN_FRIEND, 0, true}, // spawns nothing
        {TRIGGER_TIME, ACTION_SPAWN, nullptr, 77, SPAWN_FRIEND, 0, false},
        {TRIGGER_TIME, ACTION_SPAWN, nullptr, 100000, SPAWN_FRIEND, 0, false},
        {TRIGGER_TIME, ACTION_SPAWN, nullptr, TANK, 5, 0, false},
        {TRIGGER_TIME, ACTION_SPAWN, nullptr, TANK, SPAWN_ENEMY, 3, false},
        {TRIGGER_TIME, ACTION_TIMECOUNTDOWN, nullptr, ACTION_WIN, -1, -1, true},
        {TRIGGER_TIME, ACTION_TIMECOUNTDOWN, nullptr, ACTION_MESSAGE, -1, -1, false},
        {7, ACTION_WIN, nullptr, -1, -1, -1, false},
        {TRIGGER_TIME, 1, nullptr, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        // The node is built in place, with 30 for the two values that sit between p1 and p4.
        ConditionNode n = {c.message, 0,  0,  0,    0,    0,       c.trigger, c.action,
                           c.p1,      30, 30, c.p4, c.p5, nullptr, 0};
        EXPECT_EQ(ConditionNodeIsSound(n), c.sound) << c.trigger << " " << c.action << " " << c.p1;
    }
    // A node the file should not have made still cannot hurt.
    Event(TRIGGER_TIME, ACTION_MESSAGE);
    Event(TRIGGER_TIME, ACTION_SPAWN, 0, 0, nullptr, 0, 0, 77, 10, 10, SPAWN_FRIEND, 0);
    // The line is given text first, so any write by an unsound node would show.
    std::strcpy(view.message_text, "before");
    ProcessEvents();
    EXPECT_STREQ(view.message_text, "before");
    EXPECT_EQ(mission.entity_list, nullptr);
}

// The countdown draws: the rules over a world with a screen.
class MissionRulesCountdownTest : public MissionFolderTest {
protected:
    // The clock and the mission start share one tick, so mission time begins at second 0. In the
    // playing state, an ended mission shows as STATE_NEXT.
    void SetUp() override {
        MissionFolderTest::SetUp();
        PlatformSetTickCount(1000000);
        mission.mission_start_tick = 1000000;
        flow.game_state = STATE_PLAYING;
    }
    // The platform clock counts milliseconds, so seconds are multiplied by 1000.
    void AdvanceSeconds(int s) { PlatformAdvanceClock(static_cast<DWORD>(s) * 1000); }
};

TEST_F(MissionRulesCountdownTest, ShowsTheClockAndEndsTheMissionWhenItRunsOut) {
    // The countdown starts at second 10 and runs for p2 = 90 seconds, so it ends at second 100
    // with a loss.
    Event(TRIGGER_TIME, ACTION_TIMECOUNTDOWN, 0, 10, nullptr, 0, 0, ACTION_LOSE, 90);
    // The countdown is killed at second 20.
    ConditionNode* kill = Event(TRIGGER_TIME, ACTION_KILLCOUNTDOWN, 0, 20);
    UpdateCountdown(); // off: nothing drawn
    EXPECT_EQ(mission.mission_events.countdown_end, COUNTDOWN_OFF);
    AdvanceSeconds(10);
    ProcessEvents();
    EXPECT_EQ(mission.mission_events.countdown_end, 100);
    EXPECT_EQ(mission.mission_events.countdown_result, ACTION_LOSE);
    // The clock is the text "00:01:30", outlined: compare with the same drawing done by hand.
    std::fill(std::begin(screen_->back_buffer), std::end(screen_->back_buffer), 0x1234);
    UpdateCountdown();
    const uint64_t drawn = HashBackBuffer(*screen_);
    std::fill(std::begin(screen_->back_buffer), std::end(screen_->back_buffer), 0x1234);
    // The outline is the text drawn in colour 0, one pixel to each side of (110, 2). The text
    // itself is then drawn in 0xFFFF on top. At second 10, 90 seconds are left, shown as 00:01:30.
    const int outline[4][2] = {{109, 2}, {111, 2}, {110, 3}, {110, 1}};
    for (const auto& at : outline) screen_->DrawText("00:01:30", at[0], at[1], 0);
    screen_->DrawText("00:01:30", 110, 2, 0xFFFF);
    EXPECT_EQ(drawn, HashBackBuffer(*screen_));
    // Killed at second 20: no clock. Armed again, it runs out with a loss.
    AdvanceSeconds(10);
    ProcessEvents();
    EXPECT_TRUE(kill->fired);
    EXPECT_EQ(mission.mission_events.countdown_end, COUNTDOWN_OFF);
    std::fill(std::begin(screen_->back_buffer), std::end(screen_->back_buffer), 0x1234);
    UpdateCountdown();
    // With the countdown off, UpdateCountdown leaves every pixel untouched.
    for (uint16_t p : screen_->back_buffer) ASSERT_EQ(p, 0x1234);
    // The countdown is armed by hand to end at second 25. The clock is at second 20, so five more
    // seconds make it run out.
    mission.mission_events.countdown_end = 25;
    mission.mission_events.countdown_result = ACTION_LOSE;
    AdvanceSeconds(5);
    UpdateCountdown();
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(Queue(),
              (std::vector<std::string>{"7:mission failed", "0:\\main\\menu\\main.script.in.txt", "4:-"}));
    // The end stays set, so the next UpdateCountdown ends the mission again with whatever result
    // is stored.
    EXPECT_EQ(mission.mission_events.countdown_end, 25); // stays set
    // A winning countdown puts the message in front.
    QueueClear(flow.script_queue);
    // A briefing is queued to show that the win message is placed in front of it.
    QueuePush(flow.script_queue, QUEUE_BRIEFING, "next", QueueEnd::BACK);
    mission.mission_events.countdown_result = ACTION_WIN;
    UpdateCountdown();
    EXPECT_EQ(Queue(), (std::vector<std::string>{"7:mission objectives have\nbeen acomplished", "2:next"}));
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
}

} // namespace
