// The text a mission's terrain is made from. One statement a line, a key and its whole numbers separated
// by blanks or tabs; "#" starts a comment that runs to the end of the line; empty lines are allowed.
// Positions and sizes are world pixels (the world is 1024 x 1024, x to the right, y down); heights are
// levels, the pixels the game raises the ground by (0-63; water lies at 0).
//
//   size W H                  required. The land: W x H pixels from the top-left corner (256-1024 each,
//                             multiples of 16). Outside it, sea; the coast wanders up to 64 pixels
//                             either side of the land's edge; a side on the world's edge has no coast.
//   seed N                    required. 0-4294967295: the same description and seed give the same maps.
//   ground L                  level of the open land, 2-40 (default 10).
//   roughness A               gentle undulation of the land, 0-12 levels up and down (default 3).
//   hill X Y R H              a passable round hill: centre, radius 16-512, height 1-40 above the land.
//   ridge X1 Y1 X2 Y2 R H     a passable hill along a line: radius 16-256 (half width), height 1-40.
//   lake X Y R                blocked water, round: radius 16-400.
//   river X1 Y1 X2 Y2 R       blocked water along a line: half width 8-128.
//   rocks X Y R H             a blocked rocky outcrop with steep sides: radius 16-256, height 4-40.
//   cliff X1 Y1 X2 Y2 R H     a blocked rock wall along a line: half width 8-128, height 4-40.
//   ford X Y R                a crossing: the water inside it (of a river, a lake or the sea) is shallow
//                             and passable; radius 16-128. Rock stays blocked, land stays as it is.
//   base X Y R                a spot kept free for a base: flat, passable, bare ground; radius 32-200.
//   field X Y R               a spot kept free for mineral fields: flat, passable; radius 16-128.
//
// Every X and Y is 0-1023. A spot (base, field) must lie wholly inside the land (X - R >= 0,
// X + R <= W, the same for Y); it always wins over water and rock that reach into it. At most 64 features
// (hill to ford) and 32 spots. The outlines of water and rock are loose: they wobble by up to 10 pixels
// and a line bends by up to a sixth of its length (at most 32), so a gap that must stay open needs that
// much room more. A spot's flat ground blends into the land over 40 pixels around its disc; spots whose
// blends meet share one level. Levels add up and stop at 63. Anything else (an unknown key, a word where a
// number belongs, too few or too many numbers, a number out of its range, size or seed twice or not at all)
// refuses the whole description with the line it was found on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int MAP_WORLD = 1024;
constexpr int MAP_MAX_LEVEL = 63;
constexpr int MAP_MAX_FEATURES = 64;
constexpr int MAP_MAX_SPOTS = 32;

enum MapFeatureKind {
    FEATURE_HILL,
    FEATURE_RIDGE,
    FEATURE_LAKE,
    FEATURE_RIVER,
    FEATURE_ROCKS,
    FEATURE_CLIFF,
    FEATURE_FORD
};
enum MapSpotKind { SPOT_BASE, SPOT_FIELD };

// A round feature has its two ends at the same point.
struct MapFeature {
    MapFeatureKind kind;
    int x1, y1, x2, y2;
    int radius;
    int height; // 0 for water
    int line;
};

struct MapSpot {
    MapSpotKind kind;
    int x, y, radius;
    int line;
};

struct MapDescription {
    int width = 0;
    int height = 0;
    uint32_t seed = 0;
    int ground = 10;
    int roughness = 3;
    std::vector<MapFeature> features;
    std::vector<MapSpot> spots;
};

// How far the outline of water, rock and fords strays from the description's shape, in pixels: every outline
// wobbles by up to MapWobble(R), and a line of water or rock bends by up to a sixth of its length, at most
// MAP_MAX_BEND.
constexpr int MAP_MAX_BEND = 32;
inline int MapWobble(int radius) {
    return radius / 3 < 10 ? radius / 3 : 10;
}

inline bool IsWater(MapFeatureKind k) {
    return k == FEATURE_LAKE || k == FEATURE_RIVER;
}
inline bool IsRock(MapFeatureKind k) {
    return k == FEATURE_ROCKS || k == FEATURE_CLIFF;
}

// On failure `error` is "line N: what is wrong" and `out` is unspecified.
bool ParseMapDescription(const std::string& text, MapDescription* out, std::string* error);
