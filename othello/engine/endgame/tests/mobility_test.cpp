// The weighted reply counter: its legality test against the board code, its weights and its cut-off.
#include <gtest/gtest.h>

#include "othello/engine/endgame/kernels.h"
#include "othello/engine/endgame/mobility.h"
#include "othello/engine/endgame/tests/endgame_reference.h"

using namespace endgame_reference;

namespace {

TEST(MobilityTest, LegalMoveBitsMatchTheBoardCode) {
    std::mt19937 rng(71);
    for (int trial = 0; trial < 400; ++trial) {
        const Position p = RandomGamePosition(rng, static_cast<int>(rng() % 60));
        LoadPosition(p);
        uint64_t expected = 0;
        for (int k = 0; k < 64; ++k)
            if (pos.board[SquareOfBit(k)] == SQ_EMPTY && MoveIsLegal(SquareOfBit(k), p.side))
                expected |= Bit(k);
        ASSERT_EQ(LegalMoveBits(p.own, p.opp), expected) << trial;
    }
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
        const DiscMask own = BitsMask(p.own), opp = BitsMask(p.opp);
        const int parity = static_cast<int>(rng() % 16);
        const int full = ExpectedSum(p, parity);
        ASSERT_EQ(CountWeightedReplies(empty_list.empties_head.next, parity, own.upper, own.lower, opp.upper,
                                       opp.lower, 1 << 20),
                  full);
        // With a binding cut-off the result is the first partial sum above it.
        const int cut_off = static_cast<int>(rng() % 600) - 100;
        int partial = 0;
        for (const EmptySquare* node = empty_list.empties_head.next; node != nullptr; node = node->next) {
            if (Flips(p.own, p.opp, BitOfSquare(node->square)) == 0) continue;
            partial += reply_weights[(node->region & parity) != 0][node->square];
            if (partial > cut_off) break;
        }
        ASSERT_EQ(CountWeightedReplies(empty_list.empties_head.next, parity, own.upper, own.lower, opp.upper,
                                       opp.lower, cut_off),
                  partial);
    }
}

TEST(MobilityTest, EdgeCases) {
    // An empty list, and a list without a legal reply, count nothing.
    EXPECT_EQ(CountWeightedReplies(nullptr, 0, 0, 1, 0, 2, 0), 0);
    EmptySquare h8{88, 8, nullptr, nullptr};
    EmptySquare a1{11, 1, nullptr, &h8};
    // The replier owns f6 (bit 45), the other side g7 (bit 54): only h8 is legal.
    const DiscMask replier = BitsMask(Bit(45)), other = BitsMask(Bit(54));
    EXPECT_EQ(CountWeightedReplies(&a1, 0, other.upper, other.lower, replier.upper, replier.lower, 1000), 0);
    EXPECT_EQ(CountWeightedReplies(&a1, 8, replier.upper, replier.lower, other.upper, other.lower, 1000),
              259);
    EXPECT_EQ(CountWeightedReplies(&a1, 1, replier.upper, replier.lower, other.upper, other.lower, 1000),
              247);
    EXPECT_EQ(CountWeightedReplies(&a1, 1, replier.upper, replier.lower, other.upper, other.lower, -5), 247);
}

} // namespace
