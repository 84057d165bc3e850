// The command lines of the fitting tools, as functions so the tests run them on small sets.
//
//   train-coeffs [--stages LIST] [--lambda X] [--smooth X] [--iterations N] [--clip-rounds N]
//                [--clip-iterations N] [--threads N] [--checkpoint FILE] [--compare COEFFS]
//                OUTPUT TRAINING_SET...
//     fits the sets of the listed stages (default 2:58:4) to the training games of the sets, writes
//     OUTPUT with the coefficient writer, then reports the mean absolute error per stage on the
//     held-out games: of the fit before rounding, of OUTPUT through the engine, and of COEFFS when
//     given.
//   coeffs-error TRAINING_SET COEFFS...
//     the mean absolute error per stage of each coefficient file on the held-out games.
//
// Exit status 0 on success, 1 on a failure, 2 on a usage error; progress and errors go to err, the
// tables to out.
#pragma once

#include <cstdio>

int TrainMain(int argc, char** argv, FILE* out, FILE* err);
int CoeffsErrorMain(int argc, char** argv, FILE* out, FILE* err);
