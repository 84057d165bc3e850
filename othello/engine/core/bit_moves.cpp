// The per-square flip tables, and legal moves of a whole board at once. The tables are built at compile
// time from the expanded kernels of bit_moves.h, the bit-extract ones compiled for BMI2 alone and chosen
// only where the processor reports it. For legal moves, in each of the eight directions, the runs of
// opponent discs that start next to one of the mover's discs are grown a square at a time (twice) and
// then two at a time (twice more), which reaches the longest run of six; the square one step past a run
// is a move when it is empty. A row or diagonal step that would wrap from one side of the board to the
// other is cut by leaving the edge columns out of the opponent's set. Six of the directions run two at a
// time in the two halves of a vector register, the second holding the board mirrored top to bottom.
#include "othello/engine/core/bit_moves.h"

#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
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

namespace {

template <int K> Flipped FlipsOfSquare(uint64_t own, uint64_t opp) {
    return FlipsOf<K>(own, opp);
}
template <int K> int LastFlipCountOfSquare(uint64_t own) {
    return LastFlipCountOf<K>(own);
}
template <int K> int LastCaptureOfSquare(uint64_t own) {
    return LastFlipCountOf<K>(own) != 0;
}

// A set's three families from the members of each bit index.
template <template <int> class Members, int... K>
constexpr KernelSet KernelSetOf(std::integer_sequence<int, K...>) {
    KernelSet set{};
    ((set.move_kernels[K] = Members<K>::kMove), ...);
    ((set.last_flip_counters[K] = Members<K>::kLastFlips), ...);
    ((set.last_capture_tests[K] = Members<K>::kLastCaptures), ...);
    return set;
}

template <int K> struct PortableMembers {
    static constexpr MoveKernel kMove = &FlipsOfSquare<K>;
    static constexpr LastFlipCounter kLastFlips = &LastFlipCountOfSquare<K>;
    static constexpr LastCaptureTest kLastCaptures = &LastCaptureOfSquare<K>;
};

} // namespace

const KernelSet kPortableKernels = KernelSetOf<PortableMembers>(std::make_integer_sequence<int, 64>{});

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// K's position on a line (a mask with K): its rank among the line's squares in bit order, which is the
// order the extract instruction keeps. A line of fewer than eight squares is extracted into its low
// positions, the rest reading as empty, which the line tables take as the board's side.
constexpr int RankOnLine(uint64_t line, int k) {
    int rank = 0;
    for (int j = 0; j < k; ++j) rank += (line >> j) & 1;
    return rank;
}
// The two line tables of the bit-extract kernels side by side (one base address for both): outflank by
// the line's whole byte, the ends included, and turned as kLines has it. An opponent disc on an end only
// ever stands where a closer would have to be, which the mover's byte then lacks, so the ends change
// nothing and one extract serves the mover's and the opponent's discs alike.
struct WholeLineTables {
    uint8_t outflank[8][256];
    uint32_t turned[8][256];
    constexpr WholeLineTables() : outflank{}, turned{} {
        for (int p = 0; p < 8; ++p)
            for (int b = 0; b < 256; ++b) {
                outflank[p][b] = kLines.outflank[p][(b >> 1) & 0x3F];
                turned[p][b] = kLines.turned[p][b];
            }
    }
};
inline constexpr WholeLineTables kWholeLines{};

// The discs a move at K turns on LINE (a mask with K). The deposit reads only as many low bits as the
// line has squares, so the run's size above them in the turned table needs no mask.
template <int K, uint64_t LINE>
__attribute__((target("bmi2"), always_inline)) inline uint64_t TurnOnLine(uint64_t own, uint64_t opp) {
    constexpr int p = RankOnLine(LINE, K);
    const uint32_t turn =
        kWholeLines.turned[p][kWholeLines.outflank[p][_pext_u64(opp, LINE)] & _pext_u64(own, LINE)];
    return _pdep_u64(turn, LINE);
}

// The count is that of the discs: every processor with BMI2 has popcnt.
template <int K>
__attribute__((target("bmi2,popcnt"))) Flipped FlipsOfSquareBmi2(uint64_t own, uint64_t opp) {
    constexpr uint64_t row = 0xFFull << (8 * (K / 8));
    constexpr uint64_t column = kColumnA << (K % 8);
    constexpr uint64_t diagonal = Diagonal(K) | Bit(K);
    constexpr uint64_t anti_diagonal = AntiDiagonal(K) | Bit(K);
    uint64_t discs = TurnOnLine<K, row>(own, opp) | TurnOnLine<K, column>(own, opp);
    if constexpr (CanCapture(Diagonal(K))) discs |= TurnOnLine<K, diagonal>(own, opp);
    if constexpr (CanCapture(AntiDiagonal(K))) discs |= TurnOnLine<K, anti_diagonal>(own, opp);
    return Flipped{discs, __builtin_popcountll(discs)};
}

template <int K> __attribute__((target("bmi2"))) int LastFlipCountOfSquareBmi2(uint64_t own) {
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

template <int K> __attribute__((target("bmi2"))) int LastCaptureOfSquareBmi2(uint64_t own) {
    return LastFlipCountOfSquareBmi2<K>(own) != 0;
}

template <int K> struct BitExtractMembers {
    static constexpr MoveKernel kMove = &FlipsOfSquareBmi2<K>;
    static constexpr LastFlipCounter kLastFlips = &LastFlipCountOfSquareBmi2<K>;
    static constexpr LastCaptureTest kLastCaptures = &LastCaptureOfSquareBmi2<K>;
};

} // namespace

const KernelSet kBitExtractKernels = KernelSetOf<BitExtractMembers>(std::make_integer_sequence<int, 64>{});

bool HasBitExtract() {
    // The processor's features may not be read yet this early in the start-up.
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
}

#else

const KernelSet kBitExtractKernels = kPortableKernels;

bool HasBitExtract() {
    return false;
}

#endif

namespace {

const KernelSet& ChosenKernels() {
    return HasBitExtract() ? kBitExtractKernels : kPortableKernels;
}

} // namespace

} // namespace bit_moves

// Before every other start-up code, which may play moves.
#if defined(__GNUC__)
#define KERNELS_FIRST __attribute__((init_priority(101)))
#else
#define KERNELS_FIRST
#endif
KERNELS_FIRST const bit_moves::ChosenTable<bit_moves::MoveKernel>
    move_kernels(bit_moves::ChosenKernels().move_kernels);
KERNELS_FIRST const bit_moves::ChosenTable<bit_moves::LastFlipCounter>
    last_flip_counters(bit_moves::ChosenKernels().last_flip_counters);
KERNELS_FIRST const bit_moves::ChosenTable<bit_moves::LastCaptureTest>
    last_capture_tests(bit_moves::ChosenKernels().last_capture_tests);

namespace bit_moves {

#if defined(__SSE2__)

namespace {

// Two lanes of one step of S: the board in the low lane and its mirror top to bottom (the rows in
// reverse order) in the high one, so that the left shifts go up the board in the low lane and down it
// in the high one.
template <int S> inline __m128i LaneMoves(__m128i own, __m128i inner) {
    __m128i run = _mm_and_si128(inner, _mm_slli_epi64(own, S));
    run = _mm_or_si128(run, _mm_and_si128(inner, _mm_slli_epi64(run, S)));
    const __m128i pairs = _mm_and_si128(inner, _mm_slli_epi64(inner, S));
    run = _mm_or_si128(run, _mm_and_si128(pairs, _mm_slli_epi64(run, 2 * S)));
    run = _mm_or_si128(run, _mm_and_si128(pairs, _mm_slli_epi64(run, 2 * S)));
    return _mm_slli_epi64(run, S);
}

} // namespace

uint64_t LegalMoves(uint64_t own, uint64_t opp) {
    // Steps of 8, 9 and 7 up the board in the low lane; in the high lane the same steps go down it
    // (8, 7 and 9 on the board as it stands). The row steps stay on 64 bits.
    const __m128i own2 =
        _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(own)), static_cast<long long>(own));
    const __m128i opp2 =
        _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(opp)), static_cast<long long>(opp));
    const __m128i inner2 = _mm_and_si128(opp2, _mm_set1_epi64x(static_cast<long long>(kInnerColumns)));
    const __m128i lanes = _mm_or_si128(_mm_or_si128(LaneMoves<8>(own2, opp2), LaneMoves<9>(own2, inner2)),
                                       LaneMoves<7>(own2, inner2));
    const uint64_t up = static_cast<uint64_t>(_mm_cvtsi128_si64(lanes));
    const uint64_t down = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
    const uint64_t moves = up | __builtin_bswap64(down) | LineMoves<1>(own, opp & kInnerColumns);
    return moves & ~(own | opp);
}

#else

uint64_t LegalMoves(uint64_t own, uint64_t opp) {
    const uint64_t inner = opp & kInnerColumns;
    const uint64_t moves = LineMoves<1>(own, inner) | LineMoves<8>(own, opp) | LineMoves<7>(own, inner) |
                           LineMoves<9>(own, inner);
    return moves & ~(own | opp);
}

#endif

} // namespace bit_moves
