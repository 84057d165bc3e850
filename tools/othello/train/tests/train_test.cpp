// The training tools on small data: the training-set file and what its reader refuses, the deep solve
// against the engine's solver and against its own children, the labels of a game, the features against
// the engine's evaluation, the stage plan against the engine's stage map, the fit on data made from a
// known evaluation (with its clipping and its checkpoints), the match's openings and colours, and each
// command end to end on a few random games.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/game_db/tests/game_db_fixture.h"
#include "othello/engine/tests/engine_fixture.h"
#include "tools/othello/ceravik_cli/solver_setup.h"
#include "tools/othello/coeffs/bootstrap_coeffs.h"
#include "tools/othello/coeffs/coeffs_writer.h"
#include "tools/othello/coeffs/test_stages.h"
#include "tools/othello/train/board_bits.h"
#include "tools/othello/train/error_measure.h"
#include "tools/othello/train/exact_solve.h"
#include "tools/othello/train/label_run.h"
#include "tools/othello/train/labelling.h"
#include "tools/othello/train/match.h"
#include "tools/othello/train/pattern_features.h"
#include "tools/othello/train/stage_plan.h"
#include "tools/othello/train/train_run.h"
#include "tools/othello/train/trainer.h"
#include "tools/othello/train/training_set.h"

namespace {

using engine_fixture::DataFolder; // the source tree's data files, for players at a level
using gamedb_fixture::ScratchPath;

// The positions of a random game with the side to move, as the labeller sees them.
struct GamePosition {
    BitPosition position;
    int side;
};

// Converts the replay's cell array to bitboards and orders them so `own` holds the discs of
// `side`, whichever colour that is.
BitPosition BitsOf(const GameReplay& replay, int side) {
    uint64_t black, white;
    CellsToBits(replay.cells, &black, &white);
    return side == SQ_BLACK ? BitPosition{black, white} : BitPosition{white, black};
}

// An unlabelled record of the position.
TrainingRecord RecordOf(const GamePosition& p, uint32_t game = 0) {
    // Value-initialised, so score, kind and solved_empties start at zero and the record counts as
    // unlabelled until a test fills them in.
    TrainingRecord record{};
    // Undoes the ordering of BitsOf: when black is to move, `own` is black's discs, otherwise
    // `opp` is.
    record.black = p.side == SQ_BLACK ? p.position.own : p.position.opp;
    record.white = p.side == SQ_BLACK ? p.position.opp : p.position.own;
    record.side = static_cast<uint8_t>(p.side);
    record.game = game;
    return record;
}

// Replays the stored moves from the start position and records the position before each one,
// stopping at the first zero byte or after GAME_MOVE_BYTES moves.
std::vector<GamePosition> PositionsOf(const StoredGame& game) {
    std::vector<GamePosition> positions;
    GameReplay replay;
    StartGameReplay(&replay);
    for (int i = 0; i < GAME_MOVE_BYTES && game.moves[i] != 0; i++) {
        int side = replay.side;
        // A pass is not stored as a move, so when the side in turn cannot move, the position is
        // recorded with the opponent to move, since that side plays the next stored move.
        if (!ReplaySideCanMove(replay, side)) side = OpponentOf(side);
        positions.push_back({BitsOf(replay, side), side});
        // Each stored move must be accepted, either directly or after a pass. A larger result code
        // counts as a test failure, but the replay goes on.
        EXPECT_LE(PlayReplayMove(&replay, game.moves[i]), MOVE_AFTER_PASS);
    }
    return positions;
}

// Every square not held by either side is empty, so the count is 64 minus the occupied squares.
int Empties(const BitPosition& p) {
    return 64 - __builtin_popcountll(p.own | p.opp);
}

class TrainTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test below can solve positions and compute features
    // without building the tables itself.
    static void SetUpTestSuite() {
        SetUpSolver(16);
        BuildLineTables();
        InitPositionFeatures();
    }
};

// ---- Training-set files ----

TEST_F(TrainTest, TrainingSetsRoundTripAndDamageIsRefused) {
    // A fixed seed gives the same random game on every run, so a failure can be reproduced.
    std::mt19937 random(5);
    std::vector<TrainingRecord> records;
    for (const GamePosition& p : PositionsOf(gamedb_fixture::RandomGame(&random))) {
        // Each record gets its own game number, so a record read back in the wrong place fails the
        // byte comparison.
        TrainingRecord record = RecordOf(p, 123456789u + static_cast<uint32_t>(records.size()));
        // The score steps through the signed range from -64 upward. Record 0 gets -64 and record
        // 10 gets -54, which keeps the values inside what the reader accepts.
        record.score = static_cast<int8_t>(static_cast<int>(records.size()) % 129 - 64);
        record.kind = records.size() % 2 ? LABEL_SOLVED : LABEL_REACHED;
        record.solved_empties = static_cast<uint8_t>(Empties(p.position));
        records.push_back(record);
    }
    const std::string path = ScratchPath("set.bin");
    ASSERT_EQ(WriteTrainingSet(path, records), "");
    // The vector starts with one record so the test can check that the reader appends after what
    // is already there instead of replacing it.
    std::vector<TrainingRecord> read = {records[0]}; // the reader appends
    ASSERT_EQ(ReadTrainingSet(path, &read), "");
    ASSERT_EQ(read.size(), records.size() + 1);
    for (size_t i = 0; i < records.size(); i++)
        EXPECT_EQ(std::memcmp(&read[i + 1], &records[i], sizeof(TrainingRecord)), 0) << i;

    // The intact file bytes. Each damage below is applied to a fresh copy, so only one fault is
    // present at a time.
    const std::vector<unsigned char> good = gamedb_fixture::ReadBytes(path);
    struct Damage {
        const char* name;
        size_t offset; // byte to change (or the new length when truncating)
        int value;     // -1: truncate the file at offset
        // A fragment that the reader's message must contain. The whole message is not compared.
        const char* problem;
    };
    // Offsets from here onward fall inside the first record, not the header.
    const size_t first = TRAINING_HEADER_BYTES;
    // Header damages change the magic, version or count, or cut the file short. Record damages
    // corrupt a single field of the first record. The "header only" case cuts the file to 10
    // bytes, too short for any header, and the "short record" case drops the last byte.
    const Damage damages[] = {
        {"magic", 0, 'X', "not a training set"},
        {"version", 4, 9, "unknown training set version"},
        {"count", 8, 0xFF, "does not match"},
        {"huge count", 15, 0x40, "does not match"},
        {"short record", good.size() - 1, -1, "does not match"},
        {"header only", 10, -1, "not a training set"},
        {"both colours", first + 11, 0xFF, "both colours"},
        {"score", first + 20, 100, "score outside"},
        {"side", first + 21, 1, "bad side"},
        {"kind", first + 22, 7, "label kind"},
        {"solved empties", first + 23, 61, "more empties"},
    };
    for (const Damage& damage : damages) {
        std::vector<unsigned char> bytes = good;
        // A negative value means truncate, and the offset is then the new length.
        if (damage.value < 0)
            bytes.resize(damage.offset);
        else
            bytes[damage.offset] = static_cast<unsigned char>(damage.value);
        gamedb_fixture::WriteBytes(path, bytes);
        std::vector<TrainingRecord> out;
        const std::string problem = ReadTrainingSet(path, &out);
        EXPECT_NE(problem.find(damage.problem), std::string::npos) << damage.name << ": " << problem;
        // A refused file must add nothing to the output, not even the records read before the
        // fault.
        EXPECT_TRUE(out.empty()) << damage.name;
    }
    // Once the file is deleted, the reader must report that it cannot open it instead of failing
    // later.
    std::remove(path.c_str());
    std::vector<TrainingRecord> out;
    EXPECT_NE(ReadTrainingSet(path, &out).find("cannot open"), std::string::npos);
}

// ---- Deep solves ----

TEST_F(TrainTest, DeepSolvesAgreeWithTheSolverAndWithTheirChildren) {
    // Six games from this seed give enough positions at 12, 13 and 14 empties.
    std::mt19937 random(11);
    int checked = 0;
    for (int g = 0; g < 6; g++) {
        for (const GamePosition& p : PositionsOf(gamedb_fixture::RandomGame(&random))) {
            const int empties = Empties(p.position);
            if (empties == 12) {
                // At the solver's own depth: the same value as the solve command.
                int cells[100];
                // The mover's discs are placed as black, so black's solved score is the score from
                // the mover's side, the same sign that ExactValue uses.
                BitsToCells(p.position.own, p.position.opp, cells);
                EXPECT_EQ(ExactValue(p.position), SolveCells(cells, SQ_BLACK).score);
            }
            if (empties != 13 && empties != 14) continue;
            // Above it: the best of the children, and fail-soft bounds around the value.
            const int value = ExactValue(p.position);
            // Starts below any reachable score, so the first child always raises it.
            int best = -SCORE_LIMIT;
            // `moves &= moves - 1` clears the lowest set bit, and `__builtin_ctzll` gives that
            // bit's square. Each legal move is therefore visited once.
            for (uint64_t moves = BitMoves(p.position); moves != 0; moves &= moves - 1) {
                BitPosition child = p.position;
                ASSERT_TRUE(PlayBitMove(&child, __builtin_ctzll(moves)));
                // The child's value is from the opponent's side, so it is negated (negamax).
                // PositionsOf only records a side that can move, so at least one child exists and
                // `best` ends as a real value.
                best = std::max(best, -ExactValue(child));
            }
            EXPECT_EQ(value, best);
            // With the true value above the window (value-3, value-1), the search fails high and
            // must return at least the upper bound. The next line checks the mirror case, a window
            // above the value.
            EXPECT_GE(SolveExactly(p.position, value - 3, value - 1), value - 1);
            EXPECT_LE(SolveExactly(p.position, value + 1, value + 3), value + 1);
            checked++;
        }
    }
    // Guards against a seed that yields too few 13- or 14-empty positions, which would make the
    // child check meaningless.
    EXPECT_GE(checked, 10);
    // A finished game, and a pass into a wipe-out.
    const BitPosition stuck{0x3, uint64_t{1} << 63}; // a1 b1 against h8: nobody can move
    // Neither side can move, so the game ends: the mover has 2 discs, the opponent 1, and the 61
    // empty squares go to the winner, for 2 - 1 + 61 = 62.
    EXPECT_EQ(ExactValue(stuck), 2 - 1 + 61);
    const BitPosition pass{0x2, 0x1}; // b1 against a1: the opponent takes c1 and every disc
    EXPECT_EQ(BitMoves(pass), 0u);
    // The mover must pass, and the opponent's c1 flips b1. That leaves the mover with no discs,
    // and all 64 squares count against it.
    EXPECT_EQ(ExactValue(pass), -64);
    // Three discs against none, with the 61 empties added to the winner, gives 64.
    EXPECT_EQ(FinalScore(BitPosition{0x7, 0x0}), 64);
    // Every square except h8 is the mover's and h8 is the opponent's, so square 0 is occupied and
    // the move must be refused.
    BitPosition full{~uint64_t{0} >> 1, uint64_t{1} << 63};
    EXPECT_FALSE(PlayBitMove(&full, 0));
}

// ---- Labels ----

TEST_F(TrainTest, LabelsFollowTheGameFromItsFirstSolvedPosition) {
    std::mt19937 random(21);
    const StoredGame game = gamedb_fixture::RandomGame(&random);
    const std::vector<GamePosition> positions = PositionsOf(game);
    std::vector<TrainingRecord> records;
    LabelCounts counts;
    // Game number 77 and a solve depth of 13 empties: positions with at most 13 empties are solved
    // exactly.
    LabelGame(game, 77, 13, &records, &counts);
    ASSERT_EQ(records.size(), positions.size());
    EXPECT_EQ(counts.games, 1);
    EXPECT_EQ(counts.positions, static_cast<long long>(records.size()));
    // The index of the first position with 13 or fewer empties, which is the first one the
    // labeller solves.
    size_t first = 0;
    while (Empties(positions[first].position) > 13) first++;
    const int anchor = ExactValue(positions[first].position);
    for (size_t i = 0; i < records.size(); i++) {
        const TrainingRecord& r = records[i];
        const GamePosition& p = positions[i];
        SCOPED_TRACE(i);
        // Every produced record must pass the same field checks that the reader applies to a file.
        EXPECT_EQ(RecordProblem(r), "");
        EXPECT_EQ(r.game, 77u);
        EXPECT_EQ(r.side, p.side);
        // The mover's discs must land on the mover's colour in the record.
        EXPECT_EQ(p.side == SQ_BLACK ? r.black : r.white, p.position.own);
        if (i >= first) {
            EXPECT_EQ(r.kind, LABEL_SOLVED);
            EXPECT_EQ(r.score, ExactValue(p.position));
            EXPECT_EQ(r.solved_empties, Empties(p.position));
        } else {
            EXPECT_EQ(r.kind, LABEL_REACHED);
            // Earlier positions inherit the anchor's value, negated when the mover differs from
            // the anchor's mover. For example, an anchor of +6 for black gives -6 to a
            // white-to-move position.
            EXPECT_EQ(r.score, p.side == positions[first].side ? anchor : -anchor);
            // Reached records keep the depth their score came from, which is the anchor's empties,
            // not their own.
            EXPECT_EQ(r.solved_empties, Empties(positions[first].position));
        }
    }
    // Only the positions from the anchor onward count as solved.
    EXPECT_EQ(counts.solved, static_cast<long long>(records.size() - first));

    // A record that stops before anything can be solved is dropped; one that stops late, or at an
    // illegal move, keeps the positions up to the stop.
    struct Cut {
        // Number of stored moves left in the shortened game.
        int plies;
        // When true, an illegal move is placed right after the cut.
        bool illegal;
        // The number of records the labeller is expected to keep.
        size_t kept;
    };
    // After 30 plies the board has 34 discs and 30 empties, so nothing reaches 13 empties and the
    // game is dropped. After 52 plies 8 empties remain, and 53 records are kept: one more than the
    // 52 positions before the plies, so the position at the stop is labelled too.
    for (Cut cut : {Cut{30, false, 0}, Cut{52, false, 53}, Cut{52, true, 53}}) {
        StoredGame short_game = game;
        for (int i = cut.plies; i < GAME_MOVE_BYTES; i++) short_game.moves[i] = 0;
        // The first move's square is occupied by then, so the repeated move is illegal and must
        // behave like a plain cut.
        if (cut.illegal) short_game.moves[cut.plies] = short_game.moves[0];
        std::vector<TrainingRecord> kept;
        LabelCounts short_counts;
        LabelGame(short_game, 1, 13, &kept, &short_counts);
        EXPECT_EQ(kept.size(), cut.kept) << cut.plies;
        // The drop counter rises only for the game that kept nothing.
        EXPECT_EQ(short_counts.dropped, cut.kept == 0 ? 1 : 0);
    }
}

// ---- Features and stages ----

TEST_F(TrainTest, FeaturesReadTheTablesTheEngineReads) {
    const std::vector<StoredStage> stages = test_stages::RandomStages({30}, 8);
    const std::string path = test_stages::WriteTemporaryFile("features", stages);
    // Loads the random tables into the engine's global weights. The temporary file is deleted
    // right after, because only the loaded copy is used.
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    std::remove(path.c_str());
    std::mt19937 random(9);
    const StageWeights& weights = pattern_weights.stage_weights[30];
    int checked = 0;
    for (const GamePosition& p : PositionsOf(gamedb_fixture::RandomGame(&random))) {
        const TrainingRecord record = RecordOf(p);
        // Only positions that the engine's stage map sends to stage 30 can be checked against that
        // stage's tables.
        if (pattern_weights.stage_map[RecordPlacedCount(record)] != 30) continue;
        PositionFeatures features;
        ComputePositionFeatures(p.position.own, p.position.opp, &features);
        // The base value depends on the parity of the placed count, so it differs between odd and
        // even counts.
        int sum = RecordPlacedCount(record) % 2 ? weights.base_odd : weights.base_even;
        for (int k = 0; k < PATTERN_INSTANCE_COUNT; k++) {
            const int table = InstanceTable(k);
            // Symmetric configurations share an entry: the canonical index is the smaller of the
            // index and its symmetric twin.
            EXPECT_EQ(features.canonical[k],
                      std::min(features.index[k], SymmetricIndex(table, features.index[k])));
            sum += weights.tables[table][features.canonical[k]];
        }
        // Table entries are in 1/128 of a disc. An integer sum divided by 128 is exact in a
        // double, so equality holds.
        EXPECT_EQ(EvaluateRecord(record), sum / 128.0);
        checked++;
    }
    // At least two positions of the game must fall in stage 30, or the comparison above proves
    // little.
    EXPECT_GE(checked, 2);
}

TEST_F(TrainTest, TheStagePlanIsTheEnginesStageMap) {
    StagePlan plan;
    ASSERT_EQ(BuildStagePlan({10, 14, 20}, &plan), "");
    struct Expected {
        int placed;
        std::vector<StageShare> shares;
    };
    // Counts between listed stages are split between the two neighbouring sets. At 16 the weights
    // are (20-16)/6 = 4/6 for stage 14's set and 2/6 for stage 20's. At 58 they are (60-58)/40 =
    // 2/40 for stage 20's set and 38/40 for the final set. The cases 11, 12 and 59 show that the
    // split follows the engine's stage map, not a plain straight blend.
    const Expected cases[] = {
        {0, {{0, 1.0}}},
        {10, {{0, 1.0}}},
        {11, {{0, 0.5}, {1, 0.5}}},
        {12, {{0, 0.5}, {1, 0.5}}},
        {13, {{1, 1.0}}},
        {16, {{1, 4.0 / 6}, {2, 2.0 / 6}}},
        {19, {{2, 1.0}}},
        {58, {{2, 2.0 / 40}, {FINAL_SET, 38.0 / 40}}},
        {59, {{FINAL_SET, 1.0}}},
    };
    for (const Expected& c : cases) {
        // The number of shares is checked first, so the loop below never reads past the plan's
        // list.
        ASSERT_EQ(plan.shares[c.placed].size(), c.shares.size()) << c.placed;
        for (size_t i = 0; i < c.shares.size(); i++) {
            EXPECT_EQ(plan.shares[c.placed][i].set, c.shares[i].set) << c.placed;
            EXPECT_DOUBLE_EQ(plan.shares[c.placed][i].weight, c.shares[i].weight) << c.placed;
        }
    }
    // Stage 60's set: the 4-square diagonal all black is worth four sixths of a disc.
    EXPECT_EQ(plan.final_entries[PatternTableOffset(8)], 85);

    std::vector<int> stages;
    // 2, 6, …, 58 is (58-2)/4 + 1 = 15 stages.
    EXPECT_TRUE(ParseStageList("2:58:4", &stages));
    EXPECT_EQ(stages.size(), 15u);
    EXPECT_EQ(stages.back(), 58);
    // A second parse replaces the earlier list; it does not add to it.
    EXPECT_TRUE(ParseStageList("0,7,59", &stages));
    EXPECT_EQ(stages, (std::vector<int>{0, 7, 59}));
    // In order, these are refused: empty, duplicate, descending, out of range, negative, range
    // without step, zero step, reversed range, non-number, trailing comma.
    for (const char* bad : {"", "7,7", "9,3", "60", "-1", "2:58", "2:58:0", "58:2:4", "3,x", "5,"})
        EXPECT_FALSE(ParseStageList(bad, &stages)) << bad;
    // A plan needs at least one listed stage.
    EXPECT_NE(BuildStagePlan({}, &plan), "");
}

// ---- The fit ----

// Positions of random games from placed_count 14 to 46, labelled with a known evaluation (random
// diagonal tables) to the fraction of a disc.
struct KnownEvaluation {
    // Plan over stages 20 and 40, shared by the fit and the prediction checks.
    StagePlan plan;
    // Samples whose labels and targets are the known evaluation itself.
    FitData training;
};

// Builds the truth file, loads it into the engine, and labels positions with the engine's own
// evaluation, so the fit has an exact answer to recover.
void MakeKnownEvaluation(KnownEvaluation* known) {
    ASSERT_EQ(BuildStagePlan({20, 40}, &known->plan), "");
    std::vector<StoredStage> truth = test_stages::RandomStages({20, 40}, 4);
    // Entries outside tables 5 through 8 are zeroed, so only those tables carry the random truth.
    for (StoredStage& stage : truth)
        for (int e = 0; e < WEIGHT_BLOCK_ENTRIES; e++)
            if (e < PatternTableOffset(5) || e >= PatternTableOffset(9)) stage.entries[e] = 0;
    const std::string path = test_stages::WriteTemporaryFile("truth", truth);
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    std::remove(path.c_str());
    std::mt19937 random(17);
    std::vector<TrainingRecord> records;
    std::vector<double> values;
    // Games are taken whole, so the count may end a little above 5000.
    while (records.size() < 5000) {
        for (const GamePosition& p : PositionsOf(gamedb_fixture::RandomGame(&random))) {
            const TrainingRecord record = RecordOf(p);
            const int placed = RecordPlacedCount(record);
            // Only placed counts 14 to 46 are kept, the band the fit is then tested on.
            if (placed < 14 || placed > 46) continue;
            records.push_back(record);
            values.push_back(EvaluateRecord(record));
        }
    }
    BuildFitData(records, RecordGames::TRAINING, known->plan, &known->training); // game 0: none is held out
    // The labels are the exact evaluations (a record holds whole discs only).
    ASSERT_EQ(known->training.count, records.size());
    for (size_t i = 0; i < records.size(); i++)
        known->training.label[i] = known->training.target[i] = static_cast<float>(values[i]);
}

TEST_F(TrainTest, TheFitRecoversAKnownEvaluationAndTheFileKeepsIt) {
    KnownEvaluation known;
    MakeKnownEvaluation(&known);
    FitSettings settings;
    settings.lambda = 1e-2;
    // No smoothing term, so only lambda regularises the fit.
    settings.smooth = 0;
    settings.max_iterations = 100;
    settings.threads = 3;
    // Progress output goes to /dev/null to keep the test log quiet.
    FILE* quiet = std::fopen("/dev/null", "w");
    const FitResult fit = FitCoefficients(known.training, known.plan, settings, quiet);
    std::fclose(quiet);
    // The positions are fewer than the entries, so the fit can match every one of them.
    double error = 0;
    for (size_t i = 0; i < known.training.count; i++)
        error +=
            std::fabs(PredictSample(known.training, i, known.plan, fit.values) - known.training.label[i]);
    error /= known.training.count;
    // A mean absolute error under 0.05 disc means the fit reproduced the known evaluation closely.
    EXPECT_LT(error, 0.05);
    // Written and loaded, the engine evaluates what the fit predicts, up to the rounding to 1/128.
    std::vector<int> clipped;
    const std::vector<StoredStage> stored = ToStoredStages(fit, known.plan, &clipped);
    // The truth tables fit within the writer's bound, so neither set needs clipping.
    EXPECT_EQ(clipped, (std::vector<int>{0, 0}));
    const std::string path = test_stages::WriteTemporaryFile("fitted", stored);
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    std::remove(path.c_str());
    // The same seed replays the first training game. RecordOf gives game number 9, so BuildFitData
    // with VALIDATION keeps the record, which the count check confirms.
    std::mt19937 random(17);
    int compared = 0;
    for (const GamePosition& p : PositionsOf(gamedb_fixture::RandomGame(&random))) {
        const TrainingRecord record = RecordOf(p, 9);
        const int placed = RecordPlacedCount(record);
        if (placed < 14 || placed > 46) continue;
        FitData one;
        BuildFitData({record}, RecordGames::VALIDATION, known.plan, &one);
        ASSERT_EQ(one.count, 1u);
        // The 0.4 disc tolerance covers the rounding of every entry to 1/128 when the file is
        // written.
        EXPECT_NEAR(EvaluateRecord(record), PredictSample(one, 0, known.plan, fit.values), 0.4) << placed;
        compared++;
    }
    EXPECT_GT(compared, 20);
}

TEST_F(TrainTest, FittedSetsAreClippedIntoTheWritersBound) {
    StagePlan plan;
    ASSERT_EQ(BuildStagePlan({10, 30}, &plan), "");
    FitResult fit;
    // One block of SET_VARIABLES values for each of the two listed stages.
    fit.values.assign(2 * SET_VARIABLES, 0.0);
    std::mt19937 random(3);
    // Entries of up to ±40 discs lie far outside the writer's bound, so every set must be clipped.
    std::uniform_real_distribution<double> wide(-40.0, 40.0);
    for (double& value : fit.values) value = wide(random);
    // The fit's base value of 3.0 is expected in the stored first set as 4 * 384, untouched by
    // clipping.
    fit.values[BASE_VARIABLE] = 3.0;
    std::vector<int> clipped;
    const std::vector<StoredStage> stored = ToStoredStages(fit, plan, &clipped);
    EXPECT_EQ(CheckStoredStages(stored), "");
    for (size_t s = 0; s < stored.size(); s++) {
        // Every set needed clipping, given the wide random values.
        EXPECT_GT(clipped[s], 0);
        EXPECT_LE(EvaluationBound(stored[s]), MAX_EVALUATION_BOUND);
        EXPECT_GT(EvaluationBound(stored[s]), MAX_EVALUATION_BOUND - 200); // no more clipping than needed
    }
    EXPECT_EQ(stored[0].base_value, 4 * 384);
}

TEST_F(TrainTest, AnInterruptedFitResumesWhereItStopped) {
    KnownEvaluation known;
    MakeKnownEvaluation(&known);
    FitSettings settings;
    // Clip rounds are turned off, so the iteration count alone decides the result and the runs can
    // be compared exactly.
    settings.threads = 2;
    settings.max_iterations = 12;
    settings.clip_rounds = 0;
    FILE* quiet = std::fopen("/dev/null", "w");
    const FitResult straight = FitCoefficients(known.training, known.plan, settings, quiet);
    // A checkpoint is written every 4 iterations. The stopped run therefore saves its state at
    // iteration 8.
    settings.checkpoint = ScratchPath("fit.checkpoint");
    settings.checkpoint_every = 4;
    settings.max_iterations = 8;
    const FitResult stopped = FitCoefficients(known.training, known.plan, settings, quiet);
    EXPECT_EQ(stopped.iterations, 8);
    settings.max_iterations = 12;
    // Resuming from iteration 8 to 12 must give bit-for-bit the same values as the straight
    // 12-iteration run.
    const FitResult resumed = FitCoefficients(known.training, known.plan, settings, quiet);
    EXPECT_EQ(resumed.iterations, 12);
    EXPECT_EQ(resumed.values, straight.values);
    // A checkpoint of other settings is not taken up.
    settings.lambda *= 2;
    settings.max_iterations = 2;
    // With lambda changed, the checkpoint from iteration 8 is ignored. Only 2 iterations run, and
    // resuming would have reported at least 8.
    EXPECT_EQ(FitCoefficients(known.training, known.plan, settings, quiet).iterations, 2);
    std::fclose(quiet);
    std::remove(settings.checkpoint.c_str());
}

// ---- Matches ----

TEST_F(TrainTest, OpeningsAreCountedOncePerSymmetryClass) {
    using gamedb_fixture::GameOf;
    // e6f4 is f5d6 reflected in the a1-h8 diagonal; f5f6 is another class.
    const std::vector<StoredGame> games = {GameOf("f5d6c3"), GameOf("e6f4"), GameOf("f5d6"), GameOf("f5f6"),
                                           GameOf("f5")};
    // Openings of 2 plies, at most 10 of them. e6f4, f5d6 and the prefix of f5d6c3 fall in one
    // class (3 games), and f5f6 forms the other (1). The game "f5" is shorter than 2 plies and is
    // not counted.
    const std::vector<MatchOpening> openings = MostPlayedOpenings(games, 2, 10);
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].games, 3);
    EXPECT_EQ(openings[1].games, 1);
    EXPECT_EQ(openings[0].side, SQ_BLACK);
    // The 4 starting discs plus one disc for each of the 2 plies give 6.
    EXPECT_EQ(__builtin_popcountll(openings[0].black | openings[0].white), 6);
    // The third argument caps how many openings are returned.
    EXPECT_EQ(MostPlayedOpenings(games, 2, 1).size(), 1u);
}

TEST_F(TrainTest, APlayerAgainstItselfMirrorsItsResultWithTheColoursExchanged) {
    const std::string path = test_stages::WriteTemporaryFile("player", BootstrapStages());
    const std::vector<MatchOpening> openings =
        MostPlayedOpenings({gamedb_fixture::GameOf("f5d6c3d3c4")}, 5, 1);
    ASSERT_EQ(openings.size(), 1u);
    // The plain search at depth 2, and level 2 through the engine's interface.
    PlayerSpec searcher;
    searcher.coeffs = path;
    searcher.depth = 2;
    PlayerSpec level = searcher;
    // The same file played through the engine's level interface, which needs the data folder.
    level.level = 2;
    level.data_folder = DataFolder();
    for (const PlayerSpec& player : {searcher, level}) {
        SCOPED_TRACE(player.level);
        MatchResult result;
        FILE* quiet = std::fopen("/dev/null", "w");
        // Two games from the one opening, with the colours swapped between them.
        ASSERT_TRUE(PlayMatch(player, player, openings, 2, quiet, &result));
        std::fclose(quiet);
        ASSERT_EQ(result.games, 2);
        // A deterministic player against itself scores the same game from each colour, so the
        // margins are opposite and the total is zero.
        EXPECT_EQ(result.margins[0], -result.margins[1]);
        EXPECT_EQ(result.margin, 0);
        EXPECT_EQ(result.first_wins, result.first_losses);
    }
    std::remove(path.c_str());
}

TEST_F(TrainTest, TheLevelMenuMapsToTheEnginesSettings) {
    SearchLevel setting{};
    ASSERT_TRUE(LevelSetting(1, &setting));
    EXPECT_EQ(
        std::make_tuple(setting.midgame_depth, setting.exact_empties, setting.wld_empties, +setting.use_book),
        std::make_tuple(1, 1, 1, 0));
    ASSERT_TRUE(LevelSetting(5, &setting)); // the default
    EXPECT_EQ(
        std::make_tuple(setting.midgame_depth, setting.exact_empties, setting.wld_empties, +setting.use_book),
        std::make_tuple(4, 12, 12, 1));
    SearchLevel ten{}, eleven{};
    ASSERT_TRUE(LevelSetting(10, &ten));
    ASSERT_TRUE(LevelSetting(11, &eleven));
    // Levels 10 and 11 share their search depths; other fields are not compared.
    EXPECT_EQ(std::make_tuple(ten.midgame_depth, ten.exact_empties, ten.wld_empties),
              std::make_tuple(eleven.midgame_depth, eleven.exact_empties, eleven.wld_empties));
    ASSERT_TRUE(LevelSetting(13, &setting));
    EXPECT_EQ(std::make_tuple(setting.midgame_depth, setting.exact_empties, setting.wld_empties),
              std::make_tuple(24, 26, 28));
    // Valid levels run from 1 to 13, and anything outside that range is refused.
    EXPECT_FALSE(LevelSetting(0, &setting));
    EXPECT_FALSE(LevelSetting(14, &setting));
}

// ---- The commands end to end ----

std::vector<char*> Arguments(std::vector<std::string>& words) {
    // The pointers point into `words`, so the caller's strings must outlive `argv`. `&word[0]`
    // gives a writable char*, as main-style functions expect.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    return argv;
}

int RunCommand(int (*main)(int, char**, FILE*, FILE*), std::vector<std::string> words,
               std::string* output = nullptr) {
    // `words` is taken by value, so the strings behind `argv` live until the call returns.
    std::vector<char*> argv = Arguments(words);
    const std::string out_path = ScratchPath("out.txt");
    FILE* out = std::fopen(out_path.c_str(), "w");
    FILE* err = std::fopen("/dev/null", "w");
    // The command writes to a scratch file, which is read back only when the caller wants the
    // text. Its error stream is discarded.
    const int status = main(static_cast<int>(argv.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    if (output != nullptr) {
        const std::vector<unsigned char> bytes = gamedb_fixture::ReadBytes(out_path);
        output->assign(bytes.begin(), bytes.end());
    }
    std::remove(out_path.c_str());
    return status;
}

int LabelMain(int argc, char** argv, FILE*, FILE* err) {
    // LabellingMain has no output stream, so this adapter drops `out` to fit RunCommand's
    // signature.
    return LabellingMain(argc, argv, err);
}

TEST_F(TrainTest, EveryCommandRunsOnAFewGames) {
    std::mt19937 random(31);
    std::vector<StoredGame> games;
    // Twelve random games, split 7 and 5 into two collection files tagged 2001 and 2002.
    for (int g = 0; g < 12; g++) games.push_back(gamedb_fixture::RandomGame(&random));
    const std::string folder = ScratchPath("games");
    ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
    gamedb_fixture::WriteGames(folder + "/WTH_2001.wtb", {games.begin(), games.begin() + 7}, 2001);
    gamedb_fixture::WriteGames(folder + "/WTH_2002.wtb", {games.begin() + 7, games.end()}, 2002);
    const std::string set = ScratchPath("set.bin"), work = ScratchPath("set.work");
    // 1. Labels by two workers in chunks of five games; a second run finds every chunk done.
    const std::vector<std::string> label = {"make-training-set",
                                            "--solve-empties",
                                            "13",
                                            "--workers",
                                            "2",
                                            "--chunk",
                                            "5",
                                            "--work",
                                            work,
                                            set,
                                            folder};
    // Twelve games in chunks of five make three chunks, shared between the two workers.
    ASSERT_EQ(RunCommand(LabelMain, label), 0);
    std::vector<TrainingRecord> records;
    ASSERT_EQ(ReadTrainingSet(set, &records), "");
    const std::vector<unsigned char> first = gamedb_fixture::ReadBytes(set);
    std::vector<TrainingRecord> expected;
    LabelCounts counts;
    // Labelling every game in order, numbered by its index across both files, must match the
    // command's output record for record, whatever the worker count or chunking.
    for (size_t g = 0; g < games.size(); g++)
        LabelGame(games[g], static_cast<uint32_t>(g), 13, &expected, &counts);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); i++)
        ASSERT_EQ(std::memcmp(&records[i], &expected[i], sizeof(TrainingRecord)), 0) << i;
    std::remove(set.c_str());
    ASSERT_EQ(RunCommand(LabelMain, label), 0);
    // The second run must produce a byte-identical file.
    EXPECT_EQ(gamedb_fixture::ReadBytes(set), first);
    // The work folder belongs to its settings.
    std::vector<std::string> other = label;
    // Changes the value after --solve-empties to 12. The work folder was made with 13, so the
    // command fails with status 1.
    other[2] = "12";
    EXPECT_EQ(RunCommand(LabelMain, other), 1);
    // A training-set path with no games folder is a usage error, status 2.
    EXPECT_EQ(RunCommand(LabelMain, {"make-training-set", set}), 2);
    // 2. A fit, and the error of the fitted and the bootstrap files on the held-out games.
    const std::string coeffs = ScratchPath("coeffs.bin");
    const std::string bootstrap = test_stages::WriteTemporaryFile("bootstrap", BootstrapStages());
    std::string output;
    ASSERT_EQ(RunCommand(TrainMain,
                         {"train-coeffs", "--stages", "20,40", "--iterations", "5", "--threads", "2",
                          "--compare", bootstrap, coeffs, set},
                         &output),
              0);
    EXPECT_NE(output.find("wrote " + coeffs), std::string::npos) << output;
    // The error table must include its "all" row.
    EXPECT_NE(output.find("  all  "), std::string::npos) << output;
    ASSERT_EQ(RunCommand(CoeffsErrorMain, {"coeffs-error", set, coeffs, bootstrap}, &output), 0);
    // The error table's header names each coefficient file by its base name.
    EXPECT_NE(output.find("stage  positions  " + coeffs.substr(coeffs.find_last_of('/') + 1)),
              std::string::npos)
        << output;
    // A descending stage list is a usage error (status 2).
    EXPECT_EQ(RunCommand(TrainMain, {"train-coeffs", "--stages", "9,3", coeffs, set}), 2);
    // A game file is not a training set, so reading fails with status 1.
    EXPECT_EQ(RunCommand(TrainMain, {"train-coeffs", coeffs, folder + "/WTH_2001.wtb"}), 1);
    // 3. A match of the two files from the one most played opening.
    ASSERT_EQ(RunCommand(MatchMain,
                         {"engine-match", "--depth", "1", "--plies", "4", "--openings", "1", "--workers", "1",
                          "--games", folder, coeffs, bootstrap + ":2"},
                         &output),
              0);
    // The ":2" suffix on the second file is expected to appear as "at depth 2" in the report, and
    // one opening gives 2 games.
    EXPECT_NE(output.find("2 games: A won"), std::string::npos) << output;
    EXPECT_NE(output.find("at depth 2"), std::string::npos) << output;
    EXPECT_NE(output.find("Score of A: "), std::string::npos) << output;
    // Without the options given above, the command reports usage (status 2).
    EXPECT_EQ(RunCommand(MatchMain, {"engine-match", coeffs, bootstrap}), 2);
    // Levels through the engine's interface, with the source tree's data files or none.
    ASSERT_EQ(RunCommand(MatchMain,
                         {"engine-match", "--plies", "4", "--openings", "1", "--workers", "1", "--data",
                          DataFolder(), "--games", folder, coeffs + ":L1", bootstrap + ":L2"},
                         &output),
              0);
    EXPECT_NE(output.find("at level 1"), std::string::npos) << output;
    EXPECT_NE(output.find("2 games: A won"), std::string::npos) << output;
    // A games folder given as the data folder cannot start the level player, so the command fails
    // with status 1.
    EXPECT_EQ(RunCommand(MatchMain,
                         {"engine-match", "--data", folder, "--games", folder, coeffs + ":L1", bootstrap}),
              1);
    ASSERT_EQ(system(("rm -rf " + folder + " " + work).c_str()), 0);
    for (const std::string& path : {set, coeffs, bootstrap}) std::remove(path.c_str());
}

} // namespace
