// Fog: the tile tables for the neighbour patterns, the reveal circle, and where tiles land on the screen.
#include <gtest/gtest.h>

#include <utility>

#include <climits>

#include <cstring>

#include "game/world/rules/fog.h"
#include "game/world/sim/entity.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/sprite_fixture.h"

namespace {

class FogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEntityStore();
        ResetFog();
        Reconstruct(view);
    }
    void TearDown() override { ResetEntityStore(); }
    Entity* Add(int x, int y, int z, int viewrange, uint32_t id) {
        Entity* e = new Entity();
        e->x = x;
        e->y = y;
        e->z = z;
        e->viewrange = viewrange;
        e->id = id;
        e->next = mission.entity_list;
        mission.entity_list = e;
        return e;
    }
    int Visible() const {
        int n = 0;
        for (const auto& row : mission.fog_grid)
            for (uint8_t c : row) n += c == FOG_VISIBLE;
        return n;
    }
};

TEST_F(FogTest, NeighbourPatterns) {
    struct Case {
        int neighbours, shroud, black;
    } cases[] = {
        {0, 0, 0},
        {FOG_N, 1, 1},
        {FOG_N | FOG_NE | FOG_NW, 1, 1},
        {FOG_S | FOG_SW, 2, 2},
        {FOG_W | FOG_NW | FOG_SW, 3, 3},
        {FOG_E | FOG_SE, 4, 4},
        {FOG_SE, 5, 5},
        {FOG_SW, 6, 6},
        {FOG_NE, 7, 7},
        {FOG_NW, 8, 8},
        {FOG_SE | FOG_NW, 14, 14},
        {FOG_NE | FOG_SW, 15, 15},
        {FOG_S | FOG_E | FOG_NE | FOG_SE | FOG_SW, 9, 9},
        {FOG_S | FOG_W | FOG_SE | FOG_NW | FOG_SW, 10, 10},
        {FOG_N | FOG_E | FOG_NE | FOG_SE | FOG_NW | FOG_SW, 11, 11},
        {FOG_N | FOG_W | FOG_NE | FOG_NW | FOG_SW, 12, 12},
        {0xFF, 13, 13},
        {FOG_N | FOG_S, 13, 13},
        // The combinations where the black fog differs.
        {FOG_NE | FOG_NW, 11, 1},
        {FOG_SE | FOG_SW, 9, 2},
        {FOG_NW | FOG_SW, 10, 3},
        {FOG_NE | FOG_SE, 9, 4},
        {FOG_E | FOG_NE | FOG_NW, 11, 13},
        {FOG_N | FOG_NW | FOG_SW, 12, 13},
        {FOG_W | FOG_SE | FOG_SW, 10, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShroudFrame(c.neighbours), c.shroud) << c.neighbours;
        EXPECT_EQ(BlackFogFrame(c.neighbours), c.black) << c.neighbours;
    }
    // Every pattern names a tile that exists.
    for (int m = 0; m < 256; ++m) {
        EXPECT_LT(ShroudFrame(m), FOG_TILE_FRAMES);
        EXPECT_LT(BlackFogFrame(m), FOG_TILE_FRAMES);
    }
}

TEST_F(FogTest, StrictCircleAroundTheCentreCell) {
    Add(100, 100, 0, 48, 1);
    RevealFog();
    EXPECT_EQ(Visible(), 25);
    for (int j = 4; j <= 8; ++j)
        for (int i = 4; i <= 8; ++i) EXPECT_EQ(FogAt(i, j), FOG_VISIBLE) << i << "," << j;
}

// The reveal against the rule itself, cell by cell: every cell of the grid strictly inside some sighted
// circle round its centre cell is visible and no other. The cases share centre cells with smaller and
// larger sights in both orders, lie on and off the edges, and take a sight too long to keep its rows.
TEST_F(FogTest, TheRevealIsEveryCellStrictlyInsideACircle) {
    struct Sight {
        int x, y, z, viewrange;
    } sights[] = {
        {200, 200, 0, 48},         {205, 210, 0, 160}, {200, 200, 0, 96},  // one cell: small, large, between
        {600, 300, 0, 192},        {610, 300, 0, 64},                      // one cell: large, then small
        {8, 1016, 0, 192},         {1020, 4, 0, 130},  {-40, 500, 0, 192}, // on and past the edges
        {700, 900, 48, 150},       {700, 852, 0, 100}, // one cell, once lifted by its height
        {-4000, 700, 0, 16 * 300},                     // far out, its edge in the grid
    };
    uint32_t id = 1;
    for (const Sight& s : sights) Add(s.x, s.y, s.z, s.viewrange, id++);
    mission.fog_grid[60][60] = FOG_EXPLORED;
    RevealFog();
    auto floor16 = [](int v) { return v >= 0 ? v / 16 : -((15 - v) / 16); };
    for (int j = 0; j < GRID_CELLS; ++j)
        for (int i = 0; i < GRID_CELLS; ++i) {
            bool inside = false;
            for (const Sight& s : sights) {
                const int64_t r = s.viewrange / 16, di = i - floor16(s.x), dj = j - floor16(s.y - s.z);
                inside = inside || di * di + dj * dj < r * r;
            }
            const uint8_t expected = inside               ? FOG_VISIBLE
                                     : i == 60 && j == 60 ? FOG_EXPLORED
                                                          : FOG_UNEXPLORED;
            ASSERT_EQ(FogAt(i, j), expected) << "cell " << i << "," << j;
        }
}

// The sure sight against the reveal itself: from every place inside a cell, every point up to it on both
// axes at once (a weapon's square, its diagonal corners too) is in sight, and from some place a point one
// pixel further out on the square is not.
TEST_F(FogTest, TheSureSightIsWhatTheRevealShowsFromAnywhereInACell) {
    for (int viewrange : {16, 31, 32, 100, 120, 130, 144, 150, 159, 192}) {
        const int sure = FogSureSight(viewrange);
        bool next_missed = false;
        for (int offset = 0; offset < CELL_PIXELS; ++offset) {
            ResetEntityStore();
            ResetFog();
            const int x = 320 + offset, y = 320 + offset;
            Add(x, y, 0, viewrange, 1);
            RevealFog();
            auto seen = [&](int dx, int dy) {
                return FogAt((x + dx) / CELL_PIXELS, (y + dy) / CELL_PIXELS) == FOG_VISIBLE;
            };
            // The square's border (the reveal holds whole cells round a centre cell, so its inside follows).
            for (int t = -sure; t <= sure; ++t)
                for (const auto& p : {std::make_pair(t, -sure), std::make_pair(t, sure),
                                      std::make_pair(-sure, t), std::make_pair(sure, t)})
                    ASSERT_TRUE(seen(p.first, p.second))
                        << viewrange << " " << offset << " " << p.first << "," << p.second;
            for (int t = -sure - 1; t <= sure + 1; ++t)
                next_missed = next_missed || !seen(t, sure + 1) || !seen(sure + 1, t) ||
                              !seen(t, -sure - 1) || !seen(-sure - 1, t);
        }
        EXPECT_TRUE(next_missed) << viewrange;
    }
    EXPECT_EQ(FogSureSight(100), 64);  // r 6: 2 * 4^2 < 36
    EXPECT_EQ(FogSureSight(144), 96);  // r 9: 2 * 6^2 < 81, 2 * 7^2 is not
    EXPECT_EQ(FogSureSight(192), 128); // r 12: a tank's 120 on the diagonal
    EXPECT_EQ(FogSureSight(15), -1);   // nothing, not even its own cell
}

TEST_F(FogTest, HighGroundLiftsTheCentre) {
    Add(100, 100, 32, 48, 1);
    RevealFog();
    EXPECT_EQ(FogAt(6, 2), FOG_VISIBLE);
    EXPECT_EQ(FogAt(6, 7), FOG_UNEXPLORED);
    EXPECT_EQ(FogAt(6, 6), FOG_VISIBLE);
}

TEST_F(FogTest, OnlyThePlayersEntitiesInDrawnFramesWithSight) {
    Add(100, 100, 0, 15, 1);     // below one cell
    Add(300, 300, 0, 64, 0);     // neutral
    Add(500, 500, 0, 64, 32000); // projectile
    Add(700, 700, 0, 64, 40000); // enemy
    RevealFog();
    EXPECT_EQ(Visible(), 0);
    Add(900, 900, 0, 64, 31999);
    view.draw_frame = 0;
    RevealFog();
    EXPECT_EQ(Visible(), 0);
    view.draw_frame = 1;
    RevealFog();
    EXPECT_GT(Visible(), 0);
}

TEST_F(FogTest, ClippedAtTheWorldsEdges) {
    Add(0, 0, 0, 160, 1);
    Add(1023, 1023, 0, 160, 2);
    Add(5, 10, 40, 160, 3); // centre above the world's top
    RevealFog();
    EXPECT_EQ(FogAt(0, 0), FOG_VISIBLE);
    EXPECT_EQ(FogAt(63, 63), FOG_VISIBLE);
    EXPECT_EQ(FogAt(-1, 0), FOG_UNEXPLORED);
}

TEST_F(FogTest, AViewRangeFarPastTheWorldCostsOneGridAndRevealsIt) {
    Add(500, 500, 0, INT_MAX, 1);
    Add(0, 0, -INT_MAX / 2, INT_MAX, 2); // a centre far below the world
    RevealFog();
    EXPECT_EQ(Visible(), GRID_CELLS * GRID_CELLS);
}

TEST_F(FogTest, DemotionKeepsWhatWasSeen) {
    mission.fog_grid[0][0] = FOG_VISIBLE;
    mission.fog_grid[0][1] = FOG_EXPLORED;
    DemoteFog();
    EXPECT_EQ(mission.fog_grid[0][0], FOG_EXPLORED);
    EXPECT_EQ(mission.fog_grid[0][1], FOG_EXPLORED);
    EXPECT_EQ(mission.fog_grid[0][2], FOG_UNEXPLORED);
}

// Fog tiles of one colour per frame: black fog in reds, the shroud in blues.
class FogDrawingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ResetEntityStore();
        ResetFog();
        Reconstruct(view);
        mission.radar_always_on = 0;
        for (int k = 0; k < FOG_TILE_FRAMES; ++k) {
            black_.palette[k] = static_cast<uint16_t>(0x0800 * (k + 1));
            shroud_.palette[k] = static_cast<uint16_t>(k + 1);
            black_.AddPlainFrame(Solid(16, 16, static_cast<uint8_t>(k)));
            shroud_.AddPlainFrame(Solid(16, 16, static_cast<uint8_t>(k)));
        }
        black_.AttachTo(fog_image0, 16, 16, FOG_TILE_FRAMES, false);
        shroud_.AttachTo(fog_image1, 16, 16, FOG_TILE_FRAMES, false);
        fog_image0.SetClip(-1, -1, 241, 221);
        fog_image1.SetClip(-1, -1, 241, 221);
    }
    void TearDown() override {
        fog_image0.frames = fog_image1.frames = nullptr;
        fog_image0.frames_held = fog_image1.frames_held = 0;
        fog_image0.palette = fog_image1.palette = nullptr;
        mission.player_account = {};
        DrawingTest::TearDown();
    }
    void SetCell(int cx, int cy, uint8_t v) { mission.fog_grid[cy][cx] = v; }
    TestPicture black_, shroud_;
};

TEST_F(FogDrawingTest, TilesFollowTheCameraAndTheirNeighbours) {
    view.camera_x = 5;
    view.camera_y = 0;
    // Everything visible but one explored cell and one unexplored cell with a known neighbour.
    std::memset(mission.fog_grid, FOG_VISIBLE, sizeof mission.fog_grid);
    SetCell(2, 1, FOG_EXPLORED);
    SetCell(5, 1, FOG_UNEXPLORED);
    SetCell(6, 1, FOG_EXPLORED); // E of the unexplored cell is known but not visible
    DrawFog();
    // Tile columns at x = -21, -5, 11, ...: cell 2 of the camera row is drawn from x = 27.
    EXPECT_EQ(Pixel(26, 20), 0);
    EXPECT_EQ(Pixel(27, 20), shroud_.palette[13]); // every neighbour visible
    // The unexplored cell: every neighbour is known, so the full black tile covers the shroud.
    EXPECT_EQ(Pixel(5 * 16 - 5 + 3, 20), black_.palette[13]);
    EXPECT_EQ(Pixel(11, 10), 0); // cell (1, 0) visible
}

TEST_F(FogDrawingTest, RadarRemovesTheShroudButNotTheBlack) {
    std::memset(mission.fog_grid, FOG_EXPLORED, sizeof mission.fog_grid);
    SetCell(3, 3, FOG_UNEXPLORED);
    mission.player_account.has_radar = 1;
    mission.player_account.power = 0;
    DrawFog();
    EXPECT_EQ(Pixel(8, 8), 0); // explored: nothing
    EXPECT_EQ(Pixel(3 * 16 + 8, 3 * 16 + 8), black_.palette[13]);
    mission.player_account.power = -1; // unpowered: the shroud is back
    DrawFog();
    EXPECT_EQ(Pixel(8, 8), shroud_.palette[0]);
}

TEST_F(FogDrawingTest, MissionFlagKeepsTheShroudAway) {
    std::memset(mission.fog_grid, FOG_EXPLORED, sizeof mission.fog_grid);
    mission.radar_always_on = 1;
    DrawFog();
    EXPECT_EQ(Pixel(100, 100), 0);
}

TEST_F(FogDrawingTest, GoldenFogEdge) {
    ResetFog();
    view.camera_x = 37;
    view.camera_y = 21;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) {
            const int d = (i - 6) * (i - 6) + (j - 6) * (j - 6);
            SetCell(i + 2, j + 1, d < 10 ? FOG_VISIBLE : d < 20 ? FOG_EXPLORED : FOG_UNEXPLORED);
        }
    DrawFog();
    DumpRgb565(screen_->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, "fog_edge");
    EXPECT_EQ(HashBackBufferPixels(*screen_), 11634361060656903555ull);
}

} // namespace
