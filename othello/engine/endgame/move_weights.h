// The weights by which the endgame orders its moves, in one place, each with what it weighs. All are in
// 1/128: of a move for the two square tables, which the bitboard solver's fastest-first order uses (Black's
// and White's alike), of a disc for the node search's penalty per reply. The square tables are indexed
// [odd][square], odd being 1 when the square's quadrant holds an odd number of empties, square the framed
// board's 10 * row + column; both are symmetric in the four quadrants.
#pragma once

// clang-format off
// What a legal reply on the square counts for when the solver weighs the replies a candidate move leaves
// the opponent (CountWeightedReplies): about one move each, corners and a few edge squares more.
inline constexpr int reply_weights[2][100] = {
    {   // even quadrant
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
        0, 247, 129, 128, 132, 132, 128, 129, 247, 0,
        0, 129, 129, 128, 128, 128, 128, 129, 129, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 132, 128, 128, 128, 128, 128, 128, 132, 0,
        0, 132, 128, 128, 128, 128, 128, 128, 132, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 129, 129, 128, 128, 128, 128, 129, 129, 0,
        0, 247, 129, 128, 132, 132, 128, 129, 247, 0,
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    },
    {   // odd quadrant
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
        0, 259, 128, 128, 127, 127, 128, 128, 259, 0,
        0, 128, 127, 128, 128, 128, 128, 127, 128, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 127, 128, 128, 128, 128, 128, 128, 127, 0,
        0, 127, 128, 128, 128, 128, 128, 128, 127, 0,
        0, 128, 128, 128, 128, 128, 128, 128, 128, 0,
        0, 128, 127, 128, 128, 128, 128, 127, 128, 0,
        0, 259, 128, 128, 127, 127, 128, 128, 259, 0,
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    },
};

// What a move's own square is worth in the fastest-first order, before the weighted replies it leaves are
// taken off: corners and edge squares in an odd quadrant most.
inline constexpr int fastest_first_weights[2][100] = {
    {   // even quadrant
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
        0,  24,  1,   0,  25,  25,   0,  1,  24, 0,
        0,   1,  0,   0,   0,   0,   0,  0,   1, 0,
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
        0,  25,  0,   0,   0,   0,   0,  0,  25, 0,
        0,  25,  0,   0,   0,   0,   0,  0,  25, 0,
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
        0,   1,  0,   0,   0,   0,   0,  0,   1, 0,
        0,  24,  1,   0,  25,  25,   0,  1,  24, 0,
        0,   0,  0,   0,   0,   0,   0,  0,   0, 0,
    },
    {   // odd quadrant
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
        0, 128,  86, 122, 125, 125, 122,  86, 128, 0,
        0,  86, 117, 128, 128, 128, 128, 117,  86, 0,
        0, 122, 128, 128, 128, 128, 128, 128, 122, 0,
        0, 125, 128, 128, 128, 128, 128, 128, 125, 0,
        0, 125, 128, 128, 128, 128, 128, 128, 125, 0,
        0, 122, 128, 128, 128, 128, 128, 128, 122, 0,
        0,  86, 117, 128, 128, 128, 128, 117,  86, 0,
        0, 128,  86, 122, 125, 125, 122,  86, 128, 0,
        0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    },
};
// clang-format on

// The node search's penalty per legal reply of the opponent to a promising move, in 1/128 disc, by the
// number of empty squares of the node whose move is scored (0 to 60). BuildEndgameOrderTables sets every
// count to ENDGAME_MOBILITY_WEIGHT.
constexpr int ENDGAME_MOBILITY_WEIGHT = 460;
constexpr int MOBILITY_WEIGHT_COUNTS = 61;
extern int endgame_mobility_weight[MOBILITY_WEIGHT_COUNTS];
