// Start-up of the layer and the controls that only a host has, in one include: which backend runs, where the
// program folder and the registry file are, how a run ends, and for headless runs the virtual clock,
// injected input and focus, scripted message-box answers, the display layout and the memory figure, the
// GDI's screen, the resources, the menu bar's buttons and the script of modal surfaces. Each control is
// declared beside the part it controls; this header adds the start-up and the end of a run.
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

#include "platform/dialogs/interface_host.h"
#include "platform/dialogs/message_box.h"
#include "platform/files/file_services.h"
#include "platform/files/registry.h"
#include "platform/graphics/gapi.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/screen_picture.h"
#include "platform/menus/menu_bar.h"
#include "platform/system/backend.h"
#include "platform/system/system_info.h"
#include "platform/system/window_manager.h"

// Reads PLATFORM_BACKEND ("sdl" or "headless") and PLATFORM_SCALE from the environment over the defaults.
PlatformOptions PlatformOptionsFromEnvironment(PlatformOptions defaults);
// False when the SDL backend cannot start (no video); the layer then stays headless.
bool PlatformStartup(const PlatformOptions& options);
// Closes the SDL window and returns to a fresh headless layer: no windows, timers, queued messages, message
// box records or scripts; clock, layout, memory and locations back to their defaults. For tests and exit.
void PlatformShutdown();

// Ends the program with the exit code after shutting the layer down. Tests install a handler (which must
// not return, e.g. it throws) to observe the end instead.
[[noreturn]] void PlatformEndRun(int exit_code);
using EndRunHandler = void (*)(int exit_code);
EndRunHandler PlatformSetEndRunHandler(EndRunHandler handler);
