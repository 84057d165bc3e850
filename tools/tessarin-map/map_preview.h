// A rough top-down picture of a made map, one pixel per texel (512 x 512), for looking at a map without
// the game: the ground colours darkened by the same shadows the game's loader casts from the heights,
// blocked cells hatched in red, base spots ringed in yellow and field spots in cyan.
#pragma once

#include "tools/common/asset_input/raster.h"
#include "tools/tessarin-map/map_description.h"
#include "tools/tessarin-map/terrain_maker.h"

Raster RenderPreview(const MapDescription& description, const MapTerrain& terrain);
