// The compressed book: the book as a tree walked depth first from the start position, children in
// legal-move order, with each position's moves to its children but without position codes, which are
// rebuilt by replaying the moves (14 bytes a position against the binary book's 18), and only the
// positions that the walk reaches. It serves to ship and archive books; nothing reads it at play.
//
// File (little-endian): i32 N positions, i32 M moves (tree edges, N - 1 when N > 0), N x i16 child
// counts, M x i16 moves (squares of the actual board, each position's moves together, positions in walk
// order), N x (i16 black_value, i16 white_value), N x i16 alt_move, N x i16 alt_value, N x u16 flags.
#pragma once

constexpr int COMPRESSED_HEADER_BYTES = 8;
constexpr int COMPRESSED_POSITION_BYTES = 12; // child count, two values, alt_move, alt_value, flags
constexpr int COMPRESSED_MOVE_BYTES = 2;

// Writes the positions of the book in memory that the walk reaches from the start position (through a
// temporary file renamed over path). A book without the start position gives an empty file (N = 0).
// Leaves the board at the start position.
void WriteCompressedBook(const char* path);

// Rebuilds the binary book file of a compressed file: every count, square and move is checked before
// anything is written, and a move that flips nothing, a position met twice or a tree that does not use
// up the file ends the program with a clear text. The book in memory is not touched. The records come
// out in walk order.
void ExpandCompressedBook(const char* compressed_path, const char* book_path);
