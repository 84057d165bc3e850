// The position-file reader on good files and on every way a file can be bad.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "othello/engine/core/board.h"
#include "othello/engine/core/position_file.h"

namespace {

// Each test writes its own file: CTest runs the tests of this file side by side.
std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path =
        testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

struct Read {
    int code;
    int cells[100];
    int side = -1;
    char bad = 0;
    int squares = -1;
};

Read ReadBytes(const std::string& bytes) {
    Read r;
    r.code = ReadPositionFile(WriteFile("position.txt", bytes).c_str(), r.cells, &r.side, &r.bad, &r.squares);
    return r;
}

TEST(PositionFileTest, ReadsSquaresInOrderAndTheSideToMove) {
    // a1 'X', b1 '*', c1 'O', d1 '0', e1 '-', f1 '.', g1 'x' (lower case is no disc), h1 'o'.
    std::string squares = "X*O0-.xo" + std::string(19, '-') + "OX------XO" + std::string(27, '-');
    ASSERT_EQ(squares.size(), 64u);
    squares[63] = 'X'; // h8
    const Read r = ReadBytes(squares + "\nW\n");
    ASSERT_EQ(r.code, POSITION_FILE_OK);
    EXPECT_EQ(r.side, SQ_WHITE);
    const int expected_row1[8] = {SQ_BLACK, SQ_BLACK, SQ_WHITE, SQ_WHITE,
                                  SQ_EMPTY, SQ_EMPTY, SQ_EMPTY, SQ_EMPTY};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(r.cells[11 + c], expected_row1[c]) << c;
    EXPECT_EQ(r.cells[44], SQ_WHITE);
    EXPECT_EQ(r.cells[45], SQ_BLACK);
    EXPECT_EQ(r.cells[54], SQ_BLACK);
    EXPECT_EQ(r.cells[55], SQ_WHITE);
    EXPECT_EQ(r.cells[88], SQ_BLACK);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.cells[i], SQ_BORDER);
        EXPECT_EQ(r.cells[90 + i], SQ_BORDER);
        EXPECT_EQ(r.cells[10 * i], SQ_BORDER);
        EXPECT_EQ(r.cells[10 * i + 9], SQ_BORDER);
    }
    EXPECT_EQ(CheckPositionForEngine(r.cells), POSITION_FILE_OK);
}

TEST(PositionFileTest, LineLengthsAndLineEnds) {
    const std::string start = std::string(27, '-') + "OX------XO" + std::string(27, '-');
    // A long first line (comments after the squares) does not spill into the side line.
    Read r = ReadBytes(start + std::string(100, 'X') + "\r\nB\r\n");
    ASSERT_EQ(r.code, POSITION_FILE_OK);
    EXPECT_EQ(r.side, SQ_BLACK);
    EXPECT_EQ(r.cells[88], SQ_EMPTY);
    EXPECT_EQ(r.squares, 64);
    // A short first line leaves the rest empty (the engine's check blames the line when it ends before e5,
    // the last centre square); a side line without newline is enough.
    r = ReadBytes("XO\nB");
    ASSERT_EQ(r.code, POSITION_FILE_OK);
    EXPECT_EQ(r.cells[11], SQ_BLACK);
    EXPECT_EQ(r.cells[12], SQ_WHITE);
    for (int square = 13; square <= 88; ++square) {
        if (square % 10 >= 1 && square % 10 <= 8) {
            EXPECT_EQ(r.cells[square], SQ_EMPTY) << square;
        }
    }
    EXPECT_EQ(r.squares, 2);
    EXPECT_EQ(CheckPositionForEngine(r.cells, r.squares), POSITION_FILE_SHORT_LINE);
    r = ReadBytes(start.substr(0, 36) + "\nB\n");
    EXPECT_EQ(CheckPositionForEngine(r.cells, r.squares), POSITION_FILE_SHORT_LINE);
    r = ReadBytes(start.substr(0, 37) + "\nB\n");
    EXPECT_EQ(CheckPositionForEngine(r.cells, r.squares), POSITION_FILE_OK);
    r = ReadBytes(std::string(36, '-') + "-\nB\n");
    EXPECT_EQ(CheckPositionForEngine(r.cells, r.squares), POSITION_FILE_CENTRE_EMPTY);
    // NUL bytes and binary junk on the square line are empty squares.
    r = ReadBytes(std::string("X\0\xff", 3) + start.substr(3) + "\nW\n");
    ASSERT_EQ(r.code, POSITION_FILE_OK);
    EXPECT_EQ(r.cells[11], SQ_BLACK);
    EXPECT_EQ(r.cells[12], SQ_EMPTY);
    EXPECT_EQ(r.cells[13], SQ_EMPTY);
    // A UTF-8 byte-order mark before the squares is skipped; only a whole mark at the very start is one.
    const struct {
        const char* name;
        std::string prefix;
        int a1;
    } marks[] = {
        {"mark", "\xEF\xBB\xBF", SQ_EMPTY},
        {"mark then disc", "\xEF\xBB\xBFX", SQ_BLACK},
        {"part of a mark", "\xEF\xBB", SQ_EMPTY},
    };
    for (const auto& row : marks) {
        r = ReadBytes(row.prefix + start.substr(row.a1 == SQ_BLACK ? 1 : 0) + "\nW\n");
        ASSERT_EQ(r.code, POSITION_FILE_OK) << row.name;
        EXPECT_EQ(r.side, SQ_WHITE) << row.name;
        EXPECT_EQ(r.cells[11], row.a1) << row.name;
        const int shift = row.name == std::string("part of a mark") ? 2 : 0;
        EXPECT_EQ(r.cells[44 + shift], SQ_WHITE) << row.name;
        EXPECT_EQ(r.cells[45 + shift], SQ_BLACK) << row.name;
    }
}

TEST(PositionFileTest, BadFiles) {
    Read r;
    EXPECT_EQ(ReadPositionFile((testing::TempDir() + "no-such-position").c_str(), r.cells, &r.side, &r.bad),
              POSITION_FILE_CANNOT_OPEN);
    EXPECT_EQ(ReadPositionFile(testing::TempDir().c_str(), r.cells, &r.side, &r.bad),
              POSITION_FILE_CANNOT_READ);
    EXPECT_EQ(ReadBytes("").code, POSITION_FILE_NO_SIDE);
    EXPECT_EQ(ReadBytes("XXXX").code, POSITION_FILE_NO_SIDE);
    EXPECT_EQ(ReadBytes("XXXX\n").code, POSITION_FILE_NO_SIDE);
    r = ReadBytes("XXXX\nb\n");
    EXPECT_EQ(r.code, POSITION_FILE_BAD_SIDE);
    EXPECT_EQ(r.bad, 'b');
    r = ReadBytes("XXXX\n\nB\n");
    EXPECT_EQ(r.code, POSITION_FILE_BAD_SIDE);
    EXPECT_EQ(r.bad, '\n');
    EXPECT_STRNE(PositionFileErrorText(POSITION_FILE_BAD_SIDE), PositionFileErrorText(POSITION_FILE_NO_SIDE));
}

} // namespace
