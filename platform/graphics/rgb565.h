// The 16-bit pixels of the handheld's screen (RGB565: five bits of red, six of green, five of blue) made
// from 8-bit components. Everything that draws for the screen or makes pictures for it packs colours this
// one way (the game runtime's MakeRgb565 is this packing under the game's name).
#pragma once

#include <cstdint>

constexpr uint16_t Rgb565(int r, int g, int b) {
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | (b & 0xFF) >> 3);
}
