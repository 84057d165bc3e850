// The one tokeniser of the game's text files (type file, mission file, scripts, episode and sequence lists,
// save names). The readers hand it the bytes of a loaded file; it keeps its own NUL-terminated copy, because
// the runtime's file loading does not terminate its data and because texts handed out point into the copy:
// the copy lives as long as the Tokenizer, so a reader that keeps texts (the type records, briefings,
// scripts) keeps its Tokenizer alive as long as the texts.
//
// Rules:
// - Separators are exactly ',' '(' ')' tab, newline, carriage return and form feed. A blank is not a
//   separator, so "Heavy tank" is one token.
// - A run of separators collapses: no empty tokens.
// - Next() cuts the copy in place (the separator after a token becomes NUL) and returns the token, or null at
//   the end of the data. A NUL byte inside the data ends it.
// - Line() is the 1-based line of the last token returned (counted by newlines), for error messages.
// - ParseInt: an optional '-' or '+' then decimal digits, nothing else (no blanks); values beyond the 32-bit
//   range are refused. A token that is not a number gives `ok` false and the value 0.
// - ReadNumber: a number as the game's data files are read, the way the C library's atoi reads text: leading
//   blanks skipped, an optional sign, then the digits up to the first other character; no digits give 0.
//   Beyond the 32-bit range it stops at the range's end instead of wrapping. `exact` (may be null) tells
//   whether the token was nothing but the number (ParseInt's rule), for the data checker's notes.
// - Texts that briefings and scripts edit in place (EditText: '*' becomes ',', the two characters "\n"
//   become a blank and a line break) stay valid as long as the Tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>

class Tokenizer {
public:
    // Copies `size` bytes of `data` (which need not be terminated).
    Tokenizer(const uint8_t* data, size_t size);
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // False when the copy could not be allocated (every Next() then returns null).
    bool Ok() const { return text_ != nullptr; }
    const char* Next();
    // The next token without consuming it (null at the end).
    const char* Peek();
    int Line() const { return token_line_; }
    // The copy's text from `offset`; texts handed out by Next point into it.
    char* Text() { return text_; }

private:
    void SkipSeparators();
    char* text_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    int line_ = 1;
    int token_line_ = 0;
    const char* peeked_ = nullptr;
    int peeked_line_ = 0;
    bool has_peek_ = false;
};

bool IsTokenSeparator(char c);
// A decimal integer token; `ok` false (and 0) for anything else.
int ParseInt(const char* token, bool* ok);
int ReadNumber(const char* token, bool* exact = nullptr);
// v held to low..high.
inline int HoldTo(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}
// In place: '*' -> ',', "\n" (backslash, n) -> a blank followed by a line break ('\n'). Returns `text`.
char* EditText(char* text);
