// Colour-mapped TGA decoding. The header is checked rather than trusted blindly: the map must be the
// uncompressed colour-mapped kind with no identification field, a colour map of 256 three-byte entries
// starting at 0 and 8-bit pixels, of the size the caller expects. Rows are stored bottom-up unless the
// descriptor's top-origin bit is set. A refused map leaves the destination black.
#include "tga.h"

#include <cstring>

#include "library.h"
#include "screen.h"

namespace {

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint8_t TYPE_COLOUR_MAPPED = 1;
constexpr uint8_t DESCRIPTOR_TOP_ORIGIN = 0x20;

int CheckHeader(const uint8_t* h, int width, int height) {
    const bool kind = h[0] == 0 && h[1] == 1 && h[2] == TYPE_COLOUR_MAPPED && Read16(h + 3) == 0 &&
                      Read16(h + 5) == 256 && h[7] == 24 && h[16] == 8;
    if (!kind) return TGA_WRONG_KIND;
    if (Read16(h + 12) != width || Read16(h + 14) != height) return TGA_WRONG_SIZE;
    return TGA_OK;
}

} // namespace

int DecodeTga(const uint8_t* bytes, size_t size, int width, int height, uint16_t* dest) {
    if (width <= 0 || height <= 0) return TGA_WRONG_SIZE;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!bytes || size < TGA_HEADER_SIZE) return TGA_SHORT;
    if (const int kind = CheckHeader(bytes, width, height)) return kind;
    if (size < TGA_PIXELS_OFFSET || size - TGA_PIXELS_OFFSET < pixels) return TGA_SHORT;
    // 1. The palette.
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = bytes + TGA_HEADER_SIZE + 3 * i;
        palette[i] = MakeRgb565(e[2], e[1], e[0]);
    }
    // 2. Rows from the bottom of the file up, or top-down when the picture says so.
    const bool top_origin = (bytes[17] & DESCRIPTOR_TOP_ORIGIN) != 0;
    for (int k = 0; k < height; ++k) {
        const int row = top_origin ? k : height - 1 - k;
        const uint8_t* src = bytes + TGA_PIXELS_OFFSET + static_cast<size_t>(width) * row;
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
