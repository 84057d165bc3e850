// CERavik on a desktop: the layer's SDL window (headless when PLATFORM_BACKEND says so; no display ends
// the start), the program's resources, one copy per user, then the shell's entry. The engine's data files
// are read from the program's folder.
#include "othello/handheld/app_shell.h"
#include "platform/desktop_program.h"
#include "platform/platform.h"
#include "resources/ceravik/ceravik_resources.h"

int main() {
    const DesktopStart start = StartDesktopProgram("ceravik");
    if (start != DESKTOP_RUN) return start == DESKTOP_NO_DISPLAY ? 1 : 0;
    PlatformUseResources(&ceravik_resources);
    const int code = RavikWinMain(nullptr, nullptr, nullptr, SW_SHOW);
    EndDesktopProgram();
    return code;
}
