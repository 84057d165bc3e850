// The pre-render walks the world from the bottom row up, so nearer ground is painted first and a column
// stops at the first pixel already painted: what lies behind a taller, nearer point stays hidden without a
// depth buffer. The order of the texture samples is fixed, because each one draws a random number.
#include "game/world/view/terrain_render.h"

#include <cassert>
#include <cstring>

#include "game/runtime/screen.h"
#include "game/world/state/game_random.h"
#include "game/world/state/world_grids.h"

namespace {

constexpr int TEXEL_LAST = TEXEL_CELLS - 1;

struct Rgb {
    int r, g, b;
};

Rgb Components(uint16_t p) {
    return {(p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3};
}

uint16_t Pack(int r, int g, int b) {
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

int Clamp255(int v) {
    return v > 255 ? 255 : v;
}

int Darken(int v, int shade) {
    return v > shade ? v - shade : 0;
}

// Paints one column of the world picture for the point (x, y) at height h; `front` is the map's lower edge,
// whose face shows the texture below the top.
void PaintColumn(const uint16_t* texture, int x, int y, int h, uint16_t c, bool front) {
    for (int i = 0; i <= h; ++i) {
        const int row = y - h + i;
        if (row < 0) continue;
        uint16_t& pixel = terrain.world_image[static_cast<long>(row) * WORLD_SIZE + x];
        if (pixel != UNPAINTED) break;
        pixel = front ? SampleTexture(texture, x, y - i) : c;
        const int k = h - i;
        const int map_row = (y >> 1) - (k >> 1);
        assert(map_row >= 0 && map_row < TEXEL_CELLS);
        terrain.terrain_row_map[map_row][x >> 1] = static_cast<uint16_t>(y);
    }
}

} // namespace

void ConvertHeights() {
    for (auto& row : terrain.height_map)
        for (uint16_t& v : row) {
            const int green = (v >> 5) & 0x3F;
            v = static_cast<uint16_t>(green ? 4 * green : 1);
        }
}

void FillOccupancyGrid(const uint16_t* occupancy_pixels) {
    for (int cy = 0; cy < GRID_CELLS; ++cy)
        for (int cx = 0; cx < GRID_CELLS; ++cx)
            terrain.occupancy_grid[cy][cx] =
                occupancy_pixels[cy * GRID_CELLS + cx] != 0 ? CELL_FREE : CELL_BLOCKED;
}

void ShadeTexture(uint16_t* texture_pixels) {
    // 1. Count, for every texel, the higher points towards -x whose shadow reaches it.
    std::memset(terrain.shade_map, 0, sizeof terrain.shade_map);
    for (int ty = 0; ty < TEXEL_CELLS; ++ty) {
        const HeightRow heights(2 * ty);
        for (int tx = 0; tx < TEXEL_CELLS; ++tx) {
            const int h0 = heights.At(2 * tx);
            for (int k = 1; tx + k < TEXEL_CELLS && k < h0 - 1; ++k)
                if (heights.At(2 * tx + k) <= h0 - 1) ++terrain.shade_map[ty][tx + k];
        }
    }
    // 2. Darken each texel's components by its count.
    for (int ty = 0; ty < TEXEL_CELLS; ++ty)
        for (int tx = 0; tx < TEXEL_CELLS; ++tx) {
            uint16_t& p = texture_pixels[ty * TEXEL_CELLS + tx];
            const int shade = terrain.shade_map[ty][tx];
            const Rgb c = Components(p);
            p = Pack(Darken(c.r, shade), Darken(c.g, shade), Darken(c.b, shade));
        }
}

TextureRow::TextureRow(const uint16_t* texture_pixels, int y) : half_y_((y & 1) != 0) {
    const int ty = y >> 1;
    assert(ty >= 0 && ty < TEXEL_CELLS);
    const uint16_t* row = texture_pixels + ty * TEXEL_CELLS;
    // The row below, or on the last row the texel itself (as SampleTexture takes the lower pair there).
    const uint16_t* below = ty < TEXEL_LAST ? row + TEXEL_CELLS : nullptr;
    for (int tx = 0; tx < TEXEL_CELLS; ++tx) {
        const Rgb t = Components(row[tx]), u = below ? Components(below[tx]) : t;
        top_r_[tx] = t.r, top_g_[tx] = t.g, top_b_[tx] = t.b;
        bottom_r_[tx] = u.r, bottom_g_[tx] = u.g, bottom_b_[tx] = u.b;
    }
    last_row_ = !below;
}

uint16_t TextureRow::At(int x) const {
    const int tx = x >> 1;
    assert(tx >= 0 && tx < TEXEL_CELLS);
    const bool half_x = (x & 1) != 0;
    // The four texels as SampleTexture takes them: past the right edge or the last row, the texel itself.
    const int right = tx < TEXEL_LAST ? tx + 1 : tx;
    const bool corner_held = tx < TEXEL_LAST && !last_row_;
    auto blend = [&](const int* top, const int* bottom) {
        if (!half_x && !half_y_) return top[tx];
        if (!half_y_) return (top[tx] + top[right]) >> 1;
        if (!half_x) return (top[tx] + bottom[tx]) >> 1;
        return (top[tx] + top[right] + bottom[tx] + (corner_held ? bottom[tx + 1] : top[tx])) >> 2;
    };
    const int r = blend(top_r_, bottom_r_), g = blend(top_g_, bottom_g_), b = blend(top_b_, bottom_b_);
    const int dither = GameRandom() >> 12;
    return Pack(Clamp255(r + dither), Clamp255(g + dither), Clamp255(b + dither));
}

uint16_t SampleTexture(const uint16_t* texture_pixels, int x, int y) {
    const int tx = x >> 1;
    const int ty = y >> 1;
    assert(tx >= 0 && ty >= 0 && tx < TEXEL_CELLS && ty < TEXEL_CELLS);
    const int fx = 128 * (x & 1);
    const int fy = 128 * (y & 1);
    const uint16_t* row = texture_pixels + ty * TEXEL_CELLS;
    const uint16_t c00 = row[tx];
    const uint16_t c10 = tx < TEXEL_LAST ? row[tx + 1] : c00;
    const uint16_t c01 = ty < TEXEL_LAST ? row[tx + TEXEL_CELLS] : c00;
    const uint16_t c11 = tx < TEXEL_LAST && ty < TEXEL_LAST ? row[tx + TEXEL_CELLS + 1] : c00;
    const Rgb a = Components(c00), b = Components(c10), c = Components(c01), d = Components(c11);
    const int w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    const int dither = GameRandom() >> 12;
    const int r = (d.r * w11 + b.r * w10 + c.r * w01 + a.r * w00) >> 16;
    const int g = (d.g * w11 + b.g * w10 + c.g * w01 + a.g * w00) >> 16;
    const int bl = (d.b * w11 + b.b * w10 + c.b * w01 + a.b * w00) >> 16;
    return Pack(Clamp255(r + dither), Clamp255(g + dither), Clamp255(bl + dither));
}

void PreRenderWorld(const uint16_t* texture_pixels) {
    // 1. Nothing painted yet.
    std::memset(terrain.terrain_row_map, 0, sizeof terrain.terrain_row_map);
    for (uint16_t& p : terrain.world_image) p = UNPAINTED;
    // 2. The progress bar's frame, on a display row of its own.
    if (main_screen) {
        main_screen->DrawHLine(PROGRESS_LEFT, PROGRESS_ROW, PROGRESS_LENGTH, 0x1D3B);
        main_screen->SetViewport(PROGRESS_ROW, 1);
    }
    // 3. Rows from the bottom up, each point a column raised by its height.
    for (int y = WORLD_SIZE - 1; y >= 0; --y) {
        const HeightRow heights(y);
        const TextureRow texture(texture_pixels, y);
        for (int x = 0; x < WORLD_SIZE; ++x) {
            const int h = heights.At(x);
            const uint16_t c = texture.At(x);
            PaintColumn(texture_pixels, x, y, h, c, y == WORLD_SIZE - 1);
        }
        // 4. The bar fills from left to right.
        if (main_screen) {
            main_screen->PutPixel(PROGRESS_LEFT + ((WORLD_SIZE + 1 - y) * WORLD_SIZE) / 10000, PROGRESS_ROW,
                                  0xFFFF);
            main_screen->Present();
        }
    }
    // 5. The whole screen again.
    if (main_screen) {
        main_screen->Present();
        main_screen->SetViewport(0, SCREEN_HEIGHT);
    }
}

void BuildMinimap() {
    for (int j = 0; j < GRID_CELLS; ++j)
        for (int i = 0; i < GRID_CELLS; ++i)
            terrain.minimap_pixels[j * GRID_CELLS + i] =
                terrain.world_image[static_cast<long>(CELL_PIXELS * j) * WORLD_SIZE + CELL_PIXELS * i];
}
