// tga-write: see TgaWriteMain.
#include "asset_files.h"
#include "tga_writer.h"

int main(int argc, char** argv) {
    ExitOnAllocationFailure("tga-write");
    return TgaWriteMain(argc, argv);
}
