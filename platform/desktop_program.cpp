// The start both programs share; what differs between them (resources, the shell's entry, the command
// line) stays in their own main functions.
#include "platform/desktop_program.h"

#include <cstdio>

#include "platform/files/instance_lock.h"
#include "platform/platform.h"

DesktopStart StartDesktopProgram(const char* name) {
    PlatformOptions defaults;
    defaults.backend = PLATFORM_SDL;
    if (!PlatformStartup(PlatformOptionsFromEnvironment(defaults))) {
        std::fprintf(stderr, "%s: no display (PLATFORM_BACKEND=headless runs without one)\n", name);
        return DESKTOP_NO_DISPLAY;
    }
    const InstanceLockResult lock = PlatformAcquireInstanceLock(name);
    if (lock == INSTANCE_LOCK_RUNNING) {
        std::fprintf(stderr, "%s: already running\n", name);
        PlatformShutdown();
        return DESKTOP_ALREADY_RUNNING;
    }
    if (lock == INSTANCE_LOCK_NO_FOLDER)
        std::fprintf(stderr, "%s: no folder takes the lock file (%s): a second copy would not be noticed\n",
                     name, PlatformInstanceLockFolder().c_str());
    return DESKTOP_RUN;
}

void EndDesktopProgram() {
    PlatformReleaseInstanceLock();
    PlatformShutdown();
}
