// The midgame search. The interior nodes and the root share one body (SearchNode<ROOT>), since the root
// differs only in a few steps: exact-only table answers, no cut plans and no polls, the window and move
// texts, noise on the children's values and stores of draft 1. The last two plies run in ShallowSearch,
// which keeps no principal variation and tries moves straight from the learned order. One search runs at
// a time, on the engine's worker thread, over the engine's state structures (midgame_state and those of
// the position, the table and the search support).
#include "othello/engine/search/midgame.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "common/reconstruct.h"

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/eval/eval.h"
#include "othello/engine/eval/reply_leaves.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/text.h"
#include "othello/engine/search/time_control.h"

MidgameState midgame_state;

namespace {

// The switches the callers turn that outlive a game: the budget check after each iteration (the move
// computation sets it to its update flag) and the noise (drawn only while enabled and of an amplitude).
struct MidgameSwitches {
    int budget_checks_on = 1;
    int noise_enabled = 1;
    int noise_amplitude = 0;
};
MidgameSwitches switches;

constexpr int INFINITE_SCORE = SCORE_SENTINEL;
constexpr int NOTHING_FOUND = -SCORE_SENTINEL;
constexpr int ORDER_SIZE = 60;
constexpr int HASH_MOVE_BONUS = 10000;
constexpr int SELECTIVE_FROM_DEPTH = 9;
constexpr int SELECTIVITY_CUT = 1;  // a table entry's selectivity when its search allowed cut plans
constexpr int CUT_MIN_PLY = 8;      // a cut plan needs ply + shallow depth >= 8
constexpr int CUT_BOUND = 7680;     // cut-plan bounds are held within +-60 discs ...
constexpr int DECIDED_LOW = -28999; // ... unless the window is already in decided-game territory
constexpr int COMPACT_EVERY = 4096; // nodes between compactions of the move order

// The last completed iteration, kept so that a stopped iteration can answer with it.
struct CompletedIteration {
    int valid;
    uint32_t hash_hi, hash_lo;
    int side;
    int placed;
    int depth;
    int move;
    int score;
    Assessment assessment;
};
CompletedIteration last_completed;

inline bool StopRequested() {
    return timing.time_abort != 0 || polling.search_aborted != 0;
}

// The leaves one move from a node, which the node does not make on the board: LeafScore of the position
// after side's move at the square (bit k, turning turned), the leaves' start taken at the first of them.
// A node whose parent passes down the reading places of its replying side starts from them.
struct NodeLeaves {
    ReplyLeaves leaves;
    const pattern_codes::Codes* given_places = nullptr;
    bool started = false;
};

inline int ReplyLeafScore(NodeLeaves& node, int side, int k, const bit_moves::Flipped& turned) {
    if (!node.started) {
        if (node.given_places != nullptr)
            StartReplyLeavesAt(&node.leaves, side, *node.given_places);
        else
            StartReplyLeaves(&node.leaves, side);
        node.started = true;
    }
    const ReplyLeaves& leaves = node.leaves;
    if (leaves.placed_after == 60)
        return TerminalScoreOf(leaves.replier_discs - turned.count, leaves.mover_discs + turned.count + 1);
    counters.eval_count.units++;
    return EvaluateReply(leaves, k, turned.discs, turned.count);
}

// By framed-board square: its bit index, and the squares beside it along which a move there can turn
// discs (bit_moves::kNeighbours): a move turns nothing unless the opponent holds one of them.
struct LeafSquares {
    int bit[100];
    uint64_t neighbours[100];
    constexpr LeafSquares() : bit{}, neighbours{} {
        for (int k = 0; k < 64; k++) {
            bit[bit_moves::SquareOfBit(k)] = k;
            neighbours[bit_moves::SquareOfBit(k)] = bit_moves::kNeighbours[k];
        }
    }
};
constexpr LeafSquares kLeafSquares{};

// Whether a move at the empty square can turn anything at all: false tells it is illegal without trying it.
inline bool MayTurn(int square, uint64_t opp) {
    return (kLeafSquares.neighbours[square] & opp) != 0;
}

// The move at the empty square, on the sets only, for a leaf: true when it is legal, with its bit in *k
// and what it turns in *turned.
inline bool LeafMove(int square, uint64_t own, uint64_t opp, int* k, bit_moves::Flipped* turned) {
    if (!MayTurn(square, opp)) return false;
    *k = kLeafSquares.bit[square];
    *turned = move_kernels[*k](own, opp);
    return turned->count != 0;
}

// Before each move of an interior node: look at the node count every 64 moves, poll for an abort every
// 10,000 nodes. True when the search is to stop.
bool PollForStop() {
    midgame_state.poll_counter = (midgame_state.poll_counter + 1) % POLL_MOVE_PERIOD;
    if (midgame_state.poll_counter == 0) {
        double nodes = BigCountValue(&counters.node_count);
        if (nodes - midgame_state.nodes_at_last_poll >= NODE_POLL_INTERVAL) {
            midgame_state.nodes_at_last_poll = nodes;
            if (texts.print_progress) FlushTimedOutput();
            PollAbort();
        }
    }
    return StopRequested();
}

inline bool TableAnswers(const TableEntry& entry, int remaining, int max_selectivity, int side, int alpha,
                         int beta) {
    if (entry.draft < remaining || entry.selectivity > max_selectivity || (entry.flags & TT_MIDGAME) == 0)
        return false;
    if (!ValidateMove(entry.moves[0], side)) return false;
    return (entry.flags & TT_EXACT) != 0 || ((entry.flags & TT_LOWER) != 0 && entry.score >= beta) ||
           ((entry.flags & TT_UPPER) != 0 && entry.score <= alpha);
}

inline void TogglePass() {
    pos.hash_hi ^= hashing.side_toggle_hi;
    pos.hash_lo ^= hashing.side_toggle_lo;
}

inline void SetOneMoveLine(int ply, int move) {
    search_state.pv[ply][ply] = move;
    search_state.pv_length[ply] = ply + 1;
}

int PositionInOrder(int square) {
    const int* order = pos.move_order[pos.placed_count];
    for (int i = 0; i < ORDER_SIZE; i++)
        if (order[i] == square) return i;
    return -1;
}

bool InList(const int* list, int count, int move) {
    for (int k = 0; k < count; k++)
        if (list[k] == move) return true;
    return false;
}

void AppendMoveText(int move) {
    char text[3];
    MoveText(move, text);
    ProgressPrintf("%c%c", text[0], text[1]);
}

void WriteRootWindow(int alpha, int beta) {
    char window[64];
    if (alpha < DECIDED_LOW && beta >= WIN_BASE)
        std::snprintf(window, sizeof window, "[-inf,inf]:");
    else if (alpha < DECIDED_LOW)
        std::snprintf(window, sizeof window, "[-inf,%.1f]:", beta / 128.0);
    else if (beta >= WIN_BASE)
        std::snprintf(window, sizeof window, "[%.1f,inf]:", alpha / 128.0);
    else
        std::snprintf(window, sizeof window, "[%.1f,%.1f]:", alpha / 128.0, beta / 128.0);
    ClearProgressLine();
    ProgressPrintf("%-14s ", window);
}

enum CutResult { CUT_NONE, CUT_SCORED, CUT_RETURN };

// The cut plans of an interior node. Returns CUT_RETURN with *value set when the node is cut
// (or the search stopped), CUT_SCORED when the depth-one pass left the moves scored for the move loop.
CutResult TryCutPlans(int ply, int remaining, int side, int alpha, int beta, TableUse use_table,
                      PassRule pass_ok, int hash_move, int* value) {
    const CutPlan& plan = cut_plans[remaining];
    const int placed = pos.placed_count;
    const int store = use_table == TableUse::USE_TABLE && midgame_state.table_store_on;
    CutResult result = CUT_NONE;
    for (int j = 0; j < plan.tries; j++) {
        const int s = plan.shallow_depth[j];
        // A try too near the root proves too little.
        if (ply + s < CUT_MIN_PLY) continue;
        // The bounds the shallow search must clear, held within +-60 discs.
        const int m = plan.mean[j][placed];
        const int d = plan.sigma[j][placed];
        int lower = alpha + m - d;
        int upper = beta + m + d;
        if (alpha >= DECIDED_LOW && lower < -(CUT_BOUND - 1)) lower = -CUT_BOUND;
        if (beta < WIN_BASE && upper > CUT_BOUND - 1) upper = CUT_BOUND;
        if (s >= 2) {
            // Two null-window probes at the shallow depth; a stopped probe proves nothing.
            result = CUT_NONE; // the probes reuse this ply's lists
            int v = MidgameNodeSearch(ply, ply + s, side, upper - 1, upper, use_table, Selection::FULL_WIDTH,
                                      pass_ok);
            if (StopRequested()) return *value = ABORT_SCORE, CUT_RETURN;
            if (v >= upper) {
                if (store)
                    StoreTransposition(TableSlots::MIDGAME_SLOTS, beta, search_state.pv[ply][ply],
                                       TT_MIDGAME | TT_LOWER, remaining, SELECTIVITY_CUT);
                return *value = beta, CUT_RETURN;
            }
            v = MidgameNodeSearch(ply, ply + s, side, lower, lower + 1, use_table, Selection::FULL_WIDTH,
                                  pass_ok);
            if (StopRequested()) return *value = ABORT_SCORE, CUT_RETURN;
            if (v <= lower) {
                if (store)
                    StoreTransposition(TableSlots::MIDGAME_SLOTS, alpha, search_state.pv[ply][ply],
                                       TT_MIDGAME | TT_UPPER, remaining, SELECTIVITY_CUT);
                return *value = alpha, CUT_RETURN;
            }
            continue;
        }
        // The depth-one pass: every move scored by its static value.
        const int opponent = OpponentOf(side);
        const int* order = pos.move_order[placed];
        int* candidates = midgame_state.ordering_candidates[placed];
        int count = 0;
        int best1 = lower;
        int top_move = 0, top_value = NOTHING_FOUND;
        pos.ply_move_count[placed] = 0;
        const uint64_t own = pos.disc_bits[side], opp = pos.disc_bits[opponent];
        NodeLeaves leaves;
        int n = 60 - placed;
        for (int i = 0; i < ORDER_SIZE && n > 0; i++) {
            const int square = order[i];
            if (pos.board[square] != SQ_EMPTY) continue;
            n--;
            int k;
            bit_moves::Flipped turned;
            if (!LeafMove(square, own, opp, &k, &turned)) continue;
            const int v = -ReplyLeafScore(leaves, side, k, turned);
            counters.node_count.units++;
            if (v > best1) {
                best1 = v;
                if (v >= upper) {
                    if (store)
                        StoreTransposition(TableSlots::MIDGAME_SLOTS, beta, square, TT_MIDGAME | TT_LOWER,
                                           remaining, SELECTIVITY_CUT);
                    SetOneMoveLine(ply, square);
                    return *value = beta, CUT_RETURN;
                }
            }
            if (v > top_value) top_value = v, top_move = square;
            search_state.move_scores[placed][square] = v + (square == hash_move ? HASH_MOVE_BONUS : 0);
            candidates[count++] = i;
        }
        pos.ply_move_count[placed] = count;
        if (best1 == lower && count > 0) {
            if (store)
                StoreTransposition(TableSlots::MIDGAME_SLOTS, alpha, top_move, TT_MIDGAME | TT_UPPER,
                                   remaining, SELECTIVITY_CUT);
            search_state.pv_length[ply] = ply;
            return *value = alpha, CUT_RETURN;
        }
        result = CUT_SCORED;
    }
    return result;
}

// The steps a node takes for every move are expanded in place, as if written in the node: a call per move
// costs the search measurably.
#if defined(__GNUC__)
#define NODE_STEP __attribute__((always_inline)) inline
#else
#define NODE_STEP inline
#endif

// The moves of one node in the order they are tried. list starts as the table's moves (hash_count of
// them) and then keeps the node's best moves, most recent first; the other lists are this ply's rows of
// the per-ply arrays, which the cut plans may have filled already (scored).
struct NodeMoves {
    int* order;
    int* candidates;
    int* count;
    int* scores;
    int list[4];
    int hash_count;
    bool scored;
    bool ordered;
};

// The ordering pass: every legal move not yet listed is searched one ply deep (two from 10 plies left)
// and listed with its score. The root walks the whole order list, other nodes stop after the last
// empty square.
template <bool ROOT> void ScoreRemainingMoves(int ply, int remaining, int side, NodeMoves& m) {
    const int placed = pos.placed_count;
    const int opponent = OpponentOf(side);
    const int ext = remaining < 10 ? 1 : 2;
    const uint64_t own = pos.disc_bits[side], opp = pos.disc_bits[opponent];
    NodeLeaves leaves;
    int best_so_far = NOTHING_FOUND;
    int n = ROOT ? ORDER_SIZE : 60 - placed;
    for (int i = 0; i < ORDER_SIZE && n > 0; i++) {
        const int square = m.order[i];
        if (pos.board[square] != SQ_EMPTY) continue;
        if (!ROOT) n--;
        if (InList(m.list, m.hash_count, square)) continue;
        int v;
        if (ext == 1) {
            // One ply deep the move's search is its leaf.
            int k;
            bit_moves::Flipped turned;
            if (!LeafMove(square, own, opp, &k, &turned)) continue;
            counters.node_count.units++;
            v = ReplyLeafScore(leaves, side, k, turned);
        } else {
            if (!MayTurn(square, opp) || ApplyMove(side, square, HashUpdate::HASH_UPDATED) == 0) continue;
            v = MidgameNodeSearch(ply + 1, ply + ext, opponent, NOTHING_FOUND, -best_so_far,
                                  TableUse::NO_TABLE, Selection::FULL_WIDTH, PassRule::PASS_ALLOWED);
            RetractMove(side, square);
        }
        best_so_far = std::max(best_so_far, -v);
        m.scores[square] = -v;
        assert(*m.count < CANDIDATES_PER_PLY);
        m.candidates[(*m.count)++] = i;
    }
}

// The next move to try and its place in the order list; false when every move was tried. The table's
// moves come first, then (after one ordering pass) the best-scored of the rest.
template <bool ROOT>
NODE_STEP bool NextMove(int tried, int ply, int remaining, int side, NodeMoves& m, int* move, int* position) {
    if (!m.scored && tried < m.hash_count) {
        *move = m.list[tried];
        *position = PositionInOrder(*move);
        assert(*position >= 0 && *m.count < CANDIDATES_PER_PLY);
        m.candidates[(*m.count)++] = *position;
        return true;
    }
    if (!m.ordered) {
        m.ordered = true;
        ScoreRemainingMoves<ROOT>(ply, remaining, side, m);
    }
    if (tried >= *m.count) return false;
    int pick = tried;
    for (int k = tried + 1; k < *m.count; k++)
        if (m.scores[m.order[m.candidates[k]]] > m.scores[m.order[m.candidates[pick]]]) pick = k;
    std::swap(m.candidates[tried], m.candidates[pick]);
    *position = m.candidates[tried];
    *move = m.order[*position];
    return true;
}

// The value of a move that stands on the board: the first move with the full window, the others with a
// null window and, when the value falls inside the window, once more with the full one (*researched).
// At the root every value carries the move's noise.
template <bool ROOT>
NODE_STEP int SearchMoveValue(int tried, int ply, int depth, int opponent, int noise, int a, int beta,
                              TableUse use_table, Selection selective, bool* researched) {
    *researched = false;
    if (tried == 0) {
        const int v = -MidgameNodeSearch(ply + 1, depth, opponent, noise - beta, noise - a, use_table,
                                         selective, PassRule::PASS_ALLOWED);
        return ROOT ? AddNoise(v, noise) : v;
    }
    int v = -MidgameNodeSearch(ply + 1, depth, opponent, noise - a - 1, noise - a, use_table, selective,
                               PassRule::PASS_ALLOWED);
    if (ROOT) v = AddNoise(v, noise);
    if (v > a && v < beta) {
        v = -MidgameNodeSearch(ply + 1, depth, opponent, noise - beta, INFINITE_SCORE, use_table, selective,
                               PassRule::PASS_ALLOWED);
        if (ROOT) v = AddNoise(v, noise);
        *researched = true;
    }
    return v;
}

// The root's progress line after a move: a new best value against the window, and the line flushed when a
// later move takes the lead in a deep iteration.
void ReportRootMove(int v, int alpha, int beta, bool became_best, int tried, int depth) {
    if (became_best) {
        if (v <= alpha)
            ProgressPrintf("<%.2f", (v + 1) / 128.0);
        else if (v >= beta)
            ProgressPrintf(">%.2f", (v - 1) / 128.0);
        else
            ProgressPrintf("=%.2f", v / 128.0);
    }
    ProgressPrintf(" ");
    if (became_best && tried > 0 && texts.print_progress && depth >= 10) FlushProgressLine(stdout);
}

// A node's last two plies, searched without a line of their own; the node's line is the move
// found, or empty where the game ended.
NODE_STEP int LastTwoPlies(int ply, int depth, int side, int alpha, int beta, TableUse use_table,
                           PassRule pass_ok) {
    const int v = ShallowSearch(ply, depth, side, alpha, beta, use_table, pass_ok);
    if (midgame_state.shallow_best_move == PASS_MOVE)
        search_state.pv_length[ply] = ply;
    else
        SetOneMoveLine(ply, midgame_state.shallow_best_move);
    return v;
}

// A node's table entry (the root takes exact entries only). True when it answers the node
// (*value, the line its move); otherwise a slot whose draft is 0 holds nothing (a miss, or cleared since)
// and gives no hash moves.
template <bool ROOT>
bool ProbeNode(int ply, int remaining, int sel, int side, int alpha, int beta, TableEntry* entry,
               int* value) {
    *entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    const bool usable = !ROOT || (entry->flags & TT_EXACT) != 0;
    if (usable && TableAnswers(*entry, remaining, sel, side, alpha, beta)) {
        SetOneMoveLine(ply, entry->moves[0]);
        *value =
            ROOT ? AddNoise(entry->score, midgame_state.evaluation_noise[entry->moves[0]]) : entry->score;
        return true;
    }
    if (entry->draft == 0) entry->moves[0] = entry->moves[1] = entry->moves[2] = entry->moves[3] = 0;
    return false;
}

// The start of a node's move loop: this ply's lists and, unless the cut plans scored the moves already, the
// table's legal moves, each once, to be tried first.
NodeMoves StartNodeMoves(int placed, int scored, int probe, const TableEntry& entry, int side) {
    NodeMoves m{pos.move_order[placed],
                midgame_state.ordering_candidates[placed],
                &pos.ply_move_count[placed],
                search_state.move_scores[placed],
                {0, 0, 0, 0},
                0,
                scored != 0,
                scored != 0};
    if (!scored) {
        *m.count = 0;
        if (probe)
            for (int k = 0; k < 4; k++)
                if (ValidateMove(entry.moves[k], side) && !InList(m.list, m.hash_count, entry.moves[k]))
                    m.list[m.hash_count++] = entry.moves[k];
    }
    return m;
}

template <bool ROOT>
int SearchNode(int ply, int depth, int side, int alpha, int beta, TableUse use_table, Selection selective,
               PassRule pass_ok);

// A node without a legal move: the game's end after a pass, else the opponent's search.
template <bool ROOT>
int PassOrEnd(int ply, int depth, int side, int alpha, int beta, TableUse use_table, Selection selective,
              PassRule pass_ok) {
    if (pass_ok == PassRule::AFTER_PASS) {
        search_state.pv_length[ply] = ply;
        return TerminalScore(side);
    }
    TogglePass();
    const int v = SearchNode<ROOT>(ply, depth, OpponentOf(side), -beta, -alpha, use_table, selective,
                                   PassRule::AFTER_PASS);
    TogglePass();
    return -v;
}

// An interior node (ROOT false) or the root of an iteration (ROOT true); the steps are those of an
// interior node, the root's differences are marked.
template <bool ROOT>
int SearchNode(int ply, int depth, int side, int alpha, int beta, TableUse use_table, Selection selective,
               PassRule pass_ok) {
    // A leaf.
    if (ply >= depth) {
        counters.node_count.units++;
        return LeafScore(side);
    }
    // The last two plies.
    const int remaining = depth - ply;
    if (remaining < 3) return LastTwoPlies(ply, depth, side, alpha, beta, use_table, pass_ok);
    // The node counts; what it may do with the table.
    counters.node_count.units++;
    const int table = use_table == TableUse::USE_TABLE;
    const int sel = selective == Selection::SELECTIVE ? SELECTIVITY_CUT : SELECTIVITY_EXACT;
    const int probe = table && midgame_state.table_probe_on;
    const int store = table && midgame_state.table_store_on;
    const int draft = ROOT ? 1 : remaining;
    const int placed = pos.placed_count;
    const int opponent = OpponentOf(side);
    // The table; the root takes exact entries only.
    TableEntry entry{};
    int hash_move = NO_TABLE_MOVE;
    if (probe) {
        int value = 0;
        if (ProbeNode<ROOT>(ply, remaining, sel, side, alpha, beta, &entry, &value)) return value;
        hash_move = entry.draft == 0 ? NO_TABLE_MOVE : entry.moves[0];
        // The moves' searches probe the table too: their slots are fetched meanwhile.
        PrefetchChildSlots(TableSlots::MIDGAME_SLOTS, side);
    }
    // Cut plans (never at the root).
    int scored = 0;
    if (!ROOT && selective == Selection::SELECTIVE && remaining < CUT_PLAN_COUNT &&
        cut_plans[remaining].tries > 0) {
        int value = 0;
        CutResult cut = TryCutPlans(ply, remaining, side, alpha, beta, use_table, pass_ok, hash_move, &value);
        if (cut == CUT_RETURN) return value;
        scored = cut == CUT_SCORED;
    }
    if (ROOT && search_state.hint_move == 0) WriteRootWindow(alpha, beta);
    // The move loop.
    NodeMoves m = StartNodeMoves(placed, scored, probe, entry, side);
    int best = NOTHING_FOUND, best_position = -1;
    int a = alpha;
    for (int tried = 0;; tried++) {
        // The hash moves first, then the best-scored of the rest.
        int move, position;
        if (!NextMove<ROOT>(tried, ply, remaining, side, m, &move, &position)) break;
        // Poll for a stop (not at the root).
        if (!ROOT && PollForStop()) return ABORT_SCORE;
        if (ROOT && search_state.hint_move == 0) AppendMoveText(move);
        // The first move with the full window, the others with a null window and a re-search.
        const int noise = ROOT ? midgame_state.evaluation_noise[move] : 0;
        const int flips = ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        assert(flips > 0);
        (void)flips;
        if (tried > 0) a = std::max(a, best);
        bool researched = false;
        const int v = SearchMoveValue<ROOT>(tried, ply, depth, opponent, noise, a, beta, use_table, selective,
                                            &researched);
        bool became_best = false;
        if (tried == 0 || v > best) {
            best = v;
            best_position = position;
            became_best = true;
            if (ROOT && (tried == 0 || (researched && !StopRequested())))
                midgame_state.midgame_root_best_move = move;
        }
        // Take the move back; a stop leaves the node at once.
        RetractMove(side, move);
        if (StopRequested()) return ABORT_SCORE;
        // The move's ordering score.
        m.scores[move] = v;
        // A new best move: the node's best-move list and its line.
        if (became_best) {
            PushBestMove(m.list, move, tried, m.hash_count);
            AdoptChildLine(ply, move);
        }
        if (ROOT && search_state.hint_move == 0) ReportRootMove(v, alpha, beta, became_best, tried, depth);
        // A cut-off.
        if (best >= beta) {
            PromoteMove(position);
            if (store)
                StoreTranspositionMoves(TableSlots::MIDGAME_SLOTS, best, m.list, TT_MIDGAME | TT_LOWER, draft,
                                        sel);
            return best;
        }
        // The start position's four moves are equivalent by symmetry: one is enough.
        if (ROOT && placed == 0) {
            StoreTranspositionMoves(TableSlots::MIDGAME_SLOTS, best, m.list, TT_MIDGAME | TT_EXACT, 1, sel);
            return best;
        }
    }
    // End of the moves: a pass or the game's end, else the node's value stored.
    if (*m.count == 0) return PassOrEnd<ROOT>(ply, depth, side, alpha, beta, use_table, selective, pass_ok);
    PromoteMove(best_position);
    if (store)
        StoreTranspositionMoves(TableSlots::MIDGAME_SLOTS, best, m.list,
                                best > alpha ? TT_MIDGAME | TT_EXACT : TT_MIDGAME | TT_UPPER, draft, sel);
    return best;
}

bool IterationSlot(int index) {
    return index >= 0 && index < ITERATION_SLOTS;
}

// The value for Black of a score for side, and back.
inline int ForBlack(int score, int side) {
    return side == SQ_BLACK ? score : -score;
}

void WriteStatusLine(int side, int depth, bool stopped, const Assessment& out) {
    ClearStatusLine();
    StatusPrintf("--> ");
    StatusPrintf("%s", stopped ? "*" : " ");
    StatusPrintf("%2d  ", depth);
    char* text = AssessmentText(out, TextForm::BRIEF_TEXT);
    StatusPrintf("%-10s  ", text);
    std::free(text);
    AppendNodeCountText(BigCountValue(&counters.node_count));
    if (search_state.hint_move != 0) {
        char hint[3];
        MoveText(search_state.hint_move, hint);
        StatusPrintf("{%c%c} ", hint[0], hint[1]);
    }
    if (search_state.pv_length[0] > 0)
        ExtendPvFromTable(side, TableSlots::MIDGAME_SLOTS, TT_EXACT, INFINITE_SCORE);
    AppendPvText(search_state.pv[0], depth);
    const double elapsed = ElapsedMoveTime();
    AppendTimeText(elapsed);
    if (elapsed != 0.0)
        StatusPrintf("%6.0f %s", BigCountValue(&counters.node_count) / (elapsed + 0.001), "nps");
}

} // namespace

void ResetMidgameState() {
    Reconstruct(midgame_state);
    last_completed.valid = 0;
    DrawEvaluationNoise();
}

void SetTableUse(TableProbes probe, TableStores store) {
    midgame_state.table_probe_on = probe == TableProbes::PROBES;
    midgame_state.table_store_on = store == TableStores::STORES;
}

void SetBudgetChecks(Switch on) {
    switches.budget_checks_on = on == Switch::SWITCH_ON;
}

void ClearBudgetStop() {
    midgame_state.budget_stop = 0;
}

int BudgetStopped() {
    return midgame_state.budget_stop;
}

void RaiseBudgetStop() {
    midgame_state.budget_stop = switches.budget_checks_on;
}

void DrawEvaluationNoise() {
    for (int& noise : midgame_state.evaluation_noise) {
        if (switches.noise_enabled != 0 && switches.noise_amplitude != 0)
            noise = NextRandom() % switches.noise_amplitude - switches.noise_amplitude / 2;
        else
            noise = 0;
    }
}

void SetNoiseEnabled(Switch on) {
    switches.noise_enabled = on == Switch::SWITCH_ON;
}

void SetNoiseAmplitude(int amplitude) {
    switches.noise_amplitude = amplitude;
}

int AddNoise(int score, int noise) {
    if (score >= NOISE_DECIDED_SCORE || score <= -NOISE_DECIDED_SCORE) return score;
    return score + noise;
}

int LeafScore(int side) {
    if (pos.placed_count == 60) return TerminalScore(side);
    counters.eval_count.units++;
    return EvaluateByCodes(side);
}

namespace {

// ShallowSearch, with the reading places of the replying side at hand for a node one ply from the end
// (given_places, or null).
int ShallowNode(int ply, int depth, int side, int alpha, int beta, TableUse use_table, PassRule pass_ok,
                const pattern_codes::Codes* given_places) {
    // The node counts; a leaf.
    counters.node_count.units++;
    if (ply >= depth) return LeafScore(side);
    // The table only two plies from the end.
    const int remaining = depth - ply;
    const int table = remaining >= 2 && use_table == TableUse::USE_TABLE;
    const int placed = pos.placed_count;
    // A full-width entry may answer the node.
    if (table && midgame_state.table_probe_on) {
        const TableEntry entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
        if (entry.selectivity == SELECTIVITY_EXACT &&
            TableAnswers(entry, remaining, SELECTIVITY_EXACT, side, alpha, beta)) {
            midgame_state.shallow_best_move = entry.moves[0];
            return entry.score;
        }
    }
    // Now and then the occupied squares of the ply's order move back.
    if (counters.node_count.units % COMPACT_EVERY == 0) CompactMoveOrder(placed);
    const int opponent = OpponentOf(side);
    const int* order = pos.move_order[placed];
    const uint64_t own = pos.disc_bits[side], opp = pos.disc_bits[opponent];
    NodeLeaves leaves;
    leaves.given_places = given_places;
    // Two plies from the end, this node's own reading places, moved on by each move for its child.
    pattern_codes::Codes own_places, child_places;
    bool own_places_taken = false;
    int best = NOTHING_FOUND, best_move = -1, best_position = -1;
    int n = 60 - placed;
    // The moves in the learned order, until every empty square was seen: the last ply by static values,
    // the one before by principal-variation searches.
    for (int i = 0; i < ORDER_SIZE && n > 0; i++) {
        const int square = order[i];
        if (pos.board[square] != SQ_EMPTY) continue;
        n--;
        if (remaining == 1) {
            int k;
            bit_moves::Flipped turned;
            if (!LeafMove(square, own, opp, &k, &turned)) continue;
            const int v = -ReplyLeafScore(leaves, side, k, turned);
            counters.node_count.units++;
            if (v > best) {
                best = v;
                best_move = square;
                best_position = i;
                if (v >= beta) {
                    PromoteMove(i);
                    midgame_state.shallow_best_move = square;
                    return v;
                }
            }
            continue;
        }
        if (!MayTurn(square, opp)) continue;
        if (remaining == 2 && !own_places_taken) {
            own_places = pattern_codes::ReadingPlaces(pattern_codes::BoardCodes(), side);
            own_places_taken = true;
        }
        if (ApplyMove(side, square,
                      remaining >= 3 && table ? HashUpdate::HASH_UPDATED : HashUpdate::HASH_UNCHANGED) == 0)
            continue;
        const pattern_codes::Codes* places = nullptr;
        if (remaining == 2) {
            child_places = pattern_codes::PlacesAfterOwnMove(own_places, kLeafSquares.bit[square],
                                                             pos.turned_at_ply[placed]);
            places = &child_places;
        }
        int v;
        if (best_move < 0) {
            v = -ShallowNode(ply + 1, depth, opponent, -beta, -alpha, use_table, PassRule::PASS_ALLOWED,
                             places);
            best = v;
            best_move = square;
            best_position = i;
        } else {
            const int a = std::max(alpha, best);
            v = -ShallowNode(ply + 1, depth, opponent, -a - 1, -a, use_table, PassRule::PASS_ALLOWED, places);
            if (v > a && v < beta)
                v = -ShallowNode(ply + 1, depth, opponent, -beta, INFINITE_SCORE, use_table,
                                 PassRule::PASS_ALLOWED, places);
            if (v > best) {
                best = v;
                best_move = square;
                best_position = i;
            }
        }
        RetractMove(side, square);
        if (best >= beta) {
            PromoteMove(best_position);
            midgame_state.shallow_best_move = best_move;
            if (table && midgame_state.table_store_on)
                StoreTransposition(TableSlots::MIDGAME_SLOTS, best, best_move, TT_MIDGAME | TT_LOWER,
                                   remaining, SELECTIVITY_EXACT);
            return best;
        }
    }
    // No legal move: a pass, or the end of the game.
    if (best_move < 0) {
        if (pass_ok == PassRule::AFTER_PASS) {
            midgame_state.shallow_best_move = PASS_MOVE;
            return TerminalScore(side);
        }
        TogglePass();
        const int v =
            ShallowNode(ply, depth, opponent, -beta, -alpha, use_table, PassRule::AFTER_PASS, nullptr);
        TogglePass();
        return -v;
    }
    // The best move forward in the order, and the value stored.
    PromoteMove(best_position);
    midgame_state.shallow_best_move = best_move;
    if (table && midgame_state.table_store_on)
        StoreTransposition(TableSlots::MIDGAME_SLOTS, best, best_move,
                           best > alpha ? TT_MIDGAME | TT_EXACT : TT_MIDGAME | TT_UPPER, remaining,
                           SELECTIVITY_EXACT);
    return best;
}

} // namespace

int ShallowSearch(int ply, int depth, int side, int alpha, int beta, TableUse use_table, PassRule pass_ok) {
    return ShallowNode(ply, depth, side, alpha, beta, use_table, pass_ok, nullptr);
}

int MidgameNodeSearch(int ply, int depth, int side, int alpha, int beta, TableUse use_table,
                      Selection selective, PassRule pass_ok) {
    return SearchNode<false>(ply, depth, side, alpha, beta, use_table, selective, pass_ok);
}

int MidgameRootPass(int ply, int depth, int side, int alpha, int beta, TableUse use_table,
                    Selection selective, PassRule pass_ok) {
    return SearchNode<true>(ply, depth, side, alpha, beta, use_table, selective, pass_ok);
}

void PushBestMove(int list[4], int move, int tried, int hash_count) {
    // A hash move is entry tried of the list; anything else is new and drops the fourth entry.
    int last = tried < hash_count ? tried : 3;
    if (last > 3) last = 3;
    for (int k = last; k > 0; k--) list[k] = list[k - 1];
    list[0] = move;
}

int DepthOneSearch(int side) {
    ListLegalMoves(side);
    const int placed = pos.placed_count;
    const int opponent = OpponentOf(side);
    const int count = pos.ply_move_count[placed];
    if (count == 0) {
        // Not for a side without a move; answer with the position's value all the same.
        search_state.pv_length[0] = 0;
        return ShallowSearch(0, 1, side, NOTHING_FOUND, INFINITE_SCORE, TableUse::NO_TABLE,
                             PassRule::PASS_ALLOWED);
    }
    int best = NOTHING_FOUND, best_move = PASS_MOVE;
    int best_safe = NOTHING_FOUND, best_safe_move = PASS_MOVE;
    for (int k = 0; k < count; k++) {
        const int move = pos.ply_moves[placed][k];
        counters.node_count.units++;
        ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        counters.eval_count.units++;
        const int s = -EvaluateByCodes(opponent);
        const int t = -MidgameNodeSearch(1, 2, opponent, NOTHING_FOUND, INFINITE_SCORE, TableUse::NO_TABLE,
                                         Selection::FULL_WIDTH, PassRule::AFTER_PASS);
        RetractMove(side, move);
        if (s > best) best = s, best_move = move;
        if (t >= DECIDED_LOW && s > best_safe) best_safe = s, best_safe_move = move;
    }
    search_state.pv_length[0] = 1;
    if (best_safe_move != PASS_MOVE) {
        search_state.pv[0][0] = best_safe_move;
        return best_safe;
    }
    search_state.pv[0][0] = best_move;
    return best;
}

int RunMidgameSearch(int side, int depth, GameUpdate update, Assessment* out) {
    if (depth < 1) depth = 1; // there is no iteration below depth 1
    // The polls start afresh; the disc counts of the root.
    midgame_state.nodes_at_last_poll = 0.0;
    midgame_state.poll_counter = 0;
    const int placed = pos.placed_count;
    pos.black_discs[placed] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[placed] = DiscsOfColour(SQ_WHITE);
    const int t = pos.black_discs[placed] + pos.white_discs[placed] - 4;
    const uint32_t entry_hash_hi = pos.hash_hi, entry_hash_lo = pos.hash_lo;
    // Nothing found yet.
    MakeAssessment(out, CAT_FIXED, OUTCOME_OPEN, 0, 0.0, 0, BookBased::NOT_FROM_BOOK);
    // The deepest ply inherits the order learned two plies above it.
    PrepareMoveOrder(placed + depth);
    // One root pass, selective from depth 9 on. (Row 0 is rewritten by the search; nothing of an earlier one
    // may stand in for it.)
    search_state.pv_length[0] = 0;
    int f = depth == 1 ? DepthOneSearch(side)
                       : MidgameRootPass(0, depth, side, NOTHING_FOUND, INFINITE_SCORE, TableUse::USE_TABLE,
                                         depth >= SELECTIVE_FROM_DEPTH ? Selection::SELECTIVE
                                                                       : Selection::FULL_WIDTH,
                                         PassRule::PASS_ALLOWED);
    const bool stopped = StopRequested();
    int move;
    if (stopped) {
        // A stopped iteration counts for nothing: answer with the last completed one of this position,
        // or with nothing.
        const CompletedIteration& done = last_completed;
        if (done.valid && done.hash_hi == entry_hash_hi && done.hash_lo == entry_hash_lo &&
            done.side == side && done.placed == placed && done.depth < depth) {
            *out = done.assessment;
            f = done.score;
            move = done.move;
            search_state.pv[0][0] = move;
            search_state.pv_length[0] = 1;
        } else {
            MakeAssessment(out, CAT_INTERRUPTED, OUTCOME_OPEN, 0, 0.0, 0, BookBased::NOT_FROM_BOOK);
            f = ABORT_SCORE;
            move = PASS_MOVE;
            search_state.pv_length[0] = 0;
        }
    } else {
        // Record the iteration's score by the ply where it ends (always the latest search's).
        const int end = t + depth;
        if (update == GameUpdate::GAME_MOVE && IterationSlot(end)) {
            midgame_state.iteration_done[end] = 1;
            midgame_state.iteration_scores[end] = ForBlack(f, side);
        }
        // The reported value smooths the odd-even swing of successive depths.
        int h = f;
        if (update == GameUpdate::GAME_MOVE && IterationSlot(end) && IterationSlot(end - 1) &&
            midgame_state.iteration_done[end] && midgame_state.iteration_done[end - 1])
            h = ForBlack((midgame_state.iteration_scores[end] + midgame_state.iteration_scores[end - 1]) / 2,
                         side);
        // The assessment: a decided game as its margin, else the smoothed value.
        if (f >= WIN_BASE)
            MakeAssessment(out, CAT_EXACT, OUTCOME_WIN, (f - WIN_BASE) * SCORE_UNIT, 0.0, depth,
                           BookBased::NOT_FROM_BOOK);
        else if (f <= -WIN_BASE)
            MakeAssessment(out, CAT_EXACT, OUTCOME_LOSS, (f + WIN_BASE) * SCORE_UNIT, 0.0, depth,
                           BookBased::NOT_FROM_BOOK);
        else
            MakeAssessment(out, CAT_MIDGAME, OUTCOME_OPEN, h, 0.0, depth, BookBased::NOT_FROM_BOOK);
        // The move to play; none for a side that had to pass.
        move = search_state.pv_length[0] > 0 && ValidateMove(search_state.pv[0][0], side)
                   ? search_state.pv[0][0]
                   : PASS_MOVE;
    }
    // The status line.
    WriteStatusLine(side, depth, stopped, *out);
    if (!stopped) {
        last_completed =
            CompletedIteration{1, entry_hash_hi, entry_hash_lo, side, placed, depth, move, f, *out};
        // The time budget, when it is checked.
        if (switches.budget_checks_on &&
            (OverBudget() || (OverExtendedBudget() && depth >= timing.planned_saved_count)))
            RaiseBudgetStop();
    }
    // The value for the callers.
    midgame_state.last_search_score = f;
    return move;
}
