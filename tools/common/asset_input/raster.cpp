// Dispatch on the file's first bytes.
#include "tools/common/asset_input/raster.h"

#include <cstring>

// PNG is recognised by its full eight-byte signature, and Netpbm only in the binary forms P5, P6
// and P7, so the plain-text P2 and P3 are refused.
bool DecodeRaster(const std::vector<uint8_t>& bytes, Raster* out, std::string* error) {
    static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png_signature, 8) == 0)
        return DecodePng(bytes, out, error);
    if (bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6' || bytes[1] == '7'))
        return DecodePnm(bytes, out, error);
    *error = "not a PNG, PGM, PPM or PAM file";
    return false;
}

bool ReadRaster(const std::string& path, Raster* out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(path, MAX_RASTER_FILE_BYTES, &bytes, error)) return false;
    // Read errors already name the path; decode errors get it added in front here.
    if (!DecodeRaster(bytes, out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Copies row by row, width x 4 bytes each; the rectangle must lie inside the source.
Raster Crop(const Raster& source, int x, int y, int width, int height) {
    Raster r;
    r.width = width;
    r.height = height;
    r.grey = source.grey;
    r.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int j = 0; j < height; ++j)
        std::memcpy(r.At(0, j), source.At(x, y + j), static_cast<size_t>(width) * 4);
    return r;
}
