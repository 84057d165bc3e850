// A picture as the asset tools read it: 8-bit RGBA, rows top first. The readers take PNG (decoded with
// libpng), binary PGM and PPM (P5, P6) and PAM (P7); the file's kind is told by its first
// bytes. Inputs are files of our own making, but they are still checked: sizes, lengths, chunk CRCs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/asset_input/asset_files.h"

struct Raster {
    int width = 0;
    int height = 0;
    bool grey = false;         // the file held grey levels only (r = g = b)
    std::vector<uint8_t> rgba; // width x height x 4

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The largest pictures the readers accept.
constexpr int MAX_RASTER_SIDE = 16384;
constexpr uint64_t MAX_RASTER_PIXELS = 1u << 24;
// The largest picture file read: the samples of the largest picture at 16 bits in 4 channels, and an eighth
// more for row filters, chunk framing and the deflate stream's own overhead.
constexpr uint64_t MAX_RASTER_FILE_BYTES = MAX_RASTER_PIXELS * 8 + MAX_RASTER_PIXELS;

bool ReadRaster(const std::string& path, Raster* out, std::string* error);
bool DecodeRaster(const std::vector<uint8_t>& bytes, Raster* out, std::string* error);
bool DecodePng(const std::vector<uint8_t>& bytes, Raster* out, std::string* error);
bool DecodePnm(const std::vector<uint8_t>& bytes, Raster* out, std::string* error);
// The part of the picture from (x, y) of the size.
Raster Crop(const Raster& source, int x, int y, int width, int height);
