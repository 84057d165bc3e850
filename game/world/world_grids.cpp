// The world's grids (skeleton).
#include "world_grids.h"

uint16_t height_map[HEIGHT_CELLS][HEIGHT_CELLS];
uint8_t occupancy_grid[GRID_CELLS][GRID_CELLS];
uint16_t world_image[WORLD_SIZE * WORLD_SIZE];
uint8_t shade_map[TEXEL_CELLS][TEXEL_CELLS];
uint16_t terrain_row_map[TEXEL_CELLS][TEXEL_CELLS];
uint16_t minimap_pixels[GRID_CELLS * GRID_CELLS];
char mission_folder[MISSION_FOLDER_SIZE];

Image minimap_view;
Image world_view;
Image fog_image0;
Image fog_image1;

void CreateMissionSurfaces() {}
int SampleHeight(int, int) { return 0; }
// True only for cells inside the GRID_CELLS square; every grid here is indexed [cy][cx], row
// first.
bool InGrid(int cx, int cy) { return cx >= 0 && cy >= 0 && cx < GRID_CELLS && cy < GRID_CELLS; }
// Cells off the grid read as CELL_BLOCKED, so callers may probe past the edge without a bounds
// check.
uint8_t OccupancyAt(int cx, int cy) { return InGrid(cx, cy) ? occupancy_grid[cy][cx] : CELL_BLOCKED; }
// A write to a cell off the grid is dropped without notice.
void SetOccupancy(int cx, int cy, uint8_t value) {
    if (InGrid(cx, cy)) occupancy_grid[cy][cx] = value;
}
int HeightAt(int, int) { return 0; }
int GroundHeight(int, int) { return 0; }
int ShadeAt(int, int) { return 0; }
int TerrainRowAt(int, int) { return 0; }
