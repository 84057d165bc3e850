// Merging solved positions: exact and win/loss/draw results into the position and the one after its
// principal move, conflicts with old results, and every kind of bad input with its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "othello/engine/book_build/book_merge.h"
#include "othello/engine/book_build/tests/book_build_fixture.h"
#include "othello/engine/tests/test_support.h"

using namespace book_build_fixture;
using book_fixture::Add;

namespace {

// An exact result sets both bits, a win/loss/draw result only BOOK_FLAG_WLD; the checks mask flags
// with this.
const int EXACT = BOOK_FLAG_EXACT | BOOK_FLAG_WLD;

// The script's line 3 for the position after a game text: 64 board characters, a blank, the side.
std::string ScriptBoard(const std::string& moves, char side) {
    // Plays the moves so pos holds that position, then reads it row by row: '*' Black, 'O' White,
    // '-' empty. The side sits at index 65 after a blank.
    RecordAfter(moves);
    std::string text;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) {
            const int cell = pos.board[SquareOf(r, c)];
            text += cell == SQ_BLACK ? '*' : cell == SQ_WHITE ? 'O' : '-';
        }
    return text + " " + side;
}

class BookMergeTest : public BookBuildTest {
protected:
    // Runs the merge of one block; returns the status and keeps the error text.
    int Merge(const std::string& script_board, const std::string& result, int blocks = 1) {
        std::string script, results;
        for (int i = 0; i < blocks; ++i) {
            script += "% block\n" + std::to_string(i) + "\n" + script_board + "\n\n";
            results += "% block\n" + std::to_string(i) + "\n" + result + "\n\n";
        }
        WriteText(script_path_, script);
        WriteText(result_path_, results);
        return MergeFiles();
    }
    int MergeFiles() {
        // The merge writes its report and errors into these temporary streams, which Contents
        // reads back and closes.
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        const int status = MergeSolvedPositions(script_path_.c_str(), result_path_.c_str(), out, err);
        out_ = Contents(out);
        err_ = Contents(err);
        return status;
    }
    static std::string Contents(FILE* file) {
        // The merge leaves the stream at its end, so reading starts only after a rewind.
        std::rewind(file);
        std::string text;
        for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(file);
        return text;
    }
    void TearDown() override {
        std::remove(script_path_.c_str());
        std::remove(result_path_.c_str());
        BookBuildTest::TearDown();
    }
    std::string script_path_ = TemporaryPath("merge.script");
    std::string result_path_ = TemporaryPath("merge.result");
    std::string out_, err_;
};

} // namespace

TEST_F(BookMergeTest, ExactResultGoesIntoThePositionAndANewChild) {
    const int p = Add("f5d6", 0, 100, 120); // Black to move
    // "36 - 28" is an 8-disc win, stored as 30000 + 8 = 30008; c3 is the principal move that leads
    // to the new child.
    ASSERT_EQ(Merge(ScriptBoard("f5d6", '*'), "36 - 28 c3 d3 c4"), 0);
    EXPECT_EQ(book.book_positions[p].black_value, 30008);
    EXPECT_EQ(book.book_positions[p].white_value, 30008);
    EXPECT_EQ(book.book_positions[p].flags & EXACT, EXACT);
    // The record after c3 is created with White to move and marked learned.
    const int child = RecordAfter("f5d6c3");
    ASSERT_GE(child, 0);
    EXPECT_EQ(book.book_positions[child].black_value, 30008);
    EXPECT_EQ(book.book_positions[child].flags & (EXACT | BOOK_FLAG_LEARNED | 3),
              EXACT | BOOK_FLAG_LEARNED | BOOK_FLAG_WHITE_MOVES);
    EXPECT_NE(out_.find("1 positions merged with the book"), std::string::npos);
    EXPECT_NE(out_.find("1 positions had optimal moves leading to new positions"), std::string::npos);
    // One block is four lines.
    EXPECT_NE(out_.find("4 lines read"), std::string::npos);
}

TEST_F(BookMergeTest, ResultsAgainstOldOnes) {
    struct Case {
        const char* name;
        int old_value, old_flags;
        const char* result;
        int value, flags;
        const char* report; // on err, "" for none
    };
    const Case cases[] = {
        {"a draw where a win was solved: conflict, exact flag lost", 30006, EXACT, "Draw C3", 0,
         BOOK_FLAG_WLD, "Line 3: New WLD score 0 conflicts with old score 30006"},
        {"a win where a win was solved exactly: kept", 30006, EXACT, "Black win c3", 30006, EXACT, ""},
        {"a win where a win was solved WLD: taken", 30010, BOOK_FLAG_WLD, "Black win c3", 30002,
         BOOK_FLAG_WLD, ""},
        {"another exact result: conflict", 30006, EXACT, "33 - 31 c3", 30002, EXACT,
         "Line 3: New exact score 30002 conflicts with old score 30006"},
        {"an unsolved position takes a loss", 500, 0, "White win c3", -30002, BOOK_FLAG_WLD, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty book with only the opening positions, so no earlier
        // case's result remains.
        ClearBookPositions();
        InitOpeningBook();
        const int p = Add("f5d6", c.old_flags, c.old_value, c.old_value);
        ASSERT_EQ(Merge(ScriptBoard("f5d6", 'X'), c.result), 0) << err_;
        EXPECT_EQ(book.book_positions[p].black_value, c.value);
        EXPECT_EQ(book.book_positions[p].flags & EXACT, c.flags);
        // An empty report means nothing may be written to err.
        if (*c.report == '\0')
            EXPECT_EQ(err_, "");
        else
            EXPECT_NE(err_.find(c.report), std::string::npos) << err_;
    }
}

TEST_F(BookMergeTest, BadInputEndsWithStatusOne) {
    Add("f5d6", 0, 100, 100);
    const std::string good = ScriptBoard("f5d6", '*');
    struct Case {
        const char* name;
        std::string board, result;
        const char* report;
    };
    const Case cases[] = {
        {"position not in the book", ScriptBoard("f5f6", '*'), "Draw c3",
         "Position on line 3 not found in book"},
        {"bad board character", "#" + good.substr(1), "Draw c3", "Bad character '#' in board on line 3"},
        {"short board", good.substr(0, 40), "Draw c3", "Bad character"},
        {"bad side", good.substr(0, 65) + "?", "Draw c3", "Bad side to move '?' in board on line 3"},
        {"no side", good.substr(0, 64), "Draw c3", "Bad side to move"},
        {"illegal principal move", good, "Black win a1", "Line 3: The PV move 'a1' is invalid"},
        {"principal move not a square", good, "Black win z9", "The PV move 'z9' is invalid"},
        {"no principal move", good, "Draw", "Bad result"},
        {"disc counts above 64", good, "40 - 30 c3", "Bad result"},
        {"not a result", good, "Maybe c3", "Bad result"},
        {"empty centre", good.substr(0, 27) + "-" + good.substr(28), "Draw c3", "empty centre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Merge(c.board, c.result), 1);
        EXPECT_NE(err_.find(c.report), std::string::npos) << err_;
    }
    // Files that differ outside the result lines, a missing file.
    WriteText(script_path_, "a\nb\n" + good + "\n");
    WriteText(result_path_, "a\nc\nDraw c3\n");
    EXPECT_EQ(MergeFiles(), 1);
    EXPECT_NE(err_.find("differ unexpectedly on line 2"), std::string::npos);
    std::remove(result_path_.c_str());
    EXPECT_EQ(MergeFiles(), 1);
    EXPECT_NE(err_.find("Can't open"), std::string::npos);
    // Files of different lengths are merged as far as both go, with a warning.
    WriteText(script_path_, "a\nb\n" + good + "\nd\ne\n");
    WriteText(result_path_, "a\nb\n36 - 28 c3\nd\n");
    EXPECT_EQ(MergeFiles(), 0);
    EXPECT_NE(out_.find("don't have the same number of lines"), std::string::npos);
}
