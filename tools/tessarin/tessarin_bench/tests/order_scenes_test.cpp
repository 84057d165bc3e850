// The order scenes held to the rules of orders: every member sets off within a few frames, the entity pass
// costing what a slow machine's does changes no route, every member ends near the goal, and no unit of the
// player's ends inside a building or on another (mission 2's trooper that starts on its turret among them).
// The scenes play on the data the build stages in build/tessarin-data.
#include <gtest/gtest.h>

#include <string>

#include "game/world/view/tests/staged_data.h"
#include "tools/tessarin/tessarin_bench/order_scenes.h"

namespace {

constexpr int FEW_FRAMES = 3;

TEST(OrderScenesTest, EveryMemberSetsOffSoonEndsNearTheGoalAndStandsApart) {
    for (const std::string& name : OrderSceneNames()) {
        OrderScene scene;
        ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), name, &scene))
            << name << " (the build's staged data?)";
        EXPECT_GE(scene.members, 5) << name;
        EXPECT_LE(scene.waited, FEW_FRAMES) << OrderSceneLine(scene);
        EXPECT_EQ(scene.near_goal, scene.members) << OrderSceneLine(scene);
        EXPECT_EQ(scene.inside_buildings, 0) << OrderSceneLine(scene);
        EXPECT_EQ(scene.overlapping, 0) << OrderSceneLine(scene);
        EXPECT_EQ(static_cast<int>(scene.routes.size()), scene.members) << name;
    }
}

TEST(OrderScenesTest, ASlowEntityPassGivesTheSameRoutes) {
    OrderScene normal, slow;
    ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), "normal-pass", &normal));
    ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), "slow-pass", &slow));
    EXPECT_EQ(slow.routes, normal.routes);
    EXPECT_EQ(slow.waited, normal.waited);
    // Mission 2's trooper placed on its turret walked off it with the rest.
    EXPECT_EQ(normal.inside_at_start, 1);
    EXPECT_EQ(normal.inside_buildings, 0);
}

// Mission 1's army sent north-east, then back south-west through the base and past its power plant: the
// second order's members end near its goal too, none inside a building or on another.
TEST(OrderScenesTest, AnArmySentOnAndBackPastTheBaseEndsNearTheGoal) {
    const OrderSceneSpec there_and_back = {
        "there-and-back", SCENE_MISSION1, 160, 600, false, -1, -1, -1, -1, -1, -1, 295, 405, 600};
    OrderScene scene;
    ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), there_and_back, &scene));
    EXPECT_EQ(scene.members, 8);
    EXPECT_LE(scene.waited, FEW_FRAMES) << OrderSceneLine(scene);
    EXPECT_EQ(scene.near_goal, scene.members) << OrderSceneLine(scene);
    EXPECT_EQ(scene.inside_buildings, 0) << OrderSceneLine(scene);
    EXPECT_EQ(scene.overlapping, 0) << OrderSceneLine(scene);
}

} // namespace
