// The entity index against the list walk it stands in for: random crowds of every kind of entity (units and
// flyers of both sides, buildings, fields, effects, projectiles), with sizes from none to a building's and
// places on bucket edges and outside the world, probed by the step and place tests and the free-spot search
// with the index armed and not; the same crowds played for frames both ways; and the list order the index
// keeps through insertions at every layer and deletions anywhere.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/world/movement/movement.h"
#include "game/world/movement/passability.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/sim/entity_index.h"
#include "game/world/tests/world_fixture.h"

namespace {

class EntityIndexTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        types_[T_WRECK].layerpos = LAYER_LOWER;
        types_[R0MISSILE].layerpos = LAYER_HIGHER;
        types_[R0EXPLOSION0].layerpos = LAYER_HIGHER;
        types_[T_FLYER].layerpos = LAYER_HIGHER;
        types_[R0MINERAL].layerpos = LAYER_LOWER;
        types_[T_REFINERY].layerpos = LAYER_LOWER;
        types_[T_FACTORY].layerpos = LAYER_LOWER;
        types_[T_TURRET].layerpos = LAYER_LOWER;
    }
    void TearDown() override {
        entity_index_enabled = true;
        WorldTest::TearDown();
    }

    // A crowd of `n` from the seed; the same seed gives the same crowd (the game's random numbers too).
    void Crowd(uint32_t seed, int n) {
        ResetEntityStore();
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        GameSeedRandom(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        static const int kinds[] = {T_TANK,    T_TANK,    T_FLYER,      T_HARVESTER, T_TURRET, T_REFINERY,
                                    T_FACTORY, R0MINERAL, R0EXPLOSION0, R0MISSILE,   T_LASER,  R0MUTATING};
        std::vector<Entity*> made;
        for (int k = 0; k < n; ++k) {
            const int type = kinds[pick(sizeof kinds / sizeof kinds[0])];
            // Clustered near a few points (so boxes overlap and fights start), some on the 32-pixel bucket
            // edges, a few outside the world.
            int x = 100 + 200 * pick(4) + pick(120) - 60, y = 100 + 200 * pick(4) + pick(120) - 60;
            if (k % 7 == 0) x = 32 * pick(33) - pick(2), y = 32 * pick(33) - pick(2);
            const uint32_t id = type == R0MINERAL || type == R0EXPLOSION0 ? NEUTRAL_ID
                                : type == R0MISSILE                       ? PROJECTILE_ID
                                : pick(2)                                 ? TakeFriendlyId()
                                                                          : TakeEnemyId();
            Entity* e = CreateEntity(&mission.entity_list, type, x, y, id, 0);
            ASSERT_NE(e, nullptr);
            if (k % 11 == 0) e->x = -40 + pick(1100), e->y = pick(2) ? -30 : 1040; // past the world's edge
            e->size = e->isbuilding ? 8 + pick(20) : pick(9);
            e->hit_points = e->max_hit_points = 20 + pick(200);
            if (e->cangather) {
                e->harvesting = static_cast<uint8_t>(pick(2));
                e->harvest_x = e->harvesting ? x + pick(30) : -1;
                e->harvest_y = y;
                e->load = pick(300);
            }
            if (e->isbuilding && pick(3) == 0) e->hit_points /= 2; // for the repairs
            if (type == R0MUTATING) {
                e->produce_type = T_TURRET;
                e->max_hit_points = e->hit_points + pick(3); // completes within the frames played
            }
            made.push_back(e);
        }
        // Targets already held, some of ids that several entities share or none has.
        for (Entity* e : made) {
            if (!(e->canattack || e->id == PROJECTILE_ID) || pick(3) != 0) continue;
            const Entity* t = made[static_cast<size_t>(pick(static_cast<int>(made.size())))];
            e->target_id = pick(5) == 0 ? 64000 : t->id;
            e->hold_target = static_cast<uint8_t>(pick(2));
        }
        for (Entity* e : made)
            if (!e->isbuilding && pick(2)) OrderMove(e->x + pick(200) - 100, e->y + pick(200) - 100, e);
    }

    // What a frame of the crowd leaves: every entity's fields that the tests and the combat visit decide.
    static std::vector<int64_t> State() {
        std::vector<int64_t> s;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            for (int64_t v : {int64_t{e->x}, int64_t{e->y}, int64_t{e->waypoint_x}, int64_t{e->waypoint_y},
                              int64_t{e->hit_points}, int64_t{e->target_id}, int64_t{e->hold_target},
                              int64_t{e->load}, int64_t{e->weapon_timer}, int64_t{e->repair_timer},
                              int64_t{e->id}, int64_t{e->type}, int64_t{e->stuck_frames}})
                s.push_back(v);
        s.push_back(mission.player_account.amount);
        s.push_back(mission.enemy_account.amount);
        return s;
    }
};

TEST_F(EntityIndexTest, StepAndPlaceTestsAndFreeSpotsAnswerAsTheListWalk) {
    int differences = 0, blocked = 0, probes = 0, moved_spots = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Crowd(seed, 60 * static_cast<int>(seed));
        std::vector<uint32_t> ids = {NEUTRAL_ID, PROJECTILE_ID, 12345};
        for (const Entity* e = mission.entity_list; e; e = e->next) ids.push_back(e->id);
        std::mt19937 rng(seed * 77);
        for (int k = 0; k < 3000; ++k) {
            const int x = static_cast<int>(rng() % 1160) - 70, y = static_cast<int>(rng() % 1160) - 70;
            const uint32_t id = ids[rng() % ids.size()], other = ids[rng() % ids.size()];
            const bool flying = rng() % 3 == 0;
            const bool spots = k % 10 == 0;
            int plain[11], indexed[11];
            for (int armed = 0; armed < 2; ++armed) {
                int* r = armed ? indexed : plain;
                std::unique_ptr<IndexScope> scope(armed ? new IndexScope : nullptr);
                ASSERT_EQ(IndexArmed(), armed == 1);
                r[0] = IsPathStepFree(x, y, id, MoverOf(flying));
                r[1] = IsPathStepUnclaimed(x, y, id, MoverOf(flying));
                r[2] = IsSpotFree(x, y, id, MoverOf(flying));
                r[3] = IsClearOfBuildings(x, y);
                r[4] = IsSpotFree(x & ~15, y & ~15, id, Mover::GROUND);
                // The nearest free spot for one id, then for another from the same point (which the index
                // may answer from the first scan).
                int fx = x, fy = y, gx = x, gy = y;
                if (spots) {
                    FindFreeSpot(&fx, &fy, id);
                    FindFreeSpot(&gx, &gy, other);
                }
                r[5] = fx, r[6] = fy, r[7] = gx, r[8] = gy;
                // Where a produced building may come up.
                r[9] = IsBuildingSpotClear(x, y, 8 + static_cast<int>(k % 3) * 8);
                r[10] = IsBuildingSpotClear(x & ~15, y & ~15, 20);
            }
            for (int t = 0; t < 11; ++t) differences += plain[t] != indexed[t];
            for (int t = 0; t < 5; ++t) blocked += !plain[t];
            moved_spots += plain[5] != x || plain[6] != y;
            probes += 5;
        }
    }
    EXPECT_EQ(differences, 0);
    // Both answers are common, and spots were searched for, so the probes test something.
    EXPECT_GT(blocked, probes / 10);
    EXPECT_LT(blocked, probes * 9 / 10);
    EXPECT_GT(moved_spots, 100);
}

TEST_F(EntityIndexTest, CrowdsPlayTheSameFramesWithAndWithoutTheIndex) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::vector<std::vector<int64_t>> frames[2];
        for (int armed = 0; armed < 2; ++armed) {
            entity_index_enabled = armed == 1;
            Crowd(seed, 150);
            for (int f = 0; f < 40; ++f) {
                UpdateEntities();
                frames[armed].push_back(State());
            }
            // The crowd fought: targets held, missiles in the air.
            int targets = 0, projectiles = 0;
            for (const Entity* e = mission.entity_list; e; e = e->next) {
                targets += e->target_id != 0;
                projectiles += e->id == PROJECTILE_ID;
            }
            EXPECT_GT(targets, 20);
            EXPECT_GT(projectiles, 10);
        }
        for (size_t f = 0; f < frames[0].size(); ++f)
            ASSERT_EQ(frames[0][f], frames[1][f]) << "seed " << seed << ", after frame " << f + 1;
    }
}

TEST_F(EntityIndexTest, ListOrderHoldsThroughInsertionsAtEveryLayerAndDeletions) {
    const IndexScope scope;
    std::mt19937 rng(5);
    // Layers LOWER (head), MIDDLE (after the head's run of LOWER ones, the same place every time, so the
    // labels there run out and are renewed) and HIGHER (tail), and deletions anywhere, the tail included.
    static const int kinds[] = {T_WRECK, T_TANK, T_TANK, T_TANK, R0MISSILE};
    for (int k = 0; k < 3000; ++k) {
        if (mission.entity_list && rng() % 4 == 0) {
            int n = 0;
            for (const Entity* e = mission.entity_list; e; e = e->next) ++n;
            Entity* gone = mission.entity_list;
            for (int skip = static_cast<int>(rng() % static_cast<uint32_t>(n)); skip > 0; --skip)
                gone = gone->next;
            DeleteEntity(&mission.entity_list, gone);
        } else {
            CreateEntity(&mission.entity_list, kinds[rng() % 5], static_cast<int>(rng() % 1024),
                         static_cast<int>(rng() % 1024), TakeFriendlyId(), 0);
        }
        ASSERT_TRUE(IndexMatchesList()) << "after step " << k;
    }
    for (const Entity* e = mission.entity_list; e && e->next; e = e->next)
        ASSERT_TRUE(IndexBefore(e, e->next));
    // Emptied and refilled within the scope.
    ResetEntityStore();
    EXPECT_TRUE(IndexMatchesList());
    Make(T_TANK, 100, 100, 1);
    EXPECT_EQ(IndexTail(), mission.entity_list);
    EXPECT_TRUE(IndexMatchesList());
}

TEST_F(EntityIndexTest, TheIdTableKnowsOnlyIdsThatOneEntityHas) {
    const IndexScope scope;
    Entity* a = Make(T_TANK, 100, 100, 7);
    Make(R0EXPLOSION0, 100, 100, NEUTRAL_ID);
    bool known = false;
    EXPECT_EQ(IndexEntityWithId(7, &known), a);
    EXPECT_TRUE(known);
    EXPECT_EQ(IndexEntityWithId(8, &known), nullptr);
    EXPECT_TRUE(known);
    // Ids that many share, or past the table, are the list's to answer.
    IndexEntityWithId(NEUTRAL_ID, &known);
    EXPECT_FALSE(known);
    IndexEntityWithId(PROJECTILE_ID, &known);
    EXPECT_FALSE(known);
    IndexEntityWithId(70000, &known);
    EXPECT_FALSE(known);
    // A finished site and its building share an id until the site goes.
    Entity* b = Make(T_TURRET, 300, 300, 7);
    EXPECT_EQ(IndexEntityWithId(7, &known), nullptr);
    EXPECT_FALSE(known);
    DeleteEntity(&mission.entity_list, a);
    EXPECT_EQ(IndexEntityWithId(7, &known), nullptr);
    EXPECT_FALSE(known);
    // The next build knows it again.
    const IndexScope nested; // no new build inside the outer scope
    EXPECT_FALSE((IndexEntityWithId(7, &known), known));
    b->id = 9;
    IndexMoved(b);
    EXPECT_EQ(IndexEntityWithId(9, &known), b);
    EXPECT_TRUE(known);
    EXPECT_TRUE(IndexMatchesList());
}

} // namespace
