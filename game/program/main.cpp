// Tessarin on a desktop: the layer's SDL window (headless when PLATFORM_BACKEND says so; no display ends
// the start), one copy per user, then the shell's entry with the command line. The arguments are joined
// with spaces into the one command line the game reads ("\custom\NAME" or "/custom/NAME").
#include <cstdio>
#include <string>

#include "game/program/game_shell.h"
#include "platform/desktop_program.h"
#include "platform/platform.h"
#include "platform/system/wide_text.h"

int main(int argc, char** argv) {
    const DesktopStart start = StartDesktopProgram("tessarin");
    if (start != DESKTOP_RUN) return start == DESKTOP_NO_DISPLAY ? 1 : 0;
    // Headless, nobody sees a box: its caption and text go to the error output as well.
    if (PlatformActiveBackend() == PLATFORM_HEADLESS)
        PlatformSetMessageBoxObserver([](const MessageBoxRecord& box) {
            std::fprintf(stderr, "tessarin: %s: %s\n", box.caption.c_str(), box.text.c_str());
        });
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
    std::wstring command_line = WideFromUtf8(line);
    const int code = TessarinWinMain(nullptr, nullptr, &command_line[0], SW_SHOW);
    EndDesktopProgram();
    return code;
}
