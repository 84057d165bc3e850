// Position search over the loaded game database: every selected game that passes through a position in
// any of the eight board symmetries, in the current sort order, with how the games ended and which move
// came next how often and how well. Filters and sort order persist until changed; each search overwrites
// the results.
#pragma once

#include <cstdio>
#include <string>

#include "othello/engine/core/hash.h"
#include "othello/engine/game_db/game_db.h"

constexpr int MAX_SORT_KEYS = 10;
// Sort keys: year descending, black player's name, white player's name, tournament name, black's final
// disc count ascending, the same descending; any other value sorts by year ascending.
enum : int {
    SORT_YEAR_DOWN = 1,
    SORT_BLACK_PLAYER = 2,
    SORT_WHITE_PLAYER = 3,
    SORT_TOURNAMENT = 4,
    SORT_DISCS_UP = 5,
    SORT_DISCS_DOWN = 6,
};
// Game types of the type mask.
enum : int { GAMES_HUMAN_HUMAN = 1, GAMES_HUMAN_PROGRAM = 2, GAMES_PROGRAM_PROGRAM = 4 };
// Player filter modes: at least one player selected, both, the black player, the white player.
enum : int { PLAYERS_EITHER = 0, PLAYERS_BOTH = 1, PLAYERS_BLACK = 2, PLAYERS_WHITE = 3 };

// The filters and the sort order. One object, `db_filters`, at its defaults at the start (every type,
// every year, either player, keys 2 3 1 5 4); they persist until changed (ResetSearchSettings builds it
// afresh).
struct DatabaseFilters {
    int game_type_mask = GAMES_HUMAN_HUMAN | GAMES_HUMAN_PROGRAM | GAMES_PROGRAM_PROGRAM;
    int year_low = -SCORE_SENTINEL;
    int year_high = SCORE_SENTINEL;
    int player_filter_mode = PLAYERS_EITHER;
    int sort_key_count = 5;
    int sort_keys[MAX_SORT_KEYS] = {SORT_BLACK_PLAYER, SORT_WHITE_PLAYER, SORT_YEAR_DOWN, SORT_DISCS_UP,
                                    SORT_TOURNAMENT};
};

extern DatabaseFilters db_filters;

// Filters and sort order back to their defaults (every type, every year, either player, keys 2 3 1 5 4).
void ResetSearchSettings();

// Selection flags, one per entry in list order; count beyond the list is ignored, missing ones keep
// their flag.
void SetPlayerSelection(const int* flags, int count);
void SetTournamentSelection(const int* flags, int count);
void SetPlayerFilterMode(int mode);
void SetYearRange(int low, int high);
void SetGameTypeMask(int mask);
// n above 9 becomes 10 (below 0, 0).
void SetSortOrder(int n, const int* keys);

void ApplyGameFilters();
void SortGames();
// Negative, zero or positive as a sorts before, with or after b under the current keys.
int CompareGames(const GameRecord& a, const GameRecord& b);

// Searches for board (100 cells, engine cell codes) with side to move. False, with empty results, when
// the board is no position (a cell outside black, empty and white on a playing square, fewer than 4
// discs, side not black or white) or the opening tree's hash codes have not been drawn yet.
bool SearchDatabase(const int* board, int side);

int MatchCount();
int BlackWins();
int Draws();
int WhiteWins();
int MedianBlackDiscs();
double AverageBlackDiscs();
int NextMoveCount(int square);
double NextMoveScore(int square); // points per game for the side to move, 0 when the count is 0
// The i-th match in sort order, or null.
const GameRecord* MatchGame(int i);

struct MatchSummary {
    std::string black_player;
    std::string white_player;
    std::string tournament;
    int year;
    int black_discs;
    int theoretical_discs;
};
void GetMatchSummary(MatchSummary* out, int i);
// The match's move count and its moves as squares of the searched board; false for i out of range.
// squares holds room for GAME_MOVE_BYTES entries.
bool GetMatchMoves(int i, int* count, int* squares);
// "\n", then the first min(MatchCount(), max) matches without moves; returns their number.
int PrintMatches(FILE* stream, int max);

// The square that square becomes under symmetry k of the opening tree's maps (10 x row + column).
int SymmetricSquare(int k, int square);
