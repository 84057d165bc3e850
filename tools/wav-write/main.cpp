// wav-write: see WavWriteMain.
#include "tools/common/asset_input/asset_files.h"
#include "tools/wav-write/wav_writer.h"

// Sets up allocation-failure exit under the tool's name, then runs the command.
int main(int argc, char** argv) {
    ExitOnAllocationFailure("wav-write");
    return WavWriteMain(argc, argv);
}
