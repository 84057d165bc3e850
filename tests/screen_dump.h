// For a look at what a test drew: with DUMP_DIR set, an RGB565 picture is written there as a binary PPM.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void DumpRgb565(const uint16_t* pixels, int width, int height, const char* name) {
    const char* dir = std::getenv("DUMP_DIR");
    if (!dir) return;
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", width, height);
    for (long k = 0; k < static_cast<long>(width) * height; ++k) {
        const uint16_t p = pixels[k];
        const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 11) << 3),
                                      static_cast<unsigned char>(((p >> 5) & 63) << 2),
                                      static_cast<unsigned char>((p & 31) << 3)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}
