// The world's grids and pictures as fixed buffers, their checked accessors, the bilinear height and the
// surfaces over them. The two raw-picture surfaces show buffers of this file, not pictures of their own, so
// they let go of them before the program's end (an Image frees its raw picture when destroyed).
#include "game/world/state/world_grids.h"

#include "game/world/state/flow_state.h"

#include <cassert>

Image minimap_view;
Image world_view;
Image fog_image0;
Image fog_image1;

namespace {

// Defined after the surfaces, so destroyed before them.
struct SurfaceBufferRelease {
    ~SurfaceBufferRelease() {
        if (minimap_view.pixels == terrain.minimap_pixels) minimap_view.pixels = nullptr;
        if (world_view.pixels == terrain.world_image) world_view.pixels = nullptr;
    }
};
const SurfaceBufferRelease surface_buffer_release;

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

} // namespace

void CreateMissionSurfaces() {
    minimap_view.SetSize(GRID_CELLS, GRID_CELLS);
    minimap_view.AttachPixels(terrain.minimap_pixels);
    minimap_view.SetFrameCount(1);
    minimap_view.SetColorKey(ColorKey::OFF);
    minimap_view.SetClip(0, VIEW_HEIGHT, VIEW_WIDTH, 320);
    minimap_view.SetPosition(0, 238);

    world_view.SetSize(WORLD_SIZE, WORLD_SIZE);
    world_view.AttachPixels(terrain.world_image);
    world_view.SetFrameCount(1);
    world_view.SetColorKey(ColorKey::OFF);
    world_view.SetClip(0, 0, VIEW_WIDTH, VIEW_HEIGHT);

    fog_image0.SetClip(-1, -1, VIEW_WIDTH + 1, VIEW_HEIGHT + 1);
    fog_image0.Load("\\main\\interface\\fow0.bbp", ImageCopy::SHARED);
    fog_image1.SetClip(-1, -1, VIEW_WIDTH + 1, VIEW_HEIGHT + 1);
    fog_image1.Load("\\main\\interface\\fow1.bbp", ImageCopy::SHARED);

    flow.mission_folder[0] = '\0';
}

int SampleHeight(int x, int y) {
    // A point outside the world is taken at the nearest world pixel.
    x = Clamp(x, 0, WORLD_SIZE - 1);
    y = Clamp(y, 0, WORLD_SIZE - 1);
    const int cx = x >> 2, cy = y >> 2;
    const int fx = 64 * (x & 3), fy = 64 * (y & 3);
    const int h00 = terrain.height_map[cy][cx];
    const int h10 = cx < 249 ? terrain.height_map[cy][cx + 1] : h00;
    const int h01 = cy < 249 ? terrain.height_map[cy + 1][cx] : h00;
    const int h11 = cx < 249 && cy < 249 ? terrain.height_map[cy + 1][cx + 1] : h00;
    return (h11 * fx * fy + h10 * fx * (256 - fy) + h01 * (256 - fx) * fy + h00 * (256 - fx) * (256 - fy)) >>
           18;
}

void HeightRow::Fill(int y, int first, int last) {
    first_cell_ = Clamp(first, 0, WORLD_SIZE - 1) >> 2;
    last_cell_ = Clamp(last, 0, WORLD_SIZE - 1) >> 2;
    // SampleHeight's sum regrouped by columns: fx (h11 fy + h10 (256 - fy)) + (256 - fx) (h01 fy + h00
    // (256 - fy)), with its edge cases (h11 is h00 unless both neighbours exist).
    y = Clamp(y, 0, WORLD_SIZE - 1);
    const int cy = y >> 2, fy = 64 * (y & 3);
    for (int cx = first_cell_; cx <= last_cell_; ++cx) {
        const int h00 = terrain.height_map[cy][cx];
        const int h10 = cx < 249 ? terrain.height_map[cy][cx + 1] : h00;
        const int h01 = cy < 249 ? terrain.height_map[cy + 1][cx] : h00;
        const int h11 = cx < 249 && cy < 249 ? terrain.height_map[cy + 1][cx + 1] : h00;
        left_[cx] = h01 * fy + h00 * (256 - fy);
        right_[cx] = h11 * fy + h10 * (256 - fy);
    }
}

uint8_t GridCellAt(const uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy, uint8_t outside) {
    return InGrid(cx, cy) ? grid[cy][cx] : outside;
}

void SetGridCell(uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy, uint8_t value) {
    if (InGrid(cx, cy)) grid[cy][cx] = value;
}

void SetOccupancy(int cx, int cy, uint8_t value) {
    SetGridCell(terrain.occupancy_grid, cx, cy, value);
}

int HeightAt(int hx, int hy) {
    return terrain.height_map[Clamp(hy, 0, HEIGHT_CELLS - 1)][Clamp(hx, 0, HEIGHT_CELLS - 1)];
}

int GroundHeight(int x, int y) {
    return HeightAt(x >> 2, y >> 2);
}

int ShadeAt(int tx, int ty) {
    return terrain.shade_map[Clamp(ty, 0, TEXEL_CELLS - 1)][Clamp(tx, 0, TEXEL_CELLS - 1)];
}

int TerrainRowAt(int tx, int ty) {
    return terrain.terrain_row_map[Clamp(ty, 0, TEXEL_CELLS - 1)][Clamp(tx, 0, TEXEL_CELLS - 1)];
}

uint16_t WorldPixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= WORLD_SIZE || y >= WORLD_SIZE) return 0;
    return terrain.world_image[y * WORLD_SIZE + x];
}

void SetWorldPixel(int x, int y, uint16_t colour) {
    if (x < 0 || y < 0 || x >= WORLD_SIZE || y >= WORLD_SIZE) return;
    assert(y * WORLD_SIZE + x < WORLD_SIZE * WORLD_SIZE);
    terrain.world_image[y * WORLD_SIZE + x] = colour;
}
