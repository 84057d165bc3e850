// The coefficient writer: its layout against the engine's reader (round trips of random tables), the
// values it refuses, the shipped file against the writer's bounds, and the bootstrap values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"
#include "tests/folder_entries.h"
#include "tools/othello/coeffs/bootstrap_coeffs.h"
#include "tools/othello/coeffs/coeffs_writer.h"
#include "tools/othello/coeffs/test_stages.h"

namespace {

bool FileExists(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file != nullptr) fclose(file);
    return file != nullptr;
}

// Every entry of every listed stage, as the engine loaded it, against the stored values quartered.
void ExpectLoaded(const std::vector<StoredStage>& stages) {
    ASSERT_EQ(pattern_weights.listed_stage_count, static_cast<int>(stages.size()) + 1);
    for (size_t i = 0; i < stages.size(); i++) {
        const StoredStage& stage = stages[i];
        ASSERT_EQ(pattern_weights.listed_stages[i], stage.stage);
        const StageWeights& weights = pattern_weights.stage_weights[stage.stage];
        EXPECT_EQ(weights.base_value, StoredToScore(stage.base_value));
        EXPECT_EQ(weights.odd_bonus, StoredToScore(stage.odd_bonus));
        const int16_t* entries = pattern_weights.weight_blocks[weights.block_number]->entries;
        for (int e = 0; e < WEIGHT_BLOCK_ENTRIES; e++)
            ASSERT_EQ(entries[e], StoredToScore(stage.entries[e]))
                << "stage " << stage.stage << " entry " << e;
    }
}

TEST(CoeffsWriterTest, CoefficientLayoutCanonicalEntriesMatchTheFileCounts) {
    BuildLineTables();
    int stored = 0;
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        std::vector<int> map(PATTERN_TABLE_SIZES[t]);
        BuildCanonicalMap(t, map.data());
        int canonical = 0;
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
            canonical += map[i] == i;
            ASSERT_EQ(SymmetricIndex(t, SymmetricIndex(t, i)), i) << t;
            if (PATTERN_TABLE_DIGITS[t] == 8 && PATTERN_TABLE_SYMMETRY[t] == SYMMETRY_REVERSAL) {
                ASSERT_EQ(SymmetricIndex(t, i), digit_reversal[i]);
            }
        }
        EXPECT_EQ(canonical, PATTERN_TABLE_STORED[t]) << t;
        EXPECT_EQ(PATTERN_TABLE_SIZES[t], powers_of_three[PATTERN_TABLE_DIGITS[t] - 1] * 3) << t;
        stored += canonical;
    }
    EXPECT_EQ(stored + 2, STAGE_BLOCK_WORDS);
    EXPECT_EQ(WEIGHT_BLOCK_ENTRIES, 167265);
    // The edge mirror: a1 black, b2 white maps to h1... the far corner black and the far X-square white.
    int index = 0;
    int digits[10] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 1};
    for (int k = 9; k >= 0; k--) index = 3 * index + digits[k];
    int mirrored = 0;
    int mirrored_digits[10] = {1, 1, 1, 1, 1, 1, 1, 0, 1, 2};
    for (int k = 9; k >= 0; k--) mirrored = 3 * mirrored + mirrored_digits[k];
    EXPECT_EQ(SymmetricIndex(0, index), mirrored);
    // The corner flip exchanges b1 (digit 1) and a2 (digit 3).
    EXPECT_EQ(SymmetricIndex(9, 2 * 3 + 0 * 27 + 1 + 9 + 81 + 243 + 729 + 2187 + 6561),
              0 * 3 + 2 * 27 + 1 + 9 + 81 + 243 + 729 + 2187 + 6561);
}

TEST(CoeffsWriterTest, CoefficientWriterRandomTablesRoundTrip) {
    const std::vector<std::vector<int>> lists = {{0}, {3, 17, 59}};
    for (const std::vector<int>& list : lists) {
        std::vector<StoredStage> stages = test_stages::RandomStages(list, 99 + list.size());
        std::string path = test_stages::WriteTemporaryFile("round-trip", stages);
        LoadPatternWeightsFrom(path.c_str(), nullptr);
        remove(path.c_str());
        ExpectLoaded(stages);
    }
}

TEST(CoeffsWriterTest, CoefficientWriterExtremeWordsRoundTrip) {
    // Full-scale 16-bit words survive the layout: in a table of two instances, and in the constants.
    StoredStage entries = EmptyStoredStage(30);
    int32_t* diagonal = entries.entries.data() + PatternTableOffset(4);
    diagonal[0] = 32767;
    diagonal[1] = diagonal[SymmetricIndex(4, 1)] = -32768;
    StoredStage constants = EmptyStoredStage(31);
    constants.base_value = -32768;
    constants.odd_bonus = 32767;
    std::string path = test_stages::WriteTemporaryFile("extreme", {entries, constants});
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    remove(path.c_str());
    ExpectLoaded({entries, constants});
    EXPECT_EQ(pattern_weights.stage_weights[31].base_odd, -8192 + 8191);
}

TEST(CoeffsWriterTest, CoefficientWriterRefusesWhatTheEngineCannotUse) {
    std::mt19937 rng(3);
    const StoredStage good = test_stages::RandomStage(20, rng);
    struct Case {
        const char* name;
        std::vector<StoredStage> stages;
        const char* problem;
    };
    auto changed = [&](auto change) {
        StoredStage stage = good;
        change(stage);
        return std::vector<StoredStage>{stage};
    };
    const Case cases[] = {
        {"no stage", {}, "between 1 and 60 stages"},
        {"stage 60", changed([](StoredStage& s) { s.stage = 60; }), "increase strictly"},
        {"negative stage", changed([](StoredStage& s) { s.stage = -1; }), "increase strictly"},
        {"repeated stage", {good, good}, "increase strictly"},
        {"short table", changed([](StoredStage& s) { s.entries.pop_back(); }), "entries, not 167265"},
        {"entry above 16 bits", changed([](StoredStage& s) { s.entries[5] = 40000; }),
         "does not fit 16 bits"},
        {"entry below 16 bits", changed([](StoredStage& s) { s.entries[5] = -32769; }),
         "does not fit 16 bits"},
        {"constant above 16 bits", changed([](StoredStage& s) { s.odd_bonus = 32768; }),
         "constant does not fit"},
        {"broken symmetry", changed([](StoredStage& s) { s.entries[PatternTableOffset(3) + 1] += 1; }),
         "differ"},
        {"large table 10", changed([](StoredStage& s) { s.entries[PatternTableOffset(10) + 7] = 32000; }),
         "can reach"},
        {"large constant", changed([](StoredStage& s) {
             s.base_value = 32000;
             s.odd_bonus = 0;
         }),
         "can reach"},
    };
    for (const Case& c : cases) {
        std::string path = test_stages::TemporaryPath("refused");
        std::string problem = WriteCoefficientFile(path, c.stages);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        EXPECT_FALSE(FileExists(path)) << c.name;
        EXPECT_TRUE(folder_entries::TemporariesBeside(path).empty()) << c.name;
    }
    EXPECT_EQ(CheckStoredStages({good}), "");
    EXPECT_LE(EvaluationBound(good), MAX_EVALUATION_BOUND);
}

TEST(CoeffsWriterTest, CoefficientWriterUnwritableFolderIsReported) {
    std::string problem = WriteCoefficientFile("no-such-folder/coeffs2.bin", {EmptyStoredStage(0)});
    EXPECT_NE(problem.find("cannot create"), std::string::npos) << problem;
}

// The sets the engine loaded, back in the file's units (the trainer stores whole multiples of 4, the
// bootstrap file too, so nothing is lost).
std::vector<StoredStage> LoadedStages() {
    std::vector<StoredStage> stages;
    for (int i = 0; i + 1 < pattern_weights.listed_stage_count; i++) {
        const StageWeights& weights = pattern_weights.stage_weights[pattern_weights.listed_stages[i]];
        StoredStage stage = EmptyStoredStage(pattern_weights.listed_stages[i]);
        stage.base_value = 4 * weights.base_value;
        stage.odd_bonus = 4 * weights.odd_bonus;
        const int16_t* entries = pattern_weights.weight_blocks[weights.block_number]->entries;
        for (int e = 0; e < WEIGHT_BLOCK_ENTRIES; e++) stage.entries[e] = 4 * entries[e];
        stages.push_back(stage);
    }
    return stages;
}

TEST(CoeffsWriterTest, ShippedFileLoadsWithinTheWritersBounds) {
    // ctest runs the tests beside the programs, where the build copied the shipped file.
    BuildLineTables();
    LoadPatternWeightsFrom("coeffs2.bin", nullptr);
    ASSERT_GE(pattern_weights.listed_stage_count, 2);
    EXPECT_EQ(CheckStoredStages(LoadedStages()), "");
}

// The start position is about level, and in a midgame position from a tournament game a black disc
// in the corner is worth far more to Black (and costs White far more) than the same disc on the
// X-square beside the empty corner: under the shipped file and under the bootstrap values the bench
// and the search tests use. The bootstrap values also know corners and X-squares on a nearly empty
// board; fitted sets need not, since no game puts a disc there so early.
TEST(CoeffsWriterTest, ShippedFileCornersCountForTheirOwner) {
    BuildLineTables();
    ASSERT_EQ(CheckStoredStages(BootstrapStages()), "");
    const std::string bootstrap = test_stages::WriteTemporaryFile("bootstrap", BootstrapStages());
    const std::string midgame = "--------X----O--XOOOOOO-XOOOXOO-XOOOOXO-XXOXXOOO--XXXX---XXXXX--";
    std::string corner = midgame, x_square = midgame;
    corner[0] = 'X';
    x_square[9] = 'X';
    for (const std::string& path : {std::string("coeffs2.bin"), bootstrap}) {
        SCOPED_TRACE(path);
        LoadPatternWeightsFrom(path.c_str(), nullptr);
        ASSERT_EQ(LoadBoardText("---------------------------OX------XO---------------------------"), 1);
        EXPECT_LE(std::abs(EvaluatePosition(SQ_BLACK)), 2 * 128);
        for (int side : {SQ_BLACK, SQ_WHITE}) {
            ASSERT_EQ(LoadBoardText(corner.c_str()), 1);
            const int with_corner = EvaluatePosition(side);
            ASSERT_EQ(LoadBoardText(x_square.c_str()), 1);
            const int with_x_square = EvaluatePosition(side);
            if (side == SQ_BLACK)
                EXPECT_GT(with_corner - with_x_square, 8 * 128);
            else
                EXPECT_LT(with_corner - with_x_square, -8 * 128);
        }
    }
    LoadPatternWeightsFrom(bootstrap.c_str(), nullptr);
    ASSERT_EQ(LoadBoardText("X--------------------------OX------XOO--------------------------"), 1);
    EXPECT_GT(EvaluatePosition(SQ_BLACK), 500);
    EXPECT_LT(EvaluatePosition(SQ_WHITE), -500);
    ASSERT_EQ(LoadBoardText("---------X-----------------OX------XOO--------------------------"), 1);
    EXPECT_LT(EvaluatePosition(SQ_BLACK), -300);
    remove(bootstrap.c_str());
}

TEST(CoeffsWriterTest, BootstrapFileEvaluatesTheStartPositionLevel) {
    // The bootstrap tables are antisymmetric and the start position is its own colour-exchanged image
    // turned a quarter.
    BuildLineTables();
    const std::string path = test_stages::WriteTemporaryFile("bootstrap", BootstrapStages());
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    remove(path.c_str());
    ExpectLoaded(BootstrapStages());
    ASSERT_EQ(LoadBoardText("---------------------------OX------XO---------------------------"), 1);
    EXPECT_EQ(EvaluatePosition(SQ_BLACK), 0);
}

} // namespace
