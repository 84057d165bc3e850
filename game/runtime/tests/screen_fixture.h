// A headless display and a fresh Screen over it for each test, and the hash the golden values are taken with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "game/runtime/screen.h"
#include "platform/handheld.h"
#include "platform/platform.h"

// FNV-1a over the pixels as little-endian bytes.
inline uint64_t HashPixels(const uint16_t* pixels, size_t count) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) {
        for (int shift : {0, 8}) {
            h ^= (pixels[i] >> shift) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

inline uint64_t HashBackBuffer(const Screen& s) {
    return HashPixels(s.back_buffer, SCREEN_WIDTH * SCREEN_HEIGHT);
}

inline uint64_t HashDisplay() {
    std::unique_ptr<uint16_t[]> frame(new uint16_t[SCREEN_WIDTH * SCREEN_HEIGHT]);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) frame[y * SCREEN_WIDTH + x] = PlatformDisplayPixel(x, y);
    return HashPixels(frame.get(), SCREEN_WIDTH * SCREEN_HEIGHT);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        OpenScreen();
    }
    void TearDown() override {
        main_screen = nullptr;
        screen_.reset();
        PlatformShutdown();
    }
    void OpenScreen() {
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        screen_.reset(new Screen);
        main_screen = screen_.get();
    }
    Screen& s() { return *screen_; }
    // Pixels set to anything but black.
    int Lit() const {
        int n = 0;
        for (uint16_t p : screen_->back_buffer) n += p != 0;
        return n;
    }
    std::unique_ptr<Screen> screen_;
};
