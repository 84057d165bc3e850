// Position search over the loaded games. A search runs the tests from cheapest to dearest: black's disc
// count and the side to move at the searched ply (one byte, read from a row of all games' keys at that
// ply), the game's place in the opening tree (matched once per search for the whole tree), occupancy
// masks (kept per game at the last ply tested, so searches along one game move them by a few squares),
// the corner history, and only then a replay and a hash compare. Games are sorted once per sort order;
// a search scans them in memory order and puts the matches back in sort order.
#include "othello/engine/game_db/game_db_search.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "common/reconstruct.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/openings/opening_tree.h"

DatabaseFilters db_filters;

namespace {

// A game's key at a ply: black's count there, moved up by kWhiteKey when White plays the next move and by
// kEndedKey when the game ends there; 255 after the end. One byte tells both the count and the side test.
constexpr int kWhiteKey = 65;
constexpr int kEndedKey = 130;

uint8_t PlyKey(const GameRecord& game, int ply) {
    if (ply > game.move_count) return 255;
    const int black = std::min<int>(game.black_counts[ply], 64);
    if (ply == game.move_count) return static_cast<uint8_t>(black + kEndedKey);
    return static_cast<uint8_t>(black + (game.moves[ply] > 0 ? 0 : kWhiteKey));
}

// The inverse of each symmetry map.
const int kInverseMap[8] = {0, 1, 2, 6, 4, 5, 3, 7};

// All games in load order (files in list order, games in file order), black's count at every ply in that
// order (one row of bytes per ply, so a search reads one short row instead of every game record), and
// the filter result in that order. Scanning in load order reads the records in memory order; game_index
// (all games in sort order) gives each game its sort_index, and match_slots (by sort_index, null between
// searches) puts many matches back in sort order.
std::vector<GameRecord*> all_games;
std::vector<uint8_t> ply_keys;
std::vector<uint8_t> selected_flags;
bool selection_current = false;
std::vector<GameRecord*> game_index;
std::vector<GameRecord*> match_slots;
// The matches of the last search, in sort order.
std::vector<GameRecord*> matches;
int match_count = 0;
int black_wins = 0;
int draws = 0;
int white_wins = 0;
double average_black_discs = 32.0;
int median_black_discs = 32;
int next_move_count[100];
double next_move_points[100];

// What a search knows of the searched board.
struct SearchedBoard {
    int ply;
    int side;
    int black;
    uint32_t hash1[8];
    uint32_t hash2[8];
    uint32_t lower[8];
    uint32_t upper[8];
    uint32_t corners;
};

void ClearResults() {
    match_count = 0;
    black_wins = 0;
    draws = 0;
    white_wins = 0;
    average_black_discs = 32.0;
    median_black_discs = 32;
    std::memset(next_move_count, 0, sizeof next_move_count);
    for (double& points : next_move_points) points = 0.0;
}

bool PlayerSelected(int i) {
    const std::vector<PlayerEntry>& players = PlayerEntries();
    return i < 0 || i >= static_cast<int>(players.size()) || players[i].selected != 0;
}

int GameYear(const GameRecord& game) {
    return game.file != nullptr ? game.file->header.games_year : 0;
}

// Bit of a square in the occupancy mask of its half (rows 1-4 lower, rows 5-8 upper).
uint32_t HalfBit(int square) {
    const int row = square / 10;
    const int column = square % 10;
    return 1u << (8 * ((row - 1) & 3) + column - 1);
}

// The two halves of a game's occupancy: rows 1-4 (squares up to 48) and rows 5-8.
enum class MaskHalf { UPPER_HALF, LOWER_HALF };

// Moves one of the game's occupancy masks, the half named, to ply.
uint32_t MaskAtPly(GameRecord* game, int ply, MaskHalf half) {
    const bool lower = half == MaskHalf::LOWER_HALF;
    uint32_t& mask = lower ? game->lower_mask : game->upper_mask;
    int16_t& at = lower ? game->lower_mask_ply : game->upper_mask_ply;
    for (; at < ply; ++at) {
        const int square = std::abs(static_cast<int>(game->moves[at]));
        if ((square <= 48) == lower) mask |= HalfBit(square);
    }
    while (at > ply) {
        --at;
        const int square = std::abs(static_cast<int>(game->moves[at]));
        if ((square <= 48) == lower) mask &= ~HalfBit(square);
    }
    return mask;
}

bool InWords(uint32_t mask, const uint32_t* words) {
    for (int k = 0; k < 8; ++k)
        if (words[k] == mask) return true;
    return false;
}

// 3. The opening-tree positions at the searched depth against the board's eight symmetric hashes.
void MatchTreeNodes(const SearchedBoard& searched) {
    std::vector<DatabaseTreeNode>& tree = MutableDatabaseTree();
    // Parents precede their children in the copy.
    for (DatabaseTreeNode& node : tree) {
        if (node.depth < searched.ply) {
            node.match_state = TREE_ABOVE_DEPTH;
        } else if (node.depth == searched.ply) {
            // The node's position is the board turned by symmetry s; its squares reach the board through
            // the inverse map. The least such map is kept, the choice the exact test makes.
            node.match_state = TREE_UNMATCHED;
            for (int map = 0; map < 8; ++map) {
                const int s = kInverseMap[map];
                if (node.hash1 == searched.hash1[s] && node.hash2 == searched.hash2[s]) {
                    node.match_state = TREE_MATCHED;
                    node.match_symmetry = map;
                    break;
                }
            }
        } else {
            node.match_state = tree[node.parent].match_state;
            node.match_symmetry = tree[node.parent].match_symmetry;
        }
    }
}

// 5. Whether game passes through the searched board: the map that takes the game's squares onto it, or
// -1.
int GameMatches(GameRecord* game, const SearchedBoard& searched) {
    const int ply = searched.ply;
    if (ply < game->move_count) {
        const int move = game->moves[ply];
        if (searched.side == SQ_BLACK ? move <= 0 : move > 0) return -1;
    } else if (ply != game->move_count) {
        return -1;
    }

    if (game->tree_node >= 0) {
        const DatabaseTreeNode& node = DatabaseTree()[game->tree_node];
        if (node.match_state == TREE_MATCHED) return node.match_symmetry;
        if (node.match_state == TREE_UNMATCHED) return -1;
    }

    if (!InWords(MaskAtPly(game, ply, MaskHalf::LOWER_HALF), searched.lower)) return -1;
    if (!InWords(MaskAtPly(game, ply, MaskHalf::UPPER_HALF), searched.upper)) return -1;
    if ((searched.corners & ~game->corner_history) != 0) return -1;

    if (!ReplayGame(*game, ply)) return -1;
    uint32_t h1[8], h2[8];
    TreeBoardPatterns(opening_tree.tree_board);
    TreeSymmetricHashes(h1, h2);
    for (int s = 0; s < 8; ++s)
        if (h1[s] == searched.hash1[0] && h2[s] == searched.hash2[0]) return s;
    return -1;
}

// 1-2. What the search needs of the board; false when it is no position.
bool DescribeBoard(const int* board, int side, SearchedBoard* searched) {
    if (side != SQ_BLACK && side != SQ_WHITE) return false;
    int black = 0;
    int white = 0;
    uint64_t occupied[8] = {};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int cell = board[SquareOf(r + 1, c + 1)];
            if (cell != SQ_BLACK && cell != SQ_EMPTY && cell != SQ_WHITE) return false;
            if (cell == SQ_EMPTY) continue;
            black += cell == SQ_BLACK;
            white += cell == SQ_WHITE;
            const int bits[8] = {8 * r + c,       8 * r + 7 - c,       8 * c + r,       8 * c + 7 - r,
                                 8 * (7 - r) + c, 8 * (7 - r) + 7 - c, 8 * (7 - c) + r, 8 * (7 - c) + 7 - r};
            for (int k = 0; k < 8; ++k) occupied[k] |= uint64_t{1} << bits[k];
        }
    }
    if (black + white < 4) return false;
    searched->ply = black + white - 4;
    searched->side = side;
    searched->black = black;
    for (int k = 0; k < 8; ++k) {
        searched->lower[k] = static_cast<uint32_t>(occupied[k]);
        searched->upper[k] = static_cast<uint32_t>(occupied[k] >> 32);
    }
    searched->corners = CornerCode(board[11], board[81], board[18], board[88]);
    TreeBoardPatterns(board);
    TreeSymmetricHashes(searched->hash1, searched->hash2);
    return true;
}

} // namespace

void ResetSearchSettings() {
    Reconstruct(db_filters);
    all_games.clear();
    game_index.clear();
    match_slots.clear();
    ply_keys.clear();
    selected_flags.clear();
    selection_current = false;
    matches.clear();
    ClearResults();
    db_ready.filters_applied = false;
    db_ready.games_sorted = false;
}

void SetPlayerSelection(const int* flags, int count) {
    std::vector<PlayerEntry>& players = PlayerEntries();
    for (int i = 0; i < count && i < static_cast<int>(players.size()); ++i) players[i].selected = flags[i];
    db_ready.filters_applied = false;
}

void SetTournamentSelection(const int* flags, int count) {
    std::vector<TournamentEntry>& tournaments = TournamentEntries();
    for (int i = 0; i < count && i < static_cast<int>(tournaments.size()); ++i)
        tournaments[i].selected = flags[i];
    db_ready.filters_applied = false;
}

void SetPlayerFilterMode(int mode) {
    db_filters.player_filter_mode = mode;
    db_ready.filters_applied = false;
}

void SetYearRange(int low, int high) {
    db_filters.year_low = low;
    db_filters.year_high = high;
    db_ready.filters_applied = false;
}

void SetGameTypeMask(int mask) {
    if (mask != db_filters.game_type_mask) db_ready.filters_applied = false;
    db_filters.game_type_mask = mask;
}

void SetSortOrder(int n, const int* keys) {
    assert(n <= 0 || keys != nullptr);
    n = std::max(0, std::min(n, MAX_SORT_KEYS));
    bool same = n == db_filters.sort_key_count;
    for (int i = 0; i < n; ++i) {
        if (keys[i] != db_filters.sort_keys[i]) same = false;
        db_filters.sort_keys[i] = keys[i];
    }
    db_filters.sort_key_count = n;
    if (!same) db_ready.games_sorted = false;
}

void ApplyGameFilters() {
    const std::vector<TournamentEntry>& tournaments = TournamentEntries();
    for (GameFile* file : LoadedGameFiles()) {
        const int year = file->header.games_year;
        for (GameRecord& game : file->games) {
            // Numbers outside the name lists name no entry that could be deselected.
            const int t = game.tournament;
            bool selected =
                t < 0 || t >= static_cast<int>(tournaments.size()) || tournaments[t].selected != 0;
            selected = selected && year >= db_filters.year_low && year <= db_filters.year_high;
            const bool black = PlayerSelected(game.black_player);
            const bool white = PlayerSelected(game.white_player);
            switch (db_filters.player_filter_mode) {
            case PLAYERS_BOTH:
                selected = selected && black && white;
                break;
            case PLAYERS_BLACK:
                selected = selected && black;
                break;
            case PLAYERS_WHITE:
                selected = selected && white;
                break;
            default:
                selected = selected && (black || white);
                break;
            }
            const int programs = PlayerIsProgram(game.black_player) + PlayerIsProgram(game.white_player);
            const int category = programs == 0   ? GAMES_HUMAN_HUMAN
                                 : programs == 1 ? GAMES_HUMAN_PROGRAM
                                                 : GAMES_PROGRAM_PROGRAM;
            game.selected = static_cast<int16_t>(selected && (category & db_filters.game_type_mask) != 0);
        }
    }
    db_ready.filters_applied = true;
    selection_current = false;
}

int CompareGames(const GameRecord& a, const GameRecord& b) {
    for (int i = 0; i < db_filters.sort_key_count; ++i) {
        int difference;
        switch (db_filters.sort_keys[i]) {
        case SORT_YEAR_DOWN:
            difference = GameYear(b) - GameYear(a);
            break;
        case SORT_BLACK_PLAYER:
            difference = PlayerRank(a.black_player) - PlayerRank(b.black_player);
            break;
        case SORT_WHITE_PLAYER:
            difference = PlayerRank(a.white_player) - PlayerRank(b.white_player);
            break;
        case SORT_TOURNAMENT:
            difference = TournamentRank(a.tournament) - TournamentRank(b.tournament);
            break;
        case SORT_DISCS_UP:
            difference = a.black_discs - b.black_discs;
            break;
        case SORT_DISCS_DOWN:
            difference = b.black_discs - a.black_discs;
            break;
        default:
            difference = GameYear(a) - GameYear(b);
            break;
        }
        if (difference != 0) return difference;
    }
    return 0;
}

void SortGames() {
    all_games.clear();
    all_games.reserve(TotalGames());
    for (GameFile* file : LoadedGameFiles())
        for (GameRecord& game : file->games) all_games.push_back(&game);
    // Equal games stay in file-list order.
    game_index = all_games;
    std::stable_sort(game_index.begin(), game_index.end(),
                     [](const GameRecord* a, const GameRecord* b) { return CompareGames(*a, *b) < 0; });
    const size_t n = all_games.size();
    ply_keys.assign(n * (GAME_MOVE_BYTES + 1), 0);
    for (size_t i = 0; i < n; ++i) {
        game_index[i]->sort_index = static_cast<int>(i);
        for (int ply = 0; ply <= GAME_MOVE_BYTES; ++ply) ply_keys[ply * n + i] = PlyKey(*all_games[i], ply);
    }
    match_slots.assign(n, nullptr);
    db_ready.games_sorted = true;
    selection_current = false;
}

bool SearchDatabase(const int* board, int side) {
    // 1. Filters, sort order, the board's counts and hashes, the tree positions at its depth.
    ClearResults();
    matches.clear();
    if (!db_ready.games_sorted || all_games.size() != static_cast<size_t>(TotalGames())) SortGames();
    if (!db_ready.filters_applied) ApplyGameFilters();
    const size_t n = all_games.size();
    if (!selection_current) {
        selected_flags.resize(n);
        for (size_t i = 0; i < n; ++i) selected_flags[i] = all_games[i]->selected != 0;
        selection_current = true;
    }
    if (!RefreshDatabaseTree()) return false;
    SearchedBoard searched;
    // 2. Masks in the eight symmetries and the corner code.
    if (!DescribeBoard(board, side, &searched)) return false;
    MatchTreeNodes(searched);

    // 3-5. Every selected game with black's count at this ply.
    int final_counts[65] = {};
    long long black_sum = 0;
    const uint8_t* keys = ply_keys.data() + searched.ply * n;
    const int to_move_key = searched.black + (side == SQ_BLACK ? 0 : kWhiteKey);
    const int ended_key = searched.black + kEndedKey;
    for (size_t i = 0; i < n; ++i) {
        if ((keys[i] != to_move_key && keys[i] != ended_key) || selected_flags[i] == 0) continue;
        GameRecord& game = *all_games[i];
        const int symmetry = GameMatches(&game, searched);
        if (symmetry < 0) continue;
        game.match_symmetry = static_cast<int16_t>(symmetry);
        matches.push_back(&game);
        // A stored count above 64 is no count; it is taken as 64.
        const int final_black = std::min<int>(game.black_discs, 64);
        if (searched.ply < game.move_count) {
            const int square =
                SymmetricSquare(symmetry, std::abs(static_cast<int>(game.moves[searched.ply])));
            next_move_count[square] += 1;
            if (final_black == 32)
                next_move_points[square] += 0.5;
            else if ((final_black > 32) == (side == SQ_BLACK))
                next_move_points[square] += 1.0;
        }
        ++final_counts[final_black];
        black_sum += final_black;
    }
    match_count = static_cast<int>(matches.size());

    // 6. The matches in sort order: a few are sorted, many are dropped into their slots and gathered.
    if (static_cast<size_t>(match_count) * 32 < n) {
        std::sort(matches.begin(), matches.end(),
                  [](const GameRecord* a, const GameRecord* b) { return a->sort_index < b->sort_index; });
    } else {
        for (GameRecord* game : matches) match_slots[game->sort_index] = game;
        matches.clear();
        for (GameRecord*& slot : match_slots) {
            if (slot != nullptr) matches.push_back(slot);
            slot = nullptr;
        }
    }

    // 7. Statistics.
    for (int v = 0; v <= 64; ++v) {
        if (v < 32)
            white_wins += final_counts[v];
        else if (v == 32)
            draws += final_counts[v];
        else
            black_wins += final_counts[v];
    }
    if (match_count > 0) {
        average_black_discs = static_cast<double>(black_sum) / match_count;
        int low = -1;
        int high = -1;
        int cumulative = 0;
        for (int v = 0; v <= 64; ++v) {
            cumulative += final_counts[v];
            if (low < 0 && 2 * cumulative >= match_count) low = v;
            if (high < 0 && 2 * cumulative >= match_count + 1) high = v;
        }
        median_black_discs = (low + high) / 2;
    }
    return true;
}

int MatchCount() {
    return match_count;
}
int BlackWins() {
    return black_wins;
}
int Draws() {
    return draws;
}
int WhiteWins() {
    return white_wins;
}
int MedianBlackDiscs() {
    return median_black_discs;
}
double AverageBlackDiscs() {
    return average_black_discs;
}
int NextMoveCount(int square) {
    return square >= 0 && square < 100 ? next_move_count[square] : 0;
}
double NextMoveScore(int square) {
    const int count = NextMoveCount(square);
    return count == 0 ? 0.0 : next_move_points[square] / count;
}

const GameRecord* MatchGame(int i) {
    return i >= 0 && i < match_count ? matches[i] : nullptr;
}

void GetMatchSummary(MatchSummary* out, int i) {
    const GameRecord* game = MatchGame(i);
    if (game == nullptr) {
        *out = MatchSummary{"", "", "", 0, 32, 32};
        return;
    }
    out->black_player = PlayerName(game->black_player);
    out->white_player = PlayerName(game->white_player);
    out->tournament = TournamentDisplayName(game->tournament);
    out->year = GameYear(*game);
    out->black_discs = game->black_discs;
    out->theoretical_discs = game->theoretical_discs;
}

bool GetMatchMoves(int i, int* count, int* squares) {
    const GameRecord* game = MatchGame(i);
    if (game == nullptr) {
        *count = 0;
        return false;
    }
    *count = game->move_count;
    for (int k = 0; k < game->move_count; ++k)
        squares[k] = SymmetricSquare(game->match_symmetry, std::abs(static_cast<int>(game->moves[k])));
    return true;
}

int PrintMatches(FILE* stream, int max) {
    const int shown = std::max(0, std::min(match_count, max));
    if (shown == 0) return 0;
    std::fprintf(stream, "\n");
    for (int i = 0; i < shown; ++i) PrintGame(stream, *matches[i], GameMoves::WITHOUT_MOVES);
    return shown;
}

int SymmetricSquare(int k, int square) {
    const int r = square / 10;
    const int c = square % 10;
    switch (k) {
    case 1:
        return SquareOf(9 - r, c);
    case 2:
        return SquareOf(c, r);
    case 3:
        return SquareOf(9 - c, r);
    case 4:
        return SquareOf(r, 9 - c);
    case 5:
        return SquareOf(9 - r, 9 - c);
    case 6:
        return SquareOf(c, 9 - r);
    case 7:
        return SquareOf(9 - c, 9 - r);
    default:
        return square;
    }
}
