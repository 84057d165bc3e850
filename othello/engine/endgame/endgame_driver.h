// The endgame solving driver: RunEndgameSolver solves the rest of the game from the board. It asks the
// book for a solved move first, then (with 19 or more empties) runs selective searches at falling risk
// for a quick win/loss/draw estimate, proves win, loss or draw, and unless only that was asked for finds
// the exact disc margin by aspiration searches on the proven side. Every search is a node search
// (endgame_search.h); the phases keep the result of the last one that finished, and report through
// endgame_report.h.
//
// Scores are whole discs (the final disc difference for the side to move); ABORT_SCORE marks a stopped
// search.
#pragma once

#include "othello/engine/endgame/endgame_search.h"
#include "othello/engine/search/search.h"

// What a solve proves (the exact margin, or win, loss or draw alone), and whether its status lines go to
// the standard output too.
enum class SolveGoal { EXACT_SCORE, WLD_ONLY };
enum class StatusEcho { NO_ECHO, ECHO_STATUS };

// By selectivity 0 (exact) .. 6: the probability that a normally distributed error stays within the
// number of standard deviations the selective cut-offs clear (CUT_SIGMA_FACTOR).
extern const double SELECTIVE_CONFIDENCE[MAX_SELECTIVITY + 1];

// The driver's state. One object, `endgame_state`; every member starts at its default initialiser, and
// every new game builds it afresh (InitEndgameTables): status reports on, no solve counted.
struct EndgameDriverState {
    int endgame_reporting = 1; // the phases write status lines through ReportEndgameStatus
    // The most empties solved for win/loss/draw and exactly since the last new game.
    int max_wld_empties = 0;
    int max_exact_empties = 0;
};

extern EndgameDriverState endgame_state;

// The endgame's new game: clears the best-move cache, builds the driver's and the root's state afresh
// and the ordering tables; called at every new game.
void InitEndgameTables();

// Solves the board for side, which must have a legal move. goal: the exact margin or win/loss/draw only;
// echo_status: flush the status line to the standard output; score_handicap: discs that Black must win
// by for a draw. Fills assessment and last_search_score and returns the move. A stop before any phase
// completed gives a CAT_INTERRUPTED assessment and last_search_score ABORT_SCORE, with a legal move.
int RunEndgameSolver(int side, SolveGoal goal, StatusEcho echo_status, BookUse use_book, int score_handicap,
                     Assessment* assessment);

// Plays the game out with full-window searches and leaves the whole line in row 0 of the principal
// variation; the board is as before.
void CompleteEndgamePv(int side, int selectivity);

int MaxWldSolvedEmpties();
int MaxExactSolvedEmpties();
void SetEndgameReporting(Switch flag);
