// Mission loading: the terrain steps on hand-made grids (heights, occupancy, columns that paint and hide),
// then a small mission folder written in the test (three TGA maps and a data.txt) loaded headless, with
// golden hashes of the pre-rendered world and the minimap and the grids checked against the maps; the
// refusals of damaged folders and the retry path when memory for the working pictures is short.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/runtime/tests/screen_fixture.h"
#include "game/world/mission/mission_file.h"
#include "game/world/mission/refused_line.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/map_pictures.h"
#include "game/world/tests/mission_folder_fixture.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/selection.h"
#include "game/world/view/terrain_render.h"

namespace {

// Ground colours: index i is a mix well below white.
uint32_t Ground(int i) {
    return static_cast<uint32_t>((40 + i % 7 * 20) << 16 | (90 + i % 5 * 25) << 8 | (30 + i % 3 * 40));
}

// A hill in the middle of a plain (grey levels are 4 x height), the ground in stripes, and a blocked band.
std::vector<uint8_t> HeightIndices() {
    std::vector<uint8_t> v(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int d = std::abs(x - 128) + std::abs(y - 128);
            v[y * 256 + x] = static_cast<uint8_t>(d < 40 ? 40 + (40 - d) * 5 : 40);
        }
    return v;
}

std::vector<uint8_t> TextureIndices() {
    std::vector<uint8_t> v(512 * 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) v[y * 512 + x] = static_cast<uint8_t>((x / 24 + y / 40) % 11);
    return v;
}

bool BlockedCell(int cx, int cy) {
    return cy == 30 && cx > 10; // a wall with a gap on the left
}

std::vector<uint8_t> OccupancyIndices() {
    std::vector<uint8_t> v(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) v[y * 64 + x] = BlockedCell(x, y) ? 0 : 255;
    return v;
}

const char MISSION[] = "\\main\\missions\\test";

const char DATA[] =
    "MISSIONBEGIN\nmappos\t600,500\nname\tTest run\nbriefing\tGo north.\\nMind the wall*\n"
    "MISSIONEND\nTECHLISTBEGIN\nitem\tTROOPER\nTECHLISTEND\nFRIENDLYRESOURCE\t800\n"
    "ENTITYBEGIN\ntype\tCOMMAND\nside\tFRIEND\npos\t200,600\ncondition\tLOSE\tDESTROY\nENTITYEND\n"
    "ENTITYBEGIN\ntype\tTANK\nside\tENEMY\npos\t700,200\ncondition\tWIN\tDESTROY\nENTITYEND\n"
    "EVENTSBEGIN\nevent(0,0,0,TIME,MESSAGE,Hold the bridge,10)\nEVENTSEND\nEND\n";

class MissionLoaderTest : public MissionFolderTest {
protected:
    void SetUp() override {
        MissionFolderTest::SetUp();
        WriteMaps(OccupancyIndices());
        WriteFile(std::string(MISSION) + "\\data.txt", Bytes(DATA));
        GameSeedRandom(2126);
    }
    void WriteMaps(const std::vector<uint8_t>& occupancy) {
        const std::string m = MISSION;
        WriteFile(m + "\\heightmap.tga", MapTga(256, 256, HeightIndices(), GreyColour));
        WriteFile(m + "\\texture.tga", MapTga(512, 512, TextureIndices(), Ground));
        WriteFile(m + "\\occupancy.tga", MapTga(64, 64, occupancy, GreyColour));
    }
};

TEST_F(MissionLoaderTest, ASmallMissionStandsOnItsTerrain) {
    ASSERT_TRUE(LoadMission(MISSION, MissionRead::WHOLE));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    // Grids against the maps: heights 4 x (grey >> 2), cells blocked where the picture is black, and the
    // command building's 3x3 cells taken.
    const std::vector<uint8_t> heights = HeightIndices();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(terrain.height_map[y][x], 4 * (heights[y * 256 + x] >> 2)) << x << "," << y;
    for (int cy = 0; cy < 64; ++cy)
        for (int cx = 0; cx < 64; ++cx) {
            const bool building = std::abs(cx - 200 / 16) <= 1 && std::abs(cy - 600 / 16) <= 1;
            const uint8_t want = BlockedCell(cx, cy) ? CELL_BLOCKED : building ? CELL_BUILDING : CELL_FREE;
            ASSERT_EQ(terrain.occupancy_grid[cy][cx], want) << cx << "," << cy;
        }
    // The world picture: everything painted, the minimap its cells' corners, both as the golden pictures.
    for (uint16_t p : terrain.world_image) ASSERT_NE(p, UNPAINTED);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(terrain.minimap_pixels[j * 64 + i], terrain.world_image[16 * j * 1024 + 16 * i]);
    EXPECT_EQ(HashPixels(terrain.world_image, WORLD_SIZE * WORLD_SIZE), 6383575465045220864ull);
    EXPECT_EQ(HashPixels(terrain.minimap_pixels, GRID_CELLS * GRID_CELLS), 9350189619958552106ull);
    EXPECT_EQ(HashPixels(&terrain.terrain_row_map[0][0], TEXEL_CELLS * TEXEL_CELLS), 17607439809909273904ull);
    // The hill throws a shadow towards +x: the texel right of the summit is darker than the one left of it.
    EXPECT_GT(terrain.shade_map[256][300], 0);
    EXPECT_EQ(terrain.shade_map[256][200], 0);
    // The mission itself.
    EXPECT_EQ(view.camera_x, 480);
    EXPECT_EQ(view.camera_y, 390);
    EXPECT_EQ(mission.player_account.amount, 800);
    EXPECT_EQ(types_[TROOPER].available, 1);
    ASSERT_NE(FindEntityById(1), nullptr);
    ASSERT_NE(FindEntityById(65000), nullptr);
    EXPECT_EQ(FindEntityById(1)->z, terrain.height_map[600 / 4][200 / 4] / 4);
    ASSERT_NE(mission.mission_events.head, nullptr);
    EXPECT_STREQ(mission.mission_events.head->message, "Hold the bridge");
    EXPECT_EQ(mission.mission_start_tick, GameTicks());
    EXPECT_EQ(world_view.GetPixels(), terrain.world_image);
    EXPECT_EQ(minimap_view.GetPixels(), terrain.minimap_pixels);
    EXPECT_EQ(main_screen->view_first_row, 0);
    EXPECT_EQ(main_screen->view_rows, SCREEN_HEIGHT);
    // The same folder and seed give the same world again; a new load leaves nothing of the last.
    const uint64_t first = HashPixels(terrain.world_image, WORLD_SIZE * WORLD_SIZE);
    FindEntityById(1)->hit_points = 3;
    GameSeedRandom(2126);
    ASSERT_TRUE(LoadMission(MISSION, MissionRead::WHOLE));
    EXPECT_EQ(HashPixels(terrain.world_image, WORLD_SIZE * WORLD_SIZE), first);
    EXPECT_EQ(FindEntityById(1)->hit_points, 100);
    EXPECT_EQ(FindEntityById(2), nullptr);
}

TEST_F(MissionLoaderTest, ASavedGameReadsOnlyTheBriefing) {
    ASSERT_TRUE(LoadMission(MISSION, MissionRead::BRIEFING_ONLY));
    EXPECT_STREQ(flow.mission_name, "Test run");
    EXPECT_STREQ(flow.mission_briefing, "Go north. \nMind the wall,");
    EXPECT_EQ(types_[TROOPER].available, 1);
    EXPECT_EQ(mission.entity_list, nullptr); // the save file brings the entities
    EXPECT_EQ(mission.mission_events.head, nullptr);
    EXPECT_EQ(mission.player_account.amount, 0);
}

TEST_F(MissionLoaderTest, ADamagedFolderGoesBackToTheMenu) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* title;
        const char* text_start;
    } cases[] = {
        {"\\texture.tga", std::vector<uint8_t>(900, 1), "File damaged",
         "Could not read the map picture\n'\\main\\missions\\test\\texture.tga'"},
        // A mission file cut inside a block (the blocks after it, with its conditions, lost).
        {"\\data.txt",
         Bytes("MISSIONBEGIN\nname\tCut\nMISSIONEND\nENTITYBEGIN\ntype\tCOMMAND\nside\tFRIEND\n"),
         "File damaged",
         "Could not read the file\n'\\main\\missions\\test\\data.txt'\nThe file ends inside the section "
         "begun "
         "at line 4"},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteFile(std::string(MISSION) + c.file, c.bytes);
        QueuePush(flow.script_queue, QUEUE_MISSION, "\\main\\missions\\next", QueueEnd::BACK);
        PlatformClearMessageBoxes();
        EXPECT_FALSE(LoadMission(MISSION, MissionRead::WHOLE)) << c.file;
        const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.file;
        EXPECT_EQ(boxes[0].caption, c.title);
        EXPECT_EQ(boxes[0].text, c.text_start);
        EXPECT_EQ(boxes[0].type, 0x50040u);
        // Nothing half-loaded is left, and the queue leads to the title menu.
        EXPECT_EQ(mission.entity_list, nullptr);
        EXPECT_EQ(mission.lose_conditions.head, nullptr);
        EXPECT_EQ(flow.game_state, STATE_NEXT);
        EXPECT_EQ(Queue(), (std::vector<std::string>{"0:\\main\\menu\\main.script.in.txt", "4:-"}));
        TearDown();
    }
    SetUp(); // the fixture's own TearDown follows
    // A folder name longer than the game keeps is refused before any file is read.
    PlatformClearMessageBoxes();
    EXPECT_FALSE(LoadMission(("\\main\\" + std::string(150, 'm')).c_str(), MissionRead::WHOLE));
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, "The mission folder's name is too long");
    EXPECT_EQ(flow.game_state, STATE_NEXT);
}

// An entity of a type the list lacks ends the run: the box holds the text alone, the debug output the file
// and line as well.
TEST_F(MissionLoaderTest, AnUnlistedEntityTypeEndsTheRunWithItsLineOnTheDebugOutput) {
    WriteFile(std::string(MISSION) + "\\data.txt",
              Bytes("ENTITYBEGIN\ntype\tCOMMAND\nside\tFRIEND\npos\t200,600\nENTITYEND\n"
                    "ENTITYBEGIN\ntype\tDRAGON\nENTITYEND\n"));
    ClearRefusal();
    testing::internal::CaptureStderr();
    ExpectFatalBox([] { LoadMission(MISSION, MissionRead::WHOLE); }, "Invalid entityname in map",
                   "Syntax error");
    const std::string debug_output = testing::internal::GetCapturedStderr();
    EXPECT_NE(debug_output.find("\\main\\missions\\test\\data.txt(7): Invalid entityname in map\n"),
              std::string::npos)
        << debug_output;
    EXPECT_STREQ(last_refusal, "\\main\\missions\\test\\data.txt(7): Invalid entityname in map");
}

int failures_left = 0;
uint16_t* FailingPixels(size_t n) {
    if (failures_left > 0) {
        --failures_left;
        return nullptr;
    }
    return new uint16_t[n];
}

TEST_F(MissionLoaderTest, ShortMemoryIsRetriedThenGivesUp) {
    // The texture fails twice (the occupancy picture is kept from the first attempt): two retries, 2 s each.
    failures_left = 0;
    SetMissionBufferAllocator([](size_t n) -> uint16_t* {
        if (n == TEXTURE_PICTURE_PIXELS && failures_left-- > 0) return nullptr;
        return new uint16_t[n];
    });
    failures_left = 2;
    const uint32_t before = GameTicks();
    ASSERT_TRUE(LoadMission(MISSION, MissionRead::WHOLE));
    EXPECT_GE(GameTicks() - before, 2 * MEMORY_RETRY_MS);
    EXPECT_LT(GameTicks() - before, 3 * MEMORY_RETRY_MS);
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    // Memory never comes: four retries, then the message and the end of the run.
    SetMissionBufferAllocator(FailingPixels);
    failures_left = 1000;
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    ExpectFatalBox([] { LoadMission(MISSION, MissionRead::WHOLE); }, OUT_OF_MEMORY_TEXT, "Error");
    EXPECT_EQ(queue_.head, nullptr);
    EXPECT_EQ(failures_left, 1000 - 2 * MEMORY_ATTEMPTS);
}

TEST_F(MissionLoaderTest, HeightsComeFromTheGreenComponent) {
    terrain.height_map[0][0] = 0x0000; // green 0: height 1, not 0
    terrain.height_map[0][1] = 0x0020; // green 1
    terrain.height_map[0][2] = 0xF81F; // magenta: no green
    terrain.height_map[0][3] = 0x07E0; // green 63
    terrain.height_map[0][4] = 0x8410; // mid grey: green 32
    ConvertHeights();
    EXPECT_EQ((std::vector<int>{terrain.height_map[0][0], terrain.height_map[0][1], terrain.height_map[0][2],
                                terrain.height_map[0][3], terrain.height_map[0][4]}),
              (std::vector<int>{1, 4, 1, 252, 128}));
}

TEST_F(MissionLoaderTest, BlackCellsBlockAndOthersPass) {
    std::vector<uint16_t> pixels(64 * 64, 0);
    FillOccupancyGrid(pixels.data());
    for (auto& row : terrain.occupancy_grid)
        for (uint8_t c : row) ASSERT_EQ(c, CELL_BLOCKED);
    pixels.assign(64 * 64, 0x0001); // the darkest blue is not black
    FillOccupancyGrid(pixels.data());
    for (auto& row : terrain.occupancy_grid)
        for (uint8_t c : row) ASSERT_EQ(c, CELL_FREE);
}

TEST_F(MissionLoaderTest, ATextureRowSamplesItsRowAsSampleTextureDoesWithTheSameDraws) {
    std::vector<uint16_t> texture(512 * 512);
    uint32_t seed = 3;
    for (uint16_t& p : texture) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint16_t>(seed >> 8);
    }
    // Even and odd rows, the last texel row, every column up to the right edge.
    for (int y : {0, 1, 2, 517, 1020, 1021, 1022, 1023}) {
        GameSeedRandom(77);
        std::vector<uint16_t> sampled;
        for (int x = 0; x < WORLD_SIZE; ++x) sampled.push_back(SampleTexture(texture.data(), x, y));
        const int next = GameRandom();
        GameSeedRandom(77);
        const TextureRow row(texture.data(), y);
        for (int x = 0; x < WORLD_SIZE; ++x)
            ASSERT_EQ(row.At(x), sampled[static_cast<size_t>(x)]) << x << ", " << y;
        EXPECT_EQ(GameRandom(), next) << "one draw a sample";
    }
}

TEST_F(MissionLoaderTest, ColumnsPaintUpwardsAndHideWhatLiesBehind) {
    // Flat ground of height 0: every point paints exactly its own pixel, and each row-map entry holds the
    // upper of its two rows.
    for (auto& row : terrain.height_map)
        for (uint16_t& v : row) v = 1;
    std::vector<uint16_t> texture(512 * 512, MakeRgb565(0, 200, 0)); // green ground
    GameSeedRandom(7);
    PreRenderWorld(texture.data());
    for (int y = 0; y < WORLD_SIZE; y += 37)
        for (int x = 0; x < WORLD_SIZE; x += 41) {
            const uint16_t p = terrain.world_image[y * WORLD_SIZE + x];
            ASSERT_EQ(p >> 11, 0);                // no red
            ASSERT_GE((p >> 5) & 0x3F, 200 >> 2); // the ground's green plus its dither
            ASSERT_EQ(terrain.terrain_row_map[y >> 1][x >> 1], y & ~1);
        }
    // A tall red block at world (400-415, 800-815) raises its columns 63 pixels: the ground behind it (the
    // rows just above the block) is hidden by red, and the block's own top rows are red too.
    for (int cy = 200; cy < 204; ++cy)
        for (int cx = 100; cx < 104; ++cx) terrain.height_map[cy][cx] = 252;
    for (int ty = 400; ty < 408; ++ty)
        for (int tx = 200; tx < 208; ++tx) texture[ty * 512 + tx] = MakeRgb565(200, 0, 0);
    PreRenderWorld(texture.data());
    const uint16_t behind = terrain.world_image[(800 - 30) * WORLD_SIZE + 404];
    EXPECT_GT(behind >> 11, 20);        // red
    EXPECT_LT((behind >> 5) & 0x3F, 8); // not the green ground at that row
    const uint16_t beside = terrain.world_image[(800 - 30) * WORLD_SIZE + 300];
    EXPECT_EQ(beside >> 11, 0);
    // The hidden ground's row-map entries name the block's rows, not their own.
    EXPECT_GE(terrain.terrain_row_map[(800 - 30) >> 1][404 >> 1], 800);
}

} // namespace

namespace {

using MissionLoaderResetTest = MissionWorld;

TEST_F(MissionLoaderResetTest, NothingOfTheLastMissionSurvives) {
    Make(COMMAND, 100, 100, 1);
    Make(TANK, 300, 300, 65000);
    mission.player_account.amount = mission.enemy_account.amount = 500;
    mission.next_friendly_id = 9;
    mission.next_enemy_id = 64000;
    types_[UPGRADEHEALTH].price = 999;
    types_[UPGRADEHEALTH].level = types_[UPGRADEHEALTH].base_level = 4;
    types_[TANK].available = 1;
    mission.enemy_ai.attack_force_size = 64;
    mission.enemy_ai.unit_types[3] = TANK;
    AddRebuildEntry(FACTORY, 10, 10);
    AddCondition(&mission.win_conditions, 0, 0, 1, TRIGGER_DESTROY, 0, nullptr, 0, -1, -1, -1, -1, -1);
    AddCondition(&mission.mission_events, 0, 0, 0, TRIGGER_TIME, ACTION_WIN, nullptr, 0, -1, -1, -1, -1, -1);
    mission.mission_events.countdown_end = 50;
    mission.fog_grid[3][4] = FOG_VISIBLE;
    view.group_members[2][0] = 1;
    view.selected_count = 2;
    mission.radar_always_on = 1;
    view.scroll_left_key = view.action_key_held = view.dragging = 1;
    view.alert_timer = 150;
    mission.next_unit_type = TANK;
    // What a mission that ran leaves in the timers, the frame, the pen and the panel.
    mission.build_counter = 97;
    mission.attack_counter = mission.wave_counter = 2114;
    mission.enemy_ai.gatherer_count = 3;
    view.fps = 32;
    mission.event_countdown = 17;
    mission.rule_check_counter = 282;
    view.last_fps_tick = view.frame_start_tick = view.last_tap_tick = 555440;
    view.camera_x = 220;
    view.message_timer = 40;
    view.message_sound_played = 0;
    view.pen_held = view.tap_pending = 1;
    view.pen_x = view.down_x = 100;
    mission.paused_elapsed = 45540;
    view.last_tap_x = 100;
    view.pen_down_tick = 546350;
    view.drag_allowed = 1;
    view.popup_visible = 1;
    view.popup_counter = 150;
    view.power_blink = 3;
    view.rally_cross = {640, 192};
    mission.smoke_counter = 45450;
    mission.save_reserved_words[0] = mission.save_reserved_words[5] = 7;
    ResetMissionState();
    EXPECT_EQ(mission.entity_list, nullptr);
    EXPECT_EQ(mission.player_account.amount, 0);
    EXPECT_EQ(mission.enemy_account.amount, 0);
    EXPECT_EQ(mission.next_friendly_id, 1u);
    EXPECT_EQ(mission.next_enemy_id, 65000u);
    EXPECT_EQ(types_[UPGRADEHEALTH].price, 300);
    EXPECT_EQ(types_[UPGRADEHEALTH].level, 1);
    EXPECT_EQ(types_[UPGRADEHEALTH].base_level, 1);
    EXPECT_EQ(types_[TANK].available, 0);
    EXPECT_EQ(mission.enemy_ai.attack_force_size, 8);
    EXPECT_EQ(mission.enemy_ai.unit_types[3], 0);
    EXPECT_EQ(mission.enemy_ai.rebuild_list, nullptr);
    EXPECT_EQ(mission.next_unit_type, -1);
    EXPECT_EQ(mission.win_conditions.head, nullptr);
    EXPECT_EQ(mission.mission_events.head, nullptr);
    EXPECT_EQ(mission.mission_events.countdown_end, COUNTDOWN_OFF);
    EXPECT_EQ(mission.fog_grid[3][4], FOG_UNEXPLORED);
    EXPECT_EQ(view.group_members[2][0], PROJECTILE_ID);
    EXPECT_EQ(view.selected_count, 0);
    EXPECT_EQ(mission.radar_always_on, 0);
    EXPECT_EQ(view.scroll_left_key + view.action_key_held + view.dragging, 0);
    EXPECT_EQ(view.alert_timer, 0);
    // The rest as a new process has it: the first production cycle at the first tick, the event pass and the
    // rule check from their start, no frame rate yet.
    EXPECT_EQ(mission.build_counter, 5000);
    EXPECT_EQ(mission.attack_counter + mission.wave_counter, 0);
    EXPECT_EQ(mission.enemy_ai.gatherer_count, 0);
    EXPECT_EQ(view.fps, 0);
    EXPECT_EQ(mission.event_countdown + mission.rule_check_counter, 0);
    EXPECT_EQ(view.last_fps_tick | view.frame_start_tick | view.last_tap_tick | mission.paused_elapsed |
                  view.pen_down_tick,
              0u);
    EXPECT_EQ(view.camera_x, 0);
    EXPECT_EQ(view.message_timer, 100);
    EXPECT_EQ(view.message_sound_played, 1);
    EXPECT_EQ(view.pen_held + view.tap_pending + view.drag_allowed + view.popup_visible + view.power_blink,
              0);
    EXPECT_EQ(view.pen_x + view.down_x + view.last_tap_x + view.popup_counter, 0);
    EXPECT_EQ(view.rally_cross.x, -1);
    EXPECT_EQ(mission.smoke_counter, 0u);
    EXPECT_EQ(std::vector<int32_t>(mission.save_reserved_words, mission.save_reserved_words + 6),
              (std::vector<int32_t>{1, 1, 1, 0, 0, 0}));
}

} // namespace
