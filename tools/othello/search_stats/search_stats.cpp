// Sampling, measuring and summing up the shallow-versus-deep differences. The engine keeps its search
// state in globals, so one process measures one position at a time; the command runs several processes.
#include "tools/othello/search_stats/search_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/stable.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/play/fresh_search.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "tools/othello/cut_plan/cut_plan_fill.h"

namespace {

// A search value in 1/128 disc; a decided game counts as its margin.
int DiscScale(int value) {
    // Values at or beyond ±WIN_BASE are decided games. Removing the base leaves the disc margin,
    // which is scaled by SCORE_UNIT onto the same 1/128-disc scale as evaluations. Example:
    // WIN_BASE + 6 becomes 6 * SCORE_UNIT, and -(WIN_BASE + 6) becomes -6 * SCORE_UNIT.
    if (value >= WIN_BASE) return (value - WIN_BASE) * SCORE_UNIT;
    if (value <= -WIN_BASE) return (value + WIN_BASE) * SCORE_UNIT;
    return value;
}

// Replay cells are laid out ten to a row with a border around the board, so square k (row k/8,
// column k%8) sits at 10 * (row + 1) + column + 1. Example: k = 0 maps to 11 and k = 63 maps to
// 88. The function writes 64 characters plus a terminator, so squares must hold 65 bytes.
void SquaresOf(const GameReplay& replay, char* squares) {
    for (int k = 0; k < 64; k++) {
        const int cell = replay.cells[10 * (k / 8 + 1) + k % 8 + 1];
        squares[k] = cell == SQ_BLACK ? 'X' : cell == SQ_WHITE ? 'O' : '-';
    }
    squares[64] = 0;
}

// Running sums of one cell.
struct Moments {
    // Keeps plain sums rather than a running mean, so that cells can be pooled across stages by
    // adding the fields, as MeasuredCellsText does.
    double sum = 0.0, squares = 0.0;
    int count = 0;
    void Add(double x) {
        sum += x;
        squares += x * x;
        count++;
    }
    double Mean() const { return sum / count; }
    double Sigma() const {
        if (count < 2) return 0.0;
        // Sample variance with divisor n - 1, taken from the running sums. Rounding can make it
        // slightly negative when all values are equal, hence the clamp to 0. Example: values 2 and
        // 4 give sum 6 and squares 20, so (20 - 36/2) / 1 = 2 and the sigma is 1.414.
        const double variance = (squares - sum * sum / count) / (count - 1);
        return variance > 0.0 ? std::sqrt(variance) : 0.0;
    }
};

// The value at depth d of a measurement; beyond the last iteration (which reached the end of the game)
// the value stays the same.
double DiscsAt(const PositionMeasurement& m, int d) {
    // Depths past m.depth reuse the last iteration's value. This is only meaningful when that
    // iteration reached the game's end, which is the at_end check in MeasuredCellsText.
    return m.values[std::min(d, m.depth)] / static_cast<double>(SCORE_UNIT);
}

// The stages whose positions a cell of stage pools.
void PoolRange(int stage, int window, int pooled_from, int* low, int* high) {
    // Stages from pooled_from onward all share one row, running from pooled_from to
    // CUT_STAGE_COUNT - 1. Below that, a stage pools a window clipped at 0 and at pooled_from - 1,
    // so it never reaches into the shared row. Example: window 2 with pooled_from 48 gives stage
    // 47 the range 45..47, and stage 1 the range 0..3.
    if (stage >= pooled_from) {
        *low = pooled_from;
        *high = CUT_STAGE_COUNT - 1;
        return;
    }
    *low = std::max(0, stage - window);
    *high = std::min(pooled_from - 1, stage + window);
}

} // namespace

std::vector<SamplePosition> SamplePositions(const std::vector<StoredGame>& games,
                                            const SampleOptions& options) {
    std::vector<SamplePosition> positions;
    const int step = std::max(1, options.game_step);
    // Starts at game_offset, clamped to at least 0, and steps by game_step, clamped to at least 1.
    // Example: offset 1 and step 2 give games 1, 3, 5, and so on.
    for (size_t g = static_cast<size_t>(std::max(0, options.game_offset)); g < games.size(); g += step) {
        const StoredGame& game = games[g];
        // A game whose moves do not all check as played contributes no position at all, not even
        // the ones before the bad move.
        if (CheckGameMoves(game.moves).status != MOVE_PLAYED) continue;
        GameReplay replay;
        StartGameReplay(&replay);
        for (int ply = 0;; ply++) {
            // 1. The position after ply moves, with the side that can move to move.
            if (ReplayGameOver(replay)) break;
            // Discs on the board minus the four starting discs, so the starting position is stage
            // 0.
            const int stage = replay.black + replay.white - 4;
            if (stage >= options.first_stage && stage <= options.last_stage) {
                SamplePosition position{};
                position.game = static_cast<int>(g);
                position.stage = stage;
                // When the side to move has no move, the position is recorded with the opponent to
                // move. Finished positions were already excluded above, so every sampled side has
                // a move.
                position.side =
                    ReplaySideCanMove(replay, replay.side) ? replay.side : OpponentOf(replay.side);
                SquaresOf(replay, position.squares);
                positions.push_back(position);
            }
            // 2. The game's next move.
            if (ply >= GAME_MOVE_BYTES || game.moves[ply] == 0) break;
            const int check = PlayReplayMove(&replay, game.moves[ply]);
            if (check != MOVE_PLAYED && check != MOVE_AFTER_PASS) break;
        }
    }
    return positions;
}

// Any earlier transposition table is freed before a new one of 2^hash_bits slots is allocated, so
// this can be called again with another size. Budget checks are switched off so that iterations
// are not stopped by time.
void SetUpMeasuring(const char* coeffs_path, int hash_bits) {
    InitMoveTables();
    BuildLineTables();
    BuildSingleSquareMasks();
    InitStabilityTables();
    LoadPatternWeightsFrom(coeffs_path, nullptr);
    InitCutPlans();
    if (hashing.transposition_table != nullptr) FreeTranspositionTable();
    AllocateTranspositionTable(hash_bits);
    SetBudgetChecks(Switch::SWITCH_OFF);
}

PositionMeasurement MeasurePosition(const SamplePosition& position, const MeasureOptions& options) {
    PositionMeasurement m;
    m.position = position;
    const auto start = std::chrono::steady_clock::now();
    // 1. A fresh game at the position, with the same keys for every position.
    StartFreshSearch(position.squares, position.side);
    // 2. Iterative deepening; an iteration at the number of empties already reaches the end. Full
    //    width: the plans that the deep iterations would cut with are set aside meanwhile, so that the
    //    differences do not depend on the table they are measured for.
    const int empties = 60 - pos.placed_count;
    // Clamped to between 1 and the smallest of the requested depth, the empties and
    // STATS_MAX_DEPTH. Example: stage 56 with depth 12 has 4 empties, so the depth becomes 4 and
    // the last iteration reaches the end.
    m.depth = std::max(1, std::min({options.depth, empties, STATS_MAX_DEPTH}));
    // cut_plans is global state. The tries of each plan are saved and restored after the loop, so
    // later searches and PlanDeepDepths see the plans unchanged whether or not they were zeroed
    // for full width.
    int tries[CUT_PLAN_COUNT];
    for (int r = 0; r < CUT_PLAN_COUNT; r++) {
        tries[r] = cut_plans[r].tries;
        if (options.full_width) cut_plans[r].tries = 0;
    }
    for (int d = 1; d <= m.depth; d++) {
        Assessment assessment;
        RunMidgameSearch(position.side, d, GameUpdate::LOOK_AHEAD, &assessment);
        // The engine leaves each iteration's score in midgame_state rather than returning it;
        // DiscScale puts decided games on the disc scale.
        m.values[d] = DiscScale(midgame_state.last_search_score);
    }
    for (int r = 0; r < CUT_PLAN_COUNT; r++) cut_plans[r].tries = tries[r];
    // 3. The exact result.
    if (position.stage >= options.exact_first && position.stage <= options.exact_last) {
        // The solver takes the current disc difference for the side to move and the empties list,
        // which is built from the board just before, and searches the full -64..64 window.
        const int own = DiscsOfColour(position.side);
        const int opp = DiscsOfColour(OpponentOf(position.side));
        BuildEmptiesList(pos.board);
        m.exact =
            SolveBoardPosition(pos.board, -64, 64, position.side, empties, own - opp, PassRule::PASS_ALLOWED);
        m.has_exact = 1;
    }
    // The time covers both the iterative deepening and the exact solve.
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
}

// Produces "game stage B|W squares depth v1 .. vdepth exact|- seconds .". The closing dot marks a
// complete line, so a line cut off anywhere before it fails to parse.
std::string MeasurementLine(const PositionMeasurement& m) {
    std::ostringstream line;
    line << m.position.game << ' ' << m.position.stage << ' ' << (m.position.side == SQ_BLACK ? 'B' : 'W')
         << ' ' << m.position.squares << ' ' << m.depth;
    for (int d = 1; d <= m.depth; d++) line << ' ' << m.values[d];
    line << ' ';
    if (m.has_exact)
        line << m.exact;
    else
        line << '-';
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " %.3f", m.seconds);
    line << seconds << " .";
    return line.str();
}

// Every field is checked before *out is written. A rejected line leaves *out as it was.
bool ParseMeasurementLine(const std::string& line, PositionMeasurement* out) {
    std::istringstream words(line);
    PositionMeasurement m;
    char side = 0;
    std::string squares, exact, end;
    if (!(words >> m.position.game >> m.position.stage >> side >> squares >> m.depth)) return false;
    // The stage must stay below CUT_STAGE_COUNT because MeasuredCellsText uses it to index its
    // per-stage sums.
    if (m.position.game < 0 || m.position.stage < 0 || m.position.stage >= CUT_STAGE_COUNT) return false;
    if ((side != 'B' && side != 'W') || squares.size() != 64 ||
        squares.find_first_not_of("XO-") != std::string::npos)
        return false;
    if (m.depth < 1 || m.depth > STATS_MAX_DEPTH) return false;
    m.position.side = side == 'B' ? SQ_BLACK : SQ_WHITE;
    // Copies 65 bytes, terminator included. This is sound because the size was checked to be
    // exactly 64 just above.
    std::memcpy(m.position.squares, squares.c_str(), 65);
    for (int d = 1; d <= m.depth; d++)
        if (!(words >> m.values[d])) return false;
    // Requires the exact field, the seconds and the "." end marker. A line without the marker is
    // treated as incomplete.
    if (!(words >> exact >> m.seconds >> end) || end != ".") return false;
    if (exact != "-") {
        char* tail = nullptr;
        const long value = std::strtol(exact.c_str(), &tail, 10);
        // The exact result must be a whole integer from -64 to 64. Example: "65" and "3x" are both
        // rejected.
        if (*tail != 0 || value < -64 || value > 64) return false;
        m.has_exact = 1;
        m.exact = static_cast<int>(value);
    }
    // Any word after the end marker rejects the line.
    if (words >> end) return false;
    *out = m;
    return true;
}

// For every plan r, each shallow depth s that it tries adds r to deep[s]. Shallow depths of 0 or
// beyond the table are dropped. It reads the current tries, so it must not run while
// MeasurePosition has zeroed them.
std::vector<std::vector<int>> PlanDeepDepths() {
    std::vector<std::vector<int>> deep(CUT_SHALLOW_DEPTHS);
    for (int r = 0; r < CUT_PLAN_COUNT; r++)
        for (int k = 0; k < cut_plans[r].tries; k++) {
            const int s = cut_plans[r].shallow_depth[k];
            if (s > 0 && s < CUT_SHALLOW_DEPTHS) deep[s].push_back(r);
        }
    return deep;
}

std::string MeasuredCellsText(const std::vector<PositionMeasurement>& measurements,
                              const CellOptions& options, const std::vector<std::vector<int>>& deep_depths,
                              const std::string& header) {
    // 1. The cells the engine keeps as given.
    std::set<std::pair<int, int>> known_cut, known_endgame;
    // Known cells are skipped only when lines are written. Their stages still feed the sums, so
    // they count towards neighbouring pooled cells.
    for (const CutCell& cell : KnownCutCells()) known_cut.insert({cell.stage, cell.shallow});
    // The endgame statistics run from the first given row to the last; measured rows lie between them.
    int endgame_first = CUT_STAGE_COUNT, endgame_last = -1;
    // Without known endgame rows, first stays at CUT_STAGE_COUNT and last at -1, so no endgame
    // difference is ever added.
    for (const EndgameCell& cell : KnownEndgameCells()) {
        known_endgame.insert({cell.stage, cell.shallow});
        endgame_first = std::min(endgame_first, cell.stage);
        endgame_last = std::max(endgame_last, cell.stage);
    }
    // 2. The differences of every stage, pooled afterwards.
    std::vector<std::vector<Moments>> cut(CUT_STAGE_COUNT, std::vector<Moments>(CUT_SHALLOW_DEPTHS));
    std::vector<std::vector<Moments>> endgame(CUT_STAGE_COUNT, std::vector<Moments>(CUT_SHALLOW_DEPTHS));
    for (const PositionMeasurement& m : measurements) {
        const int stage = m.position.stage;
        // When the depth equals the empties, the last iteration reached the end. DiscsAt then
        // carries its value to any deeper depth, so shallow and deep depths beyond m.depth still
        // count.
        const bool at_end = m.depth == 60 - stage; // the last iteration reached the end of the game
        for (int s = 1; s < CUT_SHALLOW_DEPTHS && s < static_cast<int>(deep_depths.size()); s++) {
            if (s > m.depth && !at_end) break;
            for (int r : deep_depths[s])
                if (r <= m.depth || at_end) cut[stage][s].Add(DiscsAt(m, s) - DiscsAt(m, r));
            // Only stages strictly between the first and last known rows get endgame differences;
            // those two rows themselves are given.
            if (m.has_exact && stage > endgame_first && stage < endgame_last)
                endgame[stage][s].Add(DiscsAt(m, s) - m.exact);
        }
    }
    // 3. The cells.
    std::ostringstream text;
    text << header;
    char line[160];
    for (int pass = 0; pass < 2; pass++) {
        const bool is_cut = pass == 0;
        const auto& sums = is_cut ? cut : endgame;
        for (int stage = 0; stage < CUT_STAGE_COUNT; stage++)
            for (int s = 1; s < CUT_SHALLOW_DEPTHS; s++) {
                // Known cells are skipped before pooling, so no line is written for them even when
                // their sums are full.
                if ((is_cut ? known_cut : known_endgame).count({stage, s})) continue;
                int low, high;
                PoolRange(stage, is_cut ? options.cut_window : options.endgame_window, options.pooled_from,
                          &low, &high);
                Moments pooled;
                // Adding the raw sums is the same as collecting every difference of the range into
                // one Moments.
                for (int i = low; i <= high; i++) {
                    pooled.sum += sums[i][s].sum;
                    pooled.squares += sums[i][s].squares;
                    pooled.count += sums[i][s].count;
                }
                // At least two samples are always required, whatever min_samples says, since Sigma
                // needs two.
                if (pooled.count < std::max(2, options.min_samples)) continue;
                // Cut lines write the b and d coefficients as 0. The sample count and stage range
                // follow after "  #" as a comment.
                if (is_cut)
                    std::snprintf(line, sizeof line, "cut %d %d %.3f 0 %.3f 0  # n=%d stages %d-%d\n", stage,
                                  s, pooled.Mean(), pooled.Sigma(), pooled.count, low, high);
                else
                    std::snprintf(line, sizeof line, "endgame %d %d %.3f %.3f  # n=%d stages %d-%d\n", stage,
                                  s, pooled.Mean(), pooled.Sigma(), pooled.count, low, high);
                text << line;
            }
    }
    return text.str();
}
