// Tournament game databases. The file layer reads a whole file into memory and decodes it byte by byte
// (little-endian, independent of the host); a record count is never trusted beyond what the file holds,
// and names are copied out of their fixed records, so no name can run past its record. The database
// layer prepares each game once at load (replay, black's count per ply, corner history, occupancy masks,
// its place in the opening tree) so that a position search can reject most games with a byte compare.
// Games are replayed on boards of their own; a move byte is checked to be an empty playing square
// before any flip, since the flip walks rely on starting inside the frame.
#include "othello/engine/game_db/game_db.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/byte_order.h"
#include "common/file_write.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/scratch_board.h"
#include "othello/engine/game_db/game_db_search.h"
#include "othello/engine/openings/opening_tree.h"

// Global load state: every successful read of a tournament, player or game file, and
// ClearGameDatabase, set both filters_applied and games_sorted to false, so anything built on the
// old tables must be rebuilt.
DatabaseReady db_ready;

namespace {

// Returns false only when the file cannot be opened or a read fails; an empty file gives true with
// empty data. data is cleared only after the open succeeds.
bool ReadWholeFile(const char* path, std::vector<unsigned char>* data) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    data->clear();
    unsigned char chunk[65536];
    size_t got;
    // fread returns 0 both at end of file and on error, so the loop cannot tell them apart; the
    // ferror check after it does.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data->insert(data->end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// Writes bytes to a temporary beside path and renames it over path.
int WriteDatabaseFile(const char* path, const std::vector<unsigned char>& bytes) {
    // Maps the writer's true/false onto the status codes; on failure the old file at path is left
    // as it was.
    return WriteFileReplacing(path, bytes.data(), bytes.size()) ? DB_OK : DB_CANNOT_WRITE;
}

// ---- Boards ----

bool IsPlayingSquare(int square) {
    // Squares are numbered row * 10 + column with rows and columns 1 to 8 inside a one-cell frame.
    // For example, 45 passes, while 50 and 19 fail because their column digit is 0 or 9.
    return square >= 11 && square <= 88 && square % 10 >= 1 && square % 10 <= 8;
}

// direction_masks[square] has bit k set when direction k is worth walking from that square. The
// first direction that closes a run of the opponent's discs ends the search with true.
bool Captures(const int* cells, int square, int colour) {
    const int mask = direction_masks[square];
    for (int k = 0; k < 8; ++k)
        if ((mask & (1 << k)) &&
            DirectionCaptures(cells + square, DIRECTION_STEPS[k], colour, OpponentOf(colour)))
            return true;
    return false;
}

// Two bits per corner: 0 for empty, 1 for black and 2 for any other value, so four corners fit in
// the eight bits CornerCode packs.
int CornerDigit(int cell) {
    return cell == SQ_EMPTY ? 0 : cell == SQ_BLACK ? 1 : 2;
}

// ---- The loaded database (this file's own; ClearGameDatabase empties it) ----

std::vector<TournamentEntry> tournaments;
// Indexed by the player number that game records store; rank holds the sorted position.
std::vector<PlayerEntry> players;
DatabaseHeader tournament_header{};
DatabaseHeader player_header{};
// Owns every loaded GameFile. unique_ptr keeps each GameFile at a fixed address while the vector
// grows, so the GameRecord::file pointers and game_files stay valid.
std::vector<std::unique_ptr<GameFile>> owned_files;
// Non-owning pointers into owned_files; ReadGameFile inserts each new file at the front.
std::vector<GameFile*> game_files; // newest first
// Sum of games.size() over game_files, kept up to date by ReadGameFile and ClearGameDatabase.
int total_games = 0;
// Status of the most recent file read, returned by LastDatabaseStatus.
int last_status = DB_OK;

// The opening tree flattened into an array: index 0 is the start position, and children are linked
// through first_child and next_sibling indices, with -1 meaning none. It is empty when no hash
// codes exist.
std::vector<DatabaseTreeNode> tree_copy;

// TournamentName returns this for an out-of-range index, while the display and player lookups
// return the spaced form below.
const char kNotAvailable[] = "<Not available>";
const char kNotAvailableSpaced[] = "< Not available >";

// Copies at most capacity - 1 bytes and always terminates, so capacity must be at least 1. For
// example, "Paris" with capacity 4 becomes "Par".
void CopyName(const std::string& name, char* out, int capacity) {
    const size_t length = std::min(name.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

// Ranks by a stable sort of the indices under less.
template <typename Entry, typename Less> void AssignRanks(std::vector<Entry>* entries, Less less) {
    // Sorts indices rather than entries, so the comparator can look entries up by index.
    // Afterwards entries[order[k]].rank = k, and stable_sort keeps equal names in file order. For
    // names b, a, b the order is 1, 0, 2, giving ranks 1, 0, 2.
    std::vector<int> order(entries->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), less);
    for (size_t k = 0; k < order.size(); ++k) (*entries)[order[k]].rank = static_cast<int>(k);
}

// Compares names without regard to case. A leading '?' becomes '~', which comes after every
// lowercase letter in ASCII, so such names rank after the rest.
std::string PlayerSortKey(const char* name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!key.empty() && key[0] == '?') key[0] = '~';
    return key;
}

// Follows the copy of the tree along the game's moves.
int TreeNodeOfGame(const GameRecord& game) {
    // -1 means the game has no tree node at all.
    if (tree_copy.empty()) return -1;
    int node = 0;
    // Moves are stored signed by colour, so abs gives the square. The walk stops at the first move
    // the tree does not hold and returns the deepest node matched: 0 (the root) when even the
    // first move is missing.
    for (int ply = 0; ply < game.move_count; ++ply) {
        const int square = std::abs(static_cast<int>(game.moves[ply]));
        int child = tree_copy[node].first_child;
        while (child != -1 && tree_copy[child].move != square) child = tree_copy[child].next_sibling;
        if (child == -1) break;
        node = child;
    }
    return node;
}

// The opening tree's hash pair of the start position under the current codes.
void StartPositionHash(uint32_t* h1, uint32_t* h2) {
    // Hashes the standard start position. The tree's patterns are set from these cells before the
    // hash is taken from them.
    int cells[100];
    SetStartCells(cells);
    TreeBoardPatterns(cells);
    TreePositionHash(h1, h2);
}

// Pre-order copy. A child's move comes from its parent's first_child_move for the first child and
// from the previous sibling's next_sibling_move after that. Indices are used instead of references
// because push_back can reallocate tree_copy. The recursion is as deep as the tree.
void CopyTreeBelow(const OpeningTreeNode* node, int index) {
    int move = node->first_child_move;
    int previous = -1;
    for (const OpeningTreeNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
        // depth is the parent's plus one and index is recorded as the parent; the child and
        // sibling links start at -1 and are filled in as later nodes are appended.
        DatabaseTreeNode copy{
            child->hash1, child->hash2, tree_copy[index].depth + 1, index, -1, -1, move, 0, 0};
        const int child_index = static_cast<int>(tree_copy.size());
        tree_copy.push_back(copy);
        if (previous == -1)
            tree_copy[index].first_child = child_index;
        else
            tree_copy[previous].next_sibling = child_index;
        previous = child_index;
        CopyTreeBelow(child, child_index);
        move = child->next_sibling_move;
    }
}

} // namespace

// ---- File layer ----

const char* DatabaseStatusText(int status) {
    // Each text is a string literal, so the pointer stays valid; any value not listed gives
    // "unknown status".
    switch (status) {
    case DB_OK:
        return "ok";
    case DB_CANNOT_OPEN:
        return "cannot open or read the file";
    case DB_BAD_HEADER:
        return "the file is shorter than its header";
    case DB_BAD_COUNT:
        return "the header holds a negative or impossible count";
    case DB_TRUNCATED:
        return "the file holds fewer records than its header announces";
    case DB_BAD_NAME:
        return "a name does not fit its record";
    case DB_CANNOT_WRITE:
        return "cannot write the file";
    default:
        return "unknown status";
    }
}

// Reads bytes 0 to 15, so the caller must supply at least that many. game_count is reinterpreted
// as signed, so a stored value at or above 2^31 turns negative and the readers reject it as
// DB_BAD_COUNT.
void DecodeDatabaseHeader(const unsigned char* bytes, DatabaseHeader* header) {
    header->century = bytes[0];
    header->year = bytes[1];
    header->month = bytes[2];
    header->day = bytes[3];
    header->game_count = static_cast<int32_t>(ReadU32Le(bytes + 4));
    header->name_count = ReadI16Le(bytes + 8);
    header->games_year = ReadI16Le(bytes + 10);
    header->reserved = static_cast<int32_t>(ReadU32Le(bytes + 12));
}

// Inverse of DecodeDatabaseHeader; name_count and games_year are written as their low 16 bits.
void EncodeDatabaseHeader(const DatabaseHeader& header, unsigned char* bytes) {
    bytes[0] = static_cast<unsigned char>(header.century);
    bytes[1] = static_cast<unsigned char>(header.year);
    bytes[2] = static_cast<unsigned char>(header.month);
    bytes[3] = static_cast<unsigned char>(header.day);
    WriteU32Le(bytes + 4, static_cast<uint32_t>(header.game_count));
    WriteU16Le(bytes + 8, header.name_count);
    WriteU16Le(bytes + 10, header.games_year);
    WriteU32Le(bytes + 12, static_cast<uint32_t>(header.reserved));
}

// Record layout: three 16-bit numbers (tournament, black, white) at bytes 0, 2 and 4, the two disc
// counts at bytes 6 and 7, and the move bytes from byte 8.
void DecodeStoredGame(const unsigned char* bytes, StoredGame* game) {
    game->tournament = static_cast<int16_t>(ReadI16Le(bytes));
    game->black_player = static_cast<int16_t>(ReadI16Le(bytes + 2));
    game->white_player = static_cast<int16_t>(ReadI16Le(bytes + 4));
    game->black_discs = bytes[6];
    game->theoretical_discs = bytes[7];
    std::memcpy(game->moves, bytes + 8, GAME_MOVE_BYTES);
}

void EncodeStoredGame(const StoredGame& game, unsigned char* bytes) {
    WriteU16Le(bytes, game.tournament);
    WriteU16Le(bytes + 2, game.black_player);
    WriteU16Le(bytes + 4, game.white_player);
    bytes[6] = game.black_discs;
    bytes[7] = game.theoretical_discs;
    std::memcpy(bytes + 8, game.moves, GAME_MOVE_BYTES);
}

// Decodes as many whole records as both the header and the file allow. When the file holds fewer,
// those records are still returned along with DB_TRUNCATED, and ReadGameFile keeps them.
int ReadGameFileData(const char* path, GameFileData* out) {
    out->games.clear();
    out->extra_bytes = 0;
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, &data)) return DB_CANNOT_OPEN;
    if (data.size() < static_cast<size_t>(DB_HEADER_BYTES)) return DB_BAD_HEADER;
    DecodeDatabaseHeader(data.data(), &out->header);
    if (out->header.game_count < 0) return DB_BAD_COUNT;
    // long long keeps the offset and size arithmetic free of int overflow for large files.
    const long long body = static_cast<long long>(data.size()) - DB_HEADER_BYTES;
    const long long held = body / GAME_RECORD_BYTES;
    // Example: the header announces 10 records but the body holds 7.5 records' worth of bytes, so
    // 7 are decoded and DB_TRUNCATED follows.
    const long long count = std::min<long long>(held, out->header.game_count);
    out->games.resize(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i)
        DecodeStoredGame(data.data() + DB_HEADER_BYTES + i * GAME_RECORD_BYTES, &out->games[i]);
    if (count < out->header.game_count) return DB_TRUNCATED;
    // Bytes after the announced records, including whole records beyond the header's count. For
    // example, 3 announced records plus 5 trailing bytes gives 5.
    out->extra_bytes = body - count * GAME_RECORD_BYTES;
    return DB_OK;
}

// Unlike the game reader, a name file too short for its announced count yields no names at all.
int ReadNameFileData(const char* path, int record_bytes, NameFileData* out) {
    assert(record_bytes > 0);
    out->names.clear();
    out->extra_bytes = 0;
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, &data)) return DB_CANNOT_OPEN;
    if (data.size() < static_cast<size_t>(DB_HEADER_BYTES)) return DB_BAD_HEADER;
    DecodeDatabaseHeader(data.data(), &out->header);
    if (out->header.name_count < 0) return DB_BAD_COUNT;
    const long long body = static_cast<long long>(data.size()) - DB_HEADER_BYTES;
    const long long need = static_cast<long long>(out->header.name_count) * record_bytes;
    // need is computed in long long, so a 16-bit count times record_bytes cannot overflow here.
    if (body < need) return DB_TRUNCATED;
    out->names.reserve(out->header.name_count);
    for (int i = 0; i < out->header.name_count; ++i) {
        const char* record = reinterpret_cast<const char*>(data.data() + DB_HEADER_BYTES) + i * record_bytes;
        const void* nul = std::memchr(record, '\0', record_bytes);
        // A name runs to its first NUL, or fills the whole record when there is none. For example,
        // "Ann" followed by NULs in a 20-byte record gives "Ann".
        const size_t length = nul == nullptr ? record_bytes : static_cast<const char*>(nul) - record;
        out->names.emplace_back(record, length);
    }
    out->extra_bytes = body - need;
    return DB_OK;
}

int WriteGameFileData(const char* path, const DatabaseHeader& header, const std::vector<StoredGame>& games) {
    // Keeps the count within the signed 32-bit field the header stores. The count actually written
    // comes from games.size(), not from header.game_count.
    if (games.size() > static_cast<size_t>(INT32_MAX / GAME_RECORD_BYTES)) return DB_BAD_COUNT;
    std::vector<unsigned char> bytes(DB_HEADER_BYTES + games.size() * GAME_RECORD_BYTES);
    DatabaseHeader written = header;
    written.game_count = static_cast<int>(games.size());
    EncodeDatabaseHeader(written, bytes.data());
    for (size_t i = 0; i < games.size(); ++i)
        EncodeStoredGame(games[i], bytes.data() + DB_HEADER_BYTES + i * GAME_RECORD_BYTES);
    return WriteDatabaseFile(path, bytes);
}

int WriteNameFileData(const char* path, const DatabaseHeader& header, const std::vector<std::string>& names,
                      int record_bytes) {
    assert(record_bytes > 0);
    // name_count is a signed 16-bit field, so more names than INT16_MAX cannot be recorded.
    if (names.size() > static_cast<size_t>(INT16_MAX)) return DB_BAD_COUNT;
    // The buffer starts zeroed, so each name is followed by NUL padding up to its record's end.
    std::vector<unsigned char> bytes(DB_HEADER_BYTES + names.size() * record_bytes, 0);
    DatabaseHeader written = header;
    written.name_count = static_cast<int>(names.size());
    EncodeDatabaseHeader(written, bytes.data());
    for (size_t i = 0; i < names.size(); ++i) {
        // Every written name keeps a terminator inside its record.
        const std::string& name = names[i];
        // With record_bytes 20, a 19-byte name is accepted and a 20-byte one is rejected. An
        // embedded NUL is rejected because the reader would cut the name there. On rejection
        // nothing is written and the old file stays.
        if (name.size() >= static_cast<size_t>(record_bytes) || name.find('\0') != std::string::npos)
            return DB_BAD_NAME;
        std::memcpy(bytes.data() + DB_HEADER_BYTES + i * record_bytes, name.data(), name.size());
    }
    return WriteDatabaseFile(path, bytes);
}

// ---- Replaying moves ----

const char* MoveCheckText(int check) {
    // Static texts; unknown codes give "unknown".
    switch (check) {
    case MOVE_PLAYED:
        return "legal";
    case MOVE_AFTER_PASS:
        return "legal after a pass";
    case MOVE_NOT_A_SQUARE:
        return "not a square of the board";
    case MOVE_OCCUPIED:
        return "the square is occupied";
    case MOVE_ILLEGAL:
        return "illegal move";
    case MOVE_AFTER_END:
        return "move after the end of the game";
    default:
        return "unknown";
    }
}

// Standard start position, Black to move, two discs each.
void StartGameReplay(GameReplay* replay) {
    SetStartCells(replay->cells);
    replay->side = SQ_BLACK;
    replay->ply = 0;
    replay->black = 2;
    replay->white = 2;
}

// Scans all 64 playing squares through SquareOf and stops at the first empty square where side
// captures.
bool ReplaySideCanMove(const GameReplay& replay, int side) {
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) {
            const int square = SquareOf(r, c);
            if (replay.cells[square] == SQ_EMPTY && Captures(replay.cells, square, side)) return true;
        }
    return false;
}

// Neither colour has a capturing move left.
bool ReplayGameOver(const GameReplay& replay) {
    return !ReplaySideCanMove(replay, SQ_BLACK) && !ReplaySideCanMove(replay, SQ_WHITE);
}

// Returns MOVE_PLAYED or MOVE_AFTER_PASS and changes the replay only then; every other result
// leaves it untouched.
int PlayReplayMove(GameReplay* replay, int square) {
    if (!IsPlayingSquare(square)) return MOVE_NOT_A_SQUARE;
    if (replay->cells[square] != SQ_EMPTY) return MOVE_OCCUPIED;
    int mover = replay->side;
    int result = MOVE_PLAYED;
    if (!Captures(replay->cells, square, mover)) {
        const int other = OpponentOf(mover);
        // A pass is accepted only when the side to move has no capture anywhere and the opponent
        // captures on this square; the opponent then makes the move.
        if (ReplaySideCanMove(*replay, mover) || !Captures(replay->cells, square, other)) return MOVE_ILLEGAL;
        mover = other;
        result = MOVE_AFTER_PASS;
    }
    const int flipped = FlipClosedRuns(replay->cells, square, mover, OpponentOf(mover));
    assert(flipped > 0);
    replay->cells[square] = mover;
    // From the start position, Black's first move flips one disc, so black goes from 2 to 4 and
    // white from 2 to 1.
    int& own = mover == SQ_BLACK ? replay->black : replay->white;
    int& their = mover == SQ_BLACK ? replay->white : replay->black;
    own += flipped + 1;
    their -= flipped;
    // The turn passes to the opponent of whoever actually moved, so after a pass the passing side
    // moves next.
    replay->side = OpponentOf(mover);
    ++replay->ply;
    return result;
}

GameMovesCheck CheckGameMoves(const uint8_t* moves) {
    // Both disc counts start at 2 to match the start position; bad_ply starts at -1, meaning no
    // bad move.
    GameMovesCheck check{MOVE_PLAYED, -1, 0, false, 0, 2, 2};
    GameReplay replay;
    StartGameReplay(&replay);
    for (int i = 0; i < GAME_MOVE_BYTES; ++i) {
        // A zero byte ends the move list, and any non-zero byte after it is reported as
        // MOVE_AFTER_END at that index.
        if (moves[i] == 0) {
            for (int j = i + 1; j < GAME_MOVE_BYTES; ++j) {
                if (moves[j] != 0) {
                    check.status = MOVE_AFTER_END;
                    check.bad_ply = j;
                    break;
                }
            }
            break;
        }
        const int result = PlayReplayMove(&replay, moves[i]);
        // A pass still counts as a played ply; only the number of passes is recorded separately.
        if (result == MOVE_AFTER_PASS) {
            ++check.passes;
        } else if (result != MOVE_PLAYED) {
            check.status = result;
            check.bad_ply = i;
            break;
        }
    }
    // Plies played before the first bad move, or all of them.
    check.move_count = replay.ply;
    // Judged on the position reached, even when the check stopped at a bad move.
    check.finished = ReplayGameOver(replay);
    check.black = replay.black;
    check.white = replay.white;
    return check;
}

// ---- The loaded database ----

void ClearGameDatabase() {
    // game_files is emptied before the files it points to are destroyed, so no dangling pointer is
    // left in it. Search settings are reset as well.
    game_files.clear();
    owned_files.clear();
    total_games = 0;
    tournaments.clear();
    players.clear();
    tournament_header = DatabaseHeader{};
    player_header = DatabaseHeader{};
    tree_copy.clear();
    last_status = DB_OK;
    db_ready.filters_applied = false;
    db_ready.games_sorted = false;
    ResetSearchSettings();
}

int LastDatabaseStatus() {
    return last_status;
}

bool ReadTournamentFile(const char* path) {
    NameFileData data;
    last_status = ReadNameFileData(path, TOURNAMENT_NAME_BYTES, &data);
    // Only open and header failures leave the old tables in place. A bad count or a short file
    // still replaces the header and clears the tournaments, because ReadNameFileData returns no
    // names in those cases, and the call returns false.
    if (last_status == DB_CANNOT_OPEN || last_status == DB_BAD_HEADER) return false;
    tournament_header = data.header;
    tournaments.clear();
    for (const std::string& name : data.names) {
        TournamentEntry entry{0, 1, {}};
        CopyName(name, entry.name, sizeof entry.name);
        tournaments.push_back(entry);
    }
    AssignRanks(&tournaments,
                [](int a, int b) { return std::strcmp(tournaments[a].name, tournaments[b].name) < 0; });
    db_ready.filters_applied = false;
    db_ready.games_sorted = false;
    return last_status == DB_OK;
}

bool ReadPlayerFile(const char* path) {
    NameFileData data;
    last_status = ReadNameFileData(path, PLAYER_NAME_BYTES, &data);
    if (last_status == DB_CANNOT_OPEN || last_status == DB_BAD_HEADER) return false;
    player_header = data.header;
    players.clear();
    std::vector<std::string> keys;
    for (const std::string& name : data.names) {
        PlayerEntry entry{0, 0, 1, {}};
        CopyName(name, entry.name, sizeof entry.name);
        // A name holding '(' marks the player as a program.
        entry.is_program = std::strchr(entry.name, '(') != nullptr;
        players.push_back(entry);
        keys.push_back(PlayerSortKey(entry.name));
    }
    // Keys are computed once per name so the sort does not lower-case them at every comparison.
    AssignRanks(&players, [&keys](int a, int b) { return keys[a] < keys[b]; });
    db_ready.filters_applied = false;
    db_ready.games_sorted = false;
    return last_status == DB_OK;
}

bool ReadGameFile(const char* path) {
    GameFileData data;
    last_status = ReadGameFileData(path, &data);
    // A short game file is still loaded with the records it holds, but the call returns false.
    if (last_status != DB_OK && last_status != DB_TRUNCATED) return false;
    // Brought up to date first, so the links TreeNodeOfGame makes below use the current codes.
    RefreshDatabaseTree();
    owned_files.push_back(std::make_unique<GameFile>());
    GameFile* file = owned_files.back().get();
    file->header = data.header;
    file->games.resize(data.games.size());
    for (size_t i = 0; i < data.games.size(); ++i) {
        GameRecord& game = file->games[i];
        PrepareGameRecord(data.games[i], &game);
        game.file = file;
        // Set after PrepareGameRecord, which zeroes the whole record including file and tree_node.
        game.tree_node = TreeNodeOfGame(game);
    }
    game_files.insert(game_files.begin(), file);
    total_games += static_cast<int>(file->games.size());
    db_ready.filters_applied = false;
    db_ready.games_sorted = false;
    return last_status == DB_OK;
}

// Detects an already-loaded file by its header rather than its path: the date fields and both
// counts must match; games_year and reserved are not compared. Returns false when the file is
// missing or shorter than a header.
bool GameFileLoaded(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    unsigned char bytes[DB_HEADER_BYTES];
    const bool complete = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    if (!complete) return false;
    DatabaseHeader header;
    DecodeDatabaseHeader(bytes, &header);
    for (const GameFile* loaded : game_files) {
        const DatabaseHeader& h = loaded->header;
        if (h.century == header.century && h.year == header.year && h.month == header.month &&
            h.day == header.day && h.game_count == header.game_count && h.name_count == header.name_count)
            return true;
    }
    return false;
}

const char* TournamentName(int i) {
    return i >= 0 && i < TournamentCount() ? tournaments[i].name : kNotAvailable;
}
const char* TournamentDisplayName(int i) {
    return i >= 0 && i < TournamentCount() ? tournaments[i].name : kNotAvailableSpaced;
}
const char* PlayerName(int i) {
    return i >= 0 && i < PlayerCount() ? players[i].name : kNotAvailableSpaced;
}
int TournamentRank(int i) {
    // An out-of-range index gets the count, which ranks after every real rank (0 to count - 1).
    return i >= 0 && i < TournamentCount() ? tournaments[i].rank : TournamentCount();
}
int PlayerRank(int i) {
    return i >= 0 && i < PlayerCount() ? players[i].rank : PlayerCount();
}
bool PlayerIsProgram(int i) {
    // False for an out-of-range index.
    return i >= 0 && i < PlayerCount() && players[i].is_program != 0;
}
int TournamentCount() {
    return static_cast<int>(tournaments.size());
}
int PlayerCount() {
    return static_cast<int>(players.size());
}
int GameFileCount() {
    return static_cast<int>(game_files.size());
}
int TotalGames() {
    return total_games;
}
const std::vector<GameFile*>& LoadedGameFiles() {
    return game_files;
}

// Mutable access; ranks are assigned only when a file is read, so name changes made through it do
// not re-rank.
std::vector<TournamentEntry>& TournamentEntries() {
    return tournaments;
}
std::vector<PlayerEntry>& PlayerEntries() {
    return players;
}

// One entry per loaded file, even when several share a year. The stable sort keeps same-year files
// in their newest-first order.
void ListGameFiles(std::vector<YearCount>* out) {
    out->clear();
    for (const GameFile* file : game_files)
        out->push_back({file->header.games_year, static_cast<int>(file->games.size())});
    std::stable_sort(out->begin(), out->end(),
                     [](const YearCount& a, const YearCount& b) { return a.year < b.year; });
}

void PrintGame(FILE* stream, const GameRecord& game, GameMoves with_moves) {
    std::fprintf(stream, "%s  %d\n", TournamentName(game.tournament),
                 game.file ? game.file->header.games_year : 0);
    std::fprintf(stream, "%s %s %s\n", PlayerName(game.black_player), "vs", PlayerName(game.white_player));
    // The second figure is 64 minus black's count.
    std::fprintf(stream, "%d - %d   ", game.black_discs, 64 - game.black_discs);
    std::fprintf(stream, "[ %d - %d %s ]\n", game.theoretical_discs, 64 - game.theoretical_discs, "perfect");
    if (with_moves == GameMoves::WITH_MOVES) {
        for (int i = 0; i < GAME_MOVE_BYTES; ++i) {
            // Every move byte is printed, including the zeros after the game's end, as absolute
            // square numbers, 20 to a line.
            std::fprintf(stream, " %d", std::abs(static_cast<int>(game.moves[i])));
            if ((i + 1) % 20 == 0) std::fprintf(stream, "\n");
        }
    }
    std::fprintf(stream, "\n");
}

bool ReplayGame(const GameRecord& game, int plies) {
    ResetTreeBoard();
    // plies is clamped to 0..GAME_MOVE_BYTES. For a record filled by PrepareGameRecord, bytes past
    // move_count are zero, which is not a playing square, so asking for more plies than the game
    // holds returns false.
    plies = std::max(0, std::min(plies, GAME_MOVE_BYTES));
    for (int i = 0; i < plies; ++i) {
        const int square = std::abs(static_cast<int>(game.moves[i]));
        // Checked before any flip, since the flip walks must start inside the frame. On false, the
        // tree board is left at the failing ply.
        if (!IsPlayingSquare(square) || opening_tree.tree_board[square] != SQ_EMPTY) return false;
        const int mover = opening_tree.tree_side;
        const int other = OpponentOf(mover);
        if (TreeFlipDiscs(square, mover, other)) {
            opening_tree.tree_board[square] = mover;
            opening_tree.tree_side = other;
        } else if (TreeFlipDiscs(square, other, mover)) {
            opening_tree.tree_board[square] = other;
        } else {
            return false;
        }
    }
    return true;
}

int TreeFlipCount(int square, int colour, int opponent) {
    // 0 for squares outside the playing area, so FlipClosedRuns never starts in the frame.
    if (!IsPlayingSquare(square)) return 0;
    return FlipClosedRuns(opening_tree.tree_board, square, colour, opponent);
}

uint32_t CornerCode(int a1, int a8, int h1, int h8) {
    // Corner slots 0 a1, 1 a8, 2 h1, 3 h8 (weights 1, 4, 16, 64); slot = 2 * (column is h) + (row is 8).
    const int digits[4] = {CornerDigit(a1), CornerDigit(a8), CornerDigit(h1), CornerDigit(h8)};
    // Number of occupied corners, 0 to 4.
    const int taken = (digits[0] != 0) + (digits[1] != 0) + (digits[2] != 0) + (digits[3] != 0);
    if (taken == 0) return 0;
    // Above the largest packed code (2 in every slot gives 170), so the first symmetry always
    // lowers it.
    int best = 256;
    for (int k = 0; k < 8; ++k) {
        int code = 0;
        for (int slot = 0; slot < 4; ++slot) {
            const int r = (slot & 1) ? 8 : 1;
            const int c = (slot & 2) ? 8 : 1;
            // The eight symmetries of the board, as in the opening tree's maps.
            const int turned[8][2] = {{r, c},     {9 - r, c},     {c, r},     {9 - c, r},
                                      {r, 9 - c}, {9 - r, 9 - c}, {c, 9 - r}, {9 - c, 9 - r}};
            // Slot the corner lands in under symmetry k, encoded the same way as slot.
            const int to = 2 * (turned[k][1] == 8) + (turned[k][0] == 8);
            code += digits[slot] << (2 * to);
        }
        best = std::min(best, code);
    }
    // The code is the smallest over all eight symmetries, so mirrored or rotated arrangements
    // match. It is placed in byte taken - 1. Example: a1 black and h8 white gives 129 unturned and
    // 66 when turned half a circle; 66 is the least, shifted into byte 1 to give 16896.
    return static_cast<uint32_t>(best) << (8 * (taken - 1));
}

void PrepareGameRecord(const StoredGame& stored, GameRecord* game) {
    // Zeroing leaves moves past the end at 0, corner_history at 0 and file at null.
    std::memset(game, 0, sizeof *game);
    game->stored = stored;
    game->tournament = stored.tournament;
    game->black_player = stored.black_player;
    game->white_player = stored.white_player;
    game->black_discs = stored.black_discs;
    game->theoretical_discs = stored.theoretical_discs;
    game->tree_node = -1;

    // 1. The start position, Black to move.
    int cells[100];
    SetStartCells(cells);
    // Indexed by colour value; both colours start with two discs.
    int counts[3] = {2, 0, 2};
    int side = SQ_BLACK;
    int ply = 0;

    // 2. Each move for the side to move, else for the other side (a pass); the first move that is no
    // empty square or flips for neither side ends the game.
    for (int i = 0; i < GAME_MOVE_BYTES; ++i) {
        const int square = stored.moves[i];
        // Written before the move is tried, so black_counts[p] is black's count after p plies.
        game->black_counts[ply] = static_cast<uint8_t>(counts[SQ_BLACK]);
        if (!IsPlayingSquare(square) || cells[square] != SQ_EMPTY) break;
        int mover = side;
        int flipped = FlipClosedRuns(cells, square, mover, OpponentOf(mover));
        // A move that flips nothing for the side to move is taken as the other side's move after a
        // pass.
        if (flipped == 0) {
            mover = OpponentOf(side);
            flipped = FlipClosedRuns(cells, square, mover, side);
            if (flipped == 0) break;
        }
        cells[square] = mover;
        counts[mover] += flipped + 1;
        counts[OpponentOf(mover)] -= flipped;
        // The sign records who moved: positive for Black and negative for White, so passes need no
        // separate byte.
        game->moves[ply] = static_cast<int8_t>(mover == SQ_BLACK ? square : -square);
        side = OpponentOf(mover);
        ++ply;

        // 3. A corner move records the corner arrangement it made.
        if (square == 11 || square == 18 || square == 81 || square == 88)
            game->corner_history |= CornerCode(cells[11], cells[81], cells[18], cells[88]);
    }

    // 4. Counts after the end.
    game->move_count = static_cast<int16_t>(ply);
    // black_counts needs GAME_MOVE_BYTES + 1 entries: the count after the last ply is written
    // here, and 255 marks every ply beyond it.
    game->black_counts[ply] = static_cast<uint8_t>(counts[SQ_BLACK]);
    for (int p = ply + 1; p <= GAME_MOVE_BYTES; ++p) game->black_counts[p] = 255;

    // 6. Occupancy masks at ply 0: the four centre squares.
    game->upper_mask = 0x18;
    game->lower_mask = 0x18000000;
    game->upper_mask_ply = 0;
    game->lower_mask_ply = 0;
}

const std::vector<DatabaseTreeNode>& DatabaseTree() {
    return tree_copy;
}
std::vector<DatabaseTreeNode>& MutableDatabaseTree() {
    return tree_copy;
}

// Rebuilds tree_copy from scratch. With no codes drawn it stays empty and every game gets -1. When
// the engine's tree root does not match the current start hash, only the root is kept, so every
// game links to node 0.
void LinkGamesToOpeningTree() {
    tree_copy.clear();
    uint32_t h1, h2;
    StartPositionHash(&h1, &h2);
    if (h1 != 0 || h2 != 0) {
        tree_copy.push_back(DatabaseTreeNode{h1, h2, 0, -1, -1, -1, 0, 0, 0});
        // The engine's tree is copied only when it was hashed with the current codes.
        if (opening_tree.tree_root != nullptr && opening_tree.tree_root->hash1 == h1 &&
            opening_tree.tree_root->hash2 == h2)
            CopyTreeBelow(opening_tree.tree_root, 0);
    }
    for (GameFile* file : game_files)
        for (GameRecord& game : file->games) game.tree_node = TreeNodeOfGame(game);
}

bool RefreshDatabaseTree() {
    uint32_t h1, h2;
    StartPositionHash(&h1, &h2);
    // No codes drawn yet: the tree's hashes mean nothing.
    if (h1 == 0 && h2 == 0) return false;
    // The copy is rebuilt only when it is empty or its root was hashed with other codes; otherwise
    // the existing links stand.
    if (tree_copy.empty() || tree_copy[0].hash1 != h1 || tree_copy[0].hash2 != h2) LinkGamesToOpeningTree();
    return true;
}
