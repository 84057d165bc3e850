// The built-in opening lines made from tournament games.
//
// 1. Every game's opening is brought into one orientation: its first move becomes f5, and wherever the
//    position reached is symmetric, the next move becomes the least square (10 x row + column) among its
//    images under the symmetries that keep the position; the rest of the game is turned with it.
// 2. The turned openings form a tree of move sequences (at most max_moves deep), each node counting the
//    games through it.
// 3. A line ends at a node that at least threshold games reached and none of whose continuations did
//    (or at max_moves). The threshold is the highest that still gives the lines wanted; of its lines the
//    most played ones are kept. Frequencies are the game counts scaled so that the least kept count
//    becomes min_frequency (never above max_frequency).
// 4. The given lines come first, as given. A line of the games that is a prefix of a given line, that
//    continues one, or that leaves the given lines before the last of them is not kept (the table could
//    not hold it without repeating a position of an earlier line).
// 5. The lines are written depth first, continuations on the given lines first and the others by square,
//    each record sharing its leading moves with the record before.
#pragma once

#include <string>
#include <vector>

#include "othello/engine/game_db/game_db.h"
#include "othello/engine/openings/opening_tree.h"

struct OpeningLinesOptions {
    int lines = 369;    // lines in the table, given ones included
    int max_moves = 27; // the longest line
    int min_frequency = 48;
    int max_frequency = 134;
};

// A full line: its moves (board squares) and frequency.
struct FullLine {
    std::vector<int> moves;
    int frequency;
    int games; // games that reached its end (0 for a given line)
};

struct OpeningLinesResult {
    std::vector<FullLine> lines; // in table order
    int games_used = 0;          // games whose opening went into the tree
    int threshold = 0;           // games a line's end had to reach
    int candidates = 0;          // lines at that threshold that the table could hold
    int clamped = 0;             // frequencies cut to max_frequency
    std::string problem;         // empty on success
};

// The five lines every table starts with.
std::vector<OpeningLine> GivenOpeningLines();

// The turned opening of one game (at most max_moves moves; it stops at a pass or a bad move).
// BuildTreeSymmetryMaps must have run.
std::vector<int> NormalisedOpening(const StoredGame& game, int max_moves);

OpeningLinesResult MakeOpeningLines(const std::vector<StoredGame>& games, const OpeningLinesOptions& options);

// The records of lines in table order: shared moves with the previous line, frequency, the rest as text.
struct LineRecord {
    int shared_plies;
    int frequency;
    std::string move_text;
};
std::vector<LineRecord> LineRecords(const std::vector<FullLine>& lines);
// The comment lines that say how a table was made.
std::string OpeningLinesDescription(const OpeningLinesResult& result, const OpeningLinesOptions& options);
// The C++ source of opening_lines.cpp.
std::string OpeningLinesSource(const std::vector<LineRecord>& records, const std::string& description);
