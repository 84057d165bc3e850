// Game lists: the move string written for a game reads back as the same game, bad lines of every kind
// stop the read with their line number, and an import takes only the games within the difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book_build_fixture.h"
#include "gamelist.h"
#include "test_support.h"

using namespace book_build_fixture;

namespace {

class GameListTest : public BookBuildTest {};

} // namespace

TEST_F(GameListTest, WrittenGamesReadBackWithTheirSignsAndDifferences) {
    const std::vector<int> wipeout = SignedMoves(WIPEOUT_GAME);
    const std::vector<int> opening = SignedMoves("f5d6c3d3c4");
    EXPECT_EQ(GameListMoves(opening.data(), 5), "+f5-d6+c3-d3+c4:");
    const std::string path = TemporaryPath("games.list");
    // Each line is a move string followed by the disc difference; GameListMoves(nullptr, 0) writes
    // the empty game, which reads back with no moves.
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
    // Sixty-one moves must fail on the count before any of these repeated a1 moves is checked for
    // legality.
    for (int i = 0; i < 61; ++i) long_game += "+a1";
    WriteText(path, long_game + ": 0\n");
    EXPECT_FATAL(ReadGameList(path.c_str(), 100), "more than 60 moves");
    // One character past GAME_LIST_LINE_LIMIT is rejected as too long before its content is read
    // as moves.
    WriteText(path, std::string(GAME_LIST_LINE_LIMIT + 1, '+') + "\n");
    EXPECT_FATAL(ReadGameList(path.c_str(), 100), "too long");
    std::remove(path.c_str());
    // Once the file is removed, opening it is fatal as well.
    EXPECT_FATAL(ReadGameList(path.c_str(), 100), "Could not open game file");
}

TEST_F(GameListTest, ImportTakesTheGamesWithinTheDifference) {
    SetFinalSolveEmpties(0);
    const std::vector<int> a = SignedMoves("f5d6c3"), b = SignedMoves("f5f6e6");
    const std::string path = TemporaryPath("import.list");
    WriteText(path, GameListMoves(a.data(), 3) + " 10\n" + GameListMoves(b.data(), 3) + " -30\n");
    // With a difference bound of 20, game a (10) is taken and game b (-30) is not, so only a's
    // path enters the book.
    AddGameListToBook(path.c_str(), 100, 20, 0);
    EXPECT_EQ(book_position_count, 4); // start, f5, f5d6, f5d6c3
    EXPECT_GE(RecordAfter("f5d6c3"), 0);
    EXPECT_LT(RecordAfter("f5f6"), 0);
    // With 64 both games pass; b shares the start and f5 with a, so only f5f6 and f5f6e6 are new,
    // giving 4 + 2 = 6.
    AddGameListToBook(path.c_str(), 100, 64, 0);
    EXPECT_EQ(book_position_count, 6);
    std::remove(path.c_str());
}
