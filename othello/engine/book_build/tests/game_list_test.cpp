// Game lists: the move string written for a game reads back as the same game, bad lines of every kind
// stop the read with their line number, and an import takes only the games within the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "othello/engine/book_build/game_list.h"
#include "othello/engine/book_build/tests/book_build_fixture.h"
#include "othello/engine/tests/test_support.h"

using namespace book_build_fixture;

namespace {

class GameListTest : public BookBuildTest {};

} // namespace

TEST_F(GameListTest, WrittenGamesReadBackWithTheirSignsAndDifferences) {
    const std::vector<int> wipeout = SignedMoves(WIPEOUT_GAME);
    const std::vector<int> opening = SignedMoves("f5d6c3d3c4");
    EXPECT_EQ(GameListMoves(opening.data(), 5), "+f5-d6+c3-d3+c4:");
    const std::string path = TemporaryPath("games.list");
    WriteText(path, GameListMoves(wipeout.data(), 9) + " 64\n\n  " + GameListMoves(opening.data(), 5) +
                        "   -12\r\n" + GameListMoves(nullptr, 0) + " 0");
    const std::vector<GameListEntry> games = ReadGameList(path.c_str(), 100);
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(std::vector<int>(games[0].moves, games[0].moves + games[0].move_count), wipeout);
    EXPECT_EQ(games[0].difference, 64);
    EXPECT_EQ(games[1].line, 3);
    EXPECT_EQ(std::vector<int>(games[1].moves, games[1].moves + games[1].move_count), opening);
    EXPECT_EQ(games[1].difference, -12);
    EXPECT_EQ(games[2].move_count, 0);
    EXPECT_EQ(ReadGameList(path.c_str(), 1).size(), 1u); // the line limit
    std::remove(path.c_str());
}

TEST_F(GameListTest, BadLinesStopTheReadWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"+f5-d6+c3 4", "the move string is not three characters"},
        {"+f5-d6 4", "the move string is not three characters"},
        {"*f5-d6: 4", "a move without its sign"},
        {"+f5-d9: 4", "a move that is not a square"},
        {"+f5-i6: 4", "a move that is not a square"},
        {"+f5-d6:", "no disc difference"},
        {"+f5-d6: x", "no disc difference"},
        {"+f5-d6: 65", "a disc difference outside -64 to 64"},
        {"+f5-d6: 4 extra", "text after the disc difference"},
        {"+f5+d6: 4", "a move that is not legal for its side"},
        {"-f5+d6: 4", "a move that is not legal for its side"},
        {"+f5-a1: 4", "a move that is not legal for its side"},
    };
    const std::string path = TemporaryPath("bad.list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteText(path, std::string("+f5-d6: 2\n") + c.line + "\n");
        EXPECT_FATAL(ReadGameList(path.c_str(), 100), std::string("line 2: ") + c.message);
    }
    std::string long_game;
    for (int i = 0; i < 61; ++i) long_game += "+a1";
    WriteText(path, long_game + ": 0\n");
    EXPECT_FATAL(ReadGameList(path.c_str(), 100), "more than 60 moves");
    WriteText(path, std::string(GAME_LIST_LINE_LIMIT + 1, '+') + "\n");
    EXPECT_FATAL(ReadGameList(path.c_str(), 100), "too long");
    std::remove(path.c_str());
    EXPECT_FATAL(ReadGameList(path.c_str(), 100), "Could not open game file");
}

TEST_F(GameListTest, ImportTakesTheGamesWithinTheDifference) {
    SetFinalSolveEmpties(0);
    const std::vector<int> a = SignedMoves("f5d6c3"), b = SignedMoves("f5f6e6");
    const std::string path = TemporaryPath("import.list");
    WriteText(path, GameListMoves(a.data(), 3) + " 10\n" + GameListMoves(b.data(), 3) + " -30\n");
    AddGameListToBook(path.c_str(), 100, 20, 0);
    EXPECT_EQ(book.book_position_count, 4); // start, f5, f5d6, f5d6c3
    EXPECT_GE(RecordAfter("f5d6c3"), 0);
    EXPECT_LT(RecordAfter("f5f6"), 0);
    AddGameListToBook(path.c_str(), 100, 64, 0);
    EXPECT_EQ(book.book_position_count, 6);
    std::remove(path.c_str());
}

TEST_F(GameListTest, CommonPrefixesCountEveryImageOfAPositionOncePerGame) {
    // e6f4c3 is f5d6c3 mirrored across the a1-h8 line (the fourth moves differ), and d3c3 is f5f6
    // turned about the h1-a8 line.
    struct Game {
        const char* moves;
        int difference;
    };
    const Game list[] = {{"f5d6c3d3", 0}, {"e6f4c3c6", 2}, {"f5f6e6f4", -4}, {"d3c3", 40}};
    std::vector<GameListEntry> games;
    for (const Game& g : list) {
        GameListEntry entry{};
        const std::vector<int> moves = SignedMoves(g.moves);
        std::copy(moves.begin(), moves.end(), entry.moves);
        entry.move_count = static_cast<int>(moves.size());
        entry.difference = g.difference;
        games.push_back(entry);
    }
    struct Case {
        int max_difference, max_moves, min_games;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {64, 60, 1, {4, 4, 4, 2}},                            // every position stays
        {64, 60, 2, {3, 3, 2, 2}},                            // every first move is an image of f5
        {64, 60, 3, {1, 1, 1, 1}}, {64, 60, 5, {0, 0, 0, 0}}, // not even the start position
        {20, 60, 2, {3, 3, 1, 0}}, // the fourth game is left out, and counted nowhere
        {20, 60, 4, {0, 0, 0, 0}}, {64, 2, 1, {2, 2, 2, 2}}, // at most max_moves
    };
    PrepareBookWalk();
    ApplyMove(SQ_BLACK, book_fixture::Square("f5"), HashUpdate::HASH_UPDATED);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.max_difference << " " << c.max_moves << " " << c.min_games);
        EXPECT_EQ(CommonPrefixLengths(games, c.max_difference, c.max_moves, c.min_games), c.lengths);
        EXPECT_EQ(pos.placed_count, 1); // the board comes back as it was
        EXPECT_EQ(pos.board[book_fixture::Square("f5")], SQ_BLACK);
    }
    RetractMove(SQ_BLACK, book_fixture::Square("f5"));

    // An import with a minimum count: the cut game's last position is not taken for a finished game.
    const std::string path = TemporaryPath("common.list");
    std::string text;
    for (const GameListEntry& g : games)
        text += GameListMoves(g.moves, g.move_count) + " " + std::to_string(g.difference) + "\n";
    WriteText(path, text);
    SetFinalSolveEmpties(0);
    AddGameListToBook(path.c_str(), 100, 64, 0, 2);
    EXPECT_EQ(book.book_position_count, 5); // start, f5, f5d6, f5d6c3, f5f6
    EXPECT_GE(RecordAfter("f5d6c3"), 0);
    EXPECT_GE(RecordAfter("f5f6"), 0);
    EXPECT_LT(RecordAfter("f5d6c3d3"), 0);
    EXPECT_LT(RecordAfter("f5f6e6"), 0);
    for (int i = 0; i < book.book_position_count; ++i)
        EXPECT_EQ(book.book_positions[i].flags & (BOOK_FLAG_EXACT | BOOK_FLAG_WLD), 0) << i;
    std::remove(path.c_str());
}
