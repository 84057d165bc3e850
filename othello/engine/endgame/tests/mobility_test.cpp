// The weighted reply counter: its legal replies against the board code, its weights and its cut-off.
#include <gtest/gtest.h>

#include "othello/engine/endgame/empties.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/tests/endgame_reference.h"

using namespace endgame_reference;

namespace {

// The empties list's squares numbered as the solver numbers them.
uint64_t ListedSquares(last_empties::SolveSquares* list) {
    int squares[60];
    int count = 0;
    for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next)
        squares[count++] = BitOfSquare(node->square);
    return last_empties::NumberSquares(squares, count, list);
}

// Sum of the weights of the list squares the replier can play, without a cut-off.
int ExpectedSum(const Position& replier, int parity) {
    int sum = 0;
    for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next)
        if (Flips(replier.own, replier.opp, BitOfSquare(node->square)) != 0)
            sum += reply_weights[(node->region & parity) != 0][node->square];
    return sum;
}

TEST(MobilityTest, SumsTheWeightsOfLegalRepliesAndStopsPastTheCutOff) {
    std::mt19937 rng(72);
    for (int trial = 0; trial < 300; ++trial) {
        const Position p = RandomGamePosition(rng, 4 + static_cast<int>(rng() % 12));
        LoadPosition(p);
        BuildEmptiesList(pos.board);
        last_empties::SolveSquares list;
        const uint64_t present = ListedSquares(&list);
        const int parity = static_cast<int>(rng() % 16);
        const int full = ExpectedSum(p, parity);
        ASSERT_EQ(CountWeightedReplies(list, present, parity, p.own, p.opp, 1 << 20), full);
        // With a binding cut-off the result is the first partial sum above it.
        const int cut_off = static_cast<int>(rng() % 600) - 100;
        int partial = 0;
        for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next) {
            if (Flips(p.own, p.opp, BitOfSquare(node->square)) == 0) continue;
            partial += reply_weights[(node->region & parity) != 0][node->square];
            if (partial > cut_off) break;
        }
        ASSERT_EQ(CountWeightedReplies(list, present, parity, p.own, p.opp, cut_off), partial);
    }
}

TEST(MobilityTest, EdgeCases) {
    // An empty list, and a list without a legal reply, count nothing.
    last_empties::SolveSquares list;
    EXPECT_EQ(
        CountWeightedReplies(list, last_empties::NumberSquares(nullptr, 0, &list), 0, Bit(0), Bit(1), 0), 0);
    const int squares[] = {0, 63}; // a1 and h8
    const uint64_t present = last_empties::NumberSquares(squares, 2, &list);
    // The replier owns f6 (bit 45), the other side g7 (bit 54): only h8 is legal.
    const uint64_t replier = Bit(45), other = Bit(54);
    EXPECT_EQ(CountWeightedReplies(list, present, 0, other, replier, 1000), 0);
    // h8's quadrant odd, then even; a cut-off below 0 stops at the first legal reply.
    EXPECT_EQ(CountWeightedReplies(list, present, 8, replier, other, 1000), 259);
    EXPECT_EQ(CountWeightedReplies(list, present, 1, replier, other, 1000), 247);
    EXPECT_EQ(CountWeightedReplies(list, present, 1, replier, other, -5), 247);
    // Only the numbers in present count.
    EXPECT_EQ(CountWeightedReplies(list, present & ~Bit(1), 8, replier, other, 1000), 0);
}

} // namespace
