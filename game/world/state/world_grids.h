// The checked accessors of the mission's terrain grids (mission_state.h) and the surfaces over its pictures.
// Every read or write from game code goes
// through the accessors below, which are exact inside a grid and never touch memory outside it: outside,
// occupancy and path cells read as blocked and writes are dropped, fog reads as unexplored, height, shade and
// row lookups clamp to the edge.
#pragma once

#include <cassert>
#include <cstdint>

#include "game/runtime/image.h"
#include "game/world/state/mission_state.h"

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
    return InGrid(cx, cy) ? terrain.occupancy_grid[cy][cx] : CELL_BLOCKED;
}
void SetOccupancy(int cx, int cy, uint8_t value); // dropped outside
// height_map value at (cx, cy), clamped to the edge.
int HeightAt(int hx, int hy);
// height_map at (x/4, y/4) of a world point, clamped: the ground height under an entity (divide by 4 for z).
int GroundHeight(int x, int y);
int ShadeAt(int tx, int ty);      // clamped
int TerrainRowAt(int tx, int ty); // clamped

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
