// The GDI's screen for the host. The hash takes each pixel as two bytes in a fixed order, so a golden value
// is the same on every host.
#include "platform/graphics/screen_picture.h"

#include <cstdio>

#include "platform/graphics/gdi_surface.h"

std::vector<uint16_t> PlatformScreenPixels() {
    return layer::ScreenPixels();
}

uint64_t PlatformScreenHash() {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint16_t p : layer::ScreenPixels()) {
        for (int byte : {p & 0xFF, p >> 8}) {
            h ^= static_cast<uint64_t>(byte);
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

bool PlatformWriteScreenPicture(const std::string& host_path) {
    const std::vector<uint16_t> pixels = layer::ScreenPixels();
    FILE* f = std::fopen(host_path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n240 320\n255\n");
    for (uint16_t p : pixels) {
        const int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        const unsigned char rgb[3] = {static_cast<unsigned char>((r << 3) | (r >> 2)),
                                      static_cast<unsigned char>((g << 2) | (g >> 4)),
                                      static_cast<unsigned char>((b << 3) | (b >> 2))};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}
