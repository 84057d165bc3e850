// Small game databases for the database tests: stored games from move texts or from random legal games
// (passes included), files written byte by byte into a per-process scratch folder, and a reference
// replay that compares boards square by square under the eight symmetries.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/scratch_board.h"
#include "othello/engine/game_db/game_db.h"
#include "othello/engine/game_db/game_db_search.h"
#include "othello/engine/openings/opening_tree.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/tests/test_support.h"

namespace gamedb_fixture {

// A scratch path unique to this process (ctest runs test cases in parallel processes).
inline std::string ScratchPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/gamedb_test_" + std::to_string(getpid()) + "_" +
           name;
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    return bytes;
}

// Everything written to a temporary stream; closes it.
inline std::string StreamText(FILE* file) {
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

inline bool FileExists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

inline int Square(const char* text) {
    return SquareOf(text[1] - '0', text[0] - 'a' + 1);
}

// A stored game of the moves of text ("f5d6c3..."), unchecked.
inline StoredGame GameOf(const char* moves, int tournament = 0, int black = 0, int white = 1,
                         int black_discs = 32) {
    StoredGame game{};
    game.tournament = static_cast<int16_t>(tournament);
    game.black_player = static_cast<int16_t>(black);
    game.white_player = static_cast<int16_t>(white);
    game.black_discs = static_cast<uint8_t>(black_discs);
    game.theoretical_discs = static_cast<uint8_t>(black_discs);
    for (int i = 0; moves[2 * i] != '\0' && i < GAME_MOVE_BYTES; ++i)
        game.moves[i] = static_cast<uint8_t>(Square(moves + 2 * i));
    return game;
}

// A random legal game of at most plies moves after the moves of prefix, with its true final count.
template <typename Random> StoredGame RandomGame(Random* random, int plies = 60, const char* prefix = "") {
    StoredGame game = GameOf(prefix);
    GameReplay replay;
    StartGameReplay(&replay);
    int ply = 0;
    for (; prefix[2 * ply] != '\0'; ++ply)
        EXPECT_LE(PlayReplayMove(&replay, game.moves[ply]), MOVE_AFTER_PASS);
    for (; ply < plies; ++ply) {
        std::vector<int> moves;
        for (int side : {replay.side, OpponentOf(replay.side)}) {
            GameReplay copy = replay;
            copy.side = side;
            for (int s = 11; s <= 88; ++s) {
                GameReplay trial = copy;
                if (s % 10 >= 1 && s % 10 <= 8 && PlayReplayMove(&trial, s) == MOVE_PLAYED)
                    moves.push_back(s);
            }
            if (!moves.empty()) break;
        }
        if (moves.empty()) break;
        const int square = moves[(*random)() % moves.size()];
        EXPECT_LE(PlayReplayMove(&replay, square), MOVE_AFTER_PASS);
        game.moves[ply] = static_cast<uint8_t>(square);
    }
    game.black_discs = static_cast<uint8_t>(replay.black);
    game.theoretical_discs = static_cast<uint8_t>(replay.black);
    game.tournament = static_cast<int16_t>((*random)() % 3);
    game.black_player = static_cast<int16_t>((*random)() % 4);
    game.white_player = static_cast<int16_t>((*random)() % 4);
    return game;
}

// The cells after the first plies moves (strict replay), side to move in *side.
inline void BoardAfter(const StoredGame& game, int plies, int* cells, int* side) {
    GameReplay replay;
    StartGameReplay(&replay);
    for (int i = 0; i < plies; ++i) EXPECT_LE(PlayReplayMove(&replay, game.moves[i]), MOVE_AFTER_PASS);
    std::memcpy(cells, replay.cells, sizeof replay.cells);
    *side = replay.side;
}

// The board that holds at SymmetricSquare(k, s) the content of s.
inline void TurnBoard(const int* cells, int k, int* turned) {
    SetStartCells(turned);
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) turned[SymmetricSquare(k, SquareOf(r, c))] = cells[SquareOf(r, c)];
}

inline bool SameBoard(const int* a, const int* b) {
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            if (a[SquareOf(r, c)] != b[SquareOf(r, c)]) return false;
    return true;
}

inline std::vector<unsigned char> HeaderBytes(int game_count, int name_count, int games_year) {
    DatabaseHeader header{20, 21, 3, 4, game_count, name_count, games_year, 0x00180008};
    std::vector<unsigned char> bytes(DB_HEADER_BYTES);
    EncodeDatabaseHeader(header, bytes.data());
    return bytes;
}

inline void WriteGames(const std::string& path, const std::vector<StoredGame>& games, int games_year) {
    DatabaseHeader header{20, 21, 3, 4, 0, 0, games_year, 0x00180008};
    ASSERT_EQ(WriteGameFileData(path.c_str(), header, games), DB_OK);
}

inline void WriteNames(const std::string& path, const std::vector<std::string>& names, int record_bytes) {
    DatabaseHeader header{20, 21, 3, 4, 0, 0, 0, 0};
    ASSERT_EQ(WriteNameFileData(path.c_str(), header, names, record_bytes), DB_OK);
}

// Engine tables, opening-tree codes and tree, an empty database.
class GameDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMoveTables();
        BuildLineTables();
        test_support::DrawTestKeys(7);
        PrepareOpeningTree();
        ClearGameDatabase();
    }
    void TearDown() override {
        ClearGameDatabase();
        FreeOpeningTree();
        for (const std::string& path : written_) std::remove(path.c_str());
    }
    std::string Path(const std::string& name) {
        written_.push_back(ScratchPath(name));
        return written_.back();
    }

private:
    std::vector<std::string> written_;
};

} // namespace gamedb_fixture
