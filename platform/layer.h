// Inside the layer: the backend interface and the entry points the backends use to hand their events to
// the window manager. Not for the programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface_host.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/window_manager.h"

namespace layer {

// The handheld's screen, which the GDI paints and modal surfaces cover.
constexpr int SCREEN_WIDTH = 240;
constexpr int SCREEN_HEIGHT = 320;

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Start(const PlatformOptions& options) = 0;
    virtual void Stop() = 0;
    virtual PlatformBackend Kind() const = 0;
    // True when GetTickCount reads the virtual clock (waits for timers jump it forward).
    virtual bool VirtualClock() const = 0;
    virtual void Sleep(DWORD ms) = 0;
    // The first top-level window became (or stopped being) the display window.
    virtual void DisplayWindowCreated(HWND window, const std::string& title) = 0;
    virtual void DisplayWindowDestroyed() = 0;
    virtual void Raise() = 0;
    // A 240x320 RGB565 frame, rows packed.
    virtual void ShowFrame(const uint16_t* pixels) = 0;
    // True on the thread whose queue reads must also pump the backend's events.
    virtual bool PumpsOnThisThread() const = 0;
    virtual void Pump() = 0;
    // Shows the box's picture over the window and waits for its answer; the screen under it comes back.
    virtual int ShowMessageBox(const MessageBoxRecord& box, const BoxPicture& picture) = 0;
    // The frame the display shows now, when the backend keeps it.
    virtual bool ShownFrame(std::vector<uint16_t>* frame) const {
        (void)frame;
        return false;
    }
    virtual PlatformWindowState WindowState() const = 0;
    // The video driver under the backend; empty when it has none.
    virtual std::string VideoDriver() const { return std::string(); }
};

Backend& ActiveBackend();
Backend* MakeHeadlessBackend();
// Null when the program does not link the SDL part (platform_sdl).
Backend* MakeSdlBackend() __attribute__((weak));

// Threads made by CreateThread: the id and queue exist before the thread runs; the new thread adopts the id,
// and its queue goes as soon as its routine returns.
DWORD ReserveThreadQueue();
void AdoptThreadId(DWORD id);
void ReleaseThreadQueue();

// Clock.
DWORD Now();
DWORD RealTicks();
DWORD VirtualTicks();
void SetVirtualTicks(DWORD ms);
void AdvanceVirtualTicks(DWORD ms);
constexpr DWORD VIRTUAL_CLOCK_START = 1000000;

// Events from a backend (or the headless Inject calls).
void DeliverPen(PenAction action, int x, int y);
void DeliverKey(int virtual_key, bool down);
// A turn of the wheel (WHEEL_DELTA a notch), to the window keys go to.
void DeliverWheel(int delta);
void DeliverFocus(bool gained);
void DeliverClose();
// Wakes every thread waiting in GetMessageW (after the clock moved, say).
void WakeAllQueues();

// First button of a box of this type.
int DefaultAnswer(UINT type);
// The headless script: next answer, or the default.
int NextScriptedAnswer(const MessageBoxRecord& box);

// Window geometry and painting, for the GDI. The rectangles are in screen coordinates, the update area in
// the window's client coordinates; TakeUpdateArea hands it out once (BeginPaint) and clears it.
bool WindowScreenRect(HWND window, RECT* rect);
HBRUSH WindowBackground(HWND window);
// The icon of the window's class (null when it has none).
HICON WindowIcon(HWND window);
// An icon resource as 32-bit ARGB pixels (its transparent pixels with alpha 0), rows packed; false when the
// icon is not one of the program's resources.
bool IconPixels(HICON icon, int* width, int* height, std::vector<uint32_t>* argb);
bool TakeUpdateArea(HWND window, RECT* area, bool* erase);
void InvalidateWindowArea(HWND window, const RECT* area, bool erase);
// Shows the GDI's screen surface through the backend.
void PresentScreen();

// Modal surfaces (menus, dialogs, file choosers): while one is up, the stylus and the keys go to it alone.
void PushModalWindow(HWND window);
void PopModalWindow(HWND window);
void DeliverChar(wchar_t c);
// The headless script of modal surfaces (PlatformSetModalScript), or an empty one.
ModalScript CurrentModalScript();

// Returning the parts of the layer to their start state (PlatformShutdown).
// The painting, resources, menus and dialogs of the layer (all at once).
void ResetInterface();
void ResetWindowManager();
void ResetDisplay();
void ResetFiles();
void ResetRegistryLocation();
void ResetMemoryStatus();
void ResetMessageBoxes();

} // namespace layer
