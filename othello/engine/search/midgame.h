// The midgame search: a fail-soft principal-variation (null-window) alpha-beta search over the board to
// a fixed depth, with the transposition table, the learned move order, an ordering pass of shallow
// searches, selective cut plans, evaluation noise at the root (zero in this program) and abort polling.
// RunMidgameSearch runs one iteration at a given depth; the move computation calls it with rising depth.
// The endgame solver and book building call MidgameNodeSearch directly.
//
// Scores are in 1/128 disc from the point of view of the side to move at the node (negamax); a decided
// game scores +-(WIN_BASE + margin). Every search leaves the board, placed_count, the hash and the undo
// stack as it found them.
#pragma once

#include "othello/engine/core/board.h"
#include "othello/engine/search/search.h"

constexpr int ITERATION_SLOTS = 62;        // end plies 0 .. 61 of an iteration
constexpr int NOISE_DECIDED_SCORE = 25000; // scores this large (absolute) are never noised
constexpr int NODE_POLL_INTERVAL = 10000;  // nodes between abort polls
constexpr int POLL_MOVE_PERIOD = 64;       // node-search moves between looks at the node count
constexpr int CANDIDATES_PER_PLY = 64;

// Whether a node may use the transposition table (subject to the two switches of SetTableUse), whether it
// may cut by the cut plans, and the switches themselves.
enum class TableUse { NO_TABLE, USE_TABLE };
enum class Selection { FULL_WIDTH, SELECTIVE };
enum class TableProbes { NO_PROBES, PROBES };
enum class TableStores { NO_STORES, STORES };

// The midgame search's state. One object, `midgame_state`; every member starts at its default initialiser,
// and every new game builds it afresh (ResetMidgameState), which turns both table switches on, forgets
// every iteration and draws the noise again. The switches the callers turn that outlive a game (budget
// checks, noise) are the search's own.
struct MidgameState {
    // The searches probe, respectively store, the transposition table only while set (SetTableUse).
    int table_probe_on = 1;
    int table_store_on = 1;
    int budget_stop = 0;            // the time budget ran out (read and cleared by the move computation)
    int evaluation_noise[100] = {}; // by square, added to the root values of the moves
    // By the ply at which an iteration's search ends: whether a score was recorded, and that score from
    // Black's point of view (entries survive from move to move within a game).
    int iteration_done[ITERATION_SLOTS] = {};
    int iteration_scores[ITERATION_SLOTS] = {};
    int shallow_best_move = PASS_MOVE;      // of the last ShallowSearch call
    int midgame_root_best_move = PASS_MOVE; // of the running root pass: the move played when stopped
    int last_search_score = 0;              // also written and read by the endgame driver
    // Per ply, the positions in the move-order list of the moves the ordering pass found legal.
    int ordering_candidates[61][CANDIDATES_PER_PLY] = {};
    // Node polling: moves counted modulo POLL_MOVE_PERIOD, and the node count at the last poll (shared
    // with the endgame search).
    int poll_counter = 0;
    double nodes_at_last_poll = 0.0;
};

extern MidgameState midgame_state;

// Table switches on, no iteration recorded, noise redrawn. Called for every new game.
void ResetMidgameState();
void SetTableUse(TableProbes probe, TableStores store);
void SetBudgetChecks(Switch on);
void ClearBudgetStop();
int BudgetStopped();
void RaiseBudgetStop();

void DrawEvaluationNoise();
void SetNoiseEnabled(Switch on);
void SetNoiseAmplitude(int amplitude);
int AddNoise(int score, int noise);

// The value of a leaf: the final score of a full board, else the static evaluation.
int LeafScore(int side);

// ply: distance from the root; depth: the ply at which the search ends; alpha < beta: the window;
// use_table: the node may use the transposition table (subject to the switches); selective: it may use
// cut plans; pass_ok: 0 right after a pass, so that two passes in a row end the game.
int ShallowSearch(int ply, int depth, int side, int alpha, int beta, TableUse use_table, PassRule pass_ok);
int MidgameNodeSearch(int ply, int depth, int side, int alpha, int beta, TableUse use_table,
                      Selection selective, PassRule pass_ok);
int MidgameRootPass(int ply, int depth, int side, int alpha, int beta, TableUse use_table,
                    Selection selective, PassRule pass_ok);
// Keeps a node's list of up to four best moves, most recent first.
void PushBestMove(int list[4], int move, int tried, int hash_count);
// The iteration of depth 1: the best static value, preferring moves after which the opponent cannot end
// the game with a win at once.
int DepthOneSearch(int side);

// One iteration at depth; fills assessment and returns the move to play (the first move of the
// principal variation). With update set the iteration's score is recorded for the smoothing of the
// reported value. A stopped iteration counts for nothing: the result is the move and assessment of the
// last completed iteration of the same position at a lower depth, or, without one, PASS_MOVE with a
// CAT_INTERRUPTED assessment (and last_search_score ABORT_SCORE). PASS_MOVE is also the answer when the
// side has no legal move.
int RunMidgameSearch(int side, int depth, GameUpdate update, Assessment* assessment);
