// Merging positions solved by an outside solver. The solver reads a script file and writes a result
// file with the same lines, blocks of four, except that line 3 of each block (lines 3, 7, 11, ...)
// holds a position in the script and its result in the result file:
//
//     script: 64 board characters a1..h8 ('*' 'X' 'x' black, '-' '.' empty, '0' 'O' 'o' white), a
//             separator, and the side to move in the same letters
//     result: "Black win MOVE...", "White win MOVE...", "Draw MOVE..." (win/loss/draw), or
//             "BLACK_DISCS WORD WHITE_DISCS MOVE..." (exact)
//
// Each position must be in the book; it and the position after its principal move take the result.
// Findings go to err, the summary to out; the book is not written here.
#pragma once

#include <cstdio>

// Returns the exit status of the merge: 0 when every line was merged (conflicts with old results are
// reported and resolved in favour of the new ones), 1 when a file cannot be opened, the files differ
// where they should agree, a line is bad, or a position is not in the book.
int MergeSolvedPositions(const char* script_path, const char* result_path, FILE* out, FILE* err);
int MergeSolvedPositions(const char* script_path, const char* result_path);
