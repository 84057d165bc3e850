// The endgame solving driver: RunEndgameSolver solves the rest of the game from the board. It asks the
// book for a solved move first, then (with 19 or more empties) runs selective searches at falling risk
// for a quick win/loss/draw estimate, proves win, loss or draw, and unless only that was asked for finds
// the exact disc margin by aspiration searches on the proven side. Every search is an EndgameNodeSearch:
// alpha-beta on the board with the transposition table, a best-move list, selective cut-offs from
// shallow midgame searches and fastest-first ordering driven by shallow searches and the opponent's
// mobility; nearer the end the bitboard solver takes over.
//
// Scores are whole discs (the final disc difference for the side to move); ABORT_SCORE marks a stopped
// search. The shallow midgame searches score in 1/128 disc, hence the factor 128 where they meet.
#pragma once

#include "othello/engine/core/board.h"
#include "othello/engine/search/search.h"

constexpr int MAX_SELECTIVITY = 6;
constexpr int ENDGAME_STAGES = 61;
constexpr int ENDGAME_ORDER_DEPTHS = 64;
// Nodes with fewer empties than this go to the bitboard solver. Under the fitted coefficients a hand-off
// at 19 searched about half as many nodes again at 24 empties for about the same time (ceravik-cli endbench
// --driver --handoff E measures it), so the solver keeps to its 12-empties core.
constexpr int SOLVER_HANDOFF_EMPTIES = 13;
constexpr int ROOT_WINDOW_TEXT_SIZE = 16;

// What a solve proves (the exact margin, or win, loss or draw alone), and whether its status lines go to
// the standard output too.
enum SolveGoal : int { EXACT_SCORE = 0, WLD_ONLY = 1 };
enum StatusEcho : int { NO_ECHO = 0, ECHO_STATUS = 1 };

// By selectivity 0 (exact) .. 6: the number of standard deviations a shallow search must clear, and the
// probability that a normally distributed error stays within it.
extern const double CUT_SIGMA_FACTOR[MAX_SELECTIVITY + 1];
extern const double SELECTIVE_CONFIDENCE[MAX_SELECTIVITY + 1];

// The ordering threshold of a stage and shallow depth (1/128 disc), and the penalty per opponent move:
// constant tables, which InitEndgameTables builds (the same at every new game).
extern int endgame_order_margin[ENDGAME_STAGES][ENDGAME_ORDER_DEPTHS];
extern int endgame_mobility_weight[ENDGAME_STAGES];

// The driver's state. One object, `endgame_state`; every member starts at its default initialiser, and
// every new game builds it afresh (InitEndgameTables): status reports on, no solve counted. The rest is
// the running solve's: its best root move, a root value found inside the root window, and the root
// window as the progress line shows it.
struct EndgameDriverState {
    int root_best_move = PASS_MOVE; // best root move found so far by the running solve; PASS_MOVE before any
    int root_exact_found = 0;       // a root move's value fell strictly inside the root window ...
    int root_exact_score = 0;       // ... and this was it
    char root_window_text[ROOT_WINDOW_TEXT_SIZE] = {};
    int endgame_reporting = 1; // the phases write status lines through ReportEndgameStatus
    // The most empties solved for win/loss/draw and exactly since the last new game.
    int max_wld_empties = 0;
    int max_exact_empties = 0;
};

extern EndgameDriverState endgame_state;

// Clears the best-move cache and the maxima and builds the ordering tables; called at every new game.
void InitEndgameTables();

// Solves the board for side, which must have a legal move. wld_only: prove win/loss/draw only;
// echo_status: flush the status line to the standard output; score_handicap: discs that Black must win
// by for a draw. Fills assessment and last_search_score and returns the move. A stop before any phase
// completed gives a CAT_INTERRUPTED assessment and last_search_score ABORT_SCORE, with a legal move.
int RunEndgameSolver(int side, int wld_only, int echo_status, int use_book, int score_handicap,
                     Assessment* assessment);

// depth: ply from the root; end_depth: depth plus the empties at the root, so end_depth - depth is the
// number of empties at every node; alpha, beta in discs; allow_pass 0 right after a pass.
int EndgameNodeSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                      int allow_pass);
// EndgameNodeSearch with the window held within (-64, 64). Every root search goes through it.
int ClampedEndgameSearch(int depth, int end_depth, int side, int alpha, int beta, int selectivity,
                         int allow_pass);
// Plays the game out with full-window searches and leaves the whole line in row 0 of the principal
// variation; the board is as before.
void CompleteEndgamePv(int side, int selectivity);
void ReportEndgameStatus(int empties, int side, int selectivity, int pv_flags, const Assessment* assessment);

// Moves move to the front of a node's best-move list (at most four, best first). position is its index in
// the list, or -1 when it is not there; then the list grows by one, dropping its fourth entry.
void PromoteBestMove(int list[4], int move, int position, int* count);

int MaxWldSolvedEmpties();
int MaxExactSolvedEmpties();
void SetEndgameReporting(int flag);
// Where the node search hands over to the bitboard solver (1 .. 61 empties).
void SetSolverHandoff(int empties);
