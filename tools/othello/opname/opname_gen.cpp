// The generator replays every sequence on the engine's board from the book-walk set-up and codes the
// final position with the book's code function, so the codes in "opname.c" are the ones the engine
// computes at play. Input is checked line by line before anything is written, and both files are
// written through temporary files, so a bad list leaves any older files as they were.
#include "tools/othello/opname/opname_gen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "common/file_write.h"
#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/pattern.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Reads two kinds of opening list into NamedOpening records and writes them out as a C table. The
// generator's own list is a count line followed by that many lines of "sequence name"; the
// tab-separated public list is turned so that every first move becomes c4, replayed to set each
// move's letter case to the side that made it, and then filtered by ChooseBuiltInOpenings.
// OpeningNameTexts replays every sequence again, codes its final position and takes its level from
// OpeningLevels. All replays share the engine's one board, and each returns it to the book-walk
// start. main calls SetUpOpeningNameEngine before any reading, because the TSV reader, the replays
// and the coding use the tables and book it builds.
bool ReadLines(const char* path, std::vector<std::string>* lines, std::string* error) {
    const File file(std::fopen(path, "rb"), &std::fclose);
    if (file == nullptr) {
        *error = std::string("Cannot open opening list '") + path + "'";
        return false;
    }
    std::string line;
    int c;
    // Marks a final line with no '\n' so that it is still kept; an empty file gives no lines. A
    // '\r' stays in the line, and callers strip it.
    bool open_line = false;
    while ((c = std::fgetc(file.get())) != EOF) {
        if (c == '\n') {
            lines->push_back(line);
            line.clear();
            open_line = false;
        } else {
            line.push_back(static_cast<char>(c));
            open_line = true;
        }
    }
    if (open_line) lines->push_back(line);
    // fgetc returns EOF both at the end and on a read error, so the error is told apart only after
    // the loop.
    if (std::ferror(file.get())) {
        *error = std::string("Cannot read opening list '") + path + "'";
        return false;
    }
    return true;
}

// Always returns false, so callers can write "return LineError(...)". Line numbers are 1-based
// file lines.
bool LineError(const char* path, size_t line, const std::string& what, std::string* error) {
    *error = std::string(path) + " line " + std::to_string(line) + ": " + what;
    return false;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsNameCharacter(char c) {
    // isprint already accepts a space, and the IsBlank test adds the tab.
    return IsBlank(c) || std::isprint(static_cast<unsigned char>(c));
}

// The square of a move text (letter in either case, digit), or 0.
int SquareOfText(char letter, char digit) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    // For example "F5" gives lower 'f' and digit '5', which is SquareOf(5, 6), and MoveText turns
    // that back into "f5".
    if (lower < 'a' || lower > 'h' || digit < '1' || digit > '8') return 0;
    return SquareOf(digit - '0', lower - 'a' + 1);
}

// Checks a sequence's form: an even number of characters, at most 60 moves, every move a square.
const char* SequenceProblem(const std::string& sequence) {
    if (sequence.empty() || sequence.size() % 2 != 0) return "the moves are not two characters each";
    // 120 characters is 60 moves of two characters each.
    if (sequence.size() > 120) return "more than 60 moves";
    for (size_t i = 0; i < sequence.size(); i += 2)
        if (SquareOfText(sequence[i], sequence[i + 1]) == 0) return "a move that is not a square";
    return nullptr;
}

// A name: printable characters and blanks, trailing blanks and the line end dropped.
const char* NameProblem(const std::string& text, std::string* name) {
    size_t end = 0;
    while (end < text.size() && IsNameCharacter(text[end])) ++end;
    // Anything after the first character that is not part of a name fails unless it is '\r', so a
    // CRLF line end is accepted but a control character inside the name is not.
    for (size_t i = end; i < text.size(); ++i)
        if (text[i] != '\r') return "a character in the name that is neither printable nor a blank";
    while (end > 0 && IsBlank(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && IsBlank(text[start])) ++start;
    if (start == end) return "no name";
    // The length limit applies to the name after blanks are trimmed from both ends.
    if (end - start > OPENING_NAME_LIMIT) return "the name is too long";
    *name = text.substr(start, end - start);
    return nullptr;
}

// Who made each move of a sequence: the side its letter's case names (upper case black), or the side to
// move (a side without a move passes).
enum class MoveSides { BY_CASE, BY_TURN };

// Replays a sequence from the start position; BY_CASE, each move must be legal for the side its case
// names; BY_TURN, for the side to move, and the move's case is set to say who made it. Leaves the board at
// the start position.
bool ReplaySequence(std::string* sequence, MoveSides sides_from) {
    PrepareBookWalk();
    int squares[60], sides[60];
    int played = 0;
    // Black moves first from the start position.
    int side_to_move = SQ_BLACK;
    const int count = static_cast<int>(sequence->size() / 2);
    for (; played < count; ++played) {
        char& letter = (*sequence)[2 * played];
        const int square = SquareOfText(letter, (*sequence)[2 * played + 1]);
        int side = side_to_move;
        if (sides_from == MoveSides::BY_CASE)
            side = std::isupper(static_cast<unsigned char>(letter)) ? SQ_BLACK : SQ_WHITE;
        // A negative side from SideToMoveAfter, or a move ValidateMove rejects, ends the loop
        // early, and the sequence then counts as illegal.
        if (side < 0 || !ValidateMove(square, side)) break;
        // For example "c4c3" replayed BY_TURN becomes "C4c3". A side that cannot move is skipped
        // by SideToMoveAfter, so two letters in a row can share a case.
        if (sides_from == MoveSides::BY_TURN)
            letter = static_cast<char>(side == SQ_BLACK ? std::toupper(static_cast<unsigned char>(letter))
                                                        : std::tolower(static_cast<unsigned char>(letter)));
        ApplyMoveUnhashed(side, square);
        squares[played] = square;
        sides[played] = side;
        side_to_move = SideToMoveAfter(side);
    }
    const bool legal = played == count;
    // Retracts in reverse order, even after an illegal move, so the board is back at the start
    // whatever the result.
    while (played > 0) {
        --played;
        RetractMoveUnhashed(sides[played], squares[played]);
    }
    return legal;
}

// The book symmetry that keeps the start position and takes first onto c4.
int SymmetryOntoC4(int first) {
    // Tries only maps 0, 2, 4 and 6, in that order, and returns the first that takes the move onto
    // c4. A first move that none of them takes there gives -1.
    for (int k : {0, 2, 4, 6})
        if (book.symmetry_maps[k][first] == SquareOf(4, 3)) return k;
    return -1;
}

// The book code of the position after each move of a legal sequence (cases naming the sides).
std::vector<std::pair<int, int>> LineCodes(const std::string& sequence) {
    PrepareBookWalk();
    std::vector<std::pair<int, int>> codes;
    for (size_t m = 0; m < sequence.size(); m += 2) {
        // The letter case picks the side, so the sequence must already carry cases, as
        // ReplaySequence sets them.
        ApplyMoveUnhashed(std::isupper(static_cast<unsigned char>(sequence[m])) ? SQ_BLACK : SQ_WHITE,
                          SquareOfText(sequence[m], sequence[m + 1]));
        int code1, code2, symmetry;
        BookPositionCode(&code1, &code2, &symmetry);
        codes.emplace_back(code1, code2);
    }
    // Resets the board for whichever replay or coding comes next.
    PrepareBookWalk();
    return codes;
}

// A square's name in lower case (ReplaySequence sets the case of the side that moved).
std::string MoveText(int square) {
    std::string text;
    text.push_back(static_cast<char>('a' + square % 10 - 1));
    text.push_back(static_cast<char>('0' + square / 10));
    return text;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    if (WriteFileReplacing(path, text.data(), text.size())) return true;
    *error = "Cannot create source file '" + path + "'";
    return false;
}

std::string CreationLine() {
    std::string time_text = TimeText(0);
    if (time_text.empty() || time_text.back() != '\n') time_text.push_back('\n');
    return "   Automatically created by KRB on " + time_text;
}

std::string Format(const char* format, long a, long b = 0, long c = 0) {
    char buffer[64];
    // The format may use fewer than three values, and the unused ones are ignored. Ints such as
    // levels and codes are widened to long by the parameters to match %ld.
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

bool ReadOpeningList(const char* path, std::vector<NamedOpening>* openings, std::string* error) {
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines, error)) return false;
    if (lines.empty()) return LineError(path, 1, "no count", error);
    char* end = nullptr;
    const long count = std::strtol(lines[0].c_str(), &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
    if (end == lines[0].c_str() || *end != '\0' || count < 0 || count > OPENING_LIST_LIMIT)
        return LineError(path, 1, "not a count of openings", error);
    // A list shorter than its count is reported at its last line.
    if (lines.size() - 1 < static_cast<size_t>(count))
        return LineError(path, lines.size(),
                         "the list ends before its " + std::to_string(count) + " openings", error);
    // Lines after the counted ones may only be blank.
    for (size_t i = 1 + static_cast<size_t>(count); i < lines.size(); ++i)
        if (lines[i].find_first_not_of(" \t\r") != std::string::npos)
            return LineError(path, i + 1, "more openings than the count says", error);
    for (long i = 1; i <= count; ++i) {
        const std::string& text = lines[static_cast<size_t>(i)];
        // npos means no blank, so the whole line becomes the sequence and the empty rest fails as
        // "no name".
        const size_t word_end = std::min(text.find_first_of(" \t"), text.size());
        NamedOpening opening;
        opening.sequence = text.substr(0, word_end);
        if (const char* problem = SequenceProblem(opening.sequence))
            return LineError(path, static_cast<size_t>(i) + 1, problem, error);
        if (const char* problem = NameProblem(text.substr(word_end), &opening.name))
            return LineError(path, static_cast<size_t>(i) + 1, problem, error);
        openings->push_back(opening);
    }
    return true;
}

bool ReadNamedOpeningsTsv(const char* path, std::vector<NamedOpening>* openings, std::string* error) {
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines, error)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        // Skipped comment and blank lines still count, so i + 1 stays the file's line number.
        if (text.empty() || text[0] == '#' || text.find_first_not_of(" \t\r") == std::string::npos) continue;
        const size_t tab = text.find('\t');
        // Exactly one tab is required, because a second tab would leave it unclear where the moves
        // start.
        if (tab == std::string::npos || text.find('\t', tab + 1) != std::string::npos)
            return LineError(path, i + 1, "not a name and moves separated by one tab", error);
        NamedOpening opening;
        if (const char* problem = NameProblem(text.substr(0, tab), &opening.name))
            return LineError(path, i + 1, problem, error);
        std::string moves = text.substr(tab + 1);
        while (!moves.empty() && (moves.back() == '\r' || IsBlank(moves.back()))) moves.pop_back();
        if (const char* problem = SequenceProblem(moves)) return LineError(path, i + 1, problem, error);
        // Every move is turned by the same map as the first, e.g. a line starting f5 is mapped so
        // that f5 lands on c4, and the rest keeps its shape relative to it.
        const int symmetry = SymmetryOntoC4(SquareOfText(moves[0], moves[1]));
        if (symmetry < 0) return LineError(path, i + 1, "the first move is not a legal first move", error);
        for (size_t m = 0; m < moves.size(); m += 2)
            opening.sequence += MoveText(book.symmetry_maps[symmetry][SquareOfText(moves[m], moves[m + 1])]);
        // BY_TURN both checks legality and writes each move's case, passes included.
        if (!ReplaySequence(&opening.sequence, MoveSides::BY_TURN))
            return LineError(path, i + 1, "a move that is not legal", error);
        openings->push_back(opening);
        // Tested after the push, so the error is reported on the first line past
        // OPENING_LIST_LIMIT.
        if (openings->size() > OPENING_LIST_LIMIT) return LineError(path, i + 1, "too many openings", error);
    }
    return true;
}

std::vector<NamedOpening> ChooseBuiltInOpenings(const std::vector<NamedOpening>& openings) {
    // 1. Short enough.
    std::vector<NamedOpening> chosen;
    // Two characters per move, so this keeps sequences of at most BUILT_IN_MOVES_MAX moves.
    for (const NamedOpening& opening : openings)
        if (opening.sequence.size() <= 2 * BUILT_IN_MOVES_MAX) chosen.push_back(opening);
    // 2. No transpositions into a kept opening's position.
    std::stable_sort(chosen.begin(), chosen.end(), [](const NamedOpening& a, const NamedOpening& b) {
        // Shorter sequences sort first, so when two openings reach the same position the shorter,
        // or at equal length the lexically smaller, one is kept.
        return a.sequence.size() != b.sequence.size() ? a.sequence.size() < b.sequence.size()
                                                      : a.sequence < b.sequence;
    });
    std::map<std::pair<int, int>, std::string> kept_positions; // final position -> its sequence
    std::vector<NamedOpening> untransposed;
    for (const NamedOpening& opening : chosen) {
        const std::vector<std::pair<int, int>> codes = LineCodes(opening.sequence);
        if (codes.empty()) continue;
        bool transposed = false; // or a second name for a kept position
        // A position along the way may match a kept one only if that kept opening is exactly this
        // sequence's own prefix up to that move, letter case included. A match at the final move
        // always drops the opening as a second name for a position already kept.
        for (size_t m = 0; m < codes.size() && !transposed; ++m) {
            const auto kept = kept_positions.find(codes[m]);
            transposed = kept != kept_positions.end() &&
                         (m + 1 == codes.size() || kept->second != opening.sequence.substr(0, 2 * m + 2));
        }
        if (transposed) continue;
        kept_positions.emplace(codes.back(), opening.sequence);
        untransposed.push_back(opening);
    }
    // 3. Tree order, not too deep: a left-out opening encloses only openings that are deeper still.
    std::stable_sort(untransposed.begin(), untransposed.end(),
                     [](const NamedOpening& a, const NamedOpening& b) { return a.sequence < b.sequence; });
    chosen.clear();
    std::vector<const std::string*> enclosing; // the stack of the level rule, over the kept openings
    for (const NamedOpening& opening : untransposed) {
        // Pops until the top of the stack is a prefix of this sequence, so the stack holds only
        // the kept openings enclosing it.
        while (!enclosing.empty() &&
               opening.sequence.compare(0, enclosing.back()->size(), *enclosing.back()) != 0)
            enclosing.pop_back();
        // A left-out opening is not pushed, but its continuations find the same enclosing stack,
        // so they are left out too.
        if (enclosing.size() > BUILT_IN_LEVEL_MAX) continue;
        chosen.push_back(opening);
        enclosing.push_back(&opening.sequence);
    }
    return chosen;
}

// Each level counts the earlier openings still on the stack that are prefixes of this one. For
// "C4c3", "C4c3D3", "C4e3" this gives 0, 1, 0. The list is expected in tree order.
std::vector<int> OpeningLevels(const std::vector<NamedOpening>& openings) {
    std::vector<std::string> stack;
    std::vector<int> levels;
    for (const NamedOpening& opening : openings) {
        while (!stack.empty() && opening.sequence.compare(0, stack.back().size(), stack.back()) != 0)
            stack.pop_back();
        levels.push_back(static_cast<int>(stack.size()));
        stack.push_back(opening.sequence);
    }
    return levels;
}

std::string CStringContents(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"' || c == '?') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c == '\t') {
            out += "\\t";
        } else if (std::isprint(c)) {
            out.push_back(ch);
        } else {
            // Always three octal digits, so a digit that follows cannot extend the escape. Byte
            // 200, for instance, becomes "\310".
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out;
}

bool OpeningNameTexts(const std::vector<NamedOpening>& openings, std::string* header, std::string* source,
                      std::string* error) {
    const long n = static_cast<long>(openings.size());
    *header = "/*\n   opname.h\n\n" + CreationLine() + "*/\n\n\n" +
              "#ifndef OPNAME_H\n#define OPNAME_H\n\n\n" +
              Format("#define OPENING_COUNT       %ld\n\n\n", n) +
              "typedef struct {\n  char *name;\n  char *sequence;\n  int hash_val1;\n  int hash_val2;\n"
              "  int level;\n} OpeningDescriptor;\n\n\n"
              "extern OpeningDescriptor opening_list[OPENING_COUNT];\n\n\n#endif  /* OPNAME_H */\n";
    *source = "/*\n   opname.c\n\n" + CreationLine() + "*/\n\n\n#include \"opname.h\"\n\n\n" +
              "OpeningDescriptor opening_list[OPENING_COUNT] = {\n";
    const std::vector<int> levels = OpeningLevels(openings);
    for (size_t i = 0; i < openings.size(); ++i) {
        std::string sequence = openings[i].sequence;
        // Openings are checked again here because this function writes whatever list it is given,
        // not just one the readers produced.
        if (const char* problem = SequenceProblem(sequence)) {
            *error = "opening " + std::to_string(i + 1) + " (" + openings[i].name + "): " + problem;
            return false;
        }
        // BY_CASE trusts the cases already stored, so each move must be legal for the side its
        // case names.
        if (!ReplaySequence(&sequence, MoveSides::BY_CASE)) {
            *error =
                "opening " + std::to_string(i + 1) + " (" + openings[i].name + "): a move that is not legal";
            return false;
        }
        // Replay once more to code the final position (ReplaySequence leaves the start position).
        const auto [code1, code2] = LineCodes(sequence).back();
        *source += "   { \"" + CStringContents(openings[i].name) + "\",\n     \"" +
                   CStringContents(sequence) + "\",\n     " +
                   Format("%ld, %ld, %ld }", code1, code2, levels[i]) +
                   (i + 1 < openings.size() ? " ,\n" : "");
    }
    // Leaves the board at the book-walk start for later callers.
    PrepareBookWalk();
    *source += "\n};\n";
    return true;
}

bool WriteOpeningNameFiles(const std::vector<NamedOpening>& openings, const std::string& folder,
                           std::string* error) {
    std::string header, source;
    if (!OpeningNameTexts(openings, &header, &source, error)) return false;
    // && stops after a failed header, so opname.c is written only when opname.h was.
    return WriteTextFile(folder + "opname.h", header, error) &&
           WriteTextFile(folder + "opname.c", source, error);
}

void SetUpOpeningNameEngine() {
    InitMoveTables();
    SetNaturalMoveOrder();
    BuildLineTables();
    InitOpeningBook();
}

int GenerateOpeningNames(const char* path) {
    std::vector<NamedOpening> openings;
    std::string error;
    // Reads only the generator's own list format, neither turns nor chooses openings, and writes
    // into the current folder.
    if (!ReadOpeningList(path, &openings, &error) || !WriteOpeningNameFiles(openings, "", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
