// A small recursive-descent reader for SGF game records. It checks a file against the SGF grammar for the
// properties it knows and collects the coordinates of the main line's moves (at most 60) as pairs of
// characters, exactly as written: a letter and a digit as we write them ("f5"), or two letters, column then
// row, as other programs write them ("fe"). The game loader turns them into a move list and checks them.
//
// Problems are appended to "debug.log" (two lines each: where, and the last character read) and never stop
// the caller. The reader is forgiving where other Othello programs' files differ from ours: properties it
// does not know (comments, names, times, ...) are skipped with their values, a value that does not parse is
// skipped to its closing "]" after the report, "\]" and "\\" inside a value are escapes, and a pass written
// as "tt" or as an empty value is not a move (the loader's replay finds passes by itself). A move value that
// cannot be read is recorded as the pair "??", so the loader refuses the game rather than losing a move.
// Game trees nest at most SGF_MAX_NESTING deep; a deeper file ends the parse.
#pragma once

#include <cstdio>

constexpr int SGF_MAX_MOVES = 60;
constexpr int SGF_MAX_NESTING = 200;
// Reports written per file at most, so a hostile file cannot grow the log without bound.
constexpr int SGF_MAX_REPORTS = 100;
// The pair recorded for a main-line move whose value cannot be read.
constexpr char SGF_BAD_MOVE = '?';

// Zeroed by the caller, who also opens the file (and closes it afterwards).
struct SgfReader {
    int ch;                            // the current character, -1 at the end of the file
    int line;                          // position of the current character, from 1
    int column;                        //
    int main_line;                     // 1 until the first game tree closes; moves are recorded only then
    int move_count;                    // moves recorded, 0-60
    char moves[2 * SGF_MAX_MOVES + 1]; // column letter and row digit or letter of each move, then a zero
    FILE* file;
    FILE* report_to; // where the reports go; null: appended to "debug.log"
    int depth;       // game trees open
    int abandoned;   // 1 once the nesting limit ended the parse
    int reports;     // problems reported so far
    int trees;       // game trees begun at the top level; a file without one holds no game
};

// Reads the file: true when all of it was consumed and it held a game tree. moves holds what was collected
// either way. A file that holds no game tree (text, another encoding, a byte-order mark before the "(") is
// reported as such.
bool ReadSgf(SgfReader* reader);
// The next character that is not white space (or the end); every character read advances the position.
void NextChar(SgfReader* reader);
// "Parse error on line %d, column %d:  %s" and "Last character read: %c"; parsing goes on.
void ReportParseError(SgfReader* reader, const char* message);
