// The move computation: ChooseMove is the engine's one decision point. Given the board and a side it
// decides whether the side must pass, whether a move can be taken without a search (a scripted line,
// the opening tree, the book), how deep the midgame search goes and whether the rest of the game is
// solved, and returns the move with its Assessment. The interface asks it once per request, untimed; the
// analysis of all moves asks it for every candidate.
#pragma once

#include "othello/engine/core/counters.h"
#include "othello/engine/search/search.h"

// Whether the clock's budget decides the depths (the book tools) or the level alone (the interface).
enum class Timing { UNTIMED, TIMED };

// The clock a computation plans its time by (whole seconds): the time left and the time added per move.
struct MoveClock {
    int time;
    int increment;
};
// No time left and none added: the clock of the analyses, whose searches the level's depths or the
// analysis's own accounts bound.
constexpr MoveClock NO_CLOCK{0, 0};

enum MoveSource : int { SOURCE_NONE = 0, SOURCE_FIXED = 1, SOURCE_MIDGAME = 2, SOURCE_ENDGAME = 3 };

enum SolveKind : int { SOLVE_NONE = 0, SOLVE_WLD = 1, SOLVE_EXACT = 2 };

// What an untimed computation at a level does with m empty squares: midgame iterations at first_depth,
// first_depth + 1, ..., last_depth, then the solve.
struct SearchSchedule {
    int first_depth;
    int last_depth;
    int solve;
};

// What the move computation keeps over a game. One object, `computation`; every member starts at its
// default initialiser, and every new game builds it afresh (NewGameState): no side solved, no search made,
// the totals 0.
struct ComputationState {
    int side_solved[3] = {}; // by side code: an endgame solve for that side was made as a move of the game
    int search_depth = 0;    // depth of the search under way or last done
    double move_time_used = 0.0; // seconds the last computation took
    // Sums over the computations that were moves of the game.
    double total_time_used = 0.0;
    BigCount total_eval_count = {0, 0};
    BigCount total_node_count = {0, 0};
    int analysed_move = 0; // a move an analysis played ahead of the computation, 0 when none
};

extern ComputationState computation;

// side: SQ_BLACK or SQ_WHITE; update: this is a move of the game (counters, book tolerance, solved
// sides); clock and timed for the time control; use_book; depth (midgame plies); exact_empties,
// wld_empties as in the level. Returns the square, or PASS_MOVE when side cannot move.
int ChooseMove(int side, GameUpdate update, MoveClock clock, Timing timed, BookUse use_book, int depth,
               int exact_empties, int wld_empties, Assessment* assessment);

SearchSchedule UntimedSchedule(int depth, int exact_empties, int wld_empties, int empties);

void GetSearchStatistics(int* depth, double* nodes);
int GetPrincipalVariation(int* moves);
