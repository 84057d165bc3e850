// The shadows follow the game's loader step for step (its height conversion, its bilinear height sample
// and its shading pass over the texels), so the preview shows what the pre-rendered world will show,
// only seen from straight above.
#include "tools/tessarin-map/map_preview.h"

#include <algorithm>

#include "tools/common/asset_input/palette.h"

namespace {

// The game's height map value of a level: 4 x level, with level 0 read as 1.
int GameHeight(const MapTerrain& t, int cx, int cy) {
    const int level = t.levels[cy * MAP_HEIGHT_CELLS + cx];
    return level ? 4 * level : 1;
}

// The game's bilinear height at a world pixel, 0..63; the last cells of each edge are flat.
int SampleHeight(const MapTerrain& t, int x, int y) {
    const int cx = x >> 2, cy = y >> 2, fx = 64 * (x & 3), fy = 64 * (y & 3);
    const int h00 = GameHeight(t, cx, cy);
    const int h10 = cx < 249 ? GameHeight(t, cx + 1, cy) : h00;
    const int h01 = cy < 249 ? GameHeight(t, cx, cy + 1) : h00;
    const int h11 = cx < 249 && cy < 249 ? GameHeight(t, cx + 1, cy + 1) : h00;
    return (h11 * fx * fy + h10 * fx * (256 - fy) + h01 * (256 - fx) * fy + h00 * (256 - fx) * (256 - fy)) >>
           18;
}

void Put(Raster& r, int x, int y, int red, int green, int blue, int weight) {
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
    uint8_t* p = r.At(x, y);
    p[0] = static_cast<uint8_t>((p[0] * (256 - weight) + red * weight) / 256);
    p[1] = static_cast<uint8_t>((p[1] * (256 - weight) + green * weight) / 256);
    p[2] = static_cast<uint8_t>((p[2] * (256 - weight) + blue * weight) / 256);
}

} // namespace

Raster RenderPreview(const MapDescription& description, const MapTerrain& terrain) {
    // 1. The loader's shading pass: each texel darkens the lower texels to its right within its height.
    std::vector<int> shade(MAP_TEXELS * MAP_TEXELS, 0);
    for (int ty = 0; ty < MAP_TEXELS; ++ty) {
        for (int tx = 0; tx < MAP_TEXELS; ++tx) {
            const int h0 = SampleHeight(terrain, 2 * tx, 2 * ty);
            for (int k = 1; tx + k < MAP_TEXELS && k < h0 - 1; ++k)
                if (SampleHeight(terrain, 2 * tx + k, 2 * ty) <= h0 - 1) ++shade[ty * MAP_TEXELS + tx + k];
        }
    }
    // 2. The shaded ground colours.
    Raster r;
    r.width = r.height = MAP_TEXELS;
    r.rgba.resize(MAP_TEXELS * MAP_TEXELS * 4);
    for (int i = 0; i < MAP_TEXELS * MAP_TEXELS; ++i) {
        const uint16_t c = terrain.texture[static_cast<size_t>(i)];
        uint8_t* p = &r.rgba[static_cast<size_t>(i) * 4];
        p[0] = static_cast<uint8_t>(std::max(0, Red8(c) - shade[i]));
        p[1] = static_cast<uint8_t>(std::max(0, Green8(c) - shade[i]));
        p[2] = static_cast<uint8_t>(std::max(0, Blue8(c) - shade[i]));
        p[3] = 255;
    }
    // 3. Blocked cells hatched, 8 preview pixels a cell.
    for (int y = 0; y < MAP_TEXELS; ++y)
        for (int x = 0; x < MAP_TEXELS; ++x)
            if (terrain.blocked[(y / 8) * MAP_OCCUPANCY_CELLS + x / 8] && (x + y) % 4 == 0)
                Put(r, x, y, 220, 30, 30, 150);
    // 4. The spots' rings.
    for (const MapSpot& s : description.spots) {
        const int cx = s.x / 2, cy = s.y / 2, radius = s.radius / 2;
        const bool base = s.kind == SPOT_BASE;
        for (int y = cy - radius - 1; y <= cy + radius + 1; ++y) {
            for (int x = cx - radius - 1; x <= cx + radius + 1; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= radius * radius && d2 > (radius - 1) * (radius - 1))
                    Put(r, x, y, base ? 250 : 40, base ? 230 : 230, base ? 40 : 240, 200);
            }
        }
    }
    return r;
}
