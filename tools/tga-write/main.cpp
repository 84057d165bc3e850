// tga-write: see TgaWriteMain.
#include "tools/common/asset_input/asset_files.h"
#include "tools/tga-write/tga_writer.h"

// Sets up allocation-failure exit under the tool's name, then runs the command.
int main(int argc, char** argv) {
    ExitOnAllocationFailure("tga-write");
    return TgaWriteMain(argc, argv);
}
