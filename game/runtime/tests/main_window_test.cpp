// The stopwatch across the tick counter's wrap, and QuitGame: GAPI closed, the window gone, the quit
// message queued and the run ended, so nothing after a fatal box runs on.
#include <gtest/gtest.h>

#include "game/runtime/main_window.h"
#include "platform/handheld.h"
#include "platform/platform.h"

namespace {

struct RunEnded {
    int code;
};
[[noreturn]] void ThrowRunEnded(int code) {
    throw RunEnded{code};
}

LRESULT GameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        previous_ = PlatformSetEndRunHandler(ThrowRunEnded);
    }
    void TearDown() override {
        PlatformSetEndRunHandler(previous_);
        main_window = nullptr;
        PlatformShutdown();
    }
    EndRunHandler previous_ = nullptr;
};

TEST_F(MainWindowTest, StopwatchIsRightAcrossTheCounterWrap) {
    PlatformSetTickCount(0xFFFFFF00u);
    StartStopwatch();
    EXPECT_EQ(StopwatchElapsed(), 0);
    PlatformAdvanceClock(0x100 + 250);
    EXPECT_EQ(GetTickCount(), 250u);
    EXPECT_EQ(StopwatchElapsed(), 0x100 + 250);
}

TEST_F(MainWindowTest, QuitGameClosesEverythingAndEndsTheRun) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = GameProc;
    wc.lpszClassName = L"Tessarin";
    RegisterClassW(&wc);
    main_window = CreateWindowExW(WS_EX_TOPMOST, L"Tessarin", L"Tessarin", WS_VISIBLE, 0, 0, 240, 320,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_window, nullptr);
    SetTimer(main_window, GAME_TIMER_ID, GAME_TICK_MS, nullptr);
    GXOpenDisplay(main_window, GX_FULLSCREEN);
    GXOpenInput();
    bool ran_on = false;
    try {
        MessageBoxW(main_window, L"Could not find the file\n'\\main.blb'", L"File not found", GAME_BOX_STYLE);
        QuitGame();
        ran_on = true;
    } catch (const RunEnded& end) {
        EXPECT_EQ(end.code, 0);
    }
    EXPECT_FALSE(ran_on);
    EXPECT_FALSE(PlatformDisplayState().display_open);
    EXPECT_FALSE(PlatformDisplayState().input_open);
    EXPECT_FALSE(IsWindow(main_window));
    // The shell's loop would see the quit message next, before any timer tick.
    PlatformAdvanceClock(1000);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    // The shell closes GAPI once more after its loop; that is harmless.
    EXPECT_EQ(GXCloseInput(), 1);
    EXPECT_EQ(GXCloseDisplay(), 1);
}

TEST_F(MainWindowTest, CopyOfTheDefaultKeyListIsNinetySixBytes) {
    game_keys = GXGetDefaultKeys(GX_NORMALKEYS);
    EXPECT_EQ(sizeof game_keys, 96u);
    EXPECT_EQ(game_keys.vkStart, VK_APP4);
}

} // namespace
