// CERavik on a desktop: the layer's SDL window (headless when PLATFORM_BACKEND says so; no display ends
// the start), the program's resources, one copy per user, then the shell's entry. The engine's data files
// are read from the program's folder.
#include "app_shell.h"
#include "ceravik_resources.h"
#include "desktop_program.h"
#include "platform.h"

int main() {
    const DesktopStart start = StartDesktopProgram("ceravik");
    if (start != DESKTOP_RUN) return start == DESKTOP_NO_DISPLAY ? 1 : 0;
    PlatformUseResources(&ceravik_resources);
    const int code = RavikWinMain(nullptr, nullptr, nullptr, SW_SHOW);
    EndDesktopProgram();
    return code;
}
