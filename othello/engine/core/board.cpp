// The framed board, direction tables and move generation.
#include "othello/engine/core/board.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "othello/engine/core/bit_moves.h"

PositionState pos;

// Steps on the framed board: ±1 along a row, ±10 along a column, ±9 and ±11 along the diagonals.
// Bit k of a direction mask selects step k.
const int DIRECTION_STEPS[8] = {1, -1, 9, -9, 10, -10, 11, -11};

// clang-format off
const int direction_masks[100] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x51, 0x51, 0x57, 0x57, 0x57, 0x57, 0x16, 0x16, 0x00,
    0x00, 0x51, 0x51, 0x57, 0x57, 0x57, 0x57, 0x16, 0x16, 0x00,
    0x00, 0x79, 0x79, 0xFF, 0xFF, 0xFF, 0xFF, 0xB6, 0xB6, 0x00,
    0x00, 0x79, 0x79, 0xFF, 0xFF, 0xFF, 0xFF, 0xB6, 0xB6, 0x00,
    0x00, 0x79, 0x79, 0xFF, 0xFF, 0xFF, 0xFF, 0xB6, 0xB6, 0x00,
    0x00, 0x79, 0x79, 0xFF, 0xFF, 0xFF, 0xFF, 0xB6, 0xB6, 0x00,
    0x00, 0x29, 0x29, 0xAB, 0xAB, 0xAB, 0xAB, 0xA2, 0xA2, 0x00,
    0x00, 0x29, 0x29, 0xAB, 0xAB, 0xAB, 0xAB, 0xA2, 0xA2, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Sorts the playing squares into nine blocks, numbered 1 to 9, by row band (1-2, 3-6, 7-8) and the
// same column bands; the frame is 0.
const int direction_class[100] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 1, 2, 2, 2, 2, 3, 3, 0,
    0, 1, 1, 2, 2, 2, 2, 3, 3, 0,
    0, 4, 4, 5, 5, 5, 5, 6, 6, 0,
    0, 4, 4, 5, 5, 5, 5, 6, 6, 0,
    0, 4, 4, 5, 5, 5, 5, 6, 6, 0,
    0, 4, 4, 5, 5, 5, 5, 6, 6, 0,
    0, 7, 7, 8, 8, 8, 8, 9, 9, 0,
    0, 7, 7, 8, 8, 8, 8, 9, 9, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

int direction_lists[100][9];
// Each playing square's pointer into its own row of direction_lists. Nine entries hold up to eight
// steps and the closing 0.
int* direction_list_of[100];

namespace {

// Every playing square gets a list at program start, so the generator works before the engine set-up.
struct StartUpTables {
    // Runs during static initialisation. The direction masks are constants, so the lists can
    // already be built from them here.
    StartUpTables() { InitMoveTables(); }
} start_up_tables;

} // namespace

void InitMoveTables() {
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            int square = 10 * row + column;
            int* list = direction_lists[square];
            int n = 0;
            for (int k = 0; k < 8; ++k) {
                // Example: a1 (square 11) has mask 0x51, bits 0, 4 and 6, so its list is 1, 10,
                // 11, 0. No step is 0, so 0 can end the list.
                if (direction_masks[square] & (1 << k)) list[n++] = DIRECTION_STEPS[k];
            }
            list[n] = 0;
            direction_list_of[square] = list;
        }
    }
}

namespace {

// The sets of one colour on the board.
uint64_t DiscBitsOf(int colour) {
    uint64_t bits = 0;
    for (int k = 0; k < 64; ++k)
        if (pos.board[bit_moves::SquareOfBit(k)] == colour) bits |= bit_moves::Bit(k);
    return bits;
}

// The side's legal moves on the board as it stands.
inline uint64_t LegalMoveSet(int side) {
    // Checked only in builds with assertions on: the sets must mirror the board.
    assert(DiscBitsMatchBoard());
    return bit_moves::LegalMoves(pos.disc_bits[side], pos.disc_bits[OpponentOf(side)]);
}

inline bool InSet(uint64_t set, int square) {
    // Frame squares map to 0 in the table, so they are never in any set.
    return (set & bit_moves::kSquareBits.bit_of_square[square]) != 0;
}

} // namespace

void SyncDiscBits() {
    pos.disc_bits[SQ_BLACK] = DiscBitsOf(SQ_BLACK);
    pos.disc_bits[SQ_EMPTY] = 0;
    pos.disc_bits[SQ_WHITE] = DiscBitsOf(SQ_WHITE);
}

bool DiscBitsMatchBoard() {
    return pos.disc_bits[SQ_BLACK] == DiscBitsOf(SQ_BLACK) &&
           pos.disc_bits[SQ_WHITE] == DiscBitsOf(SQ_WHITE) && pos.disc_bits[SQ_EMPTY] == 0;
}

void SetNaturalMoveOrder() {
    pos.move_order = NATURAL_MOVE_ORDER;
}

// Returns 1 when one to six opponent discs start next to cell along step and the side's disc
// closes them. A frame cell matches neither colour and ends the walk, so no bounds check is
// needed. Example: a1 with step 1, b1 the opponent's and c1 the side's gives 1.
int DirectionCaptures(const int* cell, int step, int side, int opponent) {
    // At most six opponent discs, closed by the side's disc at the seventh cell at the latest.
    const int* p = cell + step;
    if (*p != opponent) return 0;
    for (int run = 1; run < 6; ++run) {
        p += step;
        if (*p != opponent) return *p == side;
    }
    p += step;
    return *p == side;
}

int CapturesAny(const int* board_cells, int square, int side, int opponent) {
    const int* cell = board_cells + square;
    // Stops at the first capturing direction. Whether the square is empty is left to the caller.
    for (const int* step = direction_list_of[square]; *step != 0; ++step) {
        if (DirectionCaptures(cell, *step, side, opponent)) return 1;
    }
    return 0;
}

int MoveIsLegal(int square, int side) {
    return CapturesAny(pos.board, square, side, OpponentOf(side));
}

int ValidateMove(int value, int side) {
    // The range test comes first, so the board read stays within the 100 cells. A frame square
    // inside the range, such as 20, is not empty and is rejected.
    if (value < 11 || value > 88 || pos.board[value] != SQ_EMPTY) return 0;
    int mask = direction_masks[value];
    for (int k = 0; k < 8; ++k) {
        if ((mask & (1 << k)) &&
            DirectionCaptures(pos.board + value, DIRECTION_STEPS[k], side, OpponentOf(side)))
            return 1;
    }
    return 0;
}

void ResetMoveCursor() {
    pos.scan_cursor[pos.placed_count] = 0;
}

int NextLegalMove(int side) {
    int p = pos.placed_count;
    const int* order = pos.move_order[p];
    const uint64_t legal = LegalMoveSet(side);
    // Resumes at the ply's saved cursor and stores the next position. Successive calls therefore
    // give each legal move once, in the ply's order, and then -1 with the cursor parked at 60.
    for (int position = pos.scan_cursor[p]; position < 60; ++position) {
        int square = order[position];
        if (InSet(legal, square)) {
            pos.scan_cursor[p] = position + 1;
            return square;
        }
    }
    pos.scan_cursor[p] = 60;
    return -1;
}

void ListLegalMoves(int side) {
    int p = pos.placed_count;
    const int* order = pos.move_order[p];
    const uint64_t legal = LegalMoveSet(side);
    const int legal_count = bit_moves::CountBits(legal);
    int* list = pos.ply_moves[p];
    int count = 0;
    for (int position = 0; position < 60 && count < legal_count; ++position)
        if (InSet(legal, order[position])) list[count++] = order[position];
    list[count] = -1;
    pos.ply_move_count[p] = count;
    // After this, NextLegalMove at the same ply returns -1 until ResetMoveCursor is called.
    pos.scan_cursor[p] = 60;
}

int CountMoves(int side, int empties) {
    const uint64_t legal = LegalMoveSet(side);
    const uint64_t empty = ~(pos.disc_bits[SQ_BLACK] | pos.disc_bits[SQ_WHITE]);
    // A limit of zero or less, or one at least the number of empty squares, counts every legal
    // move.
    if (empties <= 0 || empties >= bit_moves::CountBits(empty)) return bit_moves::CountBits(legal);
    // Only the first empties empty squares of the ply's order.
    const int* order = pos.move_order[pos.placed_count];
    int count = 0;
    int examined = 0;
    for (int position = 0; position < 60; ++position) {
        int square = order[position];
        // Filled squares are skipped and do not count toward the limit. With empties = 3, only the
        // legal moves among the first three empty squares of the order are counted.
        if (pos.board[square] != SQ_EMPTY) continue;
        count += InSet(legal, square);
        if (++examined == empties) break;
    }
    return count;
}

int GameInProgress() {
    // Both lists go to the same ply slot, so that ply's list and cursor end up holding White's.
    ListLegalMoves(SQ_BLACK);
    int black_moves = pos.ply_move_count[pos.placed_count];
    ListLegalMoves(SQ_WHITE);
    int white_moves = pos.ply_move_count[pos.placed_count];
    return black_moves > 0 || white_moves > 0;
}

int DiscsOfColour(int colour) {
    int count = 0;
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) count += pos.board[10 * row + column] == colour;
    }
    return count;
}

int PromptForMoveFrom(int side, FILE* in, FILE* out) {
    char word[256];
    for (;;) {
        std::fprintf(out, "%s: ", side == SQ_BLACK ? "Black move" : "White move");
        std::fflush(out);
        if (std::fscanf(in, "%255s", word) != 1) return PASS_MOVE; // end of input
        // A numeric answer is taken as the framed square itself, so "43" is c4. Text such as "c4"
        // reads as 0 and fails the range test.
        int square = std::atoi(word);
        if (ValidateMove(square, side)) return square;
        // Otherwise the answer is read as a letter and a digit: "c4" gives 3 + 10 * 4 = 43. An
        // answer that fits neither form goes back to the prompt.
        square = word[0] - 'a' + 1 + 10 * (word[1] - '0');
        if (ValidateMove(square, side)) return square;
    }
}

int PromptForMove(int side) {
    return PromptForMoveFrom(side, stdin, stdout);
}

void SquareText(int square, char* out) {
    out[0] = static_cast<char>('a' + square % 10 - 1);
    out[1] = static_cast<char>('0' + square / 10);
    out[2] = '\0';
}

int LoadBoardText(const char* text) {
    // Built in a local board, so a bad text returns before pos is written.
    Board loaded;
    for (int i = 0; i < 100; ++i) loaded[i] = SQ_BORDER;
    for (int k = 0; k < 64; ++k) {
        int cell;
        switch (text[k]) {
        case 'X':
        case 'x':
        case '*':
        case 'B':
        case 'b':
            cell = SQ_BLACK;
            break;
        case 'O':
        case 'o':
        case 'W':
        case 'w':
            cell = SQ_WHITE;
            break;
        case '-':
        case '.':
        case '_':
            cell = SQ_EMPTY;
            break;
        default:
            return 0; // includes a text shorter than 64 characters
        }
        // Text position k maps to its framed square: k = 8 (a2) gives 21.
        loaded[10 * (k / 8 + 1) + k % 8 + 1] = cell;
    }
    // Squares 44, 45, 54 and 55 are d4, e4, d5 and e5, the centre four.
    if (loaded[44] == SQ_EMPTY || loaded[45] == SQ_EMPTY || loaded[54] == SQ_EMPTY || loaded[55] == SQ_EMPTY)
        return 0;
    for (int i = 0; i < 100; ++i) pos.board[i] = loaded[i];
    int black = DiscsOfColour(SQ_BLACK);
    int white = DiscsOfColour(SQ_WHITE);
    pos.placed_count = black + white - 4;
    pos.black_discs[pos.placed_count] = black;
    pos.white_discs[pos.placed_count] = white;
    // The board was written other than by a move, so the sets are rebuilt from it.
    SyncDiscBits();
    return 1;
}
