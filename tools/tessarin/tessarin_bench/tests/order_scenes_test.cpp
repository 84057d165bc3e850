// The order scenes held to the rules of orders: every member sets off within a few frames and ends on its own
// spot, no ground unit of either side steps onto rock or water or into a building, none stands on another of
// its side for longer than a second (mission 2's trooper that starts on its turret among them), the entity
// pass costing what a slow machine's does changes no route, and harvesters keep working while their field
// holds crystals. The scenes play on the data the build stages in build/tessarin-data.
#include <gtest/gtest.h>

#include <string>

#include "game/world/movement/movement.h"
#include "game/world/view/tests/staged_data.h"
#include "tools/tessarin/tessarin_bench/order_scenes.h"

namespace {

constexpr int FEW_FRAMES = 3;
constexpr int A_SECOND = 33; // frames

void ExpectSound(const OrderScene& scene) {
    EXPECT_EQ(scene.blocked_unit_frames, 0) << OrderSceneLine(scene);
    EXPECT_LE(scene.overlap_frames, A_SECOND) << OrderSceneLine(scene);
    if (scene.harvesting) {
        EXPECT_LE(scene.idle_beside_field, A_SECOND) << OrderSceneLine(scene);
        // Held up on its way, it stands no longer than the movement rules let it before it plans again.
        EXPECT_LE(scene.held_beside_field, static_cast<int>(REPLAN_AFTER_FRAMES) + 2)
            << OrderSceneLine(scene);
        return;
    }
    EXPECT_LE(scene.waited, FEW_FRAMES) << OrderSceneLine(scene);
    EXPECT_EQ(scene.on_spot, scene.members) << OrderSceneLine(scene);
    EXPECT_EQ(static_cast<int>(scene.routes.size()), scene.members) << scene.name;
}

TEST(OrderScenesTest, EveryMemberSetsOffSoonEndsOnItsSpotAndKeepsOffRockBuildingsAndOthers) {
    for (const std::string& name : OrderSceneNames()) {
        OrderScene scene;
        ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), name, &scene))
            << name << " (the build's staged data?)";
        EXPECT_GE(scene.members, name == "one-cell-pass" ? 1 : 4) << name;
        ExpectSound(scene);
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
    EXPECT_EQ(normal.blocked_unit_frames, 0);
}

// Four harvesters on one field, 200 pixels from their command centre, bring in what four working harvesters
// do in three minutes: each of them some six loads of 250 (a load takes 400 frames of mining and the way
// there and back some 300 more).
TEST(OrderScenesTest, FourHarvestersOnOneFieldAllWork) {
    OrderScene scene;
    ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), "four-harvesters", &scene));
    EXPECT_EQ(scene.members, 4);
    EXPECT_GE(scene.delivered, 4 * 6 * 250) << OrderSceneLine(scene);
}

// Mission 1's army sent north-east, then back south-west through the base and past its power plant: the
// second order's members end on their spots too, none in a building or on another.
TEST(OrderScenesTest, AnArmySentOnAndBackPastTheBaseEndsOnItsSpots) {
    OrderSceneSpec there_and_back("there-and-back", SCENE_MISSION1);
    there_and_back.before_tap = {295, 405};
    there_and_back.before_frames = 600;
    there_and_back.tap = {160, 600};
    OrderScene scene;
    ASSERT_TRUE(PlayOrderScene(StagedDataFolder(), there_and_back, &scene));
    EXPECT_EQ(scene.members, 8);
    ExpectSound(scene);
}

} // namespace
