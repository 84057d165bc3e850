// The base-3 codes of the 46 evaluation instances kept up to date move by move, so that an evaluation is
// one table look-up per instance instead of reading every square of every instance from the board.
// A move changes the codes of the instances through its square and through each disc it turns, by a
// fixed amount per square (a digit going from empty to the mover's colour, or from one colour to the
// other); those amounts are laid out as one row of 48 16-bit words per square, so applying a square is
// a few vector additions. Codes run to 3^10 - 1 = 59048 and are held as unsigned 16-bit words, whose
// wrap-around adds and subtracts the amounts exactly.
//
// Pure functions of their arguments: the caller holds the codes (one set per ply, or a saved copy to
// take a move back) and the stage's weights.
#pragma once

#include <cstdint>

#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"

namespace pattern_codes {

constexpr int CODE_WORDS = 48; // the 46 instances and two words of padding

struct Codes {
    alignas(16) uint16_t code[CODE_WORDS];
};

// The codes of the position with black's and white's discs (bit k = square k, a1 = bit 0).
Codes FromDiscs(uint64_t black, uint64_t white);
// The codes after side (SQ_BLACK or SQ_WHITE) plays square k (a bit index) turning the discs flipped.
void ApplyMove(Codes* codes, int side, int k, uint64_t flipped);
// The evaluation's sum for side from the codes and a prepared stage's weights: the constant of
// placed_count's parity and one entry per instance, reduced to 16 bits as EvaluatePosition does (which
// also handles a wiped-out colour before it gets here).
int Evaluate(const StageWeights& weights, const Codes& codes, int side, int placed_count);

// The places where side's evaluation reads each table: the codes themselves for Black; for White each
// code's mirror, 3^n - 1 - code, where White's backward reading lands.
Codes ReadingPlaces(const Codes& codes, int side);
// The reading places of a side moved on by its own move at k turning the discs flipped: they go down by
// the step by which the other side's move takes them up (Black's codes go down, White's mirrors too).
Codes PlacesAfterOwnMove(const Codes& places, int k, uint64_t flipped);
// Evaluate for the side that did not move, from its reading places moved on by the other side's move at
// k turning the discs flipped (a step that is the same for both colours: White's codes go up by it, and so
// do Black's mirrors), and placed_count after the move.
int EvaluateAfterMove(const StageWeights& weights, const Codes& places, int k, uint64_t flipped,
                      int placed_count);

// The codes of the positions last asked for at each ply (by placed_count), each with the discs it belongs
// to: an entry answers only for exactly its own discs, so nothing in it can go stale, and the empty
// cache holds no discs a position can have. One object, `code_cache`.
struct CodeCache {
    uint64_t black[PLY_LISTS];
    uint64_t white[PLY_LISTS];
    Codes codes[PLY_LISTS];
    CodeCache();
};
extern CodeCache code_cache;

// The codes of the position on the board (pos.disc_bits): the cache's entry for its ply, or its
// parent's entry (found the same way) moved on by the ply's move, or afresh.
const Codes& BoardCodes();

} // namespace pattern_codes
