// The transposition table and the 64-bit position hash. Keys are drawn with limits on their bit balance;
// the table is 2^bits slots in two-slot buckets, replaced by draft, with a reverse switch that makes the
// endgame's and the book's entries address by the other hash word.
#pragma once

#include <cstdint>

#include "othello/engine/core/board.h"

// The best move a probe reports when it finds nothing, and the searches' value for "no hash move": a
// centre square, which is never empty, so ValidateMove refuses it and no search can ever play it.
constexpr int NO_TABLE_MOVE = 44;
constexpr int32_t SCORE_SENTINEL = 12345678;

// Which hash word addresses a position's slots (the reverse switch): the midgame search's entries are
// addressed by hash_hi and locked by hash_lo; the endgame's and the book's the other way round, so that
// they land in other slots than the midgame's entries of the same position.
enum class TableSlots { MIDGAME_SLOTS, ENDGAME_SLOTS };
// An entry's selectivity 0: the search behind it was exact (no selective cut-off; the midgame stores 1 for
// searches that allowed cut plans, the endgame its selectivity level).
constexpr int SELECTIVITY_EXACT = 0;
// Whether DrawHashCodes first clears every slot's draft, so that no earlier result answers a search.
enum class DraftClearing { KEEP_DRAFTS, CLEAR_DRAFTS };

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
    // The same codes by bit index (a1 = bit 0), the hi word in the top half, for the bitboard solver:
    // a flip, a disc placed by a side (with the side change), a pass.
    uint64_t flip_code_bits[64] = {};
    uint64_t colour_code_bits[3][64] = {};
    uint64_t side_toggle_bits = 0;
    // XORed into the hash words for every store and probe.
    uint32_t hash_modifier_hi = 0, hash_modifier_lo = 0;
    // 2^bits slots in two-slot buckets.
    TranspositionSlot* transposition_table = nullptr;
    uint32_t table_mask = 0;
    uint32_t table_slot_count = 0;
};

extern HashState hashing;

void AllocateTranspositionTable(int bits);
void DrawHashCodes(DraftClearing clear);
void ClearDrafts();
void ResizeTranspositionTable(int bits);
void FreeTranspositionTable();
void ComputePositionHash(int side, const int* board);
void SetHashModifiers(uint32_t hi, uint32_t lo);
void StoreTransposition(TableSlots reverse, int score, int move, int flags, int draft, int selectivity);
void StoreTranspositionMoves(TableSlots reverse, int score, const int moves[4], int flags, int draft,
                             int selectivity);
TableEntry ProbeTransposition(TableSlots reverse);
// The same for a position whose hash words are given (hash = hi << 32 | lo) rather than the board's.
void StoreTranspositionOf(TableSlots reverse, uint64_t hash, int score, int move, int flags, int draft,
                          int selectivity);

// A position's addressing word and lock for the reverse switch.
inline void TableAddress(TableSlots reverse, uint64_t hash, uint32_t* word, uint32_t* lock) {
    const uint32_t hi = static_cast<uint32_t>(hash >> 32) ^ hashing.hash_modifier_hi;
    const uint32_t lo = static_cast<uint32_t>(hash) ^ hashing.hash_modifier_lo;
    *word = reverse == TableSlots::ENDGAME_SLOTS ? lo : hi;
    *lock = reverse == TableSlots::ENDGAME_SLOTS ? hi : lo;
}

// The slot that holds the position of the given hash, or null (ProbeTransposition's miss).
inline const TranspositionSlot* FindTransposition(TableSlots reverse, uint64_t hash) {
    uint32_t word, lock;
    TableAddress(reverse, hash, &word, &lock);
    const uint32_t index = word & hashing.table_mask;
    const uint32_t check = word & 0xFF000000u;
    const TranspositionSlot* slot = &hashing.transposition_table[index];
    if (slot->lock == lock && (slot->info & 0xFF000000u) == check) return slot;
    slot = &hashing.transposition_table[index ^ 1];
    if (slot->lock == lock && (slot->info & 0xFF000000u) == check) return slot;
    return nullptr;
}

// Asks the processor to fetch the position's bucket ahead of its probe.
inline void PrefetchTransposition(TableSlots reverse, uint64_t hash) {
    uint32_t word, lock;
    TableAddress(reverse, hash, &word, &lock);
    __builtin_prefetch(&hashing.transposition_table[(word & hashing.table_mask) & ~1u]);
}

// The board's position hash as one word, hi << 32 | lo.
inline uint64_t BoardHash() {
    return static_cast<uint64_t>(pos.hash_hi) << 32 | pos.hash_lo;
}
// Asks for the buckets of every position side can reach by one move from the board (ApplyMove's hashes
// of them), so that the searches of a node's moves find their slots fetched: worth its cost where the
// node searches its moves with the table.
void PrefetchChildSlots(TableSlots reverse, int side);
// The parts of a slot that a probe reports (ProbeTransposition's TableEntry fields).
inline int SlotDraft(const TranspositionSlot& slot) {
    return static_cast<int>(slot.info & 0xFF);
}
inline int SlotFlags(const TranspositionSlot& slot) {
    return static_cast<int>((slot.info >> 8) & 0xFF);
}
inline int SlotSelectivity(const TranspositionSlot& slot) {
    return static_cast<int>((slot.info >> 16) & 0xFF);
}
int PopCount(uint32_t word);
int KeyImbalance(uint32_t a_hi, uint32_t a_lo, uint32_t b_hi, uint32_t b_lo);
