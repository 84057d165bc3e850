// Game database files: the byte layout and round trips of the three file kinds, the readers against
// short, negative and over-long input, the strict replay of a record's moves, and the loaded database
// (name ranks, prepared games, corner history, printed games) against replays of random legal games.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "othello/engine/game_db/tests/game_db_fixture.h"
#include "othello/engine/openings/opening_tree.h"
#include "tests/folder_entries.h"
#include <cstring>

using gamedb_fixture::GameDatabaseTest;
using gamedb_fixture::GameOf;
using gamedb_fixture::HeaderBytes;
using gamedb_fixture::RandomGame;
using gamedb_fixture::ReadBytes;
using gamedb_fixture::WriteBytes;

namespace {

// Compares field by field, with the moves as raw bytes: true when a record read back holds every
// value that was written.
bool SameStored(const StoredGame& a, const StoredGame& b) {
    return a.tournament == b.tournament && a.black_player == b.black_player &&
           a.white_player == b.white_player && a.black_discs == b.black_discs &&
           a.theoretical_discs == b.theoretical_discs && std::memcmp(a.moves, b.moves, sizeof a.moves) == 0;
}

// A random game whose strict replay has at least one pass.
StoredGame GameWithPass(std::mt19937* random) {
    // Draws until a game with a pass appears; each draw advances the same generator, so a given
    // seed yields the same game on every run.
    for (;;) {
        StoredGame game = RandomGame(random);
        if (CheckGameMoves(game.moves).passes > 0) return game;
    }
}

// Prints to a temporary stream and returns its text; StreamText rewinds the stream and closes it.
std::string PrintedGame(const GameRecord& game, GameMoves with_moves) {
    FILE* file = std::tmpfile();
    PrintGame(file, game, with_moves);
    return gamedb_fixture::StreamText(file);
}

// The corner arrangement code of cells, the least over the eight turned boards, by brute force.
int CanonicalCorners(const int* cells) {
    // Starts above any code; the largest possible code is 2 + 8 + 32 + 128 = 170.
    int best = 1 << 30;
    for (int k = 0; k < 8; ++k) {
        int turned[100];
        gamedb_fixture::TurnBoard(cells, k, turned);
        auto digit = [&](int s) { return turned[s] == SQ_EMPTY ? 0 : turned[s] == SQ_BLACK ? 1 : 2; };
        // A base-4 number of the corner digits (empty 0, black 1, white 2), with a1 (11) lowest,
        // then a8 (81), h1 (18) and h8 (88); taking the least over the turnings gives every image
        // the same code.
        best = std::min(best, digit(11) + 4 * digit(81) + 16 * digit(18) + 64 * digit(88));
    }
    return best;
}

// The tree board's disc count of a move: every direction that ends in a disc of the mover's counts, the discs
// are turned, and a move that turns nothing leaves the board as it was.
TEST(GameDbGameReplayTest, TreeFlipCountCountsAndTurnsEveryDirection) {
    ResetTreeBoard();
    // The count is of turned discs only: f5 places one disc and turns one, so the count is 1.
    EXPECT_EQ(TreeFlipCount(56, SQ_BLACK, SQ_WHITE), 1); // f5 turns e5
    EXPECT_EQ(opening_tree.tree_board[55], SQ_BLACK);
    int before[100];
    std::memcpy(before, opening_tree.tree_board, sizeof before);
    // a1 touches no disc, so nothing turns, and the memcmp shows that the move square is not
    // filled either.
    EXPECT_EQ(TreeFlipCount(11, SQ_WHITE, SQ_BLACK), 0); // a1 turns nothing
    EXPECT_EQ(std::memcmp(before, opening_tree.tree_board, sizeof before), 0);

    ResetTreeBoard();
    // f6 for Black: up-left over e5 and d4 to c3, left over e6 to d6.
    opening_tree.tree_board[33] = SQ_BLACK;
    opening_tree.tree_board[65] = SQ_WHITE;
    opening_tree.tree_board[64] = SQ_BLACK;
    // Two discs turn on the diagonal, e5 and d4, and one on the row, e6: 3 in all.
    EXPECT_EQ(TreeFlipCount(66, SQ_BLACK, SQ_WHITE), 3);
    for (int square : {55, 44, 65}) EXPECT_EQ(opening_tree.tree_board[square], SQ_BLACK) << square;
}

} // namespace

TEST(GameDbGameDatabaseFileTest, RecordLayoutIsLittleEndianAndRoundTrips) {
    // The remaining bytes are zero, so moves after the third are 0; the expected values read each
    // pair with the low byte first, so 0x34 0x12 is 0x1234 and 0xFF 0xFF is -1.
    const unsigned char bytes[GAME_RECORD_BYTES] = {0x34, 0x12, 0xFF, 0xFF, 7, 0, 40, 38, 56, 64, 65};
    StoredGame game;
    DecodeStoredGame(bytes, &game);
    EXPECT_EQ(game.tournament, 0x1234);
    EXPECT_EQ(game.black_player, -1);
    EXPECT_EQ(game.white_player, 7);
    EXPECT_EQ(game.black_discs, 40);
    EXPECT_EQ(game.theoretical_discs, 38);
    EXPECT_EQ(game.moves[0], 56);
    EXPECT_EQ(game.moves[2], 65);
    EXPECT_EQ(game.moves[3], 0);
    unsigned char again[GAME_RECORD_BYTES];
    // Encoding the decoded record gives back every byte.
    EncodeStoredGame(game, again);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);

    const unsigned char header_bytes[DB_HEADER_BYTES] = {20,   20,   4,    27,   0x0C, 0x01, 0,  0,
                                                         0xB0, 0x0E, 0xE4, 0x07, 8,    0,    24, 0x80};
    DatabaseHeader header;
    // The header decodes into the fields shown and encodes back byte for byte, the reserved word
    // included.
    DecodeDatabaseHeader(header_bytes, &header);
    EXPECT_EQ(header.century, 20);
    EXPECT_EQ(header.year, 20);
    EXPECT_EQ(header.month, 4);
    EXPECT_EQ(header.day, 27);
    EXPECT_EQ(header.game_count, 268);
    EXPECT_EQ(header.name_count, 3760);
    EXPECT_EQ(header.games_year, 2020);
    EXPECT_EQ(static_cast<uint32_t>(header.reserved), 0x80180008u);
    unsigned char header_again[DB_HEADER_BYTES];
    EncodeDatabaseHeader(header, header_again);
    EXPECT_EQ(std::memcmp(header_bytes, header_again, sizeof header_bytes), 0);
}

using GameDbTest = GameDatabaseTest;

TEST_F(GameDbTest, FilesRoundTripThroughWritersAndReaders) {
    std::mt19937 random(11);
    std::vector<StoredGame> games;
    // Games of 20 to 58 plies.
    for (int i = 0; i < 20; ++i) games.push_back(RandomGame(&random, 20 + i * 2));
    // Negative and over-range numbers and 200 discs: the writer and the reader keep them
    // unchanged.
    games.push_back(GameOf("f5f5", -5, 3000, -1, 200)); // kept as stored, however wrong
    const std::string path = Path("round.wtb");
    gamedb_fixture::WriteGames(path, games, 1999);
    // The writer leaves no temporary file next to the result.
    EXPECT_TRUE(folder_entries::TemporariesBeside(path).empty());
    // Header plus whole records and nothing else.
    EXPECT_EQ(ReadBytes(path).size(),
              static_cast<size_t>(DB_HEADER_BYTES + GAME_RECORD_BYTES * games.size()));

    GameFileData data;
    ASSERT_EQ(ReadGameFileData(path.c_str(), &data), DB_OK);
    EXPECT_EQ(data.header.game_count, static_cast<int>(games.size()));
    EXPECT_EQ(data.header.games_year, 1999);
    // A file exactly as long as its header announces has no extra bytes.
    EXPECT_EQ(data.extra_bytes, 0);
    ASSERT_EQ(data.games.size(), games.size());
    for (size_t i = 0; i < games.size(); ++i) EXPECT_TRUE(SameStored(data.games[i], games[i])) << i;

    // Empty, plain, 25-character and high-byte names survive the round trip unchanged.
    const std::vector<std::string> names = {"", "Tastet Marc", std::string(25, 'x'), "\xE9t\xE9 (prog)"};
    const std::string name_path = Path("names.trn");
    gamedb_fixture::WriteNames(name_path, names, TOURNAMENT_NAME_BYTES);
    NameFileData read;
    ASSERT_EQ(ReadNameFileData(name_path.c_str(), TOURNAMENT_NAME_BYTES, &read), DB_OK);
    EXPECT_EQ(read.names, names);
    EXPECT_EQ(read.header.name_count, 4);
}

TEST_F(GameDbTest, GameFileReaderChecksTheHeaderAgainstTheFile) {
    std::mt19937 random(3);
    const StoredGame game = RandomGame(&random);
    std::vector<unsigned char> record(GAME_RECORD_BYTES);
    EncodeStoredGame(game, record.data());
    // Builds a file: a header announcing announced games, then records copies of the one game,
    // half a record more for a fractional part, then extra bytes of 0xAA.
    auto file_of = [&](int announced, double records, int extra) {
        std::vector<unsigned char> bytes = HeaderBytes(announced, 0, 2001);
        const int whole = static_cast<int>(records);
        for (int i = 0; i < whole; ++i) bytes.insert(bytes.end(), record.begin(), record.end());
        if (records > whole)
            bytes.insert(bytes.end(), record.begin(), record.begin() + GAME_RECORD_BYTES / 2);
        bytes.insert(bytes.end(), extra, 0xAA);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int status;
        size_t games;
        long long extra;
    };
    // 2.5 records give 2 games and DB_TRUNCATED; a huge count reads what is there and reports
    // truncation; a negative count reads nothing; 3 records under a count of 2 keep 2 and report
    // one record plus 5 bytes as extra, with DB_OK.
    const Case cases[] = {
        {"empty", {}, DB_BAD_HEADER, 0, 0},
        {"short header", std::vector<unsigned char>(15, 1), DB_BAD_HEADER, 0, 0},
        {"no games", file_of(0, 0, 0), DB_OK, 0, 0},
        {"exact", file_of(3, 3, 0), DB_OK, 3, 0},
        {"half a record short", file_of(3, 2.5, 0), DB_TRUNCATED, 2, 0},
        {"huge count", file_of(0x7FFFFFFF, 2, 0), DB_TRUNCATED, 2, 0},
        {"negative count", file_of(-1, 2, 0), DB_BAD_COUNT, 0, 0},
        {"trailing bytes", file_of(2, 3, 5), DB_OK, 2, GAME_RECORD_BYTES + 5},
    };
    const std::string path = Path("games.wtb");
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        GameFileData data;
        EXPECT_EQ(ReadGameFileData(path.c_str(), &data), c.status) << c.what;
        EXPECT_EQ(data.games.size(), c.games) << c.what;
        EXPECT_EQ(data.extra_bytes, c.extra) << c.what;
        // Every game read is a full copy of the one record.
        for (const StoredGame& read : data.games) EXPECT_TRUE(SameStored(read, game)) << c.what;
    }
    GameFileData data;
    // A missing file.
    EXPECT_EQ(ReadGameFileData(Path("missing.wtb").c_str(), &data), DB_CANNOT_OPEN);
}

TEST_F(GameDbTest, NameReaderCutsNamesAtTheirRecordAndRefusesShortFiles) {
    const std::string path = Path("names.jou");
    std::vector<unsigned char> bytes = HeaderBytes(0, 3, 0);
    const std::string full(PLAYER_NAME_BYTES, 'N'); // no terminator inside the record
    bytes.insert(bytes.end(), full.begin(), full.end());
    // The literal fits the record and the bytes after its end are zero, so "Ann" is cut at the
    // first NUL and the junk after it is dropped.
    const char second[PLAYER_NAME_BYTES] = "Ann\0junk after nul";
    bytes.insert(bytes.end(), second, second + PLAYER_NAME_BYTES);
    // An all-zero record reads as the empty name.
    bytes.insert(bytes.end(), PLAYER_NAME_BYTES, 0);
    WriteBytes(path, bytes);
    NameFileData data;
    ASSERT_EQ(ReadNameFileData(path.c_str(), PLAYER_NAME_BYTES, &data), DB_OK);
    EXPECT_EQ(data.names, (std::vector<std::string>{full, "Ann", ""}));
    // The loaded player list keeps the whole unterminated name.
    ASSERT_TRUE(ReadPlayerFile(path.c_str()));
    EXPECT_EQ(std::string(PlayerName(0)), full);

    // With the last record one byte short the reader reports DB_TRUNCATED and no names; the failed
    // load leaves the player list empty and records the status.
    bytes.resize(bytes.size() - 1); // the last record one byte short
    WriteBytes(path, bytes);
    EXPECT_EQ(ReadNameFileData(path.c_str(), PLAYER_NAME_BYTES, &data), DB_TRUNCATED);
    EXPECT_TRUE(data.names.empty());
    EXPECT_FALSE(ReadPlayerFile(path.c_str()));
    EXPECT_EQ(PlayerCount(), 0);
    EXPECT_EQ(LastDatabaseStatus(), DB_TRUNCATED);

    // A negative name count is refused as DB_BAD_COUNT.
    bytes = HeaderBytes(0, -2, 0);
    WriteBytes(path, bytes);
    EXPECT_EQ(ReadNameFileData(path.c_str(), PLAYER_NAME_BYTES, &data), DB_BAD_COUNT);
    EXPECT_FALSE(ReadPlayerFile(Path("missing.jou").c_str()));
    EXPECT_EQ(LastDatabaseStatus(), DB_CANNOT_OPEN);
}

TEST_F(GameDbTest, WritersRefuseWhatTheFormatCannotHoldAndKeepTheOldFile) {
    const std::string path = Path("keep.trn");
    gamedb_fixture::WriteNames(path, {"Old"}, TOURNAMENT_NAME_BYTES);
    const std::vector<unsigned char> before = ReadBytes(path);
    const DatabaseHeader header{};
    // A name that fills the whole record leaves no room for a terminator, an embedded NUL would be
    // cut by the reader, and 40000 names are refused as a count; none of the refused writes
    // touches the existing file.
    EXPECT_EQ(WriteNameFileData(path.c_str(), header, {std::string(TOURNAMENT_NAME_BYTES, 'x')},
                                TOURNAMENT_NAME_BYTES),
              DB_BAD_NAME);
    EXPECT_EQ(WriteNameFileData(path.c_str(), header, {std::string("a\0b", 3)}, TOURNAMENT_NAME_BYTES),
              DB_BAD_NAME);
    EXPECT_EQ(
        WriteNameFileData(path.c_str(), header, std::vector<std::string>(40000, "n"), TOURNAMENT_NAME_BYTES),
        DB_BAD_COUNT);
    EXPECT_EQ(ReadBytes(path), before);
    // A folder that does not exist gives DB_CANNOT_WRITE.
    EXPECT_EQ(WriteGameFileData(Path("no/such/folder.wtb").c_str(), header, {}), DB_CANNOT_WRITE);
}

TEST(GameDbGameReplayTest, StrictCheckOfRecordMoves) {
    std::mt19937 random(5);
    const StoredGame with_pass = GameWithPass(&random);
    struct Case {
        const char* what;
        StoredGame game;
        int status;
        int bad_ply;
        int move_count;
    };
    // Zero bytes follow f5d6 and then a move at index 5, so the check reports MOVE_AFTER_END at
    // ply 5 with 2 moves counted.
    StoredGame after_end = GameOf("f5d6");
    after_end.moves[5] = 34;
    StoredGame off_board[4] = {GameOf("f5"), GameOf("f5"), GameOf("f5"), GameOf("f5")};
    // Square numbers outside the board: column 0 (10), column 9 (19), row 8 column 9 (89), and
    // 200.
    const int bad_bytes[4] = {10, 19, 89, 200};
    for (int i = 0; i < 4; ++i) off_board[i].moves[1] = static_cast<uint8_t>(bad_bytes[i]);
    // No case reaches the end of a game, so finished stays false for each; bad_ply is -1 when
    // every move is good.
    const Case cases[] = {
        {"opening", GameOf("f5d6c3d3c4"), MOVE_PLAYED, -1, 5},
        {"occupied", GameOf("f5d6f5"), MOVE_OCCUPIED, 2, 2},
        {"centre square", GameOf("d4"), MOVE_OCCUPIED, 0, 0},
        {"flips nothing", GameOf("f5a1"), MOVE_ILLEGAL, 1, 1},
        // c4 is Black's move, but White to move has moves of its own: no pass.
        {"wrong side", GameOf("f5c4"), MOVE_ILLEGAL, 1, 1},
        {"byte after the end", after_end, MOVE_AFTER_END, 5, 2},
        {"10", off_board[0], MOVE_NOT_A_SQUARE, 1, 1},
        {"19", off_board[1], MOVE_NOT_A_SQUARE, 1, 1},
        {"89", off_board[2], MOVE_NOT_A_SQUARE, 1, 1},
        {"200", off_board[3], MOVE_NOT_A_SQUARE, 1, 1},
    };
    for (const Case& c : cases) {
        const GameMovesCheck check = CheckGameMoves(c.game.moves);
        EXPECT_EQ(check.status, c.status) << c.what;
        EXPECT_EQ(check.bad_ply, c.bad_ply) << c.what;
        EXPECT_EQ(check.move_count, c.move_count) << c.what;
        EXPECT_FALSE(check.finished) << c.what;
    }
    // A random game runs until neither side can move or 60 plies are played, so its check is
    // finished and its Black count equals the stored final count.
    const GameMovesCheck check = CheckGameMoves(with_pass.moves);
    EXPECT_EQ(check.status, MOVE_PLAYED);
    EXPECT_GT(check.passes, 0);
    EXPECT_TRUE(check.finished);
    EXPECT_EQ(check.black, with_pass.black_discs);
}

TEST(GameDbGameReplayTest, StepperRefusesWithoutChangingTheBoard) {
    GameReplay replay;
    StartGameReplay(&replay);
    ASSERT_EQ(PlayReplayMove(&replay, 56), MOVE_PLAYED); // f5
    const GameReplay before = replay;
    // -1, 0, 9, 99, 100 and 255 are no playing squares, 45 and 56 are taken, and 11 turns nothing;
    // each refusal leaves the replay byte for byte as it was.
    for (int square : {-1, 0, 9, 45, 56, 11, 99, 100, 255}) {
        EXPECT_NE(PlayReplayMove(&replay, square), MOVE_PLAYED) << square;
        EXPECT_EQ(std::memcmp(&before, &replay, sizeof replay), 0) << square;
    }
    // After f5 Black has 4 discs (two at the start, one placed, one turned) and White 1, with
    // White to move.
    EXPECT_EQ(replay.side, SQ_WHITE);
    EXPECT_EQ(replay.black, 4);
    EXPECT_EQ(replay.white, 1);
}

TEST_F(GameDbTest, NameListsRankSelectAndReportMissingEntries) {
    const std::string trn = Path("t.trn");
    const std::string jou = Path("p.jou");
    gamedb_fixture::WriteNames(trn, {"Zeta", "Alpha", "alpha", "Beta"}, TOURNAMENT_NAME_BYTES);
    gamedb_fixture::WriteNames(jou, {"smith", "???", "Brown (prog)", "adams", "Zed", "?x"},
                               PLAYER_NAME_BYTES);
    ASSERT_TRUE(ReadTournamentFile(trn.c_str()));
    ASSERT_TRUE(ReadPlayerFile(jou.c_str()));
    EXPECT_EQ(TournamentCount(), 4);
    EXPECT_EQ(PlayerCount(), 6);
    // In byte order Alpha < Beta < Zeta < alpha, which gives the ranks 2, 0, 3, 1.
    const int tournament_ranks[] = {2, 0, 3, 1}; // plain byte order: upper case first
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TournamentRank(i), tournament_ranks[i]) << i;
    const int player_ranks[] = {2, 4, 1, 0, 3, 5}; // lower-cased, a leading '?' after every letter
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PlayerRank(i), player_ranks[i]) << i;
    // Brown (prog) counts as a program; smith does not.
    EXPECT_TRUE(PlayerIsProgram(2));
    EXPECT_FALSE(PlayerIsProgram(0));
    for (const PlayerEntry& player : PlayerEntries()) EXPECT_EQ(player.selected, 1);
    EXPECT_STREQ(TournamentName(1), "Alpha");
    // For out-of-range numbers the name uses the plain form, the display name uses the spaced
    // form, and the rank is the list's count, 4.
    for (int out : {-1, 4, 32767}) {
        EXPECT_STREQ(TournamentName(out), "<Not available>");
        EXPECT_STREQ(TournamentDisplayName(out), "< Not available >");
        EXPECT_EQ(TournamentRank(out), 4);
    }
    // For players the name itself takes the spaced form, and the rank is 6.
    EXPECT_STREQ(PlayerName(6), "< Not available >");
    EXPECT_EQ(PlayerRank(-3), 6);
    EXPECT_FALSE(PlayerIsProgram(99));
}

TEST_F(GameDbTest, LoadedFilesKeepOrderCountsAndCompleteGames) {
    std::mt19937 random(9);
    std::vector<StoredGame> games;
    for (int i = 0; i < 5; ++i) games.push_back(RandomGame(&random));
    const std::string a = Path("a.wtb");
    const std::string b = Path("b.wtb");
    const std::string c = Path("c.wtb");
    gamedb_fixture::WriteGames(a, {games[0], games[1]}, 2005);
    gamedb_fixture::WriteGames(b, {games[2]}, 1990);
    // c announces three games and holds two and a half.
    std::vector<unsigned char> bytes = HeaderBytes(3, 0, 2005);
    for (int i = 3; i < 5; ++i) {
        unsigned char record[GAME_RECORD_BYTES];
        EncodeStoredGame(games[i], record);
        bytes.insert(bytes.end(), record, record + GAME_RECORD_BYTES);
    }
    bytes.insert(bytes.end(), 30, 0);
    WriteBytes(c, bytes);

    // A file counts as loaded once it has been read; b, which has the same header date as a but
    // another count, does not.
    EXPECT_FALSE(GameFileLoaded(a.c_str()));
    ASSERT_TRUE(ReadGameFile(a.c_str()));
    EXPECT_TRUE(GameFileLoaded(a.c_str()));
    EXPECT_FALSE(GameFileLoaded(b.c_str())); // the same date, another count
    ASSERT_TRUE(ReadGameFile(b.c_str()));
    // Reading c fails with DB_TRUNCATED, yet its two whole games stay loaded: 3 files and 2 + 1 +
    // 2 = 5 games.
    EXPECT_FALSE(ReadGameFile(c.c_str()));
    EXPECT_EQ(LastDatabaseStatus(), DB_TRUNCATED);
    EXPECT_FALSE(ReadGameFile(Path("none.wtb").c_str()));

    EXPECT_EQ(GameFileCount(), 3);
    EXPECT_EQ(TotalGames(), 5);
    const std::vector<GameFile*>& files = LoadedGameFiles();
    // Files are listed newest-loaded first, so c, with its two games, is index 0.
    EXPECT_EQ(files[0]->games.size(), 2u); // newest first: c, b, a
    EXPECT_EQ(files[1]->header.games_year, 1990);
    EXPECT_EQ(files[2]->header.games_year, 2005);
    EXPECT_TRUE(SameStored(files[0]->games[1].stored, games[4]));
    // Each record points back to its file.
    EXPECT_EQ(files[0]->games[1].file, files[0]);
    std::vector<YearCount> years;
    // Years ascending: 1990 with b's one game, then the two 2005 files.
    ListGameFiles(&years);
    ASSERT_EQ(years.size(), 3u);
    EXPECT_EQ(years[0].year, 1990);
    EXPECT_EQ(years[0].games, 1);
    EXPECT_EQ(years[1].year, 2005);
    EXPECT_EQ(years[1].games, 2); // c, loaded last, is first of the two 2005 files
    EXPECT_EQ(years[2].games, 2);

    ClearGameDatabase();
    EXPECT_EQ(TotalGames(), 0);
    EXPECT_EQ(GameFileCount(), 0);
}

TEST_F(GameDbTest, PreparedGamesFollowTheirReplay) {
    std::mt19937 random(21);
    std::vector<StoredGame> games;
    games.push_back(GameWithPass(&random));
    // One game with a pass, then forty games of 54 to 60 plies.
    for (int i = 0; i < 40; ++i) games.push_back(RandomGame(&random, 60 - i % 7));
    for (const StoredGame& stored : games) {
        GameRecord game;
        PrepareGameRecord(stored, &game);
        const GameMovesCheck check = CheckGameMoves(stored.moves);
        ASSERT_EQ(check.status, MOVE_PLAYED);
        ASSERT_EQ(game.move_count, check.move_count);
        GameReplay replay;
        StartGameReplay(&replay);
        uint32_t corners = 0;
        int corner_count = 0;
        for (int ply = 0; ply < game.move_count; ++ply) {
            // black_counts[ply] is Black's count before move ply, and ReplayGame sets the tree
            // board and side to that same position.
            EXPECT_EQ(game.black_counts[ply], replay.black) << ply;
            ASSERT_TRUE(ReplayGame(game, ply));
            EXPECT_TRUE(gamedb_fixture::SameBoard(opening_tree.tree_board, replay.cells)) << ply;
            EXPECT_EQ(opening_tree.tree_side, replay.side) << ply;
            PlayReplayMove(&replay, stored.moves[ply]);
            // The mover is taken as the opponent of the side to move after the move; the prepared
            // move is the square for Black and its negative for White.
            const int mover = OpponentOf(replay.side);
            EXPECT_EQ(game.moves[ply], mover == SQ_BLACK ? stored.moves[ply] : -stored.moves[ply]) << ply;
            // Counts the corners occupied after the move; a move fills one square, so this count
            // grows by at most one per move.
            const int now = (replay.cells[11] != SQ_EMPTY) + (replay.cells[18] != SQ_EMPTY) +
                            (replay.cells[81] != SQ_EMPTY) + (replay.cells[88] != SQ_EMPTY);
            if (now > corner_count) {
                // Each rise stores the canonical code in byte now - 1, so one corner goes in the
                // lowest byte and four in the highest, and each byte is written once.
                corners |= static_cast<uint32_t>(CanonicalCorners(replay.cells)) << (8 * (now - 1));
                corner_count = now;
            }
        }
        // After the last move black_counts holds the final count, with 255 in every later entry,
        // and moves past the end are 0.
        EXPECT_EQ(game.black_counts[game.move_count], replay.black);
        for (int p = game.move_count + 1; p <= GAME_MOVE_BYTES; ++p) EXPECT_EQ(game.black_counts[p], 255);
        for (int p = game.move_count; p < GAME_MOVE_BYTES; ++p) EXPECT_EQ(game.moves[p], 0);
        EXPECT_EQ(game.corner_history, corners);
        // The test expects the same two masks for every game.
        EXPECT_EQ(game.upper_mask, 0x18u);
        EXPECT_EQ(game.lower_mask, 0x18000000u);
    }
    // A full game has its final count at 60; a game of 58 moves 255 at 59 and 60.
    GameRecord full;
    PrepareGameRecord(games[1], &full);
    // The final count at index 60 is checked only for a game that ran all 60 moves.
    if (full.move_count == 60) {
        EXPECT_EQ(full.black_counts[60], games[1].black_discs);
    }
    StoredGame short_game = games[1];
    // Zeroing the last two bytes ends the game at 58 moves at most.
    short_game.moves[58] = short_game.moves[59] = 0;
    GameRecord cut;
    PrepareGameRecord(short_game, &cut);
    EXPECT_EQ(cut.move_count, std::min<int>(58, full.move_count));
    EXPECT_EQ(cut.black_counts[59], 255);
    EXPECT_EQ(cut.black_counts[60], 255);
}

TEST_F(GameDbTest, PreparationStopsAtBadBytesAndTakesAWrongSideMoveAsAPass) {
    GameRecord game;
    // After f5 Black has 4 discs and d6 turns one back, leaving 3; preparation stops before the
    // occupied f5.
    PrepareGameRecord(GameOf("f5d6f5c3"), &game); // f5 again: occupied
    EXPECT_EQ(game.move_count, 2);
    EXPECT_EQ(game.black_counts[2], 3);
    EXPECT_EQ(game.black_counts[3], 255);
    StoredGame off = GameOf("f5d6");
    // 250 is no square, so preparation stops at 2 moves and ReplayGame refuses ply 3.
    off.moves[2] = 250;
    PrepareGameRecord(off, &game);
    EXPECT_EQ(game.move_count, 2);
    EXPECT_FALSE(ReplayGame(game, 3));

    // The files' own rule: a move that flips only for the other side is that side's move after a pass.
    PrepareGameRecord(GameOf("f5c4"), &game);
    // Unlike the strict check, preparation keeps f5c4 with c4 as Black's move: 43 stays positive,
    // c4 turns d4 to make 6 Black discs, and White is to move.
    EXPECT_EQ(game.move_count, 2);
    EXPECT_EQ(game.moves[0], 56);
    EXPECT_EQ(game.moves[1], 43);
    EXPECT_EQ(game.black_counts[2], 6);
    ASSERT_TRUE(ReplayGame(game, 2));
    EXPECT_EQ(opening_tree.tree_side, SQ_WHITE);
}

TEST(GameDbCornerCodeTest, OneCodePerArrangementUpToSymmetryInTheByteOfItsCount) {
    const int cells[3] = {SQ_EMPTY, SQ_BLACK, SQ_WHITE};
    // 3^4 = 81 codes, each a base-3 digit per corner in the order a1, a8, h1, h8.
    for (int code = 0; code < 81; ++code) {
        int corner[4];
        int taken = 0;
        for (int i = 0, rest = code; i < 4; ++i, rest /= 3) {
            corner[i] = cells[rest % 3];
            taken += corner[i] != SQ_EMPTY;
        }
        int board[100];
        SetStartCells(board);
        board[11] = corner[0];
        board[81] = corner[1];
        board[18] = corner[2];
        board[88] = corner[3];
        const uint32_t value = CornerCode(board[11], board[81], board[18], board[88]);
        // No corner taken gives 0.
        if (taken == 0) {
            EXPECT_EQ(value, 0u);
            continue;
        }
        // Every other arrangement holds the least code over the turnings, shifted into the byte of
        // its corner count, and every turned board gives the same value.
        EXPECT_EQ(value, static_cast<uint32_t>(CanonicalCorners(board)) << (8 * (taken - 1))) << code;
        for (int k = 1; k < 8; ++k) {
            int turned[100];
            gamedb_fixture::TurnBoard(board, k, turned);
            EXPECT_EQ(CornerCode(turned[11], turned[81], turned[18], turned[88]), value) << code << " " << k;
        }
    }
    // A lone Black corner becomes digit 1 in byte 0; with two corners the code 2 + 1 x 4 = 6 goes
    // into byte 1, shifted by 8.
    EXPECT_EQ(CornerCode(SQ_EMPTY, SQ_EMPTY, SQ_EMPTY, SQ_BLACK), 1u);
    EXPECT_EQ(CornerCode(SQ_WHITE, SQ_BLACK, SQ_EMPTY, SQ_EMPTY), (2u + 1u * 4u) << 8); // a1 white, a8 black
}

TEST_F(GameDbTest, PrintedGameNamesPlayersScoresAndMoves) {
    const std::string trn = Path("t.trn");
    const std::string jou = Path("p.jou");
    const std::string wtb = Path("g.wtb");
    gamedb_fixture::WriteNames(trn, {"Open de Paris"}, TOURNAMENT_NAME_BYTES);
    gamedb_fixture::WriteNames(jou, {"Alpha", "Beta (prog)"}, PLAYER_NAME_BYTES);
    // The second game's tournament 7 and White player 9 lie outside the lists.
    gamedb_fixture::WriteGames(wtb, {GameOf("f5d6c3", 0, 0, 1, 40), GameOf("f5", 7, 1, 9, 64)}, 1998);
    ASSERT_TRUE(ReadTournamentFile(trn.c_str()));
    ASSERT_TRUE(ReadPlayerFile(jou.c_str()));
    ASSERT_TRUE(ReadGameFile(wtb.c_str()));
    const GameFile& file = *LoadedGameFiles()[0];
    EXPECT_EQ(PrintedGame(file.games[0], GameMoves::WITHOUT_MOVES),
              "Open de Paris  1998\nAlpha vs Beta (prog)\n40 - 24   [ 40 - 24 perfect ]\n\n");
    // Moves print as square numbers, 20 to a line over three lines, with zeros after the third
    // move.
    std::string moves = " 56 64 33";
    for (int i = 3; i < 20; ++i) moves += " 0";
    moves += "\n";
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < 20; ++i) moves += " 0";
        moves += "\n";
    }
    EXPECT_EQ(PrintedGame(file.games[0], GameMoves::WITH_MOVES),
              "Open de Paris  1998\nAlpha vs Beta (prog)\n40 - 24   [ 40 - 24 perfect ]\n" + moves + "\n");
    // Out of range, the tournament prints in the plain form and the player in the spaced form;
    // with 64 Black discs White's count is 0.
    EXPECT_EQ(PrintedGame(file.games[1], GameMoves::WITHOUT_MOVES),
              "<Not available>  1998\nBeta (prog) vs < Not available >\n64 - 0   [ 64 - 0 perfect ]\n\n");
}
