// Group orders and the planning budget: the budget counts search cells, not time; a member near the last
// planned one shares its plan whatever the budget, one further off plans or waits; the oldest waiting order
// is planned in every frame; and the members get spots of their own round the goal, where they end side by
// side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/world/movement/movement.h"
#include "game/world/movement/passability.h"
#include "game/world/tests/map_fixture.h"
#include "game/world/view/entity_update.h"
#include "platform/platform.h"

namespace {

using GroupOrderTest = MapTest;

// The frame's budget spent by a long plan of a unit far off.
void SpendBudget(Entity* spender) {
    while (PathBudgetLeft()) OrderMove(spender->x < 500 ? 900 : 100, 900, spender);
}

TEST_F(GroupOrderTest, TheBudgetCountsSearchCellsNotTime) {
    Entity* e = Create(UNIT, 100, 100, 1);
    StartPathBudget();
    PlatformSetTickCount(1000);
    OrderMove(600, 100, e);
    const int spent = PathCellsSpent();
    EXPECT_EQ(spent, LastCoarseSearchCells() + PLAN_SETUP_CELLS);
    EXPECT_GT(LastCoarseSearchCells(), 30); // one cell a step at least
    // However long the frame has taken, the budget is what the searches spent.
    PlatformSetTickCount(1000000);
    EXPECT_TRUE(PathBudgetLeft());
    EXPECT_EQ(PathCellsSpent(), spent);
    // A flyer's order searches nothing.
    OrderMove(900, 900, Create(FLYER, 300, 300, 2));
    EXPECT_EQ(PathCellsSpent(), spent);
    SpendBudget(e);
    EXPECT_GE(PathCellsSpent(), PATH_BUDGET_CELLS);
    StartPathBudget();
    EXPECT_EQ(PathCellsSpent(), 0);
}

TEST_F(GroupOrderTest, NearTheLastPlannedMemberAMemberSharesWhateverTheBudget) {
    Entity* a = Create(UNIT, 100, 100, 1);
    Entity* b = Create(UNIT, 120, 100, 2);
    Entity* c = Create(UNIT, 300, 100, 3);
    Entity* spender = Create(UNIT, 900, 100, 4);
    StartPathBudget();
    GroupOrder group(600, 400);
    OrderGroupMember(&group, a, 600, 400, 40); // plans
    EXPECT_EQ(group.last.leader, a);
    SpendBudget(spender);
    OrderGroupMember(&group, b, 600, 400, 40); // within 40 of a: shares, the budget spent
    EXPECT_EQ(b->deferred_x, -1);
    ASSERT_NE(b->coarse_path, nullptr);
    EXPECT_EQ(b->order_group, a->order_group);
    OrderGroupMember(&group, c, 600, 400, 40); // far off: waits, for a spot of its own
    EXPECT_EQ(c->coarse_path, nullptr);
    EXPECT_NE(c->deferred_x, -1);
    EXPECT_EQ(c->order_group, a->order_group);
    EXPECT_EQ(group.last.leader, a);
    // Three spots, none in another's box.
    const int spots[3][2] = {{a->dest_x, a->dest_y}, {b->dest_x, b->dest_y}, {c->deferred_x, c->deferred_y}};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            EXPECT_FALSE(std::abs(spots[i][0] - spots[j][0]) <= 10 &&
                         std::abs(spots[i][1] - spots[j][1]) <= 10)
                << i << " " << j;
    // The first spot is the goal's own free spot, and each route ends on its member's spot.
    EXPECT_EQ(a->dest_x, 600);
    EXPECT_EQ(a->dest_y, 400);
    for (const Entity* m : {a, b}) {
        const Waypoint* last = m->coarse_path;
        while (last && last->next) last = last->next;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->x, m->dest_x);
        EXPECT_EQ(last->y, m->dest_y);
    }
    // A new order replaces a waiting one.
    GroupOrder again(200, 200);
    OrderGroupMember(&again, c, 200, 200, 40);
    EXPECT_EQ(c->deferred_x, 200);
    EXPECT_EQ(c->deferred_y, 200);
    EXPECT_GT(c->order_group, a->order_group);
}

// Ten members of two orders waiting, the budget spent before every pass: the pass plans the oldest waiting
// order each frame (among the members of one order the first in the list), so the first order's members are
// planned before the second's and every member within ten frames.
TEST_F(GroupOrderTest, TheOldestWaitingOrderIsPlannedEveryFrame) {
    std::vector<Entity*> waiting;
    Entity* spender = Create(UNIT, 950, 950, 99);
    StartPathBudget();
    SpendBudget(spender);
    // Two orders, the second's members earlier in the list; 60 pixels apart, so none shares.
    for (int order = 0; order < 2; ++order) {
        GroupOrder group(500, 200 + 300 * order);
        for (int k = 0; k < 5; ++k) {
            Entity* e = Create(UNIT, 100 + 60 * k, 100 + 300 * order, 10 + 5 * order + k);
            OrderGroupMember(&group, e, 500, 200 + 300 * order, 40);
            ASSERT_NE(e->deferred_x, -1);
            waiting.push_back(e);
        }
    }
    for (int frame = 0; frame < 10; ++frame) {
        const Entity* oldest = OldestDeferredOrder(OrderSide::PLAYER);
        ASSERT_NE(oldest, nullptr);
        EXPECT_EQ(oldest->order_group, waiting[frame < 5 ? 0 : 5]->order_group) << frame;
        StartPathBudget();
        SpendBudget(spender);
        UpdateEntities();
        EXPECT_EQ(oldest->deferred_x, -1) << frame;
        int planned = 0;
        for (const Entity* e : waiting) planned += e->deferred_x == -1;
        EXPECT_EQ(planned, frame + 1);
    }
    EXPECT_EQ(OldestDeferredOrder(OrderSide::PLAYER), nullptr);
}

// Each side's oldest waiting order is planned every frame: a player's order given after a wave of the
// enemy's, the budget spent before every pass, is planned in the first frame, beside the wave's oldest.
TEST_F(GroupOrderTest, APlayersOrderDoesNotWaitBehindTheEnemysWave) {
    Entity* spender = Create(UNIT, 950, 950, 99);
    StartPathBudget();
    SpendBudget(spender);
    std::vector<Entity*> wave;
    for (int k = 0; k < 6; ++k) {
        GroupOrder group(500, 800); // one order each, all older than the player's
        Entity* e = Create(UNIT, 600 + 60 * (k % 3), 100 + 60 * (k / 3), 65000 - k);
        OrderGroupMember(&group, e, 500, 800, 40);
        wave.push_back(e);
    }
    GroupOrder mine(200, 600);
    Entity* own = Create(UNIT, 100, 300, 1);
    OrderGroupMember(&mine, own, 200, 600, 40);
    ASSERT_NE(own->deferred_x, -1);
    EXPECT_EQ(OldestDeferredOrder(OrderSide::PLAYER), own);
    EXPECT_EQ(OldestDeferredOrder(OrderSide::ENEMY), wave[0]);
    StartPathBudget();
    SpendBudget(spender);
    UpdateEntities();
    EXPECT_EQ(own->deferred_x, -1);
    ASSERT_NE(own->coarse_path, nullptr);
    EXPECT_EQ(wave[0]->deferred_x, -1);
    for (size_t k = 1; k < wave.size(); ++k) EXPECT_NE(wave[k]->deferred_x, -1) << k;
}

// In the pass a waiting member shares only the plan of a member of its own order.
TEST_F(GroupOrderTest, AWaitingMemberSharesOnlyWithinItsOwnOrder) {
    Entity* spender = Create(UNIT, 950, 950, 99);
    Entity* first = Create(UNIT, 100, 100, 1);
    Entity* mate = Create(UNIT, 120, 100, 2);
    Entity* stranger = Create(UNIT, 110, 120, 3);
    StartPathBudget();
    SpendBudget(spender);
    GroupOrder group(600, 600);
    OrderGroupMember(&group, first, 600, 600, 10);
    OrderGroupMember(&group, mate, 600, 600, 10);
    GroupOrder other(100, 600);
    OrderGroupMember(&other, stranger, 100, 600, 10);
    // The oldest order's member first in the list is planned; the other member of that order shares its
    // plan (within 40 pixels in the pass); the stranger waits.
    Entity* oldest = OldestDeferredOrder(OrderSide::PLAYER);
    ASSERT_TRUE(oldest == first || oldest == mate);
    Entity* sharer = oldest == first ? mate : first;
    StartPathBudget();
    SpendBudget(spender);
    UpdateEntities();
    EXPECT_EQ(oldest->deferred_x, -1);
    ASSERT_NE(sharer->coarse_path, nullptr);
    EXPECT_NE(sharer->deferred_x, -1); // its own plan comes later
    EXPECT_NE(sharer->dest_x, oldest->dest_x);
    EXPECT_EQ(stranger->coarse_path, nullptr);
    EXPECT_NE(stranger->deferred_x, -1);
}

// Seven units ordered onto a point beside a factory, a wall beyond it: the spots avoid both (none beyond the
// wall), and the members walk to them and end apart (no centre inside another's box), none inside the
// factory.
TEST_F(GroupOrderTest, MembersEndOnSpotsOfTheirOwnRoundTheGoal) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (int y = 10; y < 30; ++y) rows[y][28] = '#'; // a wall east of the goal
    DrawMap(rows);
    Create(FACTORY, 360, 320, 50);
    std::vector<Entity*> members;
    for (int k = 0; k < 7; ++k) members.push_back(Create(UNIT, 80 + 14 * (k % 4), 300 + 14 * (k / 4), k + 1));
    StartPathBudget();
    GroupOrder group(390, 320);
    for (Entity* e : members) OrderGroupMember(&group, e, 390, 320, 40);
    for (int f = 0; f < 600; ++f)
        for (Entity* e : members) StepEntity(e);
    for (size_t i = 0; i < members.size(); ++i) {
        const Entity* e = members[i];
        EXPECT_LT(e->x, 28 * 16) << i; // this side of the wall
        EXPECT_FALSE(InBuilding(e->x, e->y)) << i;
        EXPECT_LE(std::abs(e->x - 390), 60) << i;
        EXPECT_LE(std::abs(e->y - 320), 60) << i;
        EXPECT_EQ(e->x, e->waypoint_x) << i; // arrived and standing
        for (size_t j = i + 1; j < members.size(); ++j)
            EXPECT_FALSE(std::abs(e->x - members[j]->x) < 5 && std::abs(e->y - members[j]->y) < 5)
                << i << " " << j;
    }
}

// A second order to the same goal, given while the first order's members are still on their way: its members'
// spots keep clear of the spots the first's head for (no spot inside another's box, the larger of the two),
// as long as the members are other units; the same units ordered there again get spots of their own again,
// their earlier destinations not counting.
TEST_F(GroupOrderTest, ASecondOrderToTheSameGoalGetsSpotsBesideTheFirstsNotTheirs) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    DrawMap(rows);
    auto order = [](const std::vector<Entity*>& members) {
        StartPathBudget();
        GroupOrder group(320, 320);
        for (Entity* e : members) group.Enlist(e);
        for (Entity* e : members) OrderGroupMember(&group, e, 320, 320, 40);
    };
    auto apart = [](const Entity* a, const Entity* b) {
        const int half = std::max(a->size, b->size) + 5;
        return std::abs(a->dest_x - b->dest_x) > half || std::abs(a->dest_y - b->dest_y) > half;
    };
    std::vector<Entity*> first, second;
    for (int k = 0; k < 5; ++k) first.push_back(Create(UNIT, 40 + 14 * k, 40, k + 1));
    for (int k = 0; k < 5; ++k) second.push_back(Create(UNIT, 40 + 14 * k, 600, k + 11));
    order(first);
    const std::vector<std::pair<int, int>> first_spots = [&] {
        std::vector<std::pair<int, int>> spots;
        for (const Entity* e : first) spots.emplace_back(e->dest_x, e->dest_y);
        return spots;
    }();
    order(second);
    for (const Entity* a : second)
        for (const Entity* b : first) EXPECT_TRUE(apart(a, b)) << a->id << " and " << b->id;
    // The first order again, its members still on their way: the same spots as before.
    order(first);
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(std::make_pair(first[k]->dest_x, first[k]->dest_y), first_spots[k]) << k;
}

} // namespace
