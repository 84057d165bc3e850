// The mission maps are 8-bit colour-mapped TGA pictures: an 18-byte header without an identification
// field, a 256-entry colour map of blue, green, red bytes, then one index byte per pixel, rows from the
// bottom of the picture up. The game knows each map's size and passes it, and reads the colour map and the
// pixels at their fixed places: the header is not interpreted, so a map whose header says something else
// loads all the same. Only the length is checked, so that the read stays inside the file and the buffer.
// (Screen::LoadTga reads a map file through LoadFile into a caller's RGB565 buffer.)
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t TGA_HEADER_SIZE = 18;
constexpr size_t TGA_COLOUR_MAP_SIZE = 768;
constexpr size_t TGA_PIXELS_OFFSET = TGA_HEADER_SIZE + TGA_COLOUR_MAP_SIZE;

enum TgaError {
    TGA_OK = 0,
    TGA_SHORT = 1,      // fewer bytes than header, colour map and pixels
    TGA_WRONG_SIZE = 3, // the caller asked for no pixels
};

// Decodes into dest (width x height RGB565, top row first).
int DecodeTga(const uint8_t* bytes, size_t size, int width, int height, uint16_t* dest);
// Whether the header describes what the game reads (uncompressed, colour-mapped, no identification field,
// 256 three-byte entries, 8-bit pixels, bottom-up rows, of this size); the data checker's warning, since
// the game reads such a file the same way.
bool TgaHeaderAgrees(const uint8_t* bytes, size_t size, int width, int height);
