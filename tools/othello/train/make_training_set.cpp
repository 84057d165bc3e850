// make-training-set: see label_run.h.
#include <cstdio>

#include "tools/othello/train/label_run.h"

// Hands the whole run to LabellingMain, with stderr for its messages, and returns its exit status.
int main(int argc, char** argv) {
    return LabellingMain(argc, argv, stderr);
}
