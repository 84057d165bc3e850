// A fatal error of the engine ends the program on the window thread, whichever thread failed. The engine
// is built and searches on the worker thread; were that thread to end the process itself, the window thread
// would be torn down in the middle of whatever it was doing (building the menu bar, painting). So a worker's
// fatal error only hands its text to the window (WM_ENGINE_FATAL) and waits; the window thread shows the
// "Fatal Error" box and ends the run with exit status 1. A fatal error on the window thread itself shows the
// box there and ends the run at once.
#pragma once

#include "platform/handheld.h"

constexpr UINT WM_ENGINE_FATAL = WM_USER + 4;

// Once, on the window thread: FatalError shows its box through the relay from now on.
void InstallFatalRelay();
// On a worker thread: its fatal errors go to window (a WM_ENGINE_FATAL message), and the thread then waits
// for the run to end. Without a window to take the message the thread shows the box itself.
void RelayFatalErrorsTo(HWND window);
// Window thread: when a worker's fatal error waits, shows its box and ends the run (never returns then).
void EndRunOnRelayedFatal();
