// Whole frames on the demo's second mission, with the demo type file, while the player does nothing: the
// enemy gathers (its Tessarin rises at its refinery), produces units and attacks (the player's entities take
// damage). The mission's maps are those the build made with tessarin-map. The thresholds are what the mission
// makes certain within the frames run, not exact counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/world/rules/enemy_ai.h"
#include "game/world/state/game_random.h"
#include "game/world/state/reconstruct.h"
#include "game/world/tests/flow_fixture.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/tests/panel_fixture.h"
#include "game/world/view/tests/staged_data.h"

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

class GameFrameDemoTest : public WorldScreenRuntimeTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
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
        char error[256];
        ASSERT_TRUE(ParseEntityTypes(units.data(), units.size(), error, sizeof error)) << error;
        // The mission's data from the source tree, its maps as the build made them.
        WriteFile("\\main\\missions\\mission2\\data.txt", SourceBytes("main/missions/mission2/data.txt"));
        for (const char* file : {"heightmap.tga", "texture.tga", "occupancy.tga"}) {
            const std::vector<uint8_t> bytes =
                HostBytes(StagedDataFolder() + "/main/missions/mission2/" + file);
            if (bytes.empty()) GTEST_SKIP() << "the build has not made mission 2's maps yet: " << file;
            WriteFile(std::string("\\main\\missions\\mission2\\") + file, bytes);
        }
        ASSERT_TRUE(LoadMission("\\main\\missions\\mission2", true));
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

} // namespace
