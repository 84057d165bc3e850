// Whole frames on the demo's second mission, with the demo type file. While the player does nothing the
// enemy gathers (its Tessarin rises at its refinery), produces units and attacks (the player's entities take
// damage). With the shipped type file and the art the build made, every unit a building builds comes out of
// it and leaves for the rally point: what a new unit type must do in play. The mission's maps are those the
// build made with tessarin-map. The thresholds are what the mission makes certain within the frames run, not
// exact counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/world/rules/enemy_ai.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_random.h"
#include "game/world/state/reconstruct.h"
#include "game/world/tests/flow_fixture.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/tests/panel_fixture.h"
#include "game/world/view/tests/staged_data.h"
#include "tests/folder_entries.h"

namespace {

std::vector<uint8_t> HostBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

std::vector<uint8_t> SourceBytes(const std::string& relative) {
    return HostBytes(std::string(std::getenv("SOURCE_DIR")) + "/data/tessarin/" + relative);
}

// How the types are read: the type file alone, or loaded with the sprites and icons the build made.
enum class TypePictures { NONE, STAGED };

class DemoMissionTest : public WorldScreenRuntimeTest {
protected:
    void SetUpMission(TypePictures pictures) {
        PlatformSetTickCount(1000000);
        flow.script_queue = &queue_;
        Reconstruct(view);
        RestartPanelAnimation();
        run.settings = GameSettings{1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0};
        GameSeedRandom(22);
        WritePanelPictures(
            [this](const std::string& name, const std::vector<uint8_t>& bytes) { WriteFile(name, bytes); });
        WriteFile("\\main\\menu\\main.back.bbp", SolidPicture(240, 320, {0x0000}, 0x0000));
        LoadPanelImages();
        CreateMissionSurfaces();
        const std::vector<uint8_t> units = SourceBytes("main/entity/units.txt");
        ASSERT_FALSE(units.empty());
        if (pictures == TypePictures::STAGED) {
            if (folder_entries::FolderEntries(StagedDataFolder() + "/main/entity").empty())
                GTEST_SKIP() << "the build has not made the art yet";
            WriteFile(TYPE_FILE_NAME, units);
            for (const char* folder : {"entity", "icons"})
                for (const std::string& name :
                     folder_entries::FolderEntries(StagedDataFolder() + "/main/" + folder))
                    WriteFile(std::string("\\main\\") + folder + "\\" + name,
                              HostBytes(StagedDataFolder() + "/main/" + folder + "/" + name));
            ASSERT_TRUE(LoadEntityTypes());
        } else {
            char error[256];
            ASSERT_TRUE(ParseEntityTypes(units.data(), units.size(), error, sizeof error)) << error;
        }
        // The mission's data from the source tree, its maps as the build made them.
        WriteFile("\\main\\missions\\mission2\\data.txt", SourceBytes("main/missions/mission2/data.txt"));
        for (const char* file : {"heightmap.tga", "texture.tga", "occupancy.tga"}) {
            const std::vector<uint8_t> bytes =
                HostBytes(StagedDataFolder() + "/main/missions/mission2/" + file);
            if (bytes.empty()) GTEST_SKIP() << "the build has not made mission 2's maps yet: " << file;
            WriteFile(std::string("\\main\\missions\\mission2\\") + file, bytes);
        }
        ASSERT_TRUE(LoadMission("\\main\\missions\\mission2", MissionRead::WHOLE));
        flow.game_state = STATE_PLAYING;
    }
    void TearDown() override {
        ResetMissionState();
        FreeEntityTypes();
        QueueClear(&queue_);
        flow.script_queue = nullptr;
        flow.game_state = STATE_IDLE;
        WorldScreenRuntimeTest::TearDown();
    }
    ScriptQueue queue_{nullptr};
};

class GameFrameDemoTest : public DemoMissionTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        SetUpMission(TypePictures::NONE);
    }
};

class ShippedUnitsTest : public DemoMissionTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        SetUpMission(TypePictures::STAGED);
    }
};

TEST_F(GameFrameDemoTest, TheEnemyGathersProducesAndAttacksAnIdlePlayer) {
    std::set<uint32_t> first_enemies;
    int player_health = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (IsEnemyId(e->id)) first_enemies.insert(e->id);
        if (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID) player_health += e->hit_points;
    }
    int gathered = 0, produced = 0, frames = 0;
    int last_amount = mission.enemy_account.amount;
    std::set<uint32_t> seen;
    // The mission gives a newcomer some minutes before the first wave: up to eight minutes are played, and
    // the play stops once all three have been seen.
    const int FRAMES = 16000;
    int health_now = player_health;
    for (; frames < FRAMES && flow.game_state == STATE_PLAYING; ++frames) {
        PlatformAdvanceClock(30);
        RunGameFrame();
        if (mission.enemy_account.amount > last_amount)
            gathered += mission.enemy_account.amount - last_amount;
        last_amount = mission.enemy_account.amount;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (IsEnemyId(e->id) && !first_enemies.count(e->id) && !e->isbuilding && e->type != R0MUTATING &&
                seen.insert(e->id).second)
                ++produced;
        health_now = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID) health_now += e->hit_points;
        if (gathered >= 500 && produced >= 4 && health_now < player_health) break;
    }
    std::printf("%d frames: gathered %d, produced %d, player health %d -> %d\n", frames, gathered, produced,
                player_health, health_now);
    EXPECT_GE(gathered, 500);
    EXPECT_GE(produced, 4);
    EXPECT_LT(health_now, player_health);
    // Should the play have gone on to the end, the player lost its base, and the mission ends as lost.
    if (flow.game_state != STATE_PLAYING) {
        ASSERT_NE(queue_.head, nullptr);
        EXPECT_STREQ(queue_.head->text, "mission failed");
        EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    }
}

// Each building type that builds units, one at a time on the player's base with a rally point beside it:
// every unit of its build list, queued in turn, comes out within its build time (its hit points in frames)
// with its full hit points and a sprite of eight facings, and a moving one sets off toward the rally point.
TEST_F(ShippedUnitsTest, EveryUnitABuildingBuildsComesOutAndLeavesForTheRallyPoint) {
    constexpr int SITE_X = 120, SITE_Y = 800, RALLY_X = 250, RALLY_Y = 760;
    int produced = 0;
    for (int b = 0; b < ENTITY_TYPE_SLOTS; ++b) {
        const EntityType* building = TypeAt(b);
        if (!building || !building->isbuilding || !building->canbuild) continue;
        Entity* factory = CreateEntity(&mission.entity_list, b, SITE_X, SITE_Y, TakeFriendlyId(), 0);
        ASSERT_NE(factory, nullptr) << building->list_name;
        ASSERT_NE(factory->production, nullptr) << building->list_name;
        factory->rally_x = RALLY_X;
        factory->rally_y = RALLY_Y;
        for (const BuildListNode* n = building->buildlist; n; n = n->next) {
            const EntityType* unit = TypeAt(n->type);
            if (!unit || unit->isbuilding || n->type == UPGRADEHEALTH || n->type == UPGRADEAIR ||
                n->type == UPGRADEGROUND)
                continue;
            const std::string scene = std::string(building->list_name) + " building " + unit->list_name;
            ASSERT_NE(unit->sprite, nullptr) << scene;
            EXPECT_EQ(unit->sprite->frames_held, 8 * unit->sprite->frame_count) << scene;
            std::set<uint32_t> before;
            for (const Entity* e = mission.entity_list; e; e = e->next) before.insert(e->id);
            ASSERT_TRUE(EnqueueProduction(factory->production, n->type, 0)) << scene;
            const Entity* product = nullptr;
            int frames = 0;
            for (; !product && frames < unit->resource + 100; ++frames) {
                PlatformAdvanceClock(30);
                RunGameFrame();
                for (const Entity* e = mission.entity_list; e && !product; e = e->next)
                    if (e->type == n->type && IsPlayerId(e->id) && !before.count(e->id)) product = e;
            }
            ASSERT_NE(product, nullptr) << scene << ": nothing came out after " << frames << " frames";
            std::printf("%s built %s in %d frames\n", building->list_name, unit->list_name, frames);
            EXPECT_EQ(product->hit_points, product->max_hit_points) << scene;
            const uint32_t id = product->id;
            const int x = product->x, y = product->y;
            for (int k = 0; k < 60; ++k) {
                PlatformAdvanceClock(30);
                RunGameFrame();
            }
            product = FindEntityById(id);
            ASSERT_NE(product, nullptr) << scene << ": the unit was lost within 60 frames";
            if (unit->speed > 0) {
                const int before_distance = std::abs(x - RALLY_X) + std::abs(y - RALLY_Y);
                const int now = std::abs(product->x - RALLY_X) + std::abs(product->y - RALLY_Y);
                EXPECT_LT(now, before_distance) << scene << ": came out at (" << x << ", " << y
                                                << "), now at (" << product->x << ", " << product->y << ")";
            }
            ++produced;
        }
        ReleaseBuildingCells(factory);
        DeleteEntity(&mission.entity_list, factory);
    }
    EXPECT_GE(produced, 10);
}

} // namespace
