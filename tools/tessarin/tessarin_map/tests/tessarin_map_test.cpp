// tessarin-map: the three maps it writes decode with the game's own TGA reader at the sizes the mission
// loader asks for and hold what the loader expects (heights from the green component, ground colours
// clear of the unpainted white, occupancy black or white); the description's spots come out flat and
// passable and its water and rock blocked, every texel drawn as its cell is (open ground on a free cell,
// water or rock on a blocked one); a seed gives the same bytes every time; a faulty description is refused
// with its line. The demo campaign's own descriptions go through the same checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/runtime/tests/runtime_fixture.h"
#include "game/runtime/tga.h"
#include "tests/shipped_missions.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/tessarin_map/ground_look.h"
#include "tools/tessarin/tessarin_map/map_description.h"
#include "tools/tessarin/tessarin_map/map_tool.h"
#include "tools/tessarin/tessarin_map/terrain_maker.h"

namespace {

struct DecodedMaps {
    std::vector<uint16_t> heights, texture, occupancy;
    std::vector<uint8_t> bytes; // the three files one after the other
};

// One point of a map description, used by the checks below.
double SegmentDistance(double x, double y, const MapFeature& f) {
    const double dx = f.x2 - f.x1, dy = f.y2 - f.y1, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - f.x1) * dx + (y - f.y1) * dy) / length2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(x - (f.x1 + t * dx), y - (f.y1 + t * dy));
}

int Bend(const MapFeature& f) {
    return std::min(MAP_MAX_BEND, static_cast<int>(std::hypot(f.x2 - f.x1, f.y2 - f.y1)) / 6);
}

class TessarinMapTest : public RuntimeTest {
protected:
    int Run(std::vector<std::string> args) { return RunMain(TessarinMapMain, "tessarin-map", args); }

    std::string WriteDescription(const std::string& text) {
        const std::string path = folder_ + "/map.txt";
        EXPECT_TRUE(WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end())));
        return path;
    }

    // Reads the folder's three maps with the game's decoder.
    DecodedMaps Decode(const std::string& out) {
        DecodedMaps maps;
        const struct {
            const char* name;
            int side;
            std::vector<uint16_t>* pixels;
        } files[] = {{"heightmap.tga", MAP_HEIGHT_CELLS, &maps.heights},
                     {"texture.tga", MAP_TEXELS, &maps.texture},
                     {"occupancy.tga", MAP_OCCUPANCY_CELLS, &maps.occupancy}};
        for (const auto& f : files) {
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(ReadWholeFile(out + "/" + f.name, &bytes)) << f.name;
            f.pixels->assign(static_cast<size_t>(f.side) * f.side, 0);
            EXPECT_EQ(DecodeTga(bytes.data(), bytes.size(), f.side, f.side, f.pixels->data()), TGA_OK)
                << f.name;
            maps.bytes.insert(maps.bytes.end(), bytes.begin(), bytes.end());
        }
        return maps;
    }

    // The game's height of a cell (4 x the green component, 0 read as 1) and its passability.
    static int GameHeight(const DecodedMaps& m, int cx, int cy) {
        const int green = (m.heights[static_cast<size_t>(cy) * MAP_HEIGHT_CELLS + cx] >> 5) & 0x3F;
        return green ? 4 * green : 1;
    }
    static bool Passable(const DecodedMaps& m, int ox, int oy) {
        return m.occupancy[static_cast<size_t>(oy) * MAP_OCCUPANCY_CELLS + ox] != 0;
    }

    // Everything the mission loader relies on, and what the description promises.
    void CheckMaps(const MapDescription& d, const DecodedMaps& m) {
        // 1. Value ranges: grey heights, ground colours below the sentinel white, occupancy black or white.
        for (uint16_t h : m.heights) {
            const int g = (h >> 5) & 0x3F;
            ASSERT_EQ(h, MakeRgb565(4 * g, 4 * g, 4 * g));
        }
        std::vector<bool> seen(65536, false);
        int colours = 0;
        for (uint16_t c : m.texture) {
            ASSERT_LE((c >> 8) & 0xF8, MAP_TEXTURE_CHANNEL_MAX);
            ASSERT_LE((c >> 3) & 0xFC, MAP_TEXTURE_CHANNEL_MAX);
            ASSERT_LE((c & 0x1F) << 3, MAP_TEXTURE_CHANNEL_MAX);
            colours += !seen[c];
            seen[c] = true;
        }
        EXPECT_GE(colours, 48) << "the ground should vary";
        int blocked = 0;
        for (uint16_t o : m.occupancy) {
            ASSERT_TRUE(o == 0 || o == 0xFFFF) << o;
            blocked += o == 0;
        }
        // 2. Open land stays mostly open.
        const int land_cells = (d.width / 16) * (d.height / 16);
        int land_blocked = 0;
        for (int oy = 0; oy < d.height / 16; ++oy)
            for (int ox = 0; ox < d.width / 16; ++ox) land_blocked += !Passable(m, ox, oy);
        EXPECT_LT(land_blocked * 2, land_cells);
        // 3. Spots: every cell touching the disc passable, every height cell inside it at one height.
        for (const MapSpot& s : d.spots) {
            SCOPED_TRACE("spot of line " + std::to_string(s.line));
            for (int oy = 0; oy < MAP_OCCUPANCY_CELLS; ++oy) {
                for (int ox = 0; ox < MAP_OCCUPANCY_CELLS; ++ox) {
                    const double nx = std::min(std::max(s.x, 16 * ox), 16 * ox + 15) - s.x;
                    const double ny = std::min(std::max(s.y, 16 * oy), 16 * oy + 15) - s.y;
                    if (nx * nx + ny * ny <= s.radius * s.radius) {
                        EXPECT_TRUE(Passable(m, ox, oy)) << ox << "," << oy;
                    }
                }
            }
            int flat = -1;
            for (int cy = 0; cy < MAP_HEIGHT_CELLS; ++cy) {
                for (int cx = 0; cx < MAP_HEIGHT_CELLS; ++cx) {
                    if (std::hypot(4 * cx - s.x, 4 * cy - s.y) > s.radius) continue;
                    if (flat < 0) flat = GameHeight(m, cx, cy);
                    ASSERT_EQ(GameHeight(m, cx, cy), flat) << cx << "," << cy;
                }
            }
            EXPECT_GT(flat, 4) << "a spot lies above the water";
        }
        // 4. Water and rock: a cell well inside the outline (beyond its wobble) and clear of every spot and
        // ford is blocked; so is the open sea. A cell well inside a ford and clear of rock is passable.
        for (int oy = 0; oy < MAP_OCCUPANCY_CELLS; ++oy) {
            for (int ox = 0; ox < MAP_OCCUPANCY_CELLS; ++ox) {
                const double cx = 16 * ox + 8, cy = 16 * oy + 8;
                bool near_spot = false, in_ford = false, near_ford = false, near_rock = false;
                for (const MapSpot& s : d.spots) near_spot |= std::hypot(cx - s.x, cy - s.y) < s.radius + 40;
                for (const MapFeature& f : d.features) {
                    const double reach = SegmentDistance(cx, cy, f), wobble = MapWobble(f.radius);
                    if (f.kind == FEATURE_FORD) {
                        in_ford |= reach + 12 < f.radius - wobble;
                        near_ford |= reach < f.radius + wobble + 12;
                    }
                    if (IsRock(f.kind)) near_rock |= reach < f.radius + wobble + Bend(f) + 12;
                }
                if (near_spot) continue;
                if (in_ford && !near_rock) {
                    EXPECT_TRUE(Passable(m, ox, oy)) << "ford " << ox << "," << oy;
                }
                if (near_ford) continue;
                bool inside = (d.width < MAP_WORLD && cx > d.width + 96) ||
                              (d.height < MAP_WORLD && cy > d.height + 96);
                for (const MapFeature& f : d.features)
                    if (IsWater(f.kind) || IsRock(f.kind))
                        inside |= SegmentDistance(cx, cy, f) + 12 + Bend(f) < f.radius - MapWobble(f.radius);
                if (inside) {
                    EXPECT_FALSE(Passable(m, ox, oy)) << ox << "," << oy;
                }
            }
        }
        EXPECT_GT(blocked, 0);
        // 5. Every texel drawn as its cell is: water or rock on a blocked cell, open ground on a free one.
        int wrong = 0;
        std::string first;
        for (int ty = 0; ty < MAP_TEXELS; ++ty)
            for (int tx = 0; tx < MAP_TEXELS; ++tx) {
                const uint16_t c = m.texture[static_cast<size_t>(ty) * MAP_TEXELS + tx];
                const bool cell_blocked = !Passable(m, tx / 8, ty / 8);
                if (LooksBlocked(c) == cell_blocked) continue;
                if (!wrong++)
                    first = "texel " + std::to_string(tx) + "," + std::to_string(ty) + " (colour " +
                            std::to_string(c) + ") of the " + (cell_blocked ? "blocked" : "free") + " cell " +
                            std::to_string(tx / 8) + "," + std::to_string(ty / 8);
            }
        EXPECT_EQ(wrong, 0) << "texels drawn otherwise than their cells, the first " << first;
    }
};

const char SMALL_MAP[] = "# a test island\n"
                         "size 512 448\n"
                         "seed 77\n"
                         "ground 12\n"
                         "hill 300 120 90 16\n"
                         "lake 200 300 60\n"
                         "river 200 300 420 300 14   # from the lake east\n"
                         "rocks 420 120 40 30\n"
                         "cliff 60 60 160 60 16 20\n"
                         "base 100 380 56\n"
                         "field 262 320 40           # reaches into the lake: the spot wins\n";

TEST_F(TessarinMapTest, MapsDecodeAndKeepTheDescriptionsPromises) {
    const std::string out = folder_ + "/mission";
    ASSERT_EQ(Run({WriteDescription(SMALL_MAP), out, "--preview", folder_ + "/preview.png"}), 0);
    MapDescription d;
    std::string error;
    ASSERT_TRUE(ParseMapDescription(SMALL_MAP, &d, &error)) << error;
    const DecodedMaps m = Decode(out);
    CheckMaps(d, m);
    // Water lies at the lowest height (the game reads level 0 as height 1), rock well above the land.
    EXPECT_EQ(GameHeight(m, 160 / 4, 290 / 4), 1);
    EXPECT_GT(GameHeight(m, 420 / 4, 120 / 4), 4 * (12 + 20));
    Raster preview;
    ASSERT_TRUE(ReadRaster(folder_ + "/preview.png", &preview, &error)) << error;
    EXPECT_EQ(preview.width, MAP_TEXELS);
    EXPECT_EQ(preview.height, MAP_TEXELS);
}

// Cells of the occupancy map reached from a cell by steps to the eight neighbours, as the game's coarse path
// search steps.
std::vector<bool> Reached(const std::vector<uint8_t>& blocked, int x, int y) {
    std::vector<bool> seen(blocked.size(), false);
    std::vector<int> open = {y * MAP_OCCUPANCY_CELLS + x};
    seen[open[0]] = true;
    while (!open.empty()) {
        const int c = open.back();
        open.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = c % MAP_OCCUPANCY_CELLS + dx, ny = c / MAP_OCCUPANCY_CELLS + dy;
                const int n = ny * MAP_OCCUPANCY_CELLS + nx;
                if (nx < 0 || ny < 0 || nx >= MAP_OCCUPANCY_CELLS || ny >= MAP_OCCUPANCY_CELLS || seen[n] ||
                    blocked[n])
                    continue;
                seen[n] = true;
                open.push_back(n);
            }
    }
    return seen;
}

// A river from the world's top edge into the sea cuts the land in two; a ford on it is the way across,
// open water drawn at the water's level.
TEST_F(TessarinMapTest, AFordIsTheOneWayAcrossARiver) {
    const std::string river = "size 512 512\nseed 9\nlake 256 0 48\nriver 256 0 256 700 20\n";
    for (const bool ford : {false, true}) {
        SCOPED_TRACE(ford ? "with a ford" : "without");
        MapDescription d;
        std::string error;
        ASSERT_TRUE(ParseMapDescription(river + (ford ? "ford 256 200 40\n" : ""), &d, &error)) << error;
        const MapTerrain t = MakeTerrain(d);
        EXPECT_EQ(Reached(t.blocked, 4, 8)[8 * MAP_OCCUPANCY_CELLS + 27], ford); // west to east
        EXPECT_EQ(t.blocked[(200 / 16) * MAP_OCCUPANCY_CELLS + 256 / 16], !ford);
        EXPECT_EQ(t.levels[(200 / 4) * MAP_HEIGHT_CELLS + 256 / 4], 0);
    }
}

TEST_F(TessarinMapTest, TheSeedGivesTheSameBytesAndAnotherSeedOthers) {
    const std::string path = WriteDescription(SMALL_MAP);
    ASSERT_EQ(Run({path, folder_ + "/a"}), 0);
    ASSERT_EQ(Run({path, folder_ + "/b"}), 0);
    const std::vector<uint8_t> a = Decode(folder_ + "/a").bytes;
    EXPECT_EQ(a, Decode(folder_ + "/b").bytes);
    // The same on every machine and library: the bytes' hash.
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t byte : a) hash = (hash ^ byte) * 1099511628211ull;
    EXPECT_EQ(hash, 0xf8f039839e454401ull) << std::hex << hash;
    std::string other = SMALL_MAP;
    other.replace(other.find("seed 77"), 7, "seed 78");
    ASSERT_EQ(Run({WriteDescription(other), folder_ + "/c"}), 0);
    EXPECT_NE(a, Decode(folder_ + "/c").bytes);
}

TEST_F(TessarinMapTest, FaultyDescriptionsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"size 512 512\nseed 1\nhils 1 2 3 4\n", 3, "unknown key 'hils'"},
        {"size 512 512\nseed 1\nhill 100 100 600 10\n", 3, "hill R 600 is outside 16-512"},
        {"size 512 512\nseed 1\nrocks 1024 100 20 10\n", 3, "rocks X 1024 is outside 0-1023"},
        {"size 512 512\nseed 4294967296\n", 2, "seed N 4294967296 is outside"},
        {"size 512 512\nseed 1\nground 123456789012345678901234567890\n", 3, "ground L 1234567890"},
        {"size 512 512\r\nseed 1\r\nrocks 100 100 20 50\r\n", 3, "rocks H 50 is outside 4-40"},
        {"size 512 512\nseed 1\n\nbase 500 100 64\n", 4, "reaches outside the land"},
        {"base 230 100 64\nsize 256 256\nseed 3\n", 1, "reaches outside the land"},
        {"size 512 512\nseed 1\nlake 100 100\n", 3, "too few numbers: 'lake X Y R' takes 3, the line has 2"},
        {"size 512 512\nseed 1\nlake 100 100 50 7\n", 3, "too many numbers"},
        {"size 512 512\nseed 1\nford 100 100 8\n", 3, "ford R 8 is outside 16-128"},
        {"size 512 512\nseed 1\ncliff 10 10 90", 3, "too few numbers"},
        {"size 512 512\nseed 1\nhill 100 -5 50 10\n", 3, "hill Y: '-5' is not a whole number"},
        {"size 512 512\nseed 1\nhill 1x 2 3 4\n", 3, "'1x' is not a whole number"},
        {"size 512 500\nseed 1\n", 1, "not a multiple of 16"},
        {"size 512 512\nseed 1\nseed 2\n", 3, "a second 'seed' (the first is on line 2)"},
        {"size 512 512\n# no seed\n", 3, "ends without 'seed N'"},
        {"seed 1\n", 2, "ends without 'size W H'"},
        {"size 512 512\nseed 1\x01\n", 2, "unexpected byte 0x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MapDescription d;
        std::string error;
        ASSERT_FALSE(ParseMapDescription(c.text, &d, &error));
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The command refuses them with status 1 and writes nothing.
    const std::string out = folder_ + "/mission";
    EXPECT_EQ(Run({WriteDescription(cases[0].text), out}), 1);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(out + "/heightmap.tga", &bytes));
    EXPECT_EQ(Run({folder_ + "/missing.txt", out}), 1);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({WriteDescription(SMALL_MAP)}), 2);
    EXPECT_EQ(Run({"--bogus", "a", "b"}), 2);
}

TEST_F(TessarinMapTest, DemoCampaignMapsAreSound) {
    for (const ShippedMission& mission : ShippedMissions()) {
        const std::string& name = mission.label;
        SCOPED_TRACE(name);
        const std::string source = mission.source + "/map.txt";
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(source, &bytes));
        MapDescription d;
        std::string error;
        ASSERT_TRUE(ParseMapDescription(std::string(bytes.begin(), bytes.end()), &d, &error)) << error;
        EXPECT_GE(d.spots.size(), 2u);
        const std::string out = folder_ + "/" + name;
        ASSERT_EQ(Run({source, out}), 0);
        CheckMaps(d, Decode(out));
    }
}

} // namespace
