// The main window as both programs make it on the handheld: its class (redrawn whole when resized, the
// program's icon, a stock brush behind it), and the one running copy, whose window a second start brings to
// the front with its owned windows (the low bit of the handle asks for them).
#pragma once

#include "platform/system/window_manager.h"

ATOM RegisterProgramWindowClass(HINSTANCE instance, LPCWSTR class_name, WNDPROC procedure, int icon,
                                int background_brush);
// True when a window of this class and title runs already; it is brought to the front.
bool RaiseRunningCopy(LPCWSTR class_name, LPCWSTR title);
