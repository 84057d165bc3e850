// The bitboard endgame solver against a brute-force negamax: exact scores and best moves, fail-soft
// bounds for narrow windows, the small solvers called directly, and the shared state left as found.
#include <gtest/gtest.h>

#include "othello/engine/core/counters.h"
#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/tests/endgame_reference.h"
#include "othello/engine/tests/test_support.h"

using namespace endgame_reference;

namespace {

class EndgameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetUpSolverTables(); }
    void SetUp() override {
        SeedRandom(1);
        DrawHashCodes(CLEAR_DRAFTS);
        ClearBestMoveCache();
    }
};

int DiscDiff(const Position& p) {
    return Count(p.own) - Count(p.opp);
}

// The value of the move at bit k for the side to move.
int MoveValue(const Position& p, int k) {
    const uint64_t f = Flips(p.own, p.opp, k);
    return -Solve(p.opp & ~f, p.own | f | Bit(k), -65, 65, false);
}

// Random positions of 0..max_empties empties: random games stopped early, so finished games (with empty
// squares left) and positions where the mover must pass are among them.
std::vector<Position> Positions(uint32_t seed, int count, int min_empties, int max_empties) {
    std::mt19937 rng(seed);
    std::vector<Position> positions;
    while (static_cast<int>(positions.size()) < count)
        positions.push_back(
            RandomGamePosition(rng, min_empties + static_cast<int>(rng() % (max_empties - min_empties + 1))));
    return positions;
}

// A fail-soft result: an upper bound at or below alpha, a lower bound at or above beta, exact inside.
void ExpectFailSoft(int exact, int value, int alpha, int beta, size_t position) {
    if (value <= alpha) {
        EXPECT_LE(exact, value) << position << " window " << alpha << "," << beta;
    } else if (value >= beta) {
        EXPECT_GE(exact, value) << position << " window " << alpha << "," << beta;
    } else {
        EXPECT_EQ(exact, value) << position << " window " << alpha << "," << beta;
    }
}

struct Snapshot {
    int cells[100];
    uint32_t hash_hi, hash_lo;
    int** undo_top;
    int parity;
    std::vector<int> list;
};

Snapshot TakeSnapshot() {
    Snapshot s;
    for (int i = 0; i < 100; ++i) s.cells[i] = pos.board[i];
    s.hash_hi = pos.hash_hi;
    s.hash_lo = pos.hash_lo;
    s.undo_top = pos.undo_top;
    s.parity = empty_list.region_parity;
    for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next) {
        if (node->next != nullptr) {
            EXPECT_EQ(node->next->prev, node);
        }
        s.list.push_back(node->square);
    }
    return s;
}

void ExpectUnchanged(const Snapshot& before) {
    const Snapshot after = TakeSnapshot();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(after.cells[i], before.cells[i]) << i;
    EXPECT_EQ(after.hash_hi, before.hash_hi);
    EXPECT_EQ(after.hash_lo, before.hash_lo);
    EXPECT_EQ(after.undo_top, before.undo_top);
    EXPECT_EQ(after.parity, before.parity);
    EXPECT_EQ(after.list, before.list);
}

TEST_F(EndgameTest, ExactScoresAndBestMovesEqualBruteForce) {
    int passes = 0, finished = 0, fastest_first = 0;
    const std::vector<Position> positions = Positions(91, 360, 0, 10);
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        const int empties = PrepareSolve(p);
        const Snapshot before = TakeSnapshot();
        const int expected = Solve(p.own, p.opp);
        solver.solver_best_move = 12345;
        const int score = SolveBoardPosition(pos.board, -64, 64, p.side, empties, DiscDiff(p), PASS_ALLOWED);
        ASSERT_EQ(score, expected) << "position " << i << " empties " << empties;
        ExpectUnchanged(before);
        const uint64_t moves = Legal(p.own, p.opp);
        if (moves == 0) {
            EXPECT_EQ(solver.solver_best_move, PASS_MOVE) << "position " << i;
            if (Legal(p.opp, p.own) == 0)
                ++finished;
            else
                ++passes;
        } else {
            ASSERT_GE(solver.solver_best_move, 11);
            ASSERT_LE(solver.solver_best_move, 88);
            const int k = BitOfSquare(solver.solver_best_move);
            ASSERT_TRUE(moves & Bit(k)) << "position " << i;
            EXPECT_EQ(MoveValue(p, k), expected) << "position " << i << " move " << solver.solver_best_move;
        }
        fastest_first += empties >= 9;
    }
    EXPECT_GT(passes, 3);
    EXPECT_GT(finished, 3);
    EXPECT_GT(fastest_first, 40);
}

TEST_F(EndgameTest, NarrowWindowsGiveFailSoftBounds) {
    std::mt19937 rng(92);
    const std::vector<Position> positions = Positions(93, 240, 1, 10);
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        const int empties = PrepareSolve(p);
        const int exact = Solve(p.own, p.opp);
        // Windows around, above and below the true score, null windows among them.
        const int alpha = exact - 8 + static_cast<int>(rng() % 17);
        const int beta = alpha + 1 + static_cast<int>(rng() % 4) * static_cast<int>(rng() % 4);
        const int value =
            SolveBoardPosition(pos.board, alpha, beta, p.side, empties, DiscDiff(p), PASS_ALLOWED);
        ExpectFailSoft(exact, value, alpha, beta, i);
    }
}

TEST_F(EndgameTest, WindowsNearLopsidedScoresExerciseTheStabilityCut) {
    // The stability cut only runs with alpha at 24 or more, so take positions whose result is far from
    // even and search them with windows just around it, from either side's point of view.
    const std::vector<Position> positions = Positions(98, 900, 5, 10);
    int tried = 0;
    for (size_t i = 0; i < positions.size() && tried < 120; ++i) {
        const Position& p = positions[i];
        const int empties = PrepareSolve(p);
        const int exact = Solve(p.own, p.opp);
        if (exact > -20 && exact < 20) continue;
        ++tried;
        for (int offset = -3; offset <= 1; ++offset) {
            const int windows[3][2] = {
                {exact + offset, exact + offset + 1}, {exact + offset, 64}, {-64, exact + offset}};
            for (const auto& window : windows) {
                const int alpha = window[0], beta = window[1];
                if (alpha >= beta) continue;
                const int value =
                    SolveBoardPosition(pos.board, alpha, beta, p.side, empties, DiscDiff(p), PASS_ALLOWED);
                ExpectFailSoft(exact, value, alpha, beta, i);
            }
        }
    }
    EXPECT_EQ(tried, 120);
}

// Positions whose exact result equals the bound from the opponent's stable discs (by the edge tables
// alone, or by the full tally): a cut taken one step too early shows here as a wrong result.
TEST_F(EndgameTest, ResultsOnTheStabilityBoundStayExact) {
    const struct {
        const char* squares;
        int side;
        int exact;
    } kCases[] = {
        {"OXOOOXX--XXOOXXXXXOOXOXXXOOOOXX-XOOOOXXX-XOOOXXXXXXXXXXXOOOOX---", SQ_WHITE, 56},
        {"OOOOOOO-OOXXXXXOO-XXXXOOOXXOXXOOOXOOOXOOOXXXXOOOOXXXXXOO-X-XXX-O", SQ_WHITE, 52},
        {"XXXXXXO-XXOXXXOXXXXOOXOXXXXXOXOXXXXXX-OXOXOOOXOXOOO--OO-OOOO-OOX", SQ_BLACK, 46},
        {"X-OOOO--XXOXOO--XXXXXOOOXXXXOO--XXXXOOO-XXXXXOOOXXXXXXX-XXXXXXO-", SQ_BLACK, 64},
        {"-----O-X--OOOOO-XOXOXOOOXXXXOXXXXXXXOOXX-XXXXXOXOXXXXXXXXXXXXXXX", SQ_BLACK, 64},
        {"XXO-X---XXXXO---XXXXOOOOXXOOXOXXOOXOXXXX-OOXXXXXOOXXXXXXOXXXXXXX", SQ_BLACK, 60},
    };
    for (const auto& c : kCases) {
        Position p{0, 0, c.side};
        for (int k = 0; k < 64; ++k) {
            const int colour = c.squares[k] == 'X' ? SQ_BLACK : c.squares[k] == 'O' ? SQ_WHITE : SQ_EMPTY;
            if (colour == c.side)
                p.own |= Bit(k);
            else if (colour != SQ_EMPTY)
                p.opp |= Bit(k);
        }
        ASSERT_EQ(Solve(p.own, p.opp), c.exact) << c.squares;
        const int windows[4][2] = {
            {c.exact - 2, c.exact - 1}, {c.exact - 1, c.exact}, {c.exact - 2, 64}, {-64, 64}};
        for (const auto& window : windows) {
            const int empties = PrepareSolve(p);
            const int value = SolveBoardPosition(pos.board, window[0], window[1], p.side, empties,
                                                 DiscDiff(p), PASS_ALLOWED);
            EXPECT_GE(value, window[1] < 64 ? window[1] : c.exact) << c.squares << " window " << window[0];
            EXPECT_LE(value, c.exact) << c.squares << " window " << window[0];
        }
    }
}

TEST_F(EndgameTest, SmallSolversCalledDirectly) {
    const std::vector<Position> positions = Positions(94, 300, 2, 4);
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        const int empties = PrepareSolve(p);
        std::vector<int> squares;
        for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next)
            squares.push_back(node->square);
        const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
        const int expected = Solve(p.own, p.opp);
        int value = 0;
        if (empties == 2)
            value = SolveTwoEmpties(own, opp, squares[0], squares[1], -64, 64, DiscDiff(p), PASS_ALLOWED);
        else if (empties == 3)
            value = SolveThreeEmpties(own, opp, squares[0], squares[1], squares[2], -64, 64, DiscDiff(p),
                                      PASS_ALLOWED);
        else if (empties == 4)
            value = SolveFourEmpties(own, opp, squares[0], squares[1], squares[2], squares[3], -64, 64,
                                     DiscDiff(p), PASS_ALLOWED);
        else
            continue; // the game ended earlier
        ASSERT_EQ(value, expected) << i << " empties " << empties;
    }
}

TEST_F(EndgameTest, TwoEmptiesWithPassesAndAFinishedGame) {
    // a1 and b1 empty, c1 black, every other square white. Black cannot move; White's b1 turns c1 (closed
    // by d1); then neither side can fill a1 and the game ends with it empty, counted for White.
    uint64_t black = Bit(2);
    uint64_t white = ~(Bit(0) | Bit(1) | Bit(2));
    ASSERT_EQ(Legal(black, white), 0u);
    EXPECT_EQ(Solve(black, white), -64);
    EXPECT_EQ(SolveTwoEmpties(BitsMask(black), BitsMask(white), 11, 12, -64, 64, Count(black) - Count(white),
                              PASS_ALLOWED),
              -64);
    EXPECT_EQ(SolveTwoEmpties(BitsMask(white), BitsMask(black), 11, 12, -64, 64, Count(white) - Count(black),
                              PASS_ALLOWED),
              64);
    // a1 and h8 empty and only c5 white: no line from either empty square starts with an opponent disc
    // for one side or ends at an own disc for the other, so the game is over: 61 - 1 plus the 2 empties.
    white = Bit(34);
    black = ~(Bit(0) | Bit(63) | white);
    ASSERT_EQ(Legal(black, white) | Legal(white, black), 0u);
    EXPECT_EQ(SolveTwoEmpties(BitsMask(black), BitsMask(white), 11, 88, -64, 64, 60, PASS_ALLOWED), 62);
    EXPECT_EQ(SolveTwoEmpties(BitsMask(white), BitsMask(black), 11, 88, -64, 64, -60, PASS_ALLOWED), -62);
}

TEST_F(EndgameTest, TableEntriesWithSelectivityNeverAnswer) {
    const std::vector<Position> positions = Positions(95, 40, 10, 10);
    int used = 0;
    for (const Position& p : positions) {
        const int empties = PrepareSolve(p);
        const uint64_t moves = Legal(p.own, p.opp);
        if (empties != 10 || moves == 0) continue;
        const int move = SquareOfBit(__builtin_ctzll(moves));
        const int exact = Solve(p.own, p.opp);
        // A wrong "exact" result for this very position, stored as a selective search would.
        StoreTransposition(ENDGAME_SLOTS, exact + 10, move, TT_ENDGAME | TT_EXACT, empties, 1);
        EXPECT_EQ(SolveBoardPosition(pos.board, -64, 64, p.side, empties, DiscDiff(p), PASS_ALLOWED), exact);
        // The same entry with selectivity 0 is trusted (so the entry above was found and refused).
        StoreTransposition(ENDGAME_SLOTS, exact + 10, move, TT_ENDGAME | TT_EXACT, empties, 0);
        EXPECT_EQ(SolveBoardPosition(pos.board, -64, 64, p.side, empties, DiscDiff(p), PASS_ALLOWED),
                  exact + 10);
        EXPECT_EQ(solver.solver_best_move, move);
        DrawHashCodes(CLEAR_DRAFTS);
        ++used;
    }
    EXPECT_GT(used, 20);
}

TEST_F(EndgameTest, CacheMovesThatAreNotEmptySquaresAreIgnored) {
    const std::vector<Position> positions = Positions(96, 60, 9, 9);
    for (const Position& p : positions) {
        const int empties = PrepareSolve(p);
        if (empties != 9) continue;
        // Poison every 8-empties child's cache slot with an occupied square (and a cleared entry whose
        // check matches): the solver must neither play it nor go wrong.
        for (uint64_t m = Legal(p.own, p.opp); m != 0; m &= m - 1) {
            const int k = __builtin_ctzll(m);
            const uint64_t occupied = p.own | p.opp | Bit(k);
            const uint32_t u = static_cast<uint32_t>(occupied >> 32), l = static_cast<uint32_t>(occupied);
            const uint32_t h = u ^ (u << 3) ^ (u >> 6) ^ (u >> 11) ^ (u >> 13) ^ (u >> 16) ^ (l << 4) ^ l ^
                               (l >> 3) ^ (l >> 5) ^ (l >> 11) ^ (l >> 16);
            move_cache.best_move_cache[h & 0xFFFF] = BestMoveCacheEntry{(k & 1) ? 44 : 0, h ^ u};
        }
        EXPECT_EQ(SolveBoardPosition(pos.board, -64, 64, p.side, empties, DiscDiff(p), PASS_ALLOWED),
                  Solve(p.own, p.opp));
    }
}

TEST_F(EndgameTest, CountsNodes) {
    const Position p = Positions(97, 1, 10, 10)[0];
    const int empties = PrepareSolve(p);
    ClearBigCount(&counters.node_count);
    SolveBoardPosition(pos.board, -64, 64, p.side, empties, DiscDiff(p), PASS_ALLOWED);
    EXPECT_GT(BigCountValue(&counters.node_count), 100.0);
}

// The portable build and the bit-extract one (solver_build.h) search the same trees: the same values,
// best moves and node counts from the same table and cache, for every entry point's search family and
// windows narrow and wide. Where the processor lacks BMI2 the two are one and this shows nothing.
TEST_F(EndgameTest, TheTwoBuildsSearchTheSameTrees) {
    struct Outcome {
        int value, best_move;
        double nodes;
        bool operator==(const Outcome& o) const {
            return value == o.value && best_move == o.best_move && nodes == o.nodes;
        }
    };
    std::mt19937 rng(98);
    const std::vector<Position> positions = Positions(99, 160, 2, 12);
    for (size_t i = 0; i < positions.size(); ++i) {
        const Position& p = positions[i];
        const int alpha = (i % 3 == 0) ? -64 : static_cast<int>(rng() % 60) - 30;
        const int beta = (i % 3 == 0) ? 64 : alpha + 1 + static_cast<int>(rng() % 3) * 4;
        Outcome outcomes[2];
        const SolverEntries* builds[2] = {&PortableSolver(), &BitExtractSolver()};
        for (int b = 0; b < 2; ++b) {
            const int empties = PrepareSolve(p);
            ClearDrafts();
            ClearBestMoveCache();
            ClearBigCount(&counters.node_count);
            const int value =
                builds[b]->board_position(pos.board, alpha, beta, p.side, empties, DiscDiff(p), PASS_ALLOWED);
            outcomes[b] = Outcome{value, solver.solver_best_move, BigCountValue(&counters.node_count)};
        }
        EXPECT_TRUE(outcomes[0] == outcomes[1])
            << "position " << i << " window " << alpha << "," << beta << ": portable " << outcomes[0].value
            << " move " << outcomes[0].best_move << " nodes " << outcomes[0].nodes << ", bit-extract "
            << outcomes[1].value << " move " << outcomes[1].best_move << " nodes " << outcomes[1].nodes;
    }
}

// The entry points run the processor's own build.
TEST_F(EndgameTest, TheEntryPointsRunTheProcessorsOwnBuild) {
    const SolverEntries& own = bit_moves::HasBitExtract() ? BitExtractSolver() : PortableSolver();
    EXPECT_EQ(&ChosenSolver(), &own);
#if defined(__x86_64__) && defined(__GNUC__)
    EXPECT_NE(&BitExtractSolver(), &PortableSolver()); // the x86-64 build holds both
#endif
}

} // namespace
