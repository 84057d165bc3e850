// wav-write: see WavWriteMain.
#include "asset_files.h"
#include "wav_writer.h"

int main(int argc, char** argv) {
    ExitOnAllocationFailure("wav-write");
    return WavWriteMain(argc, argv);
}
