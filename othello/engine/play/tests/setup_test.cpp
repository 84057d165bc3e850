// Engine set-up and game state: the start position, position files and how bad ones are refused, the
// per-game reset of every structure a new game builds afresh, and the trace file's path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "othello/engine/core/hash.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/play/move_computation.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"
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
    EXPECT_EQ(pos.undo_top, pos.undo_stack);
}

// A move of the game that ends in an exact solve touches every structure a new game resets; the new game
// gives each its start value (the midgame's noise is drawn again, and with no amplitude it is 0), the move
// order is the search support's own in every ply, and no check of the best-move cache is left.
TEST_F(SetupTest, ANewGameBuildsThePerGameStateAfresh) {
    auto cache_checks = [] {
        int written = 0;
        for (const BestMoveCacheEntry& entry : move_cache.best_move_cache) written += entry.check != 0;
        return written;
    };
    std::mt19937 rng(7);
    const int side = engine_fixture::LoadRandomPosition(&rng, 12);
    BoardGrid grid;
    engine_fixture::GridOfBoard(grid);
    engine().SetLevel(4, 12, 12, BookUse::NO_BOOK);
    MoveEvaluation evaluation{};
    engine().ComputeBestMove(grid, &evaluation, engine_fixture::CellOfSide(side));
    ASSERT_EQ(evaluation.kind, KIND_EXACT);
    ASSERT_EQ(computation.side_solved[side], 1);
    ASSERT_GT(endgame_state.max_exact_empties, 0);
    ASSERT_GT(cache_checks(), 0);
    pos.undo_top = pos.undo_stack + 5;
    int start_side = SQ_WHITE;
    NewGameState(nullptr, &start_side);

    // Fresh copies, built as the structures are, so their padding is as zero as the reset's.
    const auto fresh_computation = std::make_unique<ComputationState>();
    const auto fresh_midgame = std::make_unique<MidgameState>();
    const auto fresh_endgame = std::make_unique<EndgameDriverState>();
    const auto fresh_root = std::make_unique<EndgameRootState>();
    const auto fresh_search = std::make_unique<SearchSupport>();
    const auto fresh_accounts = std::make_unique<TimeAccounts>();
    struct Row {
        const char* name;
        const void* state;
        const void* fresh;
        size_t size;
    };
    for (const Row& row : {Row{"computation", &computation, fresh_computation.get(), sizeof computation},
                           Row{"midgame_state", &midgame_state, fresh_midgame.get(), sizeof midgame_state},
                           Row{"endgame_state", &endgame_state, fresh_endgame.get(), sizeof endgame_state},
                           Row{"endgame_root", &endgame_root, fresh_root.get(), sizeof endgame_root},
                           Row{"search_state", &search_state, fresh_search.get(), sizeof search_state},
                           Row{"time_accounts", &time_accounts, fresh_accounts.get(), sizeof time_accounts}})
        EXPECT_EQ(std::memcmp(row.state, row.fresh, row.size), 0)
            << row.name << " kept something of the game";
    const auto fresh_position = std::make_unique<PositionState>();
    EXPECT_EQ(std::memcmp(pos.board, fresh_position->board, sizeof pos.board), 0);
    EXPECT_EQ(pos.placed_count, 0);
    EXPECT_EQ(pos.undo_top, pos.undo_stack);
    for (int ply = 0; ply < PLY_LISTS; ply++)
        for (int i = 0; i < MOVE_ORDER_SIZE; i++) ASSERT_EQ(pos.move_order[ply][i], SQUARE_ORDER[i]) << ply;
    EXPECT_EQ(cache_checks(), 0) << "best-move cache checks kept from the game";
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
    SetLogEnabled(Switch::SWITCH_ON);
    EXPECT_EQ(engine_settings.log_enabled, 1);
    SetLogEnabled(Switch::SWITCH_OFF);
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
