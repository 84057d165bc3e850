// The terrain of a mission from its description: the levels the game raises the ground by (one per 4-px
// height cell), the ground colours (one per 2-px texel) and the blocked 16-px cells, and the three TGA
// maps the game loads from them. Everything is computed on one grid of world points 2 px apart, so that
// the three maps agree with each other (a texel is water exactly where the height map lies at the water
// level, a blocked cell is one most of whose points are water or rock).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tessarin-map/map_description.h"

constexpr int MAP_HEIGHT_CELLS = 256;   // heightmap.tga is 256 x 256
constexpr int MAP_TEXELS = 512;         // texture.tga is 512 x 512
constexpr int MAP_OCCUPANCY_CELLS = 64; // occupancy.tga is 64 x 64
// Every texture channel stays at or below this, so that no colour the game derives from a texel (with its
// dither of up to 7 added) can become the white that marks unpainted world pixels.
constexpr int MAP_TEXTURE_CHANNEL_MAX = 240;

struct MapTerrain {
    std::vector<uint8_t> levels;   // MAP_HEIGHT_CELLS^2, 0..MAP_MAX_LEVEL, rows top first
    std::vector<uint16_t> texture; // MAP_TEXELS^2 RGB565, rows top first
    std::vector<uint8_t> blocked;  // MAP_OCCUPANCY_CELLS^2, 1 where ground units may not go
};

MapTerrain MakeTerrain(const MapDescription& description);

struct MapFiles {
    std::vector<uint8_t> heightmap, texture, occupancy;
    int texture_colours = 0;
};

// The three maps as the game reads them: grey heights 4 x level (the game's height is 4 x the green
// component), the ground colours exactly, occupancy 0 (blocked) or 255 (free).
bool EncodeMapFiles(const MapTerrain& terrain, MapFiles* files, std::string* error);
