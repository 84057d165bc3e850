// ceravik-cli kernel_bench [--rounds N]: the searches' innermost operations, two ways each on the same
// inputs: flipping a move and the discs the last empty square turns by the portable kernels and by the
// engine's own (the bit-extract ones where the processor has BMI2), the legal moves of a position square by
// square with the kernels and for the whole board at once, the evaluation from the board and from pattern
// codes, and perft from the start on the board and on the sets. Each line gives the calls and the
// nanoseconds per call of each way, and says whether the two agree on every input. Times move with the
// machine's load; instruction counts do not: run it under callgrind and divide each Bench* function's
// inclusive count by its calls (docs/testing.md).
//
// The inputs are the positions of random games from a fixed seed, so every run measures the same work.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/perft.h"
#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/last_empties.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"
#include "othello/engine/eval/pattern_codes.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

using bit_moves::Bit;

struct Sides {
    uint64_t own;
    uint64_t opp;
};

// A random game from the start position up to `empties` empty squares (or its end): the side to move's
// discs first.
Sides RandomGame(std::mt19937& rng, int empties) {
    Sides p{Bit(28) | Bit(35), Bit(27) | Bit(36)};
    int passes = 0;
    while (64 - bit_moves::CountBits(p.own | p.opp) > empties && passes < 2) {
        uint64_t moves = bit_moves::LegalMoves(p.own, p.opp);
        if (moves != 0) {
            for (int pick = static_cast<int>(rng() % bit_moves::CountBits(moves)); pick > 0; --pick)
                moves &= moves - 1;
            const int k = __builtin_ctzll(moves);
            const bit_moves::Flipped flipped = move_kernels[k](p.own, p.opp);
            p.own |= flipped.discs | Bit(k);
            p.opp &= ~flipped.discs;
            passes = 0;
        } else {
            ++passes;
        }
        p = Sides{p.opp, p.own};
    }
    return p;
}

struct Move {
    Sides sides;
    int k;
};

struct Inputs {
    std::vector<Move> moves;        // every empty square of endgame positions
    std::vector<Sides> positions;   // positions of every stage
    std::vector<Move> last_squares; // full boards but one square, the filler's discs in own
};

Inputs MakeInputs() {
    std::mt19937 rng(51);
    Inputs in;
    for (int i = 0; i < 4000; ++i) {
        const Sides p = RandomGame(rng, 2 + i % 19);
        for (int k = 0; k < 64; ++k)
            if (!((p.own | p.opp) & Bit(k))) in.moves.push_back(Move{p, k});
    }
    for (int i = 0; i < 20000; ++i) in.positions.push_back(RandomGame(rng, i % 61));
    for (int i = 0; i < 20000; ++i) {
        const Sides p = RandomGame(rng, 1);
        const uint64_t empty = ~(p.own | p.opp);
        if (bit_moves::CountBits(empty) == 1) in.last_squares.push_back(Move{p, __builtin_ctzll(empty)});
    }
    return in;
}

#define BENCH_FUNCTION __attribute__((noinline))

// A checksum of a set of flips: the number turned times the mover's new set folded to 32 bits.
inline uint64_t FlipSum(const Move& m, const bit_moves::Flipped& f) {
    const uint64_t new_own = m.sides.own | f.discs | Bit(m.k);
    return f.count != 0 ? static_cast<uint64_t>(f.count) *
                              (static_cast<uint32_t>(new_own) ^ static_cast<uint32_t>(new_own >> 32))
                        : 0;
}

BENCH_FUNCTION uint64_t BenchFlips(const bit_moves::KernelSet& kernels, const std::vector<Move>& moves,
                                   int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Move& m : moves) sum += FlipSum(m, kernels.move_kernels[m.k](m.sides.own, m.sides.opp));
    return sum;
}

BENCH_FUNCTION uint64_t BenchEngineFlips(const std::vector<Move>& moves, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Move& m : moves) {
            bit_moves::Flipped f{0, 0};
            if (PlayOnMasks(m.k, m.sides.own, m.sides.opp, &f)) sum += FlipSum(m, f);
        }
    return sum;
}

BENCH_FUNCTION uint64_t BenchLastFlips(const bit_moves::KernelSet& kernels, const std::vector<Move>& moves,
                                       int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Move& m : moves) sum += kernels.last_flip_counters[m.k](m.sides.own);
    return sum;
}

BENCH_FUNCTION uint64_t BenchEngineLastFlips(const std::vector<Move>& moves, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Move& m : moves) sum += last_flip_counters[m.k](m.sides.own);
    return sum;
}

// The legal moves square by square: an empty square where the kernel turns a disc.
BENCH_FUNCTION uint64_t BenchSquareLegal(const std::vector<Sides>& positions, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Sides& p : positions) {
            uint64_t legal = 0;
            for (uint64_t empty = ~(p.own | p.opp); empty != 0; empty &= empty - 1) {
                const int k = __builtin_ctzll(empty);
                bit_moves::Flipped f;
                if (PlayOnMasks(k, p.own, p.opp, &f)) legal |= Bit(k);
            }
            sum += legal;
        }
    return sum;
}

BENCH_FUNCTION uint64_t BenchBoardLegal(const std::vector<Sides>& positions, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Sides& p : positions) sum += bit_moves::LegalMoves(p.own, p.opp);
    return sum;
}

// Positions for the evaluation: the board as the engine holds it (Black to move with own), the pattern
// codes, and the next move of the game with the discs it turns.
struct Evaluated {
    int cells[100];
    int placed;
    int black, white;
    pattern_codes::Codes codes;
    int move;
    uint64_t flipped;
};

std::vector<Evaluated> EvaluationInputs(const std::vector<Sides>& positions) {
    std::vector<Evaluated> out;
    for (const Sides& p : positions) {
        const uint64_t moves = bit_moves::LegalMoves(p.own, p.opp);
        if (moves == 0 || p.own == 0 || p.opp == 0) continue;
        Evaluated e{};
        for (int i = 0; i < 100; ++i) e.cells[i] = SQ_BORDER;
        for (int k = 0; k < 64; ++k)
            e.cells[bit_moves::SquareOfBit(k)] = (p.own & Bit(k))   ? SQ_BLACK
                                                 : (p.opp & Bit(k)) ? SQ_WHITE
                                                                    : SQ_EMPTY;
        e.black = bit_moves::CountBits(p.own);
        e.white = bit_moves::CountBits(p.opp);
        e.placed = e.black + e.white - 4;
        e.codes = pattern_codes::FromDiscs(p.own, p.opp);
        e.move = __builtin_ctzll(moves);
        e.flipped = move_kernels[e.move](p.own, p.opp).discs;
        out.push_back(e);
    }
    return out;
}

BENCH_FUNCTION uint64_t BenchEngineEvaluation(const std::vector<Evaluated>& inputs, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Evaluated& e : inputs) {
            for (int i = 0; i < 100; ++i) pos.board[i] = e.cells[i];
            pos.placed_count = e.placed;
            pos.black_discs[e.placed] = e.black;
            pos.white_discs[e.placed] = e.white;
            sum = 31 * sum + static_cast<uint64_t>(EvaluatePosition(SQ_BLACK) + EvaluatePosition(SQ_WHITE));
        }
    return sum;
}

BENCH_FUNCTION uint64_t BenchCodesEvaluation(const std::vector<Evaluated>& inputs, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Evaluated& e : inputs) {
            const StageWeights& weights = pattern_weights.stage_weights[pattern_weights.stage_map[e.placed]];
            sum = 31 * sum +
                  static_cast<uint64_t>(pattern_codes::Evaluate(weights, e.codes, SQ_BLACK, e.placed) +
                                        pattern_codes::Evaluate(weights, e.codes, SQ_WHITE, e.placed));
        }
    return sum;
}

BENCH_FUNCTION uint64_t BenchCodesMove(const std::vector<Evaluated>& inputs, int rounds) {
    uint64_t sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Evaluated& e : inputs) {
            pattern_codes::Codes codes = e.codes;
            pattern_codes::ApplyMove(&codes, SQ_BLACK, e.move, e.flipped);
            sum += codes.code[r % PATTERN_INSTANCE_COUNT];
        }
    return sum;
}

// The leaves of the game tree on the two sets alone, counted as Perft counts them (a pass is a ply, a
// finished game one leaf); the last ply is the number of legal moves.
BENCH_FUNCTION uint64_t BitPerft(uint64_t own, uint64_t opp, int depth) {
    const uint64_t moves = bit_moves::LegalMoves(own, opp);
    if (depth == 1) {
        if (moves != 0) return static_cast<uint64_t>(bit_moves::CountBits(moves));
        return 1; // a pass or the end: one leaf either way
    }
    if (moves == 0) {
        if (bit_moves::LegalMoves(opp, own) == 0) return 1;
        return BitPerft(opp, own, depth - 1);
    }
    uint64_t leaves = 0;
    for (uint64_t m = moves; m != 0; m &= m - 1) {
        const int k = __builtin_ctzll(m);
        const bit_moves::Flipped f = move_kernels[k](own, opp);
        leaves += BitPerft(opp & ~f.discs, own | f.discs | Bit(k), depth - 1);
    }
    return leaves;
}

// Runs one pair and prints its line; false when the two disagree.
template <typename First, typename Second>
bool ComparePair(const char* name, size_t calls, int rounds, const First& first, const Second& second) {
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t expected = first();
    const auto t1 = std::chrono::steady_clock::now();
    const uint64_t got = second();
    const auto t2 = std::chrono::steady_clock::now();
    const double total = static_cast<double>(calls) * rounds;
    const double first_ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / total;
    const double second_ns = std::chrono::duration<double, std::nano>(t2 - t1).count() / total;
    std::printf("%-18s %9.0f calls  first %7.2f ns  second %7.2f ns  %s\n", name, total, first_ns, second_ns,
                expected == got ? "same results" : "DIFFERENT RESULTS");
    return expected == got;
}

int RunKernelBench(int argc, char** argv) {
    long rounds = 20;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) {
        if (!ParseIntArgument(argv[2], 1, 100000, &rounds)) argc = 0;
    } else if (argc != 1) {
        argc = 0;
    }
    if (argc == 0) {
        std::fprintf(stderr, "usage: ceravik-cli kernel_bench [--rounds N]\n");
        return 2;
    }
    const int n = static_cast<int>(rounds);
    const Inputs in = MakeInputs();
    bool same = true;
    // The portable kernels first, the engine's own second (the bit-extract ones where there is BMI2).
    std::printf("kernels: %s\n", bit_moves::HasBitExtract() ? "bit-extract (bmi2)" : "portable");
    same &= ComparePair(
        "flips", in.moves.size(), n, [&] { return BenchFlips(bit_moves::kPortableKernels, in.moves, n); },
        [&] { return BenchEngineFlips(in.moves, n); });
    same &= ComparePair(
        "last square flips", in.last_squares.size(), n,
        [&] { return BenchLastFlips(bit_moves::kPortableKernels, in.last_squares, n); },
        [&] { return BenchEngineLastFlips(in.last_squares, n); });
    // Square by square with the kernels first, the whole board at once second.
    same &= ComparePair(
        "legal moves", in.positions.size(), n, [&] { return BenchSquareLegal(in.positions, n); },
        [&] { return BenchBoardLegal(in.positions, n); });
    // The evaluation, from the board and from the pattern codes (the coefficients beside the program),
    // and the codes' update for one move.
    LoadPatternWeights();
    const std::vector<Evaluated> evaluated = EvaluationInputs(in.positions);
    for (const Evaluated& e : evaluated) PrepareStage(pattern_weights.stage_map[e.placed]);
    same &= ComparePair(
        "evaluation", 2 * evaluated.size(), n, [&] { return BenchEngineEvaluation(evaluated, n); },
        [&] { return BenchCodesEvaluation(evaluated, n); });
    const auto t0 = std::chrono::steady_clock::now();
    BenchCodesMove(evaluated, n);
    std::printf("%-18s %9.0f calls  codes  %7.2f ns\n", "codes of a move",
                static_cast<double>(evaluated.size()) * n,
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    (static_cast<double>(evaluated.size()) * n));
    // Perft 8 from the start position, the engine's own and on the sets.
    SetUpStartPosition();
    same &= ComparePair(
        "perft 8 leaves", 390216, 1, [] { return Perft(8, SQ_BLACK, true); },
        [] { return BitPerft(Bit(28) | Bit(35), Bit(27) | Bit(36), 8); });
    std::printf("%s\n", same ? "every pair agrees" : "a pair disagrees");
    return same ? 0 : 1;
}

} // namespace

CLI_COMMAND(kernel_bench, "[--rounds N]", "the innermost operations two ways each: time per call",
            RunKernelBench);
