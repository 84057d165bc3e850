// The world's geometry and the mission's terrain grids and pictures: fixed buffers that live for the whole
// run and that the mission loader overwrites for each mission. Every read or write from game code goes
// through the accessors below, which are exact inside a grid and never touch memory outside it: outside,
// occupancy and path cells read as blocked and writes are dropped, fog reads as unexplored, height, shade and
// row lookups clamp to the edge.
#pragma once

#include <cassert>
#include <cstdint>

#include "game/runtime/image.h"

constexpr int WORLD_SIZE = 1024;
constexpr int HEIGHT_CELLS = 256; // 4-pixel height cells
constexpr int TEXEL_CELLS = 512;  // 2-pixel texture texels
constexpr int GRID_CELLS = 64;    // 16-pixel occupancy, path and fog cells
constexpr int CELL_PIXELS = 16;
constexpr int VIEW_WIDTH = 240;
constexpr int VIEW_HEIGHT = 220;
constexpr int MISSION_FOLDER_SIZE = 150;

// Occupancy cell values.
constexpr uint8_t CELL_FREE = 0xFF;
constexpr uint8_t CELL_BLOCKED = 0;
constexpr uint8_t CELL_BUILDING = 15;

extern uint16_t height_map[HEIGHT_CELLS][HEIGHT_CELLS];
extern uint8_t occupancy_grid[GRID_CELLS][GRID_CELLS];
extern uint16_t world_image[WORLD_SIZE * WORLD_SIZE];
extern uint8_t shade_map[TEXEL_CELLS][TEXEL_CELLS];
extern uint16_t terrain_row_map[TEXEL_CELLS][TEXEL_CELLS];
extern uint16_t minimap_pixels[GRID_CELLS * GRID_CELLS];
extern char mission_folder[MISSION_FOLDER_SIZE];

extern Image minimap_view;
extern Image world_view;
extern Image fog_image0;
extern Image fog_image1;

void CreateMissionSurfaces();

// Bilinear height at a world point, 0-63 (a quarter of the height map's scale); the last seven cells of each
// edge are flat.
int SampleHeight(int x, int y);
// SampleHeight along one world row, for the passes that sample many points of a row: the blend between the
// row's two height rows is made once per cell, so each point costs one blend across. Only the cells of the
// points first..last (clamped to the world like SampleHeight) are made; At takes points among them.
class HeightRow {
public:
    explicit HeightRow(int y, int first = 0, int last = WORLD_SIZE - 1) { Fill(y, first, last); }
    // Makes it the row y's, for the points first..last.
    void Fill(int y, int first, int last);
    int At(int x) const {
        x = x < 0 ? 0 : x > WORLD_SIZE - 1 ? WORLD_SIZE - 1 : x;
        const int cx = x >> 2, fx = 64 * (x & 3);
        assert(cx >= first_cell_ && cx <= last_cell_);
        return (fx * right_[cx] + (256 - fx) * left_[cx]) >> 18;
    }

private:
    int left_[HEIGHT_CELLS];  // per cell: its own column's height blended down the row
    int right_[HEIGHT_CELLS]; // and the next column's, as SampleHeight takes it
    int first_cell_ = 0, last_cell_ = -1;
};

// Checked access. Cell coordinates (not pixels) unless the name says Pixel. The two the searches ask for
// every cell they enter are inline.
inline bool InGrid(int cx, int cy) {
    return cx >= 0 && cy >= 0 && cx < GRID_CELLS && cy < GRID_CELLS;
}
inline uint8_t OccupancyAt(int cx, int cy) { // CELL_BLOCKED outside
    return InGrid(cx, cy) ? occupancy_grid[cy][cx] : CELL_BLOCKED;
}
void SetOccupancy(int cx, int cy, uint8_t value); // dropped outside
// height_map value at (cx, cy), clamped to the edge.
int HeightAt(int hx, int hy);
// height_map at (x/4, y/4) of a world point, clamped: the ground height under an entity (divide by 4 for z).
int GroundHeight(int x, int y);
int ShadeAt(int tx, int ty);      // clamped
int TerrainRowAt(int tx, int ty); // clamped

// Fog cell values (the fog grid itself belongs to the fog of war).
constexpr uint8_t FOG_UNEXPLORED = 0;
constexpr uint8_t FOG_EXPLORED = 15;
constexpr uint8_t FOG_VISIBLE = 255;

// Any 64x64 cell grid (occupancy, a path search's grid, fog): the cell inside, `outside` for a cell outside;
// writes outside are dropped.
uint8_t GridCellAt(const uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy, uint8_t outside);
void SetGridCell(uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy, uint8_t value);
// Blocked outside.
inline uint8_t PathCellAt(const uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy) {
    return GridCellAt(grid, cx, cy, CELL_BLOCKED);
}
// Unexplored outside.
inline uint8_t FogCellAt(const uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy) {
    return GridCellAt(grid, cx, cy, FOG_UNEXPLORED);
}
// The world picture at a world pixel: 0 outside the world; writes outside are dropped.
uint16_t WorldPixelAt(int x, int y);
void SetWorldPixel(int x, int y, uint16_t colour);
