// Learning: adding a game just played (or any caller's game) to the book, valuing it back along the
// game with searches and solves, and writing the whole book file after every game.
#pragma once

#include "othello/engine/book_build/book_build.h"

constexpr int LEARN_MOVE_SLOTS = 61;

// What learning keeps. One object, `learning`, which lives with the process: the moves of the game to
// learn (squares, -1 for none; White's negated once the game is prepared), and the leaving-move depth and
// the cutoff (empty squares) that SetLearnParameters sets.
struct LearnState {
    short learn_moves[LEARN_MOVE_SLOTS] = {};
    int learn_alt_depth = 2;
    int learn_cutoff = 0;
};

extern LearnState learning;

// Whether the game to learn was played to its end.
enum class GameEnd { GAME_UNFINISHED, GAME_COMPLETE };

int ClearLearnMoves(); // every slot to -1; returns -1
void SetLearnMove(int i, int square);
void SetLearnParameters(int alt_depth, int cutoff);
// True when the first count moves (those before the cutoff at least) are known and the game is
// complete or reaches the cutoff.
bool GameIsLearnable(GameEnd complete, int count);
// Adds the first count learn_moves to the book (solving where the endgame solver of the game just
// played did) and writes the book to book_path.
void LearnGame(int count, LearnedMark learned);
// The same for a caller's list of squares (either sign), with its own cutoff, leaving-move depth and
// solve limits; learned 0.
void AddGameToBookFile(int count, const int* moves, int cutoff, int alt_depth, int exact_empties,
                       int wld_empties);
