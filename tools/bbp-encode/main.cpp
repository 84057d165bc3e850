// bbp-encode: see BbpEncodeMain.
#include "picture_encoder.h"

int main(int argc, char** argv) {
    return BbpEncodeMain(argc, argv);
}
