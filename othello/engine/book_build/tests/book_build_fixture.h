// The engine as the book tools set it up (tables and "coeffs2.bin" from the working folder, which is
// build/bin in the test runs), an empty book for every test, and helpers to play games into the book:
// move texts ("f5d6c3") to signed moves, records of positions, and temporary files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/book_build/book_build.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"

namespace book_build_fixture {

// The squares of a move text, as squares (unsigned).
inline std::vector<int> Squares(const std::string& text) {
    std::vector<int> squares;
    for (size_t i = 0; i + 1 < text.size(); i += 2) squares.push_back(book_fixture::Square(text.c_str() + i));
    return squares;
}

// The moves of a legal game text, signed by their movers (a side without a move passes).
inline std::vector<int> SignedMoves(const std::string& text) {
    PrepareBookWalk();
    const std::vector<int> squares = Squares(text);
    std::vector<int> moves(squares.size());
    EXPECT_EQ(SignGameMoves(squares.data(), static_cast<int>(squares.size()), SignCheck::SIGNS_IGNORED,
                            moves.data()),
              static_cast<int>(squares.size()))
        << "illegal game " << text;
    return moves;
}

// The book record of the position after a game text (passes allowed), or -1; the board stays there.
inline int RecordAfter(const std::string& text) {
    PrepareBookWalk();
    for (int move : SignedMoves(text))
        ApplyMove(move > 0 ? SQ_BLACK : SQ_WHITE, move > 0 ? move : -move, HashUpdate::HASH_UPDATED);
    int symmetry;
    return LookUpBookPosition(&symmetry);
}

inline void AddGame(const std::string& text, int cutoff, GameValuing update, int exact = 0, int wld = 0,
                    LearnedMark learned = LearnedMark::NOT_LEARNED) {
    const std::vector<int> moves = SignedMoves(text);
    AddGameToBook(static_cast<int>(moves.size()), moves.data(), cutoff, exact, wld, update, learned);
}

inline std::string TemporaryPath(const std::string& name) {
    return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool FileExists(const std::string& path) {
    return std::ifstream(path).good();
}

// A game that ends after nine moves with White wiped out.
inline const char* const WIPEOUT_GAME = "d3c3b3d2e1d6d7e3f4";

class BookBuildTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitOpeningBook();
        SetUpBookEngine("", 16);
    }
    void SetUp() override {
        InitOpeningBook(); // an empty book with the fixed codes
        DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
        SetDrawAvoidance(DRAW_NEUTRAL);
        SetKeepLearnedDraws(Switch::SWITCH_ON);
        SetDeviationBonus(16, 32, 0.0);
        SetAltSearchDepth(2);
        SetAltValueWindow(0, 1000);
        SetBookValueWindow(0, 1000);
        SetBookBatch(10000000);
        SetBookShard(0, 1);
        SetFinalSolveEmpties(60);
        PrepareBookWalk();
    }
    void TearDown() override { ClearBookPositions(); }
};

} // namespace book_build_fixture
