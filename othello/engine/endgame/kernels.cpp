// The solver's results; the kernels it calls are the core's (bit_moves.cpp).
#include "othello/engine/endgame/kernels.h"

SolverResults solver;
