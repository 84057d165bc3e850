// Selection and orders: taps and double taps by time and distance, drags and their zone, tap boxes,
// rectangles over buildings and units, groups, and orders onto fields, enemies and open ground.
#include <gtest/gtest.h>

#include "game/runtime/main_window.h"
#include "game/world/movement/movement.h"
#include "game/world/state/game_clock.h"
#include "game/world/tests/world_fixture.h"
#include "game/world/view/selection.h"
#include "platform/platform.h"

namespace {

// Packs y into the high 16 bits and x into the low 16, masking x so a negative value cannot spill
// into y; Pen(100, 100) is 100 << 16 | 100 = 6553700.
uint32_t Pen(int x, int y) {
    return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x & 0xFFFF);
}

class SelectionTest : public WorldTest {
protected:
    // Restarts the platform clock at 100000 ms with the last tap at 0, so a test's first tap never
    // pairs with an earlier one, and empties the group table so no group outlives its test.
    void SetUp() override {
        WorldTest::SetUp();
        PlatformShutdown();
        PlatformSetTickCount(100000);
        view.frame_start_tick = GameTicks();
        view.last_tap_tick = 0;
        view.camera_x = view.camera_y = 0;
        view.group_members = GroupTable{};
    }
    void TearDown() override {
        PlatformShutdown();
        WorldTest::TearDown();
    }
    // Down and up at one point with no clock advance, so the two never read as a drag.
    void Tap(int x, int y) {
        GamePenDown(Pen(x, y));
        GamePenUp(Pen(x, y));
    }
    // Counts the flags on the entity list itself, so tests can check them apart from
    // view.selected_count.
    int Selected() const {
        int n = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) n += e->selected;
        return n;
    }
};

TEST_F(SelectionTest, DoubleTapsByTimeAndDistance) {
    struct Case {
        int ms, dx;
        bool order;
    } cases[] = {{600, 9, true}, {601, 9, false}, {600, 10, false}, {10, 0, true}};
    for (const Case& c : cases) {
        Tap(100, 100);
        EXPECT_TRUE(view.tap_pending);
        PlatformAdvanceClock(c.ms);
        Tap(100 + c.dx, 100);
        EXPECT_EQ(view.order_pending != 0, c.order) << c.ms << " ms, " << c.dx << " px";
        EXPECT_EQ(view.tap_pending != 0, !c.order);
        // Five seconds between cases keep each case's first tap from pairing with the last case's
        // second.
        PlatformAdvanceClock(5000);
    }
}

// While the key is held a single tap is an order; once it is released and time has passed, a tap
// is only pending again.
TEST_F(SelectionTest, AnActionKeyMakesEveryTapAnOrder) {
    GameKeyDown(game_keys.vkA);
    Tap(50, 50);
    EXPECT_TRUE(view.order_pending);
    GameKeyUp(game_keys.vkA);
    PlatformAdvanceClock(5000);
    Tap(50, 50);
    EXPECT_TRUE(view.tap_pending);
}

TEST_F(SelectionTest, DragsOnlyFromInsideTheZoneAfter200Ms) {
    struct Case {
        int x, y;
        bool drags;
    } cases[] = {{10, 10, true},    {230, 210, true}, {9, 100, false},
                 {231, 100, false}, {100, 9, false},  {100, 211, false}};
    for (const Case& c : cases) {
        GamePenDown(Pen(c.x, c.y));
        // 201 ms, since 200 ms exactly is not enough, as the check after the loop shows.
        PlatformAdvanceClock(201);
        GamePenMove(Pen(120, 120));
        EXPECT_EQ(view.dragging != 0, c.drags) << c.x << "," << c.y;
        GamePenUp(Pen(120, 120));
        EXPECT_EQ(view.drag_released != 0, c.drags);
        // Cleared by hand so each case starts from no drag.
        view.dragging = 0;
    }
    GamePenDown(Pen(100, 100));
    PlatformAdvanceClock(200);
    GamePenMove(Pen(120, 120));
    EXPECT_FALSE(view.dragging);
}

TEST_F(SelectionTest, ATapJustOutsideABoxDeselectsEverything) {
    Entity* a = Make(T_TANK, 100, 100, 1);
    Entity* b = Make(T_TANK, 300, 300, 2);
    a->size = b->size = 8;
    b->selected = 1;
    view.selected_count = 1;
    // Size 8 puts the box edge at 108, so 110 is 2 px outside it.
    view.pen_x = 100 + 8 + 2;
    view.pen_y = 100;
    SelectAtPen();
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(view.selected_count, 0);
    view.pen_x = 100 + 8;
    SelectAtPen();
    EXPECT_EQ(a->selected, 1);
    b->selected = 1;
    view.pen_x = 200; // nothing near: nothing changes
    SelectAtPen();
    // Far from every entity, a tap keeps both a and the restored b selected.
    EXPECT_EQ(Selected(), 2);
}

TEST_F(SelectionTest, RectanglesPreferUnitsToBuildings) {
    Entity* f = Make(T_FACTORY, 100, 100, 1);
    Entity* u = Make(T_TANK, 150, 150, 2);
    Entity* enemy = Make(T_TANK, 160, 160, 40000);
    // All three lie in the rectangle; the friendly unit wins over the factory and the enemy is
    // never taken.
    SelectInRectangle(0, 0, 200, 200);
    EXPECT_EQ(u->selected, 1);
    EXPECT_EQ(f->selected, 0);
    EXPECT_EQ(enemy->selected, 0);
    EXPECT_EQ(view.selected_count, 1);
    // A second rectangle replaces the selection: here the factory is picked and the tank dropped,
    // the count staying 1.
    SelectInRectangle(120, 120, 50, 50);
    EXPECT_EQ(f->selected, 1);
    EXPECT_EQ(u->selected, 0);
    EXPECT_EQ(view.selected_count, 1);
}

TEST_F(SelectionTest, GroupsRecallTheirMembers) {
    Entity* a = Make(T_TANK, 100, 100, 1);
    Entity* b = Make(T_TANK, 150, 150, 2);
    a->selected = 1;
    AssignGroup(3);
    // Assigning reports the group by its word.
    EXPECT_STREQ(view.message_text, "Group three assigned");
    a->selected = 0;
    b->selected = 1;
    SelectGroup(3);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(view.selected_count, 1);
    AssignGroup(0); // no such group
    // Neither out-of-range call has an expectation; each must just return.
    AssignGroup(6);
}

TEST_F(SelectionTest, AGroupHoldsAtMost299) {
    // 320 selected tanks, 30 to a row 30 px apart, so more than a group can take.
    for (int k = 0; k < 320; ++k) Make(T_TANK, 20 + (k % 30) * 30, 20 + (k / 30) * 30, k + 1)->selected = 1;
    AssignGroup(1);
    // Group 1 is row 0; members are counted up to the first PROJECTILE_ID, which ends the list.
    int members = 0;
    while (members < GROUP_SIZE && view.group_members[0][members] != PROJECTILE_ID) ++members;
    EXPECT_EQ(members, 299);
}

TEST_F(SelectionTest, OrderOntoAFieldHarvestsAndMovesTheRest) {
    Entity* field = Make(R0MINERAL, 400, 400, 0);
    field->size = 10;
    Entity* h = Make(T_HARVESTER, 100, 100, 1);
    Entity* t = Make(T_TANK, 140, 100, 2);
    h->selected = t->selected = 1;
    view.pen_x = 400;
    view.pen_y = 400;
    // One order onto the field splits by type: the harvester starts harvesting there, the tank
    // only moves to it with no target.
    IssueOrder();
    EXPECT_EQ(h->harvest_x, 400);
    EXPECT_EQ(h->harvesting, 1);
    EXPECT_EQ(t->dest_x, 400);
    EXPECT_EQ(t->target_id, 0u);
}

TEST_F(SelectionTest, OrderOntoAnEnemyAttacksIt) {
    Entity* enemy = Make(T_TANK, 400, 400, 40000);
    enemy->size = 10;
    Entity* t = Make(T_TANK, 140, 100, 2);
    t->selected = 1;
    view.pen_x = 402;
    view.pen_y = 398;
    // The pen is 2 px off the enemy's centre, inside its size of 10, so the order becomes an
    // attack held on it, moving to its position.
    IssueOrder();
    EXPECT_EQ(t->target_id, enemy->id);
    EXPECT_EQ(t->hold_target, 1);
    EXPECT_EQ(t->dest_x, 400);
    // Open ground clears the attack.
    view.pen_x = 200;
    view.pen_y = 200;
    // Open ground clears the target and the hold and only sets the destination.
    IssueOrder();
    EXPECT_EQ(t->target_id, 0u);
    EXPECT_EQ(t->hold_target, 0);
    EXPECT_EQ(t->dest_x, 200);
}

TEST_F(SelectionTest, OrderingAFactorySetsItsRallyPoint) {
    Entity* f = Make(T_FACTORY, 300, 300, 1);
    f->selected = 1;
    view.pen_x = 50;
    view.pen_y = 60;
    // A selected factory takes the pen point as its rally point instead of moving.
    IssueOrder();
    EXPECT_EQ(f->rally_x, 50);
    EXPECT_EQ(f->rally_y, 60);
    EXPECT_STREQ(view.message_text, "Rally point established");
}

TEST_F(SelectionTest, OrdersBeyondTheFrameBudgetWait) {
    // The frame's budget spent by other plans; the clock plays no part.
    Entity* other = Make(T_TANK, 500, 500, 3);
    while (PathBudgetLeft()) OrderMove(900, 900, other);
    // Made after the budget is spent, so its order cannot be planned this frame.
    Entity* t = Make(T_TANK, 140, 100, 2);
    t->selected = 1;
    view.pen_x = 200;
    view.pen_y = 150;
    // The order waits in deferred_x and deferred_y, and no coarse path is built.
    IssueOrder();
    EXPECT_EQ(t->deferred_x, 200);
    EXPECT_EQ(t->deferred_y, 150);
    EXPECT_EQ(t->coarse_path, nullptr);
    // The next frame's pass plans it, the oldest order waiting.
    StartPathBudget();
    // After planning, deferred_x returns to -1 and the destination is set.
    UpdateEntities();
    EXPECT_EQ(t->deferred_x, -1);
    EXPECT_EQ(t->dest_x, 200);
}

} // namespace
