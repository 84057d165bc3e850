// bbp-encode: see BbpEncodeMain.
#include "asset_files.h"
#include "picture_encoder.h"

int main(int argc, char** argv) {
    ExitOnAllocationFailure("bbp-encode");
    return BbpEncodeMain(argc, argv);
}
