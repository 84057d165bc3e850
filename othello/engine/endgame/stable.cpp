// Stability works on 64-bit sets (a1 = bit 0). An edge disc can only be turned along its edge (it ends
// every other line through it), so the edge tables are exact for the edge alone: the pattern table is
// filled by trying every fill of every empty edge square by either colour, memoised over the 6561
// patterns. The fuller tally then grows that set: a disc is stable when along each of the four lines
// through it the line is full, it touches the board's side, or a neighbour on the line is a stable disc
// of its own colour. Everything here is sound by construction: a disc is added only when no continuation
// can turn it.
#include "othello/engine/endgame/stable.h"

#include <cassert>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/search/search.h"

int edge_stable_bits[6561];
int edge_stable_black[6561];
int edge_stable_white[6561];
StabilityState stability;

namespace {

// For an 8-bit mask of edge positions, the sum of 3^j over its set bits j (built at the set-up).
int edge_code_of_bits[256];

constexpr int kEmptyEdge = 3280;
constexpr int kDigitBlack = 0;
constexpr int kDigitEmpty = 1;
constexpr int kDigitWhite = 2;

constexpr uint64_t kColumnA = bit_moves::kColumnA;
constexpr uint64_t kColumnH = 0x8080808080808080ull;
constexpr uint64_t kRow1 = 0x00000000000000FFull;
constexpr uint64_t kRow8 = 0xFF00000000000000ull;
constexpr uint64_t kEdges = kColumnA | kColumnH | kRow1 | kRow8;

// The squares from which n steps of (1 row, column_step columns) leave the board: a fill that doubles
// its reach each time treats them as ending on a full square.
constexpr uint64_t Beyond(int n, int row_step, int column_step) {
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) {
        const int row = k / 8 + n * row_step;
        const int column = k % 8 + n * column_step;
        if (row < 0 || row > 7 || column < 0 || column > 7) mask |= uint64_t{1} << k;
    }
    return mask;
}

inline int EdgeIndex(unsigned black_byte, unsigned white_byte) {
    return kEmptyEdge + edge_code_of_bits[white_byte] - edge_code_of_bits[black_byte];
}

void StoreEdgeIndices(uint64_t black, uint64_t white) {
    stability.last_edge_indices[0] =
        EdgeIndex(static_cast<unsigned>(black & 0xFF), static_cast<unsigned>(white & 0xFF));
    stability.last_edge_indices[1] =
        EdgeIndex(static_cast<unsigned>(black >> 56), static_cast<unsigned>(white >> 56));
    stability.last_edge_indices[2] =
        EdgeIndex(bit_moves::ColumnByte(black, 0), bit_moves::ColumnByte(white, 0));
    stability.last_edge_indices[3] =
        EdgeIndex(bit_moves::ColumnByte(black, 7), bit_moves::ColumnByte(white, 7));
}

// The stable edge discs (either colour) of the last stored indices, as squares.
inline uint64_t EdgeStableSet() {
    return static_cast<uint64_t>(edge_stable_bits[stability.last_edge_indices[0]]) |
           (static_cast<uint64_t>(edge_stable_bits[stability.last_edge_indices[1]]) << 56) |
           bit_moves::kLines.spread[edge_stable_bits[stability.last_edge_indices[2]]] |
           (bit_moves::kLines.spread[edge_stable_bits[stability.last_edge_indices[3]]] << 7);
}

void DecodeEdge(int pattern, int digits[8]) {
    for (int i = 0; i < 8; ++i) {
        digits[i] = pattern % 3;
        pattern /= 3;
    }
}

int EncodeEdge(const int digits[8]) {
    int pattern = 0;
    for (int i = 7; i >= 0; --i) pattern = 3 * pattern + digits[i];
    return pattern;
}

// Fills position j with colour and turns the bracketed runs of the other colour along the edge; returns
// the turned positions as a bit mask.
int FillEdge(int digits[8], int j, int colour) {
    const int other = kDigitBlack + kDigitWhite - colour;
    int turned = 0;
    digits[j] = colour;
    if (j > 1) {
        int i = j - 1;
        while (i >= 1 && digits[i] == other) --i;
        if (i < j - 1 && digits[i] == colour)
            for (int t = i + 1; t < j; ++t) digits[t] = colour, turned |= 1 << t;
    }
    if (j < 6) {
        int i = j + 1;
        while (i <= 6 && digits[i] == other) ++i;
        if (i > j + 1 && digits[i] == colour)
            for (int t = j + 1; t < i; ++t) digits[t] = colour, turned |= 1 << t;
    }
    return turned;
}

uint64_t FullRowsMask(uint64_t occupied) {
    // Bit 8r ends up the AND of row r's eight squares.
    uint64_t fold = occupied & (occupied >> 4);
    fold &= fold >> 2;
    fold &= fold >> 1;
    return (fold & kColumnA) * 0xFF;
}

uint64_t FullColumnsMask(uint64_t occupied) {
    uint64_t fold = occupied & (occupied >> 32);
    fold &= fold >> 16;
    fold &= fold >> 8;
    return (fold & 0xFF) * kColumnA;
}

// The squares of the full lines of steps of S = 8 + column_step (9 or 7): each square keeps, by doubling
// steps, whether every square from it to the board's side is occupied, one way and then the other.
template <int COLUMN_STEP> uint64_t FullDiagonalsMask(uint64_t occupied) {
    constexpr int S = 8 + COLUMN_STEP;
    uint64_t up = occupied & ((occupied >> S) | Beyond(1, 1, COLUMN_STEP));
    up &= (up >> (2 * S)) | Beyond(2, 1, COLUMN_STEP);
    up &= (up >> (4 * S)) | Beyond(4, 1, COLUMN_STEP);
    uint64_t down = occupied & ((occupied << S) | Beyond(1, -1, -COLUMN_STEP));
    down &= (down << (2 * S)) | Beyond(2, -1, -COLUMN_STEP);
    down &= (down << (4 * S)) | Beyond(4, -1, -COLUMN_STEP);
    return (up & down) | kEdges;
}

uint64_t PropagateBits(uint64_t own, uint64_t opp, uint64_t stable) {
    // The four direction masks: squares whose line in that direction can never be used to turn them.
    const uint64_t occupied = own | opp;
    const uint64_t rows = FullRowsMask(occupied) | kColumnA | kColumnH;
    const uint64_t columns = FullColumnsMask(occupied) | kRow1 | kRow8;
    const uint64_t diagonals9 = FullDiagonalsMask<1>(occupied);
    const uint64_t diagonals7 = FullDiagonalsMask<-1>(occupied);
    // Discs blocked in all four directions.
    stable |= own & rows & columns & diagonals9 & diagonals7;
    if (stable == 0) return 0;
    // Discs leaning on a stable neighbour of their colour in every direction that is not blocked.
    // A shift that wraps into the next row lands on column a or h, which every mask holds already.
    for (;;) {
        const uint64_t grown =
            stable |
            (own & (rows | (stable << 1) | (stable >> 1)) & (columns | (stable << 8) | (stable >> 8)) &
             (diagonals9 | (stable << 9) | (stable >> 9)) & (diagonals7 | (stable << 7) | (stable >> 7)));
        if (grown == stable) break;
        stable = grown;
    }
    // Only the side's own discs.
    return stable & own;
}

uint64_t TallyBits(int side, uint64_t own, uint64_t opp) {
    uint64_t stable = EdgeStableSet() & own;
    stable = PropagateBits(own, opp, stable);
    if (side == SQ_WHITE)
        stability.last_stable_white = BitsMask(stable);
    else
        stability.last_stable_black = BitsMask(stable);
    return stable;
}

constexpr int kSearchNodeLimit = 10000;

inline uint64_t SquareBit(int square) {
    return uint64_t{1} << (8 * (square / 10 - 1) + square % 10 - 1);
}

struct StabilitySearchState {
    EmptySquare head;
    EmptySquare nodes[60];
    uint64_t candidates;
    int count;
};

// Removes from the candidates every disc that some line of play up to depth moves turns.
void StabilitySearch(StabilitySearchState* state, uint64_t mover, uint64_t opp, int colour, int depth,
                     int passed) {
    // The node budget.
    if (++state->count > kSearchNodeLimit) return;
    // Candidates already proven stable need no search.
    if (depth >= 3) {
        const uint64_t black = colour == SQ_BLACK ? mover : opp;
        const uint64_t white = colour == SQ_BLACK ? opp : mover;
        StoreEdgeIndices(black, white);
        uint64_t known = 0;
        if (state->candidates & black) known |= TallyBits(SQ_BLACK, black, white);
        if (state->candidates & white) known |= TallyBits(SQ_WHITE, white, black);
        if ((state->candidates & ~known) == 0) return;
    }
    // Every legal move turns its discs out of the candidates; deeper, the opponent answers.
    bool moved = false;
    for (EmptySquare* node = state->head.next; node != nullptr; node = node->next) {
        const bit_moves::Flipped turned = move_kernels[bit_moves::BitOfSquare(node->square)](mover, opp);
        if (turned.count == 0) continue;
        moved = true;
        const uint64_t after = mover | turned.discs | bit_moves::kSquareBits.bit_of_square[node->square];
        state->candidates &= ~(after & opp);
        if (depth > 1) {
            UnlinkEmpty(node);
            StabilitySearch(state, opp & ~after, after, OpponentOf(colour), depth - 1, 0);
            RelinkEmpty(node);
        }
    }
    // No move: the opponent plays on, unless the mover passed already.
    if (!moved && !passed) StabilitySearch(state, opp, mover, OpponentOf(colour), depth, 1);
}

} // namespace

int ComputeEdgeStability(int pattern) {
    // Computed already.
    if (edge_stable_bits[pattern] != -1) return edge_stable_bits[pattern];
    // Every fill of every empty position by either colour: what it fills or turns is not stable, nor is
    // what the pattern after it leaves unstable.
    int digits[8];
    DecodeEdge(pattern, digits);
    int result = 0xFF;
    for (int j = 0; j < 8; ++j) {
        if (digits[j] != kDigitEmpty) continue;
        int after_black[8];
        int after_white[8];
        for (int i = 0; i < 8; ++i) after_black[i] = after_white[i] = digits[i];
        const int black_turns = FillEdge(after_black, j, kDigitBlack);
        const int white_turns = FillEdge(after_white, j, kDigitWhite);
        int r = ComputeEdgeStability(EncodeEdge(after_black)) & (result & ~(1 << j) & ~black_turns);
        r &= ~white_turns;
        result = ComputeEdgeStability(EncodeEdge(after_white)) & r;
    }
    // Remembered.
    edge_stable_bits[pattern] = result;
    return result;
}

void InitStabilityTables() {
    // The edge code of each 8-bit mask.
    for (int m = 0; m < 256; ++m) {
        int code = 0;
        for (int j = 7; j >= 0; --j) code = 3 * code + ((m >> j) & 1);
        edge_code_of_bits[m] = code;
    }
    // The stable positions of every pattern.
    for (int& bits : edge_stable_bits) bits = -1;
    for (int pattern = 0; pattern < 6561; ++pattern) ComputeEdgeStability(pattern);
    // The counts by colour: 1 for a corner, 2 for another position.
    for (int pattern = 0; pattern < 6561; ++pattern) {
        int digits[8];
        DecodeEdge(pattern, digits);
        int black = 0, white = 0;
        for (int i = 0; i < 8; ++i) {
            if (!(edge_stable_bits[pattern] & (1 << i))) continue;
            const int weight = (i == 0 || i == 7) ? 1 : 2;
            if (digits[i] == kDigitBlack)
                black += weight;
            else if (digits[i] == kDigitWhite)
                white += weight;
        }
        edge_stable_black[pattern] = black;
        edge_stable_white[pattern] = white;
    }
}

int EdgeStableCount(int side, DiscMask own, DiscMask opp) {
    const uint64_t black = MaskBits(side == SQ_BLACK ? own : opp);
    const uint64_t white = MaskBits(side == SQ_BLACK ? opp : own);
    StoreEdgeIndices(black, white);
    const int* counts = side == SQ_WHITE ? edge_stable_white : edge_stable_black;
    return (counts[stability.last_edge_indices[0]] + counts[stability.last_edge_indices[1]] +
            counts[stability.last_edge_indices[2]] + counts[stability.last_edge_indices[3]]) /
           2;
}

bool StableCutBits(uint64_t own, uint64_t opp, int alpha, int* beta) {
    // The opponent's edges, its discs in the place of black's (a pattern with the colours exchanged has the
    // same stable positions, and its black count is the original's white count).
    const int row1 = EdgeIndex(static_cast<unsigned>(opp & 0xFF), static_cast<unsigned>(own & 0xFF));
    const int row8 = EdgeIndex(static_cast<unsigned>(opp >> 56), static_cast<unsigned>(own >> 56));
    const int column_a = EdgeIndex(bit_moves::ColumnByte(opp, 0), bit_moves::ColumnByte(own, 0));
    const int column_h = EdgeIndex(bit_moves::ColumnByte(opp, 7), bit_moves::ColumnByte(own, 7));
    const int edge = (edge_stable_black[row1] + edge_stable_black[row8] + edge_stable_black[column_a] +
                      edge_stable_black[column_h]) /
                     2;
    if (alpha >= 64 - 2 * edge) return true;
    // The full tally.
    const uint64_t edge_set = static_cast<uint64_t>(edge_stable_bits[row1]) |
                              (static_cast<uint64_t>(edge_stable_bits[row8]) << 56) |
                              bit_moves::kLines.spread[edge_stable_bits[column_a]] |
                              (bit_moves::kLines.spread[edge_stable_bits[column_h]] << 7);
    const uint64_t stable = PropagateBits(opp, own, edge_set & opp);
    const int upper = 64 - 2 * bit_moves::CountBits(stable);
    if (upper < *beta) *beta = upper + 1;
    return alpha >= upper;
}

int TallyStableDiscs(int side, DiscMask own, DiscMask opp) {
    // The edge indices are those of the EdgeStableCount call that precedes this one on the same position.
    return bit_moves::CountBits(TallyBits(side, MaskBits(own), MaskBits(opp)));
}

void PropagateStableDiscs(DiscMask own, DiscMask opp, DiscMask* stable) {
    *stable = BitsMask(PropagateBits(MaskBits(own), MaskBits(opp), MaskBits(*stable)));
}

void FlagStableSquares(const int* board_cells, int side, int flags[100]) {
    // A game where one colour has no disc is over: every disc stays.
    for (int i = 0; i < 100; ++i) flags[i] = 0;
    DiscMask black_mask, white_mask;
    BoardToMasks(board_cells, SQ_BLACK, &black_mask, &white_mask);
    const uint64_t black = MaskBits(black_mask);
    const uint64_t white = MaskBits(white_mask);
    if (black == 0 || white == 0) {
        for (int square = 11; square <= 88; ++square)
            if (board_cells[square] == SQ_BLACK || board_cells[square] == SQ_WHITE) flags[square] = 1;
        return;
    }
    // What the tallies prove for both colours.
    EdgeStableCount(SQ_BLACK, black_mask, white_mask);
    uint64_t known = TallyBits(SQ_BLACK, black, white) | TallyBits(SQ_WHITE, white, black);
    // The other discs searched four plies deep over the empty squares in the search order.
    StabilitySearchState state;
    EmptySquare* last = &state.head;
    int empties = 0;
    for (int square : SQUARE_ORDER) {
        if (board_cells[square] != SQ_EMPTY) continue;
        EmptySquare* node = &state.nodes[empties++];
        node->square = square;
        node->region = 0;
        node->prev = last;
        last->next = node;
        last = node;
    }
    last->next = nullptr;
    const uint64_t mover = side == SQ_BLACK ? black : white;
    const uint64_t opp = side == SQ_BLACK ? white : black;
    state.candidates = (black | white) & ~known;
    state.count = 0;
    StabilitySearch(&state, mover, opp, side, empties < 4 ? empties : 4, 0);
    // One candidate at a time, searched to the end, while the node budget lasts.
    const uint64_t survivors = state.candidates;
    for (int k = 0; k < 64 && state.count <= kSearchNodeLimit; ++k) {
        const uint64_t bit = uint64_t{1} << k;
        if (!(survivors & bit)) continue;
        state.candidates = bit;
        StabilitySearch(&state, mover, opp, side, empties, 0);
        if (state.candidates != 0 && state.count <= kSearchNodeLimit) known |= bit;
    }
    // The flags.
    for (int square = 11; square <= 88; ++square)
        if (square % 10 >= 1 && square % 10 <= 8 && (known & SquareBit(square))) flags[square] = 1;
}
