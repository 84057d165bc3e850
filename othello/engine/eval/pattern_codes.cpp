// The amounts by square are built at compile time from the instance list; the additions over the 48
// words of a row are plain loops that the compiler turns into vector additions. A leaf's evaluation holds
// its places in six vector registers itself (the compilers' vector extension), so that the amounts of a
// move are added up without a store between them.
#include "othello/engine/eval/pattern_codes.h"

#include <cassert>
#include <cstddef>
#include <utility>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"

namespace pattern_codes {

namespace {

constexpr int BitOf(int square) {
    return 8 * (square / 10 - 1) + square % 10 - 1;
}

// amount[k][i]: 3^d when square k is digit d of instance i, else 0; twice[k][i] is twice that (a turned
// disc's digit moves by two).
struct alignas(16) SquareAmounts {
    uint16_t amount[64][CODE_WORDS];
    uint16_t twice[64][CODE_WORDS];
    uint16_t empty_codes[CODE_WORDS]; // every digit empty (1)
    uint16_t last_codes[CODE_WORDS];  // every digit white (2): the instance's last code, 3^n - 1
    constexpr SquareAmounts() : amount{}, twice{}, empty_codes{}, last_codes{} {
        for (int i = 0; i < PATTERN_INSTANCE_COUNT; ++i) {
            int power = 1;
            for (int d = 0; d < PATTERN_INSTANCES[i].length; ++d) {
                const int k = BitOf(PATTERN_INSTANCES[i].squares[d]);
                amount[k][i] = static_cast<uint16_t>(power);
                twice[k][i] = static_cast<uint16_t>(2 * power);
                empty_codes[i] = static_cast<uint16_t>(empty_codes[i] + power);
                power *= 3;
            }
            last_codes[i] = static_cast<uint16_t>(2 * empty_codes[i]);
        }
    }
};
constexpr SquareAmounts kAmounts{};

inline void Add(uint16_t* __restrict codes, const uint16_t* __restrict amount) {
    for (int i = 0; i < CODE_WORDS; ++i) codes[i] = static_cast<uint16_t>(codes[i] + amount[i]);
}
inline void Subtract(uint16_t* __restrict codes, const uint16_t* __restrict amount) {
    for (int i = 0; i < CODE_WORDS; ++i) codes[i] = static_cast<uint16_t>(codes[i] - amount[i]);
}

// The instances are listed table by table: the sum takes each table's first entry (or last, for White)
// once and then one entry per instance of the table.
constexpr int FirstInstance(int table) {
    int i = 0;
    while (i < PATTERN_INSTANCE_COUNT && PATTERN_INSTANCES[i].table < table) ++i;
    return i;
}
constexpr bool InstancesAreByTable() {
    for (int i = 1; i < PATTERN_INSTANCE_COUNT; ++i)
        if (PATTERN_INSTANCES[i].table < PATTERN_INSTANCES[i - 1].table) return false;
    return true;
}
static_assert(InstancesAreByTable(), "the instance list runs table by table");

template <int TABLE, bool WHITE> inline int TableSum(const StageWeights& weights, const uint16_t* codes) {
    constexpr int first = FirstInstance(TABLE);
    constexpr int end = FirstInstance(TABLE + 1);
    int sum = 0;
    if constexpr (WHITE) {
        const int16_t* table = weights.table_ends[TABLE];
        for (int i = first; i < end; ++i) sum += table[-static_cast<int>(codes[i])];
    } else {
        const int16_t* table = weights.tables[TABLE];
        for (int i = first; i < end; ++i) sum += table[codes[i]];
    }
    return sum;
}

template <bool WHITE, std::size_t... T>
inline int Sum(const StageWeights& weights, const uint16_t* codes, std::index_sequence<T...>) {
    return (0 + ... + TableSum<static_cast<int>(T), WHITE>(weights, codes));
}

} // namespace

Codes FromDiscs(uint64_t black, uint64_t white) {
    Codes codes{};
    for (int i = 0; i < CODE_WORDS; ++i) codes.code[i] = kAmounts.empty_codes[i];
    for (; black != 0; black &= black - 1) Subtract(codes.code, kAmounts.amount[__builtin_ctzll(black)]);
    for (; white != 0; white &= white - 1) Add(codes.code, kAmounts.amount[__builtin_ctzll(white)]);
    return codes;
}

void ApplyMove(Codes* codes, int side, int k, uint64_t flipped) {
    // A placed disc moves its digit by one (empty 1 to black 0 or white 2), a turned one by two.
    if (side == SQ_BLACK) {
        Subtract(codes->code, kAmounts.amount[k]);
        for (; flipped != 0; flipped &= flipped - 1)
            Subtract(codes->code, kAmounts.twice[__builtin_ctzll(flipped)]);
    } else {
        Add(codes->code, kAmounts.amount[k]);
        for (; flipped != 0; flipped &= flipped - 1)
            Add(codes->code, kAmounts.twice[__builtin_ctzll(flipped)]);
    }
}

CodeCache code_cache;

CodeCache::CodeCache() : codes{} {
    // Overlapping sets: no position's discs.
    for (int p = 0; p < PLY_LISTS; ++p) black[p] = white[p] = ~uint64_t{0};
}

namespace {

const Codes& CodesOf(int p, uint64_t black, uint64_t white) {
    if (code_cache.black[p] == black && code_cache.white[p] == white) return code_cache.codes[p];
    Codes& entry = code_cache.codes[p];
    // The parent is the position with the ply's move taken back, when the move's record fits these
    // discs (the move's square and every disc it turned belong to its side); whatever the record holds,
    // the parent's codes moved on by it are then exactly these discs' codes.
    bool derived = false;
    if (p > 0) {
        const int mover = pos.mover_at_ply[p - 1];
        const unsigned square = static_cast<unsigned>(pos.move_at_ply[p - 1]);
        const uint64_t placed = square < 100 ? bit_moves::kSquareBits.bit_of_square[square] : 0;
        const uint64_t turned = pos.turned_at_ply[p - 1];
        const uint64_t moved = turned | placed;
        const uint64_t mover_discs = mover == SQ_BLACK ? black : white;
        if (placed != 0 && (turned & placed) == 0 && (mover == SQ_BLACK || mover == SQ_WHITE) &&
            (mover_discs & moved) == moved) {
            const uint64_t parent_black = mover == SQ_BLACK ? black & ~moved : black | turned;
            const uint64_t parent_white = mover == SQ_BLACK ? white | turned : white & ~moved;
            entry = CodesOf(p - 1, parent_black, parent_white);
            ApplyMove(&entry, mover, __builtin_ctzll(placed), turned);
            derived = true;
        }
    }
    if (!derived) entry = FromDiscs(black, white);
    code_cache.black[p] = black;
    code_cache.white[p] = white;
    return entry;
}

} // namespace

const Codes& BoardCodes() {
    assert(DiscBitsMatchBoard());
    return CodesOf(pos.placed_count, pos.disc_bits[SQ_BLACK], pos.disc_bits[SQ_WHITE]);
}

// The 46 look-ups are best as plain loads and adds: packing them into vectors costs more than it saves.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
int Evaluate(const StageWeights& weights, const Codes& codes, int side, int placed_count) {
    int sum = (placed_count & 1) ? weights.base_odd : weights.base_even;
    // White reads each table backwards from its last entry, which exchanges the colours of every digit.
    if (side == SQ_BLACK)
        sum += Sum<false>(weights, codes.code, std::make_index_sequence<PATTERN_TABLE_COUNT>());
    else
        sum += Sum<true>(weights, codes.code, std::make_index_sequence<PATTERN_TABLE_COUNT>());
    return static_cast<int16_t>(sum);
}

Codes ReadingPlaces(const Codes& codes, int side) {
    if (side == SQ_BLACK) return codes;
    Codes places;
    for (int i = 0; i < CODE_WORDS; ++i)
        places.code[i] = static_cast<uint16_t>(kAmounts.last_codes[i] - codes.code[i]);
    return places;
}

namespace {

// Eight words of the codes or of an amount row, read in place (both lie on 16-byte boundaries).
typedef uint16_t Words __attribute__((vector_size(16), __may_alias__));
constexpr int VECTORS = CODE_WORDS / 8;
static_assert(sizeof(Codes) == VECTORS * sizeof(Words) && alignof(Codes) == alignof(Words) &&
                  alignof(SquareAmounts) == alignof(Words) && sizeof(kAmounts.amount[0]) % sizeof(Words) == 0,
              "the codes and the amount rows are whole, aligned vectors");

} // namespace

Codes PlacesAfterOwnMove(const Codes& places, int k, uint64_t flipped) {
    // Black's own step, whichever side the places are read for.
    Codes moved = places;
    ApplyMove(&moved, SQ_BLACK, k, flipped);
    return moved;
}

// The places are moved on in vector registers, six of eight words, and stored once for the look-ups.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
int EvaluateAfterMove(const StageWeights& weights, const Codes& places, int k, uint64_t flipped,
                      int placed_count) {
    Words at[VECTORS];
    for (int v = 0; v < VECTORS; ++v) at[v] = reinterpret_cast<const Words*>(places.code)[v];
    const auto add = [&at](const uint16_t* amount) {
        for (int v = 0; v < VECTORS; ++v) at[v] += reinterpret_cast<const Words*>(amount)[v];
    };
    // A legal move turns at least one disc.
    assert(flipped != 0);
    add(kAmounts.amount[k]);
    do {
        add(kAmounts.twice[__builtin_ctzll(flipped)]);
        flipped &= flipped - 1;
    } while (flipped != 0);
    Codes moved;
    for (int v = 0; v < VECTORS; ++v) reinterpret_cast<Words*>(moved.code)[v] = at[v];
    int sum = (placed_count & 1) ? weights.base_odd : weights.base_even;
    sum += Sum<false>(weights, moved.code, std::make_index_sequence<PATTERN_TABLE_COUNT>());
    return static_cast<int16_t>(sum);
}

} // namespace pattern_codes
