// A TGA map from the fuzzer, decoded at the size its header names (at most 256 on a side) and at a fixed
// size that disagrees with it.
#include <cstdint>
#include <vector>

#include "game/runtime/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 64, height = 64;
    if (size >= TGA_HEADER_SIZE) {
        width = data[12] | data[13] << 8;
        height = data[14] | data[15] << 8;
        if (width < 1 || width > 256) width = 64;
        if (height < 1 || height > 256) height = 64;
    }
    std::vector<uint16_t> dest(static_cast<size_t>(width) * height);
    DecodeTga(data, size, width, height, dest.data());
    std::vector<uint16_t> fixed(16 * 16);
    DecodeTga(data, size, 16, 16, fixed.data());
    return 0;
}
