// The transposition table and the 64-bit position hash. Keys are drawn with limits on their bit balance;
// the table is 2^bits slots in two-slot buckets, replaced by draft, with a reverse switch that makes the
// endgame's and the book's entries address by the other hash word.
#pragma once

#include <cstdint>

// The best move a probe reports when it finds nothing, and the searches' value for "no hash move": a
// centre square, which is never empty, so ValidateMove refuses it and no search can ever play it.
constexpr int NO_TABLE_MOVE = 44;
constexpr int32_t SCORE_SENTINEL = 12345678;

// Which hash word addresses a position's slots (the reverse switch): the midgame search's entries are
// addressed by hash_hi and locked by hash_lo; the endgame's and the book's the other way round, so that
// they land in other slots than the midgame's entries of the same position.
enum TableSlots : int { MIDGAME_SLOTS = 0, ENDGAME_SLOTS = 1 };
// An entry's selectivity 0: the search behind it was exact (no selective cut-off; the midgame stores 1 for
// searches that allowed cut plans, the endgame its selectivity level).
constexpr int SELECTIVITY_EXACT = 0;
// Whether DrawHashCodes first clears every slot's draft, so that no earlier result answers a search.
enum DraftClearing : int { KEEP_DRAFTS = 0, CLEAR_DRAFTS = 1 };

enum : int { TT_LOWER = 1, TT_UPPER = 2, TT_EXACT = 4, TT_MIDGAME = 8, TT_ENDGAME = 16 };

struct TranspositionSlot {
    uint32_t lock;
    int32_t score;
    uint8_t moves[4];
    uint32_t info; // draft | flags << 8 | selectivity << 16 | top byte of the addressing word
};

struct TableEntry {
    uint32_t check;
    uint32_t lock;
    int32_t score;
    int moves[4];
    int16_t draft;
    int16_t selectivity;
    int16_t flags;
};

// The keys of the position hash, the codes made from them, and the transposition table. One object,
// `hashing`; every member starts at its default initialiser (no key drawn, no table). The engine set-up
// allocates the table, which then lives with the process; the keys are drawn after the set-up and again
// at every new game (DrawHashCodes, which also clears every draft). The modifiers are 0 except while an
// analysis keeps the entries of its root moves apart.
struct HashState {
    // A disc's key on each square (0 off the board), and the key of the side to move (by side code).
    uint32_t black_key_hi[100] = {}, black_key_lo[100] = {}, white_key_hi[100] = {}, white_key_lo[100] = {};
    uint32_t side_code_hi[3] = {}, side_code_lo[3] = {};
    // Made from the keys: a pass, a disc turned over, a disc placed by a side (with the side change).
    uint32_t side_toggle_hi = 0, side_toggle_lo = 0;
    uint32_t flip_code_hi[100] = {}, flip_code_lo[100] = {};
    uint32_t colour_code_hi[3][100] = {}, colour_code_lo[3][100] = {};
    // XORed into the hash words for every store and probe.
    uint32_t hash_modifier_hi = 0, hash_modifier_lo = 0;
    // 2^bits slots in two-slot buckets.
    TranspositionSlot* transposition_table = nullptr;
    uint32_t table_mask = 0;
    uint32_t table_slot_count = 0;
};

extern HashState hashing;

void AllocateTranspositionTable(int bits);
void DrawHashCodes(int clear);
void ClearDrafts();
void ResizeTranspositionTable(int bits);
void FreeTranspositionTable();
void ComputePositionHash(int side, const int* board);
void SetHashModifiers(uint32_t hi, uint32_t lo);
void StoreTransposition(int reverse, int score, int move, int flags, int draft, int selectivity);
void StoreTranspositionMoves(int reverse, int score, const int moves[4], int flags, int draft,
                             int selectivity);
TableEntry ProbeTransposition(int reverse);
int PopCount(uint32_t word);
int KeyImbalance(uint32_t a_hi, uint32_t a_lo, uint32_t b_hi, uint32_t b_lo);
