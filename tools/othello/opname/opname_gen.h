// The opening-name generator: reads a list of named move sequences and writes "opname.h" and
// "opname.c", which define the engine's built-in list of named openings with the book code of each
// opening's final position and its level (how many earlier openings it extends). A library, so that the
// tests run it on crafted lists; make-opname is the command.
//
// Sequences follow the generator's convention: two characters a move, the column letter upper case for
// a Black move and lower case for a White move, then the row digit; every opening starts with Black's
// c4. The two input forms:
//   - the generator's own list: a line with the count n, then n lines "SEQUENCE NAME" (the name runs to
//     the line end, inner blanks kept);
//   - the public list of named openings: '#' comment lines and lines "NAME<TAB>moves", moves in lower
//     case from any of the four first moves; each is turned onto c4 by the board symmetry that keeps
//     the start position, and each move takes the case of the side that made it.
#pragma once

#include <string>
#include <vector>

struct NamedOpening {
    std::string name;
    std::string sequence;
};

constexpr int OPENING_LIST_LIMIT = 100000; // openings in one list
constexpr int OPENING_NAME_LIMIT = 200;    // characters of a name

// Each returns false with a text naming the line on any fault: a count that disagrees with the lines, a
// move that is not a square, a sequence with an odd length or more than 60 moves, a missing name or a
// name with a character that is neither printable nor a blank, a move that is not legal.
bool ReadOpeningList(const char* path, std::vector<NamedOpening>* openings, std::string* error);
bool ReadNamedOpeningsTsv(const char* path, std::vector<NamedOpening>* openings, std::string* error);

// The engine's built-in list as chosen from the public list, in three steps:
//   1. openings of more than BUILT_IN_MOVES_MAX moves are left out;
//   2. shortest first (equal lengths in sequence order), an opening is left out when its line reaches
//      the final position of an opening already kept (in any symmetric image) by another move order, or
//      ends on it: it would sit in the list apart from the opening it really continues, or the lookup
//      would name its position after the other one anyway;
//   3. the rest in tree order (sequence order, so every opening follows the openings it extends), where
//      an opening with more than BUILT_IN_LEVEL_MAX enclosing openings is left out.
// The book codes must be drawn and the sequences legal (as the readers leave them).
constexpr int BUILT_IN_MOVES_MAX = 18;
constexpr int BUILT_IN_LEVEL_MAX = 4;
std::vector<NamedOpening> ChooseBuiltInOpenings(const std::vector<NamedOpening>& openings);

// The level of each opening: the number of enclosing openings before it whose sequences are prefixes of
// its own (a stack of sequences, popped while the top is not a prefix of the next).
std::vector<int> OpeningLevels(const std::vector<NamedOpening>& openings);

// A text as the inside of a C string literal: backslash, quote, question mark (trigraphs) and every
// character that is not printable are escaped.
std::string CStringContents(const std::string& text);

// The two files' texts. The engine's book codes must be drawn (InitOpeningBook) and its move tables
// built; false with a text when a sequence is not legal.
bool OpeningNameTexts(const std::vector<NamedOpening>& openings, std::string* header, std::string* source,
                      std::string* error);
// Writes "opname.h" and "opname.c" into folder (ending with its separator, empty for the current
// folder), each through a temporary file renamed over it.
bool WriteOpeningNameFiles(const std::vector<NamedOpening>& openings, const std::string& folder,
                           std::string* error);

// The engine's entry: the generator's own list at path into the current folder. Returns the exit
// status (0, or 1 on any failure, with a message on err).
int GenerateOpeningNames(const char* path);

// The engine tables the generator needs (move tables, line codes, book codes).
void SetUpOpeningNameEngine();
