// The framed board, direction tables and move generation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/tests/reference_board.h"
#include "othello/engine/tests/test_support.h"

namespace {

// The moves ListLegalMoves left for the current ply, up to the -1 that ends them.
std::vector<int> Listed() {
    std::vector<int> moves;
    for (const int* m = pos.ply_moves[pos.placed_count]; *m != -1; ++m) moves.push_back(*m);
    return moves;
}

// Squares are 10 x row + column with both in 1..8; any other index, such as 19 or 90, is frame.
bool Playing(int square) {
    return square / 10 >= 1 && square / 10 <= 8 && square % 10 >= 1 && square % 10 <= 8;
}

} // namespace

// The tens digit is the row and the units digit the column, so 43 is c4.
TEST(BoardTest, StartPositionAndCodes) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    EXPECT_EQ(pos.board[44], SQ_WHITE);
    EXPECT_EQ(pos.board[45], SQ_BLACK);
    EXPECT_EQ(pos.board[54], SQ_BLACK);
    EXPECT_EQ(pos.board[55], SQ_WHITE);
    EXPECT_EQ(pos.placed_count, 0);
    // Disc counts are kept per ply, so index 0 holds the start position's.
    EXPECT_EQ(pos.black_discs[0], 2);
    EXPECT_EQ(pos.white_discs[0], 2);
    for (int s = 0; s < 100; ++s) {
        if (!Playing(s)) {
            EXPECT_EQ(pos.board[s], SQ_BORDER) << s;
        }
    }
    EXPECT_EQ(OpponentOf(SQ_BLACK), SQ_WHITE);
    EXPECT_EQ(OpponentOf(SQ_WHITE), SQ_BLACK);
    // Two characters and the terminator.
    char text[3];
    SquareText(43, text);
    EXPECT_STREQ(text, "c4");
    SquareText(11, text);
    EXPECT_STREQ(text, "a1");
    SquareText(88, text);
    EXPECT_STREQ(text, "h8");
}

TEST(BoardTest, LoadBoardTextRejectsBadTexts) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    EXPECT_EQ(LoadBoardText("short"), 0);
    std::string centre_empty(64, '-');
    EXPECT_EQ(LoadBoardText(centre_empty.c_str()), 0);
    std::string bad = test_support::START_POSITION;
    bad[3] = 'q';
    EXPECT_EQ(LoadBoardText(bad.c_str()), 0);
    EXPECT_EQ(pos.board[44], SQ_WHITE); // unchanged
    // A lowercase x is accepted as black. A full board has 60 discs placed beyond the starting
    // four, so its counts are read at index 60.
    std::string full(64, 'x');
    ASSERT_EQ(LoadBoardText(full.c_str()), 1);
    EXPECT_EQ(pos.placed_count, 60);
    EXPECT_EQ(pos.black_discs[60], 64);
    EXPECT_EQ(pos.white_discs[60], 0);
}

// A direction enters the mask only when two steps along it stay on the board: room for one
// captured disc and a closing one.
TEST(BoardTest, DirectionMasksFollowTheirDefinition) {
    for (int s = 0; s < 100; ++s) {
        int expected = 0;
        if (Playing(s)) {
            for (int k = 0; k < 8; ++k) {
                int step = DIRECTION_STEPS[k];
                if (Playing(s + step) && Playing(s + 2 * step)) expected |= 1 << k;
            }
        }
        EXPECT_EQ(direction_masks[s], expected) << s;
        EXPECT_EQ(direction_class[s] == 0, !Playing(s)) << s;
    }
    EXPECT_EQ(direction_class[11], 1);
    EXPECT_EQ(direction_class[13], 2);
    EXPECT_EQ(direction_class[88], 9);
    EXPECT_EQ(direction_class[55], 5);
    // a1 keeps three directions, 0x51. g3 (37) loses the three whose second step passes column h
    // (+1, -9, +11), so 0xB6 has five bits.
    EXPECT_EQ(direction_masks[11], 0x51);
    EXPECT_EQ(direction_masks[37], 0xB6);
}

TEST(BoardTest, DirectionLists) {
    InitMoveTables();
    std::vector<int> a1;
    // Each list holds the square's steps in a fixed order, ended by 0; a corner has the fewest,
    // three.
    for (const int* s = direction_list_of[11]; *s != 0; ++s) a1.push_back(*s);
    EXPECT_EQ(a1, (std::vector<int>{1, 10, 11}));
    std::vector<int> c3;
    for (const int* s = direction_list_of[33]; *s != 0; ++s) c3.push_back(*s);
    EXPECT_EQ(c3, (std::vector<int>{1, -1, 9, -9, 10, -10, 11, -11}));
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            int square = 10 * row + column;
            int n = 0;
            for (const int* s = direction_list_of[square]; *s != 0; ++s) ++n;
            EXPECT_GE(n, 3);
            EXPECT_EQ(n, __builtin_popcount(direction_masks[square]));
        }
    }
    // Rebuilding gives the same tables.
    int before[100][9];
    // 100 squares, each with up to eight steps plus the ending 0.
    std::memcpy(before, direction_lists, sizeof before);
    InitMoveTables();
    // InitMoveTables rewrites the lists rather than adding to them, so a second call changes
    // nothing.
    EXPECT_EQ(std::memcmp(before, direction_lists, sizeof before), 0);
}

TEST(BoardTest, StartPositionMovesInMoveOrder) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    // ListLegalMoves walks the ply's move_order, so the natural order fixes the list as d3, c4,
    // f5, e6.
    SetNaturalMoveOrder();
    ListLegalMoves(SQ_BLACK);
    EXPECT_EQ(Listed(), (std::vector<int>{34, 43, 56, 65})); // d3 c4 f5 e6
    EXPECT_EQ(pos.ply_move_count[0], 4);
    EXPECT_EQ(pos.ply_moves[0][4], -1);
    ListLegalMoves(SQ_WHITE);
    EXPECT_EQ(Listed(), (std::vector<int>{35, 46, 53, 64})); // e3 f4 c5 d6
    // Reversing the ply's move-order list reverses the generated list.
    int saved[60];
    std::memcpy(saved, pos.move_order[0], sizeof saved);
    for (int i = 0; i < 60; ++i) pos.move_order[0][i] = saved[59 - i];
    ListLegalMoves(SQ_BLACK);
    EXPECT_EQ(Listed(), (std::vector<int>{65, 56, 43, 34}));
    // Restores the order so that later tests see the natural one.
    std::memcpy(pos.move_order[0], saved, sizeof saved);
}

TEST(BoardTest, NextLegalMoveResumesAndEndsAt60) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    // NextLegalMove resumes at scan_cursor, so the cursor is reset first. Once the 60 entries of
    // the order are walked, the cursor stays at 60 and every further call returns -1.
    ResetMoveCursor();
    EXPECT_EQ(NextLegalMove(SQ_BLACK), 34);
    EXPECT_EQ(NextLegalMove(SQ_BLACK), 43);
    EXPECT_EQ(NextLegalMove(SQ_BLACK), 56);
    EXPECT_EQ(NextLegalMove(SQ_BLACK), 65);
    EXPECT_EQ(NextLegalMove(SQ_BLACK), -1);
    EXPECT_EQ(pos.scan_cursor[0], 60);
    EXPECT_EQ(NextLegalMove(SQ_BLACK), -1);
}

TEST(BoardTest, SideWithoutMovesGetsAnEmptyList) {
    // Black's only disc b2 lies on the diagonal c3-h8 of White discs that runs into the frame: Black must
    // pass; White's one move a1 captures b2.
    test_support::SetUpPosition("--------"
                                "-X------"
                                "--O-----"
                                "---OO---"
                                "---OO---"
                                "-----O--"
                                "------O-"
                                "-------O",
                                SQ_BLACK);
    // An empty list still holds the -1 terminator in first place, so walks over it stop at once.
    ListLegalMoves(SQ_BLACK);
    EXPECT_EQ(pos.ply_move_count[pos.placed_count], 0);
    EXPECT_EQ(pos.ply_moves[pos.placed_count][0], -1);
    EXPECT_EQ(CountMoves(SQ_BLACK, 0), 0);
    ListLegalMoves(SQ_WHITE);
    EXPECT_EQ(Listed(), std::vector<int>{11});
    // White's move a1 keeps the game in progress although Black must pass.
    EXPECT_EQ(GameInProgress(), 1);
}

TEST(BoardTest, FullBoardHasNoMoves) {
    test_support::SetUpPosition("XXXXXXXX"
                                "XOOOOOOX"
                                "XOXXXXOX"
                                "XOXOOXOX"
                                "XOXOOXOX"
                                "XOXXXXOX"
                                "XOOOOOOX"
                                "XXXXXXXX",
                                SQ_BLACK);
    EXPECT_EQ(pos.placed_count, 60);
    // Black has the 28 edge discs and 12 inside; White has the other 24.
    EXPECT_EQ(DiscsOfColour(SQ_BLACK), 28 + 12 + 0);
    EXPECT_EQ(DiscsOfColour(SQ_WHITE), 20 + 4);
    EXPECT_EQ(DiscsOfColour(SQ_EMPTY), 0);
    EXPECT_EQ(CountMoves(SQ_BLACK, 0), 0);
    EXPECT_EQ(CountMoves(SQ_WHITE, 0), 0);
    EXPECT_EQ(GameInProgress(), 0);
    // The ply-60 list slot holds only the terminator.
    EXPECT_EQ(pos.ply_moves[60][0], -1);
}

TEST(BoardTest, MoveIsLegalIgnoresOccupancyButValidateMoveDoesNot) {
    // Black at a1 and c1, White at b1: a1 "captures" b1 although it is occupied.
    test_support::SetUpPosition("XOX-----"
                                "--------"
                                "--------"
                                "---OX---"
                                "---XO---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    // MoveIsLegal only looks for captures from the square. ValidateMove also wants the square
    // empty and on the board, so each of the frame and out-of-range values below gives 0.
    EXPECT_EQ(MoveIsLegal(11, SQ_BLACK), 1);
    EXPECT_EQ(ValidateMove(11, SQ_BLACK), 0);
    for (int value : {-100, -1, 0, 10, 89, 99, 100, 1000, 19, 20})
        EXPECT_EQ(ValidateMove(value, SQ_BLACK), 0) << value;
    EXPECT_EQ(ValidateMove(44, SQ_BLACK), 0); // NO_TABLE_MOVE: a centre square, never empty
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    EXPECT_EQ(ValidateMove(34, SQ_BLACK), 1);
    // e3 is White's move, not Black's: the side counts.
    EXPECT_EQ(ValidateMove(35, SQ_BLACK), 0);
    EXPECT_EQ(ValidateMove(35, SQ_WHITE), 1);
}

TEST(BoardTest, RunsOfSixAndRunsIntoTheFrame) {
    // a1 empty, b1-g1 White, h1 Black: a capture of six.
    test_support::SetUpPosition("-OOOOOOX"
                                "--------"
                                "--------"
                                "---OX---"
                                "---XO---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    EXPECT_EQ(MoveIsLegal(11, SQ_BLACK), 1);
    // The call passes a pointer to a1 and step 1. The run b1-g1 is closed by h1, so the result is
    // 1.
    EXPECT_EQ(DirectionCaptures(pos.board + 11, 1, SQ_BLACK, SQ_WHITE), 1);
    EXPECT_EQ(ValidateMove(11, SQ_BLACK), 1);
    // b1-h1 White: the run reaches the frame.
    test_support::SetUpPosition("-OOOOOOO"
                                "--------"
                                "--------"
                                "---OX---"
                                "---XO---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    // The run reaches the frame cell after h1, which is no Black disc, so there is no capture.
    EXPECT_EQ(DirectionCaptures(pos.board + 11, 1, SQ_BLACK, SQ_WHITE), 0);
    EXPECT_EQ(MoveIsLegal(11, SQ_BLACK), 0);
    EXPECT_EQ(ValidateMove(11, SQ_BLACK), 0);
    // An empty cell ends the run too.
    test_support::SetUpPosition("-OO-OOOX"
                                "--------"
                                "--------"
                                "---OX---"
                                "---XO---"
                                "--------"
                                "--------"
                                "--------",
                                SQ_BLACK);
    // The empty d1 stops the run after c1, before any Black disc.
    EXPECT_EQ(DirectionCaptures(pos.board + 11, 1, SQ_BLACK, SQ_WHITE), 0);
}

TEST(BoardTest, CountMovesAgreesWithListAndReferenceOnRandomPositions) {
    SeedRandom(2024);
    for (int trial = 0; trial < 400; ++trial) {
        char text[65];
        for (int k = 0; k < 64; ++k) text[k] = "XO-"[NextRandom() % 3];
        // The four centre cells share one random colour, so every board has its centre occupied.
        text[27] = text[28] = text[35] = text[36] = (NextRandom() & 1) ? 'X' : 'O';
        text[64] = '\0';
        test_support::SetUpPosition(text, SQ_BLACK);
        // An independent reference board, read from the engine's cells, checks the move
        // generation.
        reference::Position ref = reference::FromEngineBoard();
        int empties = DiscsOfColour(SQ_EMPTY);
        for (int side : {SQ_BLACK, SQ_WHITE}) {
            ListLegalMoves(side);
            int listed = pos.ply_move_count[pos.placed_count];
            EXPECT_EQ(CountMoves(side, empties), listed);
            // A limit of 0 gives the same full count as the number of empties.
            EXPECT_EQ(CountMoves(side, 0), listed);
            EXPECT_EQ(listed, reference::CountLegal(ref, side));
            std::set<int> moves(pos.ply_moves[pos.placed_count], pos.ply_moves[pos.placed_count] + listed);
            for (int square = 11; square <= 88; ++square) {
                if (!Playing(square)) continue;
                // Converts the framed square 10 x row + column to the reference's 0..63 index: c4
                // (43) becomes 8 x 3 + 2 = 26.
                bool legal = pos.board[square] == SQ_EMPTY &&
                             reference::Play(&ref, 8 * (square / 10 - 1) + square % 10 - 1, side, false) > 0;
                EXPECT_EQ(ValidateMove(square, side), legal ? 1 : 0);
                EXPECT_EQ(moves.count(square) == 1, legal);
            }
        }
    }
}

TEST(BoardTest, CountMovesStopsAfterTheGivenEmpties) {
    SetNaturalMoveOrder(); // the searches of other tests re-order the lists
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    // In natural order d3 (34) is the 20th empty square examined, c4 (43) the 27th.
    EXPECT_EQ(CountMoves(SQ_BLACK, 19), 0);
    EXPECT_EQ(CountMoves(SQ_BLACK, 20), 1);
    EXPECT_EQ(CountMoves(SQ_BLACK, 26), 1);
    EXPECT_EQ(CountMoves(SQ_BLACK, 27), 2);
    // With 60, every empty square of the ply's order is examined, so all four moves count.
    EXPECT_EQ(CountMoves(SQ_BLACK, 60), 4);
}

TEST(BoardTest, PromptForMoveAcceptsNumbersAndSquareNames) {
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    // Feeds the text in as the input stream and captures the prompts written to an in-memory
    // output stream (POSIX fmemopen and open_memstream).
    auto prompt = [](const char* input, int side, std::string* shown) {
        FILE* in = fmemopen(const_cast<char*>(input), std::strlen(input), "r");
        char* out_text = nullptr;
        size_t out_size = 0;
        FILE* out = open_memstream(&out_text, &out_size);
        int square = PromptForMoveFrom(side, in, out);
        std::fclose(in);
        std::fclose(out);
        if (shown) *shown = out_text;
        // The open_memstream buffer belongs to the caller and is freed after its text is copied.
        std::free(out_text);
        return square;
    };
    std::string shown;
    EXPECT_EQ(prompt("43\n", SQ_BLACK, &shown), 43);
    EXPECT_EQ(shown, "Black move: ");
    EXPECT_EQ(prompt("c4\n", SQ_BLACK, nullptr), 43);
    // a1 is not a legal move, zz is no square and 35 is White's move only; d3 is accepted after
    // four prompts.
    EXPECT_EQ(prompt("a1 zz 35 d3", SQ_BLACK, &shown), 34);
    EXPECT_EQ(shown, "Black move: Black move: Black move: Black move: ");
    EXPECT_EQ(prompt("e3", SQ_WHITE, &shown), 35);
    EXPECT_EQ(shown, "White move: ");
    EXPECT_EQ(prompt("", SQ_BLACK, nullptr), PASS_MOVE); // end of input
}
