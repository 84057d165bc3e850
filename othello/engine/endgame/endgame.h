// The exact endgame solver for positions with at most 12 empty squares. It works on the two sides'
// DiscMasks rather than on the board, as a family of fail-soft alpha-beta searches specialised by the
// number of empties: fastest-first ordering with the transposition table from 9 to 12, parity ordering
// with a best-move cache at 8, parity ordering from 5 to 7, fixed order at 4, 3 and 2, and a counter for
// the last square. Scores are whole discs: the final disc difference for the side to move (-64..64), the
// squares still empty at a game's end going to the side ahead.
#pragma once

#include <array>
#include <cstdint>

#include "othello/engine/core/board.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/last_empties.h"
#include "othello/engine/endgame/solver_build.h"
#include "othello/engine/search/search.h"

struct BestMoveCacheEntry {
    int move; // board square
    uint32_t check;
};

constexpr int BEST_MOVE_CACHE_SIZE = 65536;

// The 8-empties solver's cache of best moves, keyed by the occupied squares alone. One object,
// `move_cache`, every entry 0 at the start; every new game clears every check (ClearBestMoveCache, from
// InitEndgameTables), and the solver writes an entry at each cut-off.
struct BestMoveCache {
    BestMoveCacheEntry best_move_cache[BEST_MOVE_CACHE_SIZE] = {};
};

extern BestMoveCache move_cache;

// Clears every check of the best-move cache (done at each new game).
void ClearBestMoveCache();

constexpr int SOLVER_POLL_EMPTIES = 13;      // solves of this many empties and more poll for a stop
constexpr int ENDGAME_POLL_INTERVAL = 25000; // nodes between polls of the endgame searches

// True when a stop is pending (the interface's request, copied by a poll, or the time control's).
bool EndgameStopPending();
// Polls for a stop when ENDGAME_POLL_INTERVAL nodes have been counted since the last poll of any search;
// true when a stop is pending.
bool PollEndgameStop();

// The stability bound for side to move on (own, opp): true when the opponent's stable discs already hold
// the mover's result at or below alpha; otherwise beta may come down to just above that bound.
bool StableDiscCut(DiscMask own, DiscMask opp, int side, int alpha, int* beta);

int SolveTwoEmpties(DiscMask own, DiscMask opp, int square1, int square2, int alpha, int beta, int disc_diff,
                    int allow_pass);
int SolveThreeEmpties(DiscMask own, DiscMask opp, int square1, int square2, int square3, int alpha, int beta,
                      int disc_diff, int allow_pass);
int SolveFourEmpties(DiscMask own, DiscMask opp, int square1, int square2, int square3, int square4,
                     int alpha, int beta, int disc_diff, int allow_pass);
// These three take the empty squares from the empties list (BuildEmptiesList). SolveByParityHashed and
// SolveFastestFirst also read and keep in step the global board and the position hash.
int SolveByParity(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                  int allow_pass);
int SolveByParityHashed(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                        int allow_pass);
int SolveFastestFirst(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                      int allow_pass);

// Solves the global board (passed as board_cells) for side: the caller builds the empties list first,
// keeps the position hash in step, and reads solver_best_move afterwards.
int SolveBoardPosition(const int* board_cells, int alpha, int beta, int side, int empties, int disc_diff,
                       int allow_pass);

// The entry points above as one build of the solver has them (solver_build.h); the functions above call
// the processor's own build.
struct SolverEntries {
    int (*two_empties)(DiscMask own, DiscMask opp, int square1, int square2, int alpha, int beta,
                       int disc_diff, int allow_pass);
    int (*three_empties)(DiscMask own, DiscMask opp, int square1, int square2, int square3, int alpha,
                         int beta, int disc_diff, int allow_pass);
    int (*four_empties)(DiscMask own, DiscMask opp, int square1, int square2, int square3, int square4,
                        int alpha, int beta, int disc_diff, int allow_pass);
    int (*by_parity)(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties, int disc_diff,
                     int allow_pass);
    int (*by_parity_hashed)(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties,
                            int disc_diff, int allow_pass);
    int (*fastest_first)(DiscMask own, DiscMask opp, int alpha, int beta, int side, int empties,
                         int disc_diff, int allow_pass);
    int (*board_position)(const int* board_cells, int alpha, int beta, int side, int empties, int disc_diff,
                          int allow_pass);
};

SOLVER_BUILD_NAMESPACE_BEGIN
extern const SolverEntries solver_entries;
SOLVER_BUILD_NAMESPACE_END

// The portable build's entries, the bit-extract build's (the portable ones where it is not built), and the
// processor's own: the bit-extract build where bit_moves::HasBitExtract, chosen at the first call.
const SolverEntries& PortableSolver();
const SolverEntries& BitExtractSolver();
const SolverEntries& ChosenSolver();
