// Book building: adding played games to the book, searching each position's best move out of the book
// (its leaving move), propagating values up the book tree by minimax, and following the expected line.
// Everything runs on the book in memory with the engine's own searches on the global board; the callers
// save the book through the writers of bookfile.h.
//
// Soundness rules the builder keeps, whatever its input:
// - a position is marked solved only from a finished game, a solve, or book children that prove it: a
//   win needs one child solved as a win; a loss needs every legal move to lead to a solved loss inside
//   the book (a move out of the book that was never searched proves nothing);
// - unsolved values stay below the solved range, and the book's markers (no value 9999, the search's
//   bounds) are never stored as values;
// - a game that stopped before its end is not valued as if its last position were final.
#pragma once

#include "othello/engine/book/book.h"
#include "othello/engine/search/midgame.h"

// The counters of the last whole-book run. One object, `book_run`, all 0 at the start; each run sets them.
struct BookRunCounters {
    int alt_evaluated = 0;   // positions whose leaving move was searched
    int alt_batch_limit = 0; // min(candidates, book_batch)
    int alt_none_found = 0;  // positions where every legal move stays in the book
    int alt_candidates = 0;  // positions that wanted a search when the run began
};

extern BookRunCounters book_run;

// AddGameToBook's two switches: whether the game's positions are valued back along the game (solves and
// leaving-move searches, then minimax) or only entered, and whether its new positions are marked learned.
enum class GameValuing { ENTER_ONLY, VALUE_BACK };
enum class LearnedMark { NOT_LEARNED, LEARNED };

struct BookValues {
    int black; // the value when Black chooses, Black's point of view (BOOK_NO_VALUE: none)
    int white; // the value when White chooses
};

// The engine for the book tools, after the book was attached (AttachBookFile) or emptied
// (InitOpeningBook), which draws the book codes: tables and "coeffs2.bin" from data_folder (ending
// with its separator, empty for the working folder), a transposition table of 2^hash_bits slots,
// fresh hash keys, and the choice settings of a new game (no draw avoidance, no deviation bonus, no
// tolerance), so that book values carry no side's preferences.
void SetUpBookEngine(const char* data_folder, int hash_bits);

void SetAltSearchDepth(int depth);                // plies, 1 to 60
void SetAltValueWindow(double low, double high);  // discs; stored as ceil(x * 128)
void SetBookValueWindow(double low, double high); // discs
void SetBookBatch(int n);
// Leaving-move runs search only the records whose number leaves index when divided by count, so that
// several processes can share one book's searches (each on its own copy; see the book tool's join).
// SetUpBookEngine sets 0 of 1: every record.
void SetBookShard(int index, int count);
void SetFinalSolveEmpties(int empties);

// The value of a position for the side to move, from depth-parity iterative deepening over moves,
// averaged with one search a ply deeper; returns the best move and its value (side's point of view).
// moves are reordered best first.
int SearchAltMove(int depth, Selection selective, int side, int* moves, int count, int* value);
// Searches the leaving move of record, whose position stands on the board with side to move.
void EvaluateAltMove(int record, int side);
// Minimax of record (on the board, side to move from its flags) over its book children and its leaving
// move; a record without the walk flag answers with its stored values.
BookValues MinimaxBookNode(int record);

// Adds a game to the book. moves: count signed squares, Black's positive, White's negative, each made
// by the side to move (passes are implied). The positions up to cutoff empties are entered; the last
// one is valued (final result, or a solve), and with update set the positions are valued back along
// the game (solves at exact_empties and wld_empties, leaving-move searches before) and minimaxed.
// learned marks new positions as learned and, when 0, takes the mark off the game's old ones. A move
// that is not legal for its side ends the program ("Invalid move generated").
void AddGameToBook(int count, const int* moves, int cutoff, int exact_empties, int wld_empties,
                   GameValuing update, LearnedMark learned);

void MinimaxBook();
void EvaluateAltMoves();
int EvaluateMissingAltMoves(); // returns alt_evaluated

// Follows the expected line from the start position for side's choices (its value field): returns the
// record of the first solved position on it (the board stays there), or -1 when the line leaves the
// book (the board stays at the last book position). line (at most 60 moves) may be null.
int FollowBookLine(int side, int* line, int* length);

// Book values of a solved result v in discs (Black's point of view): 30000 + v, -30000 + v or 0.
int SolvedBookValue(int discs);
// A value that may be stored in an unsolved position: inside the unsolved range, never a marker.
int UnsolvedBookValue(int value);
