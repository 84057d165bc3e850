// The evaluation against a slow reference that walks the instance list with powers of three, under a
// file of random symmetric tables: every stage kind (listed, blended, sharing the set above, stage 60),
// the eight board symmetries, colour exchange, wiped-out colours and the disc count of full boards.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "othello/engine/core/pattern.h"
#include "othello/engine/core/score.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"
#include "othello/engine/eval/tests/random_stages_fixture.h"
#include "othello/engine/tests/test_support.h"

namespace {

// The coverage of every square, as the engine's documentation of stage 60 lists it (rows 1 to 8).
constexpr int COVERAGE[8][8] = {{6, 6, 5, 6, 6, 5, 6, 6}, {6, 8, 6, 6, 6, 6, 8, 6}, {5, 6, 5, 4, 4, 5, 6, 5},
                                {6, 6, 4, 4, 4, 4, 6, 6}, {6, 6, 4, 4, 4, 4, 6, 6}, {5, 6, 5, 4, 4, 5, 6, 5},
                                {6, 8, 6, 6, 6, 6, 8, 6}, {6, 6, 5, 6, 6, 5, 6, 6}};

// The value of the current board by the instance list, one digit at a time.
int ReferenceEvaluation(int side) {
    if (pos.black_discs[pos.placed_count] == 0) return side == SQ_BLACK ? -WIPEOUT_SCORE : WIPEOUT_SCORE;
    if (pos.white_discs[pos.placed_count] == 0) return side == SQ_BLACK ? WIPEOUT_SCORE : -WIPEOUT_SCORE;
    const int stage = pattern_weights.stage_map[pos.placed_count];
    PrepareStage(stage);
    const StageWeights& weights = pattern_weights.stage_weights[stage];
    int sum = pos.placed_count % 2 == 1 ? weights.base_odd : weights.base_even;
    for (const PatternInstance& instance : PATTERN_INSTANCES) {
        int index = 0;
        for (int k = 0; k < instance.length; k++) {
            int digit = pos.board[instance.squares[k]];
            if (side != SQ_BLACK) digit = 2 - digit; // White is valued as Black with the colours exchanged
            index += digit * powers_of_three[k];
        }
        sum += weights.tables[instance.table][index];
    }
    return static_cast<int16_t>(sum);
}

// A random position with the given number of placed discs (the centre four always occupied).
std::string RandomPosition(std::mt19937& rng, int placed) {
    std::string text(64, '-');
    std::vector<int> others;
    for (int k = 0; k < 64; k++) {
        bool centre = k == 27 || k == 28 || k == 35 || k == 36;
        if (centre)
            text[k] = rng() % 2 ? 'X' : 'O';
        else
            others.push_back(k);
    }
    std::shuffle(others.begin(), others.end(), rng);
    for (int i = 0; i < placed; i++) text[others[i]] = rng() % 2 ? 'X' : 'O';
    return text;
}

// Image k (0 .. 7) of a position under the board symmetries.
std::string Transformed(const std::string& text, int k) {
    std::string image(64, '-');
    for (int row = 0; row < 8; row++) {
        for (int column = 0; column < 8; column++) {
            int r = row, c = column;
            if (k & 1) std::swap(r, c);
            if (k & 2) r = 7 - r;
            if (k & 4) c = 7 - c;
            image[8 * r + c] = text[8 * row + column];
        }
    }
    return image;
}

std::string ColoursExchanged(std::string text) {
    for (char& c : text) c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
    return text;
}

int EvaluateText(const std::string& text, int side) {
    EXPECT_EQ(LoadBoardText(text.c_str()), 1) << text;
    return EvaluatePosition(side);
}

class EvalTest : public RandomStagesTest {};

TEST_F(EvalTest, FastEvaluationEqualsReference) {
    std::mt19937 rng(5);
    for (int placed = 0; placed <= 60; placed++) {
        for (int n = 0; n < 30; n++) {
            std::string text = RandomPosition(rng, placed);
            ASSERT_EQ(LoadBoardText(text.c_str()), 1);
            ASSERT_EQ(pos.placed_count, placed);
            for (int side : {SQ_BLACK, SQ_WHITE})
                ASSERT_EQ(EvaluatePosition(side), ReferenceEvaluation(side)) << text << " side " << side;
        }
    }
}

TEST_F(EvalTest, EightSymmetriesGiveOneValue) {
    std::mt19937 rng(6);
    for (int placed = 0; placed <= 60; placed += 3) {
        for (int n = 0; n < 10; n++) {
            std::string text = RandomPosition(rng, placed);
            for (int side : {SQ_BLACK, SQ_WHITE}) {
                int value = EvaluateText(text, side);
                for (int k = 1; k < 8; k++)
                    ASSERT_EQ(EvaluateText(Transformed(text, k), side), value) << text << " image " << k;
            }
        }
    }
}

TEST_F(EvalTest, ColourExchangeSwapsTheSides) {
    std::mt19937 rng(7);
    for (int placed = 1; placed <= 60; placed += 2) {
        std::string text = RandomPosition(rng, placed);
        EXPECT_EQ(EvaluateText(text, SQ_BLACK), EvaluateText(ColoursExchanged(text), SQ_WHITE)) << text;
        EXPECT_EQ(EvaluateText(text, SQ_WHITE), EvaluateText(ColoursExchanged(text), SQ_BLACK)) << text;
    }
}

TEST_F(EvalTest, WipedOutColours) {
    const std::string no_black = "---------------------------OO------OO---------------------O-----";
    const std::string no_white = ColoursExchanged(no_black);
    EXPECT_EQ(EvaluateText(no_black, SQ_BLACK), -29064);
    EXPECT_EQ(EvaluateText(no_black, SQ_WHITE), 29064);
    EXPECT_EQ(EvaluateText(no_white, SQ_BLACK), 29064);
    EXPECT_EQ(EvaluateText(no_white, SQ_WHITE), -29064);
}

TEST_F(EvalTest, FullBoardsScoreTheDiscDifference) {
    // 46 instances each rounded by at most half a unit.
    std::mt19937 rng(8);
    for (int n = 0; n < 200; n++) {
        std::string text = RandomPosition(rng, 60);
        int difference = 0;
        for (char c : text) difference += c == 'X' ? 1 : -1;
        EXPECT_NEAR(EvaluateText(text, SQ_BLACK), 128 * difference, 23) << text;
        EXPECT_NEAR(EvaluateText(text, SQ_WHITE), -128 * difference, 23) << text;
    }
}

TEST_F(EvalTest, FirstEvaluationPreparesTheStage) {
    std::mt19937 rng(9);
    ReleaseStagesBelow(STAGE_COUNT);
    ASSERT_EQ(pattern_weights.stage_map[11], 11);
    ASSERT_EQ(pattern_weights.stage_map[12], 13);
    std::string text = RandomPosition(rng, 11);
    int first = EvaluateText(text, SQ_BLACK);
    EXPECT_TRUE(pattern_weights.stage_weights[11].ready);
    const int blocks = pattern_weights.block_count;
    EXPECT_EQ(EvaluateText(text, SQ_BLACK), first);
    EXPECT_EQ(pattern_weights.block_count, blocks);
    EvaluateText(RandomPosition(rng, 12), SQ_BLACK);
    EXPECT_TRUE(pattern_weights.stage_weights[13].ready);
    EXPECT_FALSE(pattern_weights.stage_weights[12].ready);
}

TEST(EvalPatternInstancesTest, CoverageOfEverySquare) {
    for (int row = 1; row <= 8; row++)
        for (int column = 1; column <= 8; column++)
            EXPECT_EQ(SquareCoverage(SquareOf(row, column)), COVERAGE[row - 1][column - 1]) << row << column;
}

TEST(EvalPatternInstancesTest, EveryInstanceIsAnImageOfTheFirst) {
    // Under each board symmetry, an instance's squares in digit order must be another instance of the
    // table, either in the same order or in the order the table's own symmetry gives: otherwise mirrored
    // positions would read different entries.
    auto image = [](int square, int k) {
        int r = square / 10 - 1, c = square % 10 - 1;
        if (k & 1) std::swap(r, c);
        if (k & 2) r = 7 - r;
        if (k & 4) c = 7 - c;
        return SquareOf(r + 1, c + 1);
    };
    for (const PatternInstance& instance : PATTERN_INSTANCES) {
        const int n = instance.length;
        const int table = instance.table;
        // Where digit k goes under the table's symmetry: read off SymmetricIndex of a lone 2 at digit k.
        int partner[MAX_PATTERN_SQUARES];
        for (int k = 0; k < n; k++) {
            int mirrored = SymmetricIndex(table, 2 * powers_of_three[k]);
            partner[k] = 0;
            while (mirrored >= 3) {
                mirrored /= 3;
                partner[k]++;
            }
        }
        for (int k = 0; k < 8; k++) {
            int squares[MAX_PATTERN_SQUARES], swapped[MAX_PATTERN_SQUARES];
            for (int d = 0; d < n; d++) squares[d] = image(instance.squares[d], k);
            for (int d = 0; d < n; d++) swapped[partner[d]] = squares[d];
            bool found = false;
            for (const PatternInstance& other : PATTERN_INSTANCES) {
                if (other.table != table) continue;
                found |= std::equal(squares, squares + n, other.squares) ||
                         std::equal(swapped, swapped + n, other.squares);
            }
            EXPECT_TRUE(found) << "table " << table << " instance from square " << instance.squares[0]
                               << " image " << k;
        }
    }
}

} // namespace
