// The shipped missions as the game loads them (tests/shipped_missions.h): for every one, tessarin-map's three
// maps from its description and its own data.txt from the source tree go into a program folder of the
// test's own, and the mission loads headless with a friendly entity, a win and a lose condition, events,
// every world pixel painted, and the grid as its occupancy map says (or taken by a building). A mission whose
// map has fords is crossed only there: the game's path search finds its way from the command centre the
// player keeps to every building the player must destroy over each ford, and none with the fords closed;
// and a mission whose texts speak of fords has them on its map.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/world/movement/pathfinding.h"
#include "game/world/sim/entity.h"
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

class DemoMissionsTest : public MissionFolderTest {
protected:
    // The mission's folder with the maps the build makes from its description, and its data.txt.
    void WriteMissionFolder(const ShippedMission& mission, MapDescription* description, MapTerrain* made) {
        std::string error;
        ASSERT_TRUE(ParseMapDescription(SourceText(mission.source + "/map.txt"), description, &error))
            << mission.label << ": " << error;
        *made = MakeTerrain(*description);
        MapFiles files;
        ASSERT_TRUE(EncodeMapFiles(*made, &files, &error)) << mission.label << ": " << error;
        WriteFile(mission.folder + "\\heightmap.tga", files.heightmap);
        WriteFile(mission.folder + "\\texture.tga", files.texture);
        WriteFile(mission.folder + "\\occupancy.tga", files.occupancy);
        const std::string data_path = mission.source + "/data.txt";
        const std::string data = SourceText(data_path);
        ASSERT_FALSE(data.empty()) << data_path;
        WriteFile(mission.folder + "\\data.txt", Bytes(data));
    }
};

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
        MapTerrain terrain;
        WriteMissionFolder(mission, &description, &terrain);
        ASSERT_FALSE(HasFatalFailure());
        // 2. The mission in the game.
        PlatformClearMessageBoxes();
        ASSERT_TRUE(LoadMission(folder.c_str(), MissionRead::WHOLE)) << name;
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

// The cell nearest the entity where a coarse search can start or end: free, and its corner in no building's
// box (the game, too, sends a unit ordered onto a building to the free ground beside it).
PathPoint OpenCellBy(const Entity& e) {
    for (int ring = 0; ring < 8; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const int cx = e.x / CELL_PIXELS + dx, cy = e.y / CELL_PIXELS + dy;
                bool in_building = OccupancyAt(cx, cy) != CELL_FREE;
                for (const Entity* b = ::mission.entity_list; b && !in_building; b = b->next)
                    in_building = b->isbuilding && std::abs(CELL_PIXELS * cx - b->x) <= b->size &&
                                  std::abs(CELL_PIXELS * cy - b->y) <= b->size;
                if (!in_building) return {cx, cy};
            }
    return {-1, -1};
}

// The game's coarse search between two cells over the occupancy grid, the cells of the closed fords (every
// cell that a ford's outline may reach) blocked.
bool GroundPath(Entity* walker, PathPoint from, PathPoint to, const std::vector<MapFeature>& closed,
                int depth) {
    std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
    for (const MapFeature& f : closed)
        for (int cy = 0; cy < GRID_CELLS; ++cy)
            for (int cx = 0; cx < GRID_CELLS; ++cx) {
                const double reach = f.radius + MapWobble(f.radius) + CELL_PIXELS;
                if (std::hypot(CELL_PIXELS * cx + 8 - f.x1, CELL_PIXELS * cy + 8 - f.y1) < reach)
                    path_grid[cy][cx] = CELL_BLOCKED;
            }
    PathPoint first;
    const bool found = CoarseSearch(from, to, walker, depth, &first);
    ClearWaypoints(&walker->coarse_path);
    return found;
}

// Whether a mission file's texts (its name, briefing and messages) name a ford.
bool SpeaksOfFords(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("ford") != std::string::npos;
}

TEST_F(DemoMissionsTest, AMapWithFordsIsCrossedOnlyThere) {
    const EnemyVariants variants;
    int with_fords = 0;
    for (const ShippedMission& mission : ShippedMissions()) {
        MapDescription description;
        MapTerrain made;
        WriteMissionFolder(mission, &description, &made);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<MapFeature> fords;
        for (const MapFeature& f : description.features)
            if (f.kind == FEATURE_FORD) fords.push_back(f);
        if (fords.empty()) {
            // Nor may its texts promise any: a briefing that sends the player to fords the map lacks
            // misleads.
            EXPECT_FALSE(SpeaksOfFords(SourceText(mission.source + "/data.txt")))
                << mission.label << ": its texts speak of fords, its map has none";
            continue;
        }
        ++with_fords;
        ASSERT_TRUE(LoadMission(mission.folder.c_str(), MissionRead::WHOLE)) << mission.label;
        ASSERT_NE(::mission.lose_conditions.head, nullptr) << mission.label;
        Entity* home = FindEntityById(static_cast<uint32_t>(::mission.lose_conditions.head->subject));
        ASSERT_NE(home, nullptr) << mission.label;
        const PathPoint start = OpenCellBy(*home);
        ASSERT_GE(start.x, 0) << mission.label;
        for (const ConditionNode* n = ::mission.win_conditions.head; n; n = n->next) {
            const Entity* target = FindEntityById(static_cast<uint32_t>(n->subject));
            ASSERT_NE(target, nullptr) << mission.label;
            SCOPED_TRACE(mission.label + " to the target at " + std::to_string(target->x) + "," +
                         std::to_string(target->y));
            const PathPoint goal = OpenCellBy(*target);
            ASSERT_GE(goal.x, 0);
            // Each ford alone is a way there, at the depth the game's units plan with.
            for (size_t k = 0; k < fords.size(); ++k) {
                std::vector<MapFeature> others = fords;
                others.erase(others.begin() + static_cast<long>(k));
                EXPECT_TRUE(GroundPath(home, start, goal, others, COARSE_DEPTH))
                    << "over the ford of line " << fords[k].line;
            }
            // With every ford closed, no search finds a way, however deep.
            EXPECT_FALSE(GroundPath(home, start, goal, fords, GRID_CELLS * GRID_CELLS));
        }
    }
    EXPECT_GT(with_fords, 0) << "no shipped map has a ford";
}

} // namespace
