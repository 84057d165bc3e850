// Pattern coefficients by stage of the game. The file "coeffs2.bin" holds the sets of a few listed
// stages; stage 60 is computed from the disc count; the stages between are blended from their listed
// neighbours the first time they are evaluated and given back when the game has passed them, so that
// only a few 334 KB sets are held at a time. Released blocks go back to a pool, never to the heap.
#pragma once

#include <cstdint>
#include <zlib.h>

constexpr int PATTERN_TABLE_COUNT = 11;
constexpr int STAGE_COUNT = 61; // placed_count 0 .. 60
constexpr int FINAL_STAGE = 60;
constexpr int MAX_WEIGHT_BLOCKS = 200;

// Digits, entries, start within a block, and entries stored per stage in the file, by table.
constexpr int PATTERN_TABLE_DIGITS[PATTERN_TABLE_COUNT] = {10, 8, 8, 8, 8, 7, 6, 5, 4, 9, 10};
constexpr int PATTERN_TABLE_SIZES[PATTERN_TABLE_COUNT] = {59049, 6561, 6561, 6561,  6561, 2187,
                                                          729,   243,  81,   19683, 59049};
constexpr int PATTERN_TABLE_STORED[PATTERN_TABLE_COUNT] = {29646, 3321, 3321, 3321,  3321, 1134,
                                                           378,   135,  45,   10206, 59049};
constexpr int PatternTableOffset(int table) {
    int offset = 0;
    for (int t = 0; t < table; t++) offset += PATTERN_TABLE_SIZES[t];
    return offset;
}
constexpr int WEIGHT_BLOCK_ENTRIES = PatternTableOffset(PATTERN_TABLE_COUNT); // 167,265

// How a table's indices pair up: the file stores only the canonical index min(i, symmetry(i)).
enum PatternSymmetry : int {
    SYMMETRY_NONE = 0,
    SYMMETRY_REVERSAL = 1,    // the digits in the opposite order
    SYMMETRY_EDGE_MIRROR = 2, // digits 0-7 reversed, digits 8 and 9 exchanged
    SYMMETRY_CORNER_FLIP = 3, // digit 3r + c exchanged with digit 3c + r
};
constexpr int PATTERN_TABLE_SYMMETRY[PATTERN_TABLE_COUNT] = {
    SYMMETRY_EDGE_MIRROR, SYMMETRY_REVERSAL,    SYMMETRY_REVERSAL, SYMMETRY_REVERSAL,
    SYMMETRY_REVERSAL,    SYMMETRY_REVERSAL,    SYMMETRY_REVERSAL, SYMMETRY_REVERSAL,
    SYMMETRY_REVERSAL,    SYMMETRY_CORNER_FLIP, SYMMETRY_NONE};

// "coeffs2.bin": big-endian 16-bit words under gzip.
constexpr int COEFF_MAGIC_1 = 5358;
constexpr int COEFF_MAGIC_2 = 9793;
constexpr int STAGE_BLOCK_WORDS = 2 + 113877;

// The 11 tables of one stage, one after another in table order.
struct WeightBlock {
    int16_t entries[WEIGHT_BLOCK_ENTRIES];
};

struct StageWeights {
    int32_t present;     // tables from the file, or stage 60
    int32_t ready;       // tables and table_ends may be read
    int32_t prev_listed; // listed stages an unlisted stage is blended from
    int32_t next_listed;
    int32_t block_number;
    int16_t base_even; // constant for an even placed_count
    int16_t base_odd;  // constant for an odd placed_count: base_value + odd_bonus
    int16_t odd_bonus;
    int16_t base_value;
    int16_t* tables[PATTERN_TABLE_COUNT];     // first entry of each table
    int16_t* table_ends[PATTERN_TABLE_COUNT]; // last entry of each table, read backwards for White
};

// The pattern weights. One object, `pattern_weights`, which lives with the process: the block pool
// (blocks allocated so far, never returned to the heap; a block no longer needed is flagged free), the 61
// stage records, the listed stages in file order followed by 60 (the count includes the 60), and for every
// placed_count the stage record that evaluates it. LoadPatternWeights fills it at the set-up; evaluation
// prepares the unlisted stages as they are needed and the move computation releases those passed.
struct PatternWeights {
    WeightBlock* weight_blocks[MAX_WEIGHT_BLOCKS] = {};
    int block_in_use[MAX_WEIGHT_BLOCKS] = {};
    int block_count = 0;
    StageWeights stage_weights[STAGE_COUNT] = {};
    int listed_stages[STAGE_COUNT] = {};
    int listed_stage_count = 0;
    int stage_map[STAGE_COUNT] = {};
};

extern PatternWeights pattern_weights;

// The partner of index under a table's symmetry (index itself for a table without one).
int SymmetricIndex(int table, int index);
// Fills map[i] = min(i, SymmetricIndex(table, i)) for every index of the table.
void BuildCanonicalMap(int table, int* map);

// Reads the program folder's "coeffs2.bin" and the optional "adjust.txt"; fatal on a bad file.
void LoadPatternWeights();
// The same from the given paths; adjust_path may be null for no adjustment file.
void LoadPatternWeightsFrom(const char* coeff_path, const char* adjust_path);

void PrepareStage(int stage);
void ReleaseStage(int stage);
void ReleaseStagesBelow(int n);
void AllocateStageBlock(int stage);
int AllocateWeightBlock(int16_t** tables);
void FreeWeightBlock(int block);
void InitBlockPool();

// Two bytes, high first: the word as 0 .. 65535, or -1 when the stream ends or is damaged.
int ReadCoefficientWord(gzFile file);
// Reads one table's stored entries (each divided by 4) and fills the mirrored ones from map (null for a
// table without symmetry). Returns 0 when the stream ends early.
int ReadWeightTable(int16_t* destination, const int* map, int size, gzFile file);
// Reads the blocks of every listed stage. Returns 0 when the stream ends early.
int ReadStageTables(gzFile file);
void BuildFinalStage();
void ScaleFromAdjustFile(double disc_factor, double edge_factor, double corner_factor,
                         double x_square_factor);
void BlendTables(int16_t* destination, int size, const int16_t* first, int first_weight,
                 const int16_t* second, int second_weight);
// A stored word (1/512 disc) in the engine's unit: the signed value divided by 4 toward zero.
inline int StoredToScore(int word) {
    return static_cast<int16_t>(word & 0xFFFF) / 4;
}
