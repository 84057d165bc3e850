// A long game replayed headless from a seed with recorded input: the demo's second mission as the build
// made it (types, pictures and maps of build/tessarin-data), an army on each side, the player's harvesters,
// factory, rally point and attack orders given by stylus taps at fixed frames, the enemy AI left to gather,
// produce and send its waves. A hash of the whole world (every entity field with its paths and queue, the
// accounts, grids, fog, AI record and counters) is taken every 100 frames and compared with the hashes in
// world_replay_hashes.txt, so a change meant to keep the game's results (a faster search, another store)
// is shown to keep them. The same game is also played with every test walking the entity list instead of
// asking the entity index, and the two must agree after every frame, also after a re-recording. A change of
// the game's behaviour or of the demo data changes the recorded hashes on purpose:
// WORLD_REPLAY_RECORD=1 writes the file afresh from the run; WORLD_REPLAY_TRACE=1 prints the state of
// play every 100 frames (for checking that a re-recorded replay still fights, produces and lasts), and
// DUMP_DIR=folder writes the screen every 250 frames as a PNG (the view is where the last order went).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/world/movement/passability.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/sim/entity_index.h"
#include "game/world/state/game_random.h"
#include "game/world/tests/flow_fixture.h"
#include "game/world/tests/world_hash.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/tests/panel_fixture.h"
#include "game/world/view/tests/staged_data.h"
#include "tests/sanitized_build.h"
#include "tests/screen_png.h"

namespace {

// Under the sanitizers the game runs ten times slower: the first third of the replay (two waves, the first
// fights and products) is played and compared there.
constexpr int REPLAY_FRAMES = SANITIZED_BUILD ? 1000 : 3000;
constexpr int FULL_REPLAY_FRAMES = 3000;
constexpr int HASH_EVERY = 100;
constexpr char MISSION[] = "\\main\\missions\\mission2";

std::string HashFile() {
    return std::string(std::getenv("SOURCE_DIR")) + "/game/world/view/tests/world_replay_hashes.txt";
}

// One stylus order of the recorded input: at `frame` the player's entities of the listed types (of every
// type when none is listed) are selected and a double tap is made at the world point.
struct Order {
    int frame;
    std::vector<const char*> types;
    int x, y;
};

class WorldReplayTest : public WorldScreenRuntimeTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        const std::string staged = StagedDataFolder() + "/main";
        ASSERT_EQ(access((staged + "/missions/mission2/occupancy.tga").c_str(), R_OK), 0)
            << "the build's staged data is missing: " << staged;
        // The demo's main folder as the build staged it; saves and the registry go to the test's folder.
        ASSERT_EQ(symlink(staged.c_str(), (folder_ + "/main").c_str()), 0);
        // Pictures of the same names that earlier tests of the process cached are not these: the replay
        // loads its own, into a cache of its own that outlives the test (images keep pointing into it).
        outer_cache_ = TakeImageCache();
        ASSERT_TRUE(LoadEntityTypes());
        LoadPanelImages();
        CreateMissionSurfaces();
    }
    void TearDown() override {
        ResetMissionState();
        FreeEntityTypes();
        QueueClear(&queue_);
        flow.script_queue = nullptr;
        flow.game_state = STATE_IDLE;
        entity_index_enabled = true;
        static auto* kept = new std::vector<ImageCacheList>; // the images point into them
        kept->push_back(TakeImageCache());
        RestoreImageCache(outer_cache_);
        WorldScreenRuntimeTest::TearDown();
    }

    Entity* Add(const char* type_name, int x, int y, bool enemy) {
        const int type = FindEntityType(type_name);
        EXPECT_GE(type, 0) << type_name;
        if (type < 0) return nullptr;
        FindFreeSpot(&x, &y, 0);
        const uint32_t id = enemy ? TakeEnemyId() : TakeFriendlyId();
        return CreateEntity(&mission.entity_list, type, x, y, id,
                            enemy ? ATTACK_MODE_DEFENDING : ATTACK_MODE_NONE);
    }

    // 1. The game as a fresh mission start leaves it, with the armies added.
    void StartGame() {
        PlatformSetTickCount(1000000);
        flow.script_queue = &queue_;
        QueueClear(&queue_);
        mission.smoke_counter = 0;
        view.rally_cross = {-1, -1};
        run.settings = GameSettings{1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0};
        GameSeedRandom(33);
        ASSERT_TRUE(LoadMission(MISSION, MissionRead::WHOLE));
        // The player's army south of the middle ford, the enemy's reserve by its base (it waits there in
        // the defending mode until the AI sends it as a wave).
        static const char* const player_types[] = {"TROOPER", "TROOPER", "TANK", "TROOPER", "GUNSHIP"};
        static const char* const enemy_types[] = {"ETROOPER", "ETANK", "ETROOPER", "ETROOPER", "EGUNSHIP"};
        for (int k = 0; k < 45; ++k) {
            Add(player_types[k % 5], 260 + (k % 9) * 16, 560 + (k / 9) * 16, false);
            Add(enemy_types[k % 5], 600 + (k % 9) * 16, 300 + (k / 9) * 16, true);
        }
        mission.player_account.amount = 20000;
        flow.game_state = STATE_PLAYING;
    }

    static uint32_t Pen(int x, int y) { return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x); }

    // Selects the player's entities of the types and double-taps the world point (the camera centred on
    // it), all before the next frame applies it.
    void GiveOrder(const Order& order) {
        view.selected_count = 0;
        for (Entity* e = mission.entity_list; e; e = e->next) {
            bool pick =
                e->id > NEUTRAL_ID && e->id < PROJECTILE_ID && e->hit_points > 0 && order.types.empty();
            for (const char* name : order.types)
                pick = pick || (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID && e->hit_points > 0 &&
                                e->type == FindEntityType(name));
            e->selected = pick;
            view.selected_count += pick;
        }
        view.camera_x = std::min(std::max(order.x - 120, 0), CAMERA_MAX_X);
        view.camera_y = std::min(std::max(order.y - 110, 0), CAMERA_MAX_Y);
        const int px = order.x - view.camera_x, py = order.y - view.camera_y;
        for (int tap = 0; tap < 2; ++tap) {
            PlatformAdvanceClock(5);
            GamePenDown(Pen(px, py));
            PlatformAdvanceClock(5);
            GamePenUp(Pen(px, py));
        }
    }

    // The factory's queue topped up with troopers.
    void QueueTroopers() {
        const int factory = FindEntityType("FACTORY"), trooper = FindEntityType("TROOPER");
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (e->type == factory && e->id < PROJECTILE_ID && e->production)
                while (EnqueueProduction(e->production, trooper, 0)) {
                }
    }

    // 2. The replay: the hash of every frame.
    std::vector<uint64_t> Play(int* deaths, int* products) {
        StartGame();
        const std::vector<Order> orders = {
            {10, {"HARVESTER"}, 340, 790},                    // harvest the field by the base
            {20, {"FACTORY"}, 250, 700},                      // the factory's rally point
            {200, {"TROOPER", "TANK", "GUNSHIP"}, 380, 420},  // the army to the middle ford
            {700, {"TROOPER", "TANK", "GUNSHIP"}, 260, 650},  // back to meet the wave at the base
            {1500, {"TROOPER", "TANK", "GUNSHIP"}, 640, 280}, // onto the enemy's turret
            {2200, {"TROOPER", "TANK", "GUNSHIP"}, 680, 215}, // onto the enemy's factory
            {2700, {}, 300, 640},                             // everyone back home
        };
        std::vector<uint64_t> hashes;
        size_t next_order = 0;
        uint32_t highest_id = mission.next_friendly_id;
        int alive = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            alive += e->id != NEUTRAL_ID && e->id != PROJECTILE_ID;
        *deaths = *products = 0;
        for (int frame = 0; frame < REPLAY_FRAMES && flow.game_state == STATE_PLAYING; ++frame) {
            if (frame % 500 == 30) QueueTroopers();
            if (next_order < orders.size() && orders[next_order].frame == frame)
                GiveOrder(orders[next_order++]);
            PlatformAdvanceClock(30);
            const int before = alive;
            RunGameFrame();
            alive = 0;
            for (const Entity* e = mission.entity_list; e; e = e->next)
                alive += e->id != NEUTRAL_ID && e->id != PROJECTILE_ID;
            if (mission.next_friendly_id > highest_id) {
                *products += static_cast<int>(mission.next_friendly_id - highest_id);
                highest_id = mission.next_friendly_id;
            }
            *deaths += std::max(0, before - alive);
            hashes.push_back(HashWorld());
            if (frame % 250 == 249 && main_screen)
                DumpRgb565Png(main_screen->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT,
                              "replay-" + std::to_string(frame + 1) +
                                  (entity_index_enabled ? "" : "-walked"));
            if (std::getenv("WORLD_REPLAY_TRACE") && frame % 100 == 0) {
                int pu = 0, eu = 0, ph = 0, eh = 0;
                for (const Entity* e = mission.entity_list; e; e = e->next) {
                    if (e->id > 0 && e->id < PROJECTILE_ID) {
                        ++pu;
                        if (e->isbuilding) ph += e->hit_points;
                    }
                    if (e->id > PROJECTILE_ID) {
                        ++eu;
                        if (e->isbuilding) eh += e->hit_points;
                    }
                }
                std::printf("%5d: player %d (%d), enemy %d (%d), n %d\n", frame, pu, ph, eu, eh, alive);
            }
        }
        return hashes;
    }

    ScriptQueue queue_{nullptr};
    ImageCacheList outer_cache_ = {nullptr, nullptr};
};

TEST_F(WorldReplayTest, ALongGameKeepsItsRecordedHashesAndMatchesTheListWalkEveryFrame) {
    // 1. The reference: every test walks the entity list.
    int deaths = 0, products = 0;
    entity_index_enabled = false;
    const std::vector<uint64_t> walked = Play(&deaths, &products);
    entity_index_enabled = true;
    // 2. The game as it plays, with the entity index.
    const std::vector<uint64_t> hashes = Play(&deaths, &products);
    std::printf("%zu frames, %d deaths, %d produced, %s\n", hashes.size(), deaths, products,
                queue_.head && queue_.head->text ? queue_.head->text : "-");
    // The replay is worth its frames: it fights, produces and lasts.
    ASSERT_EQ(hashes.size(), static_cast<size_t>(REPLAY_FRAMES));
    EXPECT_GE(deaths, REPLAY_FRAMES / 100);
    EXPECT_GE(products, REPLAY_FRAMES / 600);
    // 3. The same world after every frame, whatever the recorded hashes say.
    ASSERT_EQ(walked.size(), hashes.size());
    const size_t parted = std::mismatch(walked.begin(), walked.end(), hashes.begin()).first - walked.begin();
    ASSERT_EQ(parted, walked.size()) << "the index and the list walk part after frame " << parted + 1;

    // 4. The recorded hashes.
    if (const char* record = std::getenv("WORLD_REPLAY_RECORD"); record && *record == '1') {
        if (REPLAY_FRAMES != FULL_REPLAY_FRAMES)
            GTEST_SKIP() << "a sanitized build plays a part only: record from a Release build";
        FILE* f = std::fopen(HashFile().c_str(), "w");
        ASSERT_NE(f, nullptr) << HashFile();
        for (int frame = HASH_EVERY - 1; frame < FULL_REPLAY_FRAMES; frame += HASH_EVERY)
            std::fprintf(f, "%d %016" PRIx64 "\n", frame + 1, hashes[static_cast<size_t>(frame)]);
        ASSERT_EQ(std::fclose(f), 0);
        GTEST_SKIP() << "recorded " << HashFile();
    }
    FILE* f = std::fopen(HashFile().c_str(), "r");
    ASSERT_NE(f, nullptr) << HashFile() << " is missing (WORLD_REPLAY_RECORD=1 writes it)";
    int frame = 0, compared = 0;
    uint64_t recorded = 0;
    while (std::fscanf(f, "%d %" SCNx64, &frame, &recorded) == 2) {
        ASSERT_GE(frame, 1);
        if (frame > REPLAY_FRAMES) break;
        EXPECT_EQ(hashes[static_cast<size_t>(frame - 1)], recorded)
            << "after frame " << frame << ": the game plays differently from the recording (the index agrees "
            << "with the list walk); a change of behaviour or of the demo data re-records with "
            << "WORLD_REPLAY_RECORD=1";
        ++compared;
    }
    std::fclose(f);
    EXPECT_EQ(compared, REPLAY_FRAMES / HASH_EVERY);
}

} // namespace
