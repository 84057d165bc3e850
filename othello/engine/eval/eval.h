// The static evaluation: for each of 46 pattern instances on the board, one coefficient of the current
// stage's table at the base-3 code of the instance's squares, plus a constant. The instances are listed
// once, as square names in digit order, and parsed at compile time; the evaluation is unrolled from
// that list by templates, so the 92 index computations (Black and White) are never typed by hand.
#pragma once

#include "othello/engine/core/board.h"

constexpr int PATTERN_INSTANCE_COUNT = 46;
constexpr int MAX_PATTERN_SQUARES = 10;

// One instance: its table and its squares in digit order (digit 0, the least significant, first).
struct PatternInstance {
    int table;
    int length;
    int squares[MAX_PATTERN_SQUARES];
};

namespace pattern_list {

// Parses "a1 b2 c3" into Board squares (10 * row + column); a malformed text gives table -1, which the
// static checks beside the evaluation refuse.
constexpr PatternInstance Parse(int table, const char* text) {
    PatternInstance instance{table, 0, {}};
    for (int i = 0; text[i] != 0;) {
        if (text[i] == ' ') {
            i++;
            continue;
        }
        char column = text[i], row = text[i + 1];
        if (column < 'a' || column > 'h' || row < '1' || row > '8' || instance.length == MAX_PATTERN_SQUARES)
            return PatternInstance{-1, 0, {}};
        instance.squares[instance.length++] = SquareOf(row - '0', column - 'a' + 1);
        i += 2;
    }
    return instance;
}

} // namespace pattern_list

// The 46 instances by table. Within a table every instance is the image of the first under a board
// symmetry, with its digits in the matching order.
constexpr PatternInstance PATTERN_INSTANCES[PATTERN_INSTANCE_COUNT] = {
    // 0: edge with its two X-squares; digits 0 and 7 are the corners, 8 and 9 the X-squares.
    pattern_list::Parse(0, "a1 a2 a3 a4 a5 a6 a7 a8 b2 b7"),
    pattern_list::Parse(0, "h1 h2 h3 h4 h5 h6 h7 h8 g2 g7"),
    pattern_list::Parse(0, "a1 b1 c1 d1 e1 f1 g1 h1 b2 g2"),
    pattern_list::Parse(0, "a8 b8 c8 d8 e8 f8 g8 h8 b7 g7"),
    // 1: second line.
    pattern_list::Parse(1, "b1 b2 b3 b4 b5 b6 b7 b8"),
    pattern_list::Parse(1, "g1 g2 g3 g4 g5 g6 g7 g8"),
    pattern_list::Parse(1, "a2 b2 c2 d2 e2 f2 g2 h2"),
    pattern_list::Parse(1, "a7 b7 c7 d7 e7 f7 g7 h7"),
    // 2: third line.
    pattern_list::Parse(2, "c1 c2 c3 c4 c5 c6 c7 c8"),
    pattern_list::Parse(2, "f1 f2 f3 f4 f5 f6 f7 f8"),
    pattern_list::Parse(2, "a3 b3 c3 d3 e3 f3 g3 h3"),
    pattern_list::Parse(2, "a6 b6 c6 d6 e6 f6 g6 h6"),
    // 3: fourth line.
    pattern_list::Parse(3, "d1 d2 d3 d4 d5 d6 d7 d8"),
    pattern_list::Parse(3, "e1 e2 e3 e4 e5 e6 e7 e8"),
    pattern_list::Parse(3, "a4 b4 c4 d4 e4 f4 g4 h4"),
    pattern_list::Parse(3, "a5 b5 c5 d5 e5 f5 g5 h5"),
    // 4: 8-square diagonals.
    pattern_list::Parse(4, "a1 b2 c3 d4 e5 f6 g7 h8"),
    pattern_list::Parse(4, "h1 g2 f3 e4 d5 c6 b7 a8"),
    // 5: 7-square diagonals.
    pattern_list::Parse(5, "b1 c2 d3 e4 f5 g6 h7"),
    pattern_list::Parse(5, "a2 b3 c4 d5 e6 f7 g8"),
    pattern_list::Parse(5, "g1 f2 e3 d4 c5 b6 a7"),
    pattern_list::Parse(5, "h2 g3 f4 e5 d6 c7 b8"),
    // 6: 6-square diagonals.
    pattern_list::Parse(6, "c1 d2 e3 f4 g5 h6"),
    pattern_list::Parse(6, "a3 b4 c5 d6 e7 f8"),
    pattern_list::Parse(6, "f1 e2 d3 c4 b5 a6"),
    pattern_list::Parse(6, "h3 g4 f5 e6 d7 c8"),
    // 7: 5-square diagonals.
    pattern_list::Parse(7, "d1 e2 f3 g4 h5"),
    pattern_list::Parse(7, "a4 b5 c6 d7 e8"),
    pattern_list::Parse(7, "e1 d2 c3 b4 a5"),
    pattern_list::Parse(7, "h4 g5 f6 e7 d8"),
    // 8: 4-square diagonals.
    pattern_list::Parse(8, "e1 f2 g3 h4"),
    pattern_list::Parse(8, "a5 b6 c7 d8"),
    pattern_list::Parse(8, "d1 c2 b3 a4"),
    pattern_list::Parse(8, "h5 g6 f7 e8"),
    // 9: 3x3 corners; digit 3r + c lies r lines and c columns from the corner.
    pattern_list::Parse(9, "a1 b1 c1 a2 b2 c2 a3 b3 c3"),
    pattern_list::Parse(9, "a8 b8 c8 a7 b7 c7 a6 b6 c6"),
    pattern_list::Parse(9, "h1 g1 f1 h2 g2 f2 h3 g3 f3"),
    pattern_list::Parse(9, "h8 g8 f8 h7 g7 f7 h6 g6 f6"),
    // 10: 2x5 corners; digits 0-4 along the edge from the corner, 5-9 along the next line in.
    pattern_list::Parse(10, "a1 b1 c1 d1 e1 a2 b2 c2 d2 e2"),
    pattern_list::Parse(10, "a8 b8 c8 d8 e8 a7 b7 c7 d7 e7"),
    pattern_list::Parse(10, "h1 g1 f1 e1 d1 h2 g2 f2 e2 d2"),
    pattern_list::Parse(10, "h8 g8 f8 e8 d8 h7 g7 f7 e7 d7"),
    pattern_list::Parse(10, "a1 a2 a3 a4 a5 b1 b2 b3 b4 b5"),
    pattern_list::Parse(10, "h1 h2 h3 h4 h5 g1 g2 g3 g4 g5"),
    pattern_list::Parse(10, "a8 a7 a6 a5 a4 b8 b7 b6 b5 b4"),
    pattern_list::Parse(10, "h8 h7 h6 h5 h4 g8 g7 g6 g5 g4"),
};

// The first instance of a table (its squares name the table's digits).
constexpr const PatternInstance& FirstInstanceOf(int table) {
    int i = 0;
    while (PATTERN_INSTANCES[i].table != table) i++;
    return PATTERN_INSTANCES[i];
}

// The number of instances that contain a square.
constexpr int SquareCoverage(int square) {
    int count = 0;
    for (const PatternInstance& instance : PATTERN_INSTANCES)
        for (int k = 0; k < instance.length; k++) count += instance.squares[k] == square;
    return count;
}

// The number of instances of a table.
constexpr int InstancesOfTable(int table) {
    int count = 0;
    for (const PatternInstance& instance : PATTERN_INSTANCES) count += instance.table == table;
    return count;
}

// The value of the current board for side (SQ_BLACK, or any other value for White) in 1/128 disc,
// from the coefficient set of the current stage, which it prepares when needed. A colour without discs
// scores +-WIPEOUT_SCORE. The sum is reduced to a signed 16-bit value.
int EvaluatePosition(int side);
// The same value from the position's pattern codes, which are kept from one position to the next by the
// moves made (pattern_codes.h): the searches' evaluation, for positions reached by ApplyMove from a board
// whose disc sets are in step.
int EvaluateByCodes(int side);
