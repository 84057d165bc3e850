// The mission maps are 8-bit colour-mapped TGA pictures: an 18-byte header without an identification
// field, a 256-entry colour map of blue, green, red bytes, then one index byte per pixel, rows from the
// bottom of the picture up. The game knows each map's size and passes it; the header must agree with it
// and be of this kind, and the file must hold every pixel, or the map is refused. (Screen::LoadTga reads a
// map file through LoadFile into a caller's RGB565 buffer.)
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t TGA_HEADER_SIZE = 18;
constexpr size_t TGA_COLOUR_MAP_SIZE = 768;
constexpr size_t TGA_PIXELS_OFFSET = TGA_HEADER_SIZE + TGA_COLOUR_MAP_SIZE;

enum TgaError {
    TGA_OK = 0,
    TGA_SHORT = 1,      // fewer bytes than header, colour map and pixels
    TGA_WRONG_KIND = 2, // not an uncompressed 8-bit picture with a 256-entry 24-bit colour map
    TGA_WRONG_SIZE = 3, // the header's size is not the one asked for
};

// Decodes into dest (width x height RGB565, top row first).
int DecodeTga(const uint8_t* bytes, size_t size, int width, int height, uint16_t* dest);
