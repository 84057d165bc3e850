// Engine texts: the exact formats of assessments and the status-line helpers as tables of cases, the
// bounds of every buffer, the flush schedule on a settable clock, and the trace pictures.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "othello/engine/tests/fake_clock.h"

namespace {

// book and brief as the cases give them, 0 or 1.
std::string Text(int category, int outcome, int score, double certainty, int book, int brief) {
    Assessment a;
    MakeAssessment(&a, category, outcome, score, certainty, 0,
                   book ? BookBased::FROM_BOOK : BookBased::NOT_FROM_BOOK);
    // AssessmentText returns a buffer from CheckedAlloc that the caller owns. It is copied into a
    // std::string and released with free before any comparison, so no case leaks it.
    char* text = AssessmentText(a, brief ? TextForm::BRIEF_TEXT : TextForm::FULL_TEXT);
    std::string result = text;
    free(text);
    return result;
}

// Everything a FILE received, read back.
std::string Contents(FILE* file) {
    std::string out;
    // tmpfile opens the file for update, and going from writing to reading needs a positioning
    // call. rewind gives that call and starts the read at the first byte, so the result is
    // everything written to the file.
    rewind(file);
    int c;
    while ((c = fgetc(file)) != EOF) out.push_back(static_cast<char>(c));
    return out;
}

TEST(TextAssessmentTextTest, Formats) {
    struct Case {
        int category, outcome, score;
        double certainty;
        int book, brief;
        const char* expected;
    };
    // Scores are in 128ths of a disc. Exact 512 gives 512 >> 8 = 2 on each side of 32, so 34-30,
    // and briefly 512 >> 7 = +4. The shift rounds toward minus infinity, so -200 (that is -1.5625)
    // gives -2. Midgame -28999 prints -28999 / 128 = -226.55, while ±29000 prints a bare Win or
    // Loss.
    const Case cases[] = {
        {CAT_EXACT, OUTCOME_WIN, 512, 0.0, 0, 0, "Win by 34-30"},
        {CAT_EXACT, OUTCOME_LOSS, -512, 0.0, 0, 0, "Loss by 30-34"},
        {CAT_EXACT, OUTCOME_DRAW, 0, 0.0, 0, 0, "Draw"},
        {CAT_EXACT, OUTCOME_WIN, 512, 0.0, 0, 1, "+4"},
        {CAT_EXACT, OUTCOME_LOSS, -200, 0.0, 0, 1, "-2"}, // rounds down
        {CAT_EXACT, OUTCOME_DRAW, 0, 0.0, 0, 1, "+0"},
        {CAT_EXACT, OUTCOME_WIN, 8192, 0.0, 1, 0, "Win by 64-0 (book)"},
        {CAT_MIDGAME, OUTCOME_OPEN, 29000, 0.0, 0, 0, "Win"},
        {CAT_MIDGAME, OUTCOME_OPEN, -29000, 0.0, 0, 1, "Loss"},
        {CAT_MIDGAME, OUTCOME_OPEN, -28999, 0.0, 0, 0, "-226.55 discs"},
        {CAT_MIDGAME, OUTCOME_OPEN, 0, 0.0, 0, 0, "+0.00 discs"},
        {CAT_MIDGAME, OUTCOME_OPEN, 0, 0.0, 0, 1, "+0.00"},
        {CAT_MIDGAME, OUTCOME_OPEN, 256, 0.0, 1, 0, "+2.00 discs (book)"},
        {CAT_MIDGAME, OUTCOME_OPEN, -1, 0.0, 0, 1, "-0.01"},
        {CAT_WLD, OUTCOME_WIN, 128, 0.0, 0, 0, "Win"},
        {CAT_WLD, OUTCOME_WIN, 640, 0.0, 0, 0, "Win by at least 34-30"},
        {CAT_WLD, OUTCOME_WIN, 640, 0.0, 0, 1, "Win"},
        {CAT_WLD, OUTCOME_DRAW, 0, 0.0, 0, 0, "Draw"},
        {CAT_WLD, OUTCOME_LOSS, -128, 0.0, 0, 0, "Loss"},
        {CAT_WLD, OUTCOME_LOSS, -640, 0.0, 0, 0, "Loss by at least 30-34"},
        {CAT_WLD, OUTCOME_LOSS, -640, 0.0, 0, 1, "Loss"},
        {CAT_WLD, OUTCOME_OPEN, 0, 0.0, 0, 0, "???"},
        {CAT_WLD, OUTCOME_OPEN, 0, 0.0, 0, 1, "???"},
        {CAT_WLD, 9, 0, 0.0, 0, 1, ""},
        {CAT_WLD, OUTCOME_LOSS, -640, 0.0, 1, 0, "Loss by at least 30-34 (book)"},
        {CAT_SELECTIVE, OUTCOME_WIN, 768, 0.954, 0, 1, "+6 @ 95%"},
        {CAT_SELECTIVE, OUTCOME_WIN, 128, 0.954, 0, 0, "Win @ 95%"},
        {CAT_SELECTIVE, OUTCOME_OPEN, 0, 0.954, 0, 0, "?? @ 95%"},
        {CAT_SELECTIVE, OUTCOME_DRAW, 0, 0.383, 0, 0, "Draw @ 38%"},
        {CAT_SELECTIVE, OUTCOME_LOSS, -128, 0.729, 0, 1, "Loss @ 72%"},
        {CAT_SELECTIVE, OUTCOME_LOSS, -384, 1.0, 0, 0, "-3 @ 100%"},
        {CAT_SELECTIVE, -1, 0, 0.5, 0, 0, ""},
        {CAT_FORCED, OUTCOME_OPEN, 0, 0.0, 0, 1, "-"},
        {CAT_FORCED, OUTCOME_OPEN, 0, 0.0, 0, 0, "forced"},
        {CAT_PASS, OUTCOME_OPEN, 0, 0.0, 0, 1, "-"},
        {CAT_PASS, OUTCOME_OPEN, 0, 0.0, 0, 0, "pass"},
        {CAT_FIXED, OUTCOME_OPEN, 500, 0.0, 0, 0, ""},
        {CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 1, 1, " (book)"},
        {CAT_INTERRUPTED, OUTCOME_OPEN, 0, 0.0, 0, 0, "incomplete"},
        {CAT_UNSET, OUTCOME_OPEN, 0, 0.0, 0, 1, "--"},
        {99, OUTCOME_OPEN, 0, 0.0, 0, 0, ""},
    };
    // A WLD score of exactly ±128 would have a half-margin of 0, so it prints a bare Win or Loss.
    // Selective certainties are floored, so 0.729 shows 72%. Unknown outcomes (9, -1), CAT_FIXED
    // and category 99 give an empty text that only the book suffix can extend. The streamed fields
    // name the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.category, c.outcome, c.score, c.certainty, c.book, c.brief), c.expected)
            << "category " << c.category << " outcome " << c.outcome << " score " << c.score;
}

// Scores no search produces still give a terminated text inside the 32-byte buffer.
TEST(TextAssessmentTextTest, ExtremeValuesStayInsideTheBuffer) {
    // INT_MIN has no positive int counterpart. -28999 * 128 is far below -29000, so midgame prints
    // Loss while exact and WLD print margins of thousands of discs.
    const int scores[] = {INT_MIN, INT_MAX, -28999 * 128};
    const int categories[] = {CAT_MIDGAME, CAT_EXACT, CAT_WLD, CAT_SELECTIVE};
    for (int category : categories) {
        for (int score : scores) {
            for (int outcome = OUTCOME_WIN; outcome <= OUTCOME_OPEN; outcome++) {
                // Certainty 1e300 exercises the clamp to 1000%, and book = 1 adds the suffix to
                // every text.
                std::string text = Text(category, outcome, score, 1e300, 1, 0);
                EXPECT_LT(text.size(), static_cast<size_t>(ASSESSMENT_TEXT_SIZE));
            }
        }
    }
    // Traced: h_abs = 2147483648 >> 8 = 8388608, so 32 - 8388608 = -8388576 and 32 + 8388608 =
    // 8388640. Doing the negation in long long keeps INT_MIN exact.
    EXPECT_EQ(Text(CAT_EXACT, OUTCOME_LOSS, INT_MIN, 0.0, 0, 0), "Loss by -8388576-8388640");
}

class TextStatusLineTest : public ::testing::Test {
protected:
    // The lines live in the global texts and are shared across tests, so each test starts from
    // cleared state.
    void SetUp() override {
        ClearStatusLine();
        ClearProgressLine();
        ClearPv();
    }
    // Runs one helper on an empty status line, so the result is exactly what that helper appended.
    std::string Appended(void (*append)()) {
        ClearStatusLine();
        append();
        return texts.status_line;
    }
};

TEST_F(TextStatusLineTest, HelperFormats) {
    struct Case {
        void (*append)();
        const char* expected;
    };
    // Times below 10000 s keep one decimal. Up to INT_MAX they are rounded up to whole seconds
    // (12345.2 gives 12346), and beyond that %6.0f prints the ceiling. Node counts change unit at
    // 1e8, 1e10 and 1e13, so 123456789 is 123456.789 thousand, printed 123457k.
    const Case cases[] = {
        {[] { AppendTimeText(12.34); }, "  12.3 s  "},
        {[] { AppendTimeText(0.0); }, "   0.0 s  "},
        {[] { AppendTimeText(9999.94); }, "9999.9 s  "},
        {[] { AppendTimeText(12345.2); }, " 12346 s  "},
        {[] { AppendTimeText(1e12); }, "1000000000000 s  "},
        {[] { AppendNodeCountText(123456789.0); }, " 123457k  "},
        {[] { AppendNodeCountText(99999999.0); }, "99999999  "},
        {[] { AppendNodeCountText(0.0); }, "       0  "},
        {[] { AppendNodeCountText(15000000000.0); }, "  15000M  "},
        {[] { AppendNodeCountText(20000000000000.0); }, "  20000G  "},
    };
    for (const Case& c : cases) EXPECT_EQ(Appended(c.append), c.expected);
}

TEST_F(TextStatusLineTest, PvTextShowsAtMostFiveMovesOfTheLine) {
    const int line[] = {56, 64, 33, 43, 34, 65, 12};
    SetPv(line, 2);
    ClearStatusLine();
    AppendPvText(search_state.pv[0], 3); // the third position is beyond the line: blanks
    EXPECT_STREQ(texts.status_line, "f5 d6     ");
    SetPv(line, 7);
    ClearStatusLine();
    // A count of 7 is capped at five moves, and the closing blank follows the last move's own
    // blank.
    AppendPvText(search_state.pv[0], 7);
    EXPECT_STREQ(texts.status_line, "f5 d6 c3 c4 d3  ");
    ClearStatusLine();
    // A count of 0 shows no move, only the closing blank.
    AppendPvText(search_state.pv[0], 0);
    EXPECT_STREQ(texts.status_line, " ");
    // -1, 0, 19 and 90 each fail MoveText's range check (below 11, column 0, column 9, above 88),
    // so each prints as --.
    const int odd[] = {-1, 0, 19, 90};
    SetPv(odd, 4);
    ClearStatusLine();
    AppendPvText(search_state.pv[0], 4);
    EXPECT_STREQ(texts.status_line, "-- -- -- --  ");
}

TEST_F(TextStatusLineTest, LongTextIsCutAtTheLastCharacter) {
    const std::string long_text(300, 'x');
    // The line holds 255 characters plus its terminator. Of the 300 requested, only 255 are
    // appended and reported.
    EXPECT_EQ(StatusPrintf("%s", long_text.c_str()), 255);
    EXPECT_EQ(std::strlen(texts.status_line), 255u);
    EXPECT_EQ(texts.status_length, 255);
    // A full line takes nothing more and reports 0, leaving the length at 255.
    EXPECT_EQ(StatusPrintf("more"), 0);
    EXPECT_EQ(std::strlen(texts.status_line), 255u);
    // progress_line has the same bound, even when 600 characters are requested.
    EXPECT_EQ(ProgressPrintf("%s%s", long_text.c_str(), long_text.c_str()), 255);
    EXPECT_EQ(std::strlen(texts.progress_line), 255u);
    ClearStatusLine();
    // %2d pads 7 to " 7", so the first append is four characters and the length sums both appends
    // to 6.
    EXPECT_EQ(StatusPrintf("%2d  ", 7), 4);
    EXPECT_EQ(StatusPrintf("%s", "ab"), 2);
    EXPECT_EQ(texts.status_length, 6);
    EXPECT_STREQ(texts.status_line, " 7  ab");
}

TEST_F(TextStatusLineTest, FlushWritesPendingTextToFilesButNeverToTheConsole) {
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    StatusPrintf("%s", "first");
    // status_length is non-zero, so the if-new rule writes the line, copies it to the last status
    // line and resets the length.
    FlushStatusLine(file, FlushRule::FLUSH_IF_NEW);
    EXPECT_STREQ(LastStatusLine(), "first");
    EXPECT_EQ(texts.status_length, 0);
    EXPECT_STREQ(texts.status_line, "first");       // the text stays until the next clear
    FlushStatusLine(file, FlushRule::FLUSH_IF_NEW); // nothing new: nothing written
    FlushStatusLine(file, FlushRule::FLUSH_ALWAYS); // forced: written again
    ClearStatusLine();
    FlushStatusLine(file, FlushRule::FLUSH_ALWAYS); // an empty line is never written
    ProgressPrintf("[%d,%d]:", -2, 3);
    // progress_length is non-zero, so the line is written and its pending flag cleared.
    FlushProgressLine(file);
    EXPECT_EQ(texts.progress_pending, 0);
    // Two status writes and one progress write, each ended by a newline.
    EXPECT_EQ(Contents(file), "first\nfirst\n[-2,3]:\n");
    fclose(file);

    // Given stdout, every print and flush function skips writing, which the empty capture checks.
    testing::internal::CaptureStdout();
    StatusPrintf("%s", "second");
    FlushStatusLine(stdout, FlushRule::FLUSH_ALWAYS);
    FlushProgressLine(stdout);
    PrintMove(stdout, 34);
    // A one-move completed line, so PrintPV has something it could print.
    search_state.completed_pv[0] = 34;
    search_state.completed_pv_length = 1;
    PrintPV(stdout);
    PrintBoard(stdout, pos.board, SQ_BLACK, PanelPart::PART_SHOWN, PanelPart::PART_SHOWN,
               PanelPart::PART_SHOWN);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(LastStatusLine(), "second"); // a console flush still keeps the line
}

// Flushes come no earlier than 1, 2, 4, 7, 12, 20 seconds after the reset (Fibonacci intervals), also
// when the tick count wraps on the way.
TEST_F(TextStatusLineTest, TimedFlushScheduleFollowsFibonacciIntervals) {
    // The second start leaves 6500 ticks before the 32-bit wrap, so the run of more than 21 s
    // crosses it. Both starts must give the same schedule.
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 6500u}) {
        FakeClock clock(start);
        ResetClock();
        clock.Advance(250);
        // The reset comes 250 ticks after ResetClock, and flush times are measured from reset_at,
        // not from ResetClock.
        ResetTimedOutput();
        const double reset_at = texts.last_flush_time;
        std::vector<int> flushes_ms;
        for (int ms = 100; ms <= 21000; ms += 100) {
            clock.Advance(100);
            // Appending at each step keeps status_length non-zero, so each timed flush finds new
            // text and must leave the length at 0.
            StatusPrintf(".");
            const double before = texts.last_flush_time;
            FlushTimedOutput();
            // A flush shows as a change in last_flush_time. Between flushes, FlushTimedOutput
            // returns early and leaves it unchanged.
            if (texts.last_flush_time != before) {
                flushes_ms.push_back(ms);
                EXPECT_EQ(texts.status_pending, 0);
                EXPECT_EQ(texts.status_length, 0);
            }
        }
        // The interval starts at 1 with 0 before it, and each next interval is their sum: 1, 1, 2,
        // 3, 5, 8. So flushes land 1, 2, 4, 7, 12 and 20 s after the reset, leaving an interval of
        // 13 with 8 before it.
        EXPECT_EQ(flushes_ms, (std::vector<int>{1000, 2000, 4000, 7000, 12000, 20000})) << "start " << start;
        EXPECT_DOUBLE_EQ(texts.last_flush_time - reset_at, 20.0);
        EXPECT_DOUBLE_EQ(texts.flush_interval, 13.0);
        EXPECT_DOUBLE_EQ(texts.previous_flush_interval, 8.0);
    }
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 10 x 10 array indexed 10 * row + column. Rows 0 and 9 and columns 0 and 9 are border,
        // so only 11..88 with columns 1..8 are playing squares.
        for (int i = 0; i < 100; i++)
            cells[i] = (i < 11 || i > 88 || i % 10 == 0 || i % 10 == 9) ? SQ_BORDER : SQ_EMPTY;
        cells[44] = cells[55] = SQ_WHITE;
        cells[45] = cells[54] = SQ_BLACK;
        // Names, clocks, evaluations and the record are global, so each is reset to keep one
        // test's panel out of the next.
        SetPlayerNames(nullptr, nullptr);
        SetClocks(0, 0);
        SetEvaluations(0.0, 0.0);
        SetGameRecordLength(0);
        for (int i = 0; i < GAME_RECORD_SIZE; i++)
            game_record.game_record_black[i] = game_record.game_record_white[i] = -1;
        file = tmpfile();
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override {
        fclose(file);
        SetPlayerNames(nullptr, nullptr);
    }
    // Splits the file on newlines. Empty lines are kept, and so is a final line without a newline.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::string text = Contents(file), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    int cells[100];
    FILE* file = nullptr;
};

// One board row before its side panel: row number, the eight cells, six blanks.
std::string Row(int row, const char* cells15 = "               ") {
    // Matches PrintBoard's row prefix: six blanks, the row number, two blanks, 15 cell characters
    // (the last cell's blank is cut), then six blanks before the panel.
    return "      " + std::to_string(row) + "  " + cells15 + "      ";
}
const char* const ROW4 = "      O *      ";
const char* const ROW5 = "      * O      ";

// A side panel padded to the record column.
std::string Panel(const std::string& panel) {
    // PrintBoard pads each panel to 22 characters past its start before the record column. The
    // panel given here must be no longer than 22.
    return panel + std::string(22 - panel.size(), ' ');
}

TEST_F(TextTest, PlainBoard) {
    // With every part hidden, rows 1-3 carry Black's panel and rows 5-7 White's. Black to move
    // shows " (*)", and White's disc row starts with six blanks in place of an evaluation.
    PrintBoard(file, cells, SQ_BLACK, PanelPart::PART_HIDDEN, PanelPart::PART_HIDDEN, PanelPart::PART_HIDDEN);
    const std::vector<std::string> expected = {
        "",     "         a b c d e f g h",  "",           Row(1) + "Black    ",
        Row(2), Row(3) + " (*)     2 discs", Row(4, ROW4), Row(5, ROW5) + "White    ",
        Row(6), Row(7) + "         2 discs", Row(8),       "",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(TextTest, BoardWithPanelAndRecord) {
    SetPlayerNames("Ann", "Bob");
    SetClocks(125, 3600);
    SetEvaluations(0.5, -2.25);
    // Length 2 with White to move puts pairs 1 to 3 on rows 1 to 3. Pair 3 is one past the record,
    // so only Black's move shows in it.
    SetGameRecordLength(2);
    game_record.game_record_black[0] = 56;
    game_record.game_record_white[0] = 64;
    game_record.game_record_black[1] = 33;
    // This -1 appears as the pass mark "- " in the expected second row.
    game_record.game_record_white[1] = -1;
    game_record.game_record_black[2] = 34;
    PrintBoard(file, cells, SQ_WHITE, PanelPart::PART_SHOWN, PanelPart::PART_SHOWN, PanelPart::PART_SHOWN);
    // Clocks of 125 and 3600 s print as 02:05 and 60:00, with minutes not folded into hours.
    // Black's 0.5 lies in 0..1 and prints unsigned. White to move shows " (O)" instead of an
    // evaluation. Rows 4 and 8 have no panel but still get 22 blanks.
    const std::vector<std::string> expected = {
        "",
        "         a b c d e f g h",
        "",
        Row(1) + Panel("Black    Ann") + " 1. f5  d6",
        Row(2) + Panel("         02:05") + " 2. c3  - ",
        Row(3) + Panel("0.50     2 discs") + " 3. d3  ", // Black has moved in pair 3
        Row(4, ROW4) + Panel(""),
        Row(5, ROW5) + Panel("White    Bob"),
        Row(6) + Panel("         60:00"),
        Row(7) + Panel(" (O)     2 discs"),
        Row(8) + Panel(""),
        "",
    };
    EXPECT_EQ(Lines(), expected);
    // Black to move shows White's evaluation, signed when outside 0..1.
    fclose(file);
    // Lines reads the whole file, so a fresh file keeps the earlier board out.
    file = tmpfile();
    SetGameRecordLength(0);
    PrintBoard(file, cells, SQ_BLACK, PanelPart::PART_HIDDEN, PanelPart::PART_HIDDEN, PanelPart::PART_SHOWN);
    // Index 9 is row 7, after the blank line, the letters and another blank line. -2.25 prints as
    // "-2.25 ".
    EXPECT_EQ(Lines()[9], Row(7) + "-2.25    2 discs");
    // A record length out of range is held to the record's size.
    SetGameRecordLength(1000);
    EXPECT_EQ(texts.game_record_length, GAME_RECORD_SIZE);
    SetGameRecordLength(-3);
    EXPECT_EQ(texts.game_record_length, 0);
}

TEST_F(TextTest, RecordAtTheLastPairStaysInsideTheRecord) {
    SetGameRecordLength(GAME_RECORD_SIZE);
    PrintBoard(file, cells, SQ_WHITE, PanelPart::PART_SHOWN, PanelPart::PART_HIDDEN,
               PanelPart::PART_HIDDEN); // asks for pair 61 on the last row
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_NE(lines[3].find("54. "), std::string::npos);
    EXPECT_NE(lines[9].find("60. "), std::string::npos);
    EXPECT_EQ(lines[10].find("61."), std::string::npos);
}

TEST_F(TextTest, PrincipalVariationWrapsEveryTwentyFiveMoves) {
    search_state.completed_pv_length = 0;
    PrintPV(file); // empty: nothing
    // Moves 11..18 cycle through one row. Setting move 1 to a pass makes it print as --.
    for (int i = 0; i < 27; i++) search_state.completed_pv[i] = 11 + i % 8;
    search_state.completed_pv[1] = PASS_MOVE;
    search_state.completed_pv_length = 27;
    PrintPV(file);
    std::string expected = "PV: a1 --";
    for (int i = 2; i < 27; i++) {
        // After every 25th move a newline and four blanks start the next line, placing it under
        // the moves that follow "PV: ".
        expected += i == 25 ? "\n    " : " ";
        expected += std::string(1, static_cast<char>('a' + i % 8)) + "1";
    }
    expected += "\n";
    EXPECT_EQ(Contents(file), expected);
}

TEST_F(TextTest, MoveTexts) {
    struct Case {
        int move;
        const char* expected;
    };
    // 19 has column 9 and 90 is above 88, so both print --, as do -1 and 0.
    const Case cases[] = {{11, "a1"}, {88, "h8"}, {43, "c4"}, {-1, "--"}, {0, "--"}, {19, "--"}, {90, "--"}};
    for (const Case& c : cases) {
        char text[3];
        MoveText(c.move, text);
        EXPECT_STREQ(text, c.expected);
    }
    // PrintMove writes no separator, so the two texts run together.
    PrintMove(file, 43);
    PrintMove(file, PASS_MOVE);
    EXPECT_EQ(Contents(file), "c4--");
}

TEST_F(TextTest, PlayerNamesAreCopies) {
    char name[] = "Carol";
    SetPlayerNames(name, "Dave");
    // Changing the caller's array after the call must not reach the stored name.
    name[0] = 'X';
    EXPECT_STREQ(texts.black_name, "Carol");
    SetPlayerNames(texts.black_name, texts.white_name); // passing the current copies back in
    EXPECT_STREQ(texts.black_name, "Carol");
    EXPECT_STREQ(texts.white_name, "Dave");
}

} // namespace
