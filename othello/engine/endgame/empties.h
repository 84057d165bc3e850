// The list of empty squares that the bitboard endgame solvers walk instead of scanning the board. The
// squares come in a fixed order (corners and the squares next to them grouped by quadrant, best first),
// which is also the order in which a solver tries its moves within one parity group; each node carries
// its quadrant bit so the solvers can keep the parity of every quadrant in one word.
#pragma once

struct EmptySquare {
    int square; // board square 11..88
    int region; // quadrant bit: 1 (a1-d4), 2 (e1-h4), 4 (a5-d8), 8 (e5-h8)
    EmptySquare* prev;
    EmptySquare* next;
};

// The list of the empty squares. One object, `empty_list`, empty at the start; BuildEmptiesList rebuilds
// it at every hand-off to the solvers, which leave it as they found it. empties_head is a sentinel: its
// next is the first empty square, the first square's prev is the sentinel and the last square's next is
// null. region_parity is the XOR of the quadrant bits of the listed squares: a set bit means an odd
// number of empties there.
struct EmptiesList {
    EmptySquare empty_nodes[60] = {};
    EmptySquare empties_head = {};
    int region_parity = 0;
};

extern EmptiesList empty_list;

extern const int quadrant_of_square[100];
extern const int solve_order[60];

// Rebuilds the list and region_parity from the empty cells of the board, in solve_order.
void BuildEmptiesList(const int* board_cells);

// A square being searched leaves the forward chain for the duration of its child search.
inline void UnlinkEmpty(EmptySquare* node) {
    node->prev->next = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
}
inline void RelinkEmpty(EmptySquare* node) {
    node->prev->next = node;
    if (node->next != nullptr) node->next->prev = node;
}
