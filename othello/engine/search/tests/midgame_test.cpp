// The midgame search against a plain negamax over the same evaluation (random tables), on positions of
// random games including passes and finished games; the state a search must leave alone; stops, from
// flags set beforehand and from another thread; the table rules of the nodes and the root; the result
// of an iteration; and the absence of state carried from one game to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/eval/eval.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"
#include "othello/engine/tests/test_support.h"
#include "tests/made_once.h"
#include "tools/othello/coeffs/bootstrap_coeffs.h"
#include "tools/othello/coeffs/test_stages.h"

namespace {

// Serves both as the infinite window bound and as the "no move yet" marker in Negamax: a best
// still at -INF after the scan means the side had no legal move.
constexpr int INF = SCORE_SENTINEL;

// The plain fixed-depth negamax the search must agree with when nothing is cut.
int Negamax(int depth, int side, bool after_pass) {
    // Only a full board (60 discs placed) is scored by disc count here; games that end earlier
    // with empty squares are caught by the double-pass rule below.
    if (depth == 0) return pos.placed_count == 60 ? TerminalScore(side) : EvaluatePosition(side);
    const int opponent = OpponentOf(side);
    int best = -INF;
    // Scans all 64 squares in row and column order, independent of the engine's move-order lists,
    // so the reference shares no ordering logic with the search under test.
    for (int row = 1; row <= 8; row++) {
        for (int column = 1; column <= 8; column++) {
            const int square = SquareOf(row, column);
            // A zero return from ApplyMoveUnhashed means no disc flips, so the square is skipped
            // and only moves that were actually applied are retracted.
            if (pos.board[square] != SQ_EMPTY || ApplyMoveUnhashed(side, square) == 0) continue;
            // The child is never after a pass, because a real move was just played.
            best = std::max(best, -Negamax(depth - 1, opponent, false));
            RetractMoveUnhashed(side, square);
        }
    }
    // Pass handling: after a pass with no move again, the game is over and scored by discs;
    // otherwise the pass costs no depth. For example, a side with no move at depth 3 hands depth 3
    // to the opponent with after_pass set.
    if (best != -INF) return best;
    if (after_pass) return TerminalScore(side);
    return -Negamax(depth, opponent, true);
}

// A test position: the 64-character board text and the side to move.
struct Position {
    std::string text;
    int side;
};

// Rows 1 to 8 then columns 1 to 8, with X for black, O for white and - for empty: the text that
// Load hands to SetUpPosition.
std::string BoardText() {
    std::string text;
    for (int row = 1; row <= 8; row++)
        for (int column = 1; column <= 8; column++) {
            const int cell = pos.board[SquareOf(row, column)];
            text += cell == SQ_BLACK ? 'X' : cell == SQ_WHITE ? 'O' : '-';
        }
    return text;
}

// Positions of random games: some at fixed plies, every position where the side to move must pass, and
// every finished game.
std::vector<Position> RandomGamePositions(int games, unsigned seed, std::vector<int> plies) {
    // A fixed seed makes the sample identical on every run, so tests that pick positions[0] or a
    // given seed see the same board each time.
    std::mt19937 rng(seed);
    std::vector<Position> positions;
    for (int g = 0; g < games; g++) {
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        int side = SQ_BLACK;
        // A game runs until two passes in a row; any move played resets the pass count.
        for (int passes = 0; passes < 2;) {
            ListLegalMoves(side);
            const int count = pos.ply_move_count[pos.placed_count];
            // A position is kept once even when its ply is wanted and the side must pass. A
            // finished game therefore adds two entries, one for each side, because both sides find
            // no move.
            const bool wanted = std::find(plies.begin(), plies.end(), pos.placed_count) != plies.end();
            if (count == 0 || wanted) positions.push_back({BoardText(), side});
            if (count == 0) {
                passes++;
            } else {
                passes = 0;
                // A uniformly chosen legal move, played without hashing because only the board
                // text is kept.
                ApplyMoveUnhashed(side, pos.ply_moves[pos.placed_count][rng() % count]);
            }
            side = OpponentOf(side);
        }
    }
    return positions;
}

// A snapshot of everything a search must restore: all 100 board cells, the placed count, the disc
// counts of that ply, both hash words and the undo-stack top pointer.
struct SearchState {
    std::vector<int> cells;
    int placed, black, white;
    uint32_t hi, lo;
    int** undo;
    static SearchState Take() {
        return SearchState{std::vector<int>(pos.board, pos.board + 100),
                           pos.placed_count,
                           pos.black_discs[pos.placed_count],
                           pos.white_discs[pos.placed_count],
                           pos.hash_hi,
                           pos.hash_lo,
                           pos.undo_top};
    }
    bool operator==(const SearchState& o) const {
        return cells == o.cells && placed == o.placed && black == o.black && white == o.white && hi == o.hi &&
               lo == o.lo && undo == o.undo;
    }
};

class MidgameTest : public ::testing::Test {
protected:
    // Runs once per suite. Random coefficient tables for stages 0, 12, 30 and 45 (seed 5) mean the
    // tests check agreement with the reference, not playing strength.
    static void SetUpTestSuite() {
        SetUpEngine(made_once::File("midgame-coeffs-0-12-30-45-seed5.bin", [] {
            return test_stages::FileBytes(test_stages::RandomStages({0, 12, 30, 45}, 5));
        }));
    }
    // The engine tables the search reads, with the coefficients of the file (made once per executable).
    static void SetUpEngine(const std::string& coefficients) {
        InitMoveTables();
        BuildLineTables();
        LoadPatternWeightsFrom(coefficients.c_str(), nullptr);
        InitCutPlans();
    }
    void SetUp() override {
        // The 2^15-slot table is reallocated only when its size differs, so consecutive tests
        // reuse it; NewGame clears its drafts.
        if (hashing.table_slot_count != (1u << 15)) {
            FreeTranspositionTable();
            AllocateTranspositionTable(15);
        }
        // NewGame and QuietEngine start every test from the same state. With budget checks off,
        // slow machines cannot end iterations early; TearDown turns them back on.
        NewGame();
        QuietEngine();
        SetBudgetChecks(Switch::SWITCH_OFF);
    }
    void TearDown() override {
        QuietEngine();
        SetBudgetChecks(Switch::SWITCH_ON);
        SetNaturalMoveOrder(); // the order other tests start from
    }
    // No stop request, no analysis, no texts.
    static void QuietEngine() {
        polling.abort_request_ptr = nullptr;
        polling.analysis_active = 0;
        polling.analysis_callback = nullptr;
        polling.analysis_count = 0;
        polling.search_aborted = 0;
        timing.time_abort = 0;
        search_state.hint_move = 0;
        texts.print_progress = 0;
    }
    // What a new game resets for the search, with the same hash keys every time.
    static void NewGame() {
        // Seeding before DrawHashCodes makes the hash keys, and so the table slots, the same in
        // every test. The node-count comparisons depend on this.
        SeedRandom(11);
        DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
        // InitMoveOrder rebuilds search_state from its initialisers and resets every ply's
        // move-order list, so no ordering learned in a previous game survives.
        InitMoveOrder();
        ResetMidgameState();
        ResetUndoStack();
        ClearBigCount(&counters.node_count);
        ClearBigCount(&counters.eval_count);
    }
    static void Load(const Position& position) {
        test_support::SetUpPosition(position.text.c_str(), position.side);
    }
    // Iterations 2 .. depth as the move computation runs them; the value of the last.
    static int Deepen(int side, int depth, Assessment* out, GameUpdate update = GameUpdate::LOOK_AHEAD) {
        int move = PASS_MOVE;
        for (int d = 2; d <= depth; d++) move = RunMidgameSearch(side, d, update, out);
        return move;
    }
};

TEST_F(MidgameTest, AgreesWithPlainNegamaxWithoutCuts) {
    std::vector<Position> positions = RandomGamePositions(8, 3, {8, 20, 33, 47, 55, 58});
    int passes = 0, finished = 0, decided = 0;
    for (const Position& position : positions) {
        Load(position);
        const int side = position.side;
        ListLegalMoves(side);
        // A side with no move is counted as finished when the opponent has none either, otherwise
        // as a pass; the counts are checked at the end.
        if (pos.ply_move_count[pos.placed_count] == 0)
            (CountMoves(OpponentOf(side), 0) == 0 ? finished : passes)++;
        const SearchState before = SearchState::Take();
        // Depth 1 as a node search; 2 .. 5 as the iterations of a move computation, table on.
        EXPECT_EQ(MidgameNodeSearch(0, 1, side, -INF, INF, TableUse::USE_TABLE, Selection::FULL_WIDTH,
                                    PassRule::PASS_ALLOWED),
                  Negamax(1, side, false))
            << position.text;
        for (int depth = 2; depth <= 5; depth++) {
            Assessment out;
            const int move = RunMidgameSearch(side, depth, GameUpdate::LOOK_AHEAD, &out);
            const int expected = Negamax(depth, side, false);
            ASSERT_EQ(midgame_state.last_search_score, expected) << position.text << " depth " << depth;
            // The snapshot taken before the search must match exactly, so a missing retract or
            // hash restore fails at once.
            ASSERT_TRUE(SearchState::Take() == before) << position.text << " depth " << depth;
            ListLegalMoves(side);
            if (pos.ply_move_count[pos.placed_count] == 0) {
                EXPECT_EQ(move, PASS_MOVE);
            } else {
                // The move must be legal and must reach the reported value: playing it and
                // searching one ply less with negamax gives the same number.
                ASSERT_TRUE(ValidateMove(move, side)) << position.text;
                // The move played has the value found.
                ApplyMove(side, move, HashUpdate::HASH_UPDATED);
                EXPECT_EQ(-Negamax(depth - 1, OpponentOf(side), false), expected) << position.text;
                RetractMove(side, move);
            }
            // Values at or beyond WIN_BASE are finished-game margins. For example, 40 discs
            // against 24 gives 64 - 48 = 16 plus WIN_BASE, reported as exact with score 16 *
            // SCORE_UNIT.
            if (expected >= WIN_BASE) {
                decided++;
                EXPECT_EQ(out.category, CAT_EXACT);
                EXPECT_EQ(out.outcome, OUTCOME_WIN);
                EXPECT_EQ(out.score, (expected - WIN_BASE) * SCORE_UNIT);
            } else if (expected <= -WIN_BASE) {
                decided++;
                EXPECT_EQ(out.category, CAT_EXACT);
                EXPECT_EQ(out.outcome, OUTCOME_LOSS);
                EXPECT_EQ(out.score, (expected + WIN_BASE) * SCORE_UNIT);
            } else {
                EXPECT_EQ(out.category, CAT_MIDGAME);
                EXPECT_EQ(out.score, expected); // update clear: no smoothing
            }
            EXPECT_EQ(out.depth_reached, depth);
        }
    }
    // The sample holds every kind of position the search must handle.
    EXPECT_GT(passes, 0);
    EXPECT_GT(finished, 0);
    EXPECT_GT(decided, 0);
}

// Both searches at depth 6 must return the same value and visit the same number of nodes.
TEST_F(MidgameTest, CutPlansNeedPlyPlusShallowDepthOfEight) {
    // Below depth 7 no node has ply + s >= 8, so a selective search is the full-width one.
    for (const Position& position : RandomGamePositions(2, 9, {20, 40})) {
        // Each search starts from a fresh game, so the second one cannot reuse table entries or
        // ordering left by the first; otherwise the node counts would not be comparable.
        NewGame();
        Load(position);
        const int full = MidgameNodeSearch(0, 6, position.side, -INF, INF, TableUse::USE_TABLE,
                                           Selection::FULL_WIDTH, PassRule::PASS_ALLOWED);
        const uint32_t full_nodes = counters.node_count.units;
        NewGame();
        Load(position);
        EXPECT_EQ(MidgameNodeSearch(0, 6, position.side, -INF, INF, TableUse::USE_TABLE, Selection::SELECTIVE,
                                    PassRule::PASS_ALLOWED),
                  full);
        EXPECT_EQ(counters.node_count.units, full_nodes);
    }
}

// The cut plans pay off under an evaluation that varies smoothly, such as the bootstrap coefficients.
// The cut plans are measured under the shipped coefficients, so they are searched with those.
class MidgameSelectiveMidgameSearchTest : public MidgameTest {
protected:
    static void SetUpTestSuite() {
        SetUpEngine(made_once::File("bootstrap-coeffs.bin",
                                    [] { return test_stages::FileBytes(BootstrapStages()); }));
        // The second load replaces the bootstrap weights with the data folder's coeffs2.bin.
        LoadPatternWeightsFrom((test_support::DataFolder() + "coeffs2.bin").c_str(), nullptr);
    }
};

TEST_F(MidgameSelectiveMidgameSearchTest, IterationsFromDepthNineCutAndLeaveTheBoardAlone) {
    const Position position = RandomGamePositions(1, 21, {24})[0];
    auto run = [&] {
        NewGame();
        Load(position);
        const SearchState before = SearchState::Take();
        Assessment out;
        // Run as a game move to depth 10, so iterations deep enough to use the cut plans are run.
        const int move = Deepen(position.side, 10, &out, GameUpdate::GAME_MOVE);
        EXPECT_TRUE(ValidateMove(move, position.side));
        EXPECT_EQ(out.category, CAT_MIDGAME);
        EXPECT_EQ(out.depth_reached, 10);
        EXPECT_TRUE(SearchState::Take() == before);
        return NormaliseBigCount(&counters.node_count);
    };
    const uint32_t selective_nodes = run();
    // The same iterations without plans search more nodes.
    CutPlan saved[CUT_PLAN_COUNT];
    std::copy(cut_plans, cut_plans + CUT_PLAN_COUNT, saved);
    for (CutPlan& plan : cut_plans) plan.tries = 0;
    const uint32_t full_nodes = run();
    std::copy(saved, saved + CUT_PLAN_COUNT, cut_plans);
    EXPECT_LT(selective_nodes, full_nodes);
}

TEST_F(MidgameTest, NewGameLeavesNothingBehind) {
    const std::vector<Position> positions = RandomGamePositions(1, 4, {18, 30});
    auto run = [&](const Position& position) {
        NewGame();
        Load(position);
        Assessment out;
        const int move = Deepen(position.side, 10, &out, GameUpdate::GAME_MOVE);
        // Node count, evaluation count, move and score together fingerprint the search. Any state
        // carried over from the game in between, such as table entries, move order or iteration
        // records, would change at least one of them.
        return std::vector<int>{static_cast<int>(NormaliseBigCount(&counters.node_count)),
                                static_cast<int>(counters.eval_count.units), move, out.score};
    };
    const std::vector<int> first = run(positions[0]);
    run(positions[1]); // another game in between
    EXPECT_EQ(run(positions[0]), first);
}

TEST_F(MidgameTest, AStoppedIterationAnswersWithTheLastCompletedOne) {
    const Position position = RandomGamePositions(1, 6, {26})[0];
    Load(position);
    const SearchState before = SearchState::Take();
    Assessment completed;
    const int completed_move = Deepen(position.side, 5, &completed, GameUpdate::GAME_MOVE);
    const int completed_score = midgame_state.last_search_score;
    // The score recorded for end ply placed_count + 5, which a stopped depth-6 iteration must
    // leave alone.
    const int recorded = midgame_state.iteration_scores[pos.placed_count + 5];
    struct Flag {
        int* flag;
        const char* name;
    };
    // Each stop flag is raised before iteration 6 and lowered after, so both paths are checked
    // against the same completed depth 5.
    for (Flag stop :
         {Flag{&polling.search_aborted, "search_aborted"}, Flag{&timing.time_abort, "time_abort"}}) {
        *stop.flag = 1;
        Assessment out;
        // Cleared beforehand, so a 1 found afterwards could only have been written by the stopped
        // iteration.
        midgame_state.iteration_done[pos.placed_count + 6] = 0;
        EXPECT_EQ(RunMidgameSearch(position.side, 6, GameUpdate::GAME_MOVE, &out), completed_move)
            << stop.name;
        EXPECT_EQ(out.category, completed.category);
        EXPECT_EQ(out.score, completed.score);
        EXPECT_EQ(out.depth_reached, 5);
        EXPECT_EQ(midgame_state.last_search_score, completed_score);
        EXPECT_EQ(search_state.pv[0][0], completed_move);
        // Nothing of the stopped iteration is recorded.
        EXPECT_EQ(midgame_state.iteration_done[pos.placed_count + 6], 0);
        EXPECT_EQ(midgame_state.iteration_scores[pos.placed_count + 5], recorded);
        EXPECT_TRUE(SearchState::Take() == before);
        *stop.flag = 0;
    }
    // Stopped before any iteration of this position completed: nothing to answer with.
    NewGame();
    Load(position);
    polling.search_aborted = 1;
    Assessment out;
    EXPECT_EQ(RunMidgameSearch(position.side, 4, GameUpdate::GAME_MOVE, &out), PASS_MOVE);
    EXPECT_EQ(out.category, CAT_INTERRUPTED);
    EXPECT_EQ(midgame_state.last_search_score, ABORT_SCORE);
    EXPECT_EQ(search_state.pv_length[0], 0);
    EXPECT_EQ(midgame_state.iteration_done[pos.placed_count + 4], 0);
    EXPECT_TRUE(SearchState::Take() == before);
}

TEST_F(MidgameTest, AStoppedCutProbeProvesNothingAndStoresNothing) {
    // Ply 6 with 10 plies to go: the plan's first shallow search (4 plies) runs and is stopped.
    const Position position = RandomGamePositions(1, 8, {22})[0];
    Load(position);
    // Ten plies remain at ply 6 of depth 16, and plan 10 has two tries; the first uses shallow
    // depth 4.
    ASSERT_EQ(cut_plans[10].tries, 2);
    polling.search_aborted = 1;
    EXPECT_EQ(MidgameNodeSearch(6, 16, position.side, -200, 200, TableUse::USE_TABLE, Selection::SELECTIVE,
                                PassRule::PASS_ALLOWED),
              ABORT_SCORE);
    polling.search_aborted = 0;
    // Probes the slot of the loaded root position: an aborted probe must not have stored an entry
    // there.
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
}

// The polls hand the stop request to another thread at the third poll and wait until it is written;
// the search must notice it at its next poll.
TEST_F(MidgameTest, AStopRequestFromAnotherThreadEndsTheSearchAtTheNextPoll) {
    // Static so that the captureless lambdas, the writer thread and the callback can all reach
    // them.
    static AbortRequestFlag request{0};
    static std::mutex mutex;
    static std::condition_variable changed;
    static int polls = 0;
    static bool go = false;
    static double nodes_at_request = 0;
    request.store(0);
    polls = 0;
    go = false;
    // The writer waits for go, stores the request, then clears go and notifies; this handshake
    // makes the store happen before the third callback returns.
    std::thread writer([] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [] { return go; });
        request.store(1);
        go = false;
        changed.notify_all();
    });
    polling.abort_request_ptr = &request;
    // A single analysed square with a reset report cache, so the first poll already calls back.
    polling.analysis_count = 1;
    polling.analysis_list[0] = AnalysedMove{};
    polling.analysis_list[0].move = 11;
    MakeAssessment(&polling.analysis_list[0].assessment, CAT_MIDGAME, OUTCOME_OPEN, 0, 0.0, 1,
                   BookBased::NOT_FROM_BOOK);
    ResetReportCache();
    polling.analysis_callback = [](int, int, int, MoveEvaluation) {
        polling.analysis_list[0].assessment.depth_reached++; // so that the next poll reports again
        // Only the third callback records the node count and blocks until the writer has stored
        // the request.
        if (++polls != 3) return;
        nodes_at_request = BigCountValue(&counters.node_count);
        std::unique_lock<std::mutex> lock(mutex);
        go = true;
        changed.notify_all();
        changed.wait(lock, [] { return !go; });
    };
    polling.analysis_active = 1;
    const Position position = RandomGamePositions(1, 12, {20})[0];
    Load(position);
    const SearchState before = SearchState::Take();
    Assessment out;
    RunMidgameSearch(position.side, 14, GameUpdate::GAME_MOVE, &out);
    writer.join();
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(polling.search_aborted, 1);
    EXPECT_EQ(out.category, CAT_INTERRUPTED);
    // The search stops at the first poll after the request, so at least one poll interval of nodes
    // passes and fewer than three.
    const double after = BigCountValue(&counters.node_count) - nodes_at_request;
    EXPECT_GE(after, NODE_POLL_INTERVAL);
    EXPECT_LT(after, 3 * NODE_POLL_INTERVAL);
    EXPECT_TRUE(SearchState::Take() == before);
}

TEST_F(MidgameTest, TableEntriesAnswerOnlyWhenDeepEnoughAndOfTheRightKind) {
    const Position position = RandomGamePositions(1, 14, {30})[0];
    Load(position);
    const int side = position.side;
    // The true depth-4 value, used for the cases in which the planted entry must be ignored.
    const int honest = Negamax(4, side, false);
    ListLegalMoves(side);
    ASSERT_GT(pos.ply_move_count[pos.placed_count], 0);
    const int move = pos.ply_moves[pos.placed_count][0];
    struct Case {
        const char* name;
        bool root;
        int flags, draft, selectivity;
        Selection selective;
        bool answers;
    };
    const Case cases[] = {
        {"exact, draft 4", false, TT_MIDGAME | TT_EXACT, 4, 0, Selection::FULL_WIDTH, true},
        {"exact, deeper draft", false, TT_MIDGAME | TT_EXACT, 6, 0, Selection::FULL_WIDTH, true},
        {"draft r - 1", false, TT_MIDGAME | TT_EXACT, 3, 0, Selection::FULL_WIDTH, false},
        {"selective entry, full-width node", false, TT_MIDGAME | TT_EXACT, 4, 1, Selection::FULL_WIDTH,
         false},
        {"selective entry, selective node", false, TT_MIDGAME | TT_EXACT, 4, 1, Selection::SELECTIVE, true},
        {"endgame entry", false, TT_ENDGAME | TT_EXACT, 4, 0, Selection::FULL_WIDTH, false},
        {"lower bound above beta", false, TT_MIDGAME | TT_LOWER, 4, 0, Selection::FULL_WIDTH, true},
        {"lower bound, root", true, TT_MIDGAME | TT_LOWER, 4, 0, Selection::FULL_WIDTH, false},
        {"exact, root", true, TT_MIDGAME | TT_EXACT, 4, 0, Selection::FULL_WIDTH, true},
    };
    const int planted = 20000; // far from any value of the position
    for (const Case& c : cases) {
        // Each case starts with an empty table and a single planted entry for the root position.
        ClearDrafts();
        StoreTransposition(TableSlots::MIDGAME_SLOTS, planted, move, c.flags, c.draft, c.selectivity);
        const int v = c.root ? MidgameRootPass(0, 4, side, -500, 500, TableUse::USE_TABLE, c.selective,
                                               PassRule::PASS_ALLOWED)
                             : MidgameNodeSearch(0, 4, side, -500, 500, TableUse::USE_TABLE, c.selective,
                                                 PassRule::PASS_ALLOWED);
        // An answering entry returns the planted value and puts its move at the head of the PV.
        // Otherwise the search computes the value itself; only its clamp to the window -500..500
        // is compared, because bounds outside the window may differ.
        if (c.answers) {
            EXPECT_EQ(v, planted) << c.name;
            EXPECT_EQ(search_state.pv[0][0], move) << c.name;
        } else {
            EXPECT_EQ(std::clamp(v, -500, 500), std::clamp(honest, -500, 500)) << c.name;
        }
    }
    // A miss never answers, and an entry whose move is not playable neither.
    ClearDrafts();
    // An exact entry with draft 10 would answer on depth alone; here only its missing move can
    // stop it from answering.
    StoreTransposition(TableSlots::MIDGAME_SLOTS, planted, NO_TABLE_MOVE, TT_MIDGAME | TT_EXACT, 10, 0);
    EXPECT_EQ(std::clamp(MidgameNodeSearch(0, 4, side, -500, 500, TableUse::USE_TABLE, Selection::FULL_WIDTH,
                                           PassRule::PASS_ALLOWED),
                         -500, 500),
              std::clamp(honest, -500, 500));
}

TEST_F(MidgameTest, TheStartPositionSearchesOneMoveAndStoresItExact) {
    Load({test_support::START_POSITION, SQ_BLACK});
    Assessment out;
    // Searched as a look ahead to depth 4; the checks below read the entry stored for the root
    // position.
    const int move = RunMidgameSearch(SQ_BLACK, 4, GameUpdate::LOOK_AHEAD, &out);
    EXPECT_TRUE(ValidateMove(move, SQ_BLACK));
    const TableEntry entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    // The root entry has draft 1, not 4, although the search went four plies deep.
    EXPECT_EQ(entry.draft, 1);
    EXPECT_EQ(entry.flags, TT_MIDGAME | TT_EXACT);
    EXPECT_EQ(entry.moves[0], move);
    EXPECT_EQ(entry.score, midgame_state.last_search_score);
    // By symmetry every opening move has that value.
    EXPECT_EQ(midgame_state.last_search_score, Negamax(4, SQ_BLACK, false));
}

TEST_F(MidgameTest, DepthOnePrefersMovesThatDoNotLoseAtOnce) {
    // Positions where one side has few discs, so wipe-outs are near.
    int differing = 0;
    std::mt19937 rng(17);
    for (int trial = 0; trial < 400; trial++) {
        // Centre squares are always filled and other squares are filled with probability 4/10;
        // each filled square is X with chance 1 in 4 (centre 1 in 10), so Black is usually short
        // of discs.
        std::string text(64, '-');
        for (int k = 0; k < 64; k++) {
            const bool centre = k == 27 || k == 28 || k == 35 || k == 36;
            const int roll = rng() % 10;
            if (centre || roll < 4) text[k] = roll < 1 ? 'X' : 'O';
        }
        // Boards that LoadBoardText refuses are skipped.
        if (LoadBoardText(text.c_str()) == 0) continue;
        ComputePositionHash(SQ_BLACK, pos.board);
        ResetUndoStack();
        ListLegalMoves(SQ_BLACK);
        const int count = pos.ply_move_count[pos.placed_count];
        if (count == 0) continue;
        // Reference: a move is safe unless White's best immediate reply wins outright.
        int best = -INF, best_move = 0, best_safe = -INF, best_safe_move = 0;
        std::vector<int> moves(pos.ply_moves[pos.placed_count], pos.ply_moves[pos.placed_count] + count);
        for (int move : moves) {
            ApplyMoveUnhashed(SQ_BLACK, move);
            const int s = -EvaluatePosition(SQ_WHITE);
            int reply = -INF;
            for (int square = 11; square <= 88; square++) {
                if (pos.board[square] != SQ_EMPTY || ApplyMoveUnhashed(SQ_WHITE, square) == 0) continue;
                reply = std::max(reply, -LeafScore(SQ_BLACK));
                RetractMoveUnhashed(SQ_WHITE, square);
            }
            if (reply == -INF) reply = TerminalScore(SQ_WHITE);
            RetractMoveUnhashed(SQ_BLACK, move);
            if (s > best) best = s, best_move = move;
            // A move counts as safe when Black's value after White's best reply is not below
            // -28999; the best safe move is tracked separately from the best overall.
            if (-reply >= -28999 && s > best_safe) best_safe = s, best_safe_move = move;
        }
        // With no safe move, the best static move is expected.
        const int expected_move = best_safe_move != 0 ? best_safe_move : best_move;
        Assessment out;
        EXPECT_EQ(RunMidgameSearch(SQ_BLACK, 1, GameUpdate::LOOK_AHEAD, &out), expected_move) << text;
        EXPECT_EQ(midgame_state.last_search_score, best_safe_move != 0 ? best_safe : best) << text;
        // Counts trials where the safety rule changed the choice; at least one is required.
        differing += expected_move != best_move;
    }
    EXPECT_GT(differing, 0); // the rule mattered somewhere
}

TEST_F(MidgameTest, IterationScoresAreRecordedOnlyWithUpdate) {
    const Position position = RandomGamePositions(1, 15, {28})[0];
    Load(position);
    Assessment out;
    const int p = pos.placed_count;
    Deepen(position.side, 4, &out, GameUpdate::LOOK_AHEAD);
    // A look ahead writes no iteration records at all.
    for (int k = 0; k < ITERATION_SLOTS; k++) EXPECT_EQ(midgame_state.iteration_done[k], 0);
    EXPECT_EQ(out.score, midgame_state.last_search_score);
    Deepen(position.side, 4, &out, GameUpdate::GAME_MOVE);
    // Iteration scores are stored from Black's side; sign turns them back to the searching side's
    // view.
    const int sign = position.side == SQ_BLACK ? 1 : -1;
    EXPECT_EQ(midgame_state.iteration_done[p + 3], 1);
    EXPECT_EQ(midgame_state.iteration_done[p + 4], 1);
    EXPECT_EQ(midgame_state.iteration_scores[p + 4], sign * midgame_state.last_search_score);
    // The reported value is the mean of the last two depths, from the side's point of view.
    EXPECT_EQ(out.score,
              sign * ((midgame_state.iteration_scores[p + 4] + midgame_state.iteration_scores[p + 3]) / 2));
    // A later search of the same end ply replaces the record.
    midgame_state.iteration_scores[p + 4] = 12345;
    RunMidgameSearch(position.side, 4, GameUpdate::GAME_MOVE, &out);
    EXPECT_EQ(midgame_state.iteration_scores[p + 4], sign * midgame_state.last_search_score);
}

TEST_F(MidgameTest, BudgetStopFollowsTheBudgetSwitch) {
    // Raising the stop only has an effect while budget checks are on.
    for (Switch on : {Switch::SWITCH_OFF, Switch::SWITCH_ON}) {
        SetBudgetChecks(on);
        ClearBudgetStop();
        RaiseBudgetStop();
        EXPECT_EQ(BudgetStopped(), on == Switch::SWITCH_ON);
    }
    // An iteration past its budget raises the stop when checks are on.
    StartMoveClock(100.0);
    // A negative budget means the first iteration is already over it; the budget is reset to 0 at
    // the end.
    timing.move_budget = -1.0;
    SetBudgetChecks(Switch::SWITCH_ON);
    ClearBudgetStop();
    Load({test_support::START_POSITION, SQ_BLACK});
    Assessment out;
    RunMidgameSearch(SQ_BLACK, 2, GameUpdate::GAME_MOVE, &out);
    EXPECT_EQ(BudgetStopped(), 1);
    timing.move_budget = 0.0;
}

TEST_F(MidgameTest, NoiseLeavesDecidedScoresAlone) {
    // Noise is added to ordinary scores, while inputs like 25000 and -29010 are returned
    // unchanged; -24999 is still changed even though the sum goes past -25000.
    EXPECT_EQ(AddNoise(100, 7), 107);
    EXPECT_EQ(AddNoise(-24999, -3), -25002);
    EXPECT_EQ(AddNoise(25000, 7), 25000);
    EXPECT_EQ(AddNoise(-29010, 7), -29010);
    // Amplitude 0, or noise switched off, draws all zeros; amplitude 10 draws values in -5..4 with
    // at least one nonzero. The test ends at amplitude 0 so later tests see no noise.
    SetNoiseAmplitude(0);
    DrawEvaluationNoise();
    for (int noise : midgame_state.evaluation_noise) EXPECT_EQ(noise, 0);
    SetNoiseAmplitude(10);
    DrawEvaluationNoise();
    int nonzero = 0;
    for (int noise : midgame_state.evaluation_noise) {
        EXPECT_GE(noise, -5);
        EXPECT_LE(noise, 4);
        nonzero += noise != 0;
    }
    EXPECT_GT(nonzero, 0);
    SetNoiseEnabled(Switch::SWITCH_OFF);
    DrawEvaluationNoise();
    for (int noise : midgame_state.evaluation_noise) EXPECT_EQ(noise, 0);
    SetNoiseEnabled(Switch::SWITCH_ON);
    SetNoiseAmplitude(0);
    DrawEvaluationNoise();
}

TEST_F(MidgameTest, BestMoveListKeepsTheMostRecentFirst) {
    struct Case {
        std::vector<int> list;
        int move, tried, hash_count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{31, 32, 33, 0}, 31, 0, 3, {31, 32, 33, 0}},   // the first hash move stays first
        {{31, 32, 33, 0}, 33, 2, 3, {33, 31, 32, 0}},   // a later hash move goes first
        {{31, 32, 33, 34}, 45, 4, 4, {45, 31, 32, 33}}, // a new move drops the fourth
        {{0, 0, 0, 0}, 45, 0, 0, {45, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> list = c.list;
        // PushBestMove edits the four-entry list in place; moves behind the inserted one shift
        // down by one, and the fourth entry drops off when the list is full.
        PushBestMove(list.data(), c.move, c.tried, c.hash_count);
        EXPECT_EQ(list, c.expected);
    }
}

} // namespace
