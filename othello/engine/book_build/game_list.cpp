// Game lists are read whole and checked before any game reaches the book, so a damaged line stops an
// import before the book has changed rather than half way through it.
#include "othello/engine/book_build/game_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "othello/engine/book/book.h"
#include "othello/engine/book_build/book_build.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/scratch_board.h"

namespace {

const char kOpenFailed[] = "Could not open game file";

// FatalError ends the program, so a bad line stops the whole import before any game reaches the
// book. Line numbers are 1-based and count blank lines too.
[[noreturn]] void BadLine(const char* path, int line, const char* what) {
    FatalError("Game file '%s' line %d: %s\n", path, line, what);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Parses one line into entry; returns null or the text of what is wrong.
const char* ParseGameLine(const std::string& text, GameListEntry* entry) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    const size_t length = pos - start;
    if (length % 3 != 1) return "the move string is not three characters a move and one more";
    const int count = static_cast<int>(length / 3);
    if (count > 60) return "more than 60 moves";
    for (int i = 0; i < count; ++i) {
        const char sign = text[start + 3 * i], column = text[start + 3 * i + 1],
                   row = text[start + 3 * i + 2];
        if (sign != '+' && sign != '-') return "a move without its sign";
        if (column < 'a' || column > 'h' || row < '1' || row > '8') return "a move that is not a square";
        const int square = SquareOf(row - '0', column - 'a' + 1);
        entry->moves[i] = sign == '+' ? square : -square;
    }
    entry->move_count = count;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const size_t number = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const size_t digits = pos;
    long difference = 0;
    // At most three digits are read. A fourth, as in "1000", is left over and reported as text
    // after the disc difference.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - digits < 3)
        difference = difference * 10 + (text[pos++] - '0');
    // A sign without digits, or no number at all, leaves pos at `digits`.
    if (pos == digits || pos == number) return "no disc difference";
    if (text[number] == '-') difference = -difference;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos != text.size()) return "text after the disc difference";
    if (difference < -64 || difference > 64) return "a disc difference outside -64 to 64";
    entry->difference = static_cast<int>(difference);
    return nullptr;
}

} // namespace

// Games are replayed from the start position, whatever was on the board. The board and
// placed_count are put back at the end.
std::vector<GameListEntry> ReadGameList(const char* path, int max_lines) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "r"), &std::fclose);
    if (file == nullptr) FatalError("%s '%s'\n", kOpenFailed, path);
    // The replays run on a board of their own, the start position.
    int saved_board[100];
    for (int i = 0; i < 100; ++i) saved_board[i] = pos.board[i];
    const int saved_placed = pos.placed_count;
    SetStartCells(pos.board);
    SyncDiscBits();
    pos.placed_count = 0;

    std::vector<GameListEntry> games;
    std::string text;
    int line = 0;
    int c = 0;
    // max_lines counts every line read, blank ones included. The test on c stops after a last line
    // that has no line end.
    while (line < max_lines && c != EOF) {
        text.clear();
        while ((c = std::fgetc(file.get())) != EOF && c != '\n') {
            if (text.size() >= GAME_LIST_LINE_LIMIT) BadLine(path, line + 1, "the line is too long");
            text.push_back(static_cast<char>(c));
        }
        // A read that meets the end of the file at once is no line and is not counted.
        if (c == EOF && text.empty()) break;
        ++line;
        bool blank = true;
        for (char ch : text) blank = blank && IsBlank(ch);
        if (blank) continue;
        GameListEntry entry;
        entry.line = line;
        const char* problem = ParseGameLine(text, &entry);
        if (problem != nullptr) BadLine(path, line, problem);
        // SIGNS_CHECKED rejects a game whose signs disagree with the side to move, passes
        // included. SignGameMoves takes back its moves, so every game is checked from the start
        // position.
        if (SignGameMoves(entry.moves, entry.move_count, SignCheck::SIGNS_CHECKED, nullptr) <
            entry.move_count)
            BadLine(path, line, "a move that is not legal for its side");
        games.push_back(entry);
    }
    // fgetc returns EOF on a read error as well, so a failed read is caught here and not taken as
    // a complete list.
    if (std::ferror(file.get())) FatalError("%s '%s'\n", "Could not read game file", path);
    for (int i = 0; i < 100; ++i) pos.board[i] = saved_board[i];
    SyncDiscBits();
    pos.placed_count = saved_placed;
    return games;
}

// Reads the column as square % 10 and the row as square / 10, so -56 gives "-f5". The trailing ':'
// makes the length 3n + 1 that ParseGameLine expects.
std::string GameListMoves(const int* moves, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int square = std::abs(moves[i]);
        text.push_back(moves[i] > 0 ? '+' : '-');
        text.push_back(static_cast<char>('a' + square % 10 - 1));
        text.push_back(static_cast<char>('0' + square / 10));
    }
    text.push_back(':');
    return text;
}

namespace {

uint64_t CodeOfBoard() {
    int code1, code2, symmetry;
    BookPositionCode(&code1, &code2, &symmetry);
    // Each code goes through uint32_t so that a negative code2 does not sign-extend over code1 in
    // the upper half.
    return static_cast<uint64_t>(static_cast<uint32_t>(code1)) << 32 | static_cast<uint32_t>(code2);
}

// Replays the first max_moves moves of game from the start position, calling visit(i, code) for the
// position after i moves (0 = the start) until visit answers false; the board comes back to the start.
template <typename Visit> void ReplayCodes(const GameListEntry& game, int max_moves, Visit visit) {
    const int n = std::min(game.move_count, max_moves);
    int played = 0;
    while (visit(played, CodeOfBoard()) && played < n) {
        const int move = game.moves[played];
        ApplyMoveUnhashed(move > 0 ? SQ_BLACK : SQ_WHITE, std::abs(move));
        ++played;
    }
    for (int i = played - 1; i >= 0; --i)
        RetractMoveUnhashed(game.moves[i] > 0 ? SQ_BLACK : SQ_WHITE, std::abs(game.moves[i]));
}

} // namespace

std::vector<int> CommonPrefixLengths(const std::vector<GameListEntry>& games, int max_difference,
                                     int max_moves, int min_games) {
    // 1. The start position on the board (the games were checked from it by ReadGameList).
    int saved_board[100];
    for (int i = 0; i < 100; ++i) saved_board[i] = pos.board[i];
    const int saved_placed = pos.placed_count;
    SetStartCells(pos.board);
    SyncDiscBits();
    pos.placed_count = 0;
    // The start position is set up exactly as in ReadGameList, because the stored signs are only
    // valid from there.
    max_moves = std::max(0, std::min(60, max_moves));
    // 2. How many games reach each position; a game never meets a position twice (discs only grow).
    std::unordered_map<uint64_t, int> reached;
    reached.reserve(games.size() * 8);
    for (const GameListEntry& game : games) {
        // Games outside max_difference are skipped in both passes. They add no counts, and their
        // length stays 0.
        if (std::abs(game.difference) > max_difference) continue;
        ReplayCodes(game, max_moves, [&](int, uint64_t code) {
            ++reached[code];
            return true;
        });
    }
    // 3. Each game up to its first rare position.
    std::vector<int> lengths(games.size(), 0);
    for (size_t g = 0; g < games.size(); ++g) {
        if (std::abs(games[g].difference) > max_difference) continue;
        // Each game's length is the last number of moves whose position at least min_games games
        // reach. With min_games 3 and counts 5, 5, 4, 3, 1 after 0 to 4 moves, the length is 3.
        // Every code was counted in pass 2, so reached never gains a new key here.
        ReplayCodes(games[g], max_moves, [&](int i, uint64_t code) {
            if (reached[code] < min_games) return false;
            lengths[g] = i;
            return true;
        });
    }
    for (int i = 0; i < 100; ++i) pos.board[i] = saved_board[i];
    SyncDiscBits();
    pos.placed_count = saved_placed;
    return lengths;
}

void AddGameListToBook(const char* path, int lines, int max_difference, int cutoff, int min_games) {
    const std::vector<GameListEntry> games = ReadGameList(path, lines);
    std::vector<int> lengths;
    // With min_games above 1, games are cut to their shared prefixes within 60 - cutoff moves.
    // Otherwise whole games go in.
    if (min_games > 1) lengths = CommonPrefixLengths(games, max_difference, 60 - cutoff, min_games);
    long long done = 0;
    for (size_t g = 0; g < games.size(); ++g) {
        const GameListEntry& game = games[g];
        if (std::abs(game.difference) <= max_difference) {
            const int count = lengths.empty() ? game.move_count : lengths[g];
            // ENTER_ONLY with zero solve limits only enters the positions; no values are computed
            // along the game.
            AddGameToBook(count, game.moves, cutoff, 0, 0, GameValuing::ENTER_ONLY, LearnedMark::NOT_LEARNED);
        }
        // Skipped games are counted as well, so `done` always ends at games.size().
        ReportBookProgress("import", ++done, static_cast<long long>(games.size()));
    }
}
