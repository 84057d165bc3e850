// Key drawing, the position hash and the transposition table's store and probe rules.
#include <gtest/gtest.h>

#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/tests/test_support.h"

namespace {

// Holds the two 32-bit words of one key together, so the bit-balance test can compare whole keys
// against each other.
struct Key {
    uint32_t hi, lo;
};

// Gathers 130 keys in a fixed order: black then white for each of the 64 playing squares, followed
// by the two side codes.
std::vector<Key> AllKeys() {
    std::vector<Key> keys;
    for (int k = 0; k < 64; ++k) {
        // Maps the index 0..63 onto the bordered 10x10 board: row k / 8 and column k % 8, each
        // shifted by one past the border. For example k = 0 gives 11 (a1), k = 9 gives 22, and k =
        // 63 gives 88.
        int square = 10 * (k / 8 + 1) + k % 8 + 1;
        keys.push_back({hashing.black_key_hi[square], hashing.black_key_lo[square]});
        keys.push_back({hashing.white_key_hi[square], hashing.white_key_lo[square]});
    }
    keys.push_back({hashing.side_code_hi[SQ_BLACK], hashing.side_code_lo[SQ_BLACK]});
    keys.push_back({hashing.side_code_hi[SQ_WHITE], hashing.side_code_lo[SQ_WHITE]});
    return keys;
}

// Builds one key word from two raw draws the way the hand-made candidate below expects: the first
// draw times 8 plus the second shifted down by two, with unsigned wraparound. For example r = 1
// and r2 = 12 give 8 + 3 = 11.
uint32_t KeyWord(uint32_t r, uint32_t r2) {
    return r * 8u + (r2 >> 2);
}

} // namespace

// The KeyImbalance cases fit the count of bits that differ between (a, b) and (c, d), measured as
// a distance from 32. In the last case the words differ in 32 + 8 = 40 bits, which is 8 above 32.
TEST(HashKeysTest, PopCountAndImbalance) {
    EXPECT_EQ(PopCount(0), 0);
    EXPECT_EQ(PopCount(0xFFFFFFFFu), 32);
    EXPECT_EQ(PopCount(0x80000001u), 2);
    EXPECT_EQ(KeyImbalance(0, 0, 0, 0), 32);
    EXPECT_EQ(KeyImbalance(0xFFFFFFFFu, 0, 0, 0), 0);
    EXPECT_EQ(KeyImbalance(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0), 32);
    EXPECT_EQ(KeyImbalance(0xFFFF0000u, 0x000000FFu, 0x0000FFFFu, 0), 8);
}

TEST(HashKeysTest, FirstKeyComesFromTheFirstFourDraws) {
    // Reproduce the drawing of the first accepted key by hand: after SeedRandom (0), draws 1-4 form the
    // first candidate; when it is balanced enough it becomes a1's black key.
    SeedRandom(0);
    // Takes the first four raw values of the stream, exactly as DrawHashCodes would see them after
    // the same seed.
    uint32_t r[4];
    for (uint32_t& x : r) x = static_cast<uint32_t>(NextRandom());
    uint32_t hi = KeyWord(r[0], r[1]), lo = KeyWord(r[2], r[3]);
    // Reseeds so that DrawHashCodes consumes the same four draws that were just taken by hand.
    SeedRandom(0);
    DrawHashCodes(DraftClearing::KEEP_DRAFTS);
    // Compared with 0, 0, the imbalance is the distance of the candidate's set-bit count from 32.
    // A limit of 9 matches the 23 to 41 range that the next test checks on every key.
    if (KeyImbalance(hi, lo, 0, 0) <= 9) {
        EXPECT_EQ(hashing.black_key_hi[11], hi);
        EXPECT_EQ(hashing.black_key_lo[11], lo);
    } else {
        // A rejected candidate means a1's key comes from later draws, so its high word is expected
        // to differ.
        EXPECT_NE(hashing.black_key_hi[11], hi);
    }
}

// For each of several seeds, every key must have 23 to 41 set bits. Every pair of keys must differ
// in 22 to 42 bits, both word for word and with one key's words swapped. The unused border cells
// must hold zero keys.
TEST(HashKeysTest, BitBalanceLimitsHoldForEverySeed) {
    for (uint32_t seed : {0u, 1u, 2u, 3u, 1000u, 0xCAFEBABEu}) {
        SeedRandom(seed);
        DrawHashCodes(DraftClearing::KEEP_DRAFTS);
        std::vector<Key> keys = AllKeys();
        // 64 squares times 2 colours, plus 2 side codes, gives 130.
        ASSERT_EQ(keys.size(), 130u);
        for (size_t i = 0; i < keys.size(); ++i) {
            int ones = PopCount(keys[i].hi) + PopCount(keys[i].lo);
            EXPECT_GE(ones, 23);
            EXPECT_LE(ones, 41);
            // Each unordered pair is checked once because j < i. ASSERT stops at the first bad
            // pair and prints both indices.
            for (size_t j = 0; j < i; ++j) {
                int d = PopCount(keys[i].hi ^ keys[j].hi) + PopCount(keys[i].lo ^ keys[j].lo);
                // Compares the high word of one key with the low word of the other, and the
                // reverse, so keys also stay apart when their words are read in swapped roles.
                int e = PopCount(keys[i].hi ^ keys[j].lo) + PopCount(keys[i].lo ^ keys[j].hi);
                ASSERT_GE(d, 22) << i << " " << j;
                ASSERT_LE(d, 42) << i << " " << j;
                ASSERT_GE(e, 22) << i << " " << j;
                ASSERT_LE(e, 42) << i << " " << j;
            }
        }
        for (int s = 0; s < 100; ++s) {
            // A cell is a playing square only when both its tens digit and its units digit are in
            // 1..8. Every other index of the 100-cell arrays is border.
            bool playing = s / 10 >= 1 && s / 10 <= 8 && s % 10 >= 1 && s % 10 <= 8;
            if (playing) continue;
            // The OR is zero only when all four words are zero.
            EXPECT_EQ(hashing.black_key_hi[s] | hashing.black_key_lo[s] | hashing.white_key_hi[s] |
                          hashing.white_key_lo[s],
                      0u)
                << s;
            EXPECT_EQ(hashing.flip_code_hi[s] | hashing.flip_code_lo[s], 0u);
        }
    }
}

// By XOR algebra, XORing flip_code changes a disc's colour in the hash in one step. XORing a
// colour_code adds that disc and also flips the side to move.
TEST(HashKeysTest, DerivedCodes) {
    test_support::DrawTestKeys(5);
    EXPECT_EQ(hashing.side_toggle_hi, hashing.side_code_hi[0] ^ hashing.side_code_hi[2]);
    EXPECT_EQ(hashing.side_toggle_lo, hashing.side_code_lo[0] ^ hashing.side_code_lo[2]);
    // Samples the four corners and one centre square.
    for (int s : {11, 18, 44, 81, 88}) {
        EXPECT_EQ(hashing.flip_code_hi[s], hashing.black_key_hi[s] ^ hashing.white_key_hi[s]);
        EXPECT_EQ(hashing.flip_code_lo[s], hashing.black_key_lo[s] ^ hashing.white_key_lo[s]);
        EXPECT_EQ(hashing.colour_code_hi[SQ_BLACK][s], hashing.black_key_hi[s] ^ hashing.side_toggle_hi);
        EXPECT_EQ(hashing.colour_code_lo[SQ_WHITE][s], hashing.white_key_lo[s] ^ hashing.side_toggle_lo);
    }
}

// Drawing twice from the same seed must give identical keys, and continuing the stream without
// reseeding must give different ones.
TEST(HashKeysTest, SameSeedSameKeysNewDrawsNewKeys) {
    test_support::DrawTestKeys(11);
    uint32_t a = hashing.black_key_hi[55];
    DrawHashCodes(DraftClearing::KEEP_DRAFTS); // the generator has moved on
    uint32_t b = hashing.black_key_hi[55];
    test_support::DrawTestKeys(11);
    EXPECT_EQ(hashing.black_key_hi[55], a);
    EXPECT_NE(a, b);
}

// The start hash built by hand is the black side code XORed with the keys of the four centre
// discs: white on d4 and e5, black on e4 and d5.
TEST(HashPositionHashTest, FromScratchAndSideToggle) {
    test_support::DrawTestKeys();
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    uint32_t hi = hashing.side_code_hi[SQ_BLACK] ^ hashing.white_key_hi[44] ^ hashing.black_key_hi[45] ^
                  hashing.black_key_hi[54] ^ hashing.white_key_hi[55];
    uint32_t lo = hashing.side_code_lo[SQ_BLACK] ^ hashing.white_key_lo[44] ^ hashing.black_key_lo[45] ^
                  hashing.black_key_lo[54] ^ hashing.white_key_lo[55];
    EXPECT_EQ(pos.hash_hi, hi);
    EXPECT_EQ(pos.hash_lo, lo);
    pos.hash_hi ^= hashing.side_toggle_hi;
    pos.hash_lo ^= hashing.side_toggle_lo;
    uint32_t toggled_hi = pos.hash_hi, toggled_lo = pos.hash_lo;
    // ComputePositionHash writes into pos.hash_hi and pos.hash_lo, so recomputing for White must
    // reproduce the toggled words exactly.
    ComputePositionHash(SQ_WHITE, pos.board);
    EXPECT_EQ(pos.hash_hi, toggled_hi);
    EXPECT_EQ(pos.hash_lo, toggled_lo);
}

// Along a random line of moves, the hash updated by ApplyMove must match a from-scratch hash after
// every ply. Undoing the whole line must restore the start hash.
TEST(HashPositionHashTest, IncrementalEqualsFromScratchAlongALine) {
    test_support::DrawTestKeys(3);
    test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
    uint32_t start_hi = pos.hash_hi, start_lo = pos.hash_lo;
    // Reseeds after the keys are drawn, so the line of moves is reproducible without changing the
    // keys.
    SeedRandom(1234);
    std::vector<std::pair<int, int>> made;
    int side = SQ_BLACK;
    for (int ply = 0; ply < 60; ++ply) {
        ListLegalMoves(side);
        // Move lists are kept per depth, indexed by how many discs have been placed.
        int count = pos.ply_move_count[pos.placed_count];
        if (count == 0) break; // stop at the first pass: this test is about hashed moves
        // The remainder picks an index from 0 to count - 1 among the listed moves.
        int move = pos.ply_moves[pos.placed_count][NextRandom() % count];
        ApplyMove(side, move, HashUpdate::HASH_UPDATED);
        made.push_back({side, move});
        uint32_t hi = pos.hash_hi, lo = pos.hash_lo;
        // After a move the hash describes the opponent to move, so the recomputation uses
        // OpponentOf(side).
        ComputePositionHash(OpponentOf(side), pos.board);
        ASSERT_EQ(pos.hash_hi, hi);
        ASSERT_EQ(pos.hash_lo, lo);
        side = OpponentOf(side);
    }
    // The i-- > 0 form walks from the last move to index 0 without unsigned wraparound. It undoes
    // the moves in reverse order, last made first.
    for (size_t i = made.size(); i-- > 0;) RetractMove(made[i].first, made[i].second);
    EXPECT_EQ(pos.hash_hi, start_hi);
    EXPECT_EQ(pos.hash_lo, start_lo);
}

// Gives each table test a fresh 16-slot table with cleared drafts and zero modifiers, and resets
// the modifiers again on teardown.
class HashTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreeTranspositionTable(); // the table an earlier suite left
        // 4 bits give 16 slots and mask 15. In these tests the midgame slot is therefore the low
        // four bits of the high word, so 0xAB000003 lands in slot 3.
        AllocateTranspositionTable(4);
        ClearDrafts();
        // With zero modifiers, addresses and locks are the raw words that At sets.
        SetHashModifiers(0, 0);
    }
    void TearDown() override {
        SetHashModifiers(0, 0);
        FreeTranspositionTable();
    }
    // Positions are given by their two hash words directly.
    static void At(uint32_t hi, uint32_t lo) {
        // Only the hash words change, not the board; store and probe here read nothing else of the
        // position.
        pos.hash_hi = hi;
        pos.hash_lo = lo;
    }
};

// n bits give 2^n slots and mask 2^n - 1, so 4 gives 16 and 15, and 6 gives 64 and 63.
TEST_F(HashTest, AllocationSetsTheSizes) {
    EXPECT_NE(hashing.transposition_table, nullptr);
    EXPECT_EQ(hashing.table_slot_count, 16u);
    EXPECT_EQ(hashing.table_mask, 15u);
    ResizeTranspositionTable(6);
    EXPECT_EQ(hashing.table_slot_count, 64u);
    EXPECT_EQ(hashing.table_mask, 63u);
}

// The table tests treat draft 0 as "not found"; the remaining fields pin the exact sentinel values
// a miss returns.
TEST_F(HashTest, MissReportsTheSentinel) {
    At(0x12345678u, 0x9ABCDEF0u);
    TableEntry miss = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    EXPECT_EQ(miss.draft, 0);
    EXPECT_EQ(miss.flags, 2);
    EXPECT_EQ(miss.selectivity, 0);
    EXPECT_EQ(miss.score, 12345678);
    EXPECT_EQ(miss.moves[0], NO_TABLE_MOVE);
    EXPECT_EQ(miss.moves[0], 44);
    EXPECT_EQ(miss.moves[1], 0);
    EXPECT_EQ(miss.moves[2], 0);
    EXPECT_EQ(miss.moves[3], 0);
}

// In info, byte 0 holds the draft (9), byte 1 the flags, byte 2 the selectivity (1), and the top
// byte keeps the top byte of the high word as a check. The lock keeps the whole low word.
TEST_F(HashTest, StoreThenProbeUnpacksTheSlot) {
    At(0xAB000003u, 0x11111111u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, -640, 37, TT_LOWER | TT_MIDGAME, 9, 1);
    const TranspositionSlot& slot = hashing.transposition_table[3];
    EXPECT_EQ(slot.lock, 0x11111111u);
    EXPECT_EQ(slot.info, 9u | (9u << 8) | (1u << 16) | 0xAB000000u);
    TableEntry entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    // The check is kept in place as 0xAB000000, not shifted down.
    EXPECT_EQ(entry.check, 0xAB000000u);
    EXPECT_EQ(entry.lock, 0x11111111u);
    EXPECT_EQ(entry.score, -640);
    EXPECT_EQ(entry.moves[0], 37);
    // A single-move store leaves the other move entries at 0.
    EXPECT_EQ(entry.moves[1], 0);
    EXPECT_EQ(entry.draft, 9);
    EXPECT_EQ(entry.flags, TT_LOWER | TT_MIDGAME);
    EXPECT_EQ(entry.selectivity, 1);

    const int moves[4] = {11, 88, 18, 81};
    // Same position, new draft 12: under the same-position rule 12 + 2 is not below 9, so the slot
    // is overwritten with all four moves.
    StoreTranspositionMoves(TableSlots::MIDGAME_SLOTS, 29010, moves, TT_EXACT | TT_ENDGAME, 12, 0);
    entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    EXPECT_EQ(entry.score, 29010);
    EXPECT_EQ(entry.moves[0], 11);
    EXPECT_EQ(entry.moves[1], 88);
    EXPECT_EQ(entry.moves[2], 18);
    EXPECT_EQ(entry.moves[3], 81);
    EXPECT_EQ(entry.draft, 12);
}

// A hit needs both the lock and the check byte to match: only the top byte differs here (0xCD
// against 0xAB), so the probe misses.
TEST_F(HashTest, TheCheckByteMustMatchToo) {
    At(0xAB000003u, 0x11111111u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 5, 37, TT_EXACT, 4, 0);
    At(0xCD000003u, 0x11111111u); // same slot, same lock, other top byte
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
}

// A bucket is the addressed slot i and its partner i ^ 1. Both store and probe look at both slots.
TEST_F(HashTest, SecondSlotOfTheBucketIsFound) {
    At(0x00000006u, 0xAAAAAAAAu);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 1, 33, TT_EXACT, 10, 0);
    At(0x00000007u, 0xBBBBBBBBu); // bucket {7, 6}: slot 7 differs, 6 is taken with a deep draft
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 2, 34, TT_EXACT, 3, 0);
    EXPECT_EQ(hashing.transposition_table[7].lock, 0xBBBBBBBBu);
    // Both positions have a zero top byte, so only the lock tells them apart, and the probe finds
    // it in the partner slot 7.
    At(0x00000006u, 0xBBBBBBBBu); // address 6 with 7's lock and check byte: found in slot 7
    TableEntry entry = ProbeTransposition(TableSlots::MIDGAME_SLOTS);
    EXPECT_EQ(entry.moves[0], 34);
}

// For the same position, a store is refused when draft + 2 is below the stored draft. TT_EXACT
// first raises the compared draft by 2.
TEST_F(HashTest, SamePositionReplacementByDraft) {
    At(0x00000002u, 0x5555u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 10, 33, TT_LOWER, 6, 0);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 20, 34, TT_LOWER, 3, 0); // 3 + 2 < 6: refused
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 10);
    // Rewrites only the draft byte of the slot to test the boundary: 3 + 2 = 5 is not below 5.
    hashing.transposition_table[2].info = (hashing.transposition_table[2].info & ~0xFFu) | 5;
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 30, 35, TT_LOWER, 3, 0); // 3 + 2 < 5 fails: accepted
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 30);
    // The stored draft is the draft that was passed in, not the one raised for comparison.
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 3);

    // With TT_EXACT a draft 3 store is refused only above draft 7.
    hashing.transposition_table[2].info = (hashing.transposition_table[2].info & ~0xFFu) | 8;
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 40, 36, TT_EXACT, 3, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 30);
    hashing.transposition_table[2].info = (hashing.transposition_table[2].info & ~0xFFu) | 7;
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 50, 36, TT_EXACT, 3, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 50);
}

// A new position takes the bucket slot with the smaller draft. On equal drafts it takes the
// addressed slot i first.
TEST_F(HashTest, NewPositionReplacesTheShallowerSlotFirstOnATie) {
    At(0x00000004u, 0x1u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 1, 33, TT_UPPER, 5, 0);
    At(0x00000005u, 0x2u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 2, 34, TT_UPPER, 2, 0);
    // A third position in bucket {4, 5}: slot 5 has the smaller draft.
    At(0x00000004u, 0x3u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 3, 35, TT_UPPER, 1, 0);
    EXPECT_EQ(hashing.transposition_table[5].lock, 0x3u);
    EXPECT_EQ(hashing.transposition_table[4].lock, 0x1u);
    // Equal drafts: the first slot i (here i = 5 from address 5).
    hashing.transposition_table[4].info = (hashing.transposition_table[4].info & ~0xFFu) | 1;
    At(0x00000005u, 0x4u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 4, 36, TT_UPPER, 1, 0);
    EXPECT_EQ(hashing.transposition_table[5].lock, 0x4u);
    EXPECT_EQ(hashing.transposition_table[4].lock, 0x1u);
}

// A new position's store into the chosen slot is refused when draft + 4 is below that slot's
// draft. A refused store leaves the probe at a miss.
TEST_F(HashTest, NewPositionRefusedOverDeepOtherPositions) {
    At(0x00000008u, 0x1u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 1, 33, TT_UPPER, 20, 0);
    At(0x00000009u, 0x2u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 2, 34, TT_UPPER, 10, 0);
    // Chosen slot is 9 (draft 10). draft 5: 5 + 4 < 10, refused; draft 6: accepted.
    At(0x00000008u, 0x3u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 3, 35, TT_UPPER, 5, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 3, 35, TT_UPPER, 6, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 6);
    EXPECT_EQ(hashing.transposition_table[9].lock, 0x3u);
    // Exact adds two. Slot 9 (now the chosen slot of bucket {9, 8}) is given draft 10.
    hashing.transposition_table[9].info = (hashing.transposition_table[9].info & ~0xFFu) | 10;
    At(0x00000009u, 0x4u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 4, 36, TT_UPPER, 5, 0); // 5 + 4 < 10: refused
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 4, 36, TT_EXACT, 3, 0); // d = 5: 5 + 4 < 10, refused
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 4, 36, TT_EXACT, 4, 0); // d = 6: accepted
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).moves[0], 36);
    // As with the same-position rule, the slot records 4, not the raised 6.
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 4);
}

// ENDGAME_SLOTS swaps the roles of the words. It addresses by the low word (slot 5), locks with
// the high word, and takes the check byte from the low word's top byte. So the two kinds never see
// each other's entries.
TEST_F(HashTest, ReverseAddressesByTheOtherWord) {
    At(0x01000002u, 0x02000005u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 7, 33, TT_EXACT, 4, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 4);
    EXPECT_EQ(ProbeTransposition(TableSlots::ENDGAME_SLOTS).draft, 0);
    StoreTransposition(TableSlots::ENDGAME_SLOTS, 8, 34, TT_EXACT | TT_ENDGAME, 6, 0);
    EXPECT_EQ(hashing.transposition_table[5].lock, 0x01000002u);
    EXPECT_EQ(hashing.transposition_table[5].info >> 24, 0x02u);
    EXPECT_EQ(ProbeTransposition(TableSlots::ENDGAME_SLOTS).score, 8);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 7);
}

// The modifiers are XORed into both words before addressing and locking. Here 1 ^ 2 = 3 gives slot
// 3, and 0x77 ^ 0x100 gives the lock 0x177. The slot-1 entry reappears once the modifiers are zero
// again.
TEST_F(HashTest, ModifiersAreXoredIntoStoreAndProbe) {
    At(0x00000001u, 0x77u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 7, 33, TT_EXACT, 4, 0);
    SetHashModifiers(0x00000002u, 0x100u);
    EXPECT_EQ(hashing.hash_modifier_hi, 2u);
    EXPECT_EQ(hashing.hash_modifier_lo, 0x100u);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 9, 34, TT_EXACT, 4, 0);
    EXPECT_EQ(hashing.transposition_table[3].lock, 0x177u);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 9);
    SetHashModifiers(0, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).score, 7);
}

// ClearDrafts zeros only the draft bytes, leaving locks in place, yet every probe then misses.
// DrawHashCodes with CLEAR_DRAFTS zeros the draft byte of every slot as well.
TEST_F(HashTest, ClearingDraftsHidesEverything) {
    At(0x00000001u, 0x77u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 7, 33, TT_EXACT, 4, 0);
    ClearDrafts();
    EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0);
    EXPECT_EQ(hashing.transposition_table[1].lock, 0x77u);
    StoreTransposition(TableSlots::MIDGAME_SLOTS, 7, 33, TT_EXACT, 4, 0);
    test_support::DrawTestKeys();
    DrawHashCodes(DraftClearing::CLEAR_DRAFTS);
    for (uint32_t i = 0; i < hashing.table_slot_count; ++i)
        EXPECT_EQ(hashing.transposition_table[i].info & 0xFF, 0u);
}

// Both sizes are rejected fatally, with the bad value in the message.
TEST(HashTableSizeTest, BitsOutsideTheWordAreFatal) {
    EXPECT_FATAL(AllocateTranspositionTable(40), "Invalid transposition table size in bits: 40");
    EXPECT_FATAL(AllocateTranspositionTable(-1), "Invalid transposition table size in bits: -1");
}
