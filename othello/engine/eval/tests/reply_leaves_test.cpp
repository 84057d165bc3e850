// The reply leaves against the move made on the board: for every legal move of both colours along random
// games, and for moves that take the opponent's last disc, EvaluateReply gives what EvaluateByCodes gives
// for the replying side once the move stands on the board, and the mover's own reading places moved on by
// its move are those of the board after it, under a file of random tables with listed, blended and shared
// stages.
#include "othello/engine/eval/reply_leaves.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/tests/random_stages_fixture.h"
#include "othello/engine/tests/test_support.h"

namespace {

class ReplyLeavesTest : public RandomStagesTest {};

// Every legal move of side on the board below a full board, each with its leaf value both ways; the number
// of moves compared.
int CompareEveryMove(int side, const std::string& where) {
    const uint64_t own = pos.disc_bits[side], opp = pos.disc_bits[OpponentOf(side)];
    ReplyLeaves leaves;
    StartReplyLeaves(&leaves, side);
    int compared = 0;
    for (uint64_t moves = bit_moves::LegalMoves(own, opp); moves != 0; moves &= moves - 1) {
        const int k = __builtin_ctzll(moves);
        const bit_moves::Flipped turned = move_kernels[k](own, opp);
        const int square = bit_moves::SquareOfBit(k);
        const int reply = EvaluateReply(leaves, k, turned.discs, turned.count);
        const pattern_codes::Codes mover_places = pattern_codes::PlacesAfterOwnMove(
            pattern_codes::ReadingPlaces(pattern_codes::BoardCodes(), side), k, turned.discs);
        ApplyMove(side, square, HASH_UNCHANGED);
        const pattern_codes::Codes made_places =
            pattern_codes::ReadingPlaces(pattern_codes::BoardCodes(), side);
        int differing = -1; // the first instance whose places differ
        for (int i = PATTERN_INSTANCE_COUNT - 1; i >= 0; --i)
            if (mover_places.code[i] != made_places.code[i]) differing = i;
        EXPECT_EQ(differing, -1) << where << ", side " << side << " at bit " << k;
        const int made = EvaluateByCodes(OpponentOf(side));
        RetractMove(side, square);
        EXPECT_EQ(reply, made) << where << ", side " << side << " at bit " << k;
        ++compared;
    }
    return compared;
}

TEST_F(ReplyLeavesTest, EveryMoveOfRandomGamesMatchesTheMoveMade) {
    std::mt19937 rng(59);
    int compared = 0;
    for (int game = 0; game < 30; ++game) {
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        int side = SQ_BLACK;
        for (int passes = 0; passes < 2 && pos.placed_count < 59;) {
            const std::string where =
                "game " + std::to_string(game) + " placed " + std::to_string(pos.placed_count);
            compared += CompareEveryMove(side, where);
            uint64_t moves = bit_moves::LegalMoves(pos.disc_bits[side], pos.disc_bits[OpponentOf(side)]);
            if (moves == 0) {
                ++passes;
            } else {
                passes = 0;
                for (int pick = static_cast<int>(rng() % bit_moves::CountBits(moves)); pick > 0; --pick)
                    moves &= moves - 1;
                ApplyMove(side, bit_moves::SquareOfBit(__builtin_ctzll(moves)), HASH_UNCHANGED);
            }
            side = OpponentOf(side);
        }
    }
    EXPECT_GT(compared, 5000);
}

TEST_F(ReplyLeavesTest, TakingTheLastDiscIsAWipeOutForBothColours) {
    // c1 takes the other colour's one disc on b1, with the centre and more of the mover's discs about:
    // early (an unlisted stage) and later (a listed one).
    for (int more : {0, 24}) {
        for (int side : {SQ_BLACK, SQ_WHITE}) {
            const char mover = side == SQ_BLACK ? 'X' : 'O';
            std::string board(64, '-');
            board[0] = mover;
            board[1] = side == SQ_BLACK ? 'O' : 'X';
            for (int k : {27, 28, 35, 36}) board[k] = mover;
            for (int k = 16; k < 16 + more; ++k) board[k] = mover;
            test_support::SetUpPosition(board.c_str(), side);
            EXPECT_EQ(CompareEveryMove(side, board), 1);
        }
    }
}

} // namespace
