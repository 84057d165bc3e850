// The hash change of a set of turned discs against the engine's hashed moves: along random games, the
// change that ApplyMove makes to the position hash equals the square's colour code XOR the flip codes
// of the turned discs, taken as a set.
#include "othello/engine/core/bit_hash.h"

#include <gtest/gtest.h>

#include <random>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"

namespace {

// The hi word goes in the top half, the layout of BoardHash and of the expected change below.
uint64_t Joined(uint32_t hi, uint32_t lo) {
    return static_cast<uint64_t>(hi) << 32 | lo;
}

// The engine's colour's discs as a set.
uint64_t DiscsOf(int colour) {
    // Bit k stands for the engine square SquareOfBit(k), so these sets line up with the flip codes
    // indexed by bit.
    uint64_t discs = 0;
    for (int k = 0; k < 64; ++k)
        if (pos.board[bit_moves::SquareOfBit(k)] == colour) discs |= bit_moves::Bit(k);
    return discs;
}

TEST(BitHashTest, TurnedDiscsChangeTheHashAsTheHashedMovesDo) {
    SeedRandom(7);
    DrawHashCodes(DraftClearing::KEEP_DRAFTS);
    // The flip codes rearranged by bit index: the table that XorOfCodes reads with the set of
    // turned discs.
    uint64_t flip_codes[64];
    for (int k = 0; k < 64; ++k) {
        const int square = bit_moves::SquareOfBit(k);
        flip_codes[k] = Joined(hashing.flip_code_hi[square], hashing.flip_code_lo[square]);
    }
    std::mt19937 rng(64);
    int moves_made = 0;
    for (int game = 0; game < 30; ++game) {
        ASSERT_EQ(LoadBoardText("---------------------------OX------XO---------------------------"), 1);
        ResetUndoStack();
        int side = SQ_BLACK;
        ComputePositionHash(side, pos.board);
        // A game ends after two passes in a row or when all 60 squares are filled. A pass XORs in
        // only the side toggle, which keeps the hash equal to the board's.
        for (int passes = 0; passes < 2 && pos.placed_count < 60;) {
            const uint64_t own = DiscsOf(side), opp = DiscsOf(OpponentOf(side));
            uint64_t moves = bit_moves::LegalMoves(own, opp);
            if (moves == 0) {
                ++passes;
                pos.hash_hi ^= hashing.side_toggle_hi;
                pos.hash_lo ^= hashing.side_toggle_lo;
            } else {
                passes = 0;
                // Clearing the lowest bit pick times leaves the chosen move lowest: moves at bits
                // 3, 9 and 20 with pick 1 give bit 9.
                for (int pick = static_cast<int>(rng() % bit_moves::CountBits(moves)); pick > 0; --pick)
                    moves &= moves - 1;
                const int k = __builtin_ctzll(moves);
                const int square = bit_moves::SquareOfBit(k);
                const uint64_t before = Joined(pos.hash_hi, pos.hash_lo);
                ASSERT_GT(ApplyMove(side, square, HashUpdate::HASH_UPDATED), 0);
                // The mover's discs that were the opponent's before the move are exactly the
                // turned ones, since the placed square was empty.
                const uint64_t turned = DiscsOf(side) & opp;
                const uint64_t expected =
                    Joined(hashing.colour_code_hi[side][square], hashing.colour_code_lo[side][square]) ^
                    bit_hash::XorOfCodes(turned, flip_codes);
                ASSERT_EQ(Joined(pos.hash_hi, pos.hash_lo) ^ before, expected)
                    << "game " << game << " move " << square;
                ++moves_made;
            }
            side = OpponentOf(side);
        }
    }
    // At most 30 x 60 = 1800 moves are made; the bound shows that the games really ran.
    EXPECT_GT(moves_made, 1500);
}

} // namespace
