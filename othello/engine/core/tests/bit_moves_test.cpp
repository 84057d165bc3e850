// The whole-board legal moves against the board's legality test and a plain grid walk, and their count
// against the board's counter, on the positions of random games (passes and finished games among them) and
// on random fillings of the whole board. The per-square flip kernels have their own test (kernels_test).
#include "othello/engine/core/bit_moves.h"

#include <gtest/gtest.h>

#include "othello/engine/endgame/tests/endgame_reference.h"

namespace {

using endgame_reference::Bit;
using endgame_reference::Position;

// Each square empty with probability empty_percent, otherwise one of the two colours; the side to move
// is drawn too.
Position RandomFilling(std::mt19937& rng, int empty_percent) {
    Position p{0, 0, (rng() & 1) ? SQ_WHITE : SQ_BLACK};
    for (int k = 0; k < 64; ++k) {
        const int roll = static_cast<int>(rng() % 100);
        if (roll < empty_percent) continue;
        if (roll & 1)
            p.own |= Bit(k);
        else
            p.opp |= Bit(k);
    }
    return p;
}

// Positions of random games at every stage, then random fillings from nearly empty to nearly full.
std::vector<Position> TestPositions() {
    std::mt19937 rng(51);
    std::vector<Position> positions;
    for (int i = 0; i < 600; ++i) positions.push_back(endgame_reference::RandomGamePosition(rng, i % 61));
    for (int i = 0; i < 600; ++i) positions.push_back(RandomFilling(rng, 2 + i % 90));
    return positions;
}

TEST(BitMovesTest, LegalMovesAndTheirCountEqualTheBoards) {
    int without_moves = 0;
    for (const Position& p : TestPositions()) {
        endgame_reference::LoadPosition(p);
        const uint64_t legal = bit_moves::LegalMoves(p.own, p.opp);
        ASSERT_EQ(legal, endgame_reference::Legal(p.own, p.opp));
        uint64_t board_legal = 0;
        for (int k = 0; k < 64; ++k) {
            const int square = bit_moves::SquareOfBit(k);
            if (pos.board[square] == SQ_EMPTY && MoveIsLegal(square, p.side)) board_legal |= Bit(k);
        }
        ASSERT_EQ(legal, board_legal);
        ASSERT_EQ(bit_moves::CountLegalMoves(p.own, p.opp), endgame_reference::Count(legal));
        // The board's counter walks the ply's order of the 60 outer squares, up to the last empty one:
        // positions the engine handles, with the centre occupied.
        if (((p.own | p.opp) & endgame_reference::kCentre) == endgame_reference::kCentre) {
            ASSERT_EQ(bit_moves::CountLegalMoves(p.own, p.opp), CountMoves(p.side, 60 - pos.placed_count));
        }
        without_moves += legal == 0;
    }
    EXPECT_GT(without_moves, 20);
}

} // namespace
