// Contract tests of the window manager: queues from thread creation, timer coalescing, stylus and key input,
// foreground and focus, destruction, and message boxes that do not re-enter the program.
#include <atomic>
#include <thread>

#include "platform/tests/layer_fixture.h"

namespace {

// One message as RecordingProc received it.
struct Seen {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
// This log is shared across tests, and SetUp clears it. answer_create is what WM_CREATE returns;
// -1 makes creation fail.
std::vector<Seen> seen;
LRESULT answer_create = 0;

// Logs every message it receives. WM_DESTROY posts quit code 7, which the destruction test later
// reads back from GetMessageW. Everything else goes to the default procedure.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    seen.push_back(Seen{message, wparam, lparam});
    if (message == WM_CREATE) return answer_create;
    if (message == WM_DESTROY) PostQuitMessage(7);
    return DefWindowProcW(window, message, wparam, lparam);
}

class WindowManagerTest : public LayerTest {
protected:
    // Each test starts with a visible 240x320 topmost Probe window. Its creation messages are
    // drained and the log is cleared, so both the queue and the log start out empty.
    void SetUp() override {
        LayerTest::SetUp();
        seen.clear();
        answer_create = 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"Probe";
        ASSERT_NE(RegisterClassW(&wc), 0);
        window_ = CreateWindowExW(WS_EX_TOPMOST, L"Probe", L"Probe", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        Drain();
        seen.clear();
    }
    HWND window_ = nullptr;
};

// Spins until the test opens the gate, so the post lands before this thread first reads its queue.
// It exits with message + wParam, which lets the test tell which message arrived. It returns 0 on
// a quit message or a failure.
DWORD EchoFirstMessage(void* parameter) {
    auto* gate = static_cast<std::atomic<int>*>(parameter);
    while (gate->load() == 0) std::this_thread::yield(); // the test posts before this thread reads
    MSG m;
    if (GetMessageW(&m, nullptr, 0, 0) <= 0) return 0;
    return static_cast<DWORD>(m.message + m.wParam);
}

using WindowManagerLayerTest = LayerTest;

// The exit code WM_USER + 2 + 5 proves that the message posted before the gate opened was kept.
// Once the thread has ended, posting to its id fails.
TEST_F(WindowManagerLayerTest, MessagePostedBeforeTheThreadReadsItsQueueIsKept) {
    std::atomic<int> gate{0};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, EchoFirstMessage, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 2, 5, 0));
    gate = 1;
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, WM_USER + 2 + 5u);
    CloseHandle(thread);
    // The queue ends with its thread.
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessageW(0xFFFFFF, WM_USER, 0, 0));
}

// A 30 ms timer: after 29 ms nothing arrives. A 1000 ms jump then yields one WM_TIMER rather than
// 34. After that, the next tick comes 30 ms after the last one was taken.
TEST_F(WindowManagerTest, TimerFiresOnceAfterASlowFrameAndDoesNotCatchUp) {
    ASSERT_EQ(SetTimer(window_, 102, 30, nullptr), 102u);
    EXPECT_TRUE(Drain().empty());
    PlatformAdvanceClock(29);
    EXPECT_TRUE(Drain().empty());
    PlatformAdvanceClock(1000); // a frame that took a second
    std::vector<MSG> ticks = Drain();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].message, WM_TIMER);
    EXPECT_EQ(ticks[0].wParam, 102u);
    EXPECT_EQ(ticks[0].hwnd, window_);
    // Rescheduled a period after it was taken, not after the missed due times.
    PlatformAdvanceClock(29);
    EXPECT_TRUE(Drain().empty());
    PlatformAdvanceClock(1);
    EXPECT_EQ(Drain().size(), 1u);
    // Peeking without removal leaves the one tick pending.
    PlatformAdvanceClock(30);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(Drain().size(), 1u);
    EXPECT_TRUE(KillTimer(window_, 102));
    PlatformAdvanceClock(100);
    EXPECT_TRUE(Drain().empty());
    // A second KillTimer of the same id fails because the timer is already gone.
    EXPECT_FALSE(KillTimer(window_, 102));
}

// Messages come in this order: the posted message, then the quit message, then the timer.
// GetMessageW moves the virtual clock exactly to the timer's due time, so the difference is 30.
// Sleep(45) then advances it to 75. Unsigned differences keep this right across the 32-bit wrap.
TEST_F(WindowManagerTest, GetMessageRunsTheVirtualClockToTheNextTickAndKeepsOrder) {
    SetTimer(window_, 1, 30, nullptr);
    const DWORD start = GetTickCount();
    PostMessageW(window_, WM_USER, 1, 0);
    PostQuitMessage(3);
    MSG m;
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER); // posted first
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 3u); // then the quit message
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_TIMER); // then the timer, once the clock reached it
    EXPECT_EQ(GetTickCount() - start, 30u);
    Sleep(45);
    EXPECT_EQ(GetTickCount() - start, 75u);
}

TEST_F(WindowManagerTest, StylusMovesOnlyWhileDownAndIsClampedToTheWindow) {
    struct Step {
        PenAction action;
        int x, y;
        UINT message; // WM_NULL: nothing arrives
        int want_x, want_y;
        WPARAM buttons;
    };
    // Moves before the pen goes down, and after it comes up, produce nothing. Coordinates are held
    // to 0..239 and 0..319. So (-5, 400) becomes (0, 319), and (300, -20) becomes (239, 0).
    const Step steps[] = {
        {PEN_MOVE, 10, 10, WM_NULL, 0, 0, 0},
        {PEN_UP, 10, 10, WM_NULL, 0, 0, 0},
        {PEN_DOWN, -5, 400, WM_LBUTTONDOWN, 0, 319, MK_LBUTTON},
        {PEN_MOVE, 100, 50, WM_MOUSEMOVE, 100, 50, MK_LBUTTON},
        {PEN_MOVE, 300, -20, WM_MOUSEMOVE, 239, 0, MK_LBUTTON},
        {PEN_UP, 239, 0, WM_LBUTTONUP, 239, 0, 0},
        {PEN_MOVE, 5, 5, WM_NULL, 0, 0, 0},
    };
    for (const Step& s : steps) {
        PlatformInjectPen(s.action, s.x, s.y);
        std::vector<MSG> got = Drain();
        if (s.message == WM_NULL) {
            EXPECT_TRUE(got.empty()) << s.x << "," << s.y;
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, s.message);
        EXPECT_EQ(got[0].hwnd, window_);
        EXPECT_EQ(got[0].wParam, s.buttons);
        // The lParam carries x in its low word and y in its high word.
        EXPECT_EQ(static_cast<int>(LOWORD(got[0].lParam)), s.want_x);
        EXPECT_EQ(static_cast<int>(HIWORD(got[0].lParam)), s.want_y);
    }
}

TEST_F(WindowManagerTest, KeysArriveWithTheirCodeAndRepeatState) {
    PlatformInjectKey(VK_APP1, true);
    PlatformInjectKey(VK_APP1, true);
    PlatformInjectKey(VK_APP1, false);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(VK_APP1));
    // Bit 30 of the lParam is the key's previous state. It is clear on the first press and set on
    // the repeat.
    EXPECT_EQ(got[0].lParam & (1 << 30), 0);
    EXPECT_NE(got[1].lParam & (1 << 30), 0);
    EXPECT_EQ(got[2].message, WM_KEYUP);
}

// Losing focus clears the foreground window, but a key pressed meanwhile still reaches the queue.
// WM_KILLFOCUS, WM_KEYDOWN and WM_SETFOCUS arrive in the order they occurred.
TEST_F(WindowManagerTest, WindowIsInFrontUntilFocusGoesAndInputStillArrives) {
    EXPECT_EQ(GetForegroundWindow(), window_);
    PlatformInjectFocus(Focus::LOST);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    PlatformInjectKey(VK_UP, true);
    PlatformInjectFocus(Focus::GAINED);
    EXPECT_EQ(GetForegroundWindow(), window_);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_KILLFOCUS);
    EXPECT_EQ(got[1].message, WM_KEYDOWN);
    EXPECT_EQ(got[2].message, WM_SETFOCUS);
    // Bringing a window forward ignores the low bits callers set on the handle.
    PlatformInjectFocus(Focus::LOST);
    HWND with_bit = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window_) | 1);
    EXPECT_TRUE(SetForegroundWindow(with_bit));
    EXPECT_EQ(GetForegroundWindow(), window_);
    // The class name matches without regard to case, but the title has to match.
    EXPECT_EQ(FindWindowW(L"probe", L"Probe"), window_);
    EXPECT_EQ(FindWindowW(L"Probe", L"Other"), nullptr);
}

// Both the timer and the message (already seen by the peek) are pending when WM_CLOSE arrives. The
// clock has passed the timer's due time.
TEST_F(WindowManagerTest, NothingReachesAWindowAfterItIsDestroyed) {
    SetTimer(window_, 5, 30, nullptr);
    PostMessageW(window_, WM_USER, 0, 0);
    MSG stale;
    ASSERT_TRUE(PeekMessageW(&stale, nullptr, 0, 0, PM_NOREMOVE));
    PlatformAdvanceClock(100);
    // WM_CLOSE through the default procedure destroys the window, whose WM_DESTROY posts the quit message.
    EXPECT_EQ(SendMessageW(window_, WM_CLOSE, 0, 0), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_CLOSE);
    EXPECT_EQ(seen[1].message, WM_DESTROY);
    seen.clear();
    EXPECT_FALSE(IsWindow(window_));
    // The stale message is dropped on dispatch instead of reaching the destroyed window.
    EXPECT_EQ(DispatchMessageW(&stale), 0);
    EXPECT_EQ(SendMessageW(window_, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(window_, WM_USER, 0, 0));
    EXPECT_EQ(SetTimer(window_, 6, 30, nullptr), 0u);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0); // the timer and the posted message went with the window
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_FALSE(DestroyWindow(window_));
}

// A WM_CREATE answer of -1 yields a null window that FindWindowW cannot find. An unregistered
// class also yields null.
TEST_F(WindowManagerTest, WindowWhoseCreationFailsDoesNotExist) {
    answer_create = -1;
    HWND w = CreateWindowExW(0, L"Probe", L"Failing", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, L"Failing"), nullptr);
    EXPECT_EQ(CreateWindowExW(0, L"Unknown", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

// The observer moves the clock 5000 ms while the box is up. No message reaches the procedure
// during that time. Afterwards only one tick is pending, not 5000 / 30 = 166.
TEST_F(WindowManagerTest, MessageBoxesAreRecordedAnsweredAndDoNotRunTheProgram) {
    SetTimer(window_, 102, 30, nullptr);
    size_t calls_during_box = 0;
    PlatformSetMessageBoxObserver([&](const MessageBoxRecord& box) {
        EXPECT_EQ(box.caption, "File not found");
        const size_t before = seen.size();
        PlatformAdvanceClock(5000); // the player takes five seconds to read it
        calls_during_box += seen.size() - before;
    });
    EXPECT_EQ(MessageBoxW(window_, L"Could not find the file\n'\\x'", L"File not found", 0x50040), IDOK);
    EXPECT_EQ(calls_during_box, 0u);
    PlatformSetMessageBoxObserver(nullptr);
    EXPECT_EQ(Drain().size(), 1u); // one tick waits afterwards, not 166

    // Scripted answers are used in order. Once the script runs out, an MB_YESNOCANCEL box gets
    // IDYES.
    PlatformScriptMessageBoxAnswers({IDNO, IDCANCEL});
    EXPECT_EQ(MessageBoxW(nullptr, L"a", L"t", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"b", L"t", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, L"c", L"t", MB_YESNOCANCEL), IDYES); // script used up: first button
    std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
    // All four boxes are recorded, including the first one. Their texts are recorded as narrow
    // strings.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].owner, window_);
    EXPECT_EQ(boxes[0].text, "Could not find the file\n'\\x'");
    EXPECT_EQ(boxes[0].type, 0x50040u);
    EXPECT_EQ(boxes[3].text, "c");
}

} // namespace
