// The enemy's record at start (with the random numbers seeded from the clock) and after a mission reset, its
// rebuild list, and construction sites: what a site takes from the builder type and from the building it
// becomes, its id and power, and clean failure.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/state/game_random.h"
#include "game/world/tests/map_fixture.h"
#include "platform/platform.h"

namespace {

using EnemyAiTest = MapTest;

TEST_F(EnemyAiTest, StartAndResetValues) {
    EnemyAi ai = {};
    InitEnemyAi(&ai);
    EXPECT_EQ(ai.attack_force_size, 8);
    EXPECT_EQ(ai.target_x, -1);
    EXPECT_EQ(ai.target_y, -1);
    EXPECT_EQ(ai.wanted_gatherers, 0);
    EXPECT_EQ(ai.build_period, 250);
    EXPECT_EQ(ai.defend_x, 0);
    EXPECT_EQ(ai.rebuild_list, nullptr);
    ai.unit_types[3] = 17;
    ai.wanted_gatherers = 3;
    ai.gatherer_type = 15;
    ai.command_type = 14;
    ai.gatherer_count = 5;
    ai.defend_x = 300;
    ai.attack_force_size = 32;
    ResetEnemyAi(&ai);
    EXPECT_EQ(ai.unit_types[3], 0);
    EXPECT_EQ(ai.wanted_gatherers, 8);
    EXPECT_EQ(ai.gatherer_type, 0);
    EXPECT_EQ(ai.command_type, 0);
    EXPECT_EQ(ai.attack_force_size, 8);
    EXPECT_EQ(ai.gatherer_count, 0); // counted afresh from the first tick
    EXPECT_EQ(ai.defend_x, 300);     // kept; the mission loader clears it
    mission.enemy_ai.defend_x = mission.enemy_ai.defend_y = 7;
    ClearDefendPoint();
    EXPECT_EQ(mission.enemy_ai.defend_x, -1);
    EXPECT_EQ(mission.enemy_ai.defend_y, -1);
}

// The program's start seeds the random numbers from the clock: two starts at other times draw other
// sequences, one at the same time the same.
TEST_F(EnemyAiTest, TheStartSeedsTheRandomNumbersFromTheClock) {
    auto draws_after_start_at = [](uint32_t ticks) {
        PlatformSetTickCount(ticks);
        EnemyAi ai = {};
        InitEnemyAi(&ai);
        std::vector<int> draws;
        for (int k = 0; k < 4; ++k) draws.push_back(GameRandom());
        return draws;
    };
    const std::vector<int> first = draws_after_start_at(123456);
    GameSeedRandom(123456);
    std::vector<int> seeded;
    for (int k = 0; k < 4; ++k) seeded.push_back(GameRandom());
    EXPECT_EQ(first, seeded);
    EXPECT_NE(draws_after_start_at(987654), first);
    EXPECT_EQ(draws_after_start_at(123456), first);
}

TEST_F(EnemyAiTest, RebuildEntriesGoToTheHeadAndResetEmptiesTheList) {
    AddRebuildEntry(FACTORY, 100, 200);
    AddRebuildEntry(RADAR, 300, 400);
    ASSERT_NE(mission.enemy_ai.rebuild_list, nullptr);
    EXPECT_EQ(mission.enemy_ai.rebuild_list->type, RADAR);
    EXPECT_EQ(mission.enemy_ai.rebuild_list->attempts, 0);
    ASSERT_NE(mission.enemy_ai.rebuild_list->next, nullptr);
    EXPECT_EQ(mission.enemy_ai.rebuild_list->next->x, 100);
    EXPECT_EQ(mission.enemy_ai.rebuild_list->next->next, nullptr);
    ResetEnemyAi(&mission.enemy_ai);
    EXPECT_EQ(mission.enemy_ai.rebuild_list, nullptr);
}

TEST_F(EnemyAiTest, ASiteIsTheBuilderTypeTurnedIntoTheBuildingsSite) {
    mission.enemy_ai.gatherer_type = GATHERER;
    Entity* site = PlaceConstructionSite(FACTORY, 300, 310);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->id, 65000u);
    EXPECT_EQ(mission.next_enemy_id, 64999u);
    EXPECT_EQ(site->type, R0MUTATING);
    EXPECT_EQ(site->produce_type, FACTORY);
    EXPECT_EQ(site->isbuilding, 1);
    EXPECT_EQ(site->hit_points, 1);
    EXPECT_EQ(site->max_hit_points, 500); // the building's resource
    EXPECT_EQ(site->x, 300);
    EXPECT_EQ(site->y, 310);
    EXPECT_EQ(site->waypoint_x, 300);
    EXPECT_EQ(site->waypoint_y, 310);
    EXPECT_EQ(site->cangather, 1); // the rest is the builder type's
    EXPECT_EQ(site->speed, 2);
    EXPECT_EQ(site->size, 5);
    // Its power is the site type's, so removing it as a site leaves the balance as it was before.
    EXPECT_EQ(mission.enemy_account.power, types_[R0MUTATING].powerdrain);
    EXPECT_EQ(mission.player_account.power, 0);
}

TEST_F(EnemyAiTest, NoSiteWhenTheEnemysIdsAreUsedUpOrTypesAreMissing) {
    mission.enemy_ai.gatherer_type = GATHERER;
    mission.next_enemy_id = PROJECTILE_ID;
    EXPECT_EQ(PlaceConstructionSite(FACTORY, 300, 300), nullptr);
    EXPECT_EQ(mission.next_enemy_id, PROJECTILE_ID);
    EXPECT_EQ(mission.entity_list, nullptr);
    mission.next_enemy_id = FIRST_ENEMY_ID;
    EXPECT_EQ(PlaceConstructionSite(TEST_TYPES, 300, 300), nullptr);
    mission.enemy_ai.gatherer_type = -1;
    EXPECT_EQ(PlaceConstructionSite(FACTORY, 300, 300), nullptr);
    EXPECT_EQ(mission.next_enemy_id, FIRST_ENEMY_ID);
    EXPECT_EQ(mission.entity_list, nullptr);
    EXPECT_EQ(mission.enemy_account.power, 0);
}

} // namespace
