// bbp-encode: see BbpEncodeMain.
#include "tools/bbp-encode/picture_encoder.h"
#include "tools/common/asset_input/asset_files.h"

int main(int argc, char** argv) {
    // BbpEncodeMain's result is the exit code: 0 written, 1 failed, 2 bad arguments.
    ExitOnAllocationFailure("bbp-encode");
    return BbpEncodeMain(argc, argv);
}
