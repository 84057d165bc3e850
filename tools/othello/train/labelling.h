// Labelling the positions of one tournament game. The game is replayed; the first position with at
// most solve_empties empty squares and every later one are solved exactly; each earlier position is
// labelled with the exact value of that first solved position, seen from its own side to move: the
// result the game reached under perfect play from there. A game that ends before it reaches that many
// empties labels its positions with its final result; a game whose record stops early, before a
// position that can be solved, is dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "othello/engine/game_db/game_db.h"
#include "tools/othello/train/training_set.h"

struct LabelCounts {
    long long games = 0;
    long long dropped = 0;   // records that stop before a solvable position (or hold an illegal move)
    long long positions = 0; // labelled positions
    long long solved = 0;    // of them solved exactly
    double nodes = 0;
};

// Appends the game's labelled positions (finished positions and moves after a fault are left out) and
// adds to counts. The engine's solver must be set up (SetUpSolver).
void LabelGame(const StoredGame& game, uint32_t number, int solve_empties, std::vector<TrainingRecord>* out,
               LabelCounts* counts);
