// The match's own process only keeps the rules (the game database's replay stepper, which touches no
// engine state) and talks to the players; it forks every player before it starts the threads that
// drive them, and each player closes the pipes of the others so that a finished match ends them all.
#include "tools/othello/train/match.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "tools/othello/train/board_bits.h"
#include "tools/othello/train/command_line.h"
#include "tools/othello/train/game_collection.h"

namespace {

// Passed to AllocateTranspositionTable in each plain player, so every forked player builds its own
// table of this size.
constexpr int PLAYER_HASH_BITS = 18;

// ---- Board symmetries on 64-bit sets (a1 = bit 0, row by row) ----

uint64_t FlipRows(uint64_t b) { // row 1 <-> row 8
    // With a1 at bit 0 and one row per byte, reversing the byte order swaps row 1 with 8, 2 with 7
    // and so on, and keeps each row's column order.
    return __builtin_bswap64(b);
}

uint64_t MirrorColumns(uint64_t b) { // column a <-> column h
    // Swaps neighbouring bits, then pairs, then nibbles, which reverses the bit order inside every
    // byte; for example a1 (bit 0) goes to h1 (bit 7).
    b = ((b >> 1) & 0x5555555555555555ull) | ((b & 0x5555555555555555ull) << 1);
    b = ((b >> 2) & 0x3333333333333333ull) | ((b & 0x3333333333333333ull) << 2);
    return ((b >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((b & 0x0F0F0F0F0F0F0F0Full) << 4);
}

uint64_t Transpose(uint64_t b) { // across the a1-h8 diagonal
    // Three delta swaps move the bit of row r, column c (8r + c) to 8c + r: pairs 7 bits apart
    // inside 2x2 blocks, then 2x2 blocks 14 apart, then 4x4 blocks 28 apart; for example b1 (bit
    // 1) and a2 (bit 8) trade places in the first step.
    uint64_t t = (b ^ (b >> 7)) & 0x00AA00AA00AA00AAull;
    b ^= t ^ (t << 7);
    t = (b ^ (b >> 14)) & 0x0000CCCC0000CCCCull;
    b ^= t ^ (t << 14);
    t = (b ^ (b >> 28)) & 0x00000000F0F0F0F0ull;
    return b ^ t ^ (t << 28);
}

// The three low bits of k choose a row flip, a column mirror and a transpose, applied in that
// order, so k = 0 .. 7 gives the eight symmetries of the square board, with k = 0 the identity.
uint64_t Symmetry(uint64_t b, int k) {
    if (k & 1) b = FlipRows(b);
    if (k & 2) b = MirrorColumns(b);
    if (k & 4) b = Transpose(b);
    return b;
}

// The ply is worked out from the disc count less the four starting discs: an opening with 12 discs
// gets ply 8.
void LoadReplay(const MatchOpening& opening, GameReplay* replay) {
    StartGameReplay(replay);
    BitsToCells(opening.black, opening.white, replay->cells);
    replay->side = opening.side;
    replay->black = __builtin_popcountll(opening.black);
    replay->white = __builtin_popcountll(opening.white);
    replay->ply = replay->black + replay->white - 4;
}

// ---- Player processes ----

enum RequestKind : int32_t { REQUEST_NEW_GAME = 1, REQUEST_MOVE = 2 };

// Sent as raw bytes over the pipes; the players are forked copies of the same program, so both
// ends share this layout. Cells are in bit order, a1 first.
struct Request {
    int32_t kind;
    int32_t side;
    int8_t cells[64]; // a1, b1, ..., h8: engine cell codes
};

// Keeps writing from where a short write stopped and retries calls cut off by a signal (EINTR);
// any other error or a zero-byte write gives false.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A read of 0 bytes means the other end has closed its pipe, so this gives false; the player loops
// rely on that to end when the match closes its ends.
bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The engine's move for the position: iterations 2 .. depth of the midgame search.
int SearchMove(const PlayerSpec& spec, const Request& request) {
    // The engine's module-level position is rebuilt from scratch: every cell of the framed
    // 100-cell board becomes a border first, and then the 64 playable squares are copied in
    // through SquareOfBit. placed_count is the disc count less the four starting discs, and it
    // indexes the disc histories filled just below.
    for (int i = 0; i < 100; i++) pos.board[i] = SQ_BORDER;
    int discs = 0;
    for (int bit = 0; bit < 64; bit++) {
        pos.board[SquareOfBit(bit)] = request.cells[bit];
        discs += request.cells[bit] != SQ_EMPTY;
    }
    SyncDiscBits();
    pos.placed_count = discs - 4;
    pos.black_discs[pos.placed_count] = DiscsOfColour(SQ_BLACK);
    pos.white_discs[pos.placed_count] = DiscsOfColour(SQ_WHITE);
    ComputePositionHash(request.side, pos.board);
    ResetUndoStack();
    Assessment assessment;
    // Iterative deepening from min(2, depth) up to depth, keeping the last iteration's move; at
    // depth 1 only iteration 1 runs.
    int move = PASS_MOVE;
    for (int depth = std::min(2, spec.depth); depth <= spec.depth; depth++)
        move = RunMidgameSearch(request.side, depth, GameUpdate::GAME_MOVE, &assessment);
    return move;
}

// The engine's move at the player's level, through the interface the front end uses.
int LevelMove(Engine* engine, const Request& request) {
    // With bit = 8 * row + column, the grid index is 8 * column + row; b1 (bit 1) lands in
    // grid[8].
    BoardGrid grid;
    for (int bit = 0; bit < 64; bit++) {
        const int8_t cell = request.cells[bit];
        grid[8 * (bit % 8) + bit / 8] = cell == SQ_BLACK   ? CELL_BLACK
                                        : cell == SQ_WHITE ? CELL_WHITE
                                                           : CELL_EMPTY;
    }
    MoveEvaluation evaluation{};
    const BestMove move =
        engine->ComputeBestMove(grid, &evaluation, request.side == SQ_BLACK ? CELL_BLACK : CELL_WHITE);
    // Converts the engine's row and column (from 0) to the square code 10 * (row + 1) + column +
    // 1, so row 2, column 3 becomes 34.
    return move.is_pass ? PASS_MOVE : 10 * (move.row + 1) + move.col + 1;
}

// The engine is built once per process and lives until _exit. Each new game reseeds the random
// generator with 1, so every game starts from the same random state and the answer to a new-game
// request is always 0. _exit leaves without running exit handlers or flushing stdio buffers
// inherited from the match.
[[noreturn]] void RunLevelPlayer(const PlayerSpec& spec, int in, int out) {
    // The engine with its own data, then the player's coefficients in place of the shipped ones.
    Engine* engine = new Engine(spec.data_folder.c_str());
    LoadPatternWeightsFrom(spec.coeffs.c_str(), nullptr);
    SearchLevel setting{};
    LevelSetting(spec.level, &setting);
    engine->SetLevel(setting.midgame_depth, setting.exact_empties, setting.wld_empties,
                     BookUseOf(setting.use_book));
    Request request;
    while (ReadAll(in, &request, sizeof request)) {
        int32_t answer = 0;
        if (request.kind == REQUEST_NEW_GAME) {
            engine->NewGame();
            SeedRandom(1);
        } else {
            answer = LevelMove(engine, request);
        }
        if (!WriteAll(out, &answer, sizeof answer)) break;
    }
    _exit(0);
}

[[noreturn]] void RunPlayer(const PlayerSpec& spec, int in, int out) {
    // A level player never returns from RunLevelPlayer, so everything below sets up only the plain
    // midgame searcher.
    if (spec.level != 0) RunLevelPlayer(spec, in, out);
    InitMoveTables();
    BuildLineTables();
    LoadPatternWeightsFrom(spec.coeffs.c_str(), nullptr);
    InitCutPlans();
    AllocateTranspositionTable(PLAYER_HASH_BITS);
    // Budget checks are turned off, so each search runs its set depth to the end.
    SetBudgetChecks(Switch::SWITCH_OFF);
    Request request;
    while (ReadAll(in, &request, sizeof request)) {
        int32_t answer = 0;
        if (request.kind == REQUEST_NEW_GAME) {
            // Reseeding, drawing fresh hash codes with the drafts cleared and resetting the move
            // order and midgame state makes every game independent of the games this process
            // played before.
            SeedRandom(1);
            DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
            InitMoveOrder();
            ResetMidgameState();
        } else {
            answer = SearchMove(spec, request);
        }
        if (!WriteAll(out, &answer, sizeof answer)) break;
    }
    _exit(0);
}

struct Player {
    // -1 marks a player that never started; PlayMatch waits only for pids above 0.
    pid_t pid = -1;
    int to = -1;   // requests
    int from = -1; // answers
};

// Forks a player; open_fds are the pipe ends of earlier players, which the new one closes.
bool StartPlayer(const PlayerSpec& spec, std::vector<int>* open_fds, Player* player) {
    // requests carries data from the match to the player and answers carries it back; if the
    // second pipe fails, the first one is closed before returning.
    int requests[2], answers[2];
    if (pipe(requests) != 0) return false;
    if (pipe(answers) != 0) {
        close(requests[0]);
        close(requests[1]);
        return false;
    }
    // Flushes every stdio stream, so output still waiting in a buffer is not written a second time
    // by the child.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child closes the match's ends of the earlier players' pipes. If it held them open,
        // an earlier player would never read end of file when the match closes its ends, and it
        // would never exit.
        for (int fd : *open_fds) close(fd);
        close(requests[1]);
        close(answers[0]);
        RunPlayer(spec, requests[0], answers[1]);
    }
    // The match closes the child's ends whether or not the fork succeeded, so a failure leaks no
    // descriptor.
    close(requests[0]);
    close(answers[1]);
    if (pid < 0) {
        close(requests[1]);
        close(answers[0]);
        return false;
    }
    *player = Player{pid, requests[1], answers[0]};
    // Stored so that later children close them, and so that PlayMatch closes them when the match
    // is done.
    open_fds->push_back(requests[1]);
    open_fds->push_back(answers[0]);
    return true;
}

bool Ask(const Player& player, const Request& request, int32_t* answer) {
    // The reply is read only after the whole request has been written.
    return WriteAll(player.to, &request, sizeof request) && ReadAll(player.from, answer, sizeof *answer);
}

// Plays one game; players[0] is Black. The final margin for Black (empty squares to the winner), or
// false with the reason in problem.
bool PlayGame(const Player players[2], const MatchOpening& opening, int* black_margin, std::string* problem) {
    // The request is zero-filled; the answers to the two new-game requests are not looked at.
    Request request{};
    request.kind = REQUEST_NEW_GAME;
    int32_t answer = 0;
    for (int p = 0; p < 2; p++)
        if (!Ask(players[p], request, &answer)) {
            *problem = "a player process stopped";
            return false;
        }
    GameReplay replay;
    LoadReplay(opening, &replay);
    while (!ReplayGameOver(replay)) {
        // When the side to move has no move, the opponent is asked; PlayReplayMove then reports
        // MOVE_AFTER_PASS, which counts as legal.
        const int mover = ReplaySideCanMove(replay, replay.side) ? replay.side : OpponentOf(replay.side);
        request.kind = REQUEST_MOVE;
        request.side = mover;
        for (int k = 0; k < 64; k++) request.cells[k] = static_cast<int8_t>(replay.cells[SquareOfBit(k)]);
        if (!Ask(players[mover == SQ_BLACK ? 0 : 1], request, &answer)) {
            *problem = "a player process stopped";
            return false;
        }
        // A PASS_MOVE answer counts as an illegal move.
        const int check = answer == PASS_MOVE ? MOVE_ILLEGAL : PlayReplayMove(&replay, answer);
        if (check != MOVE_PLAYED && check != MOVE_AFTER_PASS) {
            *problem = "a player answered an illegal move " + std::to_string(answer);
            return false;
        }
    }
    const int empties = 64 - replay.black - replay.white;
    const int diff = replay.black - replay.white;
    *black_margin = diff > 0 ? diff + empties : diff < 0 ? diff - empties : 0;
    return true;
}

// "FILE", "FILE:DEPTH" or "FILE:LLEVEL".
bool ParsePlayer(const std::string& text, int default_depth, PlayerSpec* spec) {
    spec->depth = default_depth;
    spec->level = 0;
    // The last colon is used, so a file name that contains colons keeps them.
    const size_t colon = text.find_last_of(':');
    SearchLevel setting;
    if (colon != std::string::npos && colon + 2 < text.size() && text[colon + 1] == 'L' &&
        ParseInteger(text.substr(colon + 2), 1, 13, &spec->level) && LevelSetting(spec->level, &setting)) {
        spec->coeffs = text.substr(0, colon);
        spec->depth = setting.midgame_depth;
    } else if (colon != std::string::npos && colon + 1 < text.size() &&
               ParseInteger(text.substr(colon + 1), 1, 30, &spec->depth)) {
        spec->coeffs = text.substr(0, colon);
    } else {
        // A suffix that fits neither form stays part of the file name: "a.bin:40" names the file
        // "a.bin:40". An empty name fails, as in ":6".
        spec->coeffs = text;
    }
    return !spec->coeffs.empty();
}

std::string PlayerText(const PlayerSpec& spec) {
    return spec.coeffs + (spec.level != 0 ? " at level " + std::to_string(spec.level)
                                          : " at depth " + std::to_string(spec.depth));
}

} // namespace

bool LevelSetting(int level, SearchLevel* setting) {
    // Menu item: midgame depth, exact and win/loss/draw limits (empties), book.
    static const SearchLevel LEVELS[13] = {
        {1, 1, 1, 0},    {2, 2, 2, 0},    {3, 3, 3, 0},    {4, 4, 4, 1},    {4, 12, 12, 1},
        {6, 6, 6, 1},    {6, 14, 16, 1},  {8, 16, 18, 1},  {12, 18, 20, 1}, {16, 20, 22, 1},
        {16, 20, 22, 1}, {20, 22, 24, 1}, {24, 26, 28, 1},
    };
    // Item n is LEVELS[n - 1].
    if (level < 1 || level > 13) return false;
    *setting = LEVELS[level - 1];
    return true;
}

std::vector<MatchOpening> MostPlayedOpenings(const std::vector<StoredGame>& games, int plies, int count) {
    // Key: the least image of the position over the eight symmetries, with the side to move.
    std::map<std::tuple<uint64_t, uint64_t, int>, int> seen;
    for (const StoredGame& game : games) {
        GameReplay replay;
        StartGameReplay(&replay);
        int played = 0;
        // The replay stops at the first move PlayReplayMove rejects, and it never reads past the
        // stored move bytes.
        for (; played < plies && played < GAME_MOVE_BYTES; played++) {
            const int check = PlayReplayMove(&replay, game.moves[played]);
            if (check != MOVE_PLAYED && check != MOVE_AFTER_PASS) break;
        }
        // Games that fall short of plies moves, and positions where the side to move cannot play,
        // are skipped.
        if (played < plies || !ReplaySideCanMove(replay, replay.side)) continue;
        uint64_t black, white;
        CellsToBits(replay.cells, &black, &white);
        // The key starts above every possible image, and each of the eight images replaces it when
        // it compares smaller, first by the black set and then by the white set. All symmetric
        // copies of a position therefore get the same key, and the opening stored is that smallest
        // image.
        std::tuple<uint64_t, uint64_t, int> key{~uint64_t{0}, ~uint64_t{0}, replay.side};
        for (int k = 0; k < 8; k++)
            key = std::min(key, std::make_tuple(Symmetry(black, k), Symmetry(white, k), replay.side));
        seen[key]++;
    }
    std::vector<MatchOpening> openings;
    for (const auto& [key, games_seen] : seen)
        openings.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), games_seen});
    // The map hands out keys in ascending order and the sort is stable, so openings with equal
    // counts keep key order and the choice after truncation does not vary from run to run.
    std::stable_sort(openings.begin(), openings.end(),
                     [](const MatchOpening& a, const MatchOpening& b) { return a.games > b.games; });
    if (openings.size() > static_cast<size_t>(count)) openings.resize(static_cast<size_t>(count));
    return openings;
}

bool PlayMatch(const PlayerSpec& first, const PlayerSpec& second, const std::vector<MatchOpening>& openings,
               int workers, FILE* log, MatchResult* result) {
    *result = MatchResult();
    // If openings is empty, games is 0 and min gives 0 workers, but max raises that to 1.
    const int games = 2 * static_cast<int>(openings.size());
    workers = std::max(1, std::min(workers, games));
    // 1. All player processes, before any thread starts.
    std::vector<int> open_fds;
    // Worker w owns players 2w (first) and 2w + 1 (second), so no player process is ever driven by
    // two threads.
    std::vector<Player> players(2 * workers);
    // Starting stops at the first failure; failed then begins as true, no thread is started, and
    // the players already forked are still closed and reaped below.
    bool started = true;
    for (int w = 0; w < workers && started; w++)
        started = StartPlayer(first, &open_fds, &players[2 * w]) &&
                  StartPlayer(second, &open_fds, &players[2 * w + 1]);
    // 2. The games, each worker taking the next one: game 2k plays opening k with the first player as
    //    Black, game 2k + 1 with it as White.
    std::atomic<int> next{0};
    std::atomic<bool> failed{!started};
    std::mutex lock;
    result->margins.assign(games, 0);
    auto work = [&](int w) {
        // next hands each game number to exactly one worker; a worker stops when the numbers run
        // out or once any worker has failed, finishing its current game first.
        for (int g = next++; g < games && !failed; g = next++) {
            const bool first_black = g % 2 == 0;
            const Player pair[2] = {players[2 * w + (first_black ? 0 : 1)],
                                    players[2 * w + (first_black ? 1 : 0)]};
            int black_margin = 0;
            std::string problem;
            // A failed game is logged under the lock and sets failed, and its worker returns
            // without taking another game.
            if (!PlayGame(pair, openings[g / 2], &black_margin, &problem)) {
                std::lock_guard<std::mutex> guard(lock);
                std::fprintf(log, "game %d: %s\n", g + 1, problem.c_str());
                failed = true;
                return;
            }
            // Flips Black's margin to the first player's point of view when the first player had
            // White.
            const int margin = first_black ? black_margin : -black_margin;
            std::lock_guard<std::mutex> guard(lock);
            result->margins[g] = margin;
            std::fprintf(log, "game %d (opening %d, first player %s): %+d\n", g + 1, g / 2 + 1,
                         first_black ? "Black" : "White", margin);
        }
    };
    std::vector<std::thread> threads;
    if (started)
        for (int w = 0; w < workers; w++) threads.emplace_back(work, w);
    for (std::thread& thread : threads) thread.join();
    // 3. Closing the pipes ends the players.
    for (int fd : open_fds) close(fd);
    for (const Player& player : players)
        if (player.pid > 0) waitpid(player.pid, nullptr, 0);
    if (failed) return false;
    // Tallied only after every game succeeded; the margins are all from the first player's side.
    for (int margin : result->margins) {
        result->games++;
        result->margin += margin;
        if (margin > 0)
            result->first_wins++;
        else if (margin < 0)
            result->first_losses++;
        else
            result->draws++;
    }
    return true;
}

int MatchMain(int argc, char** argv, FILE* out, FILE* err) {
    // Defaults that --depth, --plies, --openings and --workers replace.
    int depth = 6, plies = 8, count = 50, workers = 4;
    std::string data_folder = ProgramFolder();
    std::vector<std::string> game_paths, positional;
    CommandOptions options;
    bool usage = !SplitCommandLine(argc, argv, &options, &positional);
    for (const auto& [name, value] : options) {
        if (usage) break;
        if (name == "--depth")
            usage = !ParseInteger(value, 1, 30, &depth);
        else if (name == "--plies")
            usage = !ParseInteger(value, 0, 40, &plies);
        else if (name == "--openings")
            usage = !ParseInteger(value, 1, 100000, &count);
        else if (name == "--workers")
            usage = !ParseInteger(value, 1, 64, &workers);
        else if (name == "--games")
            game_paths.push_back(value);
        else if (name == "--data")
            data_folder = value.empty() || value.back() == '/' ? value : value + "/";
        else
            usage = true;
    }
    PlayerSpec first, second;
    first.data_folder = second.data_folder = data_folder;
    // Exactly two players and at least one --games path are required; a usage error returns 2 and
    // the other failures return 1.
    if (usage || positional.size() != 2 || game_paths.empty() || !ParsePlayer(positional[0], depth, &first) ||
        !ParsePlayer(positional[1], depth, &second)) {
        std::fprintf(
            err, "usage: engine-match [--depth D] [--plies P] [--openings N] [--workers W] --games PATH... "
                 "[--data FOLDER] A[:DEPTH|:LLEVEL] B[:DEPTH|:LLEVEL]\n"
                 "A, B: coefficient files; LEVEL: 1-13, the front end's levels through the engine interface, "
                 "with the book and data of FOLDER (default: the program's folder); PATH: game files or "
                 "folders the openings are taken from\n");
        return 2;
    }
    // 1. Both files must load (a bad one ends the match here, with the engine's message).
    BuildLineTables();
    LoadPatternWeightsFrom(first.coeffs.c_str(), nullptr);
    LoadPatternWeightsFrom(second.coeffs.c_str(), nullptr);
    if (first.level != 0 || second.level != 0)
        for (const char* name : {"book.bin", "coeffs2.bin"}) {
            FILE* file = std::fopen((data_folder + name).c_str(), "rb");
            if (file == nullptr) {
                std::fprintf(err, "engine-match: no %s in '%s' for the level players\n", name,
                             data_folder.c_str());
                return 1;
            }
            std::fclose(file);
        }
    // 2. The openings.
    std::vector<StoredGame> games;
    const std::string problem = LoadGameCollection(game_paths, &games);
    if (!problem.empty()) {
        std::fprintf(err, "engine-match: %s\n", problem.c_str());
        return 1;
    }
    const std::vector<MatchOpening> openings = MostPlayedOpenings(games, plies, count);
    if (openings.empty()) {
        std::fprintf(err, "engine-match: no game reaches %d plies\n", plies);
        return 1;
    }
    // The openings are sorted by count, most first, so front() holds the largest count and back()
    // the smallest.
    std::fprintf(err, "%zu openings after %d plies (the most played reached by %d games, the least by %d)\n",
                 openings.size(), plies, openings.front().games, openings.back().games);
    // 3. The match.
    MatchResult result;
    if (!PlayMatch(first, second, openings, workers, err, &result)) {
        std::fprintf(err, "engine-match: the match stopped\n");
        return 1;
    }
    // Wins plus half the draws, in percent of games: 60 wins, 20 draws and 20 losses give 70.0.
    // games is at least 2, because openings is not empty.
    const double score = 100.0 * (result.first_wins + 0.5 * result.draws) / result.games;
    double mean = static_cast<double>(result.margin) / result.games, variance = 0;
    for (int margin : result.margins) variance += (margin - mean) * (margin - mean);
    // Standard error of the mean margin: the sample variance (divided by n - 1), divided by n,
    // under a square root. With margins 10 and -10 the mean is 0, the variance sum is 200, and the
    // error is sqrt(200 / 1 / 2) = 10.
    const double error = result.games > 1 ? std::sqrt(variance / (result.games - 1) / result.games) : 0.0;
    std::fprintf(out, "A: %s\nB: %s\n", PlayerText(first).c_str(), PlayerText(second).c_str());
    std::fprintf(out, "%d games: A won %d, drew %d, lost %d; mean disc margin %+.2f (+-%.2f)\n", result.games,
                 result.first_wins, result.draws, result.first_losses, mean, error);
    std::fprintf(out, "Score of A: %.1f%%\n", score);
    return 0;
}
