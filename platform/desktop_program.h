// How a program of the project starts and ends on a desktop: the layer's SDL window (headless when
// PLATFORM_BACKEND says so) and one running copy per user. Every failure is told in one line on stderr,
// prefixed with the program's name, so the programs' main functions only decide what to run.
#pragma once

enum DesktopStart {
    DESKTOP_RUN = 0,             // the layer stands and this copy holds the lock (or none can be taken)
    DESKTOP_NO_DISPLAY = 1,      // the SDL backend could not start, or SDL fell back by itself to a driver
                                 // that shows nothing ("offscreen", "dummy"): end with status 1
    DESKTOP_ALREADY_RUNNING = 2, // another copy holds the lock and was asked to the front: end with status 0
};

DesktopStart StartDesktopProgram(const char* name);
// Releases the lock and shuts the layer down.
void EndDesktopProgram();
