// The game frame in a headless mission driven by injected taps and keys: selecting by tap, rectangle and
// group button, move and attack orders, a rally point, producing, placing and cancelling through the panel;
// key scrolling at the world's edge, frame skipping by the measured rate, the message line, the base alert,
// and a mission won by destroying its target and one lost, each ending in its flow state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/runtime/main_window.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/save/save_file.h"
#include "game/world/save/save_game.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/panel_input.h"
#include "game/world/view/tests/panel_fixture.h"

namespace {

class GameFrameTest : public PanelWorld {
protected:
    void SetUp() override {
        PanelWorld::SetUp();
        types_[TROOPER].price = 100;
        types_[POWERPLANT].price = 250;
        types_[POWERPLANT].radius = 16;
        types_[POWERPLANT].powerdrain = 20;
        GiveBuildList(FACTORY, {TROOPER});
        GiveBuildList(BUILDER, {POWERPLANT});
        mission.player_account.amount = 1000;
        game_keys.vkUp = 0x26;
        game_keys.vkDown = 0x28;
        game_keys.vkLeft = 0x25;
        game_keys.vkRight = 0x27;
        command_ = Make(COMMAND, 60, 60, 1);
        command_->size = 16;
    }
    // n whole game frames, as play runs them, `ms` apart. The taps between them take clock time too, so
    // unless a test measures the rate, every frame starts as if the last ran at 30 frames a second (and
    // is drawn).
    void GameFrames(int n, int ms = 30) {
        for (int k = 0; k < n; ++k) {
            PlatformAdvanceClock(ms);
            if (steady_) view.fps = 30;
            RunGameFrame();
        }
    }
    bool steady_ = true;
    std::vector<uint8_t> SlotFile(int slot) const {
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        std::vector<uint8_t> out;
        if (FILE* f = std::fopen(HostPath(name).c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        return out;
    }
    Entity* Unit(int type, int x, int y, uint32_t id) {
        Entity* e = Make(type, x, y, id);
        e->size = 6;
        return e;
    }
    Entity* command_ = nullptr;
};

TEST_F(GameFrameTest, TapsAndRectanglesSelect) {
    Entity* a = Unit(TROOPER, 100, 100, 2);
    Entity* b = Unit(TROOPER, 130, 120, 3);
    Tap(101, 99);
    GameFrames(1);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(view.selected_count, 1);
    // A drag from (90, 90) to (140, 130), shown while held, applied when released.
    PlatformAdvanceClock(1000);
    GamePenDown(Pen(90, 90));
    PlatformAdvanceClock(250);
    GamePenMove(Pen(140, 130));
    GameFrames(1);
    EXPECT_EQ(view.drag_drawn, 1);
    GamePenUp(Pen(140, 130));
    GameFrames(1);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(view.selected_count, 2);
    EXPECT_EQ(view.drag_drawn, 0);
}

TEST_F(GameFrameTest, ADragMustExceedTenPixelsBothWays) {
    Entity* a = Unit(TROOPER, 105, 105, 2);
    struct Case {
        int w, h;
        bool applied;
    } cases[] = {{11, 11, true}, {11, 10, false}, {10, 11, false}};
    for (const Case& c : cases) {
        a->selected = 0;
        view.selected_count = 0;
        PlatformAdvanceClock(1000);
        GamePenDown(Pen(100, 100));
        PlatformAdvanceClock(250);
        GamePenMove(Pen(100 + c.w, 100 + c.h));
        GameFrames(1);
        EXPECT_EQ(view.drag_drawn != 0, c.applied) << c.w << "x" << c.h;
        GamePenUp(Pen(100 + c.w, 100 + c.h));
        GameFrames(1);
        EXPECT_EQ(a->selected != 0, c.applied) << c.w << "x" << c.h;
    }
}

// A drag that ends at the screen's right edge scrolls the view while it is held: the rectangle stays held
// in world coordinates, the frame shows it after the scroll, and the release selects what it covered on the
// map as the last frame showed it (the unit under its first corner, not one just past its far edge).
TEST_F(GameFrameTest, ADragThatScrollsSelectsWhatItCoversOnTheMap) {
    Entity* under_press = Unit(TROOPER, 110, 100, 2);
    Entity* inside = Unit(TROOPER, 320, 100, 3);
    Entity* past = Unit(TROOPER, 335, 100, 4);
    PlatformAdvanceClock(1000);
    GamePenDown(Pen(100, 80));
    PlatformAdvanceClock(250);
    GamePenMove(Pen(228, 120));
    GameFrames(10);
    const int camera = view.camera_x;
    ASSERT_EQ(camera, 10 * view.scroll_step);
    // The outline's first side where the pen went down on the map, its far side under the pen.
    const uint16_t* b = main_screen->back_buffer;
    EXPECT_EQ(b[100 * SCREEN_WIDTH + (100 - camera)], 0x001F);
    EXPECT_EQ(b[100 * SCREEN_WIDTH + 228], 0x001F);
    GamePenUp(Pen(228, 120));
    GameFrames(1);
    EXPECT_EQ(view.camera_x, camera);
    EXPECT_EQ(under_press->selected, 1);
    EXPECT_EQ(inside->selected, 1);
    EXPECT_EQ(past->selected, 0);
    EXPECT_EQ(view.selected_count, 2);
}

// A press near the edge, inside the drag zone, does not scroll the view while it may still become a drag;
// held still past that it is a hold at the edge and scrolls. A press outside the drag zone scrolls at once.
TEST_F(GameFrameTest, APressNearTheEdgeScrollsOnlyOnceItCannotBeADrag) {
    view.camera_x = 100;
    PlatformAdvanceClock(1000);
    GamePenDown(Pen(12, 100));
    GameFrames(6); // 180 ms
    EXPECT_EQ(view.camera_x, 100);
    GameFrames(2); // past 200 ms, the pen still
    EXPECT_LT(view.camera_x, 100);
    GamePenUp(Pen(12, 100));
    view.camera_x = 100;
    PlatformAdvanceClock(1000);
    GamePenDown(Pen(5, 100));
    GameFrames(1);
    EXPECT_EQ(view.camera_x, 100 - view.scroll_step);
    GamePenUp(Pen(5, 100));
}

TEST_F(GameFrameTest, GroupsThroughThePanelButtons) {
    Entity* a = Unit(TROOPER, 100, 100, 2);
    Tap(100, 100);
    GameFrames(1);
    Tap(100, 230); // assign mode
    GameFrames(1);
    EXPECT_EQ(view.group_assign_mode, 1);
    Tap(10, 225); // group 1
    GameFrames(1);
    EXPECT_EQ(view.group_assign_mode, 0);
    Tap(200, 180); // open ground: nothing under the pen, the selection stays
    GameFrames(1);
    a->selected = 0;
    view.selected_count = 0;
    Tap(10, 225);
    GameFrames(1);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(view.selected_count, 1);
}

TEST_F(GameFrameTest, OrdersToMoveAndAttackAndARallyPoint) {
    Entity* t = Unit(TROOPER, 100, 100, 2);
    t->canattack = 1;
    Entity* enemy = Unit(TANK, 180, 60, 65000);
    view.camera_x = 40;
    view.camera_y = 20;
    Tap(60, 80);
    GameFrames(1);
    ASSERT_EQ(t->selected, 1);
    DoubleTap(150, 150); // world (190, 170)
    GameFrames(1);
    EXPECT_EQ(t->dest_x, 190);
    EXPECT_EQ(t->dest_y, 170);
    DoubleTap(140, 40); // the enemy at world (180, 60)
    GameFrames(1);
    EXPECT_EQ(t->target_id, enemy->id);
    EXPECT_EQ(t->hold_target, 1);
    // A factory's order tap sets its rally point, shown as the cross in the next frame.
    Entity* factory = Make(FACTORY, 300, 200, 3);
    factory->size = 16;
    factory->viewrange = 64; // in sight: the cross is recorded for entities the player sees
    SelectOnly(factory);
    DoubleTap(100, 190); // world (140, 210)
    GameFrames(1);
    EXPECT_EQ(factory->rally_x, 140);
    EXPECT_EQ(factory->rally_y, 210);
    EXPECT_STREQ(view.message_text, "Rally point established");
    GameFrames(1);
    EXPECT_EQ(view.rally_cross.x, 140); // recorded by the entity pass, drawn and cleared next frame
}

TEST_F(GameFrameTest, ASingleTapOnAnEnemyWaitsForASecondTap) {
    Entity* enemy = Unit(TANK, 150, 150, 65000);
    Tap(150, 150);
    GameFrames(1);
    EXPECT_EQ(enemy->selected, 0);
    EXPECT_EQ(view.tap_pending, 1);
    PlatformAdvanceClock(570); // 600 ms since the tap: a second tap could still come
    GameFrames(1, 0);
    EXPECT_EQ(enemy->selected, 0);
    GameFrames(1, 1);
    EXPECT_EQ(enemy->selected, 1);
    // Own units and open ground select at once.
    Entity* own = Unit(TROOPER, 100, 100, 2);
    Tap(100, 100);
    GameFrames(1);
    EXPECT_EQ(own->selected, 1);
}

// A double tap on a field that a harvester of the player's works sends the selected harvester to mine it:
// the first tap waits for the second as on an enemy (it does not select the harvester on the field), the
// second orders.
TEST_F(GameFrameTest, ADoubleTapOnAWorkedFieldSendsTheSelectionToMineIt) {
    types_[HARVESTER].cangather = 1;
    Entity* field = Make(R0MINERAL, 150, 150, 0);
    field->size = 10;
    Entity* worker = Unit(HARVESTER, 152, 150, 3);
    Entity* sent = Unit(HARVESTER, 60, 150, 2);
    sent->selected = 1;
    view.selected_count = 1;
    Tap(150, 150);
    GameFrames(1);
    EXPECT_EQ(worker->selected, 0);
    EXPECT_EQ(sent->selected, 1);
    PlatformAdvanceClock(100);
    GamePenDown(Pen(150, 150));
    GamePenUp(Pen(150, 150));
    GameFrames(1);
    EXPECT_EQ(sent->harvest_x, field->x);
    EXPECT_EQ(sent->harvesting, 1);
    EXPECT_EQ(worker->selected, 0);
    EXPECT_EQ(worker->harvest_x, -1); // untouched
}

TEST_F(GameFrameTest, ProducingPlacingAndCancellingThroughThePanel) {
    // A trooper ordered from the factory: paid, queued.
    Entity* factory = Make(FACTORY, 300, 150, 2);
    factory->size = 16;
    SelectOnly(factory);
    DoubleTap(90, 275);
    GameFrames(1);
    EXPECT_EQ(mission.player_account.amount, 900);
    EXPECT_EQ(factory->production->slots[0].type, TROOPER);
    // The builder places a power plant where it stands; the plant's power shows once it stands.
    Entity* builder = Unit(BUILDER, 400, 400, 3);
    SelectOnly(builder);
    const int power = mission.player_account.power;
    DoubleTap(165, 282);
    GameFrames(1);
    EXPECT_EQ(builder->type, R0MUTATING);
    EXPECT_EQ(mission.player_account.amount, 650);
    GameFrames(150);
    ASSERT_NE(FindEntityById(3), nullptr);
    EXPECT_EQ(FindEntityById(3)->type, POWERPLANT);
    EXPECT_EQ(mission.player_account.power, power + 20);
    // A second site, cancelled: its price comes back and it is gone.
    Entity* second = Unit(BUILDER, 500, 300, 4);
    SelectOnly(second);
    DoubleTap(165, 282);
    GameFrames(1);
    ASSERT_EQ(second->type, R0MUTATING);
    const int before = mission.player_account.amount;
    DoubleTap(200, 312);
    GameFrames(2);
    EXPECT_EQ(mission.player_account.amount, before + 250);
    EXPECT_EQ(FindEntityById(4), nullptr);
}

TEST_F(GameFrameTest, KeysScrollToTheWorldsEdge) {
    view.camera_y = 794;
    GameKeyDown(game_keys.vkDown);
    GameFrames(1);
    EXPECT_EQ(view.camera_y, 804);
    GameFrames(1);
    EXPECT_EQ(view.camera_y, 804);
    view.camera_y = 795;
    GameFrames(1);
    EXPECT_EQ(view.camera_y, 795);
    GameKeyUp(game_keys.vkDown);
    view.camera_x = 774;
    GameKeyDown(game_keys.vkRight);
    GameFrames(2);
    EXPECT_EQ(view.camera_x, 784);
    GameKeyUp(game_keys.vkRight);
}

TEST_F(GameFrameTest, AtFifteenFramesASecondEveryOtherFrameIsDrawn) {
    // 65 ms a frame measures 1000 / 66 = 15; 61 ms measures 16.
    struct Case {
        int ms;
        const char* drawn;
    } cases[] = {{65, "0101010"}, {61, "1111111"}};
    steady_ = false;
    for (const Case& c : cases) {
        GameFrames(2, c.ms);
        view.skip_count = 0;
        std::string pattern;
        for (int k = 0; k < 7; ++k) {
            GameFrames(1, c.ms);
            pattern += view.draw_frame ? '1' : '0';
        }
        EXPECT_EQ(pattern, c.drawn) << c.ms << " ms";
    }
}

TEST_F(GameFrameTest, TheMessageLineRisesWithLengthAndLastsFiftyDrawnFrames) {
    struct Case {
        int length, y;
    } cases[] = {{33, 213}, {34, 200}, {67, 200}, {68, 190}, {101, 190}, {102, 178}, {303, 178}};
    for (const Case& c : cases) EXPECT_EQ(MessageLineY(c.length), c.y) << c.length;
    // A message of the default budget: its white text at (10, 213) for 50 frames, then the line is clear.
    SetMessage("hello");
    view.message_timer = 100;
    int shown = 0;
    for (int k = 0; k < 60; ++k) {
        GameFrames(1);
        bool white = false;
        for (int y = 213; y < 218; ++y)
            for (int x = 10; x < 40; ++x) white = white || At(x, y) == 0xFFFF;
        shown += white;
    }
    EXPECT_EQ(shown, 50);
    EXPECT_EQ(static_cast<uint8_t>(view.message_text[0]), NO_MESSAGE);
}

TEST_F(GameFrameTest, TheAlertCountsDownOnEveryFrame) {
    steady_ = false;
    view.alert_timer = 3;
    GameFrames(1, 65);
    GameFrames(2, 65); // one of them skipped
    EXPECT_EQ(view.alert_timer, 0);
}

TEST_F(GameFrameTest, DestroyingTheTargetWinsAtTheRuleCheck) {
    Entity* target = Unit(COMMAND, 700, 700, 65000);
    AddCondition(&mission.win_conditions, 0, 0, 65000, TRIGGER_DESTROY, ACTION_NONE, nullptr, 0, -1, -1, -1,
                 -1, -1);
    QueuePush(&queue_, QUEUE_MISSION, "\\main\\missions\\mission2", QueueEnd::BACK);
    GameFrames(5);
    target->hit_points = -2;
    int frames = 5;
    while (flow.game_state == STATE_PLAYING && frames < 400) {
        GameFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 302); // the first check runs in frame 302
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
    EXPECT_EQ(Queue(),
              (std::vector<std::string>{std::string("7:") + FRAME_WON_TEXT, "1:\\main\\missions\\mission2"}));
}

// The win that the rule check finds saves the game to slot 6 first: the file is the game as it stood then,
// with the picture of the map view and the queue before the win message went to its front. A win by an
// event writes no save.
TEST_F(GameFrameTest, AWinAtTheRuleCheckIsSavedToSlotSixBeforeItsMessage) {
    Entity* target = Unit(COMMAND, 700, 700, 65000);
    AddCondition(&mission.win_conditions, 0, 0, 65000, TRIGGER_DESTROY, ACTION_NONE, nullptr, 0, -1, -1, -1,
                 -1, -1);
    QueuePush(&queue_, QUEUE_MISSION, "\\main\\missions\\mission2", QueueEnd::BACK);
    std::strcpy(flow.mission_folder, "\\main\\missions\\mission1");
    for (uint16_t& p : menu_thumbnail) p = 0x1234;
    const WonMissionSave previous = SetWonMissionSave(SaveWonMission);
    GameFrames(5);
    target->hit_points = -2;
    for (int k = 0; k < 400 && flow.game_state == STATE_PLAYING; ++k) GameFrames(1);
    ASSERT_EQ(flow.game_state, STATE_NEXT);
    const std::vector<uint8_t> file = SlotFile(SAVE_SLOT_AUTO);
    ASSERT_GT(file.size(), static_cast<size_t>(THUMBNAIL_BYTES));
    // The picture is the map view of the winning frame.
    const std::vector<uint16_t> taken(menu_thumbnail, menu_thumbnail + THUMBNAIL_PIXELS);
    MakeThumbnail();
    EXPECT_EQ(std::vector<uint16_t>(menu_thumbnail, menu_thumbnail + THUMBNAIL_PIXELS), taken);
    EXPECT_NE(taken[0], 0x1234);
    // The rest is the game without the message queued after the save.
    ASSERT_EQ(Queue().front(), std::string("7:") + FRAME_WON_TEXT);
    QueueRemove(&queue_, queue_.head);
    std::vector<uint8_t> expected;
    EncodeSaveFile(menu_thumbnail, flow.mission_folder, &expected);
    EXPECT_EQ(file, expected);
    // A win by an event: no save.
    std::remove(HostPath("\\savegames\\save6.sav").c_str());
    QueueClear(&queue_);
    flow.game_state = STATE_PLAYING;
    AddCondition(&mission.mission_events, 0, 0, 0, TRIGGER_TIME, ACTION_WIN, nullptr, 0, -1, -1, -1, -1, -1);
    mission.event_countdown = 0;
    GameFrames(1);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(Queue().front(), std::string("7:") + MISSION_WON_TEXT);
    EXPECT_TRUE(SlotFile(SAVE_SLOT_AUTO).empty());
    SetWonMissionSave(previous);
}

TEST_F(GameFrameTest, LosingTheLastEntityLosesAtTheNextEventPass) {
    AddCondition(&mission.lose_conditions, 0, 0, 1, TRIGGER_DESTROY, ACTION_NONE, nullptr, 0, -1, -1, -1, -1,
                 -1);
    QueuePush(&queue_, QUEUE_MISSION, "\\main\\missions\\mission2", QueueEnd::BACK);
    GameFrames(3); // the events ran in frame 1; the next pass is 31 frames later
    command_->hit_points = -2;
    int frames = 0;
    while (flow.game_state == STATE_PLAYING && frames < 100) {
        GameFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 29); // frame 32: before the 302-frame rule check
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    EXPECT_EQ(Queue(),
              (std::vector<std::string>{"7:mission failed", "0:\\main\\menu\\main.script.in.txt", "4:-"}));
}

TEST_F(GameFrameTest, TheRuleCheckFindsALossFirst) {
    Unit(TROOPER, 300, 300, 2); // the player still has an entity: no loss by the events
    AddCondition(&mission.lose_conditions, 0, 0, 1, TRIGGER_DESTROY, ACTION_NONE, nullptr, 0, -1, -1, -1, -1,
                 -1);
    command_->hit_points = -2;
    GameFrames(302);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    // A mission already ended in a frame is not ended again by a later check of that frame.
    flow.game_state = STATE_NEXT;
    QueueClear(&queue_);
    mission.rule_check_counter = 301;
    RunGameFrame();
    EXPECT_TRUE(Queue().empty());
}

// A river band with cells that no route leaves: a free cell shut in by the water, and two free cells shut
// in by the water and a building's cell. Each char is a 16-pixel cell: '~' water, 'X' a building's cell,
// '.' free ground; the land east of the band joins its two banks.
const char* const SHUT_IN_RIVER[] = {
    "................", "................", "................", "................", "................",
    "................", "~~~~~~~~~~~~....", "~~.~~~~~..X~....", "~~~~~~~~~~~~....", "................",
    "................", "................", "................", "................",
};

// A trooper double-tapped to open ground moves there wherever it stands: on the bank, on the water by the
// bank (a building that came may leave one there), in a free cell the water shuts in, in a pocket between
// the water and a building. Before, a unit in a shut-in cell stayed put whatever it was ordered: its route
// search had no free cell to leave by.
TEST_F(GameFrameTest, ADoubleTapMovesATrooperWhereverItStands) {
    for (int cy = 0; cy < 14; ++cy)
        for (int cx = 0; cx < 16; ++cx) {
            const char c = SHUT_IN_RIVER[cy][cx];
            terrain.occupancy_grid[cy][cx] = c == '~' ? CELL_BLOCKED : c == 'X' ? CELL_BUILDING : CELL_FREE;
        }
    struct Case {
        const char* where;
        int x, y;
    };
    const Case cases[] = {
        {"on the bank", 56, 88},
        {"on the water by the bank", 72, 100},
        {"in a free cell the water shuts in", 40, 120},
        {"in a pocket between the water and a building", 136, 120},
    };
    const int goal_x = 72, goal_y = 40; // screen and world alike: the camera is at the origin
    for (const Case& c : cases) {
        Entity* t = Unit(TROOPER, c.x, c.y, 50);
        t->speed = 2;
        SelectOnly(t);
        DoubleTap(goal_x, goal_y);
        GameFrames(200);
        const std::string state = "scene shut-in river: the trooper " + std::string(c.where) + " (from " +
                                  std::to_string(c.x) + "," + std::to_string(c.y) + ") is at " +
                                  std::to_string(t->x) + "," + std::to_string(t->y) + ", destination " +
                                  std::to_string(t->dest_x) + "," + std::to_string(t->dest_y) +
                                  (t->coarse_path || t->fine_path ? ", still on its way" : ", at rest");
        EXPECT_TRUE(std::abs(t->x - goal_x) <= 30 && std::abs(t->y - goal_y) <= 30) << state;
        EXPECT_EQ(OccupancyAt(t->x >> 4, t->y >> 4), CELL_FREE) << state;
        DeleteEntity(&mission.entity_list, t);
    }
}

} // namespace
