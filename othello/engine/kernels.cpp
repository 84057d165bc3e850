// The per-square kernels are templates over the square's bit index: every line mask a member uses is a
// compile-time constant, so each of the 64 instantiations is straight-line code without loops over
// directions or bounds checks.
//
// Making a move works on the eight rays from the square. Along a ray whose squares have higher bit
// indices than the square, the nearest square that is not the opponent's is the lowest set bit of
// (~opp & ray); when it holds a mover's disc, the ray's squares below it are the turned run. Rays towards
// lower indices use the highest set bit the same way.
//
// The last-square counter knows that every square but its own is occupied, so the opponent's discs are
// the complement of the mask: each of the four lines through the square is gathered into one byte (bit i
// = the line's square in column i, or row i for the column) and an 8 x 256 table gives the discs turned
// on that line. Squares a short diagonal lacks read as opponent discs beyond its ends, which never close
// a run, so the table needs no per-diagonal variants.
#include "kernels.h"

#include <utility>

DiscMask kernel_new_own;

namespace {

constexpr uint64_t Bit(int k) {
    return uint64_t{1} << k;
}

// The squares from bit index k stepping (row_step, column_step), k itself excluded.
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

constexpr int ConstantBitCount(uint64_t mask) {
    int count = 0;
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

// turned_on_line[p][b]: discs turned on an 8-square line by filling position p when the set bits of b
// are the filler's discs and every other position holds an opponent disc.
struct LineTurnTable {
    uint8_t turned[8][256];
    constexpr LineTurnTable() : turned{} {
        for (int p = 0; p < 8; ++p) {
            for (int b = 0; b < 256; ++b) {
                int count = 0;
                int i = p + 1;
                while (i < 8 && !(b & (1 << i))) ++i;
                if (i < 8) count += i - p - 1;
                i = p - 1;
                while (i >= 0 && !(b & (1 << i))) --i;
                if (i >= 0) count += p - i - 1;
                turned[p][b] = static_cast<uint8_t>(count);
            }
        }
    }
};
constexpr LineTurnTable kLineTurns;

constexpr uint64_t kColumnA = 0x0101010101010101ull;
constexpr uint64_t kColumnToByte = 0x0102040810204080ull; // column a bits (8 * row) to bits 56 + row
constexpr uint64_t kByteSum = 0x0101010101010101ull;      // sums distinct-column bits into the top byte

inline uint64_t Join(uint32_t upper, uint32_t lower) {
    return (static_cast<uint64_t>(upper) << 32) | lower;
}

template <int K> inline int TurnedByLastSquare(uint32_t upper, uint32_t lower) {
    constexpr int row = K / 8;
    constexpr int column = K % 8;
    constexpr uint64_t diagonal = Ray(K, 1, 1) | Ray(K, -1, -1);
    constexpr uint64_t anti_diagonal = Ray(K, 1, -1) | Ray(K, -1, 1);
    const uint64_t own = Join(upper, lower);
    const unsigned row_bits = static_cast<unsigned>(own >> (8 * row)) & 0xFF;
    const unsigned column_bits = static_cast<unsigned>((((own >> column) & kColumnA) * kColumnToByte) >> 56);
    const unsigned diagonal_bits = static_cast<unsigned>(((own & diagonal) * kByteSum) >> 56);
    const unsigned anti_bits = static_cast<unsigned>(((own & anti_diagonal) * kByteSum) >> 56);
    return kLineTurns.turned[column][row_bits] + kLineTurns.turned[row][column_bits] +
           kLineTurns.turned[column][diagonal_bits] + kLineTurns.turned[column][anti_bits];
}

template <int K> int LastFlipCount(uint32_t upper, uint32_t lower) {
    return TurnedByLastSquare<K>(upper, lower);
}

template <int K> int LastCaptures(uint32_t upper, uint32_t lower) {
    return TurnedByLastSquare<K>(upper, lower) != 0;
}

// The run turned along a ray whose squares lie above the square in bit order.
template <uint64_t RAY> inline uint64_t TurnedUp(uint64_t own, uint64_t opp) {
    if constexpr (ConstantBitCount(RAY) < 2) {
        return 0;
    } else {
        uint64_t outflank = ~opp & RAY;
        outflank &= 0 - outflank; // nearest square that is not the opponent's
        const uint64_t run = (outflank - 1) & RAY;
        return run & (0 - static_cast<uint64_t>((outflank & own) != 0));
    }
}

// The same for a ray below the square: the nearest square is the highest bit. Bit 0 is ORed in to keep
// the bit scan defined; it closes nothing unless it is a mover's disc on the ray itself.
template <uint64_t RAY> inline uint64_t TurnedDown(uint64_t own, uint64_t opp) {
    if constexpr (ConstantBitCount(RAY) < 2) {
        return 0;
    } else {
        const uint64_t candidates = (~opp & RAY) | 1;
        const uint64_t outflank = (uint64_t{1} << 63) >> __builtin_clzll(candidates);
        const uint64_t run = RAY & (0 - (outflank << 1));
        return run & (0 - static_cast<uint64_t>((outflank & own & RAY) != 0));
    }
}

template <int K> int MoveAt(uint32_t own_upper, uint32_t own_lower, uint32_t opp_upper, uint32_t opp_lower) {
    const uint64_t own = Join(own_upper, own_lower);
    const uint64_t opp = Join(opp_upper, opp_lower);
    const uint64_t turned = TurnedUp<Ray(K, 0, 1)>(own, opp) | TurnedUp<Ray(K, 1, 0)>(own, opp) |
                            TurnedUp<Ray(K, 1, 1)>(own, opp) | TurnedUp<Ray(K, 1, -1)>(own, opp) |
                            TurnedDown<Ray(K, 0, -1)>(own, opp) | TurnedDown<Ray(K, -1, 0)>(own, opp) |
                            TurnedDown<Ray(K, -1, -1)>(own, opp) | TurnedDown<Ray(K, -1, 1)>(own, opp);
    const uint64_t mover = own | turned | Bit(K);
    kernel_new_own = DiscMask{static_cast<uint32_t>(mover >> 32), static_cast<uint32_t>(mover)};
    return CountBits64(turned);
}

constexpr int BoardSquareOfBit(int k) {
    return 10 * (k / 8 + 1) + k % 8 + 1;
}

template <size_t... K> constexpr std::array<LastFlipCounter, 90> MakeCounters(std::index_sequence<K...>) {
    std::array<LastFlipCounter, 90> table{};
    ((table[BoardSquareOfBit(K)] = &LastFlipCount<K>), ...);
    return table;
}

template <size_t... K> constexpr std::array<LastCaptureTest, 90> MakeCaptureTests(std::index_sequence<K...>) {
    std::array<LastCaptureTest, 90> table{};
    ((table[BoardSquareOfBit(K)] = &LastCaptures<K>), ...);
    return table;
}

template <size_t... K> constexpr std::array<MoveKernel, 90> MakeMoveKernels(std::index_sequence<K...>) {
    std::array<MoveKernel, 90> table{};
    ((table[BoardSquareOfBit(K)] = &MoveAt<K>), ...);
    return table;
}

} // namespace

const std::array<LastFlipCounter, 90> last_flip_counters = MakeCounters(std::make_index_sequence<64>{});
const std::array<LastCaptureTest, 90> last_capture_tests = MakeCaptureTests(std::make_index_sequence<64>{});
const std::array<MoveKernel, 90> move_kernels = MakeMoveKernels(std::make_index_sequence<64>{});
