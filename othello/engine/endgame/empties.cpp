// The empties list of the bitboard endgame solvers and the tables that place a square in its quadrant.
#include "othello/engine/endgame/empties.h"

#include "othello/engine/core/board.h"

// The one list the solvers share; each BuildEmptiesList call overwrites its nodes and head links.
EmptiesList empty_list;

// clang-format off
const int quadrant_of_square[100] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 1, 1, 1, 2, 2, 2, 2, 0,
    0, 1, 1, 1, 1, 2, 2, 2, 2, 0,
    0, 1, 1, 1, 1, 2, 2, 2, 2, 0,
    0, 1, 1, 1, 1, 2, 2, 2, 2, 0,
    0, 4, 4, 4, 4, 8, 8, 8, 8, 0,
    0, 4, 4, 4, 4, 8, 8, 8, 8, 0,
    0, 4, 4, 4, 4, 8, 8, 8, 8, 0,
    0, 4, 4, 4, 4, 8, 8, 8, 8, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// The 60 inner squares other than 44, 45, 54 and 55, so empty_nodes can never overflow; the list
// keeps this order.
const int solve_order[60] = {
    88, 81, 18, 11, 66, 63, 36, 33, 85, 84, 58, 51, 48, 41, 15, 14,
    86, 83, 68, 61, 38, 31, 16, 13, 65, 64, 56, 53, 46, 43, 35, 34,
    75, 74, 57, 52, 47, 42, 25, 24, 76, 73, 67, 62, 37, 32, 26, 23,
    87, 82, 78, 71, 28, 21, 17, 12, 77, 72, 27, 22,
};
// clang-format on

void BuildEmptiesList(const int* board_cells) {
    // Starting at the sentinel gives the first empty square the head as prev; with no empties the
    // head's next becomes null.
    EmptySquare* last = &empty_list.empties_head;
    int parity = 0;
    int used = 0;
    empty_list.empties_head.prev = nullptr;
    for (int square : solve_order) {
        if (board_cells[square] != SQ_EMPTY) continue;
        EmptySquare* node = &empty_list.empty_nodes[used++];
        node->square = square;
        node->region = quadrant_of_square[square];
        node->prev = last;
        last->next = node;
        // Example: empties at 11 and 14 (both quadrant 1) give 1 ^ 1 = 0, an even count there.
        parity ^= node->region;
        last = node;
    }
    last->next = nullptr;
    empty_list.region_parity = parity;
}
