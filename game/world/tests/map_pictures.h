// Mission maps written in a test: an 8-bit colour-mapped TGA with no identification field, as the game's map
// decoder reads it, from a palette function and the pixel indices given top row first (the file stores the
// bottom row first).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// colour(i) is 0xRRGGBB.
inline std::vector<uint8_t> MapTga(int width, int height, const std::vector<uint8_t>& indices,
                                   const std::function<uint32_t(int)>& colour) {
    std::vector<uint8_t> out(18, 0);
    out[1] = 1;  // a colour map
    out[2] = 1;  // colour-mapped, uncompressed
    out[6] = 1;  // 256 entries
    out[7] = 24; // of three bytes
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 8;
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = colour(i);
        out.insert(out.end(),
                   {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
    for (int y = height - 1; y >= 0; --y)
        out.insert(out.end(), indices.begin() + static_cast<long>(y) * width,
                   indices.begin() + static_cast<long>(y + 1) * width);
    return out;
}

inline uint32_t GreyColour(int i) {
    return static_cast<uint32_t>(i << 16 | i << 8 | i);
}
