// The search statistics: positions sampled from games, measurement lines, the cells computed from
// differences, one measurement against the exact solver, and a small run that stops and goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/score.h"
#include "othello/engine/search/cut_plan.h"
#include "tests/temp_folder.h"
#include "tools/othello/search_stats/measure_run.h"
#include "tools/othello/search_stats/search_stats.h"

namespace {

// A game of random legal moves from the start, to its end (passes included) or to max_moves.
StoredGame RandomGame(std::mt19937* random, int max_moves = 60) {
    // Finds the legal moves by trying all 64 squares on a copy whose side is set to the mover,
    // then picks one from the mt19937. The result is stored as the game's move byte. Plies after
    // max_moves stay zero, which is where SamplePositions stops.
    StoredGame game{};
    GameReplay replay;
    StartGameReplay(&replay);
    for (int ply = 0; ply < max_moves && !ReplayGameOver(replay); ply++) {
        const int mover = ReplaySideCanMove(replay, replay.side) ? replay.side : OpponentOf(replay.side);
        std::vector<int> legal;
        for (int r = 1; r <= 8; r++)
            for (int c = 1; c <= 8; c++) {
                GameReplay copy = replay;
                copy.side = mover;
                if (PlayReplayMove(&copy, SquareOf(r, c)) == MOVE_PLAYED) legal.push_back(SquareOf(r, c));
            }
        const int square = legal[(*random)() % legal.size()];
        EXPECT_LE(PlayReplayMove(&replay, square), MOVE_AFTER_PASS);
        game.moves[ply] = static_cast<uint8_t>(square);
    }
    return game;
}

// Rebuilds a replay from a 64-character square string, the inverse of SquaresOf, so the test can
// ask whether the recorded side can move. The other fields come from StartGameReplay.
GameReplay ReplayOf(const char* squares, int side) {
    GameReplay replay;
    StartGameReplay(&replay);
    for (int k = 0; k < 64; k++)
        replay.cells[SquareOf(k / 8 + 1, k % 8 + 1)] = squares[k] == 'X'   ? SQ_BLACK
                                                       : squares[k] == 'O' ? SQ_WHITE
                                                                           : SQ_EMPTY;
    replay.side = side;
    return replay;
}

std::string CoefficientFile() {
    // Requires the SOURCE_DIR environment variable, and points at the same coefficient file as the
    // RunSettings default.
    return std::string(std::getenv("SOURCE_DIR")) + "/data/coeffs2.bin";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

PositionMeasurement Measured(int stage, std::vector<int> values, int exact = 99) {
    PositionMeasurement m;
    m.position.stage = stage;
    m.position.side = SQ_BLACK;
    m.depth = static_cast<int>(values.size());
    for (int d = 1; d <= m.depth; d++) m.values[d] = values[d - 1] * SCORE_UNIT;
    if (exact != 99) {
        m.has_exact = 1;
        m.exact = exact;
    }
    return m;
}

} // namespace

TEST(SearchStatsTest, SamplesAreThePositionsOfGamesThatReplay) {
    std::mt19937 random(4);
    std::vector<StoredGame> games;
    for (int i = 0; i < 6; i++) games.push_back(RandomGame(&random, i == 3 ? 20 : 60));
    games[4].moves[10] = 44; // d4 is always taken: the game is left out
    SampleOptions options;
    options.game_step = 1;
    const std::vector<SamplePosition> all = SamplePositions(games, options);
    // Positions must come game by game with stages consecutive from 0, a recorded side that can
    // move, and stage + 4 discs on the board.
    int last_game = -1, next_stage = 0;
    for (const SamplePosition& p : all) {
        EXPECT_NE(p.game, 4);
        if (p.game != last_game) {
            last_game = p.game;
            next_stage = 0;
        }
        EXPECT_EQ(p.stage, next_stage++) << p.game;
        const GameReplay replay = ReplayOf(p.squares, p.side);
        EXPECT_TRUE(ReplaySideCanMove(replay, p.side)) << p.game << " stage " << p.stage;
        int discs = 0;
        for (int k = 0; k < 64; k++) discs += p.squares[k] != '-';
        EXPECT_EQ(discs, p.stage + 4);
    }
    // The short game gives its 21 positions (the last one unfinished); the others stop before the end.
    int short_game = 0;
    // Game 3 stops after 20 moves, so it gives stages 0 to 20, which is 21 positions.
    for (const SamplePosition& p : all) short_game += p.game == 3;
    EXPECT_EQ(short_game, 21);

    // Offset 1 and step 2 pick games 1, 3 and 5. Stages 10-12 give three positions each, 9 in all;
    // game 3 still reaches stage 12.
    options.game_step = 2;
    options.game_offset = 1;
    options.first_stage = 10;
    options.last_stage = 12;
    const std::vector<SamplePosition> some = SamplePositions(games, options);
    ASSERT_EQ(some.size(), 9u);
    EXPECT_EQ(some[0].game, 1);
    EXPECT_EQ(some[0].stage, 10);
    EXPECT_EQ(some[8].game, 5);
    EXPECT_EQ(some[8].stage, 12);
}

TEST(SearchStatsTest, MeasurementLinesReadBackAndCutLinesDoNot) {
    PositionMeasurement m = Measured(40, {3, -2, 5, 1});
    m.position.game = 1234;
    m.position.side = SQ_WHITE;
    std::string squares(64, '-');
    squares.replace(27, 2, "OX");
    squares.replace(35, 2, "XO");
    std::snprintf(m.position.squares, sizeof m.position.squares, "%s", squares.c_str());
    m.has_exact = 1;
    m.exact = -6;
    m.seconds = 1.25;
    const std::string line = MeasurementLine(m);
    PositionMeasurement back;
    ASSERT_TRUE(ParseMeasurementLine(line, &back)) << line;
    EXPECT_EQ(MeasurementLine(back), line);
    EXPECT_EQ(back.position.side, SQ_WHITE);
    EXPECT_EQ(back.values[3], 5 * SCORE_UNIT);
    EXPECT_EQ(back.exact, -6);
    // Every proper prefix must fail because the trailing "." is required. This is what lets a
    // stopped run's half-written last line be ignored.
    for (size_t length = 0; length < line.size(); length++)
        EXPECT_FALSE(ParseMeasurementLine(line.substr(0, length), &back)) << length;
    const std::string bad[] = {
        "1 40 X " + squares + " 1 0 - 0.1 .",   // side
        "1 40 B " + squares + " 0 - 0.1 .",     // no iteration
        "1 40 B " + squares + " 1 0 65 0.1 .",  // exact result out of range
        "1 61 B " + squares + " 1 0 - 0.1 .",   // stage
        "1 40 B " + squares + "Q 1 0 - 0.1 .",  // squares
        "1 40 B " + squares + " 2 0 - 0.1 .",   // one value short
        "1 40 B " + squares + " 1 0 - 0.1 . 7", // more after the end
    };
    for (const std::string& text : bad) EXPECT_FALSE(ParseMeasurementLine(text, &back)) << text;
    EXPECT_TRUE(ParseMeasurementLine("1 40 B " + squares + " 1 0 - 0.1 .", &back));
}

TEST(SearchStatsTest, CellsPoolDifferencesAndLeaveTheGivenCellsOut) {
    // Only shallow depths 1 and 2 have deep depths. Depth 1 is compared with depth 3, and depth 2
    // with depths 4 and 6.
    std::vector<std::vector<int>> deep(9);
    deep[1] = {3};
    deep[2] = {4, 6};
    CellOptions options;
    options.cut_window = 1;
    options.min_samples = 2;
    const std::vector<PositionMeasurement> measurements = {
        Measured(10, {2, 0, 0, 0, 0, 0}),    // s 1: 2; s 2: 0 and 0
        Measured(11, {4, 1, 0, 0, 0, -1}),   // s 1: 4; s 2: 1 and 2
        Measured(0, {5, 0, 0, 0}),           // s 1 at stage 0 is a given cell: left out
        Measured(1, {5, 0, 0, 0}),           // with stage 0's, the cell of stage 1
        Measured(40, {3, 0, 1, 1}, 1),       // endgame s 1: 2, s 2: -1; cut s 2 needs depth 6
        Measured(40, {5, 2, 1, 1}, 1),       // endgame s 1: 4, s 2: 1
        Measured(36, {1, 1, 1, 1}, 0),       // a given endgame row: left out
        Measured(56, {2, 2, 2, 1}),          // four empties: depth 4 reached the end
        Measured(50, {1, 3, 0, 0, 0, 0, 0}), // stages 48-60 pool: s 2 gives 3 and 3
    };
    const std::string text = MeasuredCellsText(measurements, options, deep, "# head\n");
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> cells;
    while (std::getline(lines, line)) cells.push_back(line.substr(0, line.find("  #")));
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0], "# head");
    auto has = [&](const std::string& cell) {
        for (const std::string& c : cells)
            if (c == cell) return true;
        return false;
    };
    // Stage 9-11 pooling takes 2 from stage 10 and 4 from stage 11. The mean is 3 and the sigma is
    // sqrt((20 - 18) / 1) = 1.414.
    EXPECT_TRUE(has("cut 10 1 3.000 0 1.414 0"));  // stages 9-11
    EXPECT_TRUE(has("cut 11 1 3.000 0 1.414 0"));  // stages 10-12
    // The mean of 0, 0, 1, 2 is 0.75. The sample variance is (5 - 2.25) / 3 = 0.917, giving sigma
    // 0.957.
    EXPECT_TRUE(has("cut 11 2 0.750 0 0.957 0"));  // 0, 0, 1, 2
    EXPECT_TRUE(has("cut 12 2 1.500 0 0.707 0"));  // stages 11-13: 1, 2
    EXPECT_FALSE(has("cut 13 1 3.000 0 1.414 0")); // stage 12-14: nothing there
    EXPECT_FALSE(text.find("cut 0 1 ") != std::string::npos);
    // Stage 0's cell is given and so not written, yet stage 0's difference of 5 still joins stage
    // 1's 5 in the stage 1 cell: mean 5, sigma 0.
    EXPECT_TRUE(has("cut 1 1 5.000 0 0.000 0")); // stages 0-2
    // 48-60: s 2 from stage 56 (1 at the end, both deep depths) and stage 50 (3 - 0, twice).
    for (int stage = 48; stage <= 60; stage++)
        EXPECT_TRUE(has("cut " + std::to_string(stage) + " 2 2.000 0 1.155 0"));
    EXPECT_FALSE(text.find("cut 50 1 ") != std::string::npos); // given
    // Stage 40 lies between the known endgame rows. For s 1 the differences 2 and 4 give mean 3;
    // for s 2 the differences -1 and 1 give mean 0; both have sigma 1.414.
    EXPECT_TRUE(has("endgame 40 1 3.000 1.414"));
    EXPECT_TRUE(has("endgame 40 2 0.000 1.414"));
    EXPECT_FALSE(text.find("endgame 36 ") != std::string::npos);
}

TEST(SearchStatsTest, TheLastIterationOfAnEndgameIsTheExactResult) {
    // Stages 50-53 have 10 to 7 empties, below depth 14. The depth clamps to the empties, and the
    // last full-width iteration must equal the exact result times SCORE_UNIT.
    SetUpMeasuring(CoefficientFile().c_str(), 16);
    std::mt19937 random(9);
    SampleOptions sample;
    sample.game_step = 1;
    sample.first_stage = 50; // ten empties: at full width the tenth iteration is exact
    sample.last_stage = 53;
    std::vector<StoredGame> games;
    for (int i = 0; i < 3; i++) games.push_back(RandomGame(&random));
    const std::vector<SamplePosition> positions = SamplePositions(games, sample);
    ASSERT_GE(positions.size(), 4u);
    MeasureOptions options;
    options.depth = 14;
    options.exact_first = 50;
    options.exact_last = 53;
    std::vector<PositionMeasurement> first;
    for (const SamplePosition& p : positions) {
        const PositionMeasurement m = MeasurePosition(p, options);
        EXPECT_EQ(m.depth, 60 - p.stage);
        ASSERT_TRUE(m.has_exact);
        EXPECT_EQ(m.values[m.depth], m.exact * SCORE_UNIT) << p.squares;
        first.push_back(m);
    }
    // Checks that the tries zeroed for full width were put back after measuring.
    EXPECT_EQ(cut_plans[10].tries, 2); // the plans set aside come back
    // Each measurement starts afresh: the same again in the other order.
    for (size_t i = positions.size(); i-- > 0;) {
        const PositionMeasurement m = MeasurePosition(positions[i], options);
        for (int d = 1; d <= m.depth; d++) EXPECT_EQ(m.values[d], first[i].values[d]) << i << " depth " << d;
    }
}

TEST(SearchStatsTest, RunGoesOnWhereItStopped) {
    const std::string folder = MakeTempFolder("search-stats-run");
    ASSERT_FALSE(folder.empty());
    const std::string games_folder = folder + "/games";
    ASSERT_EQ(mkdir(games_folder.c_str(), 0777), 0);
    std::mt19937 random(21);
    std::vector<StoredGame> games;
    for (int i = 0; i < 3; i++) games.push_back(RandomGame(&random));
    DatabaseHeader header{20, 20, 1, 1, 0, 0, 2000, 0};
    ASSERT_EQ(WriteGameFileData((games_folder + "/WTH_2000.wtb").c_str(), header, games), DB_OK);

    RunSettings settings;
    settings.wthor = games_folder;
    settings.run = folder + "/run";
    settings.cells = folder + "/cells.txt";
    settings.coeffs = CoefficientFile();
    settings.sample.game_step = 1;
    settings.sample.first_stage = 44;
    settings.sample.last_stage = 47;
    settings.measure.depth = 3;
    settings.measure.exact_first = 46;
    settings.measure.exact_last = 47;
    settings.cell.cut_window = 0;
    settings.cell.min_samples = 2;
    settings.jobs = 2;
    settings.hash_bits = 16;
    ASSERT_EQ(RunMeasurement(settings), 0);
    const std::string cells = ReadFile(settings.cells);
    // Three games at stages 44-47 give 12 positions, and the cells file reports that all of them
    // were measured.
    EXPECT_NE(cells.find("12 of 12 measured"), std::string::npos) << cells;
    EXPECT_NE(cells.find("\ncut 44 1 "), std::string::npos) << cells;
    EXPECT_NE(cells.find("\nendgame 47 1 "), std::string::npos) << cells;

    // A stopped run: a worker's last line lost and another cut off half-way.
    const std::string worker0 = settings.run + "/worker-0.txt";
    const std::string worker1 = settings.run + "/worker-1.txt";
    std::string lines0 = ReadFile(worker0);
    // Searching back from before the final newline finds the newline that ends the second-to-last
    // line. Erasing after it drops worker-0's last line.
    lines0.erase(lines0.rfind('\n', lines0.size() - 2) + 1);
    std::ofstream(worker0) << lines0;
    // Appends half a line without the end marker, which ParseMeasurementLine rejects, so the
    // position has to be measured again.
    std::ofstream(worker1, std::ios::app) << "2 45 B XX";
    ASSERT_EQ(RunMeasurement(settings), 0);
    // The second run measures only the lost position. Fresh searches repeat their values, so the
    // cells file comes out identical.
    EXPECT_EQ(ReadFile(settings.cells), cells);
    auto complete_lines = [&] {
        int complete = 0;
        for (const std::string& path : {worker0, worker1}) {
            std::istringstream in(ReadFile(path));
            std::string line;
            PositionMeasurement m;
            while (std::getline(in, line)) complete += ParseMeasurementLine(line, &m);
        }
        return complete;
    };
    // The half line is still in the file but is not counted; only the 12 complete lines are.
    EXPECT_EQ(complete_lines(), 12);

    // More positions wanted: only the new ones are measured.
    settings.sample.first_stage = 43;
    ASSERT_EQ(RunMeasurement(settings), 0);
    EXPECT_NE(ReadFile(settings.cells).find("15 of 15 measured"), std::string::npos);
    EXPECT_EQ(complete_lines(), 15);

    // Other settings do not mix with the run's lines.
    settings.measure.depth = 4;
    EXPECT_EQ(RunMeasurement(settings), 1);
    EXPECT_TRUE(RemoveTempFolder(folder));
}
