// Position hashing keys and the transposition table.
#include "othello/engine/core/hash.h"

#include <cstdlib>
#include <cstring>

#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/random.h"

uint32_t black_key_hi[100], black_key_lo[100], white_key_hi[100], white_key_lo[100];
uint32_t side_code_hi[3], side_code_lo[3];
uint32_t side_toggle_hi, side_toggle_lo;
uint32_t flip_code_hi[100], flip_code_lo[100];
uint32_t colour_code_hi[3][100], colour_code_lo[3][100];
uint32_t hash_hi, hash_lo;
uint32_t hash_modifier_hi, hash_modifier_lo;

TranspositionSlot* transposition_table = nullptr;
uint32_t table_mask = 0;
uint32_t table_slot_count = 0;

namespace {

constexpr int KEY_COUNT = 130;

uint32_t DrawKeyWord() {
    uint32_t r = static_cast<uint32_t>(NextRandom());
    uint32_t r2 = static_cast<uint32_t>(NextRandom());
    return r * 8u + (r2 >> 2);
}

// Addressing word and lock of the current position for the given reverse switch.
inline void Address(int reverse, uint32_t* word, uint32_t* lock) {
    uint32_t hi = hash_hi ^ hash_modifier_hi;
    uint32_t lo = hash_lo ^ hash_modifier_lo;
    if (reverse) {
        *word = lo;
        *lock = hi;
    } else {
        *word = hi;
        *lock = lo;
    }
}

void StoreSlot(int reverse, int score, const int moves[4], int flags, int draft, int selectivity) {
    uint32_t word, lock;
    Address(reverse, &word, &lock);
    uint32_t index = word & table_mask;
    TranspositionSlot* first = &transposition_table[index];
    TranspositionSlot* second = &transposition_table[index ^ 1];
    TranspositionSlot* slot;
    if (first->lock == lock) {
        slot = first;
    } else if (second->lock == lock) {
        slot = second;
    } else {
        slot = (second->info & 0xFF) < (first->info & 0xFF) ? second : first;
    }
    int held = static_cast<int>(slot->info & 0xFF);
    int d = (flags & TT_EXACT) ? draft + 2 : draft;
    if (slot->lock == lock) {
        if (d + 2 < held) return;
    } else if (d + 4 < held) {
        return;
    }
    slot->lock = lock;
    slot->score = score;
    for (int i = 0; i < 4; ++i) slot->moves[i] = static_cast<uint8_t>(moves[i]);
    slot->info = (static_cast<uint32_t>(draft) & 0xFF) | (static_cast<uint32_t>(flags) & 0xFF) << 8 |
                 (static_cast<uint32_t>(selectivity) & 0xFF) << 16 | (word & 0xFF000000u);
}

} // namespace

int PopCount(uint32_t word) {
    return __builtin_popcount(word);
}

int KeyImbalance(uint32_t a_hi, uint32_t a_lo, uint32_t b_hi, uint32_t b_lo) {
    int ones = PopCount(a_hi ^ b_hi) + PopCount(a_lo ^ b_lo);
    return std::abs(ones - 32);
}

void AllocateTranspositionTable(int bits) {
    if (bits < 0 || bits > 31) FatalError("%s %d\n", "Invalid transposition table size in bits:", bits);
    uint32_t count = 1u << bits;
    transposition_table = static_cast<TranspositionSlot*>(CheckedAlloc(sizeof(TranspositionSlot) * count));
    // The contents are not significant until written; zeroing them keeps the sanitizers and valgrind quiet.
    std::memset(transposition_table, 0, sizeof(TranspositionSlot) * count);
    table_slot_count = count;
    table_mask = count - 1;
}

void ClearDrafts() {
    if (transposition_table == nullptr) return;
    for (uint32_t i = 0; i < table_slot_count; ++i) transposition_table[i].info &= ~0xFFu;
}

void DrawHashCodes(int clear) {
    if (clear) ClearDrafts();
    uint32_t key_hi[KEY_COUNT], key_lo[KEY_COUNT];
    int accepted = 0;
    while (accepted < KEY_COUNT) {
        uint32_t hi = DrawKeyWord();
        uint32_t lo = DrawKeyWord();
        bool good = KeyImbalance(hi, lo, 0, 0) <= 9;
        for (int j = 0; good && j < accepted; ++j) {
            if (KeyImbalance(hi, lo, key_hi[j], key_lo[j]) > 10 ||
                KeyImbalance(hi, lo, key_lo[j], key_hi[j]) > 10)
                good = false;
        }
        if (!good) continue;
        key_hi[accepted] = hi;
        key_lo[accepted] = lo;
        ++accepted;
    }
    std::memset(black_key_hi, 0, sizeof black_key_hi);
    std::memset(black_key_lo, 0, sizeof black_key_lo);
    std::memset(white_key_hi, 0, sizeof white_key_hi);
    std::memset(white_key_lo, 0, sizeof white_key_lo);
    for (int k = 0; k < 64; ++k) {
        int square = 10 * (k / 8 + 1) + k % 8 + 1;
        black_key_hi[square] = key_hi[2 * k];
        black_key_lo[square] = key_lo[2 * k];
        white_key_hi[square] = key_hi[2 * k + 1];
        white_key_lo[square] = key_lo[2 * k + 1];
    }
    side_code_hi[SQ_BLACK] = key_hi[128];
    side_code_lo[SQ_BLACK] = key_lo[128];
    side_code_hi[SQ_WHITE] = key_hi[129];
    side_code_lo[SQ_WHITE] = key_lo[129];
    side_code_hi[SQ_EMPTY] = side_code_lo[SQ_EMPTY] = 0;
    side_toggle_hi = side_code_hi[SQ_BLACK] ^ side_code_hi[SQ_WHITE];
    side_toggle_lo = side_code_lo[SQ_BLACK] ^ side_code_lo[SQ_WHITE];
    std::memset(colour_code_hi, 0, sizeof colour_code_hi);
    std::memset(colour_code_lo, 0, sizeof colour_code_lo);
    for (int square = 0; square < 100; ++square) {
        flip_code_hi[square] = black_key_hi[square] ^ white_key_hi[square];
        flip_code_lo[square] = black_key_lo[square] ^ white_key_lo[square];
        colour_code_hi[SQ_BLACK][square] = black_key_hi[square] ^ side_toggle_hi;
        colour_code_lo[SQ_BLACK][square] = black_key_lo[square] ^ side_toggle_lo;
        colour_code_hi[SQ_WHITE][square] = white_key_hi[square] ^ side_toggle_hi;
        colour_code_lo[SQ_WHITE][square] = white_key_lo[square] ^ side_toggle_lo;
    }
}

void ResizeTranspositionTable(int bits) {
    FreeTranspositionTable();
    AllocateTranspositionTable(bits);
    DrawHashCodes(1);
}

void FreeTranspositionTable() {
    std::free(transposition_table);
    transposition_table = nullptr;
    table_mask = 0;
    table_slot_count = 0;
}

void ComputePositionHash(int side, const int* board_cells) {
    uint32_t hi = 0, lo = 0;
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            int square = 10 * row + column;
            if (board_cells[square] == SQ_BLACK) {
                hi ^= black_key_hi[square];
                lo ^= black_key_lo[square];
            } else if (board_cells[square] == SQ_WHITE) {
                hi ^= white_key_hi[square];
                lo ^= white_key_lo[square];
            }
        }
    }
    hash_hi = hi ^ side_code_hi[side];
    hash_lo = lo ^ side_code_lo[side];
}

void SetHashModifiers(uint32_t hi, uint32_t lo) {
    hash_modifier_hi = hi;
    hash_modifier_lo = lo;
}

void StoreTransposition(int reverse, int score, int move, int flags, int draft, int selectivity) {
    const int moves[4] = {move, 0, 0, 0};
    StoreSlot(reverse, score, moves, flags, draft, selectivity);
}

void StoreTranspositionMoves(int reverse, int score, const int moves[4], int flags, int draft,
                             int selectivity) {
    StoreSlot(reverse, score, moves, flags, draft, selectivity);
}

TableEntry ProbeTransposition(int reverse) {
    uint32_t word, lock;
    Address(reverse, &word, &lock);
    uint32_t index = word & table_mask;
    uint32_t check = word & 0xFF000000u;
    const TranspositionSlot* slot = &transposition_table[index];
    if (slot->lock != lock || (slot->info & 0xFF000000u) != check) {
        slot = &transposition_table[index ^ 1];
        if (slot->lock != lock || (slot->info & 0xFF000000u) != check) {
            TableEntry miss{};
            miss.check = 0;
            miss.lock = 0;
            miss.score = SCORE_SENTINEL;
            miss.moves[0] = NO_TABLE_MOVE;
            miss.draft = 0;
            miss.flags = TT_UPPER;
            miss.selectivity = 0;
            return miss;
        }
    }
    TableEntry entry;
    entry.check = slot->info & 0xFF000000u;
    entry.lock = slot->lock;
    entry.score = slot->score;
    for (int i = 0; i < 4; ++i) entry.moves[i] = slot->moves[i];
    entry.draft = static_cast<int16_t>(slot->info & 0xFF);
    entry.flags = static_cast<int16_t>((slot->info >> 8) & 0xFF);
    entry.selectivity = static_cast<int16_t>((slot->info >> 16) & 0xFF);
    return entry;
}
