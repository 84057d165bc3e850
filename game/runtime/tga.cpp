// Colour-mapped TGA decoding at fixed offsets: the palette at 18, the pixel indices at 786, rows bottom-up,
// for the size the caller gives. The header's own fields are left alone; a file too short for the pixels is
// refused and leaves the destination black.
#include "game/runtime/tga.h"

#include <cstring>

#include "common/byte_order.h"
#include "game/runtime/library.h"
#include "game/runtime/screen.h"

bool TgaHeaderAgrees(const uint8_t* h, size_t size, int width, int height) {
    if (!h || size < TGA_HEADER_SIZE) return false;
    return h[0] == 0 && h[1] == 1 && h[2] == 1 && ReadU16Le(h + 3) == 0 && ReadU16Le(h + 5) == 256 &&
           h[7] == 24 && ReadU16Le(h + 12) == width && ReadU16Le(h + 14) == height && h[16] == 8 &&
           (h[17] & 0x20) == 0;
}

int DecodeTga(const uint8_t* bytes, size_t size, int width, int height, uint16_t* dest) {
    if (width <= 0 || height <= 0) return TGA_WRONG_SIZE;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!bytes || size < TGA_PIXELS_OFFSET || size - TGA_PIXELS_OFFSET < pixels) return TGA_SHORT;
    // 1. The palette.
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = bytes + TGA_HEADER_SIZE + 3 * i;
        palette[i] = MakeRgb565(e[2], e[1], e[0]);
    }
    // 2. Rows from the bottom of the file up.
    for (int k = 0; k < height; ++k) {
        const uint8_t* src = bytes + TGA_PIXELS_OFFSET + static_cast<size_t>(width) * (height - 1 - k);
        uint16_t* out = dest + static_cast<size_t>(width) * k;
        for (int j = 0; j < width; ++j) out[j] = palette[src[j]];
    }
    return TGA_OK;
}

bool Screen::LoadTga(const char* name, int width, int height, uint16_t* dest) {
    LoadedFile file = LoadFile(name);
    const int result = DecodeTga(file.data, file.size, width, height, dest);
    FreeFile(file);
    if (result == TGA_OK) return true;
    if (width > 0 && height > 0) std::memset(dest, 0, sizeof(uint16_t) * static_cast<size_t>(width) * height);
    ReportDamagedFile("map picture", name);
    return false;
}
