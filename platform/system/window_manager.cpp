// The window manager: window records, per-thread queues, timers, painting state and input delivery (dropped
// while a message box is up). One mutex guards all of it; window procedures always run with it released, so
// they may call back in. Window handles are numbers (multiples of 4, never reused), so a stale handle finds
// nothing instead of freed memory; a later window lies above an earlier one where they overlap.
#include "platform/system/window_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/system/backend.h"
#include "platform/system/thread_services.h"
#include "platform/system/wide_text.h"
#include "platform/system/window_internals.h"

namespace {

// Screen size in pixels: stylus coordinates are clamped to it, and CW_USEDEFAULT sizes take it.
constexpr int SCREEN_W = 240;
constexpr int SCREEN_H = 320;
// Window keys start here and step by 4, so the low two bits of a key are always zero.
constexpr uintptr_t FIRST_WINDOW_ID = 0x10000;
// When the backend pumps on the calling thread, GetMessageW sleeps at most this long between pumps
// so backend events keep flowing.
constexpr DWORD PUMP_INTERVAL_MS = 5;
// SetTimer raises shorter periods to this. A period of 1 runs as 10.
constexpr UINT MIN_TIMER_PERIOD = 10;

// due is the tick at which the timer next fires. It is compared with Due, so the comparison
// survives the tick counter wrapping.
struct Timer {
    HWND window;
    uintptr_t id;
    UINT period;
    TIMERPROC proc;
    DWORD due;
};

// Held by shared_ptr so that a thread waiting on wake keeps its queue alive after the map entry is
// erased. The quit request is a flag beside the posted messages, so TakeLocked gives it only once
// they are all taken.
struct ThreadQueue {
    std::deque<MSG> posted;
    bool quit = false;
    int quit_code = 0;
    std::vector<Timer> timers;
    std::condition_variable wake;
};

struct WindowRecord {
    std::wstring class_name;
    std::wstring title;
    WNDPROC proc = nullptr;
    DWORD thread = 0;
    RECT rect{};
    bool visible = false;
    HWND parent = nullptr;
    // Set while WM_DESTROY runs. Painting, dispatch, FindWindowW, press targeting and SetTimer
    // skip the window meanwhile.
    bool destroying = false;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    // Painting: the area to paint (client coordinates) and whether a WM_PAINT for it waits to be taken.
    bool has_update = false;
    RECT update{};
    bool erase = false;
    bool paint_pending = false;
};

struct ClassRecord {
    std::wstring name;
    WNDPROC proc;
    HBRUSH background;
    HICON icon;
};

// Every field is read and written only under mutex.
struct WindowManager {
    std::mutex mutex;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::map<uintptr_t, WindowRecord> windows;
    std::vector<ClassRecord> classes;
    uintptr_t next_window_id = FIRST_WINDOW_ID;
    HWND foreground = nullptr;
    // The first top-level window made. Focus and close events from the backend go to it, and it is
    // the last fallback for input.
    HWND display = nullptr;
    bool pen_down = false;
    POINT pen{0, 0};
    HWND pen_owner = nullptr; // the window the stylus went down on
    int boxes_up = 0;         // message boxes being shown: input meanwhile is dropped
    std::vector<HWND> modal;  // modal surfaces, innermost last
    // Indexed by virtual key 1..255, for the previous-state bit of key messages and for
    // GetKeyState.
    bool key_down[256] = {};
};

// Never destroyed: threads may still read their queues while the process exits.
WindowManager& wm = *new WindowManager;

// Masks the low two bits, so a handle with any of them set finds the same record: 0x10005 maps to
// 0x10004.
uintptr_t Key(HWND window) {
    return reinterpret_cast<uintptr_t>(window) & ~static_cast<uintptr_t>(3);
}
HWND Handle(uintptr_t key) {
    return reinterpret_cast<HWND>(key);
}

// The caller must hold the mutex. The pointer stays valid only while the lock is held and the
// entry is not erased.
WindowRecord* FindWindowLocked(HWND window) {
    auto it = wm.windows.find(Key(window));
    return it == wm.windows.end() ? nullptr : &it->second;
}

// Thread ids and queues. A thread's id is given on its first request; the queue comes with it.
std::atomic<DWORD> next_thread_id{1};
// Zero means the thread has no id, and so no queue, yet.
thread_local DWORD current_thread_id = 0;

struct ThreadExit {
    ~ThreadExit() {
        // A thread that never got an id owns no queue to remove.
        if (current_thread_id == 0) return;
        std::lock_guard<std::mutex> lock(wm.mutex);
        wm.queues.erase(current_thread_id);
    }
};
// A thread_local object is constructed on its first use in a thread. Taking its address in
// GetCurrentThreadId and AdoptThreadId makes its destructor run at that thread's exit.
thread_local ThreadExit thread_exit;

// Returns a shared copy, so the caller can keep the queue after the lock is released.
std::shared_ptr<ThreadQueue> QueueLocked(DWORD thread) {
    auto it = wm.queues.find(thread);
    return it == wm.queues.end() ? nullptr : it->second;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    const DWORD id = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(wm.mutex);
    auto q = QueueLocked(id);
    // Recreates the queue if it was erased while the thread kept its id, for example by
    // ResetWindowManager's callers or ReleaseThreadQueue.
    if (!q) q = wm.queues[id] = std::make_shared<ThreadQueue>();
    return q;
}

void PostLocked(ThreadQueue& q, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Each message carries the current tick and the last stylus point, which is in the client
    // coordinates of the window that last got stylus input.
    q.posted.push_back(MSG{window, message, wparam, lparam, layer::Now(), wm.pen});
    q.wake.notify_all();
}

bool PostToWindowLocked(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowRecord* w = FindWindowLocked(window);
    if (!w) return false;
    auto q = QueueLocked(w->thread);
    if (!q) return false;
    // The handle is normalised to the key, so the message carries the same handle value that
    // CreateWindowExW returned.
    PostLocked(*q, Handle(Key(window)), message, wparam, lparam);
    return true;
}

// Wrap-safe comparison. With now=0x00000005 and due=0xFFFFFFF0, now-due is 0x15, which is 21 as a
// signed value, so the timer is due.
bool Due(DWORD now, DWORD due) {
    return static_cast<int32_t>(now - due) >= 0;
}

// Converts the screen rectangle to client coordinates: {10,20,110,70} gives {0,0,100,50}.
RECT Whole(const WindowRecord& w) {
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

// Edges are half-open, so two rectangles that only touch do not overlap.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void InvalidateLocked(HWND window, WindowRecord& w, const RECT* area, layer::Background background) {
    const RECT r = area ? *area : Whole(w);
    // The area grows to the bounding box of the old and new areas: {0,0,10,10} plus {5,5,20,8}
    // gives {0,0,20,10}.
    if (w.has_update) {
        w.update = RECT{std::min(w.update.left, r.left), std::min(w.update.top, r.top),
                        std::max(w.update.right, r.right), std::max(w.update.bottom, r.bottom)};
    } else {
        w.update = r;
    }
    w.has_update = true;
    // Once any invalidation asks for erasing, the flag stays set until TakeUpdateArea clears it.
    w.erase = w.erase || background == layer::Background::ERASED;
    w.paint_pending = true;
    (void)window;
    // Wakes the owning thread so that a GetMessageW waiting there finds the new WM_PAINT.
    if (auto q = QueueLocked(w.thread)) q->wake.notify_all();
}

// Everything shown where the screen rectangle was must be painted again.
void UncoverLocked(const RECT& screen_rect, uintptr_t except) {
    for (auto& entry : wm.windows) {
        WindowRecord& w = entry.second;
        // Screen rectangles are compared, and every overlapping window is invalidated whole, not
        // only in the overlap.
        if (entry.first == except || !w.visible || w.destroying || !Overlap(w.rect, screen_rect)) continue;
        InvalidateLocked(Handle(entry.first), w, nullptr, layer::Background::ERASED);
    }
}

// The window filter compares keys. A range of 0..0 means every message.
bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && Key(m.hwnd) != Key(filter)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// Whether taking a message removes it from its queue.
enum class Take { PEEK, REMOVE };

// Takes the next message of the queue: posted and input messages in order, then the quit message, then a
// WM_PAINT for a window of the thread that waits for painting, then the most overdue timer. A timer taken is
// rescheduled one period from now; a WM_PAINT taken is not given again until the window is invalidated
// again (its area stays for BeginPaint).

bool TakeLocked(DWORD thread, ThreadQueue& q, MSG* out, HWND filter, UINT first, UINT last, Take take) {
    // Posted and input messages come first in arrival order. Erasing a match from the middle
    // leaves the others in order.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(*it, filter, first, last)) continue;
        *out = *it;
        if (take == Take::REMOVE) q.posted.erase(it);
        return true;
    }
    const MSG quit{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, layer::Now(), wm.pen};
    // The quit message has no window, so it is given only to calls without a window filter.
    if (q.quit && !filter && Matches(quit, nullptr, first, last)) {
        *out = quit;
        if (take == Take::REMOVE) q.quit = false;
        return true;
    }
    // Paint messages come in map order, which is creation order because keys only grow.
    for (auto& entry : wm.windows) {
        WindowRecord& w = entry.second;
        if (w.thread != thread || !w.paint_pending || w.destroying) continue;
        const MSG paint{Handle(entry.first), WM_PAINT, 0, 0, layer::Now(), wm.pen};
        if (!Matches(paint, filter, first, last)) continue;
        *out = paint;
        if (take == Take::REMOVE) w.paint_pending = false;
        return true;
    }
    const DWORD now = layer::Now();
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
        if (!Due(now, t.due)) continue;
        MSG m{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, wm.pen};
        if (!Matches(m, filter, first, last)) continue;
        // Among due timers, the one with the earliest due tick wins, compared wrap-safe.
        if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    *out = MSG{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, wm.pen};
    // Rescheduling from now rather than from due means that periods missed while the thread was
    // busy do not pile up.
    if (take == Take::REMOVE) best->due = now + best->period;
    return true;
}

// Milliseconds until the next timer that the filter lets through is due, or INFINITE.
DWORD UntilNextTimerLocked(const ThreadQueue& q, HWND filter, UINT first, UINT last) {
    const DWORD now = layer::Now();
    DWORD best = INFINITE;
    for (const Timer& t : q.timers) {
        if (!Matches(MSG{t.window, WM_TIMER, t.id, 0, now, {0, 0}}, filter, first, last)) continue;
        const int32_t left = static_cast<int32_t>(t.due - now);
        // An overdue timer gives 0, so the caller does not wait at all.
        const DWORD wait = left <= 0 ? 0 : static_cast<DWORD>(left);
        if (wait < best) best = wait;
    }
    return best;
}

// Removes the window's posted messages and timers from its thread's queue, then its record.
// Whatever it covered is then invalidated.
void DropWindowLocked(HWND window) {
    const uintptr_t key = Key(window);
    WindowRecord* w = FindWindowLocked(window);
    if (w) {
        if (auto q = QueueLocked(w->thread)) {
            for (auto it = q->posted.begin(); it != q->posted.end();)
                it = Key(it->hwnd) == key ? q->posted.erase(it) : it + 1;
            for (auto it = q->timers.begin(); it != q->timers.end();)
                it = Key(it->window) == key ? q->timers.erase(it) : it + 1;
        }
    }
    // visible and rect are read before the erase, because w dangles after it.
    const bool shown = w && w->visible;
    const RECT rect = w ? w->rect : RECT{};
    wm.windows.erase(key);
    if (Key(wm.foreground) == key) wm.foreground = nullptr;
    if (Key(wm.pen_owner) == key) wm.pen_owner = nullptr;
    // Windows the dropped one overlapped are repainted with their background erased.
    if (shown) UncoverLocked(rect, key);
}

HWND InputTargetLocked() {
    while (!wm.modal.empty() && !FindWindowLocked(wm.modal.back())) wm.modal.pop_back();
    if (!wm.modal.empty()) return wm.modal.back();
    if (wm.foreground && FindWindowLocked(wm.foreground)) return wm.foreground;
    // Order of choice: modal surface, then foreground window, then display window, then nothing.
    if (wm.display && FindWindowLocked(wm.display)) return wm.display;
    return nullptr;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The window a stylus press at this screen point goes to: the modal surface while one is up, else the
// uppermost shown window under the point, else the input target.
HWND PressTargetLocked(int x, int y) {
    HWND target = InputTargetLocked();
    if (!wm.modal.empty()) return target;
    // Reverse map order visits the newest window first, which is the uppermost one where windows
    // overlap.
    for (auto it = wm.windows.rbegin(); it != wm.windows.rend(); ++it) {
        const WindowRecord& w = it->second;
        if (!w.visible || w.destroying) continue;
        if (x >= w.rect.left && x < w.rect.right && y >= w.rect.top && y < w.rect.bottom)
            return Handle(it->first);
    }
    return target;
}

} // namespace

DWORD GetCurrentThreadId() {
    if (current_thread_id == 0) {
        current_thread_id = next_thread_id++;
        (void)&thread_exit; // registers the queue's removal at thread exit
        std::lock_guard<std::mutex> lock(wm.mutex);
        if (!QueueLocked(current_thread_id)) wm.queues[current_thread_id] = std::make_shared<ThreadQueue>();
    }
    return current_thread_id;
}

namespace layer {

// Used by CreateThread: the new thread's id and queue exist before the thread runs.
DWORD ReserveThreadQueue() {
    const DWORD id = next_thread_id++;
    std::lock_guard<std::mutex> lock(wm.mutex);
    wm.queues[id] = std::make_shared<ThreadQueue>();
    return id;
}

void AdoptThreadId(DWORD id) {
    current_thread_id = id;
    (void)&thread_exit;
}

// Called when a thread's routine has returned, before anyone waiting for the thread is told.
void ReleaseThreadQueue() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    wm.queues.erase(current_thread_id);
    current_thread_id = 0;
}

void WakeAllQueues() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    for (auto& entry : wm.queues) entry.second->wake.notify_all();
}

void DeliverPen(PenAction action, int x, int y) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    // Input is dropped while a message box is up.
    if (wm.boxes_up > 0) return;
    x = Clamp(x, 0, SCREEN_W - 1);
    y = Clamp(y, 0, SCREEN_H - 1);
    // A press picks its window; moves and the release go to the same one.
    HWND target = nullptr;
    if (action == PEN_DOWN) {
        target = PressTargetLocked(x, y);
    } else {
        // Moves and the release follow the window the stroke began on. A modal surface overrides
        // that owner.
        target = wm.pen_owner && FindWindowLocked(wm.pen_owner) ? wm.pen_owner : InputTargetLocked();
        if (!wm.modal.empty()) target = InputTargetLocked();
    }
    if (!target) return;
    const WindowRecord* w = FindWindowLocked(target);
    const int width = w->rect.right - w->rect.left;
    const int height = w->rect.bottom - w->rect.top;
    // Converted to client coordinates and clamped into the window: screen x=5 on a window whose
    // left edge is 20 gives -15, then 0.
    x = Clamp(x - w->rect.left, 0, width > 0 ? width - 1 : 0);
    y = Clamp(y - w->rect.top, 0, height > 0 ? height - 1 : 0);
    if (action == PEN_DOWN) wm.pen_owner = target;
    UINT message = WM_LBUTTONDOWN;
    WPARAM buttons = MK_LBUTTON;
    switch (action) {
    case PEN_DOWN:
        wm.pen_down = true;
        break;
    case PEN_MOVE:
        // A move or release without a press is dropped. pen_down is also cleared when a modal
        // surface goes up or down, so a stroke begun before that ends silently.
        if (!wm.pen_down) return;
        message = WM_MOUSEMOVE;
        break;
    case PEN_UP:
        if (!wm.pen_down) return;
        wm.pen_down = false;
        message = WM_LBUTTONUP;
        buttons = 0;
        break;
    }
    // Saved in client coordinates, and stamped into every message posted afterwards.
    wm.pen = POINT{x, y};
    PostToWindowLocked(target, message, buttons, MAKELPARAM(x, y));
}

void DeliverKey(int virtual_key, bool down) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (wm.boxes_up > 0) return;
    const HWND target = InputTargetLocked();
    // Keys outside 1..255 are ignored; they have no slot in key_down.
    if (!target || virtual_key <= 0 || virtual_key > 255) return;
    const bool was_down = wm.key_down[virtual_key];
    wm.key_down[virtual_key] = down;
    // lParam: repeat count 1; bit 30 the previous state; bit 31 set for a release.
    const LPARAM lparam = static_cast<LPARAM>(1u | (was_down ? 1u << 30 : 0u) | (down ? 0u : 1u << 31));
    PostToWindowLocked(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtual_key), lparam);
}

void DeliverWheel(int delta) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (wm.boxes_up > 0 || delta == 0) return;
    const HWND target = InputTargetLocked();
    delta = Clamp(delta, -32768, 32767);
    // The delta goes into the high word of wParam: -120 becomes 0xFF88, shifted to 0xFF880000. The
    // clamp keeps it within 16 bits.
    const WPARAM wparam = static_cast<WPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16);
    if (target) PostToWindowLocked(target, WM_MOUSEWHEEL, wparam, 0);
}

void DeliverChar(wchar_t c) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (wm.boxes_up > 0) return;
    const HWND target = InputTargetLocked();
    // One WM_CHAR per character, with a repeat count of 1 in lParam.
    if (target) PostToWindowLocked(target, WM_CHAR, static_cast<WPARAM>(c), 1);
}

bool WindowScreenRect(HWND window, RECT* rect) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    const WindowRecord* w = FindWindowLocked(window);
    if (!w || !rect) return false;
    *rect = w->rect;
    return true;
}

HICON WindowIcon(HWND window) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    const WindowRecord* w = FindWindowLocked(window);
    return w ? w->icon : nullptr;
}

HBRUSH WindowBackground(HWND window) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    const WindowRecord* w = FindWindowLocked(window);
    return w ? w->background : nullptr;
}

// area and erase must be non-null, because both are written before the window is looked up.
bool TakeUpdateArea(HWND window, RECT* area, bool* erase) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    WindowRecord* w = FindWindowLocked(window);
    *area = RECT{0, 0, 0, 0};
    *erase = false;
    if (!w || !w->has_update) return false;
    const RECT whole = Whole(*w);
    *area = RECT{std::max(w->update.left, whole.left), std::max(w->update.top, whole.top),
                 std::min(w->update.right, whole.right), std::min(w->update.bottom, whole.bottom)};
    *erase = w->erase;
    // All three flags are cleared, so the next WM_PAINT comes only after a new invalidation.
    w->has_update = w->erase = w->paint_pending = false;
    return true;
}

void InvalidateWindowArea(HWND window, const RECT* area, layer::Background background) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (WindowRecord* w = FindWindowLocked(window)) InvalidateLocked(window, *w, area, background);
}

void PushModalWindow(HWND window) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    wm.modal.push_back(window);
    // Clearing pen_down drops the moves and release of a stroke that began under the previous
    // target.
    wm.pen_down = false;
}

void PopModalWindow(HWND window) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    for (auto it = wm.modal.begin(); it != wm.modal.end(); ++it)
        if (Key(*it) == Key(window)) {
            wm.modal.erase(it);
            break;
        }
    wm.pen_down = false;
}

void DeliverFocus(Focus focus) {
    const bool gained = focus == Focus::GAINED;
    std::lock_guard<std::mutex> lock(wm.mutex);
    // Focus changes apply to the display window alone. Without one they are ignored.
    if (!wm.display || !FindWindowLocked(wm.display)) return;
    wm.foreground = gained ? wm.display : nullptr;
    PostToWindowLocked(wm.display, gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void DeliverClose() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (wm.display) PostToWindowLocked(wm.display, WM_CLOSE, 0, 0);
}

void PaintWaitingWindows() {
    const DWORD thread = GetCurrentThreadId();
    std::vector<HWND> waiting;
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        // The last modal entry whose window still exists; only that window may paint.
        HWND surface = nullptr; // the innermost modal surface still there: the windows under it stay hidden
        for (HWND m : wm.modal)
            if (FindWindowLocked(m)) surface = m;
        for (const auto& entry : wm.windows) {
            const WindowRecord& w = entry.second;
            if (w.thread != thread || !w.paint_pending || !w.visible || w.destroying) continue;
            if (surface && entry.first != Key(surface)) continue;
            waiting.push_back(Handle(entry.first));
        }
    }
    // In the order the windows were made: a window before the ones made over it.
    for (HWND window : waiting) UpdateWindow(window);
}

void MessageBoxUp() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    // A counter, so boxes may nest. Input resumes only when every box has come down.
    ++wm.boxes_up;
}

void MessageBoxDown() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    --wm.boxes_up;
}

void ResetWindowManager() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    wm.windows.clear();
    wm.classes.clear();
    wm.foreground = nullptr;
    wm.display = nullptr;
    wm.pen_down = false;
    wm.pen = POINT{0, 0};
    wm.pen_owner = nullptr;
    wm.modal.clear();
    wm.boxes_up = 0;
    for (bool& k : wm.key_down) k = false;
    // Queues are emptied rather than erased, because threads may still be holding them or waiting
    // on them. Thread ids stay as they are.
    for (auto& entry : wm.queues) {
        entry.second->posted.clear();
        entry.second->timers.clear();
        entry.second->quit = false;
    }
}

} // namespace layer

ATOM RegisterClassW(const WNDCLASSW* window_class) {
    // Fails with 0 when there is no class name or no procedure.
    if (!window_class || !window_class->lpszClassName || !window_class->lpfnWndProc) return 0;
    std::lock_guard<std::mutex> lock(wm.mutex);
    const std::wstring name = FoldCase(std::wstring(window_class->lpszClassName));
    for (const ClassRecord& c : wm.classes)
        if (FoldCase(c.name) == name) return 0;
    wm.classes.push_back(ClassRecord{window_class->lpszClassName, window_class->lpfnWndProc,
                                     window_class->hbrBackground, window_class->hIcon});
    // Atoms count up from 0xC001 in registration order.
    return static_cast<ATOM>(0xC000 + wm.classes.size());
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!class_name) return nullptr;
    // CW_USEDEFAULT places the window at the origin and, for the size, fills the 240x320 screen.
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) width = SCREEN_W, height = SCREEN_H;
    const DWORD thread = GetCurrentThreadId();
    HWND window = nullptr;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    bool display = false;
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        const std::wstring folded = FoldCase(std::wstring(class_name));
        for (const ClassRecord& c : wm.classes)
            if (FoldCase(c.name) == folded) proc = c.proc, background = c.background, icon = c.icon;
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The key is taken under the lock, so concurrent creations get distinct handles.
        const uintptr_t key = wm.next_window_id;
        wm.next_window_id += 4;
        WindowRecord& w = wm.windows[key];
        w.class_name = class_name;
        w.title = title ? title : L"";
        w.proc = proc;
        w.thread = thread;
        w.rect = RECT{x, y, x + width, y + height};
        w.visible = (style & WS_VISIBLE) != 0;
        w.parent = parent;
        w.background = background;
        w.icon = icon;
        window = Handle(key);
        // A window created visible starts with its whole area waiting to be painted.
        if (w.visible) InvalidateLocked(window, w, nullptr, layer::Background::ERASED);
        // The first top-level window becomes the display window. The backend is told after the
        // lock is released.
        if (!parent && !wm.display) wm.display = window, display = true;
    }
    if (display) layer::ActiveBackend().DisplayWindowCreated(window, Utf8FromWide(title));
    // The fields follow the CREATESTRUCTW order: params, instance, menu, parent, cy, cx, y, x,
    // style, name, class, exStyle.
    CREATESTRUCTW create{param, instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
                         title, class_name, ex_style};
    // WM_CREATE runs unlocked. A result of -1 destroys the window and makes creation fail.
    if (proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(wm.mutex);
    WindowRecord* w = FindWindowLocked(window);
    // The window procedure may have destroyed the window during WM_CREATE.
    if (!w) return nullptr; // destroyed while it was being created
    // A visible top-level window becomes the foreground window once it is created.
    if (w->visible && !parent) wm.foreground = window;
    return window;
}

BOOL DestroyWindow(HWND window) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        WindowRecord* w = FindWindowLocked(window);
        // The destroying flag makes a second DestroyWindow during WM_DESTROY fail instead of
        // running it twice.
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        w->destroying = true;
        proc = w->proc;
        window = Handle(Key(window));
    }
    // WM_DESTROY runs unlocked, while the record still exists. The window can still be sent
    // messages meanwhile, but not dispatched to.
    proc(window, WM_DESTROY, 0, 0);
    bool was_display = false;
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        DropWindowLocked(window);
        if (Key(wm.display) == Key(window)) wm.display = nullptr, was_display = true;
    }
    // The backend is told after the lock is released, only when the display window went.
    if (was_display) layer::ActiveBackend().DisplayWindowDestroyed();
    return TRUE;
}

BOOL IsWindow(HWND window) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    return FindWindowLocked(window) != nullptr;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR title) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    for (const auto& entry : wm.windows) {
        const WindowRecord& w = entry.second;
        if (w.destroying) continue;
        // Class names match without regard to ASCII case, titles exactly. The first match in
        // creation order is returned.
        if (class_name && FoldCase(w.class_name) != FoldCase(std::wstring(class_name))) continue;
        if (title && w.title != title) continue;
        return Handle(entry.first);
    }
    return nullptr;
}

BOOL SetForegroundWindow(HWND window) {
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        if (!FindWindowLocked(window)) return FALSE;
        wm.foreground = Handle(Key(window));
    }
    // The backend is raised outside the lock.
    layer::ActiveBackend().Raise();
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard<std::mutex> lock(wm.mutex);
    return wm.foreground && FindWindowLocked(wm.foreground) ? wm.foreground : nullptr;
}

BOOL ShowWindow(HWND window, int show_command) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    WindowRecord* w = FindWindowLocked(window);
    if (!w) return FALSE;
    const bool was_visible = w->visible;
    // Any command but SW_HIDE shows the window. The result is the previous visibility.
    w->visible = show_command != SW_HIDE;
    if (w->visible && !w->parent) wm.foreground = Handle(Key(window));
    if (w->visible && !was_visible) InvalidateLocked(window, *w, nullptr, layer::Background::ERASED);
    // Hiding the window invalidates whatever it overlapped.
    if (!w->visible && was_visible) UncoverLocked(w->rect, Key(window));
    return was_visible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    bool paint = false;
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        WindowRecord* w = FindWindowLocked(window);
        if (!w) return FALSE;
        // Paints only on the owning thread and only when there is an update area, by sending
        // WM_PAINT directly.
        paint = w->has_update && w->visible && w->thread == thread;
        // Clearing paint_pending keeps the same WM_PAINT from also being taken from the queue. The
        // area stays for BeginPaint.
        if (paint) w->paint_pending = false;
    }
    if (paint) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    return layer::WindowScreenRect(window, rect) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    WindowRecord* w = FindWindowLocked(window);
    if (!w || width < 0 || height < 0) return FALSE;
    const RECT old = w->rect;
    w->rect = RECT{x, y, x + width, y + height};
    // Without repaint, neither the new area nor the uncovered old one is invalidated.
    if (repaint && w->visible) {
        InvalidateLocked(window, *w, nullptr, layer::Background::ERASED);
        UncoverLocked(old, Key(window));
    }
    return TRUE;
}

short GetKeyState(int virtual_key) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (virtual_key <= 0 || virtual_key > 255) return 0;
    // Only the high bit is set when a key is down. As a short it is negative, so a test for below
    // zero sees it.
    return wm.key_down[virtual_key] ? static_cast<short>(0x8000) : 0;
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
    // Icons are not drawn here; the resource number serves as the handle.
    return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name) | 0x1000);
}

HGDIOBJ GetStockObject(int object) {
    // Each object number gets its own handle. The offset keeps object 0 non-null.
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x2000 + object));
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A null window posts to the calling thread's own queue.
    if (!window) return PostThreadMessageW(GetCurrentThreadId(), message, wparam, lparam);
    std::lock_guard<std::mutex> lock(wm.mutex);
    if (PostToWindowLocked(window, message, wparam, lparam)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    auto q = QueueLocked(thread_id);
    if (!q) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Thread messages have no window, so DispatchMessageW ignores them.
    PostLocked(*q, nullptr, message, wparam, lparam);
    return TRUE;
}

void PostQuitMessage(int exit_code) {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> lock(wm.mutex);
    // A flag rather than a queued message, so the quit comes after every posted message. A second
    // call replaces the exit code.
    q->quit = true;
    q->quit_code = exit_code;
    q->wake.notify_all();
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC proc = nullptr;
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        const WindowRecord* w = FindWindowLocked(window);
        // Only windows of the calling thread are served. For any other window the result is 0 and
        // no procedure runs.
        if (!w || w->thread != thread) return 0;
        proc = w->proc;
    }
    return proc(Handle(Key(window)), message, wparam, lparam);
}

BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last) {
    // Returns -1 for a null msg or an unknown window filter, 0 for WM_QUIT, and 1 otherwise.
    if (!msg || (window && !IsWindow(window))) return -1;
    auto q = CurrentQueue();
    const DWORD thread = GetCurrentThreadId();
    layer::Backend& backend = layer::ActiveBackend();
    const bool pumps = backend.PumpsOnThisThread();
    for (;;) {
        // Backend events are pumped before each look at the queue, so input delivered by the pump
        // is found in this pass.
        if (pumps) backend.Pump();
        std::unique_lock<std::mutex> lock(wm.mutex);
        if (TakeLocked(thread, *q, msg, window, first, last, Take::REMOVE))
            return msg->message == WM_QUIT ? 0 : 1;
        DWORD wait = UntilNextTimerLocked(*q, window, first, last);
        // With a virtual clock, nothing to wait for but a timer means the clock is advanced to it
        // instead of sleeping.
        if (wait != INFINITE && wait > 0 && backend.VirtualClock()) {
            // Nothing else to do before the next tick: let the virtual clock run to it.
            lock.unlock();
            layer::AdvanceVirtualTicks(wait);
            continue;
        }
        // Capped so that the loop goes back to pumping the backend at least every 5 ms.
        if (pumps && wait > PUMP_INTERVAL_MS) wait = PUMP_INTERVAL_MS;
        if (wait == INFINITE)
            q->wake.wait(lock);
        else
            q->wake.wait_for(lock, std::chrono::milliseconds(wait));
    }
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    auto q = CurrentQueue();
    const DWORD thread = GetCurrentThreadId();
    layer::Backend& backend = layer::ActiveBackend();
    // Pumps once and never waits.
    if (backend.PumpsOnThisThread()) backend.Pump();
    std::lock_guard<std::mutex> lock(wm.mutex);
    return TakeLocked(thread, *q, msg, window, first, last,
                      (remove & PM_REMOVE) != 0 ? Take::REMOVE : Take::PEEK)
               ? TRUE
               : FALSE;
}

BOOL TranslateMessage(const MSG*) {
    // Key messages are never turned into WM_CHAR here; characters arrive through DeliverChar.
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    // Thread messages have no window and are not dispatched.
    if (!msg || !msg->hwnd) return 0;
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(wm.mutex);
        const WindowRecord* w = FindWindowLocked(msg->hwnd);
        if (!w || w->destroying) return 0;
        proc = w->proc;
    }
    // A timer with a callback goes to the callback, with the message time as its last argument,
    // instead of to the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

uintptr_t SetTimer(HWND window, uintptr_t id, UINT period_ms, TIMERPROC proc) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    const WindowRecord* w = FindWindowLocked(window);
    // Fails with 0 for an unknown or dying window, or when the window's thread has no queue.
    if (!w || w->destroying) return 0;
    auto q = QueueLocked(w->thread);
    if (!q) return 0;
    if (period_ms < MIN_TIMER_PERIOD) period_ms = MIN_TIMER_PERIOD;
    const HWND handle = Handle(Key(window));
    const DWORD due = layer::Now() + period_ms;
    // Setting the same window and id again replaces the timer, restarting its period from now.
    for (Timer& t : q->timers) {
        if (Key(t.window) == Key(window) && t.id == id) {
            t = Timer{handle, id, period_ms, proc, due};
            // Id 0 reports 1, so success is never 0.
            return id ? id : 1;
        }
    }
    q->timers.push_back(Timer{handle, id, period_ms, proc, due});
    // Wakes the thread so a GetMessageW already waiting recomputes its wait for the new timer.
    q->wake.notify_all();
    return id ? id : 1;
}

BOOL KillTimer(HWND window, uintptr_t id) {
    std::lock_guard<std::mutex> lock(wm.mutex);
    const WindowRecord* w = FindWindowLocked(window);
    if (!w) return FALSE;
    auto q = QueueLocked(w->thread);
    if (!q) return FALSE;
    // Removes only the timer with this window and id; others of the window stay.
    for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
        if (Key(it->window) == Key(window) && it->id == id) {
            q->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

void PlatformInjectPen(PenAction action, int x, int y) {
    // Injected input takes the same path as backend input, so it is dropped as well while a
    // message box is up.
    layer::DeliverPen(action, x, y);
}
void PlatformInjectKey(int virtual_key, bool down) {
    layer::DeliverKey(virtual_key, down);
}
void PlatformInjectWheel(int delta) {
    layer::DeliverWheel(delta);
}
void PlatformInjectText(const std::wstring& text) {
    // Each character is delivered separately as its own WM_CHAR.
    for (wchar_t c : text) layer::DeliverChar(c);
}
void PlatformInjectFocus(Focus focus) {
    layer::DeliverFocus(focus);
}
