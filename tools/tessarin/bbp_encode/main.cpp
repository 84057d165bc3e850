// bbp-encode: see BbpEncodeMain.
#include "tools/common/asset_input/asset_files.h"
#include "tools/tessarin/bbp_encode/picture_encoder.h"

int main(int argc, char** argv) {
    // Set up before the command runs, under the name its messages carry.
    ExitOnAllocationFailure("bbp-encode");
    return BbpEncodeMain(argc, argv);
}
