// wav-write: see WavWriteMain.
#include "wav_writer.h"

int main(int argc, char** argv) {
    return WavWriteMain(argc, argv);
}
