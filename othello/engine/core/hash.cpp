// Position hashing keys and the transposition table.
#include "othello/engine/core/hash.h"

#include <cstdlib>
#include <cstring>

#include "othello/engine/core/bit_hash.h"
#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/random.h"

HashState hashing;

namespace {

constexpr int KEY_COUNT = 130;

uint32_t DrawKeyWord() {
    uint32_t r = static_cast<uint32_t>(NextRandom());
    uint32_t r2 = static_cast<uint32_t>(NextRandom());
    // Combines two draws. r times 8 wraps modulo 2^32, which keeps r's low 29 bits at the top of
    // the word, and r2 shifted right by 2 adds a 30-bit value below.
    return r * 8u + (r2 >> 2);
}

void StoreSlot(int reverse, uint64_t hash, int score, const int moves[4], int flags, int draft,
               int selectivity) {
    uint32_t word, lock;
    TableAddress(reverse, hash, &word, &lock);
    // Slots pair up as index and index^1, so a position may sit in either half of its pair.
    uint32_t index = word & hashing.table_mask;
    TranspositionSlot* first = &hashing.transposition_table[index];
    TranspositionSlot* second = &hashing.transposition_table[index ^ 1];
    TranspositionSlot* slot;
    if (first->lock == lock) {
        slot = first;
    } else if (second->lock == lock) {
        slot = second;
    } else {
        // When neither slot holds this lock, the slot with the smaller draft (the low byte of
        // info) is replaced. A tie goes to first.
        slot = (second->info & 0xFF) < (first->info & 0xFF) ? second : first;
    }
    int held = static_cast<int>(slot->info & 0xFF);
    // An exact bound counts as two plies deeper than its draft when it competes for the slot.
    int d = (flags & TT_EXACT) ? draft + 2 : draft;
    if (slot->lock == lock) {
        // The same position is overwritten unless the held draft beats d+2, and another position
        // unless it beats d+4. For example, with held 10 and a non-exact draft 5, a matching lock
        // keeps the old entry (7 < 10), while a different lock is replaced (9 is not < 10).
        if (d + 2 < held) return;
    } else if (d + 4 < held) {
        return;
    }
    slot->lock = lock;
    slot->score = score;
    for (int i = 0; i < 4; ++i) slot->moves[i] = static_cast<uint8_t>(moves[i]);
    // Packs the raw draft (not d) into byte 0, flags into byte 1 and selectivity into byte 2. The
    // top byte of the address word goes into byte 3, and ProbeTransposition returns it as check.
    slot->info = (static_cast<uint32_t>(draft) & 0xFF) | (static_cast<uint32_t>(flags) & 0xFF) << 8 |
                 (static_cast<uint32_t>(selectivity) & 0xFF) << 16 | (word & 0xFF000000u);
}

} // namespace

int PopCount(uint32_t word) {
    return __builtin_popcount(word);
}

int KeyImbalance(uint32_t a_hi, uint32_t a_lo, uint32_t b_hi, uint32_t b_lo) {
    // Counts the differing bits over both 64-bit keys and returns their distance from 32. For
    // example, 40 differing bits give 8, and exactly 32 gives 0.
    int ones = PopCount(a_hi ^ b_hi) + PopCount(a_lo ^ b_lo);
    return std::abs(ones - 32);
}

void AllocateTranspositionTable(int bits) {
    if (bits < 0 || bits > 31) FatalError("%s %d\n", "Invalid transposition table size in bits:", bits);
    // The count is a power of two, so count - 1 works as the index mask.
    uint32_t count = 1u << bits;
    hashing.transposition_table =
        static_cast<TranspositionSlot*>(CheckedAlloc(sizeof(TranspositionSlot) * count));
    // The contents are not significant until written; zeroing them keeps the sanitizers and valgrind quiet.
    std::memset(hashing.transposition_table, 0, sizeof(TranspositionSlot) * count);
    hashing.table_slot_count = count;
    hashing.table_mask = count - 1;
}

void ClearDrafts() {
    // The table and its size in locals: the slots' stores cannot change them, which the compiler cannot
    // tell of the members.
    TranspositionSlot* const table = hashing.transposition_table;
    const uint32_t count = hashing.table_slot_count;
    if (table == nullptr) return;
    // Zeroes only the draft byte, leaving lock, score and moves. A cleared slot holds draft 0, so
    // StoreSlot's d+4 < 0 test no longer holds off any store with a non-negative draft.
    for (uint32_t i = 0; i < count; ++i) table[i].info &= ~0xFFu;
}

void DrawHashCodes(int clear) {
    if (clear) ClearDrafts();
    uint32_t key_hi[KEY_COUNT], key_lo[KEY_COUNT];
    int accepted = 0;
    while (accepted < KEY_COUNT) {
        uint32_t hi = DrawKeyWord();
        uint32_t lo = DrawKeyWord();
        // A key is accepted only if its own bit count is within 9 of 32. It must also differ from
        // every accepted key, and from that key with its words swapped, in 22 to 42 bits. Draws
        // repeat until all 130 keys pass.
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
    // The key arrays are zeroed first, so cells outside the 8x8 area keep zero keys. Keys 2k and
    // 2k+1 go to black and white on the square of bit k, and keys 128 and 129 become the side
    // codes.
    std::memset(hashing.black_key_hi, 0, sizeof hashing.black_key_hi);
    std::memset(hashing.black_key_lo, 0, sizeof hashing.black_key_lo);
    std::memset(hashing.white_key_hi, 0, sizeof hashing.white_key_hi);
    std::memset(hashing.white_key_lo, 0, sizeof hashing.white_key_lo);
    for (int k = 0; k < 64; ++k) {
        const int square = bit_moves::SquareOfBit(k);
        hashing.black_key_hi[square] = key_hi[2 * k];
        hashing.black_key_lo[square] = key_lo[2 * k];
        hashing.white_key_hi[square] = key_hi[2 * k + 1];
        hashing.white_key_lo[square] = key_lo[2 * k + 1];
    }
    hashing.side_code_hi[SQ_BLACK] = key_hi[128];
    hashing.side_code_lo[SQ_BLACK] = key_lo[128];
    hashing.side_code_hi[SQ_WHITE] = key_hi[129];
    hashing.side_code_lo[SQ_WHITE] = key_lo[129];
    hashing.side_code_hi[SQ_EMPTY] = hashing.side_code_lo[SQ_EMPTY] = 0;
    // XORing the toggle into a hash swaps the side to move, because it is the XOR of the two side
    // codes.
    hashing.side_toggle_hi = hashing.side_code_hi[SQ_BLACK] ^ hashing.side_code_hi[SQ_WHITE];
    hashing.side_toggle_lo = hashing.side_code_lo[SQ_BLACK] ^ hashing.side_code_lo[SQ_WHITE];
    std::memset(hashing.colour_code_hi, 0, sizeof hashing.colour_code_hi);
    std::memset(hashing.colour_code_lo, 0, sizeof hashing.colour_code_lo);
    // A flip code switches a square's key between the two colours in one XOR. A colour code places
    // a disc and hands the move to the other side at once. Cells with zero keys get flip code 0
    // and a colour code equal to the toggle alone.
    for (int square = 0; square < 100; ++square) {
        hashing.flip_code_hi[square] = hashing.black_key_hi[square] ^ hashing.white_key_hi[square];
        hashing.flip_code_lo[square] = hashing.black_key_lo[square] ^ hashing.white_key_lo[square];
        hashing.colour_code_hi[SQ_BLACK][square] = hashing.black_key_hi[square] ^ hashing.side_toggle_hi;
        hashing.colour_code_lo[SQ_BLACK][square] = hashing.black_key_lo[square] ^ hashing.side_toggle_lo;
        hashing.colour_code_hi[SQ_WHITE][square] = hashing.white_key_hi[square] ^ hashing.side_toggle_hi;
        hashing.colour_code_lo[SQ_WHITE][square] = hashing.white_key_lo[square] ^ hashing.side_toggle_lo;
    }
    // Joins hi above lo into the 64-bit codes, indexed by bit number, that ApplyMove and
    // PrefetchChildSlots XOR over the turned discs.
    const auto both = [](uint32_t hi, uint32_t lo) { return static_cast<uint64_t>(hi) << 32 | lo; };
    for (int k = 0; k < 64; ++k) {
        const int square = bit_moves::SquareOfBit(k);
        hashing.flip_code_bits[k] = both(hashing.flip_code_hi[square], hashing.flip_code_lo[square]);
        for (int side : {SQ_BLACK, SQ_WHITE})
            hashing.colour_code_bits[side][k] =
                both(hashing.colour_code_hi[side][square], hashing.colour_code_lo[side][square]);
    }
    hashing.side_toggle_bits = both(hashing.side_toggle_hi, hashing.side_toggle_lo);
}

void ResizeTranspositionTable(int bits) {
    FreeTranspositionTable();
    AllocateTranspositionTable(bits);
    // New keys mean no stored lock can match a position any more, and the drafts are cleared along
    // with them.
    DrawHashCodes(CLEAR_DRAFTS);
}

void FreeTranspositionTable() {
    std::free(hashing.transposition_table);
    // Nulling the pointer and zeroing the mask and count makes ClearDrafts and PrefetchChildSlots
    // return early until a table is allocated.
    hashing.transposition_table = nullptr;
    hashing.table_mask = 0;
    hashing.table_slot_count = 0;
}

void ComputePositionHash(int side, const int* board_cells) {
    uint32_t hi = 0, lo = 0;
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            // Playing cells are 10 * row + column, so row 3, column 4 is square 34. Empty cells
            // add no key.
            int square = 10 * row + column;
            if (board_cells[square] == SQ_BLACK) {
                hi ^= hashing.black_key_hi[square];
                lo ^= hashing.black_key_lo[square];
            } else if (board_cells[square] == SQ_WHITE) {
                hi ^= hashing.white_key_hi[square];
                lo ^= hashing.white_key_lo[square];
            }
        }
    }
    // The side to move's code is mixed in last, so the same discs hash differently for each side.
    pos.hash_hi = hi ^ hashing.side_code_hi[side];
    pos.hash_lo = lo ^ hashing.side_code_lo[side];
}

void SetHashModifiers(uint32_t hi, uint32_t lo) {
    hashing.hash_modifier_hi = hi;
    hashing.hash_modifier_lo = lo;
}

void StoreTransposition(int reverse, int score, int move, int flags, int draft, int selectivity) {
    // Only the first move slot carries the move, and the other three are stored as 0.
    const int moves[4] = {move, 0, 0, 0};
    StoreSlot(reverse, BoardHash(), score, moves, flags, draft, selectivity);
}

void StoreTranspositionOf(int reverse, uint64_t hash, int score, int move, int flags, int draft,
                          int selectivity) {
    const int moves[4] = {move, 0, 0, 0};
    StoreSlot(reverse, hash, score, moves, flags, draft, selectivity);
}

void StoreTranspositionMoves(int reverse, int score, const int moves[4], int flags, int draft,
                             int selectivity) {
    StoreSlot(reverse, BoardHash(), score, moves, flags, draft, selectivity);
}

TableEntry ProbeTransposition(int reverse) {
    const TranspositionSlot* slot = FindTransposition(reverse, BoardHash());
    if (slot == nullptr) {
        // A miss returns the sentinel score, no move, draft 0 and an upper-bound flag.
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

void PrefetchChildSlots(int reverse, int side) {
    if (hashing.transposition_table == nullptr) return;
    const uint64_t own = pos.disc_bits[side];
    const uint64_t opp = pos.disc_bits[OpponentOf(side)];
    const uint64_t hash = BoardHash();
    for (uint64_t moves = bit_moves::LegalMoves(own, opp); moves != 0; moves &= moves - 1) {
        const int k = __builtin_ctzll(moves);
        const bit_moves::Flipped turned = move_kernels[k](own, opp);
        // Predicts each child's hash with the same change ApplyMove makes: the mover's colour code
        // at k and the flip codes of the turned discs. The slot fetched is therefore the one the
        // child will probe.
        PrefetchTransposition(reverse, hash ^ hashing.colour_code_bits[side][k] ^
                                           bit_hash::XorOfCodes(turned.discs, hashing.flip_code_bits));
    }
}
