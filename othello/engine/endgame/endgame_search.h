// The endgame's node search: alpha-beta on the board with the transposition table, a best-move list,
// selective cut-offs from shallow midgame searches and fastest-first ordering driven by shallow searches
// and the opponent's mobility; nearer the end the bitboard solver takes over. The solve's phases
// (endgame_driver.h) search the root through ClampedEndgameSearch.
//
// Scores are whole discs (the final disc difference for the side to move); ABORT_SCORE marks a stopped
// search. The shallow midgame searches score in 1/128 disc, hence the factor 128 where they meet.
#pragma once

#include "othello/engine/core/board.h"
#include "othello/engine/endgame/move_weights.h"
#include "othello/engine/search/search.h"

constexpr int MAX_SELECTIVITY = 6;
constexpr int ENDGAME_STAGES = 61;
constexpr int ENDGAME_ORDER_DEPTHS = 64;
// Nodes with fewer empties than this go to the bitboard solver. Under the fitted coefficients a hand-off
// at 19 searched about half as many nodes again at 24 empties for about the same time (ceravik-cli endbench
// --driver --handoff E measures it), so the solver keeps to its 12-empties core.
constexpr int SOLVER_HANDOFF_EMPTIES = 13;

// By selectivity 0 (exact) .. 6: the number of standard deviations a shallow search must clear.
extern const double CUT_SIGMA_FACTOR[MAX_SELECTIVITY + 1];

// The ordering threshold of a stage and shallow depth (1/128 disc), and the penalty per opponent move
// (move_weights.h): constant tables, which BuildEndgameOrderTables builds (InitEndgameTables, the same at
// every new game).
extern int endgame_order_margin[ENDGAME_STAGES][ENDGAME_ORDER_DEPTHS];

// What the root of the running solve leaves for its phases: its best move so far, and a root value that
// fell strictly inside the root window. One object, `endgame_root`; every member starts at its default
// initialiser, and every new game builds it afresh (InitEndgameTables).
struct EndgameRootState {
    int root_best_move = PASS_MOVE; // best root move found so far by the running solve; PASS_MOVE before any
    int root_exact_found = 0;       // a root move's value fell strictly inside the root window ...
    int root_exact_score = 0;       // ... and this was it
};

extern EndgameRootState endgame_root;

void BuildEndgameOrderTables();

// depth: ply from the root; end_depth: depth plus the empties at the root, so end_depth - depth is the
// number of empties at every node; alpha, beta in discs; allow_pass 0 right after a pass.
int EndgameNodeSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                      int allow_pass);
// EndgameNodeSearch with the window held within (-64, 64). Every root search goes through it.
int ClampedEndgameSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                         int allow_pass);

// Moves move to the front of a node's best-move list (at most four, best first). position is its index in
// the list, or -1 when it is not there; then the list grows by one, dropping its fourth entry.
void PromoteBestMove(int list[4], int move, int position, int* count);

// Where the node search hands over to the bitboard solver (1 .. 61 empties).
void SetSolverHandoff(int empties);
