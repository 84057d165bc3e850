// Game database search: matches, next-move statistics and order against a reference that replays every
// game and compares boards square by square under the eight symmetries; the score statistics, the
// filters, the sort order, boards that are no position, and a tree rebuilt while games are loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "othello/engine/game_db/tests/game_db_fixture.h"

using gamedb_fixture::BoardAfter;
using gamedb_fixture::GameDatabaseTest;
using gamedb_fixture::GameOf;
using gamedb_fixture::RandomGame;
using gamedb_fixture::TurnBoard;

namespace {

// A random game that starts with the moves of prefix turned by one of the start position's symmetries.
StoredGame RandomGameFrom(std::mt19937* random, const char* prefix) {
    // A prefix turned by a symmetry that did not keep the start board would not replay strictly,
    // and RandomGame checks every prefix move with EXPECT_LE, so only these four indices are
    // drawn.
    static const int kStartSymmetries[4] = {0, 2, 5, 7};
    const int k = kStartSymmetries[(*random)() % 4];
    std::string turned;
    // Each move is two characters, so the loop steps by two and stops at the terminator.
    for (size_t i = 0; prefix[i] != '\0'; i += 2) {
        const int square = SymmetricSquare(k, gamedb_fixture::Square(prefix + i));
        // Back from a square number to move text: the column letter comes from square % 10 and the
        // row digit from square / 10; f5 is 56, giving 'a' + 6 - 1 = 'f' and '0' + 5 = '5'.
        turned += static_cast<char>('a' + square % 10 - 1);
        turned += static_cast<char>('0' + square / 10);
    }
    // RandomGame replays the turned prefix strictly, then adds random legal moves up to 60 plies.
    return RandomGame(random, 60, turned.c_str());
}

// What the replay reference expects: the matching records by address, as MatchGame returns them;
// next-move counts and summed points keyed by square of the searched board; and a histogram of
// Black's final disc counts, 0 to 64.
struct Expected {
    std::set<const GameRecord*> games;
    std::map<int, int> next_counts;
    std::map<int, double> next_points;
    int finals[65] = {};
};

// Every loaded game that reaches board with side to move (or ends there), by replay.
Expected Reference(const int* board, int side) {
    Expected expected;
    // Every move adds exactly one disc and a pass adds none, so the disc count gives the number of
    // stored moves before the position: after f5d6 there are 6 discs and ply is 2.
    int discs = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) discs += board[SquareOf(r, c)] != SQ_EMPTY;
    const int ply = discs - 4;
    for (const GameFile* file : LoadedGameFiles()) {
        for (const GameRecord& game : file->games) {
            // Deselected games never match, and a game with fewer moves than ply cannot have
            // reached this many discs; a game of exactly ply moves is kept, because it ends at the
            // position.
            if (game.selected == 0 || game.move_count < ply) continue;
            int cells[100], to_move;
            BoardAfter(game.stored, ply, cells, &to_move);
            // For a game that goes on, one more move is replayed, and the game is kept only when
            // the opponent of the side to move afterwards is side; which side moved from here
            // decides the match, not to_move.
            if (ply < game.move_count) {
                GameReplay replay;
                StartGameReplay(&replay);
                for (int i = 0; i <= ply; ++i) PlayReplayMove(&replay, game.stored.moves[i]);
                if (OpponentOf(replay.side) != side) continue; // the next move is the other side's
            }
            // All eight symmetries are tried; the break after the first fit counts a game once
            // even when its board fits under several, as the start board does.
            for (int k = 0; k < 8; ++k) {
                int turned[100];
                TurnBoard(cells, k, turned);
                if (!gamedb_fixture::SameBoard(turned, board)) continue;
                expected.games.insert(&game);
                ++expected.finals[game.black_discs];
                if (ply < game.move_count) {
                    // The next move is turned by the same k, so counts are kept on squares of the
                    // searched board.
                    const int square = SymmetricSquare(k, game.stored.moves[ply]);
                    ++expected.next_counts[square];
                    // Points for the side to move: 32 discs is a draw and gives 0.5; otherwise 1.0
                    // when Black won and side is Black, or Black lost and side is White. So 40
                    // discs gives 1.0 to Black and 0.0 to White.
                    const double points = game.black_discs == 32                          ? 0.5
                                          : (game.black_discs > 32) == (side == SQ_BLACK) ? 1.0
                                                                                          : 0.0;
                    expected.next_points[square] += points;
                }
                break;
            }
        }
    }
    return expected;
}

// Runs the search first, then checks it against the reference: the match count, the same set of
// records, the next-move count and mean score on all 100 cells, and the split into wins, draws and
// losses.
void ExpectSearchMatchesReference(const int* board, int side, const std::string& what) {
    ASSERT_TRUE(SearchDatabase(board, side)) << what;
    const Expected expected = Reference(board, side);
    ASSERT_EQ(MatchCount(), static_cast<int>(expected.games.size())) << what;
    std::set<const GameRecord*> found;
    for (int i = 0; i < MatchCount(); ++i) {
        found.insert(MatchGame(i));
        if (i > 0) {
            // A strictly rising sort_index shows that the matches come in the current sort order
            // and that no record appears twice.
            EXPECT_LT(MatchGame(i - 1)->sort_index, MatchGame(i)->sort_index) << what;
        }
    }
    EXPECT_EQ(found, expected.games) << what;
    // Border and unplayed cells are included, so the search must report 0 wherever the reference
    // saw no move.
    for (int square = 0; square < 100; ++square) {
        const auto count = expected.next_counts.find(square);
        const int want = count == expected.next_counts.end() ? 0 : count->second;
        EXPECT_EQ(NextMoveCount(square), want) << what << " square " << square;
        if (want > 0) {
            // The score is the mean of the summed points, so two games scoring 1.0 and 0.0 give
            // 0.5.
            EXPECT_DOUBLE_EQ(NextMoveScore(square), expected.next_points.at(square) / want) << what;
        }
    }
    int white = 0, draws = 0, black = 0;
    // Below 32 Black discs White won, 32 is a draw, and above it Black won; finals holds every
    // match, including games that end at the position.
    for (int v = 0; v <= 64; ++v) (v < 32 ? white : v == 32 ? draws : black) += expected.finals[v];
    EXPECT_EQ(WhiteWins(), white) << what;
    EXPECT_EQ(Draws(), draws) << what;
    EXPECT_EQ(BlackWins(), black) << what;
}

class GameDbSearchTest : public GameDatabaseTest {
protected:
    // Each call writes a new numbered file, so a second Load adds games instead of overwriting the
    // first; year goes into the header's games_year.
    void Load(const std::vector<StoredGame>& games, int year = 2000) {
        const std::string path = Path("search" + std::to_string(file_number_++) + ".wtb");
        gamedb_fixture::WriteGames(path, games, year);
        ASSERT_TRUE(ReadGameFile(path.c_str()));
    }
    // Tournament names go into a .trn file and player names into a .jou file, each with its own
    // record size, and both are read back into the database.
    void LoadNames(const std::vector<std::string>& tournaments, const std::vector<std::string>& players) {
        const std::string trn = Path("names.trn");
        const std::string jou = Path("names.jou");
        gamedb_fixture::WriteNames(trn, tournaments, TOURNAMENT_NAME_BYTES);
        gamedb_fixture::WriteNames(jou, players, PLAYER_NAME_BYTES);
        ASSERT_TRUE(ReadTournamentFile(trn.c_str()));
        ASSERT_TRUE(ReadPlayerFile(jou.c_str()));
    }
    static void Position(const StoredGame& game, int ply, int* cells, int* side) {
        BoardAfter(game, ply, cells, side);
    }
    // Searches the position after the first ply moves of game, with the side the strict replay has
    // to move there.
    static bool Search(const StoredGame& game, int ply) {
        int cells[100], side;
        BoardAfter(game, ply, cells, &side);
        return SearchDatabase(cells, side);
    }

private:
    int file_number_ = 0;
};

} // namespace

TEST_F(GameDbSearchTest, MatchesAgreeWithReplayUnderEverySymmetry) {
    std::mt19937 random(31);
    std::vector<StoredGame> games;
    // Games along the built-in lines and their images, transpositions among the first moves, games
    // that end early, and a game that plays on after a pass.
    const char* prefixes[] = {"", "f5f4e3", "f5f4e3f6d3", "f5f4e3f6d3c4", "f5d6c3d3c4", "f5f6e6f4"};
    // i % 6 cycles through the six prefixes, each turned at random by RandomGameFrom.
    for (int i = 0; i < 180; ++i) {
        StoredGame game = RandomGameFrom(&random, prefixes[i % 6]);
        // i % 9 == 4 zeroes the moves from 12 + i % 20 on, so for i = 4 only 16 moves remain and
        // the game ends early at the first zero byte.
        if (i % 9 == 4) std::fill(game.moves + 12 + i % 20, game.moves + GAME_MOVE_BYTES, 0);
        games.push_back(game);
    }
    // Two files of different years, ninety games each, so matches come from both.
    Load(std::vector<StoredGame>(games.begin(), games.begin() + 90), 1999);
    Load(std::vector<StoredGame>(games.begin() + 90, games.end()), 2001);

    for (int trial = 0; trial < 300; ++trial) {
        const StoredGame& game = games[random() % games.size()];
        const GameMovesCheck check = CheckGameMoves(game.moves);
        // Every third trial takes a ply below 8 to hit the shared opening positions, where many
        // games match; the other trials pick any ply up to the game's length.
        const int ply = trial % 3 == 0 ? static_cast<int>(random() % 8)
                                       : static_cast<int>(random() % (check.move_count + 1));
        int cells[100], side, turned[100];
        // min keeps the replay within a short game's moves when the early ply exceeds its length.
        BoardAfter(game, std::min(ply, check.move_count), cells, &side);
        // The position is searched under a random symmetry of itself, so all eight maps get
        // exercised.
        TurnBoard(cells, static_cast<int>(random() % 8), turned);
        ExpectSearchMatchesReference(turned, side, "trial " + std::to_string(trial));
        // The side that did not move here finds only the games that end at the position.
        ExpectSearchMatchesReference(turned, OpponentOf(side), "other side, trial " + std::to_string(trial));
    }
}

// The start board lies on every game's path, including the game of no moves, so all 31 games match
// while only 30 have a next move.
TEST_F(GameDbSearchTest, StartPositionMatchesEveryGameAndFirstMovesCountOnce) {
    std::mt19937 random(2);
    std::vector<StoredGame> games;
    for (int i = 0; i < 30; ++i) games.push_back(RandomGame(&random));
    games.push_back(GameOf(""));
    Load(games);
    int cells[100], side;
    BoardAfter(games[0], 0, cells, &side);
    ASSERT_TRUE(SearchDatabase(cells, SQ_BLACK));
    EXPECT_EQ(MatchCount(), 31);
    int next = 0;
    for (int square = 11; square <= 88; ++square) next += NextMoveCount(square);
    EXPECT_EQ(next, 30); // the game without moves ends here
    // 43, 34, 56 and 65 are c4, d3, f5 and e6, Black's four legal first moves, so subtracting
    // their counts must leave nothing.
    for (int square : {43, 34, 56, 65}) next -= NextMoveCount(square);
    EXPECT_EQ(next, 0);
}

TEST_F(GameDbSearchTest, MirroredGameIsFoundWithItsNextMoveMirrored) {
    // Seven moves and 40 Black discs, a Black win.
    const StoredGame game = GameOf("f5d6c3d3c4f4f6", 0, 0, 1, 40);
    Load({game});
    int cells[100], side, turned[100];
    BoardAfter(game, 4, cells, &side); // c4 by Black is next
    TurnBoard(cells, 4, turned);       // left to right
    ASSERT_TRUE(SearchDatabase(turned, side));
    ASSERT_EQ(MatchCount(), 1);
    EXPECT_EQ(NextMoveCount(SymmetricSquare(4, 43)), 1); // c4 seen as f4
    EXPECT_EQ(NextMoveCount(43), 0);
    // Black is to move and Black won with 40 discs, so the one game scores 1.0.
    EXPECT_DOUBLE_EQ(NextMoveScore(SymmetricSquare(4, 43)), 1.0);
    int count, squares[GAME_MOVE_BYTES];
    // The moves come back turned by the same symmetry as the board, all seven of them; index 1 is
    // out of range with one match.
    ASSERT_TRUE(GetMatchMoves(0, &count, squares));
    ASSERT_EQ(count, 7);
    for (int i = 0; i < count; ++i) EXPECT_EQ(squares[i], SymmetricSquare(4, game.moves[i])) << i;
    EXPECT_FALSE(GetMatchMoves(1, &count, squares));
}

TEST_F(GameDbSearchTest, ScoreStatisticsCountEndedGamesButNotTheirNextMove) {
    // One opening, five results; the last game stops at the searched position.
    Load({GameOf("f5d6c3", 0, 0, 1, 20), GameOf("f5d6c3", 0, 0, 1, 30), GameOf("f5d6c3", 0, 0, 1, 40),
          GameOf("f5d6c3", 0, 0, 1, 50), GameOf("f5d6", 0, 0, 1, 32)});
    int cells[100], side;
    // The board after f5d6 with Black to move; all five games pass through it.
    BoardAfter(GameOf("f5d6"), 2, cells, &side);
    ASSERT_TRUE(SearchDatabase(cells, SQ_BLACK));
    EXPECT_EQ(MatchCount(), 5);
    // Final counts 40 and 50 are Black wins, 20 and 30 White wins, and 32 the draw; the average is
    // 172 / 5 = 34.4, and the median of five is the middle value, 32.
    EXPECT_EQ(BlackWins(), 2);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(WhiteWins(), 2);
    EXPECT_DOUBLE_EQ(AverageBlackDiscs(), (20 + 30 + 40 + 50 + 32) / 5.0);
    EXPECT_EQ(MedianBlackDiscs(), 32);
    // Only the four games that go on count for c3 (33); Black scores 0 + 0 + 1 + 1 = 2 over 4
    // games, giving 0.5.
    EXPECT_EQ(NextMoveCount(33), 4);
    EXPECT_DOUBLE_EQ(NextMoveScore(33), 0.5);

    // Four games: the median lies between the middle two (30 and 40).
    ClearGameDatabase();
    Load({GameOf("f5d6c3", 0, 0, 1, 20), GameOf("f5d6c3", 0, 0, 1, 30), GameOf("f5d6c3", 0, 0, 1, 40),
          GameOf("f5d6c3", 0, 0, 1, 50)});
    ASSERT_TRUE(SearchDatabase(cells, SQ_BLACK));
    // With an even count the median is the mean of the middle two: (30 + 40) / 2 = 35.
    EXPECT_EQ(MedianBlackDiscs(), 35);

    // White to move at a position where Black is to move: nothing (no game ended there).
    ASSERT_TRUE(SearchDatabase(cells, SQ_WHITE));
    EXPECT_EQ(MatchCount(), 0);
    // With no match the averages fall back to 32 and PrintMatches prints nothing; a summary for an
    // index out of range has empty names, year 0 and 32 discs.
    EXPECT_DOUBLE_EQ(AverageBlackDiscs(), 32.0);
    EXPECT_EQ(MedianBlackDiscs(), 32);
    EXPECT_EQ(PrintMatches(stdout, 10), 0);
    MatchSummary summary;
    GetMatchSummary(&summary, 0);
    EXPECT_EQ(summary.black_player, "");
    EXPECT_EQ(summary.tournament, "");
    EXPECT_EQ(summary.year, 0);
    EXPECT_EQ(summary.black_discs, 32);
    EXPECT_EQ(summary.theoretical_discs, 32);
}

TEST_F(GameDbSearchTest, FiltersSelectByTournamentYearPlayersAndGameType) {
    // Tournaments Open 0 and Club 1; players Ann 0, Bob 1, Robot (1) 2 and Droid (2) 3.
    LoadNames({"Open", "Club"}, {"Ann", "Bob", "Robot (1)", "Droid (2)"});
    const StoredGame human_human = GameOf("f5d6", 0, 0, 1, 40);
    const StoredGame human_program = GameOf("f5d6", 1, 2, 1, 40);
    const StoredGame program_program = GameOf("f5d6", 0, 2, 3, 40);
    const StoredGame unnamed = GameOf("f5d6", 44, -1, 999, 40); // numbers outside both lists
    Load({human_human, human_program}, 1990);
    Load({program_program, unnamed}, 2010);
    // Every call searches the position after f5 with White to move, and all four games pass
    // through it.
    auto matches = [&] {
        EXPECT_TRUE(Search(human_human, 1));
        return MatchCount();
    };
    EXPECT_EQ(matches(), 4);
    SetYearRange(2000, 2020);
    // Only the 2010 file lies in the range 2000 to 2020.
    EXPECT_EQ(matches(), 2);
    // The sentinels are the default bounds and let every year back in.
    SetYearRange(-SCORE_SENTINEL, SCORE_SENTINEL);
    const int only_club[2] = {0, 1};
    SetTournamentSelection(only_club, 2);
    EXPECT_EQ(matches(), 2); // the club game and the game of an unknown tournament
    const int all[4] = {1, 1, 1, 1};
    // Both tournaments again; all has four flags but only the first two are read here, and all
    // four serve the players below.
    SetTournamentSelection(all, 2);
    // Only human_human and unnamed pass, so players 2 and 3 count as programs.
    SetGameTypeMask(GAMES_HUMAN_HUMAN);
    EXPECT_EQ(matches(), 2); // unknown players count as humans
    SetGameTypeMask(GAMES_HUMAN_PROGRAM | GAMES_PROGRAM_PROGRAM);
    EXPECT_EQ(matches(), 2);
    SetGameTypeMask(GAMES_HUMAN_HUMAN | GAMES_HUMAN_PROGRAM | GAMES_PROGRAM_PROGRAM);

    // With only Bob selected: he is White in human_human and human_program, absent from
    // program_program, and unnamed always passes. That gives 3 matches for either, 1 for both, 1
    // for Black and 3 for White.
    const int only_bob[4] = {0, 1, 0, 0};
    SetPlayerSelection(only_bob, 4);
    struct Case {
        int mode;
        int matches;
    };
    // Bob is White in the first two games; the unnamed game's players cannot be deselected.
    const Case cases[] = {{PLAYERS_EITHER, 3}, {PLAYERS_BOTH, 1}, {PLAYERS_BLACK, 1}, {PLAYERS_WHITE, 3}};
    for (const Case& c : cases) {
        SetPlayerFilterMode(c.mode);
        EXPECT_EQ(matches(), c.matches) << c.mode;
    }
    SetPlayerSelection(all, 4);
    EXPECT_EQ(matches(), 4);
}

TEST_F(GameDbSearchTest, SortOrderDecidesTheOrderOfMatches) {
    // Tournaments B 0 and A 1; players zoe 0, Adam 1 and Mia 2.
    LoadNames({"B tournament", "A tournament"}, {"zoe", "Adam", "Mia"});
    Load({GameOf("f5d6", 0, 0, 1, 10), GameOf("f5d6", 1, 2, 0, 60)}, 1995);
    Load({GameOf("f5d6", 1, 1, 2, 33), GameOf("f5d6", 0, 0, 2, 33)}, 2015);
    // Under the default keys Adam's game as Black (332015) comes first, then Mia's (601995), then
    // zoe's two games split by White: Adam (101995) before Mia (332015).
    auto order = [&] {
        EXPECT_TRUE(Search(GameOf("f5d6"), 2));
        // Each match is coded as black_discs * 10000 + year, so 33 discs in 2015 gives 332015.
        std::vector<int> discs_and_year;
        for (int i = 0; i < MatchCount(); ++i)
            discs_and_year.push_back(MatchGame(i)->black_discs * 10000 +
                                     MatchGame(i)->file->header.games_year);
        return discs_and_year;
    };
    // Default keys: black player, white player, year down, discs, tournament. Adam < Mia < zoe.
    EXPECT_EQ(order(), (std::vector<int>{332015, 601995, 101995, 332015}));
    const int by_discs_down[1] = {SORT_DISCS_DOWN};
    // Changing the keys marks the games unsorted, and the next search sorts again, giving 60, 33,
    // 33, 10.
    SetSortOrder(1, by_discs_down);
    EXPECT_FALSE(db_ready.games_sorted);
    EXPECT_EQ(order(), (std::vector<int>{601995, 332015, 332015, 101995}));
    // Setting the same keys the previous search sorted by leaves games_sorted as it was.
    SetSortOrder(1, by_discs_down);
    EXPECT_TRUE(db_ready.games_sorted); // the same keys keep the order
    const int by_year_then_tournament[2] = {SORT_YEAR_DOWN, SORT_TOURNAMENT};
    // 2015 comes first, and within it tournament 1, A tournament, comes before B tournament.
    SetSortOrder(2, by_year_then_tournament);
    const std::vector<int> year_down = order();
    EXPECT_EQ(year_down[0] % 10000, 2015);
    EXPECT_EQ(year_down[3] % 10000, 1995);
    EXPECT_EQ(MatchGame(0)->tournament, 1); // "A tournament" first within 2015
    // 99 is no listed key, so it sorts by year ascending.
    const int by_year_up[1] = {99};
    SetSortOrder(1, by_year_up);
    EXPECT_EQ(order()[0] % 10000, 1995);
    // Eleven keys are cut to MAX_SORT_KEYS.
    const int eleven[11] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5};
    SetSortOrder(11, eleven);
    EXPECT_EQ(db_filters.sort_key_count, MAX_SORT_KEYS);
}

TEST_F(GameDbSearchTest, BoardsThatAreNoPositionAreRefused) {
    // f5d6 passes through the start board, so the first search finds its one game.
    Load({GameOf("f5d6")});
    int cells[100], side;
    BoardAfter(GameOf(""), 0, cells, &side);
    ASSERT_TRUE(SearchDatabase(cells, SQ_BLACK));
    EXPECT_EQ(MatchCount(), 1);
    // A side that is neither colour is refused, and the refusal leaves the results empty.
    EXPECT_FALSE(SearchDatabase(cells, SQ_EMPTY));
    EXPECT_EQ(MatchCount(), 0);
    int bad[100];
    std::memcpy(bad, cells, sizeof bad);
    // A border code or the unknown value 7 on playing square 11 is no cell of a position.
    bad[11] = SQ_BORDER;
    EXPECT_FALSE(SearchDatabase(bad, SQ_BLACK));
    bad[11] = 7;
    EXPECT_FALSE(SearchDatabase(bad, SQ_BLACK));
    // The start board with 44 and 45 emptied holds 2 discs, fewer than 4.
    SetStartCells(bad);
    bad[44] = bad[45] = SQ_EMPTY;
    EXPECT_FALSE(SearchDatabase(bad, SQ_BLACK));
    EXPECT_EQ(MatchCount(), 0);
}

TEST_F(GameDbSearchTest, TreeRebuiltWhileGamesAreLoadedIsTakenAgain) {
    std::mt19937 random(8);
    std::vector<StoredGame> games;
    // Half the games follow each of two five-move prefixes; each record is linked to a tree node,
    // and all 20 reach depth 5 or more.
    for (int i = 0; i < 20; ++i)
        games.push_back(RandomGame(&random, 60, i % 2 ? "f5f4e3f6d3" : "f5f4e3d6f3"));
    Load(games);
    // The games follow the built-in lines some way.
    int deep = 0;
    for (const GameRecord& game : LoadedGameFiles()[0]->games)
        deep += game.tree_node >= 0 && DatabaseTree()[game.tree_node].depth >= 5;
    EXPECT_EQ(deep, 20);

    // New codes and new nodes; the old ones are freed.
    test_support::DrawTestKeys(99);
    // New hash codes and a new tree: the searches that follow must link the loaded games to it
    // again to agree with the replay reference.
    BuildOpeningTree();
    int cells[100], side;
    for (int ply : {0, 3, 5, 9}) {
        BoardAfter(games[1], ply, cells, &side);
        ExpectSearchMatchesReference(cells, side, "ply " + std::to_string(ply));
        EXPECT_GE(MatchCount(), 1);
    }
    // The root of the database's tree now carries the current tree's hash.
    EXPECT_EQ(DatabaseTree()[0].hash1, opening_tree.tree_root->hash1);

    // Without any tree the search still finds the games by replay.
    FreeOpeningTree();
    // With the tree freed, linking leaves a database tree that holds only the root, and the search
    // still agrees with replay.
    LinkGamesToOpeningTree();
    EXPECT_EQ(DatabaseTree().size(), 1u);
    BoardAfter(games[1], 7, cells, &side);
    ExpectSearchMatchesReference(cells, side, "no tree");

    // The engine's start-up preparation begins with an empty database.
    PrepareOpeningTree();
    // PrepareOpeningTree also clears the loaded games.
    EXPECT_TRUE(LoadedGameFiles().empty());
}

TEST_F(GameDbSearchTest, SummariesAndPrintedMatches) {
    LoadNames({"Open"}, {"Ann", "Bob"});
    // Game 0 is Ann against Bob in Open; game 1 names tournament 3, which lies outside the
    // one-name list.
    Load({GameOf("f5d6c3", 0, 0, 1, 40), GameOf("f5d6c5", 3, 1, 0, 20)}, 1987);
    int cells[100], side;
    BoardAfter(GameOf("f5d6"), 2, cells, &side);
    ASSERT_TRUE(SearchDatabase(cells, side));
    ASSERT_EQ(MatchCount(), 2);
    MatchSummary summary;
    // Ann as Black sorts first under the default keys, so index 0 is game 0.
    GetMatchSummary(&summary, 0);
    EXPECT_EQ(summary.black_player, "Ann");
    EXPECT_EQ(summary.white_player, "Bob");
    EXPECT_EQ(summary.tournament, "Open");
    EXPECT_EQ(summary.year, 1987);
    EXPECT_EQ(summary.black_discs, 40);
    GetMatchSummary(&summary, 1);
    // An out-of-range tournament shows in the spaced display form.
    EXPECT_EQ(summary.tournament, "< Not available >");
    FILE* file = std::tmpfile();
    // Only one of the two matches is printed, after the leading newline; White's 24 is 64 - 40.
    EXPECT_EQ(PrintMatches(file, 1), 1);
    EXPECT_EQ(gamedb_fixture::StreamText(file),
              "\nOpen  1987\nAnn vs Bob\n40 - 24   [ 40 - 24 perfect ]\n\n");
}
