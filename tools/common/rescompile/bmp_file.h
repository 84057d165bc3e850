// 8-bit palette pictures in the BMP file format: the form our pictures are kept in beside the resource
// scripts, written by the art tool and read by the resource compiler. The reader takes files as untrusted:
// every size, offset and index is checked, and a file it does not take gets a reason, never a partial image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB, at most 256
    std::vector<uint8_t> indices;  // width x height, top row first
};

constexpr int MAX_IMAGE_SIDE = 4096;

// The file's bytes, or an empty vector with the reason.
std::vector<uint8_t> EncodeBmp(const IndexedImage& image);
bool DecodeBmp(const std::vector<uint8_t>& bytes, IndexedImage* image, std::string* error);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
// Through a temporary file renamed over the target, so a failed write keeps the old file.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
