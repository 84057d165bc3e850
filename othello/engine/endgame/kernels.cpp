// The per-square kernels are templates over the square's bit index, so every line mask and table row a
// member uses is a compile-time constant and each of the 64 instantiations is straight-line code without
// loops over directions or bounds checks.
//
// Both families work line by line. Each of the four lines through the square (row, column and the two
// diagonals) is gathered into one byte: bit i is the line's square in column i (row i for the column),
// a multiplication collecting the bits. A short diagonal simply has zero bits in the columns it lacks;
// those read as neither side's disc beyond the line's ends, which never take part in a capture, so the
// 8 x 256 tables below need no per-diagonal variants.
//
// The last-square counter knows that every square but its own is occupied (the opponent holds all that
// the mask does not), so one table lookup per line gives the discs turned on it. The make-move kernel
// looks up, from the opponent's byte, where the opponent runs on either side would have to be closed;
// the candidates holding a mover's disc select the turned run (and its size) from a second table, and
// the run is spread back onto the line.
#include "othello/engine/endgame/kernels.h"

#include <cstddef>
#include <cstring>
#include <utility>

SolverResults solver;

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

// turned[p][b]: discs turned on an 8-square line by filling position p when the set bits of b are the
// filler's discs and every other position holds an opponent disc.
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

// A move at position p of a line with the opponent on the set bits of opp: closing_candidates[p][opp]
// holds, on each side, the position just past the opponent run that starts next to p (when there is
// such a run); turned_between[p][closers] is the run between p and the closers (at most one on each
// side) in its low byte and the run's size in the high byte.
struct LineMoveTables {
    uint8_t closing_candidates[8][256];
    uint16_t turned_between[8][256];
    constexpr LineMoveTables() : closing_candidates{}, turned_between{} {
        for (int p = 0; p < 8; ++p) {
            for (int b = 0; b < 256; ++b) {
                int candidates = 0;
                int i = p + 1;
                while (i < 8 && (b & (1 << i))) ++i;
                if (i < 8 && i > p + 1) candidates |= 1 << i;
                i = p - 1;
                while (i >= 0 && (b & (1 << i))) --i;
                if (i >= 0 && i < p - 1) candidates |= 1 << i;
                closing_candidates[p][b] = static_cast<uint8_t>(candidates);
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
                turned_between[p][b] = static_cast<uint16_t>(run | count << 8);
            }
        }
    }
};
constexpr LineMoveTables kLineMoves;

constexpr uint64_t kByteSum = COLUMN_A_BITS; // broadcasts a byte to every row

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
    const unsigned column_bits = bit_moves::ColumnByte(own, column);
    const unsigned diagonal_bits = bit_moves::LineByColumn(own, diagonal);
    const unsigned anti_bits = bit_moves::LineByColumn(own, anti_diagonal);
    return kLineTurns.turned[column][row_bits] + kLineTurns.turned[row][column_bits] +
           kLineTurns.turned[column][diagonal_bits] + kLineTurns.turned[column][anti_bits];
}

template <int K> int LastFlipCount(uint32_t upper, uint32_t lower) {
    return TurnedByLastSquare<K>(upper, lower);
}

template <int K> int LastCaptures(uint32_t upper, uint32_t lower) {
    return TurnedByLastSquare<K>(upper, lower) != 0;
}

// kernel_new_own is written with one 8-byte store: the caller reads it back at once, and a read that
// spans two separate 4-byte stores cannot be forwarded from the store buffer and stalls.
inline void StoreNewOwn(uint64_t mover) {
    static_assert(sizeof(DiscMask) == 8 && offsetof(DiscMask, upper) == 0, "DiscMask is {upper, lower}");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const uint64_t image = mover;
#else
    const uint64_t image = (mover << 32) | (mover >> 32);
#endif
    std::memcpy(&solver.kernel_new_own, &image, sizeof image);
}

// The run a move at line position p turns, from the opponent's and the mover's bytes of the line: the
// run in the low byte, its size in the high byte.
inline unsigned TurnOnLine(int p, unsigned opp_bits, unsigned own_bits) {
    return kLineMoves.turned_between[p][kLineMoves.closing_candidates[p][opp_bits] & own_bits];
}

template <int K> int MoveAt(uint32_t own_upper, uint32_t own_lower, uint32_t opp_upper, uint32_t opp_lower) {
    constexpr int row = K / 8;
    constexpr int column = K % 8;
    constexpr uint64_t diagonal = Ray(K, 1, 1) | Ray(K, -1, -1);
    constexpr uint64_t anti_diagonal = Ray(K, 1, -1) | Ray(K, -1, 1);
    const uint64_t own = Join(own_upper, own_lower);
    const uint64_t opp = Join(opp_upper, opp_lower);
    const unsigned row_turn = TurnOnLine(column, static_cast<unsigned>(opp >> (8 * row)) & 0xFF,
                                         static_cast<unsigned>(own >> (8 * row)) & 0xFF);
    const unsigned column_turn =
        TurnOnLine(row, bit_moves::ColumnByte(opp, column), bit_moves::ColumnByte(own, column));
    const unsigned diagonal_turn =
        TurnOnLine(column, bit_moves::LineByColumn(opp, diagonal), bit_moves::LineByColumn(own, diagonal));
    const unsigned anti_turn = TurnOnLine(column, bit_moves::LineByColumn(opp, anti_diagonal),
                                          bit_moves::LineByColumn(own, anti_diagonal));
    const uint64_t turned = (static_cast<uint64_t>(row_turn & 0xFF) << (8 * row)) |
                            (column_of_byte.bits[column_turn & 0xFF] << column) |
                            (((diagonal_turn & 0xFF) * kByteSum) & diagonal) |
                            (((anti_turn & 0xFF) * kByteSum) & anti_diagonal);
    StoreNewOwn(own | turned | Bit(K));
    return static_cast<int>((row_turn >> 8) + (column_turn >> 8) + (diagonal_turn >> 8) + (anti_turn >> 8));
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
