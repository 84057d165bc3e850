// Tournament game databases: the three binary file kinds (tournament names, player names, game files of
// 68-byte records), a strict replay of a record's moves, and the engine's loaded database with its names,
// counts and printed games.
//
// There are two layers. The file layer (ReadGameFileData, ReadNameFileData, the writers, CheckGameMoves,
// the GameReplay stepper) keeps no state: it turns a file into plain records and a record's moves into
// positions, for tools that want the games themselves (training sets, book import). The database layer
// (ReadGameFile and the getters below) keeps every loaded file in its own state and prepares each game
// for the position search in gamedb_search.h. Every reader treats its file as untrusted: counts are
// checked against what the file holds, names are cut at their record, squares and indices are checked
// before use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- File format ----

constexpr int DB_HEADER_BYTES = 16;
constexpr int GAME_RECORD_BYTES = 68;
constexpr int GAME_MOVE_BYTES = 60;
constexpr int TOURNAMENT_NAME_BYTES = 26;
constexpr int PLAYER_NAME_BYTES = 20;

// The 16-byte header shared by the three file kinds, each field widened to an int.
struct DatabaseHeader {
    int century; // creation date: century, year within it, month, day (one byte each)
    int year;
    int month;
    int day;
    int game_count; // i32: game records in a game file
    int name_count; // i16: name records in a name file
    int games_year; // i16: the year of a game file's games
    int reserved;   // bytes 12-15 as one little-endian word, kept as read and not interpreted
};

// One 68-byte game record as stored.
struct StoredGame {
    int16_t tournament;   // index into the tournament names
    int16_t black_player; // index into the player names
    int16_t white_player;
    uint8_t black_discs;            // black's disc count at the end
    uint8_t theoretical_discs;      // black's count with perfect play from some point on
    uint8_t moves[GAME_MOVE_BYTES]; // 10 x row + column, 0 after the last move
};

// Results of the file layer.
enum DatabaseStatus : int {
    DB_OK = 0,
    DB_CANNOT_OPEN,  // the file cannot be opened or read
    DB_BAD_HEADER,   // shorter than its header
    DB_BAD_COUNT,    // a negative count
    DB_TRUNCATED,    // fewer records than the header announces; the complete ones are kept
    DB_BAD_NAME,     // a name that does not fit its record (writers)
    DB_CANNOT_WRITE, // the file or its temporary cannot be written or renamed
};
const char* DatabaseStatusText(int status);

struct GameFileData {
    DatabaseHeader header{};
    std::vector<StoredGame> games;
    long long extra_bytes = 0; // bytes after the last announced record (ignored)
};

struct NameFileData {
    DatabaseHeader header{};
    std::vector<std::string> names; // each cut at its first NUL and never longer than its record
    long long extra_bytes = 0;
};

void DecodeDatabaseHeader(const unsigned char* bytes, DatabaseHeader* header);
void EncodeDatabaseHeader(const DatabaseHeader& header, unsigned char* bytes);
void DecodeStoredGame(const unsigned char* bytes, StoredGame* game);
void EncodeStoredGame(const StoredGame& game, unsigned char* bytes);

// A game file into records. On DB_TRUNCATED the complete records are in out->games.
int ReadGameFileData(const char* path, GameFileData* out);
// A name file with records of record_bytes (TOURNAMENT_NAME_BYTES or PLAYER_NAME_BYTES). On DB_TRUNCATED
// out->names is left empty.
int ReadNameFileData(const char* path, int record_bytes, NameFileData* out);
// Writers: the header's game_count (name_count) is taken from the records. Each writes a temporary file
// beside path and renames it over path, so a failed write leaves any old file as it was.
int WriteGameFileData(const char* path, const DatabaseHeader& header, const std::vector<StoredGame>& games);
int WriteNameFileData(const char* path, const DatabaseHeader& header, const std::vector<std::string>& names,
                      int record_bytes);

// ---- Replaying moves ----

// Outcome of one move of a replay.
enum MoveCheck : int {
    MOVE_PLAYED = 0,   // a legal move of the side to move
    MOVE_AFTER_PASS,   // the side to move had no move; a legal move of the other side
    MOVE_NOT_A_SQUARE, // not a playing square (0 ends a record's moves)
    MOVE_OCCUPIED,     // the square holds a disc
    MOVE_ILLEGAL,      // it flips nothing for the side to move, or that side had a move of its own
    MOVE_AFTER_END,    // (CheckGameMoves) a move byte after the 0 that ended the moves
};
const char* MoveCheckText(int check);

// A game replayed move by move on a framed board of its own (10 x row + column, engine cell codes).
// The stepper needs no set-up of the engine and touches no global state.
struct GameReplay {
    int cells[100];
    int side;  // colour to move: SQ_BLACK or SQ_WHITE
    int ply;   // moves played
    int black; // discs of each colour
    int white;
};

void StartGameReplay(GameReplay* replay);
// Plays square for the side to move; a side without any legal move passes first. On MOVE_PLAYED and
// MOVE_AFTER_PASS the move is made and side is the opponent of the mover; anything else changes nothing.
int PlayReplayMove(GameReplay* replay, int square);
bool ReplaySideCanMove(const GameReplay& replay, int side);
bool ReplayGameOver(const GameReplay& replay);

struct GameMovesCheck {
    int status;     // MOVE_PLAYED when every move is legal and only 0 bytes follow the last one; else the
                    // first fault (MOVE_AFTER_PASS never appears here)
    int bad_ply;    // the index of the faulty move byte, or -1
    int move_count; // legal moves before the end (or before the fault)
    bool finished;  // neither side can move after them
    int passes;     // passes between them
    int black;      // discs after them
    int white;
};
// Replays a record's 60 move bytes strictly from the start position.
GameMovesCheck CheckGameMoves(const uint8_t* moves);

// ---- The loaded database ----

struct TournamentEntry {
    int rank;     // place in the list sorted by name (plain byte order)
    int selected; // 1 after loading
    char name[TOURNAMENT_NAME_BYTES + 1];
};

struct PlayerEntry {
    int rank;       // place in the list sorted by lower-cased name, a leading '?' after every letter
    int is_program; // the name contains '('
    int selected;   // 1 after loading
    char name[PLAYER_NAME_BYTES + 1];
};

struct GameFile;

struct GameRecord {
    int16_t tournament;
    int16_t black_player;
    int16_t white_player;
    int16_t black_discs;
    int16_t theoretical_discs;
    int8_t moves[GAME_MOVE_BYTES]; // Black's moves positive, White's negative; 0 from move_count on
    int16_t move_count;            // moves played (passes not counted)
    uint8_t black_counts[61];      // black's discs before each ply, the final count at move_count, then 255
    int tree_node;                 // the deepest opening-tree position the game follows (index in the
                                   // database's copy of the tree), -1 when no tree is linked
    GameFile* file;
    uint32_t upper_mask; // occupied squares as of upper_mask_ply / lower_mask_ply
    uint32_t lower_mask;
    int16_t upper_mask_ply;
    int16_t lower_mask_ply;
    uint32_t corner_history; // byte k - 1: corner arrangement once k corners were taken
    int sort_index;          // place in the current sort order
    int16_t match_symmetry;  // of the last match: the map that takes the game's squares onto the
                             // searched board
    int16_t selected;        // passes the filters
    StoredGame stored;       // the record as read, written back unchanged
};

struct GameFile {
    DatabaseHeader header;
    std::vector<GameRecord> games;
};

// The database's copy of the opening tree: each position's hashes and depth, its children and the move
// to each. Games refer to it by index, so rebuilding the engine's tree never leaves them pointing at
// freed nodes; it is taken again whenever the engine's tree has other hash codes. A search marks each node
// with what it found there.
enum TreeMatch : int { TREE_ABOVE_DEPTH = 0, TREE_MATCHED = 1, TREE_UNMATCHED = 2 };
struct DatabaseTreeNode {
    uint32_t hash1;
    uint32_t hash2;
    int depth;
    int parent;         // -1 for the root
    int first_child;    // -1 when none
    int next_sibling;   // -1 when none
    int move;           // the square of the move from the parent
    int match_state;    // search: a TreeMatch
    int match_symmetry; // on a match: the map that takes the node's squares onto the searched board
};

// Empties the database: files, games, names, the tree copy, filters and sort order back to their
// defaults. Engine start-up clears it together with building the opening tree; a tree rebuilt later
// (new codes) needs no call, the next load or search takes a new copy.
void ClearGameDatabase();

bool ReadTournamentFile(const char* path);
bool ReadPlayerFile(const char* path);
bool ReadGameFile(const char* path);
// Whether a loaded game file has the creation date, game count and name count of the file at path.
bool GameFileLoaded(const char* path);
// The status of the last Read...File call (DatabaseStatus), for messages.
int LastDatabaseStatus();

const char* TournamentName(int i);        // "<Not available>" when out of range
const char* TournamentDisplayName(int i); // "< Not available >" when out of range
const char* PlayerName(int i);            // "< Not available >" when out of range
int TournamentRank(int i);                // the list's count when out of range
int PlayerRank(int i);
bool PlayerIsProgram(int i); // false when out of range
int TournamentCount();
int PlayerCount();
int GameFileCount();
int TotalGames();
// The loaded files, newest first.
const std::vector<GameFile*>& LoadedGameFiles();
// The name lists themselves (the search's selection setters write their selected flags).
std::vector<TournamentEntry>& TournamentEntries();
std::vector<PlayerEntry>& PlayerEntries();

struct YearCount {
    int year;
    int games;
};
// One pair per loaded file, sorted by year (equal years in list order, newest first).
void ListGameFiles(std::vector<YearCount>* out);

// Whether a printed game has its moves after its header line.
enum class GameMoves { WITHOUT_MOVES, WITH_MOVES };
void PrintGame(FILE* stream, const GameRecord& game, GameMoves with_moves);

// Replays the first plies moves of game on the opening tree's board; false at a move that flips for
// neither side. tree_side ends as the side to move.
bool ReplayGame(const GameRecord& game, int plies);
// Discs that colour would flip by playing square on the opening tree's board (flipping them).
int TreeFlipCount(int square, int colour, int opponent);
// The symmetry-free code of the four corners (cell codes), shifted to the byte of their count.
uint32_t CornerCode(int a1, int a8, int h1, int h8);
// Prepares a stored record (replay, counts, corner history, masks); the tree link is made by the loader.
void PrepareGameRecord(const StoredGame& stored, GameRecord* game);

// The database's tree copy (taken from the engine's opening tree when stale) and the games' links to it.
const std::vector<DatabaseTreeNode>& DatabaseTree();
std::vector<DatabaseTreeNode>& MutableDatabaseTree();
// Takes the copy again from the engine's tree and relinks every game when the engine's tree has changed
// its codes since the copy was taken (or the copy is missing); true when the copy is usable.
bool RefreshDatabaseTree();
// Takes the copy again and relinks every game, unconditionally.
void LinkGamesToOpeningTree();

// The search's "ready" flags: the filters have been applied to every game, the games have been sorted.
// One object, `db_ready`, both clear at the start; every loader clears both, the search sets them.
struct DatabaseReady {
    bool filters_applied = false;
    bool games_sorted = false;
};

extern DatabaseReady db_ready;
