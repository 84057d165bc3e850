// Checked grid access at every edge (inside exact, outside blocked, unexplored, clamped or dropped), the
// bilinear height with its flat last cells, and the mission surfaces over the fixed buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "game/runtime/picture_format.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/flow_fixture.h"

namespace {

// Fixture that fills the terrain grids before each test, so every test reads known values rather
// than what an earlier test left in terrain.
class WorldGridsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every cell holds a value of its own position, so a clamped or stray read shows.
        for (int y = 0; y < GRID_CELLS; ++y)
            for (int x = 0; x < GRID_CELLS; ++x)
                terrain.occupancy_grid[y][x] = static_cast<uint8_t>(1 + (x + y) % 200);
        // The row term wraps every 60 rows so the largest value, 59 * 1000 + 255 = 59255, still
        // fits uint16_t, while each column step still changes the value.
        for (int y = 0; y < HEIGHT_CELLS; ++y)
            for (int x = 0; x < HEIGHT_CELLS; ++x)
                terrain.height_map[y][x] = static_cast<uint16_t>(x + 1000 * (y % 60));
        for (int y = 0; y < TEXEL_CELLS; ++y)
            for (int x = 0; x < TEXEL_CELLS; ++x) {
                terrain.shade_map[y][x] = static_cast<uint8_t>((x + 3 * y) & 0xFF);
                terrain.terrain_row_map[y][x] = static_cast<uint16_t>(x * 2 + y * 1024);
            }
    }
};

// Every pair drawn from the eight edge values, 64 points in all, is checked against an inside test
// spelled out with 64 rather than through InGrid.
TEST_F(WorldGridsTest, OccupancyIsExactInsideAndBlockedOutsideWhereWritesAreDropped) {
    const int edges[] = {-1000, -1, 0, 1, 62, 63, 64, 1000};
    for (int cx : edges)
        for (int cy : edges) {
            const bool inside = cx >= 0 && cx < 64 && cy >= 0 && cy < 64;
            EXPECT_EQ(InGrid(cx, cy), inside) << cx << "," << cy;
            // Outside, occupancy reads CELL_BLOCKED, not a clamped edge cell.
            EXPECT_EQ(OccupancyAt(cx, cy), inside ? terrain.occupancy_grid[cy][cx] : CELL_BLOCKED)
                << cx << "," << cy;
        }
    uint8_t before[GRID_CELLS][GRID_CELLS];
    std::memcpy(before, terrain.occupancy_grid, sizeof before);
    for (int cx : edges)
        for (int cy : edges)
            if (!InGrid(cx, cy)) SetOccupancy(cx, cy, CELL_BUILDING);
    EXPECT_EQ(std::memcmp(before, terrain.occupancy_grid, sizeof before), 0);
    // Column 63 is the last inside, so this write must take effect.
    SetOccupancy(63, 0, CELL_BUILDING);
    EXPECT_EQ(OccupancyAt(63, 0), CELL_BUILDING);
}

TEST_F(WorldGridsTest, AnyCellGridReadsItsOutsideValue) {
    static uint8_t fog[GRID_CELLS][GRID_CELLS];
    // Every cell is set visible so that the outside value stands apart from any cell.
    std::memset(fog, FOG_VISIBLE, sizeof fog);
    EXPECT_EQ(FogCellAt(fog, 0, 63), FOG_VISIBLE);
    EXPECT_EQ(FogCellAt(fog, -1, 0), FOG_UNEXPLORED);
    EXPECT_EQ(FogCellAt(fog, 0, 64), FOG_UNEXPLORED);
    // The same grid read as a path grid gives CELL_BLOCKED outside: the outside value comes from
    // the accessor, not from the grid.
    EXPECT_EQ(PathCellAt(fog, 64, 5), CELL_BLOCKED);
    // Both writes are dropped; a clamped (-1, 0) would have hit fog[0][0], checked at the end.
    SetGridCell(fog, 64, 64, 1);
    SetGridCell(fog, -1, 0, 1);
    SetGridCell(fog, 63, 63, FOG_EXPLORED);
    EXPECT_EQ(FogCellAt(fog, 63, 63), FOG_EXPLORED);
    EXPECT_EQ(fog[0][0], FOG_VISIBLE);
}

TEST_F(WorldGridsTest, HeightShadeAndRowLookupsClampToTheEdge) {
    // Each case is the point asked and the cell it must clamp to; (-9999, 9999), for one, clamps
    // to column 0, row 255.
    struct {
        int x, y, cx, cy;
    } cases[] = {{0, 0, 0, 0},    {255, 255, 255, 255}, {-1, 10, 0, 10},      {256, 10, 255, 10},
                 {10, -5, 10, 0}, {10, 9999, 10, 255},  {-9999, 9999, 0, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(HeightAt(c.x, c.y), terrain.height_map[c.cy][c.cx]) << c.x << "," << c.y;
    EXPECT_EQ(GroundHeight(1023, 1023), terrain.height_map[255][255]);
    // -1 >> 2 is -1, clamped to column 0, and 7 >> 2 is row 1.
    EXPECT_EQ(GroundHeight(-1, 7), terrain.height_map[1][0]);
    // 1024 >> 2 is 256, one past the last height cell, so it clamps to 255.
    EXPECT_EQ(GroundHeight(1024, 4), terrain.height_map[1][255]);
    EXPECT_EQ(ShadeAt(511, 511), terrain.shade_map[511][511]);
    // The shade and row maps are 512 x 512 texels, indexed row first: 512 clamps to 511 and -1 to
    // 0.
    EXPECT_EQ(ShadeAt(512, -1), terrain.shade_map[0][511]);
    EXPECT_EQ(TerrainRowAt(-1, 512), terrain.terrain_row_map[511][0]);
    EXPECT_EQ(TerrainRowAt(100, 200), terrain.terrain_row_map[200][100]);
}

TEST_F(WorldGridsTest, WorldPixelsOutsideReadZeroAndAreNotWritten) {
    terrain.world_image[0] = 0x1234;
    terrain.world_image[WORLD_SIZE * WORLD_SIZE - 1] = 0x4321;
    EXPECT_EQ(WorldPixelAt(0, 0), 0x1234);
    EXPECT_EQ(WorldPixelAt(1023, 1023), 0x4321);
    EXPECT_EQ(WorldPixelAt(1024, 0), 0);
    EXPECT_EQ(WorldPixelAt(0, -1), 0);
    // Clamped, these writes would land on the two set corners or the last row; the checks below
    // find both corners unchanged.
    SetWorldPixel(-1, 0, 0xFFFF);
    SetWorldPixel(1024, 1023, 0xFFFF);
    SetWorldPixel(0, 1024, 0xFFFF);
    EXPECT_EQ(terrain.world_image[0], 0x1234);
    EXPECT_EQ(terrain.world_image[WORLD_SIZE * WORLD_SIZE - 1], 0x4321);
    SetWorldPixel(1023, 0, 0xABCD);
    EXPECT_EQ(terrain.world_image[1023], 0xABCD);
}

TEST_F(WorldGridsTest, SampleHeightIsBilinearAndTheLastSevenCellsAreFlat) {
    // Height 4x in every row, so a whole cell reads x exactly and y drops out.
    for (int y = 0; y < HEIGHT_CELLS; ++y)
        for (int x = 0; x < HEIGHT_CELLS; ++x) terrain.height_map[y][x] = static_cast<uint16_t>(4 * x);
    // Whole cells: a quarter of the height; between cells the weights of x & 3.
    EXPECT_EQ(SampleHeight(40, 40), 10);
    // x = 42 is cell 10 with fx = 64 * 2 = 128 and fy = 0, so the sum is (40 + 44) * 128 * 256 >>
    // 18 = 10.5, cut to 10.
    EXPECT_EQ(SampleHeight(42, 40), (4 * 10 * 128 * 256 + 4 * 11 * 128 * 256) >> 18);
    // From cell 249 on each cell is flat: x 996-999 all give cell 249's own height.
    for (int x = 996; x < 1000; ++x) EXPECT_EQ(SampleHeight(x, 10), 4 * 249 / 4) << x;
    EXPECT_EQ(SampleHeight(1023, 1023), 255);
    // x = 995 is cell 248 with fx = 192: (996 * 192 + 992 * 64) * 256 >> 18 = 248.75, cut to 248.
    EXPECT_LT(SampleHeight(995, 10), 249);
    // Outside the world the nearest world pixel is taken.
    EXPECT_EQ(SampleHeight(-50, 10), SampleHeight(0, 10));
    EXPECT_EQ(SampleHeight(5000, 5000), SampleHeight(1023, 1023));
}

TEST_F(WorldGridsTest, AHeightRowSamplesEveryPointOfItsRowAsSampleHeightDoes) {
    // A fixed seed and a linear congruential step give the same heights, 1 to 252, on every run.
    uint32_t seed = 7;
    for (auto& row : terrain.height_map)
        for (uint16_t& v : row) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<uint16_t>(1 + (seed >> 16) % 252);
        }
    // Rows inside, on the flat last cells, on every sub-row of a cell, and outside the world.
    for (int y : {-3, 0, 1, 2, 3, 517, 994, 995, 996, 997, 1000, 1022, 1023, 1400}) {
        const HeightRow row(y);
        for (int x = -5; x < WORLD_SIZE + 5; ++x) ASSERT_EQ(row.At(x), SampleHeight(x, y)) << x << ", " << y;
        // A span of the row, as a sprite's row takes it.
        const HeightRow span(y, 990, 1030);
        for (int x = 990; x <= 1030; ++x) ASSERT_EQ(span.At(x), SampleHeight(x, y)) << x << ", " << y;
    }
}

class WorldGridsSurfacesTest : public WorldRuntimeTest {
protected:
    void TearDown() override {
        WorldRuntimeTest::TearDown();
        flow.game_state = STATE_IDLE; // as the program starts; the fixture set another
    }
};

// The smallest picture the loader is given here: one frame, a one-wide strip, one row, its loop on
// frame 1.
std::vector<uint8_t> OnePixelPicture() {
    PictureHeader h = {};
    h.strip_width = 1;
    h.height = 1;
    h.frame_count = 1;
    h.loop_first = h.loop_last = 1;
    std::vector<uint8_t> bytes(PICTURE_HEADER_SIZE);
    WritePictureHeader(h, bytes.data());
    const uint8_t frame[] = {1, 0, 0, 0, 0};
    bytes.insert(bytes.end(), frame, frame + sizeof frame);
    return bytes;
}

TEST_F(WorldGridsSurfacesTest, SurfacesShowTheFixedBuffersAndTheFogPictures) {
    WriteFile("\\main\\interface\\fow0.bbp", OnePixelPicture());
    WriteFile("\\main\\interface\\fow1.bbp", OnePixelPicture());
    std::strcpy(flow.mission_folder, "\\main\\episode1\\mission1");
    CreateMissionSurfaces();
    EXPECT_EQ(flow.mission_folder[0], '\0');
    // The minimap and world surfaces point at terrain's own buffers, not copies.
    EXPECT_EQ(minimap_view.GetPixels(), terrain.minimap_pixels);
    EXPECT_EQ(minimap_view.frame_width, 64);
    EXPECT_EQ(minimap_view.clip_top, 220);
    EXPECT_EQ(minimap_view.pos_y, 238);
    EXPECT_EQ(world_view.GetPixels(), terrain.world_image);
    EXPECT_EQ(world_view.frame_height, 1024);
    EXPECT_EQ(world_view.clip_height, 220);
    EXPECT_EQ(world_view.color_keyed, 0);
    // The fog clip reaches one pixel beyond the view on each side: left -1, width 240 + 1.
    EXPECT_EQ(fog_image0.clip_left, -1);
    EXPECT_EQ(fog_image1.clip_width, 241);
    EXPECT_NE(fog_image0.FrameAt(0), nullptr);
    // A second start-up keeps the same buffers.
    CreateMissionSurfaces();
    EXPECT_EQ(world_view.GetPixels(), terrain.world_image);
}

} // namespace
