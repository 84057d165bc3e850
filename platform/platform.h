// Start-up of the layer and the controls that only a host has: which backend runs, where the program
// folder and the registry file are, how a run ends, and for headless runs the virtual clock, injected input
// and focus, scripted message-box answers, the display layout and the memory figure.
//
// Backends: PLATFORM_SDL shows the 240x320 screen in a window scaled by a whole factor (nearest pixels),
// takes the mouse as the stylus, the keyboard as the hardware keys and window focus as focus; the layer
// pumps its events whenever the window's thread reads its queue. PLATFORM_HEADLESS has no display: its
// clock is virtual (GetTickCount reads it, Sleep and waits for timers advance it), input comes from the
// Inject calls, message boxes are recorded and answered from a script. Without PlatformStartup the layer
// runs headless.
//
// Keyboard of the SDL window: the arrows are the direction keys; Z, X and C are the game keys A, B and C,
// Return is start (VK_APP1 to VK_APP4); other letters, digits, Escape, Space, Tab and Backspace give their
// own codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/handheld_types.h"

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

// Reads PLATFORM_BACKEND ("sdl" or "headless") and PLATFORM_SCALE from the environment over the defaults.
PlatformOptions PlatformOptionsFromEnvironment(PlatformOptions defaults);
// False when the SDL backend cannot start (no video); the layer then stays headless.
bool PlatformStartup(const PlatformOptions& options);
// Closes the SDL window and returns to a fresh headless layer: no windows, timers, queued messages, message
// box records or scripts; clock, layout, memory and locations back to their defaults. For tests and exit.
void PlatformShutdown();
PlatformBackend PlatformActiveBackend();
// The SDL video driver the backend runs on ("x11", "wayland", "offscreen", "dummy", ...); empty headless.
std::string PlatformVideoDriver();

// Ends the program with the exit code after shutting the layer down. Tests install a handler (which must
// not return, e.g. it throws) to observe the end instead.
[[noreturn]] void PlatformEndRun(int exit_code);
using EndRunHandler = void (*)(int exit_code);
EndRunHandler PlatformSetEndRunHandler(EndRunHandler handler);

// Host folder that holds the program and its data; by default the executable's folder.
void PlatformSetProgramFolder(const std::string& host_folder);
std::string PlatformProgramFolder();
// Name under which GetModuleFileNameW reports the program; by default the executable's file name.
void PlatformSetModuleName(const std::string& name);

// The registry file. By default registry.txt in the folder "ravik-tessarin" of $XDG_CONFIG_HOME, or of
// ~/.config when that is unset.
void PlatformSetRegistryFile(const std::string& host_path);
std::string PlatformRegistryFile();
// Names the registry store has compared in its lookups since the program started (tests check that a
// large store loads in linear time).
uint64_t PlatformRegistryNameComparisons();

// Headless clock.
void PlatformSetTickCount(DWORD ms);
void PlatformAdvanceClock(DWORD ms);

// Input as both backends deliver it, to the foreground window (or the display window when none is in
// front). Stylus moves come only while the stylus is down; coordinates are clamped to the window.
enum PenAction { PEN_DOWN, PEN_MOVE, PEN_UP };
void PlatformInjectPen(PenAction action, int x, int y);
void PlatformInjectKey(int virtual_key, bool down);
// A turn of the mouse wheel (WHEEL_DELTA a notch, positive away from the user) as WM_MOUSEWHEEL, to the same
// window keys go to.
void PlatformInjectWheel(int delta);
// Typed characters, one WM_CHAR each, to the same window keys go to.
void PlatformInjectText(const std::wstring& text);
// Focus loss makes no window the foreground window and posts WM_KILLFOCUS; gain restores the display window
// and posts WM_SETFOCUS.
void PlatformInjectFocus(bool gained);

// Message boxes shown so far (every backend records them) and the headless answers. Every backend shows a
// box the same way, as the handheld does: a small window the layer draws over the program's screen, centred
// on it, with a caption bar, the wrapped text and the type's buttons (the first one the default, taken by
// Return; Escape takes Cancel or No); the screen comes back as it was when the box closes.
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    RECT rect; // where the box lay on the 240x320 screen
};
std::vector<MessageBoxRecord> PlatformMessageBoxes();
// The screen as the last box showed it (the box over what the screen showed then); empty before any box.
std::vector<uint16_t> PlatformMessageBoxPicture();
void PlatformClearMessageBoxes();
// Answers given in order; when the script is empty a box gets its first button (IDOK or IDYES).
void PlatformScriptMessageBoxAnswers(const std::vector<int>& answers);
// Called while a headless box is up, before it returns its answer; for tests of what a box may not do.
void PlatformSetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer);

// Display memory layout of the headless display, in bytes (default 2 and 480, a DRAM buffer). The frame
// memory is laid out so that every pixel (x, y) at x * x_pitch + y * y_pitch from the frame address lies in
// it.
void PlatformSetDisplayLayout(int x_pitch_bytes, int y_pitch_bytes, bool dram_buffer);
// Pixel (x, y) of the display memory, read through the layout.
uint16_t PlatformDisplayPixel(int x, int y);
// Pixel (x, y) of the frame the last GXEndDraw showed: the viewport's rows as the memory held them then, the
// other rows as shown before (every row until the first GXSetViewport).
uint16_t PlatformShownPixel(int x, int y);
// What the display counted: GXBeginDraw and GXEndDraw calls, frames shown, the last viewport.
struct PlatformDisplayCounters {
    int begin_draw;
    int end_draw;
    int frames_shown;
    int viewport_top;
    int viewport_height;
    bool display_open;
    bool input_open;
    bool suspended;
};
PlatformDisplayCounters PlatformDisplayState();

// Available physical memory reported by GlobalMemoryStatus; a negative value reads the host's figure.
void PlatformSetAvailableMemory(int64_t bytes);

// The screen the GDI paints, menus and dialogs of the layer, and the headless script for them.
#include "platform/interface_host.h"
