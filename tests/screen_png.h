// For a look at what a test drew, as a picture viewer shows it: with DUMP_DIR set, an RGB565 screen is
// written there as DUMP_DIR/<name>.png (the test links the asset tools' PNG writer).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/common/asset_input/png_writer.h"
#include "tools/common/asset_input/raster.h"

inline void DumpRgb565Png(const uint16_t* pixels, int width, int height, const std::string& name) {
    const char* dir = std::getenv("DUMP_DIR");
    if (!dir || !*dir) return;
    Raster r;
    r.width = width;
    r.height = height;
    r.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (long i = 0; i < static_cast<long>(width) * height; ++i) {
        const uint16_t p = pixels[i];
        r.rgba[4 * i] = static_cast<uint8_t>((p >> 8) & 0xF8);
        r.rgba[4 * i + 1] = static_cast<uint8_t>((p >> 3) & 0xFC);
        r.rgba[4 * i + 2] = static_cast<uint8_t>((p << 3) & 0xF8);
        r.rgba[4 * i + 3] = 255;
    }
    WriteWholeFile(std::string(dir) + "/" + name + ".png", EncodePng(r, 0));
}
