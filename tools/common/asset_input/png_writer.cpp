// The filters are the reader's in reverse: each byte minus its prediction from the left, upper and
// upper-left bytes of the unfiltered picture.
#include "tools/common/asset_input/png_writer.h"

#include <zlib.h>

#include <cstring>

namespace {

// Big-endian, like every integer in PNG.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    Put32(out, static_cast<uint32_t>(body.size()));
    // The CRC covers the type and the body but not the length, so its start is taken after the
    // length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(body.size() + 4))));
}

// From the left byte a, the one above b and the upper-left c, picks whichever is nearest to a + b
// - c; ties go to a, then to b.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Samples per pixel for the PNG colour types: 2 is RGB, 4 grey with alpha, 6 RGBA; grey (0) and
// palette (3) have one.
int Channels(int colour) {
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

} // namespace

std::vector<uint8_t> EncodePngRows(const PngLayout& layout, const std::vector<std::vector<uint8_t>>& rows) {
    // The distance in bytes back to the same sample of the previous pixel, at least 1: RGB at 8
    // bits gives 3, grey at 1 bit gives 1.
    const size_t step = static_cast<size_t>((Channels(layout.colour) * layout.depth + 7) / 8);
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> previous;
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::vector<uint8_t>& row = rows[y];
        // The first row is predicted from a row of zeros.
        if (previous.empty()) previous.assign(row.size(), 0);
        // A filter outside 0-4 is written as its type byte with no prediction, which lets a test
        // build a file with a bad filter.
        const int filter = layout.filter == PNG_FILTER_CYCLE ? static_cast<int>(y % 5) : layout.filter;
        filtered.push_back(static_cast<uint8_t>(filter));
        for (size_t i = 0; i < row.size(); ++i) {
            const int a = i >= step ? row[i - step] : 0, b = previous[i],
                      c = i >= step ? previous[i - step] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? Paeth(a, b, c)
                                                : 0;
            // The uint8_t cast keeps the difference modulo 256; the reader undoes it by adding.
            filtered.push_back(static_cast<uint8_t>(row[i] - predicted));
        }
        previous = row;
    }
    uLongf length = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(length);
    // Level 9 is the strongest; compressBound sized the buffer for the whole stream, and length is
    // then cut to the bytes written.
    compress2(packed.data(), &length, filtered.data(), static_cast<uLong>(filtered.size()), 9);
    packed.resize(length);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(layout.width));
    Put32(header, static_cast<uint32_t>(layout.height));
    // Depth and colour type, then compression, filter method and interlace, all 0.
    header.insert(header.end(),
                  {static_cast<uint8_t>(layout.depth), static_cast<uint8_t>(layout.colour), 0, 0, 0});
    Chunk(out, "IHDR", header);
    if (!layout.palette.empty()) Chunk(out, "PLTE", layout.palette);
    if (!layout.transparency.empty()) Chunk(out, "tRNS", layout.transparency);
    // Two IDAT chunks, as the reader must join them.
    const size_t half = packed.size() / 2;
    // The first chunk takes size / 2 bytes, rounded down, so a stream of odd length puts its extra
    // byte in the second.
    Chunk(out, "IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<long>(half)));
    Chunk(out, "IDAT", std::vector<uint8_t>(packed.begin() + static_cast<long>(half), packed.end()));
    Chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> EncodePng(const Raster& raster, int filter) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < raster.height; ++y)
        rows.emplace_back(raster.At(0, y), raster.At(0, y) + static_cast<size_t>(raster.width) * 4);
    // 8 bits per sample, colour type 6 (RGBA), no palette or tRNS; each row is width x 4 bytes
    // taken straight from the raster.
    return EncodePngRows({raster.width, raster.height, 8, 6, filter, {}, {}}, rows);
}
