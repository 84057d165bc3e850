// Keyboard accelerators: a table of key combinations that TranslateAcceleratorW turns into WM_COMMAND
// messages before the message loop dispatches the key.
#pragma once

#include "platform/graphics/resource_table.h"
#include "platform/system/handheld_types.h"
#include "platform/system/window_manager.h"

struct HACCEL__;
using HACCEL = HACCEL__*;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;

// Null for a table the program's resources do not hold.
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// For a WM_KEYDOWN that matches an entry, sends WM_COMMAND (the command in the low word, 1 in the high
// word) to the window and returns 1; returns 0 for every other message.
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* message);
