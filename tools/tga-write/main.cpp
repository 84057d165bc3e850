// tga-write: see TgaWriteMain.
#include "tga_writer.h"

int main(int argc, char** argv) {
    return TgaWriteMain(argc, argv);
}
