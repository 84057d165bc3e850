// Writing PNG files, for previews and for tests of the reader: rows of samples already packed at the
// picture's bit depth are filtered (one filter for all rows, or each of the five in turn), deflated and
// framed in chunks with their CRCs.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/common/asset_input/raster.h"

constexpr int PNG_FILTER_CYCLE = -1; // row y uses filter y % 5

struct PngLayout {
    int width;
    int height;
    int depth;                         // bits per sample
    int colour;                        // PNG colour type 0, 2, 3, 4 or 6
    int filter;                        // 0-4 or PNG_FILTER_CYCLE
    std::vector<uint8_t> palette;      // PLTE body, for colour type 3
    std::vector<uint8_t> transparency; // tRNS body, when not empty
};

std::vector<uint8_t> EncodePngRows(const PngLayout& layout, const std::vector<std::vector<uint8_t>>& rows);
// An 8-bit RGBA picture.
std::vector<uint8_t> EncodePng(const Raster& raster, int filter);
