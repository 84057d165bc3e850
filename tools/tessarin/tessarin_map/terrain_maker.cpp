// All arithmetic is in integers: levels in 1/256, distances in 1/16 pixel, weights and noise in 1/65536.
// The order of the layers is what makes the look: gentle land with hills, water cut into it with sloping
// banks, rock raised out of both, and the reserved spots flattened last so that nothing can break them. A
// ford changes no level: it only opens the water inside it to ground units and draws it as a shallow.
// The ground colours come from a fixed palette of eight materials in 32 brightness steps (256 colours, so
// the TGA palette holds them exactly); neighbouring materials are mixed texel by texel with hashed
// dithering, which at 2-px texels reads as a soft edge.
#include "tools/tessarin/tessarin_map/terrain_maker.h"

#include <algorithm>
#include <cassert>

#include "game/runtime/screen.h"
#include "tools/common/asset_input/palette.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/tessarin_map/map_noise.h"
#include "tools/tessarin/tga_write/tga_writer.h"

namespace {

constexpr int SUB = 16;                 // distance units per pixel
constexpr int LEVEL = 256;              // level units per level
constexpr int ONE = NOISE_ONE;          // weight 1
constexpr int GRID = MAP_WORLD / 2 + 1; // world points 0, 2, ..., 1024 in each direction

constexpr int SHORE_WIDTH = 28 * SUB;  // banks slope from the land down to the water over this
constexpr int ROCK_EDGE = 8 * SUB;     // rock rises to its top over this, inside its outline
constexpr int SPOT_BLEND = 40 * SUB;   // a spot's flat ground blends into the land over this
constexpr int SPOT_CLEAR = 8 * SUB;    // water and rock give way this far around a spot
constexpr int OUTLINE_REACH = 32;      // pixels: no use of an outline distance looks further
constexpr int FAR = 1 << 28;           // a distance beyond every reach
constexpr int COAST_OUTSET = 12 * SUB; // the coast lies this far outside the land's edge, before wobble

enum Material { GRASS, LUSH, DRY, DIRT, SAND, ROCK, SHALLOW, DEEP, FORD, MATERIAL_COUNT };
constexpr int SHADES = 28;
const int MATERIAL_RGB[MATERIAL_COUNT][3] = {
    {92, 138, 58},   // grass
    {64, 116, 48},   // lush grass
    {140, 142, 76},  // dry grass
    {138, 108, 74},  // dirt
    {194, 176, 126}, // sand
    {122, 120, 116}, // rock: a grey with no hue, unlike any open ground
    {62, 116, 156},  // shallow water
    {34, 68, 122},   // deep water
    {116, 168, 140}, // a ford's shallows: green over blue, so it never reads as the blocked water
};
// Shade s scales a material by (SHADE_BASE + SHADE_STEP s) / 256: 0.55 to 1.29, 1.0 near s = 16.
constexpr int SHADE_BASE = 140;
constexpr int SHADE_STEP = 7;

// The palette entry of a material at a shade, every channel capped below the unpainted white.
uint16_t Colour(int material, int shade) {
    assert(material >= 0 && material < MATERIAL_COUNT && shade >= 0 && shade < SHADES);
    const int scale = SHADE_BASE + SHADE_STEP * shade;
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::min(MAP_TEXTURE_CHANNEL_MAX, MATERIAL_RGB[material][i] * scale / 256);
    return MakeRgb565(c[0], c[1], c[2]);
}

struct Layers {
    uint32_t roughness, meadow, patches, brightness, texel, texel2, crag, waves, coast, shore;
    uint32_t outline_base; // + feature index
};

// What the terrain is at one world point.
struct Point {
    int level;       // 1/256 level
    int water_sd;    // signed distance to water, 1/16 px, negative inside
    int rock_sd;     // signed distance to rock, negative inside
    int ford_sd;     // signed distance to a ford, negative inside
    int spot_sd;     // distance to the nearest spot's disc, negative inside
    int spot_weight; // 0..ONE: how much of the spot's flat ground is here
    int spot_kind;   // of the spot that gives the weight, -1 for none
};

int Clamp(int64_t v, int64_t low, int64_t high) {
    return static_cast<int>(std::min(high, std::max(low, v)));
}

// Distance from (x, y) to the feature's segment, in 1/16 px.
int SegmentDistance(int x, int y, int x1, int y1, int x2, int y2) {
    const int64_t dx = x2 - x1, dy = y2 - y1, qx = x - x1, qy = y - y1;
    const int64_t length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return static_cast<int>(IntegerSqrt(static_cast<uint64_t>(qx * qx + qy * qy) * SUB * SUB));
    const int64_t t = std::min(length2, std::max<int64_t>(0, qx * dx + qy * dy));
    const int64_t s = t * ONE / length2; // along the segment, 1/65536
    const int64_t ex = qx * ONE - dx * s, ey = qy * ONE - dy * s;
    // ex, ey are below 2^28, so their squares add without overflow.
    return static_cast<int>(IntegerSqrt(static_cast<uint64_t>(ex * ex + ey * ey)) / (ONE / SUB));
}

// A line feature bends: the point is pushed about by two noise fields before its distance is taken.
struct Bend {
    uint32_t seed;
    int amplitude; // pixels, 0 for none
};

int FeatureDistance(int x, int y, const MapFeature& f, Bend bend = {0, 0}) {
    if (bend.amplitude) {
        const int dx = SignedNoise(bend.seed, x, y, 72, 2) * bend.amplitude / (NOISE_ONE / 2);
        const int dy = SignedNoise(bend.seed ^ 0xA5A5A5A5u, x, y, 72, 2) * bend.amplitude / (NOISE_ONE / 2);
        x += dx;
        y += dy;
    }
    return SegmentDistance(x, y, f.x1, f.y1, f.x2, f.y2);
}

// Whether (x, y) lies outside the feature's segment's bounding box grown by `reach` pixels.
bool OutsideBox(int x, int y, const MapFeature& f, int reach) {
    return x < std::min(f.x1, f.x2) - reach || x > std::max(f.x1, f.x2) + reach ||
           y < std::min(f.y1, f.y2) - reach || y > std::max(f.y1, f.y2) + reach;
}

// 1 - t^2, squared: a round-topped bump that meets the ground flat at t = 1.
int64_t Bump(int64_t t) {
    if (t >= ONE) return 0;
    const int64_t u = ONE - t * t / ONE;
    return u * u / ONE;
}

// A smooth 0..ONE ramp of v over 0..width.
int64_t Ramp(int64_t v, int64_t width) {
    return SmoothStep(std::min<int64_t>(ONE, std::max<int64_t>(0, v * ONE / width)));
}

class TerrainBuilder {
public:
    explicit TerrainBuilder(const MapDescription& d) : d_(d) {
        MapRandom random(d.seed);
        uint32_t* seeds[] = {&layers_.roughness, &layers_.meadow, &layers_.patches,     &layers_.brightness,
                             &layers_.texel,     &layers_.texel2, &layers_.crag,        &layers_.waves,
                             &layers_.coast,     &layers_.shore,  &layers_.outline_base};
        for (uint32_t* s : seeds) *s = random.Next32();
        assert(d.features.size() <= MAP_MAX_FEATURES && d.spots.size() <= MAP_MAX_SPOTS);
        GroupSpots();
    }

    MapTerrain Build() {
        // 1. Every grid point.
        grid_.resize(static_cast<size_t>(GRID) * GRID);
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) grid_[static_cast<size_t>(j) * GRID + i] = Evaluate(2 * i, 2 * j);
        MapTerrain t;
        // 2. Heights: a cell takes its top-left point, which is where the game samples it.
        t.levels.resize(MAP_HEIGHT_CELLS * MAP_HEIGHT_CELLS);
        for (int cy = 0; cy < MAP_HEIGHT_CELLS; ++cy)
            for (int cx = 0; cx < MAP_HEIGHT_CELLS; ++cx)
                t.levels[cy * MAP_HEIGHT_CELLS + cx] = static_cast<uint8_t>(Level(At(2 * cx, 2 * cy)));
        // 3. Blocked cells: most of the cell's 4-px points blocked, and nothing that touches a spot.
        cells_.resize(MAP_OCCUPANCY_CELLS * MAP_OCCUPANCY_CELLS);
        t.blocked.resize(cells_.size());
        for (int oy = 0; oy < MAP_OCCUPANCY_CELLS; ++oy)
            for (int ox = 0; ox < MAP_OCCUPANCY_CELLS; ++ox) {
                Cell& c = cells_[oy * MAP_OCCUPANCY_CELLS + ox];
                c = SampleCell(ox, oy);
                t.blocked[oy * MAP_OCCUPANCY_CELLS + ox] = c.blocked;
            }
        // 4. Ground colours, likewise one texel per point, each drawn as its cell is.
        t.texture.resize(MAP_TEXELS * MAP_TEXELS);
        for (int ty = 0; ty < MAP_TEXELS; ++ty)
            for (int tx = 0; tx < MAP_TEXELS; ++tx) t.texture[ty * MAP_TEXELS + tx] = Texel(tx, ty);
        return t;
    }

private:
    // What a 16-px cell is, from its sixteen 4-px points.
    struct Cell {
        bool blocked = false;
        bool rocky = false;  // blocked mostly by rock, not water
        bool wading = false; // some point is a ford's passable water
    };

    const Point& At(int i, int j) const { return grid_[static_cast<size_t>(j) * GRID + i]; }

    Cell SampleCell(int ox, int oy) const {
        int blocked = 0, rock = 0;
        Cell c;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const Point& p = At(8 * ox + 1 + 2 * i, 8 * oy + 1 + 2 * j);
                blocked += Blocked(p);
                rock += Blocked(p) && p.rock_sd < 0;
                c.wading |= Wading(p);
            }
        c.blocked = blocked >= 8 && !TouchesSpot(ox, oy);
        c.rocky = 2 * rock >= blocked;
        return c;
    }

    static int Level(const Point& p) { return Clamp((p.level + LEVEL / 2) / LEVEL, 0, MAP_MAX_LEVEL); }
    static bool Blocked(const Point& p) {
        return p.spot_sd > SPOT_CLEAR && ((p.water_sd < 0 && p.ford_sd >= 0) || p.rock_sd < 0);
    }
    // Water that a ford opens: drawn as a shallow over a stony bed.
    static bool Wading(const Point& p) {
        return p.water_sd < 0 && p.ford_sd < 0 && p.rock_sd >= 0 && p.spot_sd > SPOT_CLEAR;
    }

    bool TouchesSpot(int ox, int oy) const {
        for (const MapSpot& s : d_.spots) {
            const int nx = std::min(std::max(s.x, 16 * ox), 16 * ox + 15);
            const int ny = std::min(std::max(s.y, 16 * oy), 16 * oy + 15);
            const int64_t dx = nx - s.x, dy = ny - s.y;
            if (dx * dx + dy * dy <= static_cast<int64_t>(s.radius) * s.radius) return true;
        }
        return false;
    }

    // The land before water, rock and spots: undulation and hills.
    int64_t LandLevel(int x, int y) const {
        int64_t level = static_cast<int64_t>(d_.ground) * LEVEL +
                        static_cast<int64_t>(SignedNoise(layers_.roughness, x, y, 160, 3)) * d_.roughness *
                            LEVEL / (ONE / 2);
        for (const MapFeature& f : d_.features) {
            if ((f.kind != FEATURE_HILL && f.kind != FEATURE_RIDGE) || OutsideBox(x, y, f, f.radius))
                continue;
            const int64_t t = static_cast<int64_t>(FeatureDistance(x, y, f)) * ONE / (f.radius * SUB);
            level += static_cast<int64_t>(f.height) * LEVEL * Bump(t) / ONE;
        }
        return level;
    }

    // Spots whose blending rings meet share one level, so each stays flat wherever another's ring
    // reaches into it.
    void GroupSpots() {
        const size_t n = d_.spots.size();
        std::vector<size_t> group(n);
        for (size_t i = 0; i < n; ++i) group[i] = i;
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = i + 1; j < n; ++j) {
                    const MapSpot &a = d_.spots[i], &b = d_.spots[j];
                    const int64_t dx = a.x - b.x, dy = a.y - b.y;
                    const int64_t reach = a.radius + b.radius + 2 * SPOT_BLEND / SUB;
                    if (dx * dx + dy * dy < reach * reach && group[i] != group[j]) {
                        group[i] = group[j] = std::min(group[i], group[j]);
                        changed = true;
                    }
                }
            }
        }
        spot_level_.assign(n, 0);
        for (size_t g = 0; g < n; ++g) {
            int64_t sum = 0, count = 0;
            for (size_t i = 0; i < n; ++i) {
                if (group[i] != g) continue;
                sum += LandLevel(d_.spots[i].x, d_.spots[i].y);
                ++count;
            }
            if (!count) continue;
            // A whole level, at least two above the water, so that the height map is exactly flat there.
            const int level = Clamp((sum / count + LEVEL / 2) / LEVEL, 2, MAP_MAX_LEVEL);
            for (size_t i = 0; i < n; ++i)
                if (group[i] == g) spot_level_[i] = level * LEVEL;
        }
    }

    // Lines of water and rock bend by up to a sixth of their length, at most MAP_MAX_BEND pixels.
    Bend Meander(uint32_t k, const MapFeature& f) const {
        const int64_t dx = f.x2 - f.x1, dy = f.y2 - f.y1;
        const int length = static_cast<int>(IntegerSqrt(static_cast<uint64_t>(dx * dx + dy * dy)));
        return {layers_.outline_base + 0x1000u + k, std::min(MAP_MAX_BEND, length / 6)};
    }

    int Wobble(uint32_t seed, int x, int y, int radius) const {
        const int amplitude = MapWobble(radius) * SUB;
        return static_cast<int>(static_cast<int64_t>(SignedNoise(seed, x, y, 32, 2)) * amplitude / (ONE / 2));
    }

    Point Evaluate(int x, int y) const {
        Point p{};
        // 1. Land and hills.
        int64_t level = LandLevel(x, y);
        // 2. Water: the sea beyond the land's open sides, lakes and rivers, each outline wobbling.
        p.water_sd = FAR;
        {
            int edge = FAR;
            if (d_.width < MAP_WORLD) edge = std::min(edge, (d_.width - x) * SUB);
            if (d_.height < MAP_WORLD) edge = std::min(edge, (d_.height - y) * SUB);
            if (edge < FAR) {
                const int wobble = static_cast<int>(
                    static_cast<int64_t>(SignedNoise(layers_.coast, x, y, 128, 4)) * 64 * SUB / (ONE / 2));
                p.water_sd = edge + COAST_OUTSET + wobble;
            }
        }
        p.rock_sd = FAR;
        int outline[MAP_MAX_FEATURES];
        for (size_t k = 0; k < d_.features.size(); ++k) {
            const MapFeature& f = d_.features[k];
            if (!IsWater(f.kind) && !IsRock(f.kind)) continue;
            // Beyond this reach every use of the distance (banks, sand, rubble) sees "far".
            const int reach = f.radius + MapWobble(f.radius) + MAP_MAX_BEND + OUTLINE_REACH;
            if (OutsideBox(x, y, f, reach)) {
                outline[k] = FAR;
                continue;
            }
            outline[k] = FeatureDistance(x, y, f, Meander(static_cast<uint32_t>(k), f)) +
                         Wobble(layers_.outline_base + static_cast<uint32_t>(k), x, y, f.radius) -
                         f.radius * SUB;
            if (IsWater(f.kind))
                p.water_sd = std::min(p.water_sd, outline[k]);
            else
                p.rock_sd = std::min(p.rock_sd, outline[k]);
        }
        level = level * Ramp(p.water_sd, SHORE_WIDTH) / ONE;
        // 2b. Fords, round and wobbling like a lake.
        p.ford_sd = FAR;
        for (size_t k = 0; k < d_.features.size(); ++k) {
            const MapFeature& f = d_.features[k];
            if (f.kind != FEATURE_FORD || OutsideBox(x, y, f, f.radius + MapWobble(f.radius))) continue;
            p.ford_sd = std::min(p.ford_sd,
                                 FeatureDistance(x, y, f) +
                                     Wobble(layers_.outline_base + static_cast<uint32_t>(k), x, y, f.radius) -
                                     f.radius * SUB);
        }
        // 3. Rock rises out of land and water alike, its top a little craggy.
        for (size_t k = 0; k < d_.features.size(); ++k) {
            const MapFeature& f = d_.features[k];
            if (!IsRock(f.kind) || outline[k] >= 0) continue;
            const int64_t top =
                static_cast<int64_t>(d_.ground + f.height) * LEVEL +
                static_cast<int64_t>(SignedNoise(layers_.crag, x, y, 24, 2)) * 3 * LEVEL / (ONE / 2);
            const int64_t target = std::max(level, top);
            level += (target - level) * Ramp(-outline[k], ROCK_EDGE) / ONE;
        }
        // 4. The spots, flat inside their discs and blending out around them.
        p.spot_sd = FAR;
        p.spot_kind = -1;
        int64_t flat = 0;
        for (size_t k = 0; k < d_.spots.size(); ++k) {
            const MapSpot& s = d_.spots[k];
            const int sd = SegmentDistance(x, y, s.x, s.y, s.x, s.y) - s.radius * SUB;
            p.spot_sd = std::min(p.spot_sd, sd);
            const int weight = sd <= 0 ? ONE : static_cast<int>(ONE - Ramp(sd, SPOT_BLEND));
            if (weight > p.spot_weight) {
                p.spot_weight = weight;
                p.spot_kind = s.kind;
                flat = spot_level_[k];
            }
        }
        // Water that stays water keeps its level: a spot reaching into a lake ends in a bank, not a slope
        // of water.
        const bool open_water = p.water_sd < 0 && p.rock_sd >= 0 && p.spot_sd > SPOT_CLEAR;
        if (!open_water) level += (flat - level) * p.spot_weight / ONE;
        p.level = Clamp(level, 0, MAP_MAX_LEVEL * LEVEL);
        return p;
    }

    // One of the shades from a brightness in 1/256, dithered by a hashed value 0..255.
    static int Shade(int brightness, int dither) {
        return Clamp((brightness - SHADE_BASE + dither * SHADE_STEP / 256) / SHADE_STEP, 0, SHADES - 1);
    }

    // One texel's paint: its material, brightness in 1/256 and the slope's light (added at the end).
    struct Paint {
        Material m;
        int brightness;
        int light;
    };
    // The hashed values of one texel: material dithering 0..65535, rare specks 0..255.
    struct Hashes {
        int mix, speck;
    };

    void PaintRock(const Point& p, int x, int y, Hashes h, Paint* paint) const {
        paint->m = ROCK;
        paint->brightness +=
            static_cast<int>(static_cast<int64_t>(SignedNoise(layers_.crag, x, y, 12, 2)) * 36 / (ONE / 2));
        if (h.speck > 236 || (h.speck < 18 && p.rock_sd < 0)) paint->brightness -= 40; // cracks, rubble
    }

    int Waves(int x, int y) const {
        return static_cast<int>(static_cast<int64_t>(SignedNoise(layers_.waves, x / 3, y, 6, 2)) * 14 /
                                (ONE / 2));
    }

    // Light shallow water with the stones of the bed showing, darker where the ford's rim meets the deep
    // water.
    void PaintFord(const Point& p, int x, int y, Hashes h, Paint* paint) const {
        paint->light = 0;
        paint->m = h.speck < 44 ? SAND : FORD;
        paint->brightness = 284 + Waves(x, y);
        if (p.ford_sd > -6 * SUB && h.mix % (6 * SUB) < p.ford_sd + 6 * SUB) paint->brightness -= 22;
    }

    // Water, light near its bank (depth 0: land inside a cell the water blocks).
    void PaintWater(int depth, int x, int y, Paint* paint) const {
        paint->light = 0;
        const int shallow = (10 + FractalNoise(layers_.shore, x, y, 48, 2) * 10 / ONE) * SUB;
        if (depth < shallow) {
            paint->m = SHALLOW;
            paint->brightness = 262 + Waves(x, y) - depth * 12 / shallow + (depth < 3 * SUB ? 20 : 0);
        } else {
            paint->m = DEEP;
            paint->brightness = 256 + Waves(x, y) - std::min(depth / SUB, 120) / 4;
        }
    }

    // Open land: meadows, dirt patches, sand on the shore (and over water a free cell holds), dirt on the
    // steepest slopes and by the rock, bare ground on the spots. Nothing here is drawn as rock: the cell is
    // free.
    void PaintLand(const Point& p, int x, int y, Hashes h, int steep, Paint* paint) const {
        const int jitter = h.mix - ONE / 2;
        const int meadow = FractalNoise(layers_.meadow, x, y, 220, 3) + jitter / 6;
        Material m = meadow < 25000 ? LUSH : meadow > 40000 ? DRY : GRASS;
        if (FractalNoise(layers_.patches, x, y, 60, 3) + jitter / 5 > 46000) m = DIRT;
        if (steep > 110 + h.mix % 90) m = DIRT;
        if (steep > 200 + h.mix % 120) paint->brightness -= 24; // bare, dark scree
        if (p.rock_sd < 10 * SUB && h.mix % (10 * SUB) > p.rock_sd) {
            m = DIRT;
            if (h.mix & 1) paint->brightness -= 30;
        }
        const int sand = (8 + FractalNoise(layers_.shore, x, y, 40, 2) * 8 / ONE) * SUB;
        if (p.water_sd < sand || (p.water_sd < sand + 6 * SUB && (h.mix & 1))) m = SAND;
        if (p.spot_kind >= 0 && h.mix < static_cast<int64_t>(p.spot_weight) * 15 / 16) {
            if (p.spot_kind == SPOT_BASE) {
                // Bare, trodden ground with a few tufts of dry grass.
                const bool tuft = FractalNoise(layers_.patches, x + 512, y, 36, 2) + jitter / 4 > 44000;
                m = h.speck < 6 ? GRASS : tuft ? DRY : DIRT;
                paint->brightness += 14;
            } else {
                m = DIRT;
                paint->brightness -= h.speck < 48 ? 40 : 10; // dark pebbles
            }
        }
        paint->m = m;
    }

    uint16_t Texel(int tx, int ty) const {
        const Point& p = At(tx, ty);
        const Cell& cell = cells_[(ty / 8) * MAP_OCCUPANCY_CELLS + tx / 8];
        const int x = 2 * tx, y = 2 * ty;
        const uint32_t r1 = HashPoint(layers_.texel, tx, ty), r2 = HashPoint(layers_.texel2, tx, ty);
        const Hashes h{static_cast<int>(r1 & 0xFFFF), static_cast<int>(r1 >> 24)};
        const int dither = static_cast<int>(r2 & 0xFF);
        // 1. Slope, in 1/256 level per pixel, and the light from the west that matches the game's shadows
        // (they fall towards +x).
        const Point& left = At(std::max(tx - 1, 0), ty);
        const Point& right = At(std::min(tx + 1, MAP_TEXELS), ty);
        const Point& up = At(tx, std::max(ty - 1, 0));
        const Point& down = At(tx, std::min(ty + 1, MAP_TEXELS));
        const int gx = (right.level - left.level) / 4, gy = (down.level - up.level) / 4;
        const int steep = std::abs(gx) + std::abs(gy);
        // Steep faces towards the viewer (falling to +y) are what the raised view shows of a cliff's front;
        // they go darker than its top.
        Paint paint{GRASS, 0, 0};
        paint.light =
            Clamp((static_cast<int64_t>(gx) * 119 + static_cast<int64_t>(gy) * 49) / 100, -120, 100) -
            Clamp((-gy - 256) / 4, 0, 80);
        const int grain =
            static_cast<int>(static_cast<int64_t>(SignedNoise(layers_.brightness, x, y, 24, 3)) * 30 /
                             (ONE / 2)) +
            static_cast<int>((r2 >> 8) & 0x0F) - 8;
        paint.brightness = 256 + grain + p.level * 2 / 3 / LEVEL;
        // 2. The material: what the point is, drawn as its cell is (water or rock where the cell is
        //    blocked, open ground where it is free).
        const bool rock_point = Blocked(p) && p.rock_sd < 0;
        if (cell.blocked) {
            if (rock_point || (!Blocked(p) && cell.rocky))
                PaintRock(p, x, y, h, &paint);
            else
                PaintWater(Blocked(p) ? -p.water_sd : 0, x, y, &paint);
        } else if (Wading(p) || (Blocked(p) && !rock_point && cell.wading)) {
            PaintFord(p, x, y, h, &paint);
        } else {
            PaintLand(p, x, y, h, steep, &paint);
        }
        return Colour(paint.m, Shade(paint.brightness + paint.light, dither));
    }

    const MapDescription& d_;
    Layers layers_{};
    std::vector<int> spot_level_;
    std::vector<Point> grid_;
    std::vector<Cell> cells_;
};

Raster GreyRaster(int side, const std::vector<uint8_t>& grey) {
    Raster r;
    r.width = r.height = side;
    r.grey = true;
    r.rgba.resize(grey.size() * 4);
    for (size_t i = 0; i < grey.size(); ++i) {
        uint8_t* p = &r.rgba[i * 4];
        p[0] = p[1] = p[2] = grey[i];
        p[3] = 255;
    }
    return r;
}

} // namespace

MapTerrain MakeTerrain(const MapDescription& description) {
    return TerrainBuilder(description).Build();
}

bool EncodeMapFiles(const MapTerrain& terrain, MapFiles* files, std::string* error) {
    assert(terrain.levels.size() == MAP_HEIGHT_CELLS * MAP_HEIGHT_CELLS);
    assert(terrain.texture.size() == MAP_TEXELS * MAP_TEXELS);
    assert(terrain.blocked.size() == MAP_OCCUPANCY_CELLS * MAP_OCCUPANCY_CELLS);
    TgaReport report;
    // 1. Heights as grey 4 x level: index and grey level are the same, the green component is the level.
    std::vector<uint8_t> grey(terrain.levels.size());
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(4 * terrain.levels[i]);
    if (!EncodeTga(GreyRaster(MAP_HEIGHT_CELLS, grey), TgaIndex::GREY_LEVEL, &files->heightmap, &report,
                   error))
        return false;
    // 2. Occupancy: black where blocked.
    grey.assign(terrain.blocked.size(), 0);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = terrain.blocked[i] ? 0 : 255;
    if (!EncodeTga(GreyRaster(MAP_OCCUPANCY_CELLS, grey), TgaIndex::GREY_LEVEL, &files->occupancy, &report,
                   error))
        return false;
    // 3. Ground colours, exactly (the palette has at most 256 of them).
    Raster colour;
    colour.width = colour.height = MAP_TEXELS;
    colour.rgba.resize(terrain.texture.size() * 4);
    for (size_t i = 0; i < terrain.texture.size(); ++i) {
        const uint16_t c = terrain.texture[i];
        uint8_t* p = &colour.rgba[i * 4];
        p[0] = static_cast<uint8_t>(Red8(c));
        p[1] = static_cast<uint8_t>(Green8(c));
        p[2] = static_cast<uint8_t>(Blue8(c));
        p[3] = 255;
    }
    if (!EncodeTga(colour, TgaIndex::PALETTE, &files->texture, &report, error)) return false;
    if (!report.exact) {
        *error = "the ground colours did not fit one palette";
        return false;
    }
    files->texture_colours = report.colours;
    return true;
}
