// ceravik-cli endbench [FILE] [--passes N]: solves a fixed set of endgame positions exactly (N times,
// default 5, the fastest pass counting) and prints positions and nodes per second; every result is
// checked against the score recorded in the file.
// ceravik-cli endbench --make WTB_FILE [PER_COUNT]: writes such a set from the games of a tournament game
// file: for 10, 11 and 12 empties, PER_COUNT positions (default 20) reached in real games with the side
// to move able to play, each with its exact score.
//
// The set lives beside this source (endbench-positions.txt), one position a line: the 64 squares a1..h8
// ("X" black, "O" white, "-" empty), the side to move ("B" or "W") and the exact score; "#" starts a
// comment line.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "commands.h"
#include "flip.h"
#include "hash.h"
#include "solver_setup.h"

namespace {

struct BenchPosition {
    int cells[100];
    int side;
    int score;
    int empties;
};

std::string DefaultPositionFile() {
    std::string path = __FILE__;
    const size_t slash = path.find_last_of('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "endbench-positions.txt";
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
    if (position->empties > 12) return false;
    position->side = line[65] == 'B' ? SQ_BLACK : SQ_WHITE;
    char* end = nullptr;
    const long score = std::strtol(line.c_str() + 67, &end, 10);
    if (end == line.c_str() + 67 || score < -64 || score > 64) return false;
    while (*end == ' ' || *end == '\r') ++end;
    if (*end != '\0') return false;
    position->score = static_cast<int>(score);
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

int RunBench(const std::string& path, int passes) {
    std::vector<BenchPosition> positions;
    if (!ReadBenchFile(path, &positions)) return 1;
    SetUpSolver(16);
    // Every position is solved several times from a cleared table; the fastest pass counts, which
    // filters out noise from other processes.
    double best_seconds[13] = {}, nodes[13] = {};
    int count[13] = {};
    int wrong = 0;
    for (int pass = 0; pass < passes; ++pass) {
        double seconds[13] = {};
        for (const BenchPosition& position : positions) {
            ClearDrafts();
            SolveOutcome outcome = SolveCells(position.cells, position.side);
            seconds[outcome.empties] += outcome.seconds;
            if (pass == 0) {
                nodes[outcome.empties] += outcome.nodes;
                ++count[outcome.empties];
                if (outcome.score != position.score) {
                    ++wrong;
                    std::fprintf(stderr, "wrong score %+d (expected %+d) at a %d-empties position\n",
                                 outcome.score, position.score, outcome.empties);
                }
            }
        }
        for (int e = 0; e <= 12; ++e)
            if (pass == 0 || seconds[e] < best_seconds[e]) best_seconds[e] = seconds[e];
    }
    double all_seconds = 0, all_nodes = 0;
    int all_count = 0;
    for (int e = 0; e <= 12; ++e) {
        if (count[e] == 0) continue;
        std::printf(
            "%2d empties: %3d positions, %8.1f us/position, %10.0f positions/s, %7.0f nodes/position, "
            "%6.2f M nodes/s\n",
            e, count[e], 1e6 * best_seconds[e] / count[e], count[e] / best_seconds[e], nodes[e] / count[e],
            nodes[e] / best_seconds[e] / 1e6);
        all_seconds += best_seconds[e];
        all_nodes += nodes[e];
        all_count += count[e];
    }
    if (wrong != 0) {
        std::fprintf(stderr, "ceravik-cli endbench: %d wrong results\n", wrong);
        return 1;
    }
    std::printf("%d positions: %.0f positions/s, %.2f M nodes/s\n", all_count, all_count / all_seconds,
                all_nodes / all_seconds / 1e6);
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
        if (board[square] == SQ_EMPTY && ValidateMove(square, *side)) return true;
    return false;
}

int RunMake(const char* wtb_path, long per_count) {
    std::vector<std::vector<int>> games;
    if (!ReadGameMoves(wtb_path, &games)) return 1;
    SetUpSolver(18);
    std::printf("# Endgame benchmark positions from %s: 64 squares a1..h8, side to move, exact score.\n",
                std::strrchr(wtb_path, '/') ? std::strrchr(wtb_path, '/') + 1 : wtb_path);
    for (int empties = 10; empties <= 12; ++empties) {
        long made = 0;
        // Every seventh game, so the positions come from across the year.
        for (size_t g = static_cast<size_t>(empties); g < games.size() && made < per_count; g += 7) {
            int side = SQ_BLACK;
            if (!ReplayTo(games[g], empties, &side)) continue;
            int cells[100];
            for (int i = 0; i < 100; ++i) cells[i] = board[i];
            char squares[65];
            for (int k = 0; k < 64; ++k) {
                const int cell = cells[10 * (k / 8 + 1) + k % 8 + 1];
                squares[k] = cell == SQ_BLACK ? 'X' : cell == SQ_WHITE ? 'O' : '-';
            }
            squares[64] = '\0';
            ClearDrafts();
            const SolveOutcome outcome = SolveCells(cells, side);
            std::printf("%s %c %+d\n", squares, side == SQ_BLACK ? 'B' : 'W', outcome.score);
            ++made;
        }
    }
    return 0;
}

int RunEndBench(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
        long per_count = 20;
        if (argc > 4 || (argc == 4 && !ParseIntArgument(argv[3], 1, 10000, &per_count))) {
            std::fprintf(stderr, "usage: ceravik-cli endbench --make WTB_FILE [PER_COUNT]\n");
            return 2;
        }
        return RunMake(argv[2], per_count);
    }
    std::string path = DefaultPositionFile();
    long passes = 5;
    bool path_given = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc &&
            ParseIntArgument(argv[i + 1], 1, 100000, &passes)) {
            ++i;
        } else if (argv[i][0] != '-' && !path_given) {
            path = argv[i];
            path_given = true;
        } else {
            std::fprintf(
                stderr,
                "usage: ceravik-cli endbench [FILE] [--passes N] | endbench --make WTB_FILE [PER_COUNT]\n");
            return 2;
        }
    }
    return RunBench(path, static_cast<int>(passes));
}

} // namespace

CLI_COMMAND(endbench, "[FILE] [--passes N] | --make WTB [N]", "time exact solves of 10-12-empties positions",
            RunEndBench);
