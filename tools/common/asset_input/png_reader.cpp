// PNG decoding with zlib's inflate and our own unfiltering: every colour type at every bit depth the format
// allows, palette and tRNS transparency, CRCs checked. Interlaced pictures are refused (the tools' inputs
// need not be interlaced). 16-bit samples keep their high byte.
#include <zlib.h>

#include <cstring>

#include "tools/common/asset_input/raster.h"

namespace {

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// Inflates exactly `expected` bytes.
bool Inflate(const std::vector<uint8_t>& in, size_t expected, std::vector<uint8_t>* out) {
    out->assign(expected, 0);
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(expected);
    const int result = inflate(&z, Z_FINISH);
    const bool ok = result == Z_STREAM_END && z.total_out == expected;
    inflateEnd(&z);
    return ok;
}

} // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, Raster* out, std::string* error) {
    // 1. Chunks, each CRC-checked.
    size_t pos = 8;
    bool have_header = false, have_end = false;
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0;
    std::vector<uint8_t> palette, transparency, data;
    while (pos + 12 <= bytes.size() && !have_end) {
        const uint32_t length = Read32(&bytes[pos]);
        if (length > bytes.size() - pos - 12) return Fail(error, "a chunk runs past the end");
        const uint8_t* type = &bytes[pos + 4];
        const uint8_t* body = type + 4;
        if (crc32(0, type, length + 4) != Read32(body + length)) return Fail(error, "a chunk's CRC is wrong");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return Fail(error, "bad IHDR");
            width = Read32(body);
            height = Read32(body + 4);
            depth = body[8];
            colour = body[9];
            if (body[10] != 0 || body[11] != 0) return Fail(error, "unknown compression or filter method");
            if (body[12] != 0) return Fail(error, "interlaced PNG pictures are not supported");
            have_header = true;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            palette.assign(body, body + length);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            transparency.assign(body, body + length);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            data.insert(data.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            have_end = true;
        }
        pos += 12 + length;
    }
    if (!have_header || !have_end) return Fail(error, "IHDR or IEND missing");
    if (width == 0 || height == 0 || width > MAX_RASTER_SIDE || height > MAX_RASTER_SIDE ||
        static_cast<uint64_t>(width) * height > MAX_RASTER_PIXELS)
        return Fail(error, "picture size out of range");
    // 2. Samples per pixel, and the depths each colour type allows.
    int channels = 0;
    switch (colour) {
    case 0:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 3:
        channels = 1;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return Fail(error, "unknown colour type");
    }
    const bool depth_ok = colour == 0 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                          : colour == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                                        : (depth == 8 || depth == 16);
    if (!depth_ok) return Fail(error, "bit depth not allowed for the colour type");
    if (colour == 3 && (palette.empty() || palette.size() % 3 != 0 || palette.size() > 768))
        return Fail(error, "palette missing or malformed");
    const size_t row_bytes = (static_cast<size_t>(width) * channels * depth + 7) / 8;
    const size_t step = static_cast<size_t>(channels * depth + 7) / 8;
    // 3. Inflate and unfilter.
    std::vector<uint8_t> raw;
    if (!Inflate(data, (row_bytes + 1) * height, &raw))
        return Fail(error, "image data does not inflate to its size");
    std::vector<uint8_t> previous(row_bytes, 0), row(row_bytes);
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->grey = colour == 0 || colour == 4;
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = &raw[y * (row_bytes + 1)];
        const int filter = line[0];
        for (size_t i = 0; i < row_bytes; ++i) {
            const int a = i >= step ? row[i - step] : 0, b = previous[i],
                      c = i >= step ? previous[i - step] : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                predicted = 0;
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = Paeth(a, b, c);
                break;
            default:
                return Fail(error, "unknown row filter");
            }
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        // 4. Samples to RGBA; transparency keys compare whole samples at the file's depth.
        for (uint32_t x = 0; x < width; ++x) {
            int sample[4] = {0, 0, 0, 0};
            for (int k = 0; k < channels; ++k) {
                const size_t bit = (static_cast<size_t>(x) * channels + k) * depth;
                if (depth == 16) {
                    sample[k] = row[bit / 8] << 8 | row[bit / 8 + 1];
                } else if (depth == 8) {
                    sample[k] = row[bit / 8];
                } else {
                    const int shift = 8 - depth - static_cast<int>(bit % 8);
                    sample[k] = (row[bit / 8] >> shift) & ((1 << depth) - 1);
                }
            }
            uint8_t* p = out->At(static_cast<int>(x), static_cast<int>(y));
            if (colour == 3) {
                const size_t index = static_cast<size_t>(sample[0]);
                if (index * 3 + 2 >= palette.size()) return Fail(error, "palette index out of range");
                p[0] = palette[index * 3];
                p[1] = palette[index * 3 + 1];
                p[2] = palette[index * 3 + 2];
                p[3] = index < transparency.size() ? transparency[index] : 255;
                continue;
            }
            // To 8 bits: 16-bit samples keep their high byte, grey levels below 8 bits are scaled up.
            auto eight = [&](int v) {
                return static_cast<uint8_t>(depth == 16 ? v >> 8
                                            : depth < 8 ? v * (255 / ((1 << depth) - 1))
                                                        : v);
            };
            auto key = [&](int k) { return transparency[2 * k] << 8 | transparency[2 * k + 1]; };
            if (colour == 0 || colour == 4) {
                p[0] = p[1] = p[2] = eight(sample[0]);
                p[3] = colour == 4 ? eight(sample[1]) : 255;
                if (colour == 0 && transparency.size() >= 2 && sample[0] == key(0)) p[3] = 0;
            } else {
                p[0] = eight(sample[0]);
                p[1] = eight(sample[1]);
                p[2] = eight(sample[2]);
                p[3] = colour == 6 ? eight(sample[3]) : 255;
                if (colour == 2 && transparency.size() >= 6 && sample[0] == key(0) && sample[1] == key(1) &&
                    sample[2] == key(2))
                    p[3] = 0;
            }
        }
        previous.swap(row);
    }
    return true;
}
