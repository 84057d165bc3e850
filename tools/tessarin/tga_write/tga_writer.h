// tga-write: 8-bit colour-mapped TGA maps for the missions. A grey picture keeps its grey levels as the
// indices (index g is the grey g, so a height map's levels stay where they were); a colour picture gets
// its colours exactly when it has at most 256 of them after reduction to RGB565, else a palette chosen for
// it. Rows are stored from the bottom up, as the game reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/asset_input/raster.h"

struct TgaReport {
    int colours = 0;
    bool exact = true;
};

// A colour-mapped TGA's map: its index is the grey level (the picture must be grey), or a palette of the
// picture's own colours.
enum class TgaIndex { PALETTE, GREY_LEVEL };
bool EncodeTga(const Raster& raster, TgaIndex map, std::vector<uint8_t>* out, TgaReport* report,
               std::string* error);
// The command: tga-write [--colour] IN OUT.tga
int TgaWriteMain(int argc, char** argv);
