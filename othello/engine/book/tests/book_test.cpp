// The book store: position codes against their known values and a slow reference, the symmetry maps
// that bring stored squares back onto the board, and the index and array growth.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/core/fatal.h"

using book_fixture::BookTest;
using book_fixture::GoTo;
using book_fixture::RandomPosition;
using book_fixture::Square;

namespace {

struct Code {
    int code1, code2, symmetry;
};

Code CurrentCode() {
    Code c;
    BookPositionCode(&c.code1, &c.code2, &c.symmetry);
    return c;
}

// The code straight from its definition: each normalised image row by row, digits empty 0, black 1,
// white 2, the least pair (signed, first word first) and the absolute values of its words.
Code ReferenceCode(const int* cells) {
    // A symmetry of -1 marks that no image has been compared yet, so the first image always
    // becomes the best one.
    Code best{0, 0, -1};
    int32_t best1 = 0, best2 = 0;
    for (int k = 0; k < 8; ++k) {
        // Squares that no image square is written to stay 0, the empty digit, so only the 64 board
        // cells take part.
        int image[100] = {};
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 8; ++c) image[book.symmetry_maps[k][SquareOf(r, c)]] = cells[SquareOf(r, c)];
        uint32_t w1 = 0, w2 = 0;
        for (int r = 1; r <= 8; ++r) {
            // A row reads as a base-3 number with column 1 the least significant digit: black on
            // a1 and white on b1 give 1 + 2 × 3 = 7, and a full row tops out at 3^8 - 1 = 6560.
            int pattern = 0, weight = 1;
            for (int c = 1; c <= 8; ++c, weight *= 3) {
                const int cell = image[SquareOf(r, c)];
                pattern += weight * (cell == SQ_BLACK ? 1 : cell == SQ_WHITE ? 2 : 0);
            }
            // Each row's pattern picks one entry per word from that row's table, and xoring all
            // eight rows gives the image's two words.
            w1 ^= static_cast<uint32_t>(book.book_row_codes[0][r - 1][pattern]);
            w2 ^= static_cast<uint32_t>(book.book_row_codes[1][r - 1][pattern]);
        }
        const int32_t s1 = static_cast<int32_t>(w1), s2 = static_cast<int32_t>(w2);
        // A strict comparison keeps the earlier image when both words tie, so the reference
        // symmetry is the lowest such index.
        if (best.symmetry == -1 || s1 < best1 || (s1 == best1 && s2 < best2)) {
            best1 = s1;
            best2 = s2;
            best.symmetry = k;
        }
    }
    // INT32_MIN has no positive counterpart and is kept as it is; negating it would overflow.
    best.code1 = best1 == INT32_MIN ? best1 : (best1 < 0 ? -best1 : best1);
    best.code2 = best2 == INT32_MIN ? best2 : (best2 < 0 ? -best2 : best2);
    return best;
}

// Puts the image of the current board under book symmetry k on the board.
void TransformBoard(int k) {
    int image[100];
    // The whole array is copied first so squares outside the 8 × 8 board keep their values after
    // the transform.
    for (int i = 0; i < 100; ++i) image[i] = pos.board[i];
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) image[book.symmetry_maps[k][SquareOf(r, c)]] = pos.board[SquareOf(r, c)];
    // Only pos.board is written here; nothing else in pos is touched.
    for (int i = 0; i < 100; ++i) pos.board[i] = image[i];
}

} // namespace

TEST_F(BookTest, CodesHaveTheirKnownValues) {
    struct Case {
        const char* moves;
        // The four first moves share one code because their positions are images of one another;
        // only their symmetry differs.
        int code1, code2, symmetry; // symmetry -1: not pinned
    } cases[] = {
        {"", 1367877565, 1384641267, -1}, {"d3", 1432552204, 801822288, 3},
        {"c4", 1432552204, 801822288, 7}, {"f5", 1432552204, 801822288, 5},
        {"e6", 1432552204, 801822288, 1}, {"c4c3", 1659994584, 1512627031, 4},
    };
    for (const Case& test : cases) {
        GoTo(test.moves);
        const Code code = CurrentCode();
        EXPECT_EQ(code.code1, test.code1) << test.moves;
        EXPECT_EQ(code.code2, test.code2) << test.moves;
        if (test.symmetry >= 0) {
            EXPECT_EQ(code.symmetry, test.symmetry) << test.moves;
        }
    }
}

TEST_F(BookTest, CodesMatchTheReferenceAndAgreeOverAllEightImages) {
    std::mt19937 random(7);
    for (int game = 0; game < 40; ++game) {
        // The game index gives the plies, 1 + game % 58, so the 40 games play 1 to 40 moves.
        RandomPosition(&random, 1 + game % 58);
        const Code reference = ReferenceCode(pos.board);
        const Code code = CurrentCode();
        EXPECT_EQ(code.code1, reference.code1);
        EXPECT_EQ(code.code2, reference.code2);
        // Engine and reference must also agree on the chosen image, not just on the two words.
        EXPECT_EQ(code.symmetry, reference.symmetry);
        int saved[100];
        for (int i = 0; i < 100; ++i) saved[i] = pos.board[i];
        for (int k = 0; k < 8; ++k) {
            TransformBoard(k);
            const Code image = CurrentCode();
            // Every image must give the same two words; its symmetry may differ and is not
            // checked.
            EXPECT_EQ(image.code1, code.code1) << "image " << k;
            EXPECT_EQ(image.code2, code.code2) << "image " << k;
            // The board is restored after each image so every k acts on the original board, not on
            // the previous image.
            for (int i = 0; i < 100; ++i) pos.board[i] = saved[i];
        }
    }
}

TEST_F(BookTest, InverseMapsBringAStoredSquareBackOntoEveryImage) {
    std::mt19937 random(11);
    for (int game = 0; game < 20; ++game) {
        RandomPosition(&random, 8 + game);
        int saved[100];
        for (int i = 0; i < 100; ++i) saved[i] = pos.board[i];
        const Code code = CurrentCode();
        // A square spread over the board by the game index: game 5 gives row 6 and column 1 + 15 %
        // 8 = 8.
        const int square = SquareOf(1 + game % 8, 1 + (game * 3) % 8);
        // The square as stored in the record, in the orientation of the position's own symmetry.
        const int stored = book.symmetry_maps[code.symmetry][square];
        for (int k = 0; k < 8; ++k) {
            TransformBoard(k);
            const Code image = CurrentCode();
            // On image k the inverse map of that image's symmetry must send the stored square to
            // where k sent the original square.
            EXPECT_EQ(book.inverse_maps[image.symmetry][stored], book.symmetry_maps[k][square])
                << "image " << k;
            for (int i = 0; i < 100; ++i) pos.board[i] = saved[i];
        }
    }
}

TEST_F(BookTest, SymmetryMapsSendSquaresAsTabled) {
    const int a2 = SquareOf(2, 1);
    const int expected[8] = {SquareOf(2, 1), SquareOf(2, 8), SquareOf(7, 8), SquareOf(7, 1),
                             SquareOf(1, 2), SquareOf(1, 7), SquareOf(8, 7), SquareOf(8, 2)};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(book.symmetry_maps[k][a2], expected[k]) << k;
        // Squares 0 and 19 map to 0 under every symmetry.
        EXPECT_EQ(book.symmetry_maps[k][0], 0);
        EXPECT_EQ(book.symmetry_maps[k][19], 0);
    }
    // For symmetries 5 and 7 the inverse map undoes the forward map.
    EXPECT_EQ(book.inverse_maps[5][book.symmetry_maps[5][a2]], a2);
    EXPECT_EQ(book.inverse_maps[7][book.symmetry_maps[7][a2]], a2);
}

TEST_F(BookTest, IndexFindsEveryPositionAfterGrowthAndWraps) {
    EXPECT_EQ(FindBookSlot(1, 2), -1); // no index yet
    EXPECT_EQ(FindBookPosition(1, 2), -1);

    ReserveBookPositions(10);
    // The index gets twice as many slots as the records reserved.
    ASSERT_EQ(book.book_index_size, 20);
    // Two codes that both start at the last slot: the second wraps to slot 0.
    const int a = AddBookPosition(19, 1, 0);
    const int b = AddBookPosition(39, 2, 0);
    EXPECT_EQ(FindBookSlot(19, 1), 19);
    EXPECT_EQ(FindBookSlot(39, 2), 0);
    EXPECT_EQ(FindBookPosition(39, 2), b);
    EXPECT_EQ(FindBookPosition(19, 1), a);
    // A lookup needs both words to match; the first word alone finds nothing.
    EXPECT_EQ(FindBookPosition(19, 2), -1); // same first word, other second word

    // The most negative word has no absolute value; its slot is taken as unsigned.
    const int c = AddBookPosition(INT32_MIN, 5, 0);
    EXPECT_EQ(FindBookPosition(INT32_MIN, 5), c);

    // Growing past 0.8 x the index doubles the records' worth of slots; everything is still found.
    for (int i = 0; i < 30000; ++i) AddBookPosition(1000 + 7 * i, i, 0);
    EXPECT_GE(book.book_position_capacity, book.book_position_count);
    EXPECT_EQ(book.book_index_size, 2 * book.book_position_capacity);
    // Records 0 to 2 are a, b and c, so the record added at loop step i has number 3 + i.
    for (int i = 0; i < 30000; i += 97) EXPECT_EQ(FindBookPosition(1000 + 7 * i, i), 3 + i);
    EXPECT_EQ(FindBookPosition(39, 2), b);

    ReserveBookPositions(100000);
    // Reserving beyond the current capacity rebuilds the index at twice the new capacity; earlier
    // records, the INT32_MIN one included, are still found.
    EXPECT_EQ(book.book_index_size, 200000);
    EXPECT_EQ(FindBookPosition(INT32_MIN, 5), c);
}

TEST_F(BookTest, NewRecordsAreUnsetAndNewCodesDropTheIndex) {
    const int n = AddBookPosition(5, 6, BOOK_FLAG_WHITE_MOVES);
    // A new record holds 9999 in every value and ALT_MOVE_NONE as its move.
    EXPECT_EQ(book.book_positions[n].black_value, 9999);
    EXPECT_EQ(book.book_positions[n].white_value, 9999);
    EXPECT_EQ(book.book_positions[n].alt_value, 9999);
    EXPECT_EQ(book.book_positions[n].alt_move, ALT_MOVE_NONE);
    EXPECT_EQ(book.book_positions[n].flags, BOOK_FLAG_WHITE_MOVES);

    DrawBookCodes();
    // Drawing the codes again leaves no index, so slot lookups fail until the next add.
    EXPECT_EQ(FindBookSlot(5, 6), -1);
    // Adding after the codes were drawn again builds the index first.
    const int m = AddBookPosition(7, 8, 0);
    EXPECT_EQ(FindBookPosition(7, 8), m);
    EXPECT_EQ(FindBookPosition(5, 6), n);

    ClearBookPositions();
    // Clearing the book removes the index along with the records.
    EXPECT_EQ(FindBookSlot(7, 8), -1);
}

TEST_F(BookTest, DepthBitsAndBonus) {
    const int n = AddBookPosition(1, 1, BOOK_FLAG_WLD | BOOK_FLAG_EXACT);
    SetBookDepth(n, 12);
    EXPECT_EQ(BookDepth(n), 12);
    // The depth is kept above the low ten flag bits, so setting it leaves the flag bits as they
    // were.
    EXPECT_EQ(book.book_positions[n].flags & 0x3FF, BOOK_FLAG_WLD | BOOK_FLAG_EXACT);
    ClearBookDepth(n);
    EXPECT_EQ(BookDepth(n), 0);
    EXPECT_EQ(book.book_positions[n].flags, BOOK_FLAG_WLD | BOOK_FLAG_EXACT);

    struct Case {
        int placed, low, high;
        double bonus;
        // Worked case: at placed 20 with high 32 there are 12 plies left; 12 × 0.5 × 128 = 768 =
        // 12 × 64, added for Black and subtracted for White. Before low the count starts from low,
        // 32 - 16 = 16.
        int side, value, expected;
    } cases[] = {
        {10, 16, 32, 0.5, SQ_BLACK, 100, 100 + 16 * 64}, // before low: counts from low
        {20, 16, 32, 0.5, SQ_BLACK, 100, 100 + 12 * 64}, // between: from placed_count
        {20, 16, 32, 0.5, SQ_WHITE, 100, 100 - 12 * 64},
        {33, 16, 32, 0.5, SQ_BLACK, 100, 100}, // past high: unchanged
        {32, 16, 32, 0.5, SQ_BLACK, 100, 100}, // at high: no plies left
        {20, 16, 32, 0.01, SQ_BLACK, 0, 15},   // floor(12 x 1.28)
        {20, 60, 60, 0.0, SQ_BLACK, 7, 7},     // the defaults
    };
    // The cases overwrite placed_count; it is restored so the fixture's start position stays
    // intact.
    const int saved = pos.placed_count;
    for (const Case& test : cases) {
        pos.placed_count = test.placed;
        SetDeviationBonus(test.low, test.high, test.bonus);
        EXPECT_EQ(AddDeviationBonus(test.value, test.side), test.expected)
            << test.placed << " " << test.bonus;
    }
    pos.placed_count = saved;
}

TEST_F(BookTest, ReservingBeyondTheLimitIsFatal) {
    // One position beyond BOOK_MAX_POSITIONS must stop the program with this message rather than
    // grow the arrays.
    EXPECT_FATAL(ReserveBookPositions(BOOK_MAX_POSITIONS + 1),
                 "Opening book cannot hold this many positions");
}
