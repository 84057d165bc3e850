// The last-empties solvers (two to four empties in a given order, and the parity solver of five to eight
// with and without the table) against the brute-force reference: for positions from random games and
// random fillings (where passes and finished games are common), every order of the squares and windows
// from wide to null, each value bounds the exact score as a fail-soft search must, and a parity solve's
// best move is legal and scores its value. Every value, node count and best move also goes into a digest
// whose figure is that of the solvers these replaced: a change in which nodes are searched shows there,
// even one that keeps every value right.
#include "othello/engine/endgame/last_empties.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "othello/engine/core/counters.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/tests/endgame_reference.h"

using namespace endgame_reference;

namespace {

// Positions with exactly `empties` empty squares, the centre occupied: half from random games (which
// may end earlier: those are skipped), half random fillings of the board, some of them lopsided.
std::vector<Position> PositionsWith(int empties, uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Position> positions;
    while (static_cast<int>(positions.size()) < count) {
        Position p;
        if (positions.size() % 2 == 0) {
            p = RandomGamePosition(rng, empties);
        } else {
            p = Position{0, 0, (rng() & 1) ? SQ_WHITE : SQ_BLACK};
            uint64_t empty = 0;
            while (Count(empty) < empties) {
                const int k = static_cast<int>(rng() % 64);
                if (!(kCentre & Bit(k))) empty |= Bit(k);
            }
            // Lopsided fillings leave one side without a move now and then.
            const unsigned own_percent = 5 + rng() % 91;
            for (int k = 0; k < 64; ++k)
                if (!(empty & Bit(k))) (rng() % 100 < own_percent ? p.own : p.opp) |= Bit(k);
        }
        if (64 - Count(p.own | p.opp) == empties) positions.push_back(p);
    }
    return positions;
}

std::vector<int> EmptySquares(const Position& p) {
    std::vector<int> squares;
    for (int k = 0; k < 64; ++k)
        if (!((p.own | p.opp) & Bit(k))) squares.push_back(SquareOfBit(k));
    return squares;
}

// Windows around the position's exact value and far from it, wide, narrow and null.
std::vector<std::pair<int, int>> Windows(int exact) {
    std::vector<std::pair<int, int>> windows = {{-64, 64}, {-65, 65}, {exact - 1, exact + 1}};
    for (int d : {-9, -4, -2, -1, 0, 1, 2, 3, 7}) {
        windows.push_back({exact + d - 1, exact + d}); // null windows
        windows.push_back({exact + d - 3, exact + d + 2});
    }
    return windows;
}

// A fail-soft result: exact inside the window, a bound on the side it fails.
::testing::AssertionResult Bounds(int value, int exact, int alpha, int beta) {
    if ((value > alpha && value < beta && value != exact) || (value <= alpha && exact > value) ||
        (value >= beta && exact < value))
        return ::testing::AssertionFailure()
               << "value " << value << " in window " << alpha << "," << beta << ", exact " << exact;
    return ::testing::AssertionSuccess();
}

// The score without a pass at the top: a mover without a move ends the game there.
int ExactWithoutPass(const Position& p) {
    return Legal(p.own, p.opp) == 0 ? FinalScore(p.own, p.opp) : Solve(p.own, p.opp);
}

// FNV-1a over the searches' results.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void Add(int64_t x) {
        for (int i = 0; i < 8; ++i)
            value = (value ^ static_cast<uint64_t>((x >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
};

// Two to four empties: every order of the squares, every window, with and without a pass at the top.
uint64_t CheckFixedOrderSolves(int empties, uint32_t seed, int count) {
    Digest digest;
    int passes = 0;
    for (const Position& p : PositionsWith(empties, seed, count)) {
        std::vector<int> order = EmptySquares(p);
        const int disc_diff = Count(p.own) - Count(p.opp);
        const int exact[2] = {ExactWithoutPass(p), Solve(p.own, p.opp)};
        passes += Legal(p.own, p.opp) == 0;
        const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
        do {
            for (const auto& [alpha, beta] : Windows(exact[1])) {
                for (PassRule allow_pass : {PassRule::AFTER_PASS, PassRule::PASS_ALLOWED}) {
                    const int allowed = allow_pass == PassRule::PASS_ALLOWED;
                    ClearBigCount(&counters.node_count);
                    const int* o = order.data();
                    const int value = empties == 2   ? SolveTwoEmpties(own, opp, o[0], o[1], alpha, beta,
                                                                       disc_diff, allow_pass)
                                      : empties == 3 ? SolveThreeEmpties(own, opp, o[0], o[1], o[2], alpha,
                                                                         beta, disc_diff, allow_pass)
                                                     : SolveFourEmpties(own, opp, o[0], o[1], o[2], o[3],
                                                                        alpha, beta, disc_diff, allow_pass);
                    EXPECT_TRUE(Bounds(value, exact[allowed], alpha, beta)) << "pass " << allowed;
                    digest.Add(value);
                    digest.Add(counters.node_count.units);
                }
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
    EXPECT_GT(passes, 5); // positions where the mover must pass at the top are among them
    return digest.value;
}

TEST(LastEmptiesTest, TwoToFourEmptiesBoundTheExactScoreAndSearchTheSameTrees) {
    const struct {
        int empties;
        uint32_t seed;
        int count;
        uint64_t digest;
    } cases[] = {
        {2, 71, 400, 12907201558894025982ull},
        {3, 72, 400, 14706260617338482655ull},
        {4, 73, 200, 8849151748712716697ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empties);
        EXPECT_EQ(CheckFixedOrderSolves(c.empties, c.seed, c.count), c.digest);
    }
}

TEST(LastEmptiesTest, ParitySolversBoundTheExactScoreAndSearchTheSameTrees) {
    SetUpSolverTables();
    Digest digest;
    int cuts = 0;
    for (int empties = 5; empties <= 8; ++empties) {
        for (const Position& p : PositionsWith(empties, 80 + empties, 150)) {
            const int disc_diff = Count(p.own) - Count(p.opp);
            const int exact = Solve(p.own, p.opp);
            // Windows high enough for the stability cut as well.
            std::vector<std::pair<int, int>> windows = Windows(exact);
            for (int alpha : {24, 30, 38, 46, 56}) windows.push_back({alpha, alpha + 1});
            for (int hashed = 0; hashed <= 1; ++hashed) {
                for (const auto& [alpha, beta] : windows) {
                    ASSERT_EQ(PrepareSolve(p), empties);
                    ClearBigCount(&counters.node_count);
                    const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
                    const int value = hashed ? SolveByParityHashed(own, opp, alpha, beta, p.side, empties,
                                                                   disc_diff, PassRule::PASS_ALLOWED)
                                             : SolveByParity(own, opp, alpha, beta, p.side, empties,
                                                             disc_diff, PassRule::PASS_ALLOWED);
                    const int move = solver.solver_best_move;
                    const uint32_t nodes = counters.node_count.units;
                    ASSERT_TRUE(Bounds(value, exact, alpha, beta)) << "hashed " << hashed;
                    // The best move, when there is one, is legal; inside the window it scores the value.
                    if (move != PASS_MOVE) {
                        const int k = BitOfSquare(move);
                        const uint64_t f = Flips(p.own, p.opp, k);
                        ASSERT_NE(f, 0u) << "move " << move;
                        if (value > alpha && value < beta) {
                            ASSERT_EQ(-Solve(p.opp & ~f, p.own | f | Bit(k)), value);
                        }
                    }
                    if (stability_cut_threshold[empties] <= alpha && nodes == 1) ++cuts;
                    digest.Add(value);
                    digest.Add(nodes);
                    digest.Add(move);
                }
            }
        }
    }
    EXPECT_GT(cuts, 10); // the stability cut settles some of them at once
    EXPECT_EQ(digest.value, 14803995579355902445ull);
}

} // namespace
