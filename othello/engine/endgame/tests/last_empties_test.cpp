// The 64-bit last-empties solvers against the mask solvers they stand in for: for positions with two,
// three and four empty squares (from random games, and random fillings, where passes and finished games
// are common), the squares in every given order and windows from wide to null, the same value and the
// same number of nodes; the parity solver of five to eight empties likewise with the empties list's own
// order, and the same best move.
#include "othello/engine/endgame/last_empties.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "othello/engine/core/bit_moves.h"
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

std::vector<int> EmptyBits(const Position& p) {
    std::vector<int> bits;
    for (int k = 0; k < 64; ++k)
        if (!((p.own | p.opp) & Bit(k))) bits.push_back(k);
    return bits;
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

// One solver pair: the mask solver's value and nodes against the 64-bit one's, for every order of the
// empty squares and every window.
template <typename MaskSolve, typename BitSolve>
void ExpectSameSearches(int empties, uint32_t seed, const MaskSolve& mask_solve, const BitSolve& bit_solve) {
    int passes = 0;
    for (const Position& p : PositionsWith(empties, seed, 400)) {
        std::vector<int> order = EmptyBits(p);
        const int disc_diff = Count(p.own) - Count(p.opp);
        const int exact = Solve(p.own, p.opp);
        passes += Legal(p.own, p.opp) == 0;
        do {
            for (const auto& [alpha, beta] : Windows(exact)) {
                for (int allow_pass = 0; allow_pass <= 1; ++allow_pass) {
                    ClearBigCount(&counters.node_count);
                    const int expected = mask_solve(p, order, alpha, beta, disc_diff, allow_pass);
                    const uint32_t expected_nodes = counters.node_count.units;
                    uint64_t nodes = 0;
                    const int value = bit_solve(p, order, alpha, beta, disc_diff, allow_pass, nodes);
                    ASSERT_EQ(value, expected) << "window " << alpha << "," << beta << " pass " << allow_pass;
                    ASSERT_EQ(nodes, expected_nodes) << "window " << alpha << "," << beta;
                }
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
    EXPECT_GT(passes, 5); // positions where the mover must pass at the top are among them
}

int SquareOf(const std::vector<int>& order, int i) {
    return SquareOfBit(order[i]);
}

TEST(LastEmptiesTest, TwoEmptiesSearchLikeTheMaskSolver) {
    ExpectSameSearches(
        2, 71,
        [](const Position& p, const std::vector<int>& o, int alpha, int beta, int diff, int pass) {
            return SolveTwoEmpties(BitsMask(p.own), BitsMask(p.opp), SquareOf(o, 0), SquareOf(o, 1), alpha,
                                   beta, diff, pass);
        },
        [](const Position& p, const std::vector<int>& o, int alpha, int beta, int diff, int pass,
           uint64_t& nodes) {
            return last_empties::SolveTwo(p.own, p.opp, o[0], o[1], alpha, beta, diff, pass != 0, nodes);
        });
}

TEST(LastEmptiesTest, ThreeEmptiesSearchLikeTheMaskSolver) {
    ExpectSameSearches(
        3, 72,
        [](const Position& p, const std::vector<int>& o, int alpha, int beta, int diff, int pass) {
            return SolveThreeEmpties(BitsMask(p.own), BitsMask(p.opp), SquareOf(o, 0), SquareOf(o, 1),
                                     SquareOf(o, 2), alpha, beta, diff, pass);
        },
        [](const Position& p, const std::vector<int>& o, int alpha, int beta, int diff, int pass,
           uint64_t& nodes) {
            return last_empties::SolveThree(p.own, p.opp, o[0], o[1], o[2], alpha, beta, diff, pass != 0,
                                            nodes);
        });
}

TEST(LastEmptiesTest, FourEmptiesSearchLikeTheMaskSolver) {
    ExpectSameSearches(
        4, 73,
        [](const Position& p, const std::vector<int>& o, int alpha, int beta, int diff, int pass) {
            return SolveFourEmpties(BitsMask(p.own), BitsMask(p.opp), SquareOf(o, 0), SquareOf(o, 1),
                                    SquareOf(o, 2), SquareOf(o, 3), alpha, beta, diff, pass);
        },
        [](const Position& p, const std::vector<int>& o, int alpha, int beta, int diff, int pass,
           uint64_t& nodes) {
            return last_empties::SolveFour(p.own, p.opp, o[0], o[1], o[2], o[3], alpha, beta, diff, pass != 0,
                                           nodes);
        });
}

TEST(LastEmptiesTest, ParitySolverSearchesLikeTheMaskSolver) {
    SetUpSolverTables();
    const auto stable_cut = [](uint64_t own, uint64_t opp, int side, int alpha, int* beta) {
        return StableDiscCut(BitsMask(own), BitsMask(opp), side, alpha, beta);
    };
    int cuts = 0;
    for (int empties = 5; empties <= 8; ++empties) {
        for (const Position& p : PositionsWith(empties, 80 + empties, 150)) {
            PrepareSolve(p);
            uint64_t list = 0;
            int n = 0;
            for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next)
                list |= static_cast<uint64_t>(BitOfSquare(node->square)) << (8 * n++);
            ASSERT_EQ(n, empties);
            const int disc_diff = Count(p.own) - Count(p.opp);
            const int exact = Solve(p.own, p.opp);
            // Windows high enough for the stability cut as well.
            std::vector<std::pair<int, int>> windows = Windows(exact);
            for (int alpha : {24, 30, 38, 46, 56}) windows.push_back({alpha, alpha + 1});
            for (const auto& [alpha, beta] : windows) {
                ClearBigCount(&counters.node_count);
                const int expected = SolveByParity(BitsMask(p.own), BitsMask(p.opp), alpha, beta, p.side,
                                                   empties, disc_diff, PASS_ALLOWED);
                const int expected_move = solver.solver_best_move;
                const uint32_t expected_nodes = counters.node_count.units;
                uint64_t nodes = 0;
                int best = -2;
                const int value =
                    last_empties::SolveParity(p.own, p.opp, list, n, empty_list.region_parity, alpha, beta,
                                              p.side, disc_diff, true, nodes, &best, stable_cut);
                ASSERT_EQ(value, expected) << "window " << alpha << "," << beta;
                ASSERT_EQ(nodes, expected_nodes) << "window " << alpha << "," << beta;
                ASSERT_EQ(best < 0 ? PASS_MOVE : SquareOfBit(best), expected_move);
                cuts += expected_nodes == 1 && alpha >= last_empties::kStabilityCutAlpha[empties];
            }
        }
    }
    EXPECT_GT(cuts, 10); // the stability cut settles some of them at once
}

} // namespace
