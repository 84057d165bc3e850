// CERavik on a desktop: the layer's SDL window (headless when PLATFORM_BACKEND says so; no display ends
// the start), the program's resources, one copy per user, then the shell's entry. The engine's data files
// are read from the program's folder.
#include <cstdio>

#include "app_shell.h"
#include "ceravik_resources.h"
#include "instance_lock.h"
#include "platform.h"

int main() {
    PlatformOptions defaults;
    defaults.backend = PLATFORM_SDL;
    if (!PlatformStartup(PlatformOptionsFromEnvironment(defaults))) {
        std::fprintf(stderr, "ceravik: no display (PLATFORM_BACKEND=headless runs without one)\n");
        return 1;
    }
    const InstanceLockResult lock = PlatformAcquireInstanceLock("ceravik");
    if (lock == INSTANCE_LOCK_RUNNING) {
        std::fprintf(stderr, "ceravik: already running\n");
        PlatformShutdown();
        return 0;
    }
    if (lock == INSTANCE_LOCK_NO_FOLDER)
        std::fprintf(stderr,
                     "ceravik: no folder takes the lock file (%s): a second copy would not be noticed\n",
                     PlatformInstanceLockFolder().c_str());
    PlatformUseResources(&ceravik_resources);
    const int code = RavikWinMain(nullptr, nullptr, nullptr, SW_SHOW);
    PlatformReleaseInstanceLock();
    PlatformShutdown();
    return code;
}
