// ceravik-cli endbench [FILE] [--passes N] [--driver] [--handoff-set] [--ffo] [--hash BITS]: solves a fixed
// set of endgame positions exactly (N times, default 5, the fastest pass counting) and prints, per position,
// its result, processor time, nodes and nodes per second, then positions and nodes per second by number of
// empties; every result is checked against the score (and, where the file names them, the best moves)
// recorded in the file. The last line, "Nodes searched: N", is the set's signature. Positions with at most 12
// empties go to the bitboard solver alone; larger ones (or all, with --driver) go through the engine's
// endgame driver, whose set is endbench-driver-positions.txt (16, 20 and 24 empties) by default when --driver
// is given; --handoff-set takes endbench-handoff-positions.txt (13, 14 and 15 empties: where the driver's
// node search, ordering by shallow searches, hands its nodes to the fastest-first solver) and --ffo the
// published test positions of ffo-positions.txt instead. --hash sets the driver's
// table to 2^BITS slots (the engine's own is 2^15); --handoff E hands nodes with fewer than E empties to
// the bitboard solver.
// ceravik-cli endbench --make WTB_FILE [PER_COUNT] [--empties A,B,...]: writes such a set from the games
// of a tournament game file: for each number of empties (default 10, 11, 12), PER_COUNT positions
// (default 20) reached in real games with the side to move able to play, each with its exact score.
//
// The sets live beside this source, one position a line: the 64 squares a1..h8 ("X" black, "O" white,
// "-" empty), the side to move ("B" or "W") and the exact score, optionally followed by the best moves
// ("c7,g3": every move that reaches the score) and a name for the per-position lines; "#" starts a
// comment line. Times are processor time, so a loaded machine moves them less than the clock.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/endgame/endgame.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/endgame/endgame_search.h"
#include "tools/othello/ceravik_cli/commands.h"
#include "tools/othello/ceravik_cli/solver_setup.h"

namespace {

struct BenchPosition {
    int cells[100];
    int side;
    int score;
    int empties;
    std::vector<int> best_moves; // empty when the file names none
    std::string name;            // empty when the file names none
};

constexpr int kSolverEmpties = 12; // the bitboard solver's limit

// The sets lie beside this source. The build names the folder (a compiler cache may rewrite __FILE__ to
// a path relative to wherever it compiled).
std::string DefaultPositionFile(const char* name) {
#ifdef CERAVIK_CLI_SOURCE_DIR
    return std::string(CERAVIK_CLI_SOURCE_DIR) + "/" + name;
#else
    std::string path = __FILE__;
    const size_t slash = path.find_last_of('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + name;
#endif
}

// One line of the set; false for anything malformed.
bool ParseBenchLine(const std::string& line, BenchPosition* position) {
    if (line.size() < 68 || line[64] != ' ' || (line[65] != 'B' && line[65] != 'W') || line[66] != ' ')
        return false;
    for (int i = 0; i < 100; ++i) position->cells[i] = SQ_BORDER;
    position->empties = 0;
    for (int k = 0; k < 64; ++k) {
        int cell;
        switch (line[k]) {
        case 'X':
            cell = SQ_BLACK;
            break;
        case 'O':
            cell = SQ_WHITE;
            break;
        case '-':
            cell = SQ_EMPTY;
            ++position->empties;
            break;
        default:
            return false;
        }
        position->cells[10 * (k / 8 + 1) + k % 8 + 1] = cell;
    }
    for (int square : {44, 45, 54, 55})
        if (position->cells[square] == SQ_EMPTY) return false;
    position->side = line[65] == 'B' ? SQ_BLACK : SQ_WHITE;
    char* end = nullptr;
    const long score = std::strtol(line.c_str() + 67, &end, 10);
    if (end == line.c_str() + 67 || score < -64 || score > 64) return false;
    position->score = static_cast<int>(score);
    position->best_moves.clear();
    position->name.clear();
    const auto skip_blanks = [&end] {
        while (*end == ' ' || *end == '\r') ++end;
    };
    skip_blanks();
    // The best moves: squares "a1".."h8" joined by commas.
    if (*end >= 'a' && *end <= 'h') {
        for (;;) {
            if (end[0] < 'a' || end[0] > 'h' || end[1] < '1' || end[1] > '8') return false;
            position->best_moves.push_back(10 * (end[1] - '0') + (end[0] - 'a' + 1));
            end += 2;
            if (*end != ',') break;
            ++end;
        }
        if (*end != ' ' && *end != '\r' && *end != '\0') return false;
        skip_blanks();
    }
    // The name: the rest of the line, without trailing blanks.
    position->name = end;
    while (!position->name.empty() && (position->name.back() == ' ' || position->name.back() == '\r'))
        position->name.pop_back();
    return true;
}

bool ReadBenchFile(const std::string& path, std::vector<BenchPosition>* positions) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "ceravik-cli endbench: cannot open '%s'\n", path.c_str());
        return false;
    }
    std::string line;
    int line_number = 0;
    bool ok = true;
    for (int c = 0; ok && c != EOF;) {
        line.clear();
        while ((c = std::fgetc(file)) != EOF && c != '\n')
            if (line.size() < 200) line.push_back(static_cast<char>(c));
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        BenchPosition position;
        if (!ParseBenchLine(line, &position)) {
            std::fprintf(stderr, "ceravik-cli endbench: %s:%d: not a position line\n", path.c_str(),
                         line_number);
            ok = false;
        } else {
            if (position.name.empty()) position.name = "line " + std::to_string(line_number);
            positions->push_back(position);
        }
    }
    std::fclose(file);
    if (ok && positions->empty()) {
        std::fprintf(stderr, "ceravik-cli endbench: %s holds no positions\n", path.c_str());
        ok = false;
    }
    return ok;
}

int RunBench(const std::string& path, int passes, bool driver, int hash_bits) {
    std::vector<BenchPosition> positions;
    if (!ReadBenchFile(path, &positions)) return 1;
    bool needs_driver = driver;
    for (const BenchPosition& position : positions)
        needs_driver = needs_driver || position.empties > kSolverEmpties;
    if (needs_driver)
        SetUpWholeEngine(hash_bits != 0 ? hash_bits : 15);
    else
        SetUpSolver(hash_bits != 0 ? hash_bits : 16);
    // Every position is solved several times, each time as the first of a game; the fastest pass counts,
    // which filters out noise from other processes.
    const size_t count_of_positions = positions.size();
    std::vector<double> best_seconds(count_of_positions, 0.0), position_nodes(count_of_positions, 0.0);
    std::vector<SolveOutcome> first_outcome(count_of_positions);
    double nodes[61] = {};
    int count[61] = {};
    int wrong = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < count_of_positions; ++i) {
            const BenchPosition& position = positions[i];
            const bool through_driver = driver || position.empties > kSolverEmpties;
            // The searches learn as they go (the driver its move order, both the table): each solve starts
            // as in a fresh process, so a position searches alike in any set, at any place in it and in
            // every pass.
            if (through_driver)
                StartFreshGame();
            else
                ZeroSearchTables();
            const SolveOutcome outcome = SolveCells(position.cells, position.side,
                                                    through_driver ? SolveRoute::DRIVER : SolveRoute::SOLVER);
            if (pass == 0 || outcome.cpu_seconds < best_seconds[i]) best_seconds[i] = outcome.cpu_seconds;
            if (pass != 0) {
                // Every pass searches the same tree.
                if (outcome.nodes != position_nodes[i]) {
                    ++wrong;
                    std::fprintf(stderr, "%s: %.0f nodes in pass %d, %.0f in the first\n",
                                 position.name.c_str(), outcome.nodes, pass + 1, position_nodes[i]);
                }
                continue;
            }
            first_outcome[i] = outcome;
            position_nodes[i] = outcome.nodes;
            nodes[outcome.empties] += outcome.nodes;
            ++count[outcome.empties];
            if (outcome.score != position.score) {
                ++wrong;
                std::fprintf(stderr, "%s: wrong score %+d (expected %+d)\n", position.name.c_str(),
                             outcome.score, position.score);
            }
            const std::vector<int>& best = position.best_moves;
            if (!best.empty() && std::find(best.begin(), best.end(), outcome.move) == best.end()) {
                ++wrong;
                char move[3] = "--";
                if (outcome.move != PASS_MOVE) SquareText(outcome.move, move);
                std::fprintf(stderr, "%s: %s is not one of the recorded best moves\n", position.name.c_str(),
                             move);
            }
        }
    }
    double seconds_by_empties[61] = {};
    for (size_t i = 0; i < count_of_positions; ++i) {
        const SolveOutcome& outcome = first_outcome[i];
        char move[3] = "--";
        if (outcome.move != PASS_MOVE) SquareText(outcome.move, move);
        const double seconds = best_seconds[i];
        std::printf("%-12s %2d empties  %s %+3d  %11.6f s  %12.0f nodes  %7.2f M nodes/s\n",
                    positions[i].name.c_str(), outcome.empties, move, outcome.score, seconds,
                    position_nodes[i], seconds > 0 ? position_nodes[i] / seconds / 1e6 : 0.0);
        seconds_by_empties[outcome.empties] += seconds;
    }
    double all_seconds = 0, all_nodes = 0;
    int all_count = 0;
    for (int e = 0; e <= 60; ++e) {
        if (count[e] == 0) continue;
        const double seconds = seconds_by_empties[e];
        std::printf(
            "%2d empties: %3d positions, %10.1f us/position, %10.1f positions/s, %11.0f nodes/position, "
            "%6.2f M nodes/s\n",
            e, count[e], 1e6 * seconds / count[e], seconds > 0 ? count[e] / seconds : 0.0,
            nodes[e] / count[e], seconds > 0 ? nodes[e] / seconds / 1e6 : 0.0);
        all_seconds += seconds;
        all_nodes += nodes[e];
        all_count += count[e];
    }
    if (wrong != 0) {
        std::fprintf(stderr, "ceravik-cli endbench: %d wrong results\n", wrong);
        return 1;
    }
    std::printf("%d positions: %.1f positions/s, %.2f M nodes/s\n", all_count,
                all_seconds > 0 ? all_count / all_seconds : 0.0,
                all_seconds > 0 ? all_nodes / all_seconds / 1e6 : 0.0);
    // The set's signature: a change of what the searches do changes it.
    std::printf("Nodes searched: %.0f\n", all_nodes);
    return 0;
}

// A little-endian reader over a tournament game file: a 16-byte header with the game count at offset 4,
// then 68-byte records whose bytes 8..67 are the moves (10 x row + column, 0 after the last).
bool ReadGameMoves(const char* path, std::vector<std::vector<int>>* games) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "ceravik-cli endbench: cannot open '%s'\n", path);
        return false;
    }
    unsigned char header[16];
    if (std::fread(header, 1, 16, file) != 16) {
        std::fclose(file);
        std::fprintf(stderr, "ceravik-cli endbench: '%s' is too short for a game file header\n", path);
        return false;
    }
    const uint32_t count =
        header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
    unsigned char record[68];
    for (uint32_t i = 0; i < count && std::fread(record, 1, 68, file) == 68; ++i) {
        std::vector<int> moves;
        for (int m = 8; m < 68 && record[m] != 0; ++m) moves.push_back(record[m]);
        games->push_back(moves);
    }
    std::fclose(file);
    return true;
}

// Replays a game until `empties` squares are empty with a side to move that can play; false when the
// game ends, passes its way past that point, or holds an illegal move first.
bool ReplayTo(const std::vector<int>& moves, int empties, int* side) {
    LoadBoardText("---------------------------OX------XO---------------------------");
    ResetUndoStack();
    *side = SQ_BLACK;
    size_t next = 0;
    for (int left = 60; left > empties; --left) {
        if (next >= moves.size()) return false;
        const int move = moves[next++];
        if (move < 11 || move > 88 || move % 10 == 0 || move % 10 == 9) return false;
        if (!ValidateMove(move, *side)) *side = OpponentOf(*side); // the side to move passed
        if (!ValidateMove(move, *side)) return false;
        ApplyMoveUnhashed(*side, move);
        *side = OpponentOf(*side);
    }
    for (int square = 11; square <= 88; ++square)
        if (pos.board[square] == SQ_EMPTY && ValidateMove(square, *side)) return true;
    return false;
}

int RunMake(const char* wtb_path, long per_count, const std::vector<int>& empties_list) {
    std::vector<std::vector<int>> games;
    if (!ReadGameMoves(wtb_path, &games)) return 1;
    bool needs_driver = false;
    for (int empties : empties_list) needs_driver = needs_driver || empties > kSolverEmpties;
    if (needs_driver)
        SetUpWholeEngine(20);
    else
        SetUpSolver(18);
    std::printf("# Endgame benchmark positions from %s: 64 squares a1..h8, side to move, exact score.\n",
                std::strrchr(wtb_path, '/') ? std::strrchr(wtb_path, '/') + 1 : wtb_path);
    for (int empties : empties_list) {
        long made = 0;
        // Every seventh game, so the positions come from across the year.
        for (size_t g = static_cast<size_t>(empties); g < games.size() && made < per_count; g += 7) {
            int side = SQ_BLACK;
            if (!ReplayTo(games[g], empties, &side)) continue;
            int cells[100];
            for (int i = 0; i < 100; ++i) cells[i] = pos.board[i];
            char squares[65];
            for (int k = 0; k < 64; ++k) {
                const int cell = cells[10 * (k / 8 + 1) + k % 8 + 1];
                squares[k] = cell == SQ_BLACK ? 'X' : cell == SQ_WHITE ? 'O' : '-';
            }
            squares[64] = '\0';
            ClearDrafts();
            ClearBestMoveCache();
            const SolveOutcome outcome =
                SolveCells(cells, side, empties > kSolverEmpties ? SolveRoute::DRIVER : SolveRoute::SOLVER);
            std::printf("%s %c %+d\n", squares, side == SQ_BLACK ? 'B' : 'W', outcome.score);
            std::fflush(stdout);
            ++made;
        }
    }
    return 0;
}

// "16,20,24": numbers of empties from 1 to 60.
bool ParseEmptiesList(const char* text, std::vector<int>* list) {
    list->clear();
    std::string item;
    for (const char* c = text;; ++c) {
        if (*c == ',' || *c == '\0') {
            long value = 0;
            if (!ParseIntArgument(item.c_str(), 1, 60, &value)) return false;
            list->push_back(static_cast<int>(value));
            item.clear();
            if (*c == '\0') return true;
        } else {
            item.push_back(*c);
        }
    }
}

int RunEndBench(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
        long per_count = 20;
        std::vector<int> empties_list = {10, 11, 12};
        bool ok = true;
        for (int i = 3; ok && i < argc; ++i) {
            if (std::strcmp(argv[i], "--empties") == 0 && i + 1 < argc)
                ok = ParseEmptiesList(argv[++i], &empties_list);
            else
                ok = i == 3 && ParseIntArgument(argv[i], 1, 10000, &per_count);
        }
        if (!ok) {
            std::fprintf(stderr,
                         "usage: ceravik-cli endbench --make WTB_FILE [PER_COUNT] [--empties A,B,...]\n");
            return 2;
        }
        return RunMake(argv[2], per_count, empties_list);
    }
    std::string path;
    long passes = 5;
    long hash_bits = 0;
    long handoff = 0;
    bool driver = false;
    bool handoff_set = false;
    bool ffo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc &&
            ParseIntArgument(argv[i + 1], 1, 100000, &passes)) {
            ++i;
        } else if (std::strcmp(argv[i], "--hash") == 0 && i + 1 < argc &&
                   ParseIntArgument(argv[i + 1], 10, 28, &hash_bits)) {
            ++i;
        } else if (std::strcmp(argv[i], "--handoff") == 0 && i + 1 < argc &&
                   ParseIntArgument(argv[i + 1], 1, 61, &handoff)) {
            SetSolverHandoff(static_cast<int>(handoff));
            ++i;
        } else if (std::strcmp(argv[i], "--driver") == 0) {
            driver = true;
        } else if (std::strcmp(argv[i], "--handoff-set") == 0) {
            handoff_set = true;
        } else if (std::strcmp(argv[i], "--ffo") == 0) {
            ffo = true;
        } else if (argv[i][0] != '-' && path.empty()) {
            path = argv[i];
        } else {
            std::fprintf(stderr,
                         "usage: ceravik-cli endbench [FILE] [--passes N] [--driver] [--handoff-set] [--ffo] "
                         "[--hash BITS] "
                         "[--handoff E] | endbench "
                         "--make WTB_FILE [PER_COUNT] [--empties A,B,...]\n");
            return 2;
        }
    }
    if (path.empty())
        path = DefaultPositionFile(ffo           ? "ffo-positions.txt"
                                   : handoff_set ? "endbench-handoff-positions.txt"
                                   : driver      ? "endbench-driver-positions.txt"
                                                 : "endbench-positions.txt");
    return RunBench(path, static_cast<int>(passes), driver, static_cast<int>(hash_bits));
}

} // namespace

CLI_COMMAND(
    endbench,
    "[FILE] [--passes N] [--driver] [--handoff-set] [--ffo] [--hash B] | --make WTB [N] [--empties L]",
    "time exact solves of tournament endgame positions", RunEndBench);
