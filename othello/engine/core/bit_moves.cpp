// Legal moves of a whole board at once: in each of the eight directions, the runs of opponent discs that
// start next to one of the mover's discs are grown a square at a time (twice) and then two at a time
// (twice more), which reaches the longest run of six; the square one step past a run is a move when it
// is empty. The two directions of one line share their masks: a row or diagonal step that would wrap
// from one side of the board to the other is cut by leaving the edge columns out of the opponent's set.
#include "othello/engine/core/bit_moves.h"

#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bit_moves {

namespace {

// Moves reached along the line of a step of S squares, in both directions, through the opponent
// discs in inner (the opponent's set, without the columns a step of S can wrap across).
template <int S> inline uint64_t LineMoves(uint64_t own, uint64_t inner) {
    uint64_t up = inner & (own << S);
    uint64_t down = inner & (own >> S);
    up |= inner & (up << S);
    down |= inner & (down >> S);
    const uint64_t pairs_up = inner & (inner << S);
    const uint64_t pairs_down = pairs_up >> S;
    up |= pairs_up & (up << (2 * S));
    down |= pairs_down & (down >> (2 * S));
    up |= pairs_up & (up << (2 * S));
    down |= pairs_down & (down >> (2 * S));
    return (up << S) | (down >> S);
}

} // namespace

// The 64 cases of a switch over the square, each expanding EXPRESSION(n) for its square n.
// clang-format off
#define BIT_MOVES_CASE(n, EXPRESSION) \
    case n: \
        return EXPRESSION(n);
#define BIT_MOVES_CASES8(n, EXPRESSION) \
    BIT_MOVES_CASE(n, EXPRESSION) \
    BIT_MOVES_CASE(n + 1, EXPRESSION) \
    BIT_MOVES_CASE(n + 2, EXPRESSION) \
    BIT_MOVES_CASE(n + 3, EXPRESSION) \
    BIT_MOVES_CASE(n + 4, EXPRESSION) \
    BIT_MOVES_CASE(n + 5, EXPRESSION) \
    BIT_MOVES_CASE(n + 6, EXPRESSION) \
    BIT_MOVES_CASE(n + 7, EXPRESSION)
#define BIT_MOVES_SWITCH(k, EXPRESSION) \
    switch (k) { \
        BIT_MOVES_CASES8(0, EXPRESSION) \
        BIT_MOVES_CASES8(8, EXPRESSION) \
        BIT_MOVES_CASES8(16, EXPRESSION) \
        BIT_MOVES_CASES8(24, EXPRESSION) \
        BIT_MOVES_CASES8(32, EXPRESSION) \
        BIT_MOVES_CASES8(40, EXPRESSION) \
        BIT_MOVES_CASES8(48, EXPRESSION) \
        BIT_MOVES_CASES8(56, EXPRESSION) \
    default: \
        __builtin_unreachable(); \
    }
// clang-format on

namespace {

template <int K> Flipped FlipsOfSquare(uint64_t own, uint64_t opp) {
    return FlipsOf<K>(own, opp);
}
template <int K> int LastFlipCountOfSquare(uint64_t own) {
    return LastFlipCountOf<K>(own);
}
template <int... K> constexpr std::array<FlipFunction, 64> FlipTable(std::integer_sequence<int, K...>) {
    return {&FlipsOfSquare<K>...};
}
template <int... K> constexpr std::array<LastFlipFunction, 64> LastFlipTable(std::integer_sequence<int, K...>) {
    return {&LastFlipCountOfSquare<K>...};
}
} // namespace

const std::array<FlipFunction, 64> kFlipFunctions = FlipTable(std::make_integer_sequence<int, 64>{});
const std::array<LastFlipFunction, 64> kLastFlipFunctions = LastFlipTable(std::make_integer_sequence<int, 64>{});

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// The four lines through K as masks including K, and K's position on each (its rank among the line's
// squares in bit order, which is also the order the extract instruction keeps).
constexpr int RankOnLine(uint64_t line, int k) {
    int rank = 0;
    for (int j = 0; j < k; ++j) rank += (line >> j) & 1;
    return rank;
}

template <int K, uint64_t LINE>
__attribute__((target("bmi2"), always_inline)) inline unsigned TurnOnLine(uint64_t own, uint64_t opp,
                                                                          uint64_t* discs) {
    constexpr int p = RankOnLine(LINE, K);
    const uint32_t turn =
        kLines.turned[p][kLines.outflank[p][(_pext_u64(opp, LINE) >> 1) & 0x3F] & _pext_u64(own, LINE)];
    *discs |= _pdep_u64(turn & 0xFF, LINE);
    return turn >> 16;
}

template <int K>
__attribute__((target("bmi2"), always_inline)) inline Flipped FlipsOfBmi2(uint64_t own, uint64_t opp) {
    constexpr uint64_t row = 0xFFull << (8 * (K / 8));
    constexpr uint64_t column = kColumnA << (K % 8);
    constexpr uint64_t diagonal = Diagonal(K) | Bit(K);
    constexpr uint64_t anti_diagonal = AntiDiagonal(K) | Bit(K);
    uint64_t discs = 0;
    unsigned count = TurnOnLine<K, row>(own, opp, &discs) + TurnOnLine<K, column>(own, opp, &discs);
    if constexpr (CanCapture(Diagonal(K))) count += TurnOnLine<K, diagonal>(own, opp, &discs);
    if constexpr (CanCapture(AntiDiagonal(K))) count += TurnOnLine<K, anti_diagonal>(own, opp, &discs);
    return Flipped{discs, static_cast<int>(count)};
}

template <int K> __attribute__((target("bmi2"), always_inline)) inline int LastFlipCountOfBmi2(uint64_t own) {
    constexpr uint64_t row = 0xFFull << (8 * (K / 8));
    constexpr uint64_t column = kColumnA << (K % 8);
    constexpr uint64_t diagonal = Diagonal(K) | Bit(K);
    constexpr uint64_t anti_diagonal = AntiDiagonal(K) | Bit(K);
    int count = kLines.last_turned[RankOnLine(row, K)][_pext_u64(own, row)] +
                kLines.last_turned[RankOnLine(column, K)][_pext_u64(own, column)];
    if constexpr (CanCapture(Diagonal(K)))
        count += kLines.last_turned[RankOnLine(diagonal, K)][_pext_u64(own, diagonal)];
    if constexpr (CanCapture(AntiDiagonal(K)))
        count += kLines.last_turned[RankOnLine(anti_diagonal, K)][_pext_u64(own, anti_diagonal)];
    return count;
}

} // namespace

bool HasBitExtract() {
    return __builtin_cpu_supports("bmi2");
}

__attribute__((target("bmi2"))) Flipped FlipsAtBmi2(int k, uint64_t own, uint64_t opp) {
#define BIT_MOVES_FLIPS(n) FlipsOfBmi2<n>(own, opp)
    BIT_MOVES_SWITCH(k, BIT_MOVES_FLIPS)
#undef BIT_MOVES_FLIPS
}

__attribute__((target("bmi2"))) int LastFlipCountAtBmi2(int k, uint64_t own) {
#define BIT_MOVES_LAST(n) LastFlipCountOfBmi2<n>(own)
    BIT_MOVES_SWITCH(k, BIT_MOVES_LAST)
#undef BIT_MOVES_LAST
}

#else

bool HasBitExtract() {
    return false;
}
Flipped FlipsAtBmi2(int k, uint64_t own, uint64_t opp) {
    return FlipsAt(k, own, opp);
}
int LastFlipCountAtBmi2(int k, uint64_t own) {
    return LastFlipCountAt(k, own);
}

#endif

uint64_t LegalMoves(uint64_t own, uint64_t opp) {
    const uint64_t inner = opp & 0x7E7E7E7E7E7E7E7Eull;
    const uint64_t moves = LineMoves<1>(own, inner) | LineMoves<8>(own, opp) | LineMoves<7>(own, inner) |
                           LineMoves<9>(own, inner);
    return moves & ~(own | opp);
}

} // namespace bit_moves
