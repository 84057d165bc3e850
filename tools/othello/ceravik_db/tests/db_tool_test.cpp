// ceravik-db on crafted databases: exit statuses and last lines of every command, the faults check
// reports, the sorted file it writes (through a temporary), and arguments it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "othello/engine/game_db/tests/game_db_fixture.h"
#include "tests/folder_entries.h"
#include "tools/othello/ceravik_db/db_tool.h"

using gamedb_fixture::GameOf;

namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
    // Returns the last non-empty line of out and ignores trailing newlines. For "a\nb\n\n", end
    // lands on 'b' at index 2 and rfind finds the newline at 1, so the result is "b". Output that
    // is empty or only newlines gives "".
    std::string LastLine() const {
        const size_t end = out.find_last_not_of('\n');
        if (end == std::string::npos) return "";
        const size_t start = out.rfind('\n', end);
        return out.substr(start == std::string::npos ? 0 : start + 1,
                          end - (start == std::string::npos ? 0 : start + 1) + 1);
    }
};

// Runs the tool inside the test process with the program name put in front as argv[0]. Each stream
// is a fresh temporary file that StreamText reads back after the run.
ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), "ceravik-db");
    std::vector<char*> argv;
    // The pointers point into the strings held by args, so they stay valid only as long as the
    // by-value vector lives, which covers the whole call.
    for (std::string& arg : args) argv.push_back(&arg[0]);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ToolRun run;
    run.status = RunDatabaseTool(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = gamedb_fixture::StreamText(out);
    run.err = gamedb_fixture::StreamText(err);
    return run;
}

// Sets up a database of three players, one tournament and 13 games, all dated 2004, which each
// test reads.
class DbToolTest : public gamedb_fixture::GameDatabaseTest {
protected:
    void SetUp() override {
        GameDatabaseTest::SetUp();
        players_ = Path("players.jou");
        tournaments_ = Path("tournaments.trn");
        games_ = Path("games.wtb");
        // The third name is the player the --types 2 search later picks out.
        gamedb_fixture::WriteNames(players_, {"Ann", "Bob", "Robot (x)"}, PLAYER_NAME_BYTES);
        gamedb_fixture::WriteNames(tournaments_, {"Open"}, TOURNAMENT_NAME_BYTES);
        // A fixed seed makes the 12 random games the same on every run, so the counts the tests
        // expect stay fixed.
        std::mt19937 random(4);
        for (int i = 0; i < 12; ++i) {
            StoredGame game = gamedb_fixture::RandomGame(&random);
            game.tournament = 0;
            // Black is i % 3 and white is (i + 1) % 3, so player 2 plays whenever i % 3 is 1 or 2.
            // That is 8 of the 12 random games.
            game.black_player = static_cast<int16_t>(i % 3);
            game.white_player = static_cast<int16_t>((i + 1) % 3);
            games.push_back(game);
        }
        // The 13th game has five moves. With tournament 0, players 0 and 1 and 40 black discs, it
        // is the one game the move search matches and prints as "Ann vs Bob 40 - 24".
        games.push_back(GameOf("f5d6c3d3c4", 0, 0, 1, 40));
        gamedb_fixture::WriteGames(games_, games, 2004);
    }
    std::string players_, tournaments_, games_;
    std::vector<StoredGame> games;
};

} // namespace

TEST_F(DbToolTest, CheckPassesCleanFilesAndReportsEveryKindOfFault) {
    ToolRun run = Tool({"check", players_, tournaments_, games_});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.LastLine(), "1 game files, 13 games (1 stopped before the end), 0 faults");
    EXPECT_NE(run.err.find("checked 1 of 1 files, 13 games"), std::string::npos) << run.err;

    // Three faulty games. The first plays f5 twice. The second has player 7 while the list holds
    // three names. The third has tournament 3 while there is one tournament, and 65 discs, so it
    // alone gives two faults.
    std::vector<StoredGame> bad = {GameOf("f5f5"), GameOf("f5d6", 0, 7, 1), GameOf("f5", 3, 0, 1, 65)};
    const std::string bad_path = Path("bad.wtb");
    gamedb_fixture::WriteGames(bad_path, bad, 2004);
    std::vector<unsigned char> bytes = gamedb_fixture::ReadBytes(games_);
    // Cutting 10 bytes from the end leaves 12 whole records while the header still announces 13,
    // which check reports as one fault.
    bytes.resize(bytes.size() - 10);
    const std::string cut = Path("cut.wtb");
    gamedb_fixture::WriteBytes(cut, bytes);
    run = Tool({"check", players_, tournaments_, bad_path, cut});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("bad.wtb: game 0: the square is occupied at move 2"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("bad.wtb: game 1: player number 7 outside the list"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("bad.wtb: game 2: tournament number 3 outside the list"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("bad.wtb: game 2: disc count above 64"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cut.wtb: 12 games of 13, the file holds fewer records"), std::string::npos)
        << run.out;
    // The files hold 3 + 12 = 15 games. The faults are 4 in bad.wtb plus 1 in cut.wtb, which makes
    // 5.
    EXPECT_EQ(run.LastLine(), "2 game files, 15 games (2 stopped before the end), 5 faults");
}

TEST_F(DbToolTest, SortWritesTheGamesInOrderThroughATemporary) {
    const std::string sorted = Path("sorted.wtb");
    // "--sort 6" is the key whose result the loop below checks: black_discs never rise from one
    // game to the next.
    ToolRun run = Tool({"sort", "--out", sorted, "--sort", "6", players_, games_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.LastLine(), "wrote 13 games to " + sorted);
    // After a successful write, no temporary file may stay beside the output.
    EXPECT_TRUE(folder_entries::TemporariesBeside(sorted).empty());
    GameFileData data;
    ASSERT_EQ(ReadGameFileData(sorted.c_str(), &data), DB_OK);
    ASSERT_EQ(data.games.size(), games.size());
    EXPECT_EQ(data.header.games_year, 2004);
    for (size_t i = 1; i < data.games.size(); ++i)
        EXPECT_GE(data.games[i - 1].black_discs, data.games[i].black_discs);
    // The same games, each unchanged.
    std::multiset<std::string> before, after;
    // Each game is keyed by its 60 move bytes. The multisets then match only if sorting lost,
    // duplicated or changed no game, whatever the new order.
    for (const StoredGame& game : games)
        before.insert(std::string(reinterpret_cast<const char*>(game.moves), 60));
    for (const StoredGame& game : data.games)
        after.insert(std::string(reinterpret_cast<const char*>(game.moves), 60));
    EXPECT_EQ(before, after);

    // The output folder does not exist, so the write must fail with status 1.
    run = Tool({"sort", "--out", Path("no/such/dir.wtb"), games_});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write the file"), std::string::npos) << run.err;
}

TEST_F(DbToolTest, SearchReportsMatchesNextMovesAndStatistics) {
    // "--max 1" limits the games printed to one. The statistics still cover every match.
    ToolRun run = Tool({"search", "--moves", "f5d6c3d3", "--max", "1", players_, tournaments_, games_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nOpen  2004\nAnn vs Bob\n40 - 24   [ 40 - 24 perfect ]\n"), std::string::npos)
        << run.out;
    // The next-move table: c4 follows in 1 match, 100% of them.
    EXPECT_NE(run.out.find("  c4         1  100.0%\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.LastLine(),
              "1 matches of 13 games: black wins 1, draws 0, white wins 0, average 40.00, median 40");

    // The same position given as a board, turned left to right.
    int cells[100], side;
    // Gives the cells after the first 4 moves and the side to move, which the command line below
    // does not use.
    gamedb_fixture::BoardAfter(GameOf("f5d6c3d3"), 4, cells, &side);
    std::string text;
    // Reading columns 8 down to 1 mirrors each row. The search must still find the game, and it
    // reports the next move in the board's own orientation: c4 (column 3) becomes f4 (column 6).
    for (int r = 1; r <= 8; ++r)
        for (int c = 8; c >= 1; --c) text += "X-O"[cells[SquareOf(r, c)]];
    run = Tool({"search", text, "black", games_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  f4         1  100.0%\n"), std::string::npos) << run.out;

    // Filters: no game of another year, none of programs only.
    run = Tool({"search", "--moves", "f5", "--years", "2005:2010", games_});
    EXPECT_EQ(run.LastLine().substr(0, 20), "0 matches of 13 game");
    run = Tool({"search", "--moves", "f5", "--types", "4", players_, games_});
    EXPECT_EQ(run.LastLine().substr(0, 20), "0 matches of 13 game");
    // This matches the 8 random games counted in the fixture. The short game, Ann against Bob, is
    // left out.
    run = Tool({"search", "--moves", "f5", "--types", "2", players_, games_});
    EXPECT_EQ(run.LastLine().substr(0, 10), "8 matches ") << run.out; // every game with Robot (x)
}

TEST_F(DbToolTest, PrintAndInfoShowTheLoadedGames) {
    ToolRun run = Tool({"print", "--moves", "--max", "2", "--sort", "5", players_, tournaments_, games_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.LastLine(), "2 of 13 games");
    EXPECT_NE(run.out.find("Open  2004\n"), std::string::npos);
    // Two printed games at seven lines each, plus the summary line, make 15 newlines.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 * (3 + 3 + 1) + 1) << run.out;

    // The game file and the player file can come in either order. No tournament file is given, so
    // the count is 0.
    run = Tool({"info", games_, players_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  2004       13 games\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.LastLine(), "1 game files, 13 games, 3 players, 0 tournaments");
}

TEST_F(DbToolTest, RefusesBadArgumentsAndUnreadableFiles) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::string missing = Path("missing.wtb");
    const std::string empty = Path("empty.jou");
    gamedb_fixture::WriteBytes(empty, {});
    // Status 2 means bad arguments and status 1 means a file that cannot be used. The last case's
    // empty message is always found, so only its status is checked.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"search", "--moves", "f5", games_, "--max"}, 2, "unknown or incomplete option '--max'"},
        {{"search", "--moves", "f5f5", games_}, 2, "move 2 of 'f5f5': the square is occupied"},
        {{"search", "--moves", "z9", games_}, 2, "not a square"},
        {{"search", "XO", "black", games_}, 2, "is no position"},
        {{"search", std::string(64, '-'), "red", games_}, 2, "is not black or white"},
        {{"search", "--sort", "7", "--moves", "f5", games_}, 2, "bad --sort"},
        {{"search", "--years", "1990", "--moves", "f5", games_}, 2, "bad --years"},
        {{"print", missing}, 1, "cannot open or read the file"},
        {{"print", empty, games_}, 1, "shorter than its header"},
        {{"print", players_}, 1, "no game file given"},
        {{"sort", games_}, 2, "usage"},
        {{"check", missing}, 1, ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        const std::string what =
            c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
    }
}
