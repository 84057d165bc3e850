// Move generation and flipping on two 64-bit sets (bit k = square k, a1 = bit 0, h1 = bit 7, h8 = bit 63):
// own, the discs of the side to move, and opp, the other side's. Everything here is a pure function of
// its arguments and constant tables, so the searches can call it on any position without touching the
// framed board, and the compiler can expand it in place.
//
// The flips of a move are found line by line (row, column and the two diagonals through the square).
// Each line is gathered into one byte (bit i = the line's square in column i, or in row i for the
// column); a table gives, from the opponent's inner discs, where the opponent runs next to the square
// would have to be closed, the mover's byte keeps the closers that hold its discs, and a second table
// gives the run between them and its size. FlipsOf<K> is that for a square known when compiling: every
// mask is a constant and lines too short to hold a capture cost nothing. The per-square families at the
// end (move_kernels and the last square's) reach the 64 of them through tables of functions indexed by
// bit, the sets passed and the result returned in registers.
#pragma once

#include <array>
#include <cstdint>

// The kernels are expanded where they are used: a call per move costs the searches measurably.
#if defined(__GNUC__)
#define BIT_MOVES_INLINE __attribute__((always_inline)) inline
#else
#define BIT_MOVES_INLINE inline
#endif

namespace bit_moves {

constexpr uint64_t Bit(int k) {
    return uint64_t{1} << k;
}

// The squares from k stepping (row_step, column_step), k itself excluded.
constexpr uint64_t Ray(int k, int row_step, int column_step) {
    uint64_t mask = 0;
    int row = k / 8 + row_step;
    int column = k % 8 + column_step;
    while (row >= 0 && row < 8 && column >= 0 && column < 8) {
        mask |= Bit(8 * row + column);
        row += row_step;
        column += column_step;
    }
    return mask;
}

constexpr uint64_t kColumnA = 0x0101010101010101ull;
constexpr uint64_t kNotColumnA = 0xFEFEFEFEFEFEFEFEull;
constexpr uint64_t kNotColumnH = 0x7F7F7F7F7F7F7F7Full;

// Number of set bits (the popcnt instruction where the build targets it).
inline int CountBits(uint64_t bits) {
#if defined(__POPCNT__)
    return __builtin_popcountll(bits);
#else
    bits = bits - ((bits >> 1) & 0x5555555555555555ull);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
#endif
}

// The column through column c as a byte, bit i = row i + 1.
inline unsigned ColumnByte(uint64_t bits, int c) {
    return static_cast<unsigned>((((bits >> c) & kColumnA) * 0x0102040810204080ull) >> 56);
}
// A line whose squares lie in distinct columns (a row, a diagonal) as a byte, bit i = its square in
// column i.
inline unsigned LineByColumn(uint64_t bits, uint64_t line) {
    return static_cast<unsigned>(((bits & line) * kColumnA) >> 56);
}

// Line tables, by the square's position p (0..7) on the line.
struct LineTables {
    // outflank[p][inner]: from the opponent's discs on the line's six inner positions (bits 1..6 of the
    // line byte, as bits 0..5: a disc on an end is never turned), the positions just past each opponent
    // run that starts next to p (one per side at most).
    uint8_t outflank[8][64];
    // turned[p][closers]: the run between p and the closers (low byte) and its size (<< 16), so that the
    // sizes of four lines add up in one word.
    uint32_t turned[8][256];
    // spread[b]: byte b placed on column a (bit i on row i + 1).
    uint64_t spread[256];
    // last_turned[p][own]: what filling p turns when own holds the set bits and the opponent every
    // other position.
    uint8_t last_turned[8][256];
    constexpr LineTables() : outflank{}, turned{}, spread{}, last_turned{} {
        for (int p = 0; p < 8; ++p) {
            for (int inner = 0; inner < 64; ++inner) {
                const int b = inner << 1;
                int candidates = 0;
                int i = p + 1;
                while (i < 8 && (b & (1 << i))) ++i;
                if (i < 8 && i > p + 1) candidates |= 1 << i;
                i = p - 1;
                while (i >= 0 && (b & (1 << i))) --i;
                if (i >= 0 && i < p - 1) candidates |= 1 << i;
                outflank[p][inner] = static_cast<uint8_t>(candidates);
            }
            for (int b = 0; b < 256; ++b) {
                int run = 0, count = 0;
                for (int q = p + 1; q < 8; ++q) {
                    if (b & (1 << q)) {
                        for (int t = p + 1; t < q; ++t) run |= 1 << t, ++count;
                        break;
                    }
                }
                for (int q = p - 1; q >= 0; --q) {
                    if (b & (1 << q)) {
                        for (int t = q + 1; t < p; ++t) run |= 1 << t, ++count;
                        break;
                    }
                }
                turned[p][b] = static_cast<uint32_t>(run) | static_cast<uint32_t>(count) << 16;
                int last = 0;
                int i = p + 1;
                while (i < 8 && !(b & (1 << i))) ++i;
                if (i < 8) last += i - p - 1;
                i = p - 1;
                while (i >= 0 && !(b & (1 << i))) --i;
                if (i >= 0) last += p - i - 1;
                last_turned[p][b] = static_cast<uint8_t>(last);
            }
        }
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i)) spread[b] |= Bit(8 * i);
    }
};
inline constexpr LineTables kLines{};

// The squares of the diagonal (a1-h8 direction) and the anti-diagonal through k, k excluded.
constexpr uint64_t Diagonal(int k) {
    return Ray(k, 1, 1) | Ray(k, -1, -1);
}
constexpr uint64_t AntiDiagonal(int k) {
    return Ray(k, 1, -1) | Ray(k, -1, 1);
}
// A line needs two more squares beyond k in some direction to hold a capture.
constexpr bool CanCapture(uint64_t line_through_k) {
    int count = 0;
    for (uint64_t b = line_through_k; b != 0; b &= b - 1) ++count;
    return count >= 2;
}

// The adjacent squares of k in the directions along which a capture from k is possible: a move at k
// turns nothing unless the opponent holds one of them.
struct NeighbourTable {
    uint64_t bits[64];
    constexpr NeighbourTable() : bits{} {
        for (int k = 0; k < 64; ++k) {
            const int row = k / 8, column = k % 8;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int far_row = row + 2 * dr, far_column = column + 2 * dc;
                    if ((dr != 0 || dc != 0) && far_row >= 0 && far_row < 8 && far_column >= 0 &&
                        far_column < 8)
                        bits[k] |= Bit(8 * (row + dr) + column + dc);
                }
        }
    }
    constexpr uint64_t operator[](int k) const { return bits[k]; }
};
inline constexpr NeighbourTable kNeighbours{};

// The discs a move at K turns (0 when it turns nothing; K must be empty) and their number.
struct Flipped {
    uint64_t discs;
    int count;
};

// The columns b to g: a diagonal's squares there are its inner ones.
constexpr uint64_t kInnerColumns = 0x7E7E7E7E7E7E7E7Eull;

template <int K> BIT_MOVES_INLINE Flipped FlipsOf(uint64_t own, uint64_t opp) {
    constexpr int row = K / 8;
    constexpr int column = K % 8;
    constexpr uint64_t diagonal = Diagonal(K) | Bit(K);
    constexpr uint64_t anti_diagonal = AntiDiagonal(K) | Bit(K);
    constexpr uint64_t column_line = kColumnA << column;
    // The column gathered into the top byte, row i at bit 56 + i.
    constexpr uint64_t column_gather = 0x0102040810204080ull >> column;
    // Row: a run can lie on either side unless the square is at the row's end.
    uint32_t sum = kLines.turned[column][kLines.outflank[column][(opp >> (8 * row + 1)) & 0x3F] &
                                         static_cast<uint32_t>(own >> (8 * row))];
    uint64_t discs = static_cast<uint64_t>(sum & 0xFF) << (8 * row);
    {
        const unsigned inner =
            static_cast<unsigned>(((opp & column_line & 0x00FFFFFFFFFFFF00ull) * column_gather) >> 57);
        const unsigned mover = static_cast<unsigned>(((own & column_line) * column_gather) >> 56);
        const uint32_t turn = kLines.turned[row][kLines.outflank[row][inner] & mover];
        discs |= kLines.spread[turn & 0xFF] << column;
        sum += turn;
    }
    if constexpr (CanCapture(Diagonal(K))) {
        const unsigned inner = static_cast<unsigned>(((opp & diagonal & kInnerColumns) * kColumnA) >> 57);
        const unsigned mover = static_cast<unsigned>(((own & diagonal) * kColumnA) >> 56);
        const uint32_t turn = kLines.turned[column][kLines.outflank[column][inner] & mover];
        discs |= ((turn & 0xFF) * kColumnA) & diagonal;
        sum += turn;
    }
    if constexpr (CanCapture(AntiDiagonal(K))) {
        const unsigned inner =
            static_cast<unsigned>(((opp & anti_diagonal & kInnerColumns) * kColumnA) >> 57);
        const unsigned mover = static_cast<unsigned>(((own & anti_diagonal) * kColumnA) >> 56);
        const uint32_t turn = kLines.turned[column][kLines.outflank[column][inner] & mover];
        discs |= ((turn & 0xFF) * kColumnA) & anti_diagonal;
        sum += turn;
    }
    return Flipped{discs, static_cast<int>(sum >> 16)};
}

// What the side with discs own turns by filling K when every other square is occupied (so the
// opponent holds every square but K that own does not).
template <int K> BIT_MOVES_INLINE int LastFlipCountOf(uint64_t own) {
    constexpr int row = K / 8;
    constexpr int column = K % 8;
    constexpr uint64_t diagonal = Diagonal(K);
    constexpr uint64_t anti_diagonal = AntiDiagonal(K);
    int count = kLines.last_turned[column][(own >> (8 * row)) & 0xFF] +
                kLines.last_turned[row][ColumnByte(own, column)];
    if constexpr (CanCapture(diagonal)) count += kLines.last_turned[column][LineByColumn(own, diagonal)];
    if constexpr (CanCapture(anti_diagonal))
        count += kLines.last_turned[column][LineByColumn(own, anti_diagonal)];
    return count;
}

// The flips of a move, the last square's count and its capture test for a square known only at run
// time come from the three per-square families below (move_kernels, last_flip_counters,
// last_capture_tests, indexed by bit). Each family is built twice with the same results: the
// lines gathered by multiplies as above (kPortableKernels), and by the bit-extract and bit-deposit
// instructions of BMI2 (kBitExtractKernels, the portable ones again in a build for another processor
// family). The families are the processor's own set, chosen once at start-up before any other start-up
// code runs.
using MoveKernel = Flipped (*)(uint64_t own, uint64_t opp);
using LastFlipCounter = int (*)(uint64_t own);
using LastCaptureTest = int (*)(uint64_t own);
struct KernelSet {
    std::array<MoveKernel, 64> move_kernels;
    std::array<LastFlipCounter, 64> last_flip_counters;
    std::array<LastCaptureTest, 64> last_capture_tests;
};
extern const KernelSet kPortableKernels;
extern const KernelSet kBitExtractKernels;
// Whether the processor has BMI2, with the BMI1 and popcnt that come with it (and the build the kernels
// for it).
bool HasBitExtract();
// One family of the set chosen at start-up. The searches reach it through the pointer, read at each call:
// a table's own address kept in a register across the calls costs them spills.
template <typename Member> struct ChosenTable {
    const std::array<Member, 64>* members;
    explicit ChosenTable(const std::array<Member, 64>& chosen) : members(&chosen) {}
    Member operator[](int k) const { return (*members)[k]; }
};

// The squares where own can move against opp.
uint64_t LegalMoves(uint64_t own, uint64_t opp);
inline int CountLegalMoves(uint64_t own, uint64_t opp) {
    return CountBits(LegalMoves(own, opp));
}

// Bit k of a framed-board square (10 * row + column) and back.
constexpr int BitOfSquare(int square) {
    return 8 * (square / 10 - 1) + square % 10 - 1;
}
constexpr int SquareOfBit(int k) {
    return 10 * (k / 8 + 1) + k % 8 + 1;
}

// The same by table: the bit of each framed-board square (0 on the frame), and each bit's square.
struct SquareBitTable {
    uint64_t bit_of_square[100];
    uint8_t square_of_bit[64];
    constexpr SquareBitTable() : bit_of_square{}, square_of_bit{} {
        for (int k = 0; k < 64; ++k) {
            bit_of_square[SquareOfBit(k)] = Bit(k);
            square_of_bit[k] = static_cast<uint8_t>(SquareOfBit(k));
        }
    }
};
inline constexpr SquareBitTable kSquareBits{};

// A pair of tables by framed-board square re-indexed by bit, for the code that works on the sets.
struct BitIndexedPair {
    int by_bit[2][64];
};
constexpr BitIndexedPair ByBitIndex(const int (&by_square)[2][100]) {
    BitIndexedPair pair{};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 64; ++k) pair.by_bit[t][k] = by_square[t][SquareOfBit(k)];
    return pair;
}

} // namespace bit_moves

// The per-square families, member k for the square of bit k (a1 = 0, h1 = 7, h8 = 63). They are indexed
// by bit rather than by board square (10 * row + column) because the searches that call them hold their
// squares as bits: a board square would cost the solver a conversion, or a table, on every move. A move
// kernel takes the mover's and the opponent's sets of a position with its square empty and gives the discs
// the move turns and their number (none for an illegal move): the mover's set after it is own | discs |
// the square, the opponent's opp without discs. A last-square counter takes the set of the side that fills
// its square when every other square is occupied (the opponent holds all that the set does not) and gives
// the discs that side turns; the capture test gives 1 when it turns any, else 0.
extern const bit_moves::ChosenTable<bit_moves::MoveKernel> move_kernels;
extern const bit_moves::ChosenTable<bit_moves::LastFlipCounter> last_flip_counters;
extern const bit_moves::ChosenTable<bit_moves::LastCaptureTest> last_capture_tests;
