// The public tournament collection (WTH_yyyy.wtb game files, WTHOR.JOU players, WTHOR.TRN tournaments),
// read in place when it lies beside the repository (../shared/data/wthor, or the folder named by
// WTHOR_DIR): every file reads with its record count matching its header, every game replays legally
// move by move, every name number is in its list, and the position search finds every game at the
// first two plies. Skipped when the collection is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "othello/engine/game_db/tests/game_db_fixture.h"

namespace {

namespace fs = std::filesystem;

class GameDbWthorTest : public gamedb_fixture::GameDatabaseTest {};

std::string CollectionFolder() {
    std::vector<std::string> candidates;
    if (const char* dir = std::getenv("WTHOR_DIR")) candidates.push_back(dir);
    if (const char* source = std::getenv("SOURCE_DIR")) {
        candidates.push_back(std::string(source) + "/../shared/data/wthor");
        candidates.push_back(std::string(source) + "/../../shared/data/wthor"); // from a worktree
    }
    for (const std::string& dir : candidates) {
        std::error_code error;
        if (fs::is_regular_file(fs::path(dir) / "WTHOR.JOU", error)) return dir;
    }
    return "";
}

std::vector<std::string> GameFilePaths(const std::string& folder) {
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name.compare(0, 4, "WTH_") == 0 && name.compare(8, 4, ".wtb") == 0)
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TEST_F(GameDbWthorTest, ReadsWholeAndReplaysLegally) {
    const std::string folder = CollectionFolder();
    if (folder.empty()) GTEST_SKIP() << "no tournament collection beside the repository";

    NameFileData players, tournaments;
    ASSERT_EQ(ReadNameFileData((folder + "/WTHOR.JOU").c_str(), PLAYER_NAME_BYTES, &players), DB_OK);
    ASSERT_EQ(ReadNameFileData((folder + "/WTHOR.TRN").c_str(), TOURNAMENT_NAME_BYTES, &tournaments), DB_OK);
    EXPECT_EQ(players.extra_bytes, 0);
    EXPECT_EQ(tournaments.extra_bytes, 0);
    EXPECT_EQ(static_cast<int>(players.names.size()), players.header.name_count);
    EXPECT_GT(players.names.size(), 0u);
    EXPECT_GT(tournaments.names.size(), 0u);
    ASSERT_TRUE(ReadPlayerFile((folder + "/WTHOR.JOU").c_str()));
    ASSERT_TRUE(ReadTournamentFile((folder + "/WTHOR.TRN").c_str()));

    const std::vector<std::string> paths = GameFilePaths(folder);
    ASSERT_FALSE(paths.empty());
    long long announced = 0;
    int with_moves = 0;
    int with_two_moves = 0;
    for (const std::string& path : paths) {
        const std::string name = fs::path(path).filename().string();
        GameFileData data;
        ASSERT_EQ(ReadGameFileData(path.c_str(), &data), DB_OK) << name;
        EXPECT_EQ(static_cast<int>(data.games.size()), data.header.game_count) << name;
        EXPECT_EQ(data.extra_bytes, 0) << name;
        EXPECT_EQ(data.header.games_year, std::atoi(name.c_str() + 4)) << name;
        announced += data.header.game_count;
        int faults = 0;
        for (size_t i = 0; i < data.games.size(); ++i) {
            const StoredGame& game = data.games[i];
            const GameMovesCheck check = CheckGameMoves(game.moves);
            const bool ok =
                check.status == MOVE_PLAYED && game.tournament >= 0 &&
                game.tournament < static_cast<int>(tournaments.names.size()) && game.black_player >= 0 &&
                game.black_player < static_cast<int>(players.names.size()) && game.white_player >= 0 &&
                game.white_player < static_cast<int>(players.names.size()) && game.black_discs <= 64 &&
                (check.move_count < 60 || check.black == game.black_discs);
            if (!ok && ++faults <= 5) {
                ADD_FAILURE() << name << " game " << i << ": " << MoveCheckText(check.status) << " at move "
                              << check.bad_ply;
            }
            with_moves += check.move_count > 0;
            with_two_moves += check.move_count > 1;
        }
        EXPECT_EQ(faults, 0) << name;
        ASSERT_TRUE(ReadGameFile(path.c_str())) << name;
    }
    EXPECT_EQ(TotalGames(), announced);
    std::printf("%d game files, %lld games, %zu players, %zu tournaments\n", GameFileCount(), announced,
                players.names.size(), tournaments.names.size());

    // Every game passes through the start position, and (as every first move is an image of f5) through
    // the position after f5.
    int cells[100], side;
    gamedb_fixture::BoardAfter(gamedb_fixture::GameOf(""), 0, cells, &side);
    ASSERT_TRUE(SearchDatabase(cells, SQ_BLACK));
    EXPECT_EQ(MatchCount(), TotalGames());
    EXPECT_EQ(BlackWins() + Draws() + WhiteWins(), TotalGames());
    gamedb_fixture::BoardAfter(gamedb_fixture::GameOf("f5"), 1, cells, &side);
    ASSERT_TRUE(SearchDatabase(cells, SQ_WHITE));
    EXPECT_EQ(MatchCount(), with_moves);
    EXPECT_EQ(NextMoveCount(64) + NextMoveCount(46) + NextMoveCount(66), with_two_moves); // d6, f4, f6
}
