// The shipped missions as the game loads them (tests/shipped_missions.h): for every one, tessarin-map's three
// maps from its description and its own data.txt from the source tree go into a program folder of the
// test's own, and the mission loads headless with a friendly entity, a win and a lose condition, events,
// every world pixel painted, and the grid as its occupancy map says (or taken by a building).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/world/state/world_grids.h"
#include "game/world/tests/mission_folder_fixture.h"
#include "game/world/view/terrain_render.h"
#include "tests/shipped_missions.h"
#include "tools/tessarin/tessarin_map/terrain_maker.h"

namespace {

std::string SourceText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using DemoMissionsTest = MissionFolderTest;

// The enemy's variants of the demo types (ECOMMAND ... EGUNSHIP), which the missions place for the enemy: the
// player's records under the variant names, in the slots after the demo types.
struct EnemyVariants {
    static constexpr int COUNT = GUNSHIP - COMMAND + 1;
    EnemyVariants() {
        for (int i = 0; i < COUNT; ++i) {
            names_[i] = std::string("E") + entity_types[COMMAND + i]->list_name;
            records_[i] = *entity_types[COMMAND + i];
            records_[i].list_name = names_[i].c_str();
            records_[i].index = DEMO_TYPE_END + i;
            entity_types[DEMO_TYPE_END + i] = &records_[i];
        }
    }
    ~EnemyVariants() {
        for (int i = 0; i < COUNT; ++i) entity_types[DEMO_TYPE_END + i] = nullptr;
    }
    std::string names_[COUNT];
    EntityType records_[COUNT];
};

TEST_F(DemoMissionsTest, EachLoadsOnTheMapsTheToolMakes) {
    const EnemyVariants variants;
    for (const ShippedMission& mission : ShippedMissions()) {
        const std::string& name = mission.label;
        const std::string& folder = mission.folder;
        // 1. The maps, as the build makes them.
        MapDescription description;
        std::string error;
        ASSERT_TRUE(ParseMapDescription(SourceText(mission.source + "/map.txt"), &description, &error))
            << name << ": " << error;
        const MapTerrain terrain = MakeTerrain(description);
        MapFiles files;
        ASSERT_TRUE(EncodeMapFiles(terrain, &files, &error)) << name << ": " << error;
        WriteFile(folder + "\\heightmap.tga", files.heightmap);
        WriteFile(folder + "\\texture.tga", files.texture);
        WriteFile(folder + "\\occupancy.tga", files.occupancy);
        const std::string data_path = mission.source + "/data.txt";
        const std::string data = SourceText(data_path);
        ASSERT_FALSE(data.empty()) << data_path;
        WriteFile(folder + "\\data.txt", Bytes(data));
        // 2. The mission in the game.
        PlatformClearMessageBoxes();
        ASSERT_TRUE(LoadMission(folder.c_str(), true)) << name;
        EXPECT_TRUE(PlatformMessageBoxes().empty()) << name;
        EXPECT_NE(FindEntityById(1), nullptr) << name;
        EXPECT_NE(::mission.win_conditions.head, nullptr) << name;
        EXPECT_NE(::mission.lose_conditions.head, nullptr) << name;
        EXPECT_NE(::mission.mission_events.head, nullptr) << name;
        for (uint16_t p : ::terrain.world_image) ASSERT_NE(p, UNPAINTED) << name;
        for (int cy = 0; cy < GRID_CELLS; ++cy)
            for (int cx = 0; cx < GRID_CELLS; ++cx) {
                const uint8_t c = ::terrain.occupancy_grid[cy][cx];
                if (terrain.blocked[cy * GRID_CELLS + cx])
                    ASSERT_EQ(c, CELL_BLOCKED) << name << " " << cx << "," << cy;
                else
                    ASSERT_TRUE(c == CELL_FREE || c == CELL_BUILDING) << name << " " << cx << "," << cy;
            }
    }
}

} // namespace
