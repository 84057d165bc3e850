// ceravik-db's commands. Every command reads its paths the same way (names first, so ranks are known
// before games are sorted), shows progress on err while it reads, and reports every file it cannot use
// instead of going on with part of the data.
#include "tools/othello/ceravik_db/db_tool.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/game_db/game_db.h"
#include "othello/engine/game_db/game_db_search.h"
#include "othello/engine/openings/opening_tree.h"
#include "othello/engine/play/setup.h"

namespace {

namespace fs = std::filesystem;

// The kind of a path, judged by its extension alone; KIND_OTHER is read as a game file when it is
// named directly, but dropped when it is found in a folder.
enum FileKind { KIND_GAMES, KIND_PLAYERS, KIND_TOURNAMENTS, KIND_OTHER };

// Paths sorted by kind so the name files can be read before any game file; CollectInputs lets at
// most one path into players and one into tournaments.
struct Inputs {
    std::vector<std::string> players;
    std::vector<std::string> tournaments;
    std::vector<std::string> games;
};

// Shows "what done of total, rate per second" on err at most twice a second, and once at the end.
class Progress {
public:
    Progress(FILE* err, const char* what, long long total) : err_(err), what_(what), total_(total) {}
    // Records the latest counts on every call but prints only once 500 ms have passed since the
    // last print; last_ starts at construction, so a read shorter than half a second prints
    // nothing until Finish.
    void Step(long long done, long long items) {
        done_ = done;
        items_ = items;
        const auto now = Clock::now();
        if (now - last_ >= std::chrono::milliseconds(500)) Show(now);
    }
    void Finish() { Show(Clock::now()); }

private:
    using Clock = std::chrono::steady_clock;
    // The rate counts from construction: 30000 games after 2.0 s prints "15000 games/s"; when no
    // time has passed it prints 0 instead of dividing by zero.
    void Show(Clock::time_point now) {
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::fprintf(err_, "%s %lld of %lld files, %lld games, %.0f games/s\n", what_, done_, total_, items_,
                     seconds > 0 ? items_ / seconds : 0.0);
    }
    FILE* err_;
    const char* what_;
    long long total_;
    long long done_ = 0;
    long long items_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = Clock::now();
};

// Lowers byte by byte; the unsigned char cast keeps bytes above 127 from reaching tolower as
// negative values.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Compares the lowered extension, so "GAMES.WTB" and "games.wtb" are both game files; a path with
// no extension gives KIND_OTHER.
FileKind KindOf(const fs::path& path) {
    const std::string extension = Lower(path.extension().string());
    if (extension == ".jou") return KIND_PLAYERS;
    if (extension == ".trn") return KIND_TOURNAMENTS;
    if (extension == ".wtb") return KIND_GAMES;
    return KIND_OTHER;
}

// Sorts each path into inputs, and returns false after a message when a folder cannot be listed or
// when more than one player or tournament file turns up.
bool CollectInputs(const std::vector<std::string>& paths, Inputs* inputs, FILE* err) {
    for (const std::string& path : paths) {
        std::error_code error;
        // One error_code serves the folder test, the listing and each entry's file test, so a
        // failure on any single entry makes the whole folder refused rather than read in part.
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> entries;
            for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
                if (entry.is_regular_file(error)) entries.push_back(entry.path());
            if (error) {
                std::fprintf(err, "ceravik-db: %s: cannot list the folder\n", path.c_str());
                return false;
            }
            // Folder entries are taken in sorted name order, so the same folder gives its files in
            // the same order, and so its games in the same order, on every run.
            std::sort(entries.begin(), entries.end());
            for (const fs::path& entry : entries) {
                switch (KindOf(entry)) {
                case KIND_PLAYERS:
                    inputs->players.push_back(entry.string());
                    break;
                case KIND_TOURNAMENTS:
                    inputs->tournaments.push_back(entry.string());
                    break;
                case KIND_GAMES:
                    inputs->games.push_back(entry.string());
                    break;
                default:
                    break;
                }
            }
            continue;
        }
        // A path named directly that is not .jou or .trn is taken as a game file whatever its
        // extension, unlike an entry found in a folder.
        switch (KindOf(path)) {
        case KIND_PLAYERS:
            inputs->players.push_back(path);
            break;
        case KIND_TOURNAMENTS:
            inputs->tournaments.push_back(path);
            break;
        default:
            inputs->games.push_back(path);
            break;
        }
    }
    // Counted over all paths together, so two folders that each hold one .jou file are refused as
    // well.
    if (inputs->players.size() > 1 || inputs->tournaments.size() > 1) {
        std::fprintf(err, "ceravik-db: give at most one player file and one tournament file\n");
        return false;
    }
    return true;
}

// The engine pieces the database needs: line tables and the opening tree with its hash codes.
void SetUpEngine() {
    // The random generator is seeded with 1 before PrepareOpeningTree, so whatever numbers it
    // draws are the same on every run.
    BuildLineTables();
    SeedRandom(1);
    PrepareOpeningTree();
    ClearGameDatabase();
}

// Reads names and games into the engine's database; false (with a message) at the first unusable file.
bool LoadDatabase(const std::vector<std::string>& paths, FILE* err) {
    Inputs inputs;
    if (!CollectInputs(paths, &inputs, err)) return false;
    // The paths are checked before the engine is set up, so a call that names only player or
    // tournament files fails here without building any tables.
    if (inputs.games.empty()) {
        std::fprintf(err, "ceravik-db: no game file given\n");
        return false;
    }
    // Players, then tournaments, then games: the names are in place before any game is read, and
    // the first file that cannot be read ends the load.
    SetUpEngine();
    for (const std::string& path : inputs.players) {
        if (!ReadPlayerFile(path.c_str())) {
            std::fprintf(err, "ceravik-db: %s: %s\n", path.c_str(), DatabaseStatusText(LastDatabaseStatus()));
            return false;
        }
    }
    for (const std::string& path : inputs.tournaments) {
        if (!ReadTournamentFile(path.c_str())) {
            std::fprintf(err, "ceravik-db: %s: %s\n", path.c_str(), DatabaseStatusText(LastDatabaseStatus()));
            return false;
        }
    }
    Progress progress(err, "read", static_cast<long long>(inputs.games.size()));
    for (size_t i = 0; i < inputs.games.size(); ++i) {
        const std::string& path = inputs.games[i];
        if (!ReadGameFile(path.c_str())) {
            std::fprintf(err, "ceravik-db: %s: %s\n", path.c_str(), DatabaseStatusText(LastDatabaseStatus()));
            return false;
        }
        // TotalGames after each file is the running total, so the rate shown is games read per
        // second so far.
        progress.Step(static_cast<long long>(i + 1), TotalGames());
    }
    progress.Finish();
    return true;
}

// Accepts only text that is wholly a decimal number within [low, high]; strtol skips leading white
// space, so " 5" passes while "5 " and "5x" fail, and text too large for long is clamped and then
// fails the range check. On false *value is left as it was.
bool ParseNumber(const char* text, long low, long high, long* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

// "2,3,1" into sort keys.
bool ParseSortKeys(const char* text, std::vector<int>* keys) {
    // "2,3,1" gives {2, 3, 1}; each key must lie in 1 to 6, and more than MAX_SORT_KEYS items are
    // refused.
    keys->clear();
    std::string rest(text);
    size_t start = 0;
    // The <= lets the loop reach the empty item after a trailing comma, so "2," is refused like
    // "2,,3" or an empty text instead of being read as "2".
    while (start <= rest.size()) {
        const size_t comma = rest.find(',', start);
        const std::string item =
            rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long key;
        if (!ParseNumber(item.c_str(), 1, 6, &key) || keys->size() == MAX_SORT_KEYS) return false;
        keys->push_back(static_cast<int>(key));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !keys->empty();
}

// Options shared by the commands; what is left are the positional arguments.
struct Options {
    // with_moves is print's flag; moves and has_moves carry search's --moves, and has_moves is
    // kept apart so an empty --moves string still counts as given.
    bool with_moves = false;
    // -1 means not given, and each command chooses its own default: every game for print, 10
    // matches for search, 2000 searches for bench.
    long max = -1;
    std::vector<int> sort_keys;
    std::string out;
    std::string moves;
    bool has_moves = false;
    long year_low = -SCORE_SENTINEL;
    long year_high = SCORE_SENTINEL;
    // All three type bits, the mask 7 of the usage text.
    long types = GAMES_HUMAN_HUMAN | GAMES_HUMAN_PROGRAM | GAMES_PROGRAM_PROGRAM;
    std::vector<std::string> rest;
};

// Options and positional arguments may come in any order. An option is honoured only when its name
// occurs in allowed (a substring match on the list), and one at the end with no value left falls
// through to the unknown or incomplete error.
bool ParseOptions(int argc, char** argv, const char* allowed, Options* options, FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        auto allow = [&](const char* name) { return arg == name && std::strstr(allowed, name) != nullptr; };
        // argv[0] is the command's own name, because RunDatabaseTool passes argv + 1, so --moves
        // is a bare flag for print and takes a value for search.
        if (allow("--moves") && std::strcmp(argv[0], "print") == 0) {
            options->with_moves = true;
        } else if (allow("--moves") && has_value) {
            options->moves = argv[++i];
            options->has_moves = true;
        } else if (allow("--max") && has_value) {
            if (!ParseNumber(argv[++i], 0, 1000000000, &options->max)) {
                std::fprintf(err, "ceravik-db: bad --max '%s'\n", argv[i]);
                return false;
            }
        } else if (allow("--sort") && has_value) {
            if (!ParseSortKeys(argv[++i], &options->sort_keys)) {
                std::fprintf(err, "ceravik-db: bad --sort '%s' (up to 10 keys 1-6, comma-separated)\n",
                             argv[i]);
                return false;
            }
        } else if (allow("--out") && has_value) {
            options->out = argv[++i];
        } else if (allow("--types") && has_value) {
            // A mask of the three game-type bits; 0 and anything above 7 are refused.
            if (!ParseNumber(argv[++i], 1, 7, &options->types)) {
                std::fprintf(err, "ceravik-db: bad --types '%s' (1-7)\n", argv[i]);
                return false;
            }
        } else if (allow("--years") && has_value) {
            // Split at the first colon, and both bounds must lie in -32768 to 32767, so text with
            // no colon, or with nothing on one side of it, is refused.
            const std::string range = argv[++i];
            const size_t colon = range.find(':');
            if (colon == std::string::npos ||
                !ParseNumber(range.substr(0, colon).c_str(), -32768, 32767, &options->year_low) ||
                !ParseNumber(range.substr(colon + 1).c_str(), -32768, 32767, &options->year_high)) {
                std::fprintf(err, "ceravik-db: bad --years '%s' (LOW:HIGH)\n", range.c_str());
                return false;
            }
        } else if (arg.size() > 2 && arg.size() != 64 && arg.compare(0, 2, "--") == 0) {
            // (64 characters are a position, which may begin with empty squares.)
            std::fprintf(err, "ceravik-db: unknown or incomplete option '%s' for %s\n", arg.c_str(), argv[0]);
            return false;
        } else {
            // Everything else is positional: paths, positions, "black" or "white", and short forms
            // such as "-x" or "--".
            options->rest.push_back(arg);
        }
    }
    return true;
}

// Every loaded game in the current sort order.
std::vector<const GameRecord*> SortedGames(const Options& options) {
    // The sort order is replaced only when --sort was given; the pointers are then ordered by each
    // record's sort_index. They point into the records of LoadedGameFiles, so they stay usable
    // only while that database stays loaded.
    if (!options.sort_keys.empty())
        SetSortOrder(static_cast<int>(options.sort_keys.size()), options.sort_keys.data());
    SortGames();
    std::vector<const GameRecord*> games;
    for (const GameFile* file : LoadedGameFiles())
        for (const GameRecord& game : file->games) games.push_back(&game);
    std::sort(games.begin(), games.end(),
              [](const GameRecord* a, const GameRecord* b) { return a->sort_index < b->sort_index; });
    return games;
}

// SquareText writes into the three-char buffer, which holds two characters and their terminator.
std::string SquareName(int square) {
    char text[3];
    SquareText(square, text);
    return text;
}

// ---- Commands ----

int RunInfo(int argc, char** argv, FILE* out, FILE* err) {
    Options options;
    // No option is allowed here, and a call with no path returns 2 so the caller prints the usage.
    if (!ParseOptions(argc, argv, "", &options, err)) return 2;
    if (options.rest.empty()) return 2;
    if (!LoadDatabase(options.rest, err)) return 1;
    std::vector<YearCount> years;
    ListGameFiles(&years);
    for (const YearCount& year : years) std::fprintf(out, "%6d %8d games\n", year.year, year.games);
    std::fprintf(out, "%d game files, %d games, %d players, %d tournaments\n", GameFileCount(), TotalGames(),
                 PlayerCount(), TournamentCount());
    return 0;
}

// Returns the faults of one name file, 0 or 1: a status other than DB_OK, or bytes left after the
// last whole record. *count is written only for a readable file, so the caller's -1 remains when
// it cannot be read.
int CheckNameFile(const std::string& path, int record_bytes, int* count, FILE* out) {
    NameFileData data;
    const int status = ReadNameFileData(path.c_str(), record_bytes, &data);
    const std::string name = fs::path(path).filename().string();
    if (status != DB_OK) {
        std::fprintf(out, "%s: %s\n", name.c_str(), DatabaseStatusText(status));
        return 1;
    }
    *count = static_cast<int>(data.names.size());
    std::fprintf(out, "%s: %d names", name.c_str(), *count);
    if (data.extra_bytes != 0) std::fprintf(out, ", %lld bytes after the last record", data.extra_bytes);
    std::fprintf(out, "\n");
    return data.extra_bytes != 0 ? 1 : 0;
}

// Reads each file directly without loading the engine, so it goes on past bad files and counts
// their faults instead of stopping at the first one as LoadDatabase does.
int RunCheck(int argc, char** argv, FILE* out, FILE* err) {
    Options options;
    if (!ParseOptions(argc, argv, "", &options, err)) return 2;
    Inputs inputs;
    if (options.rest.empty()) return 2;
    if (!CollectInputs(options.rest, &inputs, err)) return 1;
    long long faults = 0;
    // -1 while no list is read; the range checks below are then skipped for that kind of number.
    int players = -1;
    int tournaments = -1;
    for (const std::string& path : inputs.players)
        faults += CheckNameFile(path, PLAYER_NAME_BYTES, &players, out);
    for (const std::string& path : inputs.tournaments)
        faults += CheckNameFile(path, TOURNAMENT_NAME_BYTES, &tournaments, out);

    long long games = 0;
    long long unfinished = 0;
    Progress progress(err, "checked", static_cast<long long>(inputs.games.size()));
    for (size_t f = 0; f < inputs.games.size(); ++f) {
        const std::string& path = inputs.games[f];
        const std::string name = fs::path(path).filename().string();
        GameFileData data;
        const int status = ReadGameFileData(path.c_str(), &data);
        // A truncated file still has the games before the cut checked; the truncation itself
        // counts as one fault of that file.
        if (status != DB_OK && status != DB_TRUNCATED) {
            std::fprintf(out, "%s: %s\n", name.c_str(), DatabaseStatusText(status));
            ++faults;
            continue;
        }
        long long file_faults = status == DB_OK ? 0 : 1;
        int shown = 0;
        // Counts every fault but prints only the first five of each file; the game index in the
        // message starts at 0, while the move number starts at 1 (bad_ply + 1).
        auto fault = [&](size_t game, const std::string& what) {
            ++file_faults;
            if (++shown <= 5) std::fprintf(out, "%s: game %zu: %s\n", name.c_str(), game, what.c_str());
        };
        for (size_t i = 0; i < data.games.size(); ++i) {
            const StoredGame& game = data.games[i];
            const GameMovesCheck check = CheckGameMoves(game.moves);
            if (check.status != MOVE_PLAYED)
                fault(i, std::string(MoveCheckText(check.status)) + " at move " +
                             std::to_string(check.bad_ply + 1));
            // Valid numbers run from 0 to one less than the list's count.
            if (tournaments >= 0 && (game.tournament < 0 || game.tournament >= tournaments))
                fault(i, "tournament number " + std::to_string(game.tournament) + " outside the list");
            for (int player : {game.black_player, game.white_player})
                if (players >= 0 && (player < 0 || player >= players))
                    fault(i, "player number " + std::to_string(player) + " outside the list");
            if (game.black_discs > 64 || game.theoretical_discs > 64) fault(i, "disc count above 64");
            // Black's final count is compared only when the replay is legal and all 60 moves were
            // played, so a game with fewer stored moves is never compared.
            if (check.status == MOVE_PLAYED && check.move_count == 60 && check.black != game.black_discs)
                fault(i, "black's final count " + std::to_string(game.black_discs) +
                             " differs from the replay's " + std::to_string(check.black));
            // A legal game that the replay leaves unfinished is counted for the summary but is not
            // a fault.
            unfinished += check.status == MOVE_PLAYED && !check.finished;
        }
        games += static_cast<long long>(data.games.size());
        std::fprintf(out, "%s: %d games of %d", name.c_str(), static_cast<int>(data.games.size()),
                     data.header.game_count);
        if (status == DB_TRUNCATED) std::fprintf(out, ", %s", DatabaseStatusText(status));
        // Bytes after the last game record count as one fault of the file.
        if (data.extra_bytes != 0) {
            std::fprintf(out, ", %lld bytes after the last record", data.extra_bytes);
            ++file_faults;
        }
        std::fprintf(out, file_faults == 0 ? "\n" : ", %lld faults\n", file_faults);
        faults += file_faults;
        progress.Step(static_cast<long long>(f + 1), games);
    }
    progress.Finish();
    std::fprintf(out, "%zu game files, %lld games (%lld stopped before the end), %lld faults\n",
                 inputs.games.size(), games, unfinished, faults);
    return faults == 0 ? 0 : 1;
}

int RunPrint(int argc, char** argv, FILE* out, FILE* err) {
    Options options;
    if (!ParseOptions(argc, argv, "--moves --max --sort", &options, err)) return 2;
    if (options.rest.empty()) return 2;
    if (!LoadDatabase(options.rest, err)) return 1;
    const std::vector<const GameRecord*> games = SortedGames(options);
    // With no --max every game is printed; --max 0 prints only the closing count line.
    const size_t shown =
        options.max < 0 ? games.size() : std::min(games.size(), static_cast<size_t>(options.max));
    for (size_t i = 0; i < shown; ++i)
        PrintGame(out, *games[i], options.with_moves ? GameMoves::WITH_MOVES : GameMoves::WITHOUT_MOVES);
    std::fprintf(out, "%zu of %zu games\n", shown, games.size());
    return 0;
}

int RunSort(int argc, char** argv, FILE* out, FILE* err) {
    Options options;
    if (!ParseOptions(argc, argv, "--out --sort", &options, err)) return 2;
    // Both a path and --out are needed, otherwise 2 and the usage.
    if (options.rest.empty() || options.out.empty()) return 2;
    if (!LoadDatabase(options.rest, err)) return 1;
    const std::vector<const GameRecord*> games = SortedGames(options);
    std::vector<StoredGame> stored;
    stored.reserve(games.size());
    for (const GameRecord* game : games) stored.push_back(game->stored);

    // Today's date; the year of the games when all loaded files share one, else 0.
    DatabaseHeader header = LoadedGameFiles().back()->header;
    const std::time_t now = std::time(nullptr);
    const std::tm* today = std::localtime(&now);
    // When localtime gives null, the date copied from the last file's header is kept.
    if (today != nullptr) {
        const int year = today->tm_year + 1900;
        // The four-digit year is split into its century and its last two digits, and tm_mon counts
        // from 0, hence the + 1.
        header.century = year / 100;
        header.year = year % 100;
        header.month = today->tm_mon + 1;
        header.day = today->tm_mday;
    }
    // games_year survives only when every loaded file carries the same value as the last file's
    // header.
    for (const GameFile* file : LoadedGameFiles())
        if (file->header.games_year != header.games_year) header.games_year = 0;
    header.name_count = 0;
    // The games are written in the order SortedGames produced.
    const int status = WriteGameFileData(options.out.c_str(), header, stored);
    if (status != DB_OK) {
        std::fprintf(err, "ceravik-db: %s: %s\n", options.out.c_str(), DatabaseStatusText(status));
        return 1;
    }
    std::fprintf(out, "wrote %zu games to %s\n", stored.size(), options.out.c_str());
    return 0;
}

// The searched position from --moves or from POSITION SIDE (consumed from rest).
bool SearchedPosition(Options* options, int* cells, int* side, FILE* err) {
    // --moves takes precedence; the positional POSITION SIDE is then not looked at.
    if (options->has_moves) {
        GameReplay replay;
        StartGameReplay(&replay);
        const std::string& text = options->moves;
        // Moves come in pairs of letter and digit: "f5" gives column 'f' - 'a' + 1 = 6 and row 5,
        // and capitals work too. An odd length leaves a last letter with row 0, which is reported
        // as MOVE_NOT_A_SQUARE.
        for (size_t i = 0; i < text.size(); i += 2) {
            const int column = std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 1;
            const int row = i + 1 < text.size() ? text[i + 1] - '0' : 0;
            const int check = column >= 1 && column <= 8 && row >= 1 && row <= 8
                                  ? PlayReplayMove(&replay, SquareOf(row, column))
                                  : MOVE_NOT_A_SQUARE;
            // MOVE_AFTER_PASS is accepted as well, as the result of a move that follows a pass.
            if (check != MOVE_PLAYED && check != MOVE_AFTER_PASS) {
                std::fprintf(err, "ceravik-db: move %zu of '%s': %s\n", i / 2 + 1, text.c_str(),
                             MoveCheckText(check));
                return false;
            }
        }
        std::memcpy(cells, replay.cells, sizeof replay.cells);
        *side = replay.side;
        return true;
    }
    // Without two positional arguments it returns false with no message, so the command returns 2
    // and the usage is printed.
    if (options->rest.size() < 2) return false;
    const std::string position = options->rest[0];
    const std::string colour = Lower(options->rest[1]);
    // Both arguments are removed before they are checked, so what is left in rest are the paths.
    options->rest.erase(options->rest.begin(), options->rest.begin() + 2);
    if (colour != "black" && colour != "white") {
        std::fprintf(err, "ceravik-db: side '%s' is not black or white\n", colour.c_str());
        return false;
    }
    // The text must be exactly 64 characters and LoadBoardText must return 1 before pos.board is
    // copied.
    if (position.size() != 64 || LoadBoardText(position.c_str()) != 1) {
        std::fprintf(err, "ceravik-db: '%s' is no position (64 of X O -, a1 b1 ... h8)\n", position.c_str());
        return false;
    }
    std::memcpy(cells, pos.board, sizeof pos.board);
    *side = colour == "black" ? SQ_BLACK : SQ_WHITE;
    return true;
}

int RunSearch(int argc, char** argv, FILE* out, FILE* err) {
    Options options;
    if (!ParseOptions(argc, argv, "--moves --max --sort --years --types", &options, err)) return 2;
    int cells[100];
    int side;
    // The position is taken before LoadDatabase, so its two positional arguments are gone from
    // rest and only paths get loaded.
    if (!SearchedPosition(&options, cells, &side, err)) return 2;
    if (options.rest.empty()) return 2;
    if (!LoadDatabase(options.rest, err)) return 1;
    if (!options.sort_keys.empty())
        SetSortOrder(static_cast<int>(options.sort_keys.size()), options.sort_keys.data());
    // Sort order, year range and type mask are all set before SearchDatabase runs.
    SetYearRange(static_cast<int>(options.year_low), static_cast<int>(options.year_high));
    SetGameTypeMask(static_cast<int>(options.types));
    if (!SearchDatabase(cells, side)) {
        std::fprintf(err, "ceravik-db: the position cannot be searched\n");
        return 1;
    }
    // At most 10 matches are printed unless --max is given.
    PrintMatches(out, options.max < 0 ? 10 : static_cast<int>(options.max));

    struct Next {
        int square;
        int count;
        double score;
    };
    std::vector<Next> next;
    // Asks every index from 11 to 88 and keeps only those with at least one game.
    for (int square = 11; square <= 88; ++square)
        if (NextMoveCount(square) > 0) next.push_back({square, NextMoveCount(square), NextMoveScore(square)});
    // Most played first; a stable sort keeps squares with equal counts in ascending index order.
    std::stable_sort(next.begin(), next.end(),
                     [](const Next& a, const Next& b) { return a.count > b.count; });
    if (!next.empty())
        std::fprintf(out, "next move  games  score (%s to move)\n", side == SQ_BLACK ? "black" : "white");
    for (const Next& n : next)
        std::fprintf(out, "  %s  %8d  %5.1f%%\n", SquareName(n.square).c_str(), n.count, 100.0 * n.score);
    std::fprintf(out,
                 "%d matches of %d games: black wins %d, draws %d, white wins %d, average %.2f, median %d\n",
                 MatchCount(), TotalGames(), BlackWins(), Draws(), WhiteWins(), AverageBlackDiscs(),
                 MedianBlackDiscs());
    return 0;
}

// Searches the positions of games from the database itself, one game after another along its moves
// (as a user steps through a game), and reports searches per second.
int RunBench(int argc, char** argv, FILE* out, FILE* err) {
    Options options;
    if (!ParseOptions(argc, argv, "--max", &options, err)) return 2;
    if (options.rest.empty()) return 2;
    if (!LoadDatabase(options.rest, err)) return 1;
    // 2000 searches unless --max gives another number.
    const long searches = options.max < 0 ? 2000 : options.max;
    std::vector<const GameRecord*> games;
    for (const GameFile* file : LoadedGameFiles())
        for (const GameRecord& game : file->games)
            if (game.move_count >= 40) games.push_back(&game);
    if (games.empty()) {
        std::fprintf(err, "ceravik-db: no game of 40 moves or more to search along\n");
        return 1;
    }
    // The fixed seed picks the same games in the same order on every run, so timings stay
    // comparable.
    SeedRandom(7);
    long long matches = 0;
    long done = 0;
    const auto start = std::chrono::steady_clock::now();
    while (done < searches) {
        // Games are drawn with replacement, so one game may be searched more than once.
        const GameRecord& game = *games[static_cast<size_t>(NextRandom()) % games.size()];
        // Up to 41 searches per game (plies 0 to 40), ending mid-game when the budget runs out:
        // the default 2000 is 48 whole games (1968 searches) plus 32 plies of a 49th.
        for (int ply = 0; ply <= 40 && done < searches; ++ply, ++done) {
            ReplayGame(game, ply);
            int cells[100];
            // Copies the board that ReplayGame left in opening_tree, together with its side to
            // move.
            std::memcpy(cells, opening_tree.tree_board, sizeof cells);
            if (!SearchDatabase(cells, opening_tree.tree_side)) return 1;
            matches += MatchCount();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(err, "%ld searches over %d games in %.2f s, %lld matches\n", done, TotalGames(), seconds,
                 matches);
    // The rate goes to out as the answer's last line; the counts and the time went to err.
    std::fprintf(out, "%.1f searches/s\n", seconds > 0 ? done / seconds : 0.0);
    return 0;
}

struct Command {
    const char* name;
    int (*run)(int argc, char** argv, FILE* out, FILE* err);
};

// Looked up in order by an exact, case-sensitive name match.
const Command kCommands[] = {
    {"info", RunInfo}, {"check", RunCheck},   {"print", RunPrint},
    {"sort", RunSort}, {"search", RunSearch}, {"bench", RunBench},
};

void Usage(FILE* stream) {
    std::fprintf(stream,
                 "usage: ceravik-db info PATH...\n"
                 "       ceravik-db check PATH...\n"
                 "       ceravik-db print [--moves] [--max N] [--sort KEYS] PATH...\n"
                 "       ceravik-db sort --out FILE [--sort KEYS] PATH...\n"
                 "       ceravik-db search [--max N] [--sort KEYS] [--years LOW:HIGH] [--types MASK]\n"
                 "                         (--moves MOVES | POSITION black|white) PATH...\n"
                 "       ceravik-db bench [--max SEARCHES] PATH...\n"
                 "PATH: a game file, a .jou player file, a .trn tournament file, or a folder of them.\n"
                 "KEYS: comma-separated, 1 year down, 2 black player, 3 white player, 4 tournament,\n"
                 "      5 black's discs up, 6 down (default 2,3,1,5,4).\n"
                 "MASK: 1 human-human, 2 human-program, 4 program-program (default 7).\n"
                 "POSITION: 64 characters a1 b1 ... h8, X black, O white, - empty.\n");
}

} // namespace

// With no command it prints the usage on err and returns 2; help or --help prints it on out and
// returns 0. A command gets argv shifted by one, so its argv[0] is its own name, and a 2 from a
// command adds the usage on err.
int RunDatabaseTool(int argc, char** argv, FILE* out, FILE* err) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        Usage(argc < 2 ? err : out);
        return argc < 2 ? 2 : 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(command.name, argv[1]) != 0) continue;
        const int status = command.run(argc - 1, argv + 1, out, err);
        if (status == 2) Usage(err);
        return status;
    }
    std::fprintf(err, "ceravik-db: unknown command '%s'\n", argv[1]);
    Usage(err);
    return 2;
}
