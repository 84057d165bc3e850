// The coefficient file and the stages: malformed files, the stage map and blending of unlisted stages,
// the stored-word scaling, releasing and preparing again, and the hand-set adjustment file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/tests/test_support.h"
#include "tools/othello/coeffs/test_stages.h"

namespace {

// A gzip file of big-endian words, optionally followed by one stray byte.
std::string WriteWords(const std::string& name, const std::vector<int>& words, bool stray_byte = false) {
    // Each word goes out high byte first, so 0x0102 is written as 0x01 then 0x02.
    std::string path = test_stages::TemporaryPath(name);
    // EXPECT_NE only records a failed open; the writes below still run.
    gzFile file = gzopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    for (int word : words) {
        gzputc(file, (word >> 8) & 0xFF);
        gzputc(file, word & 0xFF);
    }
    // An odd byte count leaves the reader with half a word at the end.
    if (stray_byte) gzputc(file, 7);
    // gzclose ends the stream with its trailer, which the loader checks to the end.
    gzclose(file);
    return path;
}

// Writes the text exactly, with no newline added, for the adjustment-file tests.
std::string WriteText(const std::string& name, const std::string& text) {
    std::string path = test_stages::TemporaryPath(name);
    FILE* file = fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    fputs(text.c_str(), file);
    fclose(file);
    return path;
}

// The pointer into a stage's table, meaningful once the stage is loaded or prepared.
const int16_t* Table(int stage, int table) {
    return pattern_weights.stage_weights[stage].tables[table];
}

// Each case is a file whose header fails at one check, and EXPECT_FATAL must see that check's
// message. The count word is the number of listed stages plus the final stage: 2 followed by 10
// lists stage 10 alone. So counts 0, 1, 62 and 65535 are refused. Listed stages must rise strictly
// and stay below 60, and a count of 4 with two numbers runs out of words.
TEST(CoeffsCoefficientFileTest, MalformedFilesAreFatal) {
    struct Case {
        const char* name;
        std::vector<int> words;
        bool stray_byte;
        const char* text;
    };
    const std::vector<int> one_block_short(3 + 2 + 1000, 0);
    const Case cases[] = {
        {"empty", {}, false, "Wrong checksum in , might be an old version"},
        {"second magic word", {5358, 9794, 2, 10}, false, "Wrong checksum in , might be an old version"},
        {"first magic word", {5359, 9793, 2, 10}, false, "Wrong checksum in , might be an old version"},
        {"no stage count", {5358, 9793}, false, "Coefficient file ends early or is damaged"},
        {"no listed stage", {5358, 9793, 1}, false, "Bad number of stages in coefficient file"},
        {"zero stages", {5358, 9793, 0}, false, "Bad number of stages in coefficient file"},
        {"too many stages", {5358, 9793, 62}, false, "Bad number of stages in coefficient file"},
        {"huge count", {5358, 9793, 65535}, false, "Bad number of stages in coefficient file"},
        {"stage 60 listed", {5358, 9793, 2, 60}, false, "Bad stage number in coefficient file"},
        {"stage far out", {5358, 9793, 2, 40000}, false, "Bad stage number in coefficient file"},
        {"repeated stage", {5358, 9793, 3, 20, 20}, false, "Bad stage number in coefficient file"},
        {"decreasing stages", {5358, 9793, 3, 20, 10}, false, "Bad stage number in coefficient file"},
        {"list ends early", {5358, 9793, 4, 10, 20}, false, "Coefficient file ends early or is damaged"},
        {"no block", {5358, 9793, 2, 10}, false, "Coefficient file ends early or is damaged"},
        {"half a word", {5358, 9793, 2, 10}, true, "Coefficient file ends early or is damaged"},
    };
    // Every case reuses the same file name and removes it before the next case; c.name labels the
    // failure.
    for (const Case& c : cases) {
        std::string path = WriteWords("malformed", c.words, c.stray_byte);
        EXPECT_FATAL(LoadPatternWeightsFrom(path.c_str(), nullptr), c.text) << c.name;
        remove(path.c_str());
    }
    // One stage listed, then a block one word short of STAGE_BLOCK_WORDS: the loader must notice
    // the missing last word.
    std::vector<int> cut = {5358, 9793, 2, 10};
    cut.resize(4 + STAGE_BLOCK_WORDS - 1, 0);
    std::string path = WriteWords("cut", cut);
    EXPECT_FATAL(LoadPatternWeightsFrom(path.c_str(), nullptr), "Coefficient file ends early or is damaged");
    remove(path.c_str());
    // An open that fails is fatal, and the message quotes the path it was given.
    EXPECT_FATAL(LoadPatternWeightsFrom("no-such-folder/coeffs2.bin", nullptr),
                 "Unable to open coefficient file 'no-such-folder/coeffs2.bin'");
}

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<unsigned char> FileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    for (int c; file && (c = fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    if (file) fclose(file);
    return bytes;
}

// ASSERT_NE returns from this void helper on failure, so nothing is written through a null file.
void PutFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// One block per listed stage loads and nothing after the last one is read into the tables, so data after it
// loads the same weights; the gzip stream must still be whole to its trailer: a trailer cut short or a wrong
// checksum are fatal like any other damage.
TEST(CoeffsCoefficientFileTest, NothingAfterTheLastStageIsReadButTheStreamMustBeWhole) {
    // One listed stage, 30, then exactly one block.
    std::vector<int> words = {5358, 9793, 2, 30};
    words.resize(4 + STAGE_BLOCK_WORDS, 0);
    // Fills the block with varied words made from their index, kept to 16 bits, so the table
    // compared below is not all zeros.
    for (size_t i = 4; i < words.size(); i++) words[i] = static_cast<int>((i * 2654435761u) >> 20) & 0xFFFF;
    std::string path = WriteWords("exact", words);
    // The compressed bytes of the exact file, which the trailer cases below cut or alter.
    const std::vector<unsigned char> whole = FileBytes(path);
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    EXPECT_EQ(pattern_weights.listed_stage_count, 2);
    EXPECT_EQ(pattern_weights.listed_stages[0], 30);
    // Stage 60 is appended to the listed stages although the file names only 30.
    EXPECT_EQ(pattern_weights.listed_stages[1], FINAL_STAGE);
    // The first 6561 (3^8) entries of table 0 serve as the fingerprint of what was loaded.
    const std::vector<int16_t> loaded(pattern_weights.stage_weights[30].tables[0],
                                      pattern_weights.stage_weights[30].tables[0] + 6561);
    // 1. Data after the last block: a stray byte, one word, two words, a whole stage block more.
    for (int extra : {1, 2, 4, 2 * STAGE_BLOCK_WORDS}) {
        std::vector<int> longer = words;
        for (int k = 0; k < extra / 2; k++) longer.push_back(12345);
        path = WriteWords("exact", longer, extra == 1);
        LoadPatternWeightsFrom(path.c_str(), nullptr);
        EXPECT_EQ(pattern_weights.listed_stage_count, 2) << extra << " bytes";
        EXPECT_EQ(std::vector<int16_t>(pattern_weights.stage_weights[30].tables[0],
                                       pattern_weights.stage_weights[30].tables[0] + 6561),
                  loaded)
            << extra << " bytes";
    }
    // The file is rewritten, but each cut below overwrites it with a prefix of the first file's
    // bytes.
    path = WriteWords("exact", words);
    // 2. The gzip trailer cut by 1 to 8 bytes, or its checksum wrong.
    for (size_t cut = 1; cut <= 8; cut++) {
        // A gzip trailer is 8 bytes, a CRC-32 and the length, so any of these cuts leaves the
        // trailer incomplete.
        PutFileBytes(path, std::vector<unsigned char>(whole.begin(), whole.end() - static_cast<long>(cut)));
        EXPECT_FATAL(LoadPatternWeightsFrom(path.c_str(), nullptr),
                     "Coefficient file ends early or is damaged")
            << cut << " bytes cut";
    }
    std::vector<unsigned char> wrong = whole;
    // This is the trailer's first byte, part of the CRC-32: the data decompress unchanged but fail
    // the check.
    wrong[wrong.size() - 8] ^= 1;
    PutFileBytes(path, wrong);
    EXPECT_FATAL(LoadPatternWeightsFrom(path.c_str(), nullptr), "Coefficient file ends early or is damaged");
    remove(path.c_str());
}

// Stored words are divided by 4 and truncated toward zero: 7 gives 1, -5 gives -1, and -3 gives 0
// instead of -1.
TEST(CoeffsCoefficientFileTest, StoredWordsAreQuarteredTowardZero) {
    StoredStage stage = EmptyStoredStage(5);
    stage.base_value = -5;
    stage.odd_bonus = 7;
    const int stored[] = {-1, -4, 7, -5, -3, 4, 0};
    const int expected[] = {0, -1, 1, -1, 0, 1, 0};
    int32_t* corner_table = stage.entries.data() + PatternTableOffset(10); // no symmetry: every entry stored
    for (int i = 0; i < 7; i++) corner_table[i] = stored[i];
    std::string path = test_stages::WriteTemporaryFile("quartered", {stage});
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    remove(path.c_str());
    for (int i = 0; i < 7; i++) EXPECT_EQ(Table(5, 10)[i], expected[i]) << stored[i];
    // The constants are scaled the same way: base -5 gives -1 and odd bonus 7 gives 1.
    EXPECT_EQ(pattern_weights.stage_weights[5].base_value, -1);
    EXPECT_EQ(pattern_weights.stage_weights[5].odd_bonus, 1);
    // base_even is the base value, and base_odd adds the bonus: -1 + 1 = 0.
    EXPECT_EQ(pattern_weights.stage_weights[5].base_even, -1);
    EXPECT_EQ(pattern_weights.stage_weights[5].base_odd, 0);
    // The word is read as signed 16 bits: 0xFFFF is -1, which quarters to 0, and 0xFFFC is -4,
    // which gives -1.
    EXPECT_EQ(StoredToScore(0xFFFF), 0);
    EXPECT_EQ(StoredToScore(0xFFFC), -1);
}

class CoeffsTest : public ::testing::Test {
protected:
    // Three random stages from seed 1234 are loaded with no adjustment file. Each test starts from
    // this fresh load.
    void SetUp() override {
        BuildLineTables();
        stages_ = test_stages::RandomStages({10, 14, 20}, 1234);
        path_ = test_stages::WriteTemporaryFile("stages", stages_);
        LoadPatternWeightsFrom(path_.c_str(), nullptr);
    }
    void TearDown() override { remove(path_.c_str()); }

    // The engine value of a listed stage's entry, or of stage 60's.
    int Listed(int stage, int offset) const {
        // Stage 60 is not in the file, so its value comes from the engine's own block. Listed
        // stages are read from the file words through the same scaling as the loader.
        if (stage == FINAL_STAGE)
            return pattern_weights.weight_blocks[pattern_weights.stage_weights[FINAL_STAGE].block_number]
                ->entries[offset];
        for (const StoredStage& s : stages_)
            if (s.stage == stage) return StoredToScore(s.entries[offset]);
        // Any other stage has no file value, which counts as a failure of the test itself.
        ADD_FAILURE() << "stage " << stage << " not listed";
        return 0;
    }

    std::vector<StoredStage> stages_;
    std::string path_;
};

// Stages up to 10 use 10, and those after it round up to an even stage. Examples: 11 maps to 12,
// 21 to 22, and 59 to 60.
TEST_F(CoeffsTest, StageMap) {
    int expected[STAGE_COUNT];
    for (int s = 0; s <= 10; s++) expected[s] = 10;
    const int middle[] = {12, 12, 14, 14, 16, 16, 18, 18, 20, 20}; // stages 11 .. 20
    for (int s = 11; s <= 20; s++) expected[s] = middle[s - 11];
    for (int s = 21; s <= 60; s++) expected[s] = s % 2 == 0 ? s : s + 1;
    for (int s = 0; s < STAGE_COUNT; s++)
        EXPECT_EQ(pattern_weights.stage_map[s], expected[s]) << "stage " << s;
    // Four listed stages: the file's three plus stage 60.
    EXPECT_EQ(pattern_weights.listed_stage_count, 4);
    for (int s : {10, 14, 20, 60}) EXPECT_TRUE(pattern_weights.stage_weights[s].present) << s;
    for (int s : {0, 9, 11, 12, 59}) EXPECT_FALSE(pattern_weights.stage_weights[s].present) << s;
    // Loading prepares nothing: ready is set only by PrepareStage.
    for (int s = 0; s < STAGE_COUNT; s++) EXPECT_FALSE(pattern_weights.stage_weights[s].ready) << s;
}

TEST_F(CoeffsTest, ListedTablesAreTheFileValues) {
    for (int stage : {10, 14, 20}) {
        const int16_t* entries =
            pattern_weights.weight_blocks[pattern_weights.stage_weights[stage].block_number]->entries;
        for (int e = 0; e < WEIGHT_BLOCK_ENTRIES; e++)
            ASSERT_EQ(entries[e], Listed(stage, e)) << stage << " " << e;
    }
}

TEST_F(CoeffsTest, UnlistedStagesBlendTheirNeighbours) {
    struct Blend {
        int stage, prev, next, prev_weight, next_weight;
    };
    const Blend blends[] = {
        {12, 10, 14, 2, 2}, {16, 14, 20, 4, 2}, {18, 14, 20, 2, 4}, {58, 20, 60, 2, 38}, {5, 10, 10, 1, 1}};
    for (const Blend& b : blends) {
        EXPECT_EQ(pattern_weights.stage_weights[b.stage].prev_listed, b.prev) << b.stage;
        EXPECT_EQ(pattern_weights.stage_weights[b.stage].next_listed, b.next) << b.stage;
        PrepareStage(b.stage);
        const StageWeights& w = pattern_weights.stage_weights[b.stage];
        ASSERT_TRUE(w.ready);
        const int total = b.prev_weight + b.next_weight;
        const StageWeights& p = pattern_weights.stage_weights[b.prev];
        const StageWeights& q = pattern_weights.stage_weights[b.next];
        // Integer division, so each blended value is truncated toward zero like the expected one.
        EXPECT_EQ(w.base_value, (b.prev_weight * p.base_value + b.next_weight * q.base_value) / total)
            << b.stage;
        EXPECT_EQ(w.odd_bonus, (b.prev_weight * p.odd_bonus + b.next_weight * q.odd_bonus) / total)
            << b.stage;
        EXPECT_EQ(w.base_even, w.base_value);
        EXPECT_EQ(w.base_odd, w.base_value + w.odd_bonus);
        for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
            // table_ends points at each table's last entry, where White's backward reading starts.
            EXPECT_EQ(w.table_ends[t], w.tables[t] + PATTERN_TABLE_SIZES[t] - 1);
            for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
                int offset = PatternTableOffset(t) + i;
                int expected =
                    (b.prev_weight * Listed(b.prev, offset) + b.next_weight * Listed(b.next, offset)) / total;
                ASSERT_EQ(w.tables[t][i], expected)
                    << "stage " << b.stage << " table " << t << " index " << i;
            }
        }
    }
}

TEST_F(CoeffsTest, ReleasedStagesArePreparedAgainTheSameWay) {
    PrepareStage(12);
    PrepareStage(14);
    PrepareStage(40);
    const std::vector<int16_t> before(Table(12, 0), Table(12, 0) + PATTERN_TABLE_SIZES[0]);
    const int blocks = pattern_weights.block_count;
    // The second release finds nothing left to free, and the assertions show it changes nothing.
    ReleaseStagesBelow(30);
    ReleaseStagesBelow(30);
    EXPECT_FALSE(pattern_weights.stage_weights[12].ready);
    EXPECT_FALSE(pattern_weights.stage_weights[14].ready);
    EXPECT_TRUE(pattern_weights.stage_weights[40].ready);
    // Only the blended stage 12 gives its block back.
    EXPECT_TRUE(
        pattern_weights.block_in_use[pattern_weights.stage_weights[14].block_number]); // listed sets stay
    EXPECT_FALSE(pattern_weights.block_in_use[pattern_weights.stage_weights[12].block_number]);
    PrepareStage(16); // takes the block stage 12 gave back
    PrepareStage(12);
    // Stage 16 reuses the block stage 12 freed, so stage 12 needs exactly one new block, and its
    // table comes back identical.
    EXPECT_EQ(pattern_weights.block_count, blocks + 1);
    EXPECT_EQ(std::vector<int16_t>(Table(12, 0), Table(12, 0) + PATTERN_TABLE_SIZES[0]), before);
    ReleaseStagesBelow(0);
    // A bound of 0 releases nothing; 1000 releases every stage.
    ReleaseStagesBelow(1000);
    for (int s = 0; s < STAGE_COUNT; s++) EXPECT_FALSE(pattern_weights.stage_weights[s].ready) << s;
}

TEST_F(CoeffsTest, FinalStageFollowsTheDiscCount) {
    // e1 f2 g3 h4 each lie in 6 instances: four black discs give 128 * 4/6 rounded.
    const int16_t* diagonal = Table(FINAL_STAGE, 8);
    // Four black discs: 128 * 4 / 6 = 85.33, rounded to 85; all white mirrors it to -85.
    EXPECT_EQ(diagonal[0], 85);
    // 1 + 3 + 9 + 27 = 40 is every digit empty (1), which scores 0.
    EXPECT_EQ(diagonal[40], 0);
    EXPECT_EQ(diagonal[80], -85);
    // e1 black and the rest empty: 128 / 6 = 21.33 gives 21.
    EXPECT_EQ(diagonal[1 + 3 + 9 + 27 - 1], 21); // only e1 black
    // The corner table: a1 (6 instances) black, b2 (8) white, the rest empty.
    int index = 0 + 2 * 81;
    for (int k : {1, 2, 3, 5, 6, 7, 8}) index += powers_of_three[k];
    // 128 * (1/6 - 1/8) = 5.33, rounded to 5.
    EXPECT_EQ(Table(FINAL_STAGE, 9)[index], static_cast<int>(floor(128.0 * (1.0 / 6 - 1.0 / 8) + 0.5)));
    const StageWeights& final_stage = pattern_weights.stage_weights[FINAL_STAGE];
    // The final stage's constants are zero for either parity.
    EXPECT_EQ(final_stage.base_even, 0);
    EXPECT_EQ(final_stage.base_odd, 0);
}

// A single number adds that fraction of stage 60's entry to each listed entry, truncated toward
// zero.
TEST_F(CoeffsTest, AdjustFileWithOneNumberScalesByTheDiscCount) {
    std::string adjust = WriteText("adjust-disc", "0.5\n");
    LoadPatternWeightsFrom(path_.c_str(), adjust.c_str());
    remove(adjust.c_str());
    for (int stage : {10, 14, 20}) {
        const int16_t* entries =
            pattern_weights.weight_blocks[pattern_weights.stage_weights[stage].block_number]->entries;
        for (int e = 0; e < WEIGHT_BLOCK_ENTRIES; e++) {
            int expected = static_cast<int>(trunc(Listed(stage, e) + 0.5 * Listed(FINAL_STAGE, e)));
            ASSERT_EQ(entries[e], expected) << stage << " " << e;
        }
    }
    // Stage 60's corner-free diagonal keeps its unadjusted 85.
    EXPECT_EQ(Table(FINAL_STAGE, 8)[0], 85); // stage 60 itself is not adjusted
}

TEST_F(CoeffsTest, AdjustedEdgeTableKeepsItsMirrorSymmetry) {
    // 128 * 0.01 = 1.28 per edge square, 64 * 0.3 = 19.2 per corner, 64 * -0.2 = -12.8 per X-square:
    // each square's share is truncated on its own, so mirrored configurations stay equal.
    std::string adjust = WriteText("adjust-edge", "0 0.01 0.3 -0.2");
    LoadPatternWeightsFrom(path_.c_str(), adjust.c_str());
    remove(adjust.c_str());
    // (3^10 - 1) / 2 is every digit 1, empty. with() moves one digit to value by (value - 1) *
    // 3^digit, assuming black is 0 and white is 2.
    const int all_empty = (59049 - 1) / 2;
    auto with = [&](int digit, int value) { return all_empty + (value - 1) * powers_of_three[digit]; };
    for (int stage : {10, 14, 20}) {
        const int16_t* edge = Table(stage, 0);
        EXPECT_EQ(edge[with(1, SQ_BLACK)], Listed(stage, with(1, SQ_BLACK)) + 1);
        // A white edge disc takes -1.28, which truncates to -1. An X-square takes -12 when black
        // and +12 when white.
        EXPECT_EQ(edge[with(6, SQ_WHITE)], Listed(stage, with(6, SQ_WHITE)) - 1);
        EXPECT_EQ(edge[with(0, SQ_BLACK)], Listed(stage, with(0, SQ_BLACK)) + 19);
        EXPECT_EQ(edge[with(9, SQ_BLACK)], Listed(stage, with(9, SQ_BLACK)) - 12);
        EXPECT_EQ(edge[with(8, SQ_WHITE)], Listed(stage, with(8, SQ_WHITE)) + 12);
        // SymmetricIndex gives the mirrored configuration, whose entry must be equal.
        for (int i = 0; i < PATTERN_TABLE_SIZES[0]; i++)
            ASSERT_EQ(edge[i], edge[SymmetricIndex(0, i)]) << "stage " << stage << " index " << i;
    }
}

// Entry 0 has every digit black (0), so it gathers the largest disc-count adjustment.
TEST_F(CoeffsTest, AdjustFileValuesOutOfRangeAreHarmless) {
    const struct {
        const char* text;
        int16_t full_black_edge; // stage 10, table 0, every square black
    } cases[] = {{"nan nan nan nan", static_cast<int16_t>(Listed(10, 0))},
                 {"1e300", 32767},
                 {"-1e300", -32768},
                 {"", static_cast<int16_t>(Listed(10, 0))}};
    for (const auto& c : cases) {
        std::string adjust = WriteText("adjust-range", c.text);
        LoadPatternWeightsFrom(path_.c_str(), adjust.c_str());
        remove(adjust.c_str());
        EXPECT_EQ(Table(10, 0)[0], c.full_black_edge) << c.text;
    }
}

} // namespace
