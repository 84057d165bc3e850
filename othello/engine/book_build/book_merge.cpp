// The merge reads both files line by line in step and checks every line it uses: the board's letters
// and length, the side to move, the result's numbers, the principal move's square and legality. Results
// are turned into book values from Black's point of view (a win/loss/draw result as a win or loss by 2).
#include "othello/engine/book_build/book_merge.h"

#include <cstring>
#include <memory>
#include <string>

#include "othello/engine/book/book.h"
#include "othello/engine/book_build/book_build.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"

namespace {

// Longest line ReadMergeLine accepts, not counting its line end; the move buffer of MergeResult
// holds one more character for the terminator that %1024s writes.
constexpr int MERGE_LINE_LIMIT = 1024;
// Value stored for a "Black win" result and negated for "White win". For results that are only
// win/loss/draw, TakeResult compares nothing but the sign.
constexpr int WLD_WIN_VALUE = 30002;

enum LineRead { LINE_OK, LINE_END, LINE_TOO_LONG };

// One line without its line end and trailing blanks.
LineRead ReadMergeLine(FILE* file, std::string* text) {
    // The flag `any` separates an empty line ("\n" alone) from the end of the file. A last line
    // without a line end still comes back as LINE_OK.
    text->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        // The size test comes after the line-end test, so a line of exactly 1024 characters
        // followed by '\n' is accepted; only a 1025th character makes it too long.
        if (text->size() >= MERGE_LINE_LIMIT) return LINE_TOO_LONG;
        text->push_back(static_cast<char>(c));
    }
    if (!any) return LINE_END;
    // Stripping '\r' and trailing blanks lets files with CRLF line ends, or stray spaces, still
    // compare equal in Run.
    while (!text->empty() && (text->back() == ' ' || text->back() == '\t' || text->back() == '\r'))
        text->pop_back();
    return LINE_OK;
}

// A board letter: 'X' black, 'O' white, '-' empty, 0 for anything else.
char BoardLetter(char c) {
    if (c == '*' || c == 'X' || c == 'x') return 'X';
    if (c == '0' || c == 'O' || c == 'o') return 'O';
    if (c == '-' || c == '.') return '-';
    return 0;
}

int Sign(int value) {
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

struct MergeResult {
    int value;  // Black's point of view, book units
    bool exact; // exact result, else win/loss/draw
    char move[MERGE_LINE_LIMIT + 1];
};

// Parses a result line; false when it is none of the forms.
bool ParseResult(const std::string& text, MergeResult* result) {
    const char* line = text.c_str();
    result->move[0] = '\0';
    if (std::strncmp(line, "Black win", 9) == 0 || std::strncmp(line, "White win", 9) == 0) {
        result->value = line[0] == 'B' ? WLD_WIN_VALUE : -WLD_WIN_VALUE;
        result->exact = false;
        return std::sscanf(line, "%*s %*s %1024s", result->move) == 1;
    }
    if (std::strncmp(line, "Draw", 4) == 0) {
        result->value = 0;
        result->exact = false;
        return std::sscanf(line, "%*s %1024s", result->move) == 1;
    }
    int black = -1, white = -1;
    if (std::sscanf(line, "%d %*s %d %1024s", &black, &white, result->move) != 3) return false;
    // Disc counts must be non-negative and fit on one board: 40 and 30 is rejected because their
    // sum is over 64.
    if (black < 0 || white < 0 || black + white > 64) return false;
    result->value = SolvedBookValue(black - white);
    result->exact = true;
    return true;
}

class Merger {
public:
    Merger(FILE* out, FILE* err) : out_(out), err_(err) {}

    int Run(const char* script_path, const char* result_path) {
        // unique_ptr with fclose closes both files on every return path, including each Fail. The
        // script is opened first, so when both paths are bad, only the script is reported.
        const std::unique_ptr<FILE, int (*)(FILE*)> script(std::fopen(script_path, "r"), &std::fclose);
        if (script == nullptr) return Fail("Can't open %s\n", script_path);
        const std::unique_ptr<FILE, int (*)(FILE*)> result(std::fopen(result_path, "r"), &std::fclose);
        if (result == nullptr) return Fail("Can't open %s\n", result_path);
        // Resets the board and the search switches before any position is loaded or looked up.
        PrepareBookWalk();
        std::string script_line, result_line;
        int line = 0;
        for (;;) {
            const LineRead a = ReadMergeLine(script.get(), &script_line);
            const LineRead b = ReadMergeLine(result.get(), &result_line);
            // `line` still counts the last complete pair, so the line being read is line + 1.
            if (a == LINE_TOO_LONG || b == LINE_TOO_LONG) return Fail("Line %d is too long\n", line + 1);
            if (a == LINE_END || b == LINE_END) {
                std::fprintf(out_, "%d lines read from the script and result files\n", line);
                // Files of different lengths only get a warning. The merge still ends with status
                // 0 and prints its summary.
                if (a != b)
                    std::fprintf(out_, "Warning: The two files don't have the same number of lines.\n");
                break;
            }
            ++line;
            // Only the third line of each block of four (3, 7, 11, ...) is merged. Every other
            // line must be identical in both files after the trailing blanks are stripped.
            if (line % 4 != 3) {
                if (script_line != result_line)
                    return Fail("Script and result files differ unexpectedly on line %d\n", line);
                continue;
            }
            const int status = MergeLine(line, script_line, result_line);
            if (status != 0) return status;
        }
        std::fprintf(out_, "%d positions merged with the book\n", merged_);
        std::fprintf(out_, "%d positions were already solved for exact score\n", already_exact_);
        std::fprintf(out_, "%d positions were already solved WLD\n", already_wld_);
        std::fprintf(out_, "%d positions had optimal moves leading to new positions\n", new_children_);
        std::fprintf(out_, "\n");
        return 0;
    }

private:
    // Returns 1 so that callers can write `return Fail(...)` and pass the exit status straight up.
    template <typename... Args> int Fail(const char* format, Args... args) {
        std::fprintf(err_, format, args...);
        return 1;
    }

    // The script line into the board; returns the side to move, or -1 after reporting.
    int LoadScriptBoard(int line, const std::string& text) {
        char letters[65];
        for (int i = 0; i < 64; ++i) {
            // A line shorter than 64 characters yields '\0' there, which BoardLetter rejects, so
            // short boards are reported as a bad character.
            const char c = i < static_cast<int>(text.size()) ? text[i] : '\0';
            letters[i] = BoardLetter(c);
            if (letters[i] == 0) {
                std::fprintf(err_, "\nBad character '%c' in board on line %d\n\n", c, line);
                return -1;
            }
        }
        letters[64] = '\0';
        // Index 64 is the separator and is never checked. The side letter is read at index 65 and
        // must map to 'X' or 'O'; '-' is rejected.
        const char side_letter = text.size() > 65 ? BoardLetter(text[65]) : 0;
        if (side_letter != 'X' && side_letter != 'O') {
            std::fprintf(err_, "\nBad side to move '%c' in board on line %d\n\n",
                         text.size() > 65 ? text[65] : ' ', line);
            return -1;
        }
        if (!LoadBoardText(letters)) {
            std::fprintf(err_, "\nBoard on line %d has an empty centre square\n\n", line);
            return -1;
        }
        // The undo stack starts empty for the board just loaded, so the Apply/Retract pair in
        // MergeLine works from a clean stack.
        ResetUndoStack();
        return side_letter == 'X' ? SQ_BLACK : SQ_WHITE;
    }

    // Compares a book position with a new result and takes it where it should. Returns true on a
    // conflict.
    bool TakeResult(int line, BookPosition* position, const MergeResult& result, const char* which) {
        // An exact result also carries BOOK_FLAG_WLD, so an old exact position faces both checks.
        // Against a new win/loss/draw result, only the signs are compared. For example, an old
        // exact +6 and a new "Black win" do not conflict, while a new exact +4 does.
        bool conflict = false;
        if ((position->flags & BOOK_FLAG_WLD) && Sign(result.value) != Sign(position->black_value)) {
            std::fprintf(err_, "Line %d: New %sWLD score %d conflicts with old score %d\n", line, which,
                         result.value, position->black_value);
            conflict = true;
        }
        if ((position->flags & BOOK_FLAG_EXACT) && result.exact && result.value != position->black_value) {
            std::fprintf(err_, "Line %d: New %sexact score %d conflicts with old score %d\n", line, which,
                         result.value, position->black_value);
            conflict = true;
        }
        return conflict;
    }

    // Both values take the result, since a solved result is the same whichever side's search is
    // asked.
    static void Store(BookPosition* position, const MergeResult& result) {
        position->black_value = static_cast<int16_t>(result.value);
        position->white_value = static_cast<int16_t>(result.value);
    }

    // Exact implies win/loss/draw as well, so both flags are set.
    static int SolvedFlags(const MergeResult& result) {
        return result.exact ? BOOK_FLAG_WLD | BOOK_FLAG_EXACT : BOOK_FLAG_WLD;
    }

    // Clears both solved bits before setting the new ones. A conflicting result that is only
    // win/loss/draw therefore drops an old EXACT flag instead of leaving a wrong exact value
    // marked as exact.
    static void ReplaceSolvedFlags(BookPosition* position, const MergeResult& result) {
        position->flags = static_cast<uint16_t>((position->flags & ~(BOOK_FLAG_WLD | BOOK_FLAG_EXACT)) |
                                                SolvedFlags(result));
    }

    int MergeLine(int line, const std::string& script_line, const std::string& result_line) {
        // The script's board and the result line.
        const int side = LoadScriptBoard(line, script_line);
        if (side < 0) return 1;
        MergeResult result;
        if (!ParseResult(result_line, &result))
            return Fail("Line %d: Bad result '%s'\n", line, result_line.c_str());
        // The book position, compared with the result and taking it where it should.
        int symmetry;
        const int record = LookUpBookPosition(&symmetry);
        if (record < 0) return Fail("Position on line %d not found in book\n", line);
        BookPosition* position = &book.book_positions[record];
        // The "already" counts describe the position before this line's result changes its flags.
        if (position->flags & BOOK_FLAG_EXACT)
            ++already_exact_;
        else if (position->flags & BOOK_FLAG_WLD)
            ++already_wld_;
        const bool conflict = TakeResult(line, position, result, "");
        // A win/loss/draw result never replaces an exact value unless their signs conflict. An old
        // exact +6 with a new "Black win" keeps +6, while any exact result or any conflict
        // overwrites the value.
        if (conflict || result.exact || !(position->flags & BOOK_FLAG_EXACT)) Store(position, result);
        if (conflict) ReplaceSolvedFlags(position, result);
        // Without a conflict, flags only gain bits, so an exact position stays exact. After a
        // conflict, this OR repeats what ReplaceSolvedFlags set.
        position->flags |= SolvedFlags(result);
        ++merged_;
        // The principal move and the position after it.
        const char* move = result.move;
        const bool square_text = std::strlen(move) == 2 &&
                                 ((move[0] >= 'a' && move[0] <= 'h') || (move[0] >= 'A' && move[0] <= 'H')) &&
                                 move[1] >= '1' && move[1] <= '8';
        // `| 0x20` lowercases the column letter. "C4" and "c4" both give SquareOf(4, 3), row first
        // and column second.
        const int square = square_text ? SquareOf(move[1] - '0', (move[0] | 0x20) - 'a' + 1) : 0;
        if (!square_text || !ValidateMove(square, side))
            return Fail("Line %d: The PV move '%s' is invalid\n", line, move);
        // Values are from Black's point of view, so the position after the principal move has the
        // same result as the position itself.
        ApplyMoveUnhashed(side, square);
        const int child = LookUpBookPosition(&symmetry);
        if (child < 0) {
            int code1, code2;
            BookPositionCode(&code1, &code2, &symmetry);
            // A new child is marked learned, carries the flag of the side to move after the move
            // (0 when the game is over) and the solved flags, and then takes the value.
            const int added = AddBookPosition(
                code1, code2, BOOK_FLAG_LEARNED | SideFlag(SideToMoveAfter(side)) | SolvedFlags(result));
            Store(&book.book_positions[added], result);
            ++new_children_;
        } else if (TakeResult(line, &book.book_positions[child], result, "child ")) {
            Store(&book.book_positions[child], result);
            ReplaceSolvedFlags(&book.book_positions[child], result);
        }
        // Takes the principal move back. The next merged line loads its own board from the script.
        RetractMoveUnhashed(side, square);
        return 0;
    }

    FILE* out_;
    FILE* err_;
    int merged_ = 0;
    int already_exact_ = 0;
    int already_wld_ = 0;
    int new_children_ = 0;
};

} // namespace

// A fresh Merger per call, so the summary counts start at zero on every run.
int MergeSolvedPositions(const char* script_path, const char* result_path, FILE* out, FILE* err) {
    Merger merger(out, err);
    return merger.Run(script_path, result_path);
}

int MergeSolvedPositions(const char* script_path, const char* result_path) {
    return MergeSolvedPositions(script_path, result_path, stdout, stderr);
}
