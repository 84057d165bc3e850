// ceravik-book end to end on a crafted game database: game list, import, leaving-move searches,
// minimax, the compressed round trip, the expected line, learning and merging, with the exit status of
// every kind of failure (a failed merge leaves the book file as it was).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_lock.h"
#include "common/file_write.h"
#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "othello/engine/game_db/game_db.h"
#include "tools/othello/ceravik_book/book_tool.h"

namespace {

// The process id in the name keeps test processes that run at the same time in one temporary
// folder from sharing files.
std::string TemporaryPath(const std::string& name) {
    return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

// Reads the file's bytes unchanged; a file that cannot be opened gives an empty string, so
// comparing against an earlier read still shows a change.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each pair of characters is one move, the column letter giving 1 to 8 and the row digit the tens,
// so "f5" is stored as 10 * 5 + 6 = 56. A trailing odd character is ignored, and the recorded and
// theoretical disc counts are both set to black_discs.
StoredGame GameOf(const std::string& moves, int black_discs) {
    StoredGame game{};
    for (size_t i = 0; i + 1 < moves.size(); i += 2)
        game.moves[i / 2] = static_cast<uint8_t>(10 * (moves[i + 1] - '0') + (moves[i] - 'a' + 1));
    game.black_discs = static_cast<uint8_t>(black_discs);
    game.theoretical_discs = static_cast<uint8_t>(black_discs);
    return game;
}

const char* const TOURNAMENT_GAME = "f5f6e6f4g5d6e7g4f3h5e3d3h3h4h6d7c4g6c3g2g3f2e2c5d2d1b6b5h1h2e1c1c2f7a6a5"
                                    "a4b4g1b3a3b2c8d8c7c6a1b8e8g8a8f8h8f1b1a2"
                                    "g7a7b7h7";

// Holds the tool's exit status and everything it wrote to out and err.
struct ToolRun {
    int status;
    std::string out, err;
    // Trailing newlines are dropped before the last newline is searched for, so "a\nb\n\n" gives
    // "b", and output with no newline comes back whole.
    std::string last_line() const {
        std::string text = out;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t at = text.rfind('\n');
        return at == std::string::npos ? text : text.substr(at + 1);
    }
};

// Runs the command in this process. Options are placed right after the command name, and only when
// there is a command, so the empty argument list still reaches the tool as a bare program name.
ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), "ceravik-book");
    if (args.size() > 1) {
        args.insert(args.begin() + 2, "--data");
        args.insert(args.begin() + 3, "./");
        args.insert(args.begin() + 4, "--hash");
        args.insert(args.begin() + 5, "16");
    }
    std::vector<char*> argv;
    // argv points into the strings of args, which stay alive until RunBookTool returns.
    for (std::string& a : args) argv.push_back(&a[0]);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ToolRun run;
    run.status = RunBookTool(static_cast<int>(argv.size()), argv.data(), out, err);
    // Each temporary file is rewound before reading, because the tool leaves its position at the
    // end of what it wrote.
    for (FILE* f : {out, err}) {
        std::rewind(f);
        std::string& text = f == out ? run.out : run.err;
        for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    return run;
}

// Loads the book into the global book and keys each record by its two codes, so two books compare
// equal whatever order their records are stored in. Field 0 is the black value and field 4 the
// flags.
std::map<std::pair<int, int>, std::vector<int>> BookContents(const std::string& path) {
    ReadBookBinary(path.c_str());
    std::map<std::pair<int, int>, std::vector<int>> contents;
    for (int i = 0; i < book.book_position_count; ++i) {
        const BookPosition& p = book.book_positions[i];
        contents[{p.code1, p.code2}] = {p.black_value, p.white_value, p.alt_move, p.alt_value, p.flags};
    }
    return contents;
}

// Every test starts from a database of three games: a complete tournament game, a game that ends
// in a wipe-out after nine moves, and a game stopped after six moves with 40 black discs recorded.
class BookToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        DatabaseHeader header{};
        header.century = 20;
        header.year = 24;
        header.games_year = 2000;
        const std::vector<StoredGame> games = {GameOf(TOURNAMENT_GAME, 28), GameOf("d3c3b3d2e1d6d7e3f4", 13),
                                               GameOf("f5d6c3d3c4f4", 40)};
        ASSERT_EQ(WriteGameFileData(database_.c_str(), header, games), DB_OK);
    }
    void TearDown() override {
        // The lock files that writing commands leave beside a book are removed along with each
        // file.
        for (const std::string& path : {database_, list_, book_, compressed_, expanded_, script_, result_}) {
            std::remove(path.c_str());
            std::remove(NameBeside(path, ".lock").c_str());
        }
    }
    std::string database_ = TemporaryPath("WTH_2000.wtb");
    std::string list_ = TemporaryPath("games.list");
    std::string book_ = TemporaryPath("book.bin");
    std::string compressed_ = TemporaryPath("book.cmp");
    std::string expanded_ = TemporaryPath("expanded.bin");
    std::string script_ = TemporaryPath("merge.script");
    std::string result_ = TemporaryPath("merge.result");
};

} // namespace

TEST_F(BookToolTest, PipelineFromGameDatabaseToBookAndBack) {
    ToolRun run = Tool({"gamelist", "--out", list_, database_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.last_line(), "3 games written to " + list_);
    const std::string list = ReadText(list_);
    EXPECT_NE(list.find("+f5-f6+e6-f4"), std::string::npos);
    // For the finished game the list's score comes from the replayed final board rather than from
    // the recorded 28 discs.
    EXPECT_NE(list.find("-h7: -8\n"), std::string::npos);                         // finished: from the board
    EXPECT_NE(list.find("+d3-c3+b3-d2+e1-d6+d7-e3+f4: 64\n"), std::string::npos); // a wipe-out
    EXPECT_NE(list.find("+f5-d6+c3-d3+c4-f4: 16\n"), std::string::npos); // stopped: the recorded count

    // The rate on err counts the games that were imported out of all the games in the list.
    run = Tool({"import", "--new", "--cutoff", "40", book_, list_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("import: 3 of 3 (100.0%)"), std::string::npos) << run.err;
    run = Tool({"evaluate", "--depth", "2", book_});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Tool({"minimax", book_});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto built = BookContents(book_);
    for (const auto& [code, fields] : built) {
        // 9999 is the value of a position that has not been searched yet; after evaluate and
        // minimax none should be left, and no mark flag should remain.
        EXPECT_NE(fields[0], 9999); // every position has a value now
        EXPECT_FALSE(fields[4] & BOOK_FLAG_MARK);
    }

    run = Tool({"compress", book_, compressed_});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Tool({"expand", compressed_, expanded_});
    ASSERT_EQ(run.status, 0) << run.err;
    // Compressing and then expanding has to give back every record with all of its fields.
    EXPECT_EQ(BookContents(expanded_), built);

    run = Tool({"follow", book_, "black"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.last_line().empty());
    run = Tool({"info", book_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.last_line(), std::to_string(built.size()) + " positions");

    run = Tool({"learn", "--cutoff", "20", book_, "f5d6c3d3c4f4f6f3e6e7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Learning a line that runs past the book's known moves adds positions to it.
    EXPECT_GT(BookContents(book_).size(), built.size());
}

TEST_F(BookToolTest, FailedMergeLeavesTheBookAsItWas) {
    ASSERT_EQ(Tool({"gamelist", "--out", list_, database_}).status, 0);
    ASSERT_EQ(Tool({"import", "--new", "--cutoff", "50", book_, list_}).status, 0);
    const std::string before = ReadText(book_);
    // The 64 squares in order, with the four starting discs at indices 27, 28, 35 and 36.
    const std::string start = std::string(27, '-') + "OX" + std::string(6, '-') + "XO" + std::string(27, '-');
    // The start position with one more disc: not in the book.
    const std::string board = start.substr(0, 19) + "*" + start.substr(20) + " *";
    // A script entry has two header lines, a board line with the side to move, and a blank line;
    // its result entry has the same shape.
    WriteText(script_, "a\nb\n" + board + "\n\n");
    WriteText(result_, "a\nb\nBlack win c4\n\n");
    ToolRun run = Tool({"merge", book_, script_, result_});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Position on line 3 not found in book"), std::string::npos) << run.err;
    // The book has to match byte for byte, which shows that nothing was written before the bad
    // line was found.
    EXPECT_EQ(ReadText(book_), before);
    // A good merge writes the book.
    WriteText(script_, "a\nb\n" + start + " *\n\n");
    WriteText(result_, "a\nb\n32 - 32 f5\n\n");
    run = Tool({"merge", book_, script_, result_});
    ASSERT_EQ(run.status, 0) << run.err;
    ReadBookBinary(book_.c_str());
    // A result given as a disc count with a move marks the matching book record as exact.
    EXPECT_EQ(book.book_positions[0].flags & BOOK_FLAG_EXACT, BOOK_FLAG_EXACT);
}

// Another process is changing the book (it holds the book's lock, as every writing command does from
// reading the book to writing it): a second writer fails at once with a clear reason and changes nothing,
// and once the first is done the book can be changed again.
TEST_F(BookToolTest, ASecondWriterOfOneBookFailsAndLosesNothing) {
    ASSERT_EQ(Tool({"gamelist", "--out", list_, database_}).status, 0);
    ASSERT_EQ(Tool({"import", "--new", "--cutoff", "50", book_, list_}).status, 0);
    const std::string before = ReadText(book_);
    // locked carries the child's answer once it holds the lock; finish keeps the child, and with
    // it the lock, alive until the parent writes to it.
    int locked[2], finish[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        FileChangeLock lock;
        std::string error;
        const char answer = lock.Acquire(book_, &error) ? 'y' : 'n';
        char done;
        // _exit keeps the child from running the test framework's exit handlers; status 2 shows
        // that a pipe failed.
        if (write(locked[1], &answer, 1) != 1 || read(finish[0], &done, 1) != 1) _exit(2);
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(locked[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    // expand reads a compressed file that this test never creates, and the last case writes
    // through --out, so the lock on the file being written has to be checked before any input is
    // read.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"minimax", book_},
                                                 {"import", book_, list_},
                                                 {"learn", book_, "f5d6"},
                                                 {"expand", compressed_, book_},
                                                 {"minimax", "--out", book_, book_}}) {
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_NE(run.err.find("ceravik-book: " + book_ + " is being changed by another program"),
                  std::string::npos)
            << args[0] << ": " << run.err;
    }
    EXPECT_EQ(ReadText(book_), before);
    // The book can still be read while the other process holds its lock.
    EXPECT_EQ(Tool({"info", book_}).status, 0); // reading needs no lock
    ASSERT_EQ(write(finish[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {locked[0], locked[1], finish[0], finish[1]}) close(fd);
    // The child has exited and released the lock, so a writing command works again.
    const ToolRun run = Tool({"minimax", book_});
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(BookToolTest, UsageAndDataErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 marks bad usage: no command, an unknown command or option, a missing or
    // out-of-range value, or too few files. Only the last case is a well-formed command, and it
    // fails with 1 because the database cannot be read.
    const std::vector<Case> cases = {
        {{}, 2},
        {{"nonsense"}, 2},
        {{"import", "--cutoff", "61", "a", "b"}, 2},
        {{"import", "--bogus", "a", "b"}, 2},
        {{"evaluate", "--depth"}, 2},
        {{"evaluate", "--shard", "2:2", "a"}, 2},
        {{"evaluate", "--shard", "0:0", "a"}, 2},
        {{"evaluate", "--shard", "0.5:2", "a"}, 2},
        {{"join", "a"}, 2},
        {{"follow", "a", "grey"}, 2},
        {{"learn", "--new", "a", "f5d"}, 2},
        {{"gamelist", "--out", "x"}, 2},
        {{"gamelist", "--out", TemporaryPath("nowhere/list"), "/no/such/file.wtb"}, 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, c.status) << (c.args.empty() ? "(none)" : c.args[0]) << ": " << run.err;
    }
    // A number out of its range is told with the range.
    EXPECT_NE(Tool({"evaluate", "--depth", "61", "a"})
                  .err.find("ceravik-book: --depth takes a whole number from 1 to 60\n"),
              std::string::npos);
    // A game whose moves do not replay.
    DatabaseHeader header{};
    // a1 is not a legal reply to f5, so the game does not replay, and the error names it by its
    // 1-based number.
    ASSERT_EQ(WriteGameFileData(database_.c_str(), header, {GameOf("f5a1", 32)}), DB_OK);
    const ToolRun run = Tool({"gamelist", "--out", list_, database_});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("game 1"), std::string::npos) << run.err;
}

TEST_F(BookToolTest, ShardedSearchesJoinBackIntoOneBook) {
    ASSERT_EQ(Tool({"gamelist", "--out", list_, database_}).status, 0);
    ASSERT_EQ(Tool({"import", "--new", "--cutoff", "40", book_, list_}).status, 0);
    const std::string imported = ReadText(book_);
    const std::string parts[] = {TemporaryPath("part0.bin"), TemporaryPath("part1.bin")};
    // Each copy of the imported book searches its own half of the positions, one as shard 0:2 and
    // the other as 1:2.
    for (int k = 0; k < 2; ++k) {
        WriteText(parts[k], imported);
        const std::string shard = std::to_string(k) + ":2";
        const ToolRun run = Tool({"evaluate", "--depth", "2", "--shard", shard, parts[k]});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // The book joined from both halves has to equal the book searched whole in one run.
    ToolRun run = Tool({"join", "--out", expanded_, book_, parts[0], parts[1]});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Tool({"evaluate", "--depth", "2", book_}).status, 0);
    EXPECT_EQ(BookContents(expanded_), BookContents(book_));
    // Searching a shard does not change the length of its copy.
    EXPECT_EQ(ReadText(parts[0]).size(), imported.size());

    // A part made from another book is refused and nothing is written.
    ASSERT_EQ(Tool({"import", "--new", "--cutoff", "50", parts[1], list_}).status, 0);
    // Removed first, so that the check below shows that the failed join wrote nothing.
    std::remove(expanded_.c_str());
    run = Tool({"join", "--out", expanded_, book_, parts[0], parts[1]});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("does not hold the records of"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(expanded_).good());
    for (const std::string& part : parts) std::remove(part.c_str());
}

// The whole build script on the crafted database, run from the programs' folder: a book where every
// position has a value; a second run with the same settings goes on from the work folder, and other
// settings are refused there.
TEST_F(BookToolTest, BuildScriptMakesAndResumesABook) {
    const std::string work = TemporaryPath("make-book-work"), out = TemporaryPath("made-book.bin");
    const std::string log = TemporaryPath("make-book.log");
    const std::string command = std::string("sh '") + TEST_SOURCE_DIR +
                                "/scripts/make-book.sh' --bin . --data . " + "--games '" + database_ +
                                "' --work '" + work + "' --out '" + out +
                                "' --cutoff 40 --depth 2 --workers 2 --batch 3 --min-games 1 --fresh";
    ASSERT_EQ(std::system((command + " >'" + log + "' 2>&1").c_str()), 0) << ReadText(log);
    const auto built = BookContents(out);
    ASSERT_FALSE(built.empty());
    for (const auto& [code, fields] : built) EXPECT_NE(fields[0], 9999);
    EXPECT_NE(ReadText(log).find("worker 1:"), std::string::npos) << ReadText(log);

    std::remove(out.c_str());
    // Dropping " --fresh" from the end gives the same command in resume mode, which only works
    // because that option comes last.
    const std::string resume = command.substr(0, command.size() - std::string(" --fresh").size());
    ASSERT_EQ(std::system((resume + " >'" + log + "' 2>&1").c_str()), 0) << ReadText(log);
    EXPECT_EQ(BookContents(out), built);
    // The resumed run rebuilds the book from the work folder without searching the leaving moves
    // again.
    EXPECT_EQ(ReadText(log).find("leaving moves searched"), std::string::npos) << ReadText(log);

    // The work folder stays the same and only the depth changes; 9 is the length of "--depth 2".
    const std::string other = resume.substr(0, resume.find("--depth 2")) + "--depth 3" +
                              resume.substr(resume.find("--depth 2") + 9);
    EXPECT_NE(std::system((other + " >'" + log + "' 2>&1").c_str()), 0);
    EXPECT_NE(ReadText(log).find("made with other settings"), std::string::npos) << ReadText(log);
    // Removes the work folder, which TearDown does not know about.
    std::system(("rm -rf '" + work + "'").c_str());
    for (const std::string& path : {out, log}) std::remove(path.c_str());
}
