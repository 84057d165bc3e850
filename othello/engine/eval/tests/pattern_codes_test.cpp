// The move-by-move pattern codes against the evaluation that reads the board: along random games the
// codes kept by ApplyMove equal those computed afresh and the digits the board holds, and the evaluation from
// them equals EvaluatePosition for both sides at every ply, under a file of random tables with listed,
// blended and shared stages.
#include "othello/engine/eval/pattern_codes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "othello/engine/core/bit_moves.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/eval/tests/random_stages_fixture.h"

namespace {

using bit_moves::Bit;

class PatternCodesTest : public RandomStagesTest {};

// Loads black's and white's discs into the engine's board.
void LoadDiscs(uint64_t black, uint64_t white) {
    std::string text(64, '-');
    for (int k = 0; k < 64; ++k) text[k] = (black & Bit(k)) ? 'X' : (white & Bit(k)) ? 'O' : '-';
    ASSERT_EQ(LoadBoardText(text.c_str()), 1);
}

// The code of instance i read from the board, one digit at a time.
int BoardCode(int i) {
    int code = 0;
    for (int d = 0; d < PATTERN_INSTANCES[i].length; ++d)
        code += pos.board[PATTERN_INSTANCES[i].squares[d]] * powers_of_three[d];
    return code;
}

TEST_F(PatternCodesTest, CodesKeptMoveByMoveEqualTheBoardAndTheEvaluation) {
    std::mt19937 rng(46);
    for (int game = 0; game < 40; ++game) {
        uint64_t black = Bit(28) | Bit(35), white = Bit(27) | Bit(36);
        int side = SQ_BLACK;
        pattern_codes::Codes codes = pattern_codes::FromDiscs(black, white);
        for (int quiet = 0; quiet < 2;) {
            LoadDiscs(black, white);
            const pattern_codes::Codes fresh = pattern_codes::FromDiscs(black, white);
            for (int i = 0; i < PATTERN_INSTANCE_COUNT; ++i) {
                ASSERT_EQ(codes.code[i], fresh.code[i]) << "instance " << i;
                ASSERT_EQ(codes.code[i], BoardCode(i)) << "instance " << i;
            }
            const int stage = pattern_weights.stage_map[pos.placed_count];
            for (int s : {SQ_BLACK, SQ_WHITE}) {
                const int expected = EvaluatePosition(s); // prepares the stage
                ASSERT_EQ(
                    pattern_codes::Evaluate(pattern_weights.stage_weights[stage], codes, s, pos.placed_count),
                    expected)
                    << "game " << game << " placed " << pos.placed_count << " side " << s;
            }
            uint64_t& own = side == SQ_BLACK ? black : white;
            uint64_t& opp = side == SQ_BLACK ? white : black;
            uint64_t moves = bit_moves::LegalMoves(own, opp);
            if (moves == 0) {
                ++quiet;
            } else {
                quiet = 0;
                for (int pick = static_cast<int>(rng() % bit_moves::CountBits(moves)); pick > 0; --pick)
                    moves &= moves - 1;
                const int k = __builtin_ctzll(moves);
                const bit_moves::Flipped flipped = move_kernels[k](own, opp);
                own |= flipped.discs | Bit(k);
                opp &= ~flipped.discs;
                pattern_codes::ApplyMove(&codes, side, k, flipped.discs);
            }
            side = OpponentOf(side);
            // A wiped-out colour is EvaluatePosition's own case, before the codes.
            if (black == 0 || white == 0) break;
        }
    }
}

} // namespace
