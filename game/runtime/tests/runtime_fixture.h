// A fresh headless layer with its own temporary program folder for each test, files written into it by
// their device names, and the end of a run caught as an exception so that fatal paths can be checked;
// the same with a Screen over the headless display; and commands' main functions run in the test. What the
// runtime keeps by file name for the whole run (the shared pictures, the opened libraries) belongs to one
// case's folder, so each case starts without them, as a new process does.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/runtime/image.h"
#include "game/runtime/library.h"
#include "game/runtime/screen.h"
#include "platform/handheld.h"
#include "platform/platform.h"
#include "tests/temp_folder.h"

struct RunEnded {
    int code;
};

[[noreturn]] inline void ThrowRunEnded(int code) {
    throw RunEnded{code};
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string Text(const LoadedFile& file) {
    return std::string(reinterpret_cast<const char*>(file.data), file.size);
}

// An empty picture cache. The pictures cached before stay in memory: the game's file-level images may
// still point into them.
inline void StartWithEmptyImageCache() {
    static auto* retired = new std::vector<ImageCacheList>;
    const ImageCacheList cached = TakeImageCache();
    if (cached.head) retired->push_back(cached);
}

// Set by the flow-stop hook the fixture installs: a fatal file error must stop the game's flow first.
inline bool flow_stopped = false;
inline void RecordFlowStop() {
    flow_stopped = true;
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        folder_ = MakeTempFolder("runtime-test");
        ASSERT_FALSE(folder_.empty());
        PlatformSetProgramFolder(folder_);
        PlatformSetRegistryFile(folder_ + "/registry.txt");
        previous_ = PlatformSetEndRunHandler(ThrowRunEnded);
        ForgetLibraries();
        StartWithEmptyImageCache();
        flow_stopped = false;
        stop_flow_hook = RecordFlowStop;
    }
    void TearDown() override {
        ForgetLibraries(); // the libraries of this folder, closed for the cases of other fixtures
        PlatformSetEndRunHandler(previous_);
        PlatformShutdown();
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }

    // The host path of a device name below the program folder ("\main\a.txt" -> folder/main/a.txt).
    std::string HostPath(const std::string& device_name) const {
        std::string path = folder_;
        for (char c : device_name) path += c == '\\' ? '/' : c;
        return path;
    }

    void WriteFile(const std::string& device_name, const std::vector<uint8_t>& bytes) const {
        const std::string path = HostPath(device_name);
        for (size_t slash = folder_.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
            mkdir(path.substr(0, slash).c_str(), 0755);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }

    // Runs the call expecting a fatal box with this text and title, then the end of the run with a
    // non-zero code, and the flow stopped.
    template <typename Call>
    void ExpectFatalBox(Call call, const std::string& text, const std::string& title) {
        PlatformClearMessageBoxes();
        int code = -1;
        try {
            call();
            ADD_FAILURE() << "the run did not end";
        } catch (const RunEnded& ended) {
            code = ended.code;
        }
        EXPECT_NE(code, 0);
        EXPECT_TRUE(FlowStopped());
        const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, title);
        EXPECT_EQ(boxes[0].type, 0x50040u);
    }

    // Whether the fatal path stopped the game's flow; the world's fixtures look at the flow itself.
    virtual bool FlowStopped() const { return flow_stopped; }

    std::string folder_;
    EndRunHandler previous_ = nullptr;
};

// RuntimeTest with a Screen over the headless display as main_screen.
class ScreenRuntimeTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        screen_.reset(new Screen);
        main_screen = screen_.get();
    }
    void TearDown() override {
        main_screen = nullptr;
        screen_.reset();
        RuntimeTest::TearDown();
    }
    void Fill(uint16_t colour) {
        for (uint16_t& p : screen_->back_buffer) p = colour;
    }
    uint16_t At(int x, int y) const { return screen_->back_buffer[y * SCREEN_WIDTH + x]; }
    // Back-buffer pixels that are not the background.
    int Changed(uint16_t background) const {
        int n = 0;
        for (uint16_t p : screen_->back_buffer) n += p != background;
        return n;
    }
    std::unique_ptr<Screen> screen_;
};

// Runs a command's main function with these arguments after the program name.
inline int RunMain(int (*main_function)(int, char**), const char* program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return main_function(static_cast<int>(argv.size()), argv.data());
}
