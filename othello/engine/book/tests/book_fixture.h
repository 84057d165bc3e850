// A small in-memory opening book for the book tests: the engine tables the book needs, positions reached
// by move texts from the start position ("f5d6c3", Black first, no passes), and records added for them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/tests/test_support.h"

namespace book_fixture {

// The square of a two-character move text.
inline int Square(const char* text) {
    return SquareOf(text[1] - '0', text[0] - 'a' + 1);
}

// Loads the start position and plays the moves; returns the side to move after them.
inline int GoTo(const char* moves) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    int side = SQ_BLACK;
    for (size_t i = 0; moves[i] != '\0' && moves[i + 1] != '\0'; i += 2) {
        const int square = Square(moves + i);
        EXPECT_GT(ApplyMove(side, square, HashUpdate::HASH_UPDATED), 0)
            << "illegal move " << std::string(moves + i, 2) << " in " << moves;
        side = OpponentOf(side);
    }
    return side;
}

// Plays random legal moves from the start position (passing when needed); returns the side to move.
template <typename Random> int RandomPosition(Random* random, int plies) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    int side = SQ_BLACK;
    for (int i = 0; i < plies; ++i) {
        ListLegalMoves(side);
        if (pos.ply_move_count[pos.placed_count] == 0) {
            side = OpponentOf(side);
            ListLegalMoves(side);
            if (pos.ply_move_count[pos.placed_count] == 0) break;
        }
        const int move = pos.ply_moves[pos.placed_count][(*random)() % pos.ply_move_count[pos.placed_count]];
        ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        side = OpponentOf(side);
    }
    return side;
}

// Adds the position after the moves with its side flag, extra flags and values; returns its number.
inline int Add(const char* moves, int flags, int black_value, int white_value) {
    const int side = GoTo(moves);
    int code1, code2, symmetry;
    BookPositionCode(&code1, &code2, &symmetry);
    EXPECT_EQ(FindBookPosition(code1, code2), -1) << "position already in the book: " << moves;
    const int n = AddBookPosition(code1, code2,
                                  flags | (side == SQ_BLACK ? BOOK_FLAG_BLACK_MOVES : BOOK_FLAG_WHITE_MOVES));
    book.book_positions[n].black_value = static_cast<int16_t>(black_value);
    book.book_positions[n].white_value = static_cast<int16_t>(white_value);
    return n;
}

// The engine tables the book uses, an empty book and the start position.
class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMoveTables();
        SetNaturalMoveOrder();
        BuildLineTables();
        InitOpeningBook();
        // The settings of a new game.
        ResetBookSlack();
        SetBookTolerance(0);
        SetDeviationBonus(16, 32, 0.0);
        SetDrawAvoidance(DRAW_NEUTRAL);
        SetKeepLearnedDraws(Switch::SWITCH_ON);
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    }
    void TearDown() override { ClearBookPositions(); }
};

} // namespace book_fixture
