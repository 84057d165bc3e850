// The hand-set coefficients of the bootstrap "coeffs2.bin", which lets the engine play before a trained
// file exists: square values for corners and edges, spread over the instances that hold each square,
// and penalties for the X- and C-squares next to an empty corner.
#pragma once

#include <vector>

#include "tools/othello/coeffs/coeffs_writer.h"

// Listed stages of the bootstrap file; the stages after the last blend towards the disc count.
constexpr int BOOTSTRAP_STAGES[] = {0, 36};

std::vector<StoredStage> BootstrapStages();
