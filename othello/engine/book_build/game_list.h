// Game lists: the text form of a set of games for book building, one game a line:
//
//     +f5-d6+c3-d3+c4:  12
//
// a move string of three characters a move (the mover's sign, '+' Black or '-' White, then the column
// letter and the row digit) ended by one further character of any kind, then blanks and the game's
// final disc difference (Black's discs less White's). A line holds at most 60 moves and 998 characters.
#pragma once

#include <string>
#include <vector>

constexpr int GAME_LIST_LINE_LIMIT = 998;

struct GameListEntry {
    int line;       // 1-based line number in the file
    int move_count; // 0 to 60
    int moves[60];  // signed squares: Black's positive, White's negative
    int difference; // final disc difference, -64 to 64
};

// Reads up to max_lines lines of a game list (fewer when the file ends); blank lines are skipped.
// Every line is checked: its form, its squares, the signs against the side to move of a replay from
// the start position, and the difference. A file that cannot be opened or a bad line ends the program
// with the file name and line number. Needs the move tables.
std::vector<GameListEntry> ReadGameList(const char* path, int max_lines);

// The move string of a game ("+f5-d6+c3:") for signed squares.
std::string GameListMoves(const int* moves, int count);

// For each game, how many of its first max_moves moves it keeps when only positions that at least
// min_games of the games reach (any symmetry, each game counted once) may stay: the game is cut before
// the first position reached by fewer. Games whose absolute difference exceeds max_difference are left
// out of the counts and get 0. Needs the book codes (InitOpeningBook) and the move tables; the board
// comes back as it was.
std::vector<int> CommonPrefixLengths(const std::vector<GameListEntry>& games, int max_difference,
                                     int max_moves, int min_games);

// Adds the games of a list whose absolute difference is at most max_difference to the book, positions
// up to cutoff empties, without valuing them back (book building does that over the whole book). With
// min_games above 1 each game is cut as CommonPrefixLengths says; a game cut short is not valued as if
// it had ended there.
void AddGameListToBook(const char* path, int lines, int max_difference, int cutoff, int min_games = 1);
