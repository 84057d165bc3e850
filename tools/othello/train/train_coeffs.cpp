// train-coeffs: see train_run.h.
#include <cstdio>

#include "tools/othello/train/train_run.h"

// Runs the command on the process's standard output and error streams.
int main(int argc, char** argv) {
    return TrainMain(argc, argv, stdout, stderr);
}
