// Turning a true-colour picture into an 8-bit palette picture: median cut over the picture's own colours,
// then each pixel to the nearest palette colour. Deterministic, so the pictures can be made again and
// compared with the checked-in files.
#pragma once

#include <cstdint>
#include <vector>

#include "bmp_file.h"

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
};

// At most max_colours entries; a picture with no more colours than that keeps them exactly.
IndexedImage ReducePalette(const RgbPicture& picture, int max_colours);
