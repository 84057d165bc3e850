// Choosing a palette of at most 256 RGB565 colours for a picture. A picture with few enough colours keeps
// every one exactly (in order of first appearance); one with more is reduced by median cut over its colour
// histogram and each colour mapped to the nearest entry. A reserved colour (the colour key) is always in
// the palette and no other colour is ever mapped to it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct Palette {
    std::vector<uint16_t> colours;                  // at most 256
    std::unordered_map<uint16_t, uint8_t> index_of; // every colour of the picture
    bool exact = false;                             // no colour was changed
};

constexpr int NO_RESERVED_COLOUR = -1;

// `pixels`: every pixel's colour (repeats weigh the choice).
Palette ChoosePalette(const std::vector<uint16_t>& pixels, int reserved);
// 8-bit channels of an RGB565 colour, as the game reads them.
inline int Red8(uint16_t c) {
    return (c >> 8) & 0xF8;
}
inline int Green8(uint16_t c) {
    return (c >> 3) & 0xFC;
}
inline int Blue8(uint16_t c) {
    return (c & 0x1F) << 3;
}
