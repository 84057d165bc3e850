// Pictures built in memory for the drawing tests: frames of solid palette indices, as alpha runs or as plain
// index frames, held by the fixture (the image does not own them), and a headless screen to draw into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/runtime/image.h"
#include "game/runtime/screen.h"
#include "platform/handheld.h"
#include "platform/platform.h"
#include "tests/screen_dump.h"

// FNV-1a over the back buffer's pixels as little-endian bytes.
inline uint64_t HashBackBufferPixels(const Screen& s) {
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : s.back_buffer)
        for (int shift : {0, 8}) {
            h ^= (p >> shift) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

struct TestPicture {
    std::vector<uint16_t> palette = std::vector<uint16_t>(256, 0);
    std::vector<std::vector<uint8_t>> indices, alpha;
    std::vector<ImageFrame> frames;

    // Gives `image` these frames (frame_count per direction, eight sets when eight_directions).
    void AttachTo(Image& image, int width, int height, int frame_count, bool eight_directions) {
        frames.clear();
        for (size_t k = 0; k < indices.size(); ++k)
            frames.push_back({indices[k].data(), alpha.empty() ? nullptr : alpha[k].data(),
                              static_cast<uint32_t>(indices[k].size())});
        image.frames = frames.data();
        image.frames_held = static_cast<int>(frames.size());
        image.palette = palette.data();
        image.frame_width = width;
        image.frame_height = height;
        image.frame_count = frame_count;
        image.eight_directions = eight_directions ? 1 : 0;
        image.has_alpha = alpha.empty() ? 0 : 1;
        image.owns_data = 0;
    }
    // A frame of width x height pixels of palette index `index` as alpha runs: stored alpha 0 (opaque), or
    // `stored_alpha` for a translucent one; `hole` pixels (index 255 in `pattern`) are skipped.
    void AddAlphaFrame(const std::vector<uint8_t>& pattern, uint8_t stored_alpha = 0) {
        std::vector<uint8_t> idx, al;
        size_t k = 0;
        while (k < pattern.size()) {
            if (pattern[k] == 255) {
                uint8_t run = 0;
                while (k < pattern.size() && pattern[k] == 255 && run < MAX_SKIP) ++run, ++k;
                idx.push_back(run);
                al.push_back(ALPHA_CONTROL);
                continue;
            }
            idx.push_back(pattern[k++]);
            al.push_back(stored_alpha);
        }
        idx.push_back(INDEX_END);
        al.push_back(ALPHA_CONTROL);
        indices.push_back(idx);
        alpha.push_back(al);
    }
    void AddPlainFrame(const std::vector<uint8_t>& pattern) { indices.push_back(pattern); }
};

inline std::vector<uint8_t> Solid(int width, int height, uint8_t index) {
    return std::vector<uint8_t>(static_cast<size_t>(width) * height, index);
}

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        screen_.reset(new Screen);
        main_screen = screen_.get();
        main_screen->Clear();
    }
    void TearDown() override {
        main_screen = nullptr;
        screen_.reset();
        PlatformShutdown();
    }
    uint16_t Pixel(int x, int y) const { return screen_->back_buffer[y * SCREEN_WIDTH + x]; }
    std::unique_ptr<Screen> screen_;
};
