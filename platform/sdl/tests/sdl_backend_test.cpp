// The SDL backend with SDL's dummy video driver (CI) or a real X display (see README): the window comes up,
// mouse, keyboard and focus events arrive as the programs' messages, and a frame is shown. Skipped where
// SDL video cannot start.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/dialogs/message_box.h"
#include "platform/system/backend.h"
#include "platform/tests/layer_fixture.h"
#include "platform/tests/test_resources.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

// The game's window as the programs open it: topmost, the handheld's 240x320.
HWND GameWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"Tessarin";
    RegisterClassW(&wc);
    return CreateWindowExW(WS_EX_TOPMOST, L"Tessarin", L"Tessarin", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                           nullptr, nullptr, nullptr);
}

void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

using SdlBackendTest = LayerTest;

TEST_F(SdlBackendTest, SdlWindowTurnsMouseKeysAndFocusIntoMessages) {
    PlatformOptions options;
    options.backend = PLATFORM_SDL;
    options.scale = 2;
    if (!PlatformStartup(options)) GTEST_SKIP() << "no SDL video here";
    PlatformSetProgramFolder(folder_);
    PlatformSetRegistryFile(folder_ + "/config/registry.txt");
    ASSERT_EQ(PlatformActiveBackend(), PLATFORM_SDL);

    HWND window = GameWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetForegroundWindow(), window);

    // A test card: colour bars and a white frame, so the window shows something under a real display.
    GXOpenDisplay(window, GX_FULLSCREEN);
    auto* frame = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(frame, nullptr);
    const uint16_t bars[] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            frame[y * 240 + x] = (x == 0 || y == 0 || x == 239 || y == 319) ? 0xFFFF : bars[x / 30];
    EXPECT_EQ(GXEndDraw(), 1);
    EXPECT_EQ(PlatformDisplayState().frames_shown, 1);

    Drain();
    Push(Mouse(SDL_MOUSEMOTION, 10, 10)); // not down: no message
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 41, 61));
    Push(Mouse(SDL_MOUSEMOTION, 1000, 61));
    Push(Mouse(SDL_MOUSEBUTTONUP, 1000, 61));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_z;
    Push(key);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2; // two notches towards the user
    Push(wheel);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    std::vector<MSG> got;
    for (const MSG& m : Drain())
        if (m.message != WM_SETFOCUS) got.push_back(m); // the window may have got the focus on showing
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].lParam, MAKELPARAM(20, 30));
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[1].lParam, MAKELPARAM(239, 30));
    EXPECT_EQ(got[2].message, WM_LBUTTONUP);
    EXPECT_EQ(got[3].message, WM_KEYDOWN);
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(VK_APP1));
    EXPECT_EQ(got[4].message, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(got[4].wParam)), -2 * WHEEL_DELTA);
    EXPECT_EQ(got[5].message, WM_KILLFOCUS);
    EXPECT_EQ(GetForegroundWindow(), nullptr);

    // Under a real display PLATFORM_SHOW_MS keeps the window up for a look or a screenshot.
    if (const char* show = std::getenv("PLATFORM_SHOW_MS")) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(show));
        while (std::chrono::steady_clock::now() < until) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The window's close button asks the program to close, like WM_CLOSE from the system.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    bool closed = false;
    for (const MSG& m : Drain()) closed = closed || m.message == WM_CLOSE;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(DestroyWindow(window));
}

// The window is never larger than the desktop shows whole: a scale asked for is held to the largest that
// fits, and with none asked for that is the scale. The window carries its class's icon.
TEST_F(SdlBackendTest, SdlWindowFitsTheDesktopAndCarriesTheProgramsIcon) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video here";
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &bounds), 0);
    SDL_Quit();
    const int fit = std::max(1, std::min(bounds.w / 240, bounds.h / 320));
    for (const int asked : {0, 1, fit + 1, 16}) {
        SCOPED_TRACE(asked);
        PlatformOptions options;
        options.backend = PLATFORM_SDL;
        options.scale = asked;
        ASSERT_TRUE(PlatformStartup(options));
        PlatformSetProgramFolder(folder_);
        PlatformUseResources(&test_resources::TABLE);
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"Probe";
        wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
        RegisterClassW(&wc);
        HWND window = CreateWindowExW(0, L"Probe", L"Probe", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        const PlatformWindowState state = PlatformWindow();
        EXPECT_EQ(state.scale, asked == 0 ? fit : std::min(asked, fit));
        EXPECT_EQ(state.icon_width, 4);
        EXPECT_EQ(state.icon_height, 4);
        EXPECT_TRUE(DestroyWindow(window));
        EXPECT_EQ(PlatformWindow().scale, 0);
        PlatformShutdown();
    }
}

// A box comes up in the window, over its screen and centred on it, and takes the window's own input: a click
// on one of its buttons, Return for the first, Escape for the closing one; then the screen under it is shown
// again. On the dummy display, with nothing queued, the box takes its first button at once.
TEST_F(SdlBackendTest, SdlShowsBoxesInTheWindowAndTakesTheirButtons) {
    PlatformOptions options;
    options.backend = PLATFORM_SDL;
    options.scale = 2;
    if (!PlatformStartup(options)) GTEST_SKIP() << "no SDL video here";
    HWND window = GameWindow();
    ASSERT_NE(window, nullptr);
    const int scale = PlatformWindow().scale;
    GXOpenDisplay(window, GX_FULLSCREEN);
    auto* frame = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 240 * 320; ++i) frame[i] = static_cast<uint16_t>(i * 37);
    ASSERT_EQ(GXEndDraw(), 1);
    std::vector<uint16_t> shown;
    ASSERT_TRUE(layer::ActiveBackend().ShownFrame(&shown));
    const std::vector<uint16_t> before = shown;
    Drain();

    // 1. A click on "No": down and up on the button (in window pixels), a click elsewhere first.
    MessageBoxRecord probe{window, "Replace it?", "Save", MB_YESNO, RECT{}};
    const layer::BoxPicture picture = layer::ComposeMessageBox(probe, before);
    ASSERT_EQ(picture.buttons.size(), 2u);
    const RECT no = picture.buttons[1].rect;
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 2 * scale, 2 * scale));
    Push(Mouse(SDL_MOUSEBUTTONUP, 2 * scale, 2 * scale));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, (no.left + 3) * scale, (no.top + 3) * scale));
    Push(Mouse(SDL_MOUSEBUTTONUP, (no.left + 3) * scale, (no.top + 3) * scale));
    EXPECT_EQ(MessageBoxW(window, L"Replace it?", L"Save", MB_YESNO), IDNO);
    EXPECT_EQ(PlatformMessageBoxes().back().rect.left, picture.box.left);
    EXPECT_EQ(PlatformMessageBoxPicture(), picture.pixels);
    ASSERT_TRUE(layer::ActiveBackend().ShownFrame(&shown));
    EXPECT_TRUE(shown == before) << "the screen under the box is shown again";
    for (const MSG& m : Drain())
        EXPECT_TRUE(m.message != WM_LBUTTONDOWN && m.message != WM_LBUTTONUP && m.message != WM_KEYDOWN)
            << "the box's input reached the program: " << m.message;
    // 2. Keys: Escape closes an OK/Cancel box with Cancel, Return takes its first button.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    EXPECT_EQ(MessageBoxW(window, L"Go on?", L"Question", MB_OKCANCEL), IDCANCEL);
    key.key.keysym.sym = SDLK_RETURN;
    Push(key);
    EXPECT_EQ(MessageBoxW(window, L"Go on?", L"Question", MB_OKCANCEL), IDOK);
    // 3. Nothing queued on the dummy display: the first button, without waiting for ever.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "dummy") {
        EXPECT_EQ(MessageBoxW(window, L"Done", L"Info", MB_OK), IDOK);
    }
    EXPECT_TRUE(DestroyWindow(window));
}

// The tick count a program reads once its window stands runs from the machine's start, as the handheld's
// does, so starts made one after another read ticks of their own (the game seeds its random numbers from
// them at its start). Each start is a new process of this test (a death test), which writes what it read.
TEST_F(SdlBackendTest, EveryStartReadsTicksOfItsOwn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The folder comes to the new processes from the first one's environment.
    const char* const KEY = "SDL_BACKEND_TEST_TICKS";
    const char* given = std::getenv(KEY);
    const std::string ticks_folder = given ? given : folder_;
    setenv(KEY, ticks_folder.c_str(), 1);
    constexpr int STARTS = 20;
    for (int i = 0; i < STARTS; ++i) {
        const std::string file = ticks_folder + "/ticks" + std::to_string(i);
        EXPECT_EXIT(
            {
                PlatformOptions options;
                options.backend = PLATFORM_SDL;
                if (PlatformStartup(options)) std::ofstream(file) << GetTickCount();
                PlatformShutdown();
                RemoveTempFolder(folder_); // this process's own
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
    unsetenv(KEY);
    std::set<std::string> seen;
    for (int i = 0; i < STARTS; ++i) {
        std::ifstream in(ticks_folder + "/ticks" + std::to_string(i));
        std::string ticks;
        if (!(in >> ticks)) GTEST_SKIP() << "no SDL video here";
        seen.insert(ticks);
    }
    EXPECT_GE(seen.size(), 15u) << STARTS << " starts";
}

} // namespace
