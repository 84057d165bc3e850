// The engine's one position: a framed 10x10 board of cell codes (square = 10 * row + column, a1 = 11,
// h8 = 88) so every walk along a line stops at the frame without bounds checks, the same discs as two
// 64-bit sets by colour for the move generator and the moves, the per-ply arrays indexed by placed_count,
// and the move generator, which finds the moves on the sets and lists them in each ply's move order.
#pragma once

#include <cstdint>
#include <cstdio>

enum : int { SQ_BLACK = 0, SQ_EMPTY = 1, SQ_WHITE = 2, SQ_BORDER = 3 };
constexpr int PASS_MOVE = -1;

using Board = int[100];

constexpr int OpponentOf(int side) {
    return 2 - side;
}
constexpr int SquareOf(int row, int column) {
    return 10 * row + column;
}

// A set of squares on bitboards: upper holds rows 5-8 (a5 = bit 0), lower rows 1-4 (a1 = bit 0).
struct DiscMask {
    uint32_t upper;
    uint32_t lower;
};

constexpr int UNDO_STACK_SIZE = 2048;
constexpr int PLY_LISTS = 61;       // per-ply arrays: placed_count 0 .. 60
constexpr int MOVE_ORDER_SIZE = 60; // squares of a move-order list: every square but the centre four

// The move-order lists, one per ply, in a1, b1, ..., h8 order at the start (the search support replaces
// them with its own order at the engine set-up and at every new game, and re-orders them as it learns).
struct MoveOrderLists {
    int lists[PLY_LISTS][MOVE_ORDER_SIZE];
    constexpr MoveOrderLists() : lists{} {
        for (auto& list : lists) {
            int n = 0;
            for (int square = 11; square <= 88; ++square)
                if (square % 10 != 0 && square % 10 != 9 && square != 44 && square != 45 && square != 54 &&
                    square != 55)
                    list[n++] = square;
        }
    }
    int* operator[](int ply) { return lists[ply]; }
    const int* operator[](int ply) const { return lists[ply]; }
};
// The lists' start value, built at compile time: a position built afresh copies it.
inline constexpr MoveOrderLists NATURAL_MOVE_ORDER{};

// The position every search works on: the framed board, the discs placed, the disc counts and the legal
// moves by ply, the move-order lists, the position hash (hash.h draws its keys) and the undo stack of the
// moves made on it. Searches make and take back moves on it in pairs and leave it as they found it. One
// object, `pos`; every member starts at its default initialiser, which is the start position with no key
// drawn (hash 0) and an empty undo stack, and a new game builds it afresh (NewGameState).
struct PositionState {
    // clang-format off
    Board board = {
        3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
        3, 1, 1, 1, 1, 1, 1, 1, 1, 3,
        3, 1, 1, 1, 1, 1, 1, 1, 1, 3,
        3, 1, 1, 1, 1, 1, 1, 1, 1, 3,
        3, 1, 1, 1, 2, 0, 1, 1, 1, 3,
        3, 1, 1, 1, 0, 2, 1, 1, 1, 3,
        3, 1, 1, 1, 1, 1, 1, 1, 1, 3,
        3, 1, 1, 1, 1, 1, 1, 1, 1, 3,
        3, 1, 1, 1, 1, 1, 1, 1, 1, 3,
        3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    };
    // clang-format on
    int placed_count = 0; // discs on the board minus 4; indexes every per-ply array
    // Disc counts of the position after p placed discs (ApplyMove writes p + 1 from p).
    int black_discs[62] = {2};
    int white_discs[62] = {2};
    // The legal moves listed at each ply (ended by -1), their number, and where NextLegalMove resumes.
    int ply_moves[PLY_LISTS][64] = {};
    int ply_move_count[PLY_LISTS] = {};
    int scan_cursor[PLY_LISTS] = {};
    MoveOrderLists move_order = NATURAL_MOVE_ORDER;
    // The hash of the board with its side to move (ComputePositionHash; ApplyMove keeps it).
    uint32_t hash_hi = 0, hash_lo = 0;
    // The board's discs as sets by colour (bit k = square k, a1 = bit 0; disc_bits[SQ_EMPTY] stays 0),
    // which the move generator and the moves work on. Moves keep them in step with the board; any other
    // write to the board is followed by SyncDiscBits.
    uint64_t disc_bits[3] = {0x0000000810000000ull, 0, 0x0000001008000000ull};
    // Each ply's move: the discs it turned (for RetractMove), its square and its side.
    uint64_t turned_at_ply[60] = {};
    int move_at_ply[60] = {};
    int mover_at_ply[60] = {};
    // Every cell flipped by the moves made, in the order they were made; undo_top is the next free entry.
    int* undo_stack[UNDO_STACK_SIZE] = {};
    int** undo_top = undo_stack;
    // The flip codes of the squares the last CaptureDiscsHashed turned, and the discs each ply's move turned.
    uint32_t pending_flip_hi = 0, pending_flip_lo = 0;
    int flips_at_ply[60] = {};
};

extern PositionState pos;

// The direction tables: constant, and the lists (each playing square's capture steps, ended by 0) built at
// program start and by InitMoveTables, always the same, read-only otherwise.
extern const int DIRECTION_STEPS[8];
extern const int direction_masks[100];
extern const int direction_class[100];
extern int direction_lists[100][9];
extern int* direction_list_of[100];

void InitMoveTables();
// Sets pos.disc_bits from pos.board, after the board was written other than by a move.
void SyncDiscBits();
// Whether pos.disc_bits hold the board's discs.
bool DiscBitsMatchBoard();
int DirectionCaptures(const int* cell, int step, int side, int opponent);
int CapturesAny(const int* board, int square, int side, int opponent);
int MoveIsLegal(int square, int side);
int ValidateMove(int value, int side);
void ResetMoveCursor();
int NextLegalMove(int side);
void ListLegalMoves(int side);
int CountMoves(int side, int empties);
int GameInProgress();
int DiscsOfColour(int colour);
int PromptForMove(int side);
// PromptForMove reading from in and prompting on out; returns PASS_MOVE at the end of the input.
int PromptForMoveFrom(int side, FILE* in, FILE* out);

// Fills pos.move_order for every ply with the 60 non-centre squares in a1, b1, ..., h8 order (the lists'
// start value; the search support re-orders them later).
void SetNaturalMoveOrder();
// Loads a position from 64 characters, a1 b1 ... h1 a2 ... h8: 'X' 'x' '*' 'B' 'b' black, 'O' 'o' 'W' 'w'
// white, '-' '.' '_' empty. Sets board (with its frame), placed_count and black_discs / white_discs at
// placed_count. Returns 0 and changes nothing for a bad text or an empty centre square. The hash and the
// undo stack are the caller's (ComputePositionHash, ResetUndoStack).
int LoadBoardText(const char* text);

// The text form of a square ("c4"), written into out (at least 3 bytes).
void SquareText(int square, char* out);
