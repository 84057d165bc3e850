// ceravik-book's commands. Options come first, then the positional arguments; numbers are checked
// against their ranges before anything runs. A bad book, game list, compressed book or merge file is
// reported by the engine's readers, which end the program with status 1 and leave the files as they
// were (every writer goes through a temporary file).
#include "tools/othello/ceravik_book/book_tool.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/file_lock.h"
#include "common/file_write.h"
#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book_build/book_build.h"
#include "othello/engine/book_build/book_compress.h"
#include "othello/engine/book_build/book_learn.h"
#include "othello/engine/book_build/book_merge.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/book_build/game_list.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/score.h"
#include "othello/engine/game_db/game_db.h"
#include "tools/othello/collection/tournament_collection.h"

namespace {

// Passed to SetUpBookEngine unless --hash gives another value from 10 to 26.
constexpr int DEFAULT_HASH_BITS = 19;

// ---- Progress ----

// "what: done of total (percent), rate per second" on the error stream at most once a second, and
// when a run is done.
struct ProgressState {
    // A null stream turns progress off. RunBookTool points it at the error stream for one command
    // and clears it afterwards.
    FILE* stream = nullptr;
    std::string what;
    std::chrono::steady_clock::time_point start, last;
};
ProgressState progress;

// A new what (compared by content) restarts the clock. The line is printed at most once a second,
// and always when done reaches total; for example 50 of 200 after 2.5 s prints "x: 50 of 200
// (25.0%), 20.0 per second".
void ShowProgress(const char* what, long long done, long long total) {
    if (progress.stream == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    if (progress.what != what) {
        progress.what = what;
        progress.start = now;
        progress.last = now;
    }
    // On the first call for a new what, last equals now, so nothing is printed unless that call is
    // already the final one.
    if (done < total && now - progress.last < std::chrono::seconds(1)) return;
    progress.last = now;
    const double seconds = std::chrono::duration<double>(now - progress.start).count();
    std::fprintf(progress.stream, "%s: %lld of %lld (%.1f%%)", what, done, total,
                 total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0);
    // The rate is left off when under a millisecond has passed, so a near-zero time never divides
    // the count.
    if (seconds > 0.001)
        std::fprintf(progress.stream, ", %.1f per second", static_cast<double>(done) / seconds);
    std::fprintf(progress.stream, "\n");
}

// ---- Arguments ----

struct Options {
    // After parsing, RunBookTool inserts the command name at index 0, so a command's first file is
    // positional[1].
    std::vector<std::string> positional;
    std::string data_folder;
    bool data_given = false;
    std::string out;
    int hash_bits = DEFAULT_HASH_BITS;
    bool fresh = false;
    bool missing = false;
    // The default is the top of the accepted range, which is what --lines caps.
    long lines = 2000000000L;
    long max_difference = 64;
    long cutoff = 36;
    long min_games = 1;
    // Shard index and count; the default, shard 0 of 1, is the whole book.
    long shard[2] = {0, 1};
    long solve = 16;
    // −1 means not given. Evaluate then leaves the engine's depth alone, and learn uses
    // book_play.alt_search_depth.
    long depth = -1;
    // −1 means not given, and SetBookBatch is not called.
    long batch = -1;
    long exact = 0;
    long wld = 0;
    // The two windows are applied only when their window_given flag is set; these defaults are
    // never passed on their own.
    double windows[2][2] = {{0, 1000}, {0, 1000}};
    bool window_given[2] = {false, false};
    // Inclusive bounds on a game file's year; the default lets every year through.
    long years[2] = {0, 9999};
};

// Rejects null, empty text, trailing characters such as "12x", and values outside [low, high]. An
// overflowing strtol result is clamped and then fails the range test.
bool ParseLong(const char* text, long low, long high, long* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

// Parses "LOW:HIGH" as two decimals joined by a colon, each within ±1e6 and with low ≤ high; for
// example "−2.5:3" gives −2.5 and 3, while "3:2" and "3" fail.
bool ParseRange(const char* text, double* low, double* high) {
    if (text == nullptr) return false;
    char* end = nullptr;
    *low = std::strtod(text, &end);
    if (end == text || *end != ':') return false;
    const char* second = end + 1;
    *high = std::strtod(second, &end);
    return end != second && *end == '\0' && *low <= *high && *low >= -1e6 && *high <= 1e6;
}

bool ParseYears(const char* text, long years[2]) {
    double low, high;
    if (!ParseRange(text, &low, &high)) return false;
    // Years are truncated toward zero, so "1990.7:2000" gives 1990 to 2000.
    years[0] = static_cast<long>(low);
    years[1] = static_cast<long>(high);
    return true;
}

// Splits options from positional arguments; false (after a message) on an unknown or bad option.
bool ParseOptions(int argc, char** argv, Options* options, FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument, whatever it looks like, is this option's value; options that take one
        // skip it with ++i at the end of the loop.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true, takes_value = true;
        // Left at 0 for non-numeric options, so high > low fails and the generic message is
        // printed.
        long low = 0, high = 0; // a whole-number option's range, named when its value is bad
        auto number = [&](long lowest, long highest, long* out) {
            low = lowest, high = highest;
            return ParseLong(value, lowest, highest, out);
        };
        if (arg == "--data") {
            ok = value != nullptr;
            if (ok) options->data_folder = value, options->data_given = true;
        } else if (arg == "--out") {
            ok = value != nullptr;
            if (ok) options->out = value;
        } else if (arg == "--hash") {
            long bits = 0;
            ok = number(10, 26, &bits);
            options->hash_bits = static_cast<int>(bits);
        } else if (arg == "--lines") {
            ok = number(0, 2000000000L, &options->lines);
        } else if (arg == "--max-diff") {
            ok = number(0, 64, &options->max_difference);
        } else if (arg == "--cutoff") {
            ok = number(0, 60, &options->cutoff);
        } else if (arg == "--min-games") {
            ok = number(1, 2000000000L, &options->min_games);
        } else if (arg == "--shard") {
            double index = 0, count = 0;
            // "K:N" must be whole numbers with 0 ≤ K < N ≤ 64; for example "2:4" is shard 2 of 4
            // (counted from 0), and "1.5:4" is rejected.
            ok = ParseRange(value, &index, &count) && index >= 0 && index < count && count <= 64 &&
                 index == static_cast<long>(index) && count == static_cast<long>(count);
            options->shard[0] = static_cast<long>(index);
            options->shard[1] = static_cast<long>(count);
        } else if (arg == "--solve") {
            ok = number(0, 60, &options->solve);
        } else if (arg == "--depth") {
            ok = number(1, 60, &options->depth);
        } else if (arg == "--batch") {
            ok = number(0, 2000000000L, &options->batch);
        } else if (arg == "--exact") {
            ok = number(0, 60, &options->exact);
        } else if (arg == "--wld") {
            ok = number(0, 60, &options->wld);
        } else if (arg == "--alt-window" || arg == "--value-window") {
            const int w = arg == "--alt-window" ? 0 : 1;
            ok = ParseRange(value, &options->windows[w][0], &options->windows[w][1]);
            options->window_given[w] = true;
        } else if (arg == "--years") {
            ok = ParseYears(value, options->years);
        } else if (arg == "--new") {
            options->fresh = true, takes_value = false;
        } else if (arg == "--missing") {
            options->missing = true, takes_value = false;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::fprintf(err, "ceravik-book: unknown option %s\n", arg.c_str());
            return false;
        } else {
            options->positional.push_back(arg);
            takes_value = false;
        }
        if (!ok) {
            if (high > low)
                std::fprintf(err, "ceravik-book: %s takes a whole number from %ld to %ld\n", arg.c_str(), low,
                             high);
            else
                std::fprintf(err, "ceravik-book: bad or missing value for %s\n", arg.c_str());
            return false;
        }
        if (takes_value) ++i;
    }
    return true;
}

// Returns 2, the status for a bad command line, which the Run functions pass straight back.
int Usage(FILE* err) {
    std::fprintf(
        err, "usage: ceravik-book gamelist [--years LOW:HIGH] --out LIST PATH...\n"
             "       ceravik-book import [--new] [--lines N] [--max-diff D] [--cutoff C] [--min-games K]\n"
             "                           [--solve E] BOOK LIST\n"
             "       ceravik-book evaluate [--depth D] [--batch N] [--shard K:N] [--missing]\n"
             "                             [--alt-window LOW:HIGH] [--value-window LOW:HIGH] BOOK\n"
             "       ceravik-book join BOOK PART...\n"
             "       ceravik-book minimax BOOK\n"
             "       ceravik-book compress BOOK COMPRESSED\n"
             "       ceravik-book expand COMPRESSED BOOK\n"
             "       ceravik-book merge BOOK SCRIPT RESULT\n"
             "       ceravik-book learn [--new] [--cutoff C] [--depth D] [--exact E] [--wld W] BOOK MOVES\n"
             "       ceravik-book follow BOOK black|white\n"
             "       ceravik-book info BOOK\n"
             "options of every command: --data FOLDER, --hash BITS, --out FILE\n");
    return 2;
}

// ---- Engine set-up ----

// The book (read, or empty with --new) and the engine around it.
void SetUp(const Options& options, const std::string& book_file) {
    // With --new the book starts empty in memory, with its path and binary format recorded for the
    // later write; otherwise it is read from book_file.
    if (options.fresh) {
        InitOpeningBook();
        book_play.book_path = book_file;
        book_play.book_is_binary = 1;
    } else {
        AttachBookFile(book_file.c_str(), BookFormat::BINARY_BOOK);
    }
    // The engine's data folder comes from --data or ProgramFolder() and is given a trailing '/';
    // an empty folder is passed on as it is.
    std::string folder = options.data_given ? options.data_folder : ProgramFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    SetUpBookEngine(folder.c_str(), options.hash_bits);
}

// Locks of the books this command writes, held from before the book is read until the command ends,
// so two commands never change one book at once.
std::vector<std::unique_ptr<FileChangeLock>> held_locks;

bool LockForChange(const std::string& path, FILE* err) {
    // The lock object is kept even when Acquire fails. All locks live until RunBookTool clears
    // held_locks at the end of the command.
    held_locks.push_back(std::make_unique<FileChangeLock>());
    std::string error;
    if (held_locks.back()->Acquire(path, &error)) return true;
    std::fprintf(err, "ceravik-book: %s\n", error.c_str());
    return false;
}

// SetUp for a command that writes the book back (or to --out).
bool SetUpForChange(const Options& options, const std::string& book_file, FILE* err) {
    // Locks the file that will be written (--out when given, else the book) before SetUp reads the
    // book, so the read and the write happen under one lock.
    if (!LockForChange(options.out.empty() ? book_file : options.out, err)) return false;
    SetUp(options, book_file);
    return true;
}

void SaveBook(const Options& options, const std::string& book_file, FILE* out) {
    // The same target rule as the lock in SetUpForChange.
    const std::string& target = options.out.empty() ? book_file : options.out;
    WriteBookBinary(target.c_str());
    std::fprintf(out, "%d positions written to %s\n", book.book_position_count, target.c_str());
}

// ---- Commands ----

// One database game as a game-list line, or "" (with a reason) when its moves do not replay.
std::string GameListLineOf(const StoredGame& game, const char** problem) {
    const GameMovesCheck check = CheckGameMoves(game.moves);
    // Moves that do not replay give "" with the check's own text as the reason.
    if (check.status != MOVE_PLAYED) {
        *problem = MoveCheckText(check.status);
        return "";
    }
    GameReplay replay;
    StartGameReplay(&replay);
    int moves[60];
    for (int i = 0; i < check.move_count; ++i) {
        PlayReplayMove(&replay, game.moves[i]); // legal: checked above
        // After the move, replay.side is the player to move next, so its opponent is the one who
        // just moved. Black's moves are stored positive and white's negative.
        moves[i] = OpponentOf(replay.side) == SQ_BLACK ? game.moves[i] : -game.moves[i];
    }
    int difference;
    if (check.finished) {
        // For a finished game the empty squares go to the winner: black 40, white 20 gives 64 − 40
        // = +24, not 20.
        difference = replay.black > replay.white   ? 64 - 2 * replay.white
                     : replay.white > replay.black ? 2 * replay.black - 64
                                                   : 0;
    } else {
        if (game.black_discs > 64) {
            *problem = "a disc count above 64";
            return "";
        }
        // An unfinished game uses the database's own black disc count: 36 gives 2 × 36 − 64 = +8.
        difference = 2 * game.black_discs - 64;
    }
    return GameListMoves(moves, check.move_count) + " " + std::to_string(difference) + "\n";
}

int RunGameList(const Options& options, FILE* out, FILE* err) {
    // Needs at least one path after the command, plus --out.
    if (options.positional.size() < 2 || options.out.empty()) return Usage(err);
    std::vector<std::string> files;
    std::string problem;
    if (!GameFilesOfPaths({options.positional.begin() + 1, options.positional.end()}, GAMES_OPTIONAL, &files,
                          &problem)) {
        std::fprintf(err, "ceravik-book: %s\n", problem.c_str());
        return 1;
    }
    std::string text;
    long long games = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        GameFileData data;
        const int status = ReadGameFileData(files[f].c_str(), &data);
        if (status != DB_OK) {
            std::fprintf(err, "ceravik-book: %s: %s\n", files[f].c_str(), DatabaseStatusText(status));
            return 1;
        }
        // A file outside the year range is skipped whole, and also gets no progress line.
        if (data.header.games_year < options.years[0] || data.header.games_year > options.years[1]) continue;
        for (size_t g = 0; g < data.games.size(); ++g) {
            const char* problem = "";
            const std::string line = GameListLineOf(data.games[g], &problem);
            // The first bad game ends the command before anything is written, so the --out file is
            // not touched.
            if (line.empty()) {
                std::fprintf(err, "ceravik-book: %s: game %zu: %s\n", files[f].c_str(), g + 1, problem);
                return 1;
            }
            text += line;
            ++games;
        }
        ShowProgress("gamelist files", static_cast<long long>(f + 1), static_cast<long long>(files.size()));
    }
    // The list is written in one go, only after every file has been read.
    if (!WriteFileReplacing(options.out, text.data(), text.size())) {
        std::fprintf(err, "ceravik-book: cannot write %s\n", options.out.c_str());
        return 1;
    }
    std::fprintf(out, "%lld games written to %s\n", games, options.out.c_str());
    return 0;
}

int RunImport(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 3) return Usage(err);
    const std::string& book_file = options.positional[1];
    if (!SetUpForChange(options, book_file, err)) return 1;
    // The solve setting is applied before the import runs.
    SetFinalSolveEmpties(static_cast<int>(options.solve));
    const int before = book.book_position_count;
    AddGameListToBook(options.positional[2].c_str(), static_cast<int>(options.lines),
                      static_cast<int>(options.max_difference), static_cast<int>(options.cutoff),
                      static_cast<int>(options.min_games));
    // New positions are reported on the error stream, and the write message on out.
    std::fprintf(err, "%d new positions\n", book.book_position_count - before);
    SaveBook(options, book_file, out);
    return 0;
}

int RunEvaluate(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 2) return Usage(err);
    const std::string& book_file = options.positional[1];
    if (!SetUpForChange(options, book_file, err)) return 1;
    // Depth and batch reach the engine only when given; the shard is always set, by default to 0
    // of 1.
    if (options.depth > 0) SetAltSearchDepth(static_cast<int>(options.depth));
    if (options.batch >= 0) SetBookBatch(static_cast<int>(options.batch));
    SetBookShard(static_cast<int>(options.shard[0]), static_cast<int>(options.shard[1]));
    if (options.window_given[0]) SetAltValueWindow(options.windows[0][0], options.windows[0][1]);
    if (options.window_given[1]) SetBookValueWindow(options.windows[1][0], options.windows[1][1]);
    if (options.missing)
        EvaluateMissingAltMoves();
    else
        EvaluateAltMoves();
    std::fprintf(
        err,
        "%d leaving moves searched at depth %d, %d positions with every move in the book_file, %d still "
        "to search\n",
        book_run.alt_evaluated, book_play.alt_search_depth, book_run.alt_none_found,
        std::max(0, book_run.alt_candidates - book_run.alt_evaluated - book_run.alt_none_found));
    SaveBook(options, book_file, out);
    return 0;
}

// The leaving moves that evaluate runs with --shard found in copies of the book, put back into it: each
// record takes the deepest search among the book and the parts (the book's own on a tie). Every part
// must hold the book's records, in the same order.
int RunJoin(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() < 3) return Usage(err);
    const std::string& book_file = options.positional[1];
    if (!SetUpForChange(options, book_file, err)) return 1;
    // The book's records are copied out first, because each ReadBookBinary of a part replaces
    // book.book_positions.
    std::vector<BookPosition> joined(book.book_positions, book.book_positions + book.book_position_count);
    int taken = 0;
    for (size_t p = 2; p < options.positional.size(); ++p) {
        const std::string& part = options.positional[p];
        ReadBookBinary(part.c_str());
        // A part must have the same count and the same code1/code2 at every index, or the command
        // stops before anything is saved.
        bool same = book.book_position_count == static_cast<int>(joined.size());
        for (int i = 0; same && i < book.book_position_count; ++i)
            same = book.book_positions[i].code1 == joined[i].code1 &&
                   book.book_positions[i].code2 == joined[i].code2;
        if (!same) {
            std::fprintf(err, "ceravik-book: %s does not hold the records of %s\n", part.c_str(),
                         book_file.c_str());
            return 1;
        }
        for (int i = 0; i < book.book_position_count; ++i) {
            const BookPosition& found = book.book_positions[i];
            BookPosition& target = joined[i];
            // The depth lives in the bits above BOOK_DEPTH_SHIFT, and only a strictly deeper part
            // wins. With the book at 12 and parts A and B both at 14, A's result is taken and B's
            // is skipped.
            if ((found.flags >> BOOK_DEPTH_SHIFT) <= (target.flags >> BOOK_DEPTH_SHIFT)) continue;
            target.alt_move = found.alt_move;
            target.alt_value = found.alt_value;
            const int low_bits = (1 << BOOK_DEPTH_SHIFT) - 1;
            // Keeps the record's own low flag bits and takes the bits from BOOK_DEPTH_SHIFT up
            // from the part.
            target.flags = static_cast<uint16_t>((target.flags & low_bits) | (found.flags & ~low_bits));
            ++taken;
        }
    }
    // Written back over the last part's records, then the index is rebuilt from them before
    // saving.
    std::copy(joined.begin(), joined.end(), book.book_positions);
    RebuildBookIndex();
    // taken counts each replacement, so a record improved by two parts counts twice.
    std::fprintf(err, "%d leaving moves taken from %zu parts\n", taken, options.positional.size() - 2);
    SaveBook(options, book_file, out);
    return 0;
}

int RunMinimax(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 2) return Usage(err);
    const std::string& book_file = options.positional[1];
    if (!SetUpForChange(options, book_file, err)) return 1;
    MinimaxBook();
    SaveBook(options, book_file, out);
    return 0;
}

int RunCompress(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 3) return Usage(err);
    // Only the output is locked; the source book is read but never written.
    if (!LockForChange(options.positional[2], err)) return 1;
    SetUp(options, options.positional[1]);
    WriteCompressedBook(options.positional[2].c_str());
    std::fprintf(out, "compressed book_file written to %s\n", options.positional[2].c_str());
    return 0;
}

int RunExpand(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 3) return Usage(err);
    // Expand always starts from an empty book whose path is the output file, as if --new were
    // given.
    Options fresh = options;
    fresh.fresh = true;
    if (!LockForChange(options.positional[2], err)) return 1;
    SetUp(fresh, options.positional[2]);
    ExpandCompressedBook(options.positional[1].c_str(), options.positional[2].c_str());
    std::fprintf(out, "book_file written to %s\n", options.positional[2].c_str());
    return 0;
}

int RunMerge(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 4) return Usage(err);
    const std::string& book_file = options.positional[1];
    if (!SetUpForChange(options, book_file, err)) return 1;
    const int status =
        MergeSolvedPositions(options.positional[2].c_str(), options.positional[3].c_str(), out, err);
    // On failure the book is not saved, so the book file stays as it was read.
    if (status != 0) {
        std::fprintf(err, "ceravik-book: merge failed; %s is unchanged\n", book_file.c_str());
        return status;
    }
    SaveBook(options, book_file, out);
    return 0;
}

bool ParseMoveText(const std::string& text, std::vector<int>* moves) {
    // Expects pairs such as "f5d6", at most 60 moves, with the column letter in either case. An
    // empty string is accepted and gives no moves.
    if (text.size() % 2 != 0 || text.size() > 120) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const char column = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        const char row = text[i + 1];
        if (column < 'a' || column > 'h' || row < '1' || row > '8') return false;
        moves->push_back(SquareOf(row - '0', column - 'a' + 1));
    }
    return true;
}

int RunLearn(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 3) return Usage(err);
    std::vector<int> moves;
    if (!ParseMoveText(options.positional[2], &moves)) {
        std::fprintf(err, "ceravik-book: %s is not a list of moves\n", options.positional[2].c_str());
        // Returns before any lock is taken or any book is read.
        return 2;
    }
    const std::string& book_file = options.positional[1];
    if (!SetUpForChange(options, book_file, err)) return 1;
    // --out replaces book_play.book_path, the path the final message reports.
    if (!options.out.empty()) book_play.book_path = options.out;
    const int before = book.book_position_count;
    // The depth is --depth when given, else the engine's current leaving-move depth.
    AddGameToBookFile(static_cast<int>(moves.size()), moves.data(), static_cast<int>(options.cutoff),
                      options.depth > 0 ? static_cast<int>(options.depth) : book_play.alt_search_depth,
                      static_cast<int>(options.exact), static_cast<int>(options.wld));
    std::fprintf(err, "%d new positions\n", book.book_position_count - before);
    std::fprintf(out, "%d positions written to %s\n", book.book_position_count, book_play.book_path.c_str());
    return 0;
}

// A book value as text: a solved margin, a draw seen through draw avoidance, a decided game that is not
// proved, or discs.
std::string ValueText(int value, int flags) {
    // Solved flags are tested first. A solved value gives its margin past ±BOOK_WIN_BASE, and one
    // inside that band shows +0; for example BOOK_WIN_BASE + 6 with the exact flag gives "+6
    // (exact)".
    if (value == BOOK_NO_VALUE) return "none";
    char text[48];
    if (flags & (BOOK_FLAG_WLD | BOOK_FLAG_EXACT)) {
        const int margin = value >= BOOK_WIN_BASE    ? value - BOOK_WIN_BASE
                           : value <= -BOOK_WIN_BASE ? value + BOOK_WIN_BASE
                                                     : 0;
        std::snprintf(text, sizeof text, "%+d (%s)", margin, (flags & BOOK_FLAG_EXACT) ? "exact" : "WLD");
    } else if (value == 29999 || value == -29999) {
        std::snprintf(text, sizeof text, "draw (avoided)");
    } else if (value >= WIN_BASE || value <= -WIN_BASE) {
        std::snprintf(text, sizeof text, "%+d (decided, not proved)",
                      value > 0 ? value - WIN_BASE : value + WIN_BASE);
    } else {
        // Other values are in 1/128 of a disc: 256 prints as "+2.00".
        std::snprintf(text, sizeof text, "%+.2f", value / 128.0);
    }
    return text;
}

int RunFollow(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 3) return Usage(err);
    const std::string& colour = options.positional[2];
    if (colour != "black" && colour != "white") return Usage(err);
    SetUp(options, options.positional[1]);
    // line has room for 64 moves from FollowBookLine.
    int line[64], length = 0;
    const int side = colour == "black" ? SQ_BLACK : SQ_WHITE;
    // A negative record means the line left the book; otherwise it indexes the final position, and
    // the value is read for the chosen side.
    const int record = FollowBookLine(side, line, &length);
    std::string moves;
    for (int i = 0; i < length; ++i) {
        char text[3];
        SquareText(line[i], text);
        moves += text;
    }
    if (record < 0) {
        std::fprintf(out, "%s leaves the book_file\n", moves.empty() ? "(no line)" : moves.c_str());
    } else {
        const BookPosition& position = book.book_positions[record];
        const int value = side == SQ_BLACK ? position.black_value : position.white_value;
        std::fprintf(out, "%s solved %s\n", moves.empty() ? "(start)" : moves.c_str(),
                     ValueText(value, position.flags).c_str());
    }
    return 0;
}

int RunInfo(const Options& options, FILE* out, FILE* err) {
    if (options.positional.size() != 2) return Usage(err);
    SetUp(options, options.positional[1]);
    int exact = 0, wld = 0, searched = 0, none_found = 0, unvalued = 0, learned = 0;
    for (int i = 0; i < book.book_position_count; ++i) {
        const BookPosition& p = book.book_positions[i];
        exact += (p.flags & BOOK_FLAG_EXACT) != 0;
        // Counts only win/loss/draw positions that are not also exact, so the two counts never
        // overlap.
        wld += (p.flags & BOOK_FLAG_WLD) && !(p.flags & BOOK_FLAG_EXACT);
        searched += p.alt_value != BOOK_NO_VALUE;
        none_found += p.alt_move == ALT_MOVE_NOT_FOUND;
        unvalued += p.black_value == BOOK_NO_VALUE;
        learned += (p.flags & BOOK_FLAG_LEARNED) != 0;
    }
    // PrepareBookWalk runs before BookStartRecord, which is negative when the book lacks the start
    // position; only then is the start line printed.
    PrepareBookWalk();
    const int start = BookStartRecord();
    std::fprintf(
        err,
        "solved exactly %d, win/loss/draw only %d, leaving move searched %d, every move in the book_file "
        "%d, no value %d, learned %d\n",
        exact, wld, searched, none_found, unvalued, learned);
    if (start >= 0)
        std::fprintf(
            err, "start position: black %s, white %s\n",
            ValueText(book.book_positions[start].black_value, book.book_positions[start].flags).c_str(),
            ValueText(book.book_positions[start].white_value, book.book_positions[start].flags).c_str());
    // As in the other commands, results go to out and statistics to err.
    std::fprintf(out, "%d positions\n", book.book_position_count);
    return 0;
}

} // namespace

int RunBookTool(int argc, char** argv, FILE* out, FILE* err) {
    if (argc < 2) return Usage(err);
    Options options;
    // ParseOptions is given argv shifted by one, so its loop from index 1 skips the command name.
    if (!ParseOptions(argc - 1, argv + 1, &options, err)) return 2;
    options.positional.insert(options.positional.begin(), argv[1]);
    progress.stream = err;
    progress.what.clear();
    // Progress, the hook and the locks last for this one command, and all are reset below whatever
    // the command returned.
    SetBookProgressHook(&ShowProgress);
    const std::string command = argv[1];
    int status;
    if (command == "gamelist")
        status = RunGameList(options, out, err);
    else if (command == "import")
        status = RunImport(options, out, err);
    else if (command == "evaluate")
        status = RunEvaluate(options, out, err);
    else if (command == "join")
        status = RunJoin(options, out, err);
    else if (command == "minimax")
        status = RunMinimax(options, out, err);
    else if (command == "compress")
        status = RunCompress(options, out, err);
    else if (command == "expand")
        status = RunExpand(options, out, err);
    else if (command == "merge")
        status = RunMerge(options, out, err);
    else if (command == "learn")
        status = RunLearn(options, out, err);
    else if (command == "follow")
        status = RunFollow(options, out, err);
    else if (command == "info")
        status = RunInfo(options, out, err);
    else
        status = Usage(err);
    SetBookProgressHook(nullptr);
    progress.stream = nullptr;
    held_locks.clear();
    return status;
}
