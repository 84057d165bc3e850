// Tessarin on a desktop: the layer's SDL window (headless when PLATFORM_BACKEND says so; no display ends
// the start), one copy per user, then the shell's entry with the command line. The arguments are joined
// with spaces into the one command line the game reads ("\custom\NAME" or "/custom/NAME").
#include <cstdio>
#include <string>

#include "game_shell.h"
#include "instance_lock.h"
#include "platform.h"
#include "wide_text.h"

int main(int argc, char** argv) {
    PlatformOptions defaults;
    defaults.backend = PLATFORM_SDL;
    if (!PlatformStartup(PlatformOptionsFromEnvironment(defaults))) {
        std::fprintf(stderr, "tessarin: no display (PLATFORM_BACKEND=headless runs without one)\n");
        return 1;
    }
    const InstanceLockResult lock = PlatformAcquireInstanceLock("tessarin");
    if (lock == INSTANCE_LOCK_RUNNING) {
        std::fprintf(stderr, "tessarin: already running\n");
        PlatformShutdown();
        return 0;
    }
    if (lock == INSTANCE_LOCK_NO_FOLDER)
        std::fprintf(stderr,
                     "tessarin: no folder takes the lock file (%s): a second copy would not be noticed\n",
                     PlatformInstanceLockFolder().c_str());
    // Headless, nobody sees a box: its caption and text go to the error output as well.
    if (PlatformActiveBackend() == PLATFORM_HEADLESS)
        PlatformSetMessageBoxObserver([](const MessageBoxRecord& box) {
            std::fprintf(stderr, "tessarin: %s: %s\n", box.caption.c_str(), box.text.c_str());
        });
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
    std::wstring command_line = WideFromUtf8(line);
    const int code = TessarinWinMain(nullptr, nullptr, &command_line[0], SW_SHOW);
    PlatformReleaseInstanceLock();
    PlatformShutdown();
    return code;
}
