// The SGF reader: one function per grammar element (collection, game tree, sequence, node, property,
// value), each looking at the current character and consuming with NextChar, and answering whether it
// recognised its element. Recursion happens only for nested game trees, and their depth is bounded, so no
// input can exhaust the stack; every other repetition is a loop that consumes at least one character.
#include "othello/handheld/sgf_reader.h"

#include <cassert>
#include <cstring>

#include "platform/files/file_services.h"

namespace {

// Value types of a property, and the flag that asks a move to be recorded.
constexpr int TYPE_NUMBER = 0x1;
constexpr int TYPE_REAL = 0x2;
constexpr int TYPE_DOUBLE = 0x4;
constexpr int TYPE_COLOR = 0x8;
constexpr int TYPE_SIMPLE_TEXT = 0x10;
constexpr int TYPE_TEXT = 0x20;
constexpr int TYPE_MOVE = 0x80;
constexpr int TYPE_POINT = 0x100;
constexpr int TYPE_COLOR_REAL = 0x200;
constexpr int RECORD_MOVE = 0x400;
// ParsePropIdent's answer for an identifier that is not in the table.
constexpr int FOREIGN = 0x10000;

constexpr int END = -1;

struct PropertyType {
    const char* ident;
    int bits;
};

constexpr PropertyType PROPERTIES[] = {
    {"GM", TYPE_NUMBER},
    {"FF", TYPE_NUMBER},
    {"SZ", TYPE_NUMBER},
    {"DE", TYPE_NUMBER},
    {"TM", TYPE_REAL},
    {"BL", TYPE_REAL},
    {"WL", TYPE_REAL},
    {"EL", TYPE_REAL},
    {"BM", TYPE_DOUBLE},
    {"TE", TYPE_DOUBLE},
    {"PL", TYPE_COLOR},
    {"US", TYPE_SIMPLE_TEXT},
    {"DT", TYPE_SIMPLE_TEXT},
    {"AP", TYPE_SIMPLE_TEXT},
    {"CP", TYPE_SIMPLE_TEXT},
    {"PB", TYPE_SIMPLE_TEXT},
    {"PW", TYPE_SIMPLE_TEXT},
    {"OE", TYPE_SIMPLE_TEXT},
    {"N", TYPE_SIMPLE_TEXT},
    {"GC", TYPE_TEXT},
    {"ON", TYPE_TEXT},
    {"IN", TYPE_TEXT},
    {"B", TYPE_MOVE | RECORD_MOVE},
    {"W", TYPE_MOVE | RECORD_MOVE},
    {"EX", TYPE_MOVE},
    {"AB", TYPE_POINT},
    {"AW", TYPE_POINT},
    {"V", TYPE_COLOR_REAL},
    {"RE", TYPE_COLOR_REAL},
    {"OS", TYPE_COLOR_REAL},
};

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsUpper(int c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(int c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// What a move value turned out to be.
enum MoveKind { MOVE_NONE, MOVE_STONE, MOVE_PASS };
struct MoveValue {
    MoveKind kind;
    char letter;
    char digit;
};

void RecordMove(SgfReader* r, char letter, char digit) {
    if (r->main_line != 1 || r->move_count >= SGF_MAX_MOVES) return;
    assert(r->move_count >= 0);
    r->moves[2 * r->move_count] = letter;
    r->moves[2 * r->move_count + 1] = digit;
    ++r->move_count;
}

bool Number(SgfReader* r) {
    if (r->ch == '+' || r->ch == '-') NextChar(r);
    int digits = 0;
    while (IsDigit(r->ch)) ++digits, NextChar(r);
    return digits > 0;
}

bool Real(SgfReader* r) {
    if (!Number(r)) return false;
    if (r->ch == '.') {
        NextChar(r);
        while (IsDigit(r->ch)) NextChar(r);
    }
    return true;
}

bool Double(SgfReader* r) {
    if (r->ch != '1' && r->ch != '2') return false;
    NextChar(r);
    return true;
}

bool Color(SgfReader* r) {
    if (r->ch != 'B' && r->ch != 'W') return false;
    NextChar(r);
    return true;
}

bool ColorReal(SgfReader* r) {
    Color(r);
    return Real(r);
}

// Every character up to the closing "]" (not consumed) or the end; "\" takes the next character as it is.
bool Text(SgfReader* r) {
    int count = 0;
    while (r->ch != END && r->ch != ']') {
        if (r->ch == '\\') {
            NextChar(r);
            if (r->ch == END) break;
        }
        NextChar(r);
        ++count;
    }
    return count > 0;
}

// A letter and a digit (ours, "f5"), or two letters, column then row, as other programs write ("fe").
bool Stone(SgfReader* r, MoveValue* out) {
    if (!IsUpper(r->ch) && !IsLower(r->ch)) return false;
    const char letter = static_cast<char>(r->ch);
    NextChar(r);
    if (!IsDigit(r->ch) && !IsLower(r->ch)) {
        ReportParseError(r, "Expecting digit in Stone");
        return false;
    }
    *out = MoveValue{MOVE_STONE, letter, static_cast<char>(r->ch)};
    NextChar(r);
    return true;
}

// A stone, or a pass: an empty value or "tt".
bool Move(SgfReader* r, MoveValue* out) {
    if (r->ch == ']') {
        *out = MoveValue{MOVE_PASS, 0, 0};
        return true;
    }
    if (r->ch == 't') {
        NextChar(r);
        if (r->ch == 't') {
            NextChar(r);
            *out = MoveValue{MOVE_PASS, 0, 0};
            return true;
        }
        if (!IsDigit(r->ch) && !IsLower(r->ch)) {
            ReportParseError(r, "Expecting digit in Stone");
            return false;
        }
        *out = MoveValue{MOVE_STONE, 't', static_cast<char>(r->ch)};
        NextChar(r);
        return true;
    }
    return Stone(r, out);
}

// Tries the value types the bits allow, in the table's order, until one succeeds.
bool ValueType(SgfReader* r, int bits, MoveValue* move) {
    MoveValue scratch{MOVE_NONE, 0, 0};
    if ((bits & TYPE_NUMBER) && Number(r)) return true;
    if ((bits & TYPE_REAL) && Real(r)) return true;
    if ((bits & TYPE_DOUBLE) && Double(r)) return true;
    if ((bits & TYPE_COLOR) && Color(r)) return true;
    if ((bits & TYPE_SIMPLE_TEXT) && Text(r)) return true;
    if ((bits & TYPE_TEXT) && Text(r)) return true;
    if ((bits & TYPE_MOVE) && Move(r, move ? move : &scratch)) return true;
    if ((bits & TYPE_POINT) && Stone(r, &scratch)) return true;
    if ((bits & TYPE_COLOR_REAL) && ColorReal(r)) return true;
    ReportParseError(r, "Cannot parse ValueType");
    return false;
}

// Past the "]" that closes the value the reader is in; false at the end of the file.
bool SkipToValueEnd(SgfReader* r) {
    while (r->ch != END) {
        if (r->ch == ']') {
            NextChar(r);
            return true;
        }
        if (r->ch == '\\') NextChar(r);
        if (r->ch != END) NextChar(r);
    }
    return false;
}

// "[" value (":" value) "]". A value that does not parse is reported and skipped to its "]", so the rest of
// the file is still read; for a recorded move it leaves the bad pair in the list.
bool PropValue(SgfReader* r, int bits) {
    if (r->ch != '[') return false;
    NextChar(r);
    MoveValue move{MOVE_NONE, 0, 0};
    bool clean = ValueType(r, bits, &move);
    if (r->ch == ':') {
        NextChar(r);
        ValueType(r, bits, nullptr);
        clean = clean && (bits & TYPE_MOVE) == 0; // a move has one part
    }
    bool closed = r->ch == ']';
    if (closed) {
        NextChar(r);
    } else {
        clean = false;
        ReportParseError(r, "Expecting ] in PropValue");
        closed = SkipToValueEnd(r);
    }
    if (bits & RECORD_MOVE) {
        if (!clean)
            RecordMove(r, SGF_BAD_MOVE, SGF_BAD_MOVE);
        else if (move.kind == MOVE_STONE)
            RecordMove(r, move.letter, move.digit);
    }
    return closed;
}

// The values of a property the reader does not know, unread.
bool SkipValue(SgfReader* r) {
    if (r->ch != '[') return false;
    NextChar(r);
    if (SkipToValueEnd(r)) return true;
    ReportParseError(r, "Expecting ] in PropValue");
    return false;
}

// An identifier of upper-case letters (lower-case ones, which older files mix in, are passed over): its
// bits, FOREIGN when the table does not hold it, 0 when the current character starts none.
int ParsePropIdent(SgfReader* r) {
    if (!IsUpper(r->ch)) return 0;
    char ident[4] = {};
    int length = 0;
    while (IsUpper(r->ch) || IsLower(r->ch)) {
        if (IsUpper(r->ch)) {
            if (length < 3) ident[length] = static_cast<char>(r->ch);
            ++length;
        }
        NextChar(r);
    }
    if (length > 2) return FOREIGN;
    for (const PropertyType& p : PROPERTIES)
        if (std::strcmp(p.ident, ident) == 0) return p.bits;
    return FOREIGN;
}

bool Property(SgfReader* r) {
    const int bits = ParsePropIdent(r);
    if (bits == 0) return false;
    const bool foreign = bits == FOREIGN;
    if (!foreign && (bits & RECORD_MOVE) && r->ch != '[') RecordMove(r, SGF_BAD_MOVE, SGF_BAD_MOVE);
    if (!(foreign ? SkipValue(r) : PropValue(r, bits))) {
        ReportParseError(r, "Expecting PropValue in Property");
        return false;
    }
    while (foreign ? SkipValue(r) : PropValue(r, bits)) {
    }
    return true;
}

bool Node(SgfReader* r) {
    if (r->ch != ';') return false;
    NextChar(r);
    while (Property(r)) {
    }
    return true;
}

bool Sequence(SgfReader* r) {
    if (!Node(r)) {
        ReportParseError(r, "Expecting Node in Sequence");
        return false;
    }
    while (Node(r)) {
    }
    return true;
}

bool GameTree(SgfReader* r) {
    if (r->abandoned || r->ch != '(') return false;
    if (r->depth >= SGF_MAX_NESTING) {
        ReportParseError(r, "GameTree nested too deeply");
        r->abandoned = 1;
        return false;
    }
    if (r->depth == 0) ++r->trees;
    ++r->depth;
    NextChar(r);
    Sequence(r);
    while (GameTree(r)) {
    }
    --r->depth;
    if (r->abandoned) return false;
    if (r->ch != ')') {
        ReportParseError(r, "Expecting ')' in GameTree");
        return false;
    }
    r->main_line = 0;
    NextChar(r);
    return true;
}

void ParseCollection(SgfReader* r) {
    r->line = 1;
    r->column = 1;
    r->main_line = 1;
    r->move_count = 0;
    while (r->ch != END)
        if (!GameTree(r)) break;
    if (r->trees == 0) ReportParseError(r, "Expecting GameTree in Collection");
    r->moves[2 * r->move_count] = 0;
}

} // namespace

void NextChar(SgfReader* reader) {
    int c;
    do {
        c = std::fgetc(reader->file);
        if (c == EOF) {
            reader->ch = END;
            return;
        }
        if (c == '\n') {
            ++reader->line;
            reader->column = 1;
        } else {
            ++reader->column;
        }
    } while (IsBlank(c));
    reader->ch = c;
}

void ReportParseError(SgfReader* reader, const char* message) {
    if (reader->reports >= SGF_MAX_REPORTS) return;
    ++reader->reports;
    FILE* log = reader->report_to ? reader->report_to : OpenDeviceFile("debug.log", "a");
    if (!log) return;
    std::fprintf(log, "Parse error on line %d, column %d:  %s\n", reader->line, reader->column, message);
    std::fprintf(log, "Last character read: %c\n", reader->ch);
    if (log != reader->report_to) std::fclose(log);
}

bool ReadSgf(SgfReader* reader) {
    assert(reader->file);
    NextChar(reader);
    ParseCollection(reader);
    return reader->ch == END && reader->trees > 0;
}
