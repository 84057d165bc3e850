// Engine set-up and game state: the start position, position files and how bad ones are refused, the
// per-game reset, and the trace file's path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "othello/engine/core/hash.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/text.h"
#include "othello/engine/tests/engine_fixture.h"

namespace {

class SetupTest : public engine_fixture::EngineTest {
protected:
    void TearDown() override {
        for (const std::string& path : files_) std::remove(path.c_str());
        engine_fixture::EngineTest::TearDown();
    }
    // A position file in the temporary folder with the given content, named for this process: the
    // cases run side by side in processes of their own and share the folder.
    std::string File(const char* name, const char* content) {
        std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fputs(content, file);
        std::fclose(file);
        files_.push_back(path);
        return path;
    }
    std::vector<std::string> files_;
};

TEST_F(SetupTest, WithoutAFileTheGameStartsFromTheStartPosition) {
    computation.side_solved[SQ_WHITE] = 1;
    computation.search_depth = 9;
    pos.undo_top = pos.undo_stack + 5;
    int side = SQ_WHITE;
    NewGameState(nullptr, &side);
    EXPECT_EQ(side, SQ_BLACK);
    EXPECT_EQ(pos.placed_count, 0);
    for (int square = 11; square <= 88; square++) {
        const int expected = square == 44 || square == 55   ? SQ_WHITE
                             : square == 45 || square == 54 ? SQ_BLACK
                                                            : SQ_EMPTY;
        if (square % 10 == 0 || square % 10 == 9) continue;
        EXPECT_EQ(pos.board[square], expected) << square;
    }
    EXPECT_EQ(pos.board[10], SQ_BORDER);
    const uint32_t hi = pos.hash_hi, lo = pos.hash_lo;
    ComputePositionHash(SQ_BLACK, pos.board);
    EXPECT_EQ(pos.hash_hi, hi);
    EXPECT_EQ(pos.hash_lo, lo);
    EXPECT_EQ(computation.side_solved[SQ_WHITE], 0);
    EXPECT_EQ(computation.search_depth, 0);
    EXPECT_EQ(pos.undo_top, pos.undo_stack);
    EXPECT_EQ(endgame_state.max_exact_empties, 0);
}

TEST_F(SetupTest, APositionFileGivesItsSquaresAndSide) {
    // "*" and "X" black, "0" and "O" white; a short line leaves the rest empty.
    const std::string path = File("game-short.txt", "---------------------------0*------X0\nW\n");
    game_record.game_record_black[0] = 44;
    int side = SQ_BLACK;
    LoadStartPosition(path.c_str(), &side);
    EXPECT_EQ(side, SQ_WHITE);
    EXPECT_EQ(pos.board[44], SQ_WHITE);
    EXPECT_EQ(pos.board[45], SQ_BLACK);
    EXPECT_EQ(pos.board[54], SQ_BLACK);
    EXPECT_EQ(pos.board[55], SQ_WHITE);
    EXPECT_EQ(pos.board[88], SQ_EMPTY);
    EXPECT_EQ(pos.placed_count, 0);
    EXPECT_EQ(game_record.game_record_black[0], -1); // Black's first move shows as a pass
}

TEST_F(SetupTest, BadPositionFilesAreRefused) {
    int side = SQ_BLACK;
    EXPECT_FATAL(LoadStartPosition((::testing::TempDir() + "no-such-game.txt").c_str(), &side),
                 "Cannot open game file");
    const std::string lower = File("game-lower.txt", "---------------------------OX------XO\nb\n");
    EXPECT_FATAL(LoadStartPosition(lower.c_str(), &side), "Unrecognized character 'b' in game file");
    const std::string one_line = File("game-one-line.txt", "---------------------------OX------XO\n");
    EXPECT_FATAL(LoadStartPosition(one_line.c_str(), &side), "No side to move in game file");
    // Fewer than four discs (an empty centre square) never reaches the board.
    const std::string sparse =
        File("game-sparse.txt", "X---------------------------------------------------------------O\nB\n");
    pos.placed_count = 0;
    EXPECT_FATAL(LoadStartPosition(sparse.c_str(), &side),
                 "Empty centre square in game file '" + sparse + "'\n");
    EXPECT_EQ(pos.placed_count, 0);
    // A first line that ends before e5 leaves a centre square empty: the text says the line is short.
    const std::string short_line = File("game-short.txt", "---------------------------OX------X\nB\n");
    EXPECT_FATAL(LoadStartPosition(short_line.c_str(), &side),
                 "Empty centre square in game file '" + short_line +
                     "': line 1 is short (36 of the 64 squares)");
}

TEST(SetupLogPathTest, JoinsWithoutADoubledSeparator) {
    EXPECT_EQ(JoinLogPath("/opt/ravik/", "ravik.log"), "/opt/ravik/ravik.log");
    EXPECT_EQ(JoinLogPath("\\Program Files\\Ravik\\", "ravik.log"), "\\Program Files\\Ravik\\ravik.log");
    EXPECT_EQ(JoinLogPath("/opt/ravik", "ravik.log"), "/opt/ravik/ravik.log");
    EXPECT_EQ(JoinLogPath("", "ravik.log"), "ravik.log");
}

// The setters the front end may call store their one argument; ReleaseEngine frees the transposition
// table (and a table allocated again works as before).
TEST_F(SetupTest, SettersStoreTheirArgumentAndReleaseEngineFreesTheTable) {
    const int saved_log = engine_settings.log_enabled, saved_handicap = engine_settings.score_handicap;
    const char* const saved_line = engine_settings.scripted_opening;
    SetLogEnabled(1);
    EXPECT_EQ(engine_settings.log_enabled, 1);
    SetLogEnabled(0);
    EXPECT_EQ(engine_settings.log_enabled, 0);
    SetScoreHandicap(-3);
    EXPECT_EQ(engine_settings.score_handicap, -3);
    static const char line[] = "f5d6c3";
    SetScriptedOpening(line);
    EXPECT_EQ(engine_settings.scripted_opening, line);
    SetScriptedOpening(nullptr);
    EXPECT_EQ(engine_settings.scripted_opening, nullptr);
    engine_settings.log_enabled = saved_log;
    engine_settings.score_handicap = saved_handicap;
    engine_settings.scripted_opening = saved_line;

    const uint32_t slots = hashing.table_slot_count;
    ASSERT_NE(hashing.transposition_table, nullptr);
    ReleaseEngine();
    EXPECT_EQ(hashing.transposition_table, nullptr);
    EXPECT_EQ(hashing.table_slot_count, 0u);
    int bits = 0;
    while ((1u << bits) < slots) ++bits;
    AllocateTranspositionTable(bits);
    EXPECT_EQ(hashing.table_slot_count, slots);
}

} // namespace
