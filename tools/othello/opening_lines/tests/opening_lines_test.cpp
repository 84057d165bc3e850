// Making the opening lines: openings turned to one orientation, the lines cut from a few crafted games
// (threshold, frequencies, the given lines first, lines the table cannot hold left out), and the
// checked-in table as the tool makes it from the tournament collection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "tools/othello/collection/tournament_collection.h"
#include "tools/othello/opening_lines/opening_lines_maker.h"

namespace {

int Square(const char* text) {
    return SquareOf(text[1] - '0', text[0] - 'a' + 1);
}

std::vector<int> Moves(const std::string& text) {
    std::vector<int> moves;
    for (size_t i = 0; i + 1 < text.size(); i += 2) moves.push_back(Square(text.c_str() + i));
    return moves;
}

std::string Text(const std::vector<int>& moves) {
    std::string text;
    for (int square : moves) {
        char s[3];
        SquareText(square, s);
        text += s;
    }
    return text;
}

StoredGame GameOf(const std::string& text) {
    StoredGame game{};
    const std::vector<int> moves = Moves(text);
    for (size_t i = 0; i < moves.size(); i++) game.moves[i] = static_cast<uint8_t>(moves[i]);
    return game;
}

// The first legal move after the given moves other than the one named.
std::string OtherMoveAfter(const std::string& text, const std::string& not_this) {
    GameReplay replay;
    StartGameReplay(&replay);
    for (int square : Moves(text)) EXPECT_EQ(PlayReplayMove(&replay, square), MOVE_PLAYED);
    for (int r = 1; r <= 8; r++)
        for (int c = 1; c <= 8; c++) {
            GameReplay copy = replay;
            const int square = SquareOf(r, c);
            if ((not_this.empty() || square != Square(not_this.c_str())) &&
                PlayReplayMove(&copy, square) == MOVE_PLAYED)
                return Text({square});
        }
    ADD_FAILURE() << "no other move after " << text;
    return "";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpeningLinesTest : public ::testing::Test {
protected:
    void SetUp() override { BuildTreeSymmetryMaps(); }
};

} // namespace

TEST_F(OpeningLinesTest, OpeningsAreTurnedToOneOrientation) {
    const struct {
        const char* game;
        const char* turned;
    } cases[] = {
        {"f5d6c3d3c4", "f5d6c3d3c4"},
        {"d3c5f6f5e6", "f5d6c3d3c4"}, // the same opening reflected in the h1-a8 diagonal
        {"e6f4c3c4d3", "f5d6c3d3c4"}, // rotated
        {"f5f6e6d6", "f5f6e6f4"},     // after f5 f6 e6 the position is symmetric: f4 is the least image
        {"f5f6e6f4", "f5f6e6f4"},
        {"f5d6c3a1", "f5d6c3"}, // stops at an illegal move
    };
    for (const auto& test : cases)
        EXPECT_EQ(Text(NormalisedOpening(GameOf(test.game), 27)), test.turned) << test.game;
    EXPECT_EQ(Text(NormalisedOpening(GameOf("d3c5f6f5e6"), 3)), "f5d6c3");
}

TEST_F(OpeningLinesTest, MostPlayedLinesFollowTheGivenOnes) {
    std::vector<StoredGame> games;
    auto add = [&](const std::string& moves, int times) {
        for (int i = 0; i < times; i++) games.push_back(GameOf(moves));
    };
    add("f5d6c3d3c4", 3);
    add("d3c5f6f5e6", 2); // the same, turned
    add("f5f6e6f4", 3);
    add("f5f6e6d6", 1); // the same after the symmetric position
    add("f5d6c5", 1);
    add("f5f4e3f6e6", 2);                                    // leaves the last given line: can go in
    add("f5f4e3d2e2" + OtherMoveAfter("f5f4e3d2e2", ""), 2); // continues a given line: cannot
    add("f5f4e3d2" + OtherMoveAfter("f5f4e3d2", "e2"), 2);   // leaves a line before the last: cannot
    add("f5d6c3a1", 1);                                      // does not replay: not used

    OpeningLinesOptions options;
    options.lines = 8;
    const OpeningLinesResult result = MakeOpeningLines(games, options);
    ASSERT_EQ(result.problem, "");
    EXPECT_EQ(result.games_used, 16);
    EXPECT_EQ(result.threshold, 2); // at 3 only two lines end
    EXPECT_EQ(result.candidates, 3);
    const std::vector<LineRecord> records = LineRecords(result.lines);
    const std::vector<OpeningLine> given = GivenOpeningLines();
    ASSERT_EQ(records.size(), 8u);
    for (size_t i = 0; i < given.size(); i++) {
        EXPECT_EQ(records[i].shared_plies, given[i].shared_plies) << i;
        EXPECT_EQ(records[i].frequency, given[i].frequency) << i;
        EXPECT_EQ(records[i].move_text, given[i].move_text) << i;
    }
    // Frequencies scale the game counts so that the least kept one becomes 48.
    const struct {
        int shared;
        int frequency;
        const char* text;
    } expected[] = {{4, 48, "e6"}, {1, 120, "d6c3d3c4"}, {1, 96, "f6e6f4"}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(records[5 + i].shared_plies, expected[i].shared) << i;
        EXPECT_EQ(records[5 + i].frequency, expected[i].frequency) << i;
        EXPECT_EQ(records[5 + i].move_text, expected[i].text) << i;
    }
    // One line wanted: at the highest threshold, six games, the line ends where the six part.
    options.lines = 6;
    const OpeningLinesResult fewer = MakeOpeningLines(games, options);
    EXPECT_EQ(fewer.threshold, 6);
    ASSERT_EQ(fewer.lines.size(), 6u);
    EXPECT_EQ(Text(fewer.lines[5].moves), "f5d6");
    // More than the games hold: all they hold.
    options.lines = 20;
    EXPECT_EQ(MakeOpeningLines(games, options).lines.size(), 9u);
}

TEST_F(OpeningLinesTest, FrequenciesStopAtTheHighest) {
    std::vector<StoredGame> games(30, GameOf("f5d6c3d3c4"));
    games.push_back(GameOf("f5f6e6f4"));
    OpeningLinesOptions options;
    options.lines = 7;
    const OpeningLinesResult result = MakeOpeningLines(games, options);
    ASSERT_EQ(result.lines.size(), 7u);
    EXPECT_EQ(result.clamped, 1);
    EXPECT_EQ(result.lines[5].frequency, 134);
    EXPECT_EQ(result.lines[6].frequency, 48);
}

TEST_F(OpeningLinesTest, CheckedInTableIsTheToolsOutputForTheCollection) {
    const char* source = std::getenv("SOURCE_DIR");
    const std::string folder = FindCollectionFolder(source != nullptr ? source : ".");
    if (folder.empty()) GTEST_SKIP() << "no tournament collection beside the repository";
    std::vector<StoredGame> games;
    std::string problem;
    ASSERT_TRUE(ReadCollection(folder, &games, &problem)) << problem;
    const OpeningLinesResult result = MakeOpeningLines(games, OpeningLinesOptions());
    ASSERT_EQ(result.problem, "");
    ASSERT_EQ(result.lines.size(), 369u);
    const std::string made =
        OpeningLinesSource(LineRecords(result.lines), OpeningLinesDescription(result, OpeningLinesOptions()));
    const std::string checked_in = ReadFile(OPENING_LINES_SOURCE);
    EXPECT_EQ(checked_in, made)
        << "regenerate othello/engine/generated/opening_lines.cpp with make-opening-lines";
}
