// Making the opening lines: a counted tree of the games' turned openings, the lines cut from it, and
// the table written out. The tree of all openings to 27 moves has about a million and a half nodes, so
// children are kept in one sorted vector of (parent, move) keys rather than per node.
#include "tools/othello/opening_lines/opening_lines_maker.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>

#include "othello/engine/core/board.h"

namespace {

constexpr int kF5 = SquareOf(5, 6);

// Whether a symmetry keeps the position whose discs stand on the given squares (it then maps the discs
// onto discs of the same colour, and so the empty squares onto empty ones).
bool KeepsPosition(const GameReplay& replay, const std::vector<int>& discs, const int* map) {
    for (int s : discs)
        if (replay.cells[map[s]] != replay.cells[s]) return false;
    return true;
}

std::vector<int> ParseMoves(const std::string& text) {
    std::vector<int> moves;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        moves.push_back(SquareOf(text[i + 1] - '0', text[i] - 'a' + 1));
    return moves;
}

std::string MovesText(const std::vector<int>& moves, size_t from) {
    std::string text;
    for (size_t i = from; i < moves.size(); i++) {
        char square[3];
        SquareText(moves[i], square);
        text += square;
    }
    return text;
}

// The counted tree of openings: node 0 is the start position.
struct OpeningCounts {
    std::vector<int> count{0};
    std::vector<int> depth{0};
    std::vector<int> parent{-1};
    std::vector<int> move{0};
    std::unordered_map<long long, int> child; // node x 100 + move -> node

    int Child(int node, int square) {
        const long long key = static_cast<long long>(node) * 100 + square;
        auto it = child.find(key);
        if (it != child.end()) return it->second;
        const int id = static_cast<int>(count.size());
        count.push_back(0);
        depth.push_back(depth[node] + 1);
        parent.push_back(node);
        move.push_back(square);
        child.emplace(key, id);
        return id;
    }
    std::vector<int> Moves(int node) const {
        std::vector<int> moves;
        for (; node > 0; node = parent[node]) moves.push_back(move[node]);
        std::reverse(moves.begin(), moves.end());
        return moves;
    }
};

// The table's tree of full lines for ordering: children on given lines first, in the given order, then
// the others by square.
struct OrderNode {
    std::map<std::pair<int, int>, int> children; // (rank, square) -> node
    int line = -1;                               // the line that ends here
};

void WalkInOrder(const std::vector<OrderNode>& nodes, int node, std::vector<int>* order) {
    if (nodes[node].line >= 0) order->push_back(nodes[node].line);
    for (const auto& entry : nodes[node].children) WalkInOrder(nodes, entry.second, order);
}

std::vector<FullLine> InTableOrder(const std::vector<FullLine>& lines, int given_count) {
    std::vector<OrderNode> nodes(1);
    for (int i = 0; i < static_cast<int>(lines.size()); i++) {
        int node = 0;
        for (int square : lines[i].moves) {
            const int rank = i < given_count ? i : INT_MAX;
            // A child already made keeps its rank.
            int found = -1;
            for (const auto& entry : nodes[node].children)
                if (entry.first.second == square) found = entry.second;
            if (found < 0) {
                found = static_cast<int>(nodes.size());
                nodes.emplace_back();
                nodes[node].children[{rank, square}] = found;
            }
            node = found;
        }
        nodes[node].line = i;
    }
    std::vector<int> order;
    WalkInOrder(nodes, 0, &order);
    std::vector<FullLine> ordered;
    for (int i : order) ordered.push_back(lines[i]);
    return ordered;
}

} // namespace

std::vector<OpeningLine> GivenOpeningLines() {
    return {{0, 52, "f5f4e3d2e2"}, {3, 58, "f2e2"}, {3, 101, "d6f3"}, {3, 59, "f6d3e2f3"}, {5, 66, "c4"}};
}

std::vector<int> NormalisedOpening(const StoredGame& game, int max_moves) {
    std::vector<int> opening;
    GameReplay replay;
    StartGameReplay(&replay);
    std::vector<int> discs = {SquareOf(4, 4), SquareOf(4, 5), SquareOf(5, 4), SquareOf(5, 5)};
    int turn[100]; // original square -> turned square
    for (int s = 0; s < 100; s++) turn[s] = s;
    for (int ply = 0; ply < max_moves && ply < GAME_MOVE_BYTES; ply++) {
        const int original = game.moves[ply];
        if (original < 11 || original > 88 || original % 10 == 0 || original % 10 == 9) break;
        // 1. Among the symmetries that keep the position, the one that gives the move its least image
        //    (f5 for the first move).
        const int square = turn[original];
        int best = 0;
        for (int k = 1; k < 8; k++) {
            if (!KeepsPosition(replay, discs, opening_tree.tree_symmetry_maps[k])) continue;
            const int image = opening_tree.tree_symmetry_maps[k][square];
            const int best_image = opening_tree.tree_symmetry_maps[best][square];
            if (ply == 0 ? image == kF5 && best_image != kF5 : image < best_image) best = k;
        }
        for (int s = 0; s < 100; s++) turn[s] = opening_tree.tree_symmetry_maps[best][turn[s]];
        // 2. The move, for the side to move only.
        const int played = turn[original];
        if (PlayReplayMove(&replay, played) != MOVE_PLAYED) break;
        opening.push_back(played);
        discs.push_back(played);
    }
    return opening;
}

namespace {

// Step 1: the given lines, each as its whole line of moves.
std::vector<std::vector<int>> GivenLineMoves() {
    std::vector<std::vector<int>> given_moves;
    for (const OpeningLine& record : GivenOpeningLines()) {
        std::vector<int> moves;
        if (!given_moves.empty())
            moves.assign(given_moves.back().begin(), given_moves.back().begin() + record.shared_plies);
        for (int square : ParseMoves(record.move_text)) moves.push_back(square);
        given_moves.push_back(moves);
    }
    return given_moves;
}

// Step 2: the counted tree of the turned openings of the games that replay whole; returns how many games
// it counts.
int CountOpenings(const std::vector<StoredGame>& games, int max_moves, OpeningCounts* counts) {
    int games_used = 0;
    for (const StoredGame& game : games) {
        if (CheckGameMoves(game.moves).status != MOVE_PLAYED) continue;
        const std::vector<int> opening = NormalisedOpening(game, max_moves);
        if (opening.empty()) continue;
        games_used++;
        int node = 0;
        counts->count[0]++;
        for (int square : opening) {
            node = counts->Child(node, square);
            counts->count[node]++;
        }
    }
    return games_used;
}

// Step 3: which nodes may end a line beside the given ones (rule 4), walking down from the root: a node
// off the given lines that does not continue one and left them at a position of the last of them.
// Parents come before their children.
std::vector<char> LineEndsAllowed(const OpeningCounts& counts,
                                  const std::vector<std::vector<int>>& given_moves) {
    const int node_count = static_cast<int>(counts.count.size());
    // The given lines' tree: move -> node, whether a line ends at a node, the last line through it.
    std::vector<std::map<int, int>> given_child(1);
    std::vector<char> given_end(1, 0);
    std::vector<int> given_last_line(1, 0);
    for (int i = 0; i < static_cast<int>(given_moves.size()); i++) {
        int g = 0;
        given_last_line[0] = i;
        for (int square : given_moves[i]) {
            auto it = given_child[g].find(square);
            if (it == given_child[g].end()) {
                it = given_child[g].emplace(square, static_cast<int>(given_child.size())).first;
                given_child.emplace_back();
                given_end.push_back(0);
                given_last_line.push_back(i);
            }
            g = it->second;
            given_last_line[g] = i;
        }
        given_end[g] = 1;
    }
    // For each node: the same position in the given lines' tree (or -1), whether it continues a given
    // line, whether it left them at a position of the last one.
    const int last_given = static_cast<int>(given_moves.size()) - 1;
    std::vector<int> given_node(node_count, -1);
    std::vector<char> continues(node_count, 0), leaves_on_last(node_count, 1);
    given_node[0] = 0;
    for (int node = 1; node < node_count; node++) {
        const int up = counts.parent[node];
        if (given_node[up] >= 0) {
            const std::map<int, int>& next = given_child[given_node[up]];
            auto it = next.find(counts.move[node]);
            given_node[node] = it == next.end() ? -1 : it->second;
            continues[node] = given_end[given_node[up]];
            leaves_on_last[node] = given_last_line[given_node[up]] == last_given;
        } else {
            continues[node] = continues[up];
            leaves_on_last[node] = leaves_on_last[up];
        }
    }
    std::vector<char> fits(node_count, 0);
    for (int node = 0; node < node_count; node++)
        fits[node] = given_node[node] < 0 && !continues[node] && leaves_on_last[node];
    return fits;
}

// Step 4: a node ends a line for thresholds above its best continuation's count up to its own count. The
// highest threshold with enough lines (or 1 when the games hold too few) gives the line ends, the most
// played first (the earlier made node on equal counts), as many as wanted.
std::vector<int> ChooseLineEnds(const OpeningCounts& counts, const std::vector<char>& fits, int wanted,
                                OpeningLinesResult* result) {
    const int node_count = static_cast<int>(counts.count.size());
    std::vector<int> best_child(node_count, 0);
    for (int node = 1; node < node_count; node++)
        best_child[counts.parent[node]] = std::max(best_child[counts.parent[node]], counts.count[node]);
    std::vector<int> change(result->games_used + 2, 0);
    for (int node = 1; node < node_count; node++)
        if (fits[node] && best_child[node] < counts.count[node]) {
            change[best_child[node] + 1]++;
            change[counts.count[node] + 1]--;
        }
    std::vector<int> ends_at(result->games_used + 2, 0);
    for (int t = 1; t <= result->games_used; t++) ends_at[t] = ends_at[t - 1] + change[t];
    int threshold = 1;
    for (int t = result->games_used; t >= 1; t--)
        if (ends_at[t] >= wanted) {
            threshold = t;
            break;
        }
    result->threshold = threshold;
    std::vector<int> ends;
    for (int node = 1; node < node_count; node++)
        if (fits[node] && best_child[node] < threshold && threshold <= counts.count[node])
            ends.push_back(node);
    result->candidates = static_cast<int>(ends.size());
    std::stable_sort(ends.begin(), ends.end(),
                     [&](int a, int b) { return counts.count[a] > counts.count[b]; });
    if (static_cast<int>(ends.size()) > std::max(0, wanted)) ends.resize(std::max(0, wanted));
    return ends;
}

// Step 5: the chosen lines with frequencies scaled so that the least played gets the minimum, held to the
// maximum.
void AddChosenLines(const OpeningCounts& counts, const std::vector<int>& ends,
                    const OpeningLinesOptions& options, std::vector<FullLine>* lines,
                    OpeningLinesResult* result) {
    if (ends.empty()) return;
    const double scale = static_cast<double>(options.min_frequency) / counts.count[ends.back()];
    for (int node : ends) {
        int frequency = static_cast<int>(std::lround(counts.count[node] * scale));
        if (frequency > options.max_frequency) {
            frequency = options.max_frequency;
            result->clamped++;
        }
        lines->push_back({counts.Moves(node), frequency, counts.count[node]});
    }
}

} // namespace

OpeningLinesResult MakeOpeningLines(const std::vector<StoredGame>& games,
                                    const OpeningLinesOptions& options) {
    OpeningLinesResult result;
    // 1. The given lines.
    const std::vector<std::vector<int>> given_moves = GivenLineMoves();
    std::vector<FullLine> given;
    const std::vector<OpeningLine> given_records = GivenOpeningLines();
    for (size_t i = 0; i < given_moves.size(); i++)
        given.push_back({given_moves[i], given_records[i].frequency, 0});
    const int wanted = options.lines - static_cast<int>(given.size());
    // 2. The counted tree of the turned openings.
    OpeningCounts counts;
    result.games_used = CountOpenings(games, options.max_moves, &counts);
    // 3. Which nodes may end a line beside the given ones.
    const std::vector<char> fits = LineEndsAllowed(counts, given_moves);
    // 4. The line ends.
    const std::vector<int> ends = ChooseLineEnds(counts, fits, wanted, &result);
    // 5. Frequencies.
    std::vector<FullLine> lines = given;
    AddChosenLines(counts, ends, options, &lines, &result);
    // 6. Table order.
    result.lines = InTableOrder(lines, static_cast<int>(given.size()));
    for (size_t i = 0; i < given.size(); i++)
        if (result.lines[i].moves != given[i].moves) result.problem = "the given lines do not come first";
    return result;
}

std::vector<LineRecord> LineRecords(const std::vector<FullLine>& lines) {
    std::vector<LineRecord> records;
    const std::vector<int>* previous = nullptr;
    for (const FullLine& line : lines) {
        size_t shared = 0;
        if (previous != nullptr)
            while (shared < previous->size() && shared < line.moves.size() &&
                   (*previous)[shared] == line.moves[shared])
                shared++;
        records.push_back({static_cast<int>(shared), line.frequency, MovesText(line.moves, shared)});
        previous = &line.moves;
    }
    return records;
}

std::string OpeningLinesDescription(const OpeningLinesResult& result, const OpeningLinesOptions& options) {
    const int given = static_cast<int>(GivenOpeningLines().size());
    int low = 0, high = 0;
    for (const FullLine& line : result.lines)
        if (line.games > 0) {
            low = low == 0 ? line.games : std::min(low, line.games);
            high = std::max(high, line.games);
        }
    char text[1024];
    std::snprintf(
        text, sizeof text,
        "// From the %d tournament games that replay whole, their openings (up to %d moves) turned to\n"
        "// one orientation: %d given lines, then the %d most played lines whose end at least %d games\n"
        "// reached (%d to %d games; frequency = games x %d / %d, at most %d).\n",
        result.games_used, options.max_moves, given, static_cast<int>(result.lines.size()) - given,
        result.threshold, low, high, options.min_frequency, low, options.max_frequency);
    return text;
}

std::string OpeningLinesSource(const std::vector<LineRecord>& records, const std::string& description) {
    std::ostringstream out;
    out << "// Generated by make-opening-lines (tools/othello/opening_lines); do not edit by hand. "
           "Regenerate with\n"
           "//     build/bin/make-opening-lines WTHOR_DIR > othello/engine/generated/opening_lines.cpp\n"
        << description
        << "//\n"
           "// The built-in opening lines, one record a line in table order: the number of leading moves "
           "shared\n"
           "// with the previous line, how often the line was played, and the line's remaining moves.\n"
           "#include \"othello/engine/openings/opening_tree.h\"\n\n"
           "// clang-format off\n"
           "const OpeningLine opening_lines[] = {\n";
    for (const LineRecord& record : records)
        out << "    {" << record.shared_plies << ", " << record.frequency << ", \"" << record.move_text
            << "\"},\n";
    out << "};\n"
           "// clang-format on\n\n"
           "const int opening_line_count = static_cast<int>(sizeof opening_lines / sizeof "
           "opening_lines[0]);\n";
    return out.str();
}
