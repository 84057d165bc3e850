// Inside the layer: the window manager's side for the rest of the layer and the backends. Thread queues
// for CreateThread, input as a backend delivers it, window geometry and painting state for the GDI, the
// stack of modal surfaces, and the count of message boxes up (input meanwhile is dropped). Not for the
// programs.
#pragma once

#include "platform/system/window_manager.h"

namespace layer {

// Threads made by CreateThread: the id and queue exist before the thread runs; the new thread adopts the id,
// and its queue goes as soon as its routine returns.
DWORD ReserveThreadQueue();
void AdoptThreadId(DWORD id);
void ReleaseThreadQueue();

// Events from a backend (or the headless Inject calls).
void DeliverPen(PenAction action, int x, int y);
void DeliverKey(int virtual_key, bool down);
// A turn of the wheel (WHEEL_DELTA a notch), to the window keys go to.
void DeliverWheel(int delta);
void DeliverFocus(Focus focus);
void DeliverClose();
void DeliverChar(wchar_t c);
// Wakes every thread waiting in GetMessageW (after the clock moved, say).
void WakeAllQueues();

// Window geometry and painting, for the GDI. The rectangles are in screen coordinates, the update area in
// the window's client coordinates; TakeUpdateArea hands it out once (BeginPaint) and clears it.
bool WindowScreenRect(HWND window, RECT* rect);
HBRUSH WindowBackground(HWND window);
// The icon of the window's class (null when it has none).
HICON WindowIcon(HWND window);
bool TakeUpdateArea(HWND window, RECT* area, bool* erase);
// Whether an invalidated area has its background erased before it is painted.
enum class Background { KEPT, ERASED };
void InvalidateWindowArea(HWND window, const RECT* area, Background background);

// Modal surfaces (menus, dialogs, file choosers): while one is up, the stylus and the keys go to it alone.
void PushModalWindow(HWND window);
void PopModalWindow(HWND window);

// Before a message box is drawn over the screen: the windows of this thread that wait to be painted (a
// closed surface uncovered them, say) paint now, as the handheld's windows do under a box. While a modal
// surface is up only it paints; the windows under it stay as they are.
void PaintWaitingWindows();
// A message box going up and coming down: while one is up, the stylus and the keys are dropped.
void MessageBoxUp();
void MessageBoxDown();

// No windows, classes, queued messages or timers; no input state (PlatformShutdown).
void ResetWindowManager();

} // namespace layer
