// The host under the layer: the backend interface that a host implements (the SDL window or the headless
// stand-in), the one that runs now, the clock it keeps (real, or virtual for headless runs) and the
// scripted answers of headless message boxes. Everything else in the layer stands on this, so it names
// only the handheld's types (the picture of a message box is the message boxes' own, declared forward).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/handheld_types.h"

enum PlatformBackend { PLATFORM_HEADLESS = 0, PLATFORM_SDL = 1 };

struct PlatformOptions {
    PlatformBackend backend = PLATFORM_HEADLESS;
    int scale = 0; // SDL window scale factor, held to what the desktop shows; 0 picks the largest that fits
};

// The SDL window as it came up: its whole scale factor and the size of the icon it was given (0 without).
// All zero while no window shows (and headless).
struct PlatformWindowState {
    int scale;
    int icon_width;
    int icon_height;
};
PlatformWindowState PlatformWindow();
PlatformBackend PlatformActiveBackend();
// The SDL video driver the backend runs on ("x11", "wayland", "offscreen", "dummy", ...); empty headless.
std::string PlatformVideoDriver();

// Headless clock.
void PlatformSetTickCount(DWORD ms);
void PlatformAdvanceClock(DWORD ms);

// A message box as it was shown (platform/dialogs/message_box.h keeps the list).
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    RECT rect; // where the box lay on the 240x320 screen
};
// Answers given in order; when the script is empty a box gets its first button (IDOK or IDYES).
void PlatformScriptMessageBoxAnswers(const std::vector<int>& answers);
// Called while a headless box is up, before it returns its answer; for tests of what a box may not do.
void PlatformSetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer);

namespace layer {

struct BoxPicture;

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

// The backend that runs now: the headless one until start-up puts another in its place.
Backend& ActiveBackend();
// Puts backend in the place of the running one (null: the headless one again) and returns the one it
// replaced, for the caller to stop and delete; null when that was the headless one.
Backend* ReplaceActiveBackend(Backend* backend);
Backend* MakeHeadlessBackend();
// Null when the program does not link the SDL part (platform_sdl).
Backend* MakeSdlBackend() __attribute__((weak));

// Clock.
DWORD Now();
// Milliseconds since the machine started, wrapping at 2^32 (the handheld's GetTickCount).
DWORD RealTicks();
DWORD VirtualTicks();
void SetVirtualTicks(DWORD ms);
void AdvanceVirtualTicks(DWORD ms);
constexpr DWORD VIRTUAL_CLOCK_START = 1000000;

// First button of a box of this type.
int DefaultAnswer(UINT type);
// The headless script: next answer, or the default.
int NextScriptedAnswer(const MessageBoxRecord& box);

// The virtual clock at its start, no scripted answers and no observer (PlatformShutdown).
void ResetBackendState();

} // namespace layer
