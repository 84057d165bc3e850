// SGF records: the reader over crafted inputs (our own files, other programs' habits, broken and hostile
// ones) with the exact reports it writes, and the game files: written and read back equal, saved through a
// temporary file that keeps the old one when a write fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "othello/handheld/sgf_game.h"
#include "othello/handheld/sgf_reader.h"
#include "platform/platform.h"
#include "tests/file_size_limit.h"
#include "tests/folder_entries.h"
#include "tests/temp_folder.h"

namespace {

// The outcome of one ReadSgf run over in-memory text.
struct Parsed {
    std::string moves;   // the pairs collected
    std::string reports; // what went to the log
    bool whole;          // ReadSgf's answer
};

// Runs ReadSgf over a copy of the text and captures its reports in a memory stream; it also checks
// that the move count stays within SGF_MAX_MOVES and that each move takes two characters.
Parsed Parse(const std::string& text) {
    std::string input = text;
    SgfReader reader{};
    reader.file = fmemopen(input.empty() ? nullptr : &input[0], input.size(), "r");
    // fmemopen gets no buffer for an empty text, so an empty temporary file is read in that case.
    if (input.empty()) reader.file = std::tmpfile();
    EXPECT_NE(reader.file, nullptr);
    char* log = nullptr;
    size_t log_size = 0;
    // open_memstream sets log and log_size only when the stream is flushed or closed, which is why
    // report_to is closed before the log is copied.
    reader.report_to = open_memstream(&log, &log_size);
    Parsed p;
    p.whole = ReadSgf(&reader);
    std::fclose(reader.file);
    std::fclose(reader.report_to);
    p.moves = reader.moves;
    p.reports = std::string(log, log_size);
    std::free(log);
    EXPECT_LE(reader.move_count, SGF_MAX_MOVES);
    EXPECT_EQ(p.moves.size(), 2u * reader.move_count);
    return p;
}

// The messages of the reports, without their positions.
std::vector<std::string> Messages(const std::string& reports) {
    std::vector<std::string> messages;
    std::istringstream in(reports);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(":  ");
        if (line.rfind("Parse error on line ", 0) == 0 && at != std::string::npos)
            messages.push_back(line.substr(at + 3));
    }
    return messages;
}

// Returns n copies of s; an n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

using Reports = std::vector<std::string>;

// A header followed at once by ")" is how an empty game is written, and it reads with no moves.
TEST(SgfReaderTest, OurOwnFilesParseWithoutReports) {
    const Parsed p = Parse(std::string(SGF_HEADER) + ";B[F5]\n;W[D6]\n;B[C3]\n)\n");
    EXPECT_EQ(p.moves, "F5D6C3");
    EXPECT_EQ(p.reports, "");
    EXPECT_TRUE(p.whole);
    EXPECT_EQ(Parse(std::string(SGF_HEADER) + ")\n").moves, "");
}

TEST(SgfReaderTest, InputsOfEveryKindGiveTheirMovesAndReports) {
    // One hundred thousand open trees with none closed, far past SGF_MAX_NESTING.
    const std::string deep = Repeat("(;", 100000);
    struct Case {
        const char* name;
        std::string input;
        std::string moves;
        Reports reports;
    };
    const std::vector<Case> cases = {
        {"empty", "", "", {"Expecting GameTree in Collection"}},
        {"text before the tree", "junk(;B[f5])", "", {"Expecting GameTree in Collection"}},
        {"byte-order mark before the tree", "\xEF\xBB\xBF(;B[f5])", "", {"Expecting GameTree in Collection"}},
        {"UTF-16",
         std::string("\xFF\xFE(\0;\0B\0[\0f\0"
                     "5\0]\0)\0",
                     18),
         "",
         {"Expecting GameTree in Collection"}},
        {"main line only, letters as written", "(;B[f5](;W[d6])(;W[f6]))", "f5d6", {}},
        {"second game tree ignored", "(;B[f5])(;B[d3])", "f5", {}},
        {"blanks between tokens", " (\n; B [ f 5 ]\t;W[d\r\n6] )", "f5d6", {}},
        {"other programs' properties skipped",
         "(;GM[2]FF[4]C[a comment [with\\] "
         "brackets\\\\]KM[0]EV[Cup]PB[Someone]RE[B+12]\n;B[f5]TL[9.5];W[d6])",
         "f5d6",
         {}},
        {"old-style identifiers", "(;GaMe[2];Black[f5];White[d6])", "f5d6", {}},
        {"passes as tt and as an empty value", "(;B[f5];W[tt];B[d6];W[];B[c3])", "f5d6c3", {}},
        {"unparsed value skipped, moves kept",
         "(;B[f5]RE[W+Resign];W[d6])",
         "f5d6",
         {"Cannot parse ValueType", "Expecting ] in PropValue"}},
        {"empty text", "(;PB[];B[f5])", "f5", {"Cannot parse ValueType"}},
        {"coordinates off the board are kept for the loader", "(;B[z9];W[i1])", "z9i1", {}},
        {"two letters, column then row", "(;AB[dd][ee];B[fe];W[ff];B[te])", "feffte", {}},
        {"a move without its digit",
         "(;B[f];W[d6])",
         "??d6",
         {"Expecting digit in Stone", "Cannot parse ValueType"}},
        {"a move with more after it", "(;B[f55];W[d6])", "??d6", {"Expecting ] in PropValue"}},
        {"a move of two parts", "(;B[f5:f6];W[d6])", "??d6", {}},
        {"digits first", "(;B[5f])", "??", {"Cannot parse ValueType", "Expecting ] in PropValue"}},
        {"cut inside a move",
         "(;B[f5];W[d6",
         "f5??",
         {"Expecting ] in PropValue", "Expecting PropValue in Property", "Expecting ')' in GameTree"}},
        {"cut after a move", "(;B[f5];W[d6]", "f5d6", {"Expecting ')' in GameTree"}},
        {"cut inside a comment",
         "(;B[f5]C[and then",
         "f5",
         {"Expecting ] in PropValue", "Expecting PropValue in Property", "Expecting ')' in GameTree"}},
        {"no node", "()", "", {"Expecting Node in Sequence"}},
        {"a move property without a value", "(;B;W[d6])", "??d6", {"Expecting PropValue in Property"}},
        {"more than 60 moves", "(" + Repeat(";B[a1]", 61) + ";W[h8])", Repeat("a1", 60), {}},
        {"deep but allowed nesting",
         Repeat("(;B[f5]", SGF_MAX_NESTING) + Repeat(")", SGF_MAX_NESTING),
         Repeat("f5", 60),
         {}},
        {"nesting beyond the bound", deep, "", {"GameTree nested too deeply"}},
        {"nesting beyond the bound after moves",
         "(;B[f5];W[d6]" + deep,
         "f5d6",
         {"GameTree nested too deeply"}},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.input);
        EXPECT_EQ(p.moves, c.moves) << c.name;
        // On a failure the whole log is printed, with positions, beside the case name.
        EXPECT_EQ(Messages(p.reports), c.reports) << c.name << "\n" << p.reports;
    }
}

TEST(SgfReaderTest, ReportsSayWhereCountingFromTheFirstNonBlank) {
    EXPECT_EQ(Parse("\n\n  (;B[f5]\n;W[d6]]").reports,
              "Parse error on line 2, column 8:  Expecting ')' in GameTree\nLast character read: ]\n");
}

TEST(SgfReaderTest, AHostileFileWritesABoundedLog) {
    const Parsed p = Parse("(;" + Repeat("B[5]", 5000) + ")");
    EXPECT_EQ(Messages(p.reports).size(), static_cast<size_t>(SGF_MAX_REPORTS));
    EXPECT_EQ(p.moves, Repeat("??", 60));
}

TEST(SgfReaderTest, BinaryGarbageNeverOverrunsTheMoveList) {
    // The fixed seed makes the 300 rounds the same on every run; the bounds checked inside Parse
    // are what this test asserts.
    std::mt19937 random(14);
    const std::string alphabet = "()[];:\\BWtf5ABC\n \x00\xff";
    for (int round = 0; round < 300; ++round) {
        // Odd rounds take any byte, even rounds take characters from the alphabet; lengths run
        // from 1 to 2000.
        std::string input(1 + random() % 2000, '\0');
        for (char& c : input)
            c = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        // Every third round starts with "(;", so the reader gets past the Collection check and
        // into the tree.
        if (round % 3 == 0) input = "(;" + input;
        Parse(input);
    }
}

// Each test gets a fresh temporary folder as the program's folder, after a shutdown that drops any
// earlier platform state; names such as L"\\game.sgf" resolve inside that folder.
class SgfTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        folder_ = MakeTempFolder("sgf-test");
        ASSERT_FALSE(folder_.empty());
        PlatformSetProgramFolder(folder_);
    }
    void TearDown() override {
        PlatformShutdown();
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }
    std::string Contents(const std::string& name) const {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    }
    // Turns pairs such as "f5" into x=5, y=4, with colours alternating B, W by index; a trailing
    // lone character is ignored.
    static MoveList Game(const char* squares) {
        MoveList moves{};
        for (const char* s = squares; s[0] && s[1]; s += 2) {
            const uint8_t x = static_cast<uint8_t>(s[0] - 'a'), y = static_cast<uint8_t>(s[1] - '1');
            moves.entries[moves.count] = MoveRecord{x, y, moves.count % 2 ? 'W' : 'B'};
            ++moves.count;
        }
        return moves;
    }
    std::string folder_;
};

// 60 moves.
constexpr const char* WHOLE_GAME =
    "f5d6c3d3c4f4f6f3e6e7d7g6g5c5c6e3d2c2b3b4a3a4a5b5c7b6a6d8c8b8e8f8g8f7g7h8h7h6h5g4h4h3g3h2e2e1f2f1d1c1"
    "b1b2a1a2g2g1h1a7a8b7";

TEST_F(SgfTest, GamesWrittenAreReadBackEqual) {
    const MoveList game = Game(WHOLE_GAME);
    ASSERT_EQ(game.count, 60);
    for (const MoveList& written : {MoveList{}, Game("f5"), game}) {
        ASSERT_TRUE(WriteSgfFile(written, L"\\game.sgf"));
        MoveList read{};
        // Starting at -1 makes sure the read itself sets the count, even for an empty game.
        read.count = -1;
        // The upper-case name finds the file written as game.sgf.
        ASSERT_EQ(ReadSgfFile(&read, L"\\GAME.SGF"), SGF_READ_OK);
        ASSERT_EQ(read.count, written.count);
        for (int i = 0; i < read.count; ++i) {
            EXPECT_EQ(read.entries[i].x, written.entries[i].x) << i;
            EXPECT_EQ(read.entries[i].y, written.entries[i].y) << i;
            // The reader stores no colour, so each entry reads back with colour 0.
            EXPECT_EQ(read.entries[i].color, 0) << i; // the replay gives the colours
        }
    }
    // Moves are written with upper-case letters, one node per line, right after the header.
    EXPECT_EQ(Contents("game.sgf").substr(std::string(SGF_HEADER).size(), 20), ";B[F5]\n;W[D6]\n;B[C3]");
    ASSERT_TRUE(WriteSgfFile(MoveList{}, L"\\empty.sgf"));
    EXPECT_EQ(Contents("empty.sgf"), std::string(SGF_HEADER) + ")\n");
    // The empty game is pinned byte for byte: the four starting discs, Black to play and the
    // program's tag.
    EXPECT_EQ(Contents("empty.sgf"),
              "(;GM[2]FF[4]\nSZ[8]\nAB[e4][d5]\nAW[d4][e5]\nPL[B]\nAP[CERavik:1.0]\n)\n");
    // A clean read writes no log at all.
    EXPECT_FALSE(std::ifstream(folder_ + "/debug.log").good()); // nothing to report
}

TEST_F(SgfTest, ReadingChecksTheSquaresAndLogsBesideTheProgram) {
    MoveList read{};
    EXPECT_EQ(ReadSgfFile(&read, L"\\missing.sgf"), SGF_READ_NO_FILE);
    Write("lower.sgf", "(;B[c4];W[e3])");
    ASSERT_EQ(ReadSgfFile(&read, L"\\lower.sgf"), SGF_READ_OK);
    ASSERT_EQ(read.count, 2);
    EXPECT_EQ(read.entries[0].x, 2);
    EXPECT_EQ(read.entries[0].y, 3);
    // Off-board columns and rows, a missing digit and text with no tree all read as corrupt.
    for (const char* bad : {"(;B[c4];W[i3])", "(;B[c4];W[e0])", "(;B[c4];W[e9])", "(;B[f])", "junk"}) {
        Write("bad.sgf", bad);
        EXPECT_EQ(ReadSgfFile(&read, L"\\bad.sgf"), SGF_READ_CORRUPT) << bad;
    }
    // Only the last two bad files leave reports: B[f] gives two reports and "junk" one, while
    // squares off the board are refused without any report.
    EXPECT_EQ(Contents("debug.log"),
              "Parse error on line 1, column 6:  Expecting digit in Stone\nLast character read: ]\n"
              "Parse error on line 1, column 6:  Cannot parse ValueType\nLast character read: ]\n"
              "Parse error on line 1, column 1:  Expecting GameTree in Collection\nLast character read: j\n");
    mkdir((folder_ + "/folder.sgf").c_str(), 0777);
    // A folder that has the file's name reads the same as a missing file.
    EXPECT_EQ(ReadSgfFile(&read, L"\\folder.sgf"), SGF_READ_NO_FILE);
}

// Ours gives the row as a digit, other programs as a second letter; both name the same squares.
TEST_F(SgfTest, BothMoveFormsReadToTheSameSquares) {
    // A second letter gives the row ('e' is row 5); an upper-case column is accepted but an
    // upper-case row letter is refused; t and i lie off the board; AB and AW add no moves.
    const struct {
        const char* text;
        const char* squares; // null: refused as corrupt
    } cases[] = {
        {"(;B[f5];W[f6];B[e6])", "f5f6e6"},
        {"(;B[fe];W[ff];B[ef])", "f5f6e6"},
        {"(;B[Fe];W[F6];B[ef])", "f5f6e6"},
        {"(;GM[2]FF[4]SZ[8]AB[ed][de]AW[dd][ee]PL[B];B[fe];W[ff])", "f5f6"},
        {"(;B[a1];W[h8];B[aa];W[hh])", "a1h8a1h8"},
        {"(;B[fe];W[fi])", nullptr},
        {"(;B[ie])", nullptr},
        {"(;B[fE])", nullptr},
        {"(;B[ta])", nullptr},
    };
    for (const auto& c : cases) {
        Write("form.sgf", c.text);
        MoveList read{};
        const SgfReadResult result = ReadSgfFile(&read, L"\\form.sgf");
        if (!c.squares) {
            EXPECT_EQ(result, SGF_READ_CORRUPT) << c.text;
            continue;
        }
        ASSERT_EQ(result, SGF_READ_OK) << c.text;
        std::string squares;
        for (int i = 0; i < read.count; ++i) {
            squares += char('a' + read.entries[i].x);
            squares += char('1' + read.entries[i].y);
        }
        EXPECT_EQ(squares, c.squares) << c.text;
    }
}

TEST_F(SgfTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(WriteSgfFile(Game("f5d6"), L"\\game.sgf"));
    const std::string old = Contents("game.sgf");
    // Writes beyond 100 bytes fail: the header fits, the moves do not.
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    const bool written = WriteSgfFile(Game(WHOLE_GAME), L"\\game.sgf");
    ASSERT_TRUE(limit.Lift());
    EXPECT_FALSE(written);
    EXPECT_EQ(Contents("game.sgf"), old);
    // The failed save must remove its temporary file, not only keep the old one.
    EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/game.sgf").empty());
    // A folder of that name, or a folder that does not exist, cannot be written to.
    mkdir((folder_ + "/folder.sgf").c_str(), 0777);
    EXPECT_FALSE(WriteSgfFile(Game("f5"), L"\\folder.sgf"));
    EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/folder.sgf").empty());
    // The subfolder does not exist, so the save fails.
    EXPECT_FALSE(WriteSgfFile(Game("f5"), L"\\nowhere\\game.sgf"));
}

// A game file the user may not write (mode 444) is not replaced, though the folder would allow the rename.
// The save runs in a child process, as an ordinary user when the tests run as root (root may write anything).
TEST_F(SgfTest, AReadOnlyGameFileIsNotReplaced) {
    ASSERT_TRUE(WriteSgfFile(Game("f5d6"), L"\\game.sgf"));
    const std::string old = Contents("game.sgf");
    // Only the file's own mode forbids the save; the folder's 0777 would allow a rename over it.
    ASSERT_EQ(chmod((folder_ + "/game.sgf").c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 65534 is used as the unprivileged user and group; a failure to switch ends the child
        // with status 3.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const bool written = WriteSgfFile(Game("f5f6"), L"\\game.sgf");
        // _exit skips atexit handlers and stdio flushing, so the forked child does not run the
        // test framework's shutdown a second time.
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here rather than reading as a status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save replaced a read-only file (1) or could not drop root (3)";
    EXPECT_EQ(Contents("game.sgf"), old);
    // No temporary file may be left behind by the refused save.
    EXPECT_FALSE(std::ifstream(folder_ + "/game.sgf.tmp").good());
    // Made writable again, the same save goes through.
    ASSERT_EQ(chmod((folder_ + "/game.sgf").c_str(), 0644), 0);
    // The parent's save, with the mode back at 0644, replaces the file.
    EXPECT_TRUE(WriteSgfFile(Game("f5f6"), L"\\game.sgf"));
    EXPECT_NE(Contents("game.sgf"), old);
}

} // namespace
