// The game's tokeniser over an owned, NUL-terminated copy of a file's bytes (rules in the header). Tokens
// are cut in place so that the texts handed out need no copies of their own and live as long as the copy.
#include "game/world/state/tokenizer.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <new>

bool IsTokenSeparator(char c) {
    return c == ',' || c == '(' || c == ')' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

Tokenizer::Tokenizer(const uint8_t* data, size_t size) {
    text_ = new (std::nothrow) char[size + 1];
    if (!text_) return;
    if (size) std::memcpy(text_, data, size);
    text_[size] = '\0';
    // A NUL inside the data ends it: nothing behind it is ever scanned.
    size_ = std::strlen(text_);
}

Tokenizer::~Tokenizer() {
    delete[] text_;
}

void Tokenizer::SkipSeparators() {
    while (pos_ < size_ && IsTokenSeparator(text_[pos_])) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }
}

const char* Tokenizer::Next() {
    if (has_peek_) {
        has_peek_ = false;
        token_line_ = peeked_line_;
        return peeked_;
    }
    if (!text_) return nullptr;
    // 1. Past the separators before the token.
    SkipSeparators();
    if (pos_ >= size_) return nullptr;
    // 2. The token runs to the next separator (or the end), which becomes its terminator. A newline that
    // ends a token still counts for the line of the next one.
    char* token = text_ + pos_;
    token_line_ = line_;
    while (pos_ < size_ && !IsTokenSeparator(text_[pos_])) ++pos_;
    if (pos_ < size_) {
        if (text_[pos_] == '\n') ++line_;
        text_[pos_++] = '\0';
    }
    assert(pos_ <= size_);
    return token;
}

const char* Tokenizer::Peek() {
    if (!has_peek_) {
        const int line_before = token_line_;
        peeked_ = Next();
        peeked_line_ = token_line_;
        token_line_ = line_before;
        has_peek_ = true;
    }
    return peeked_;
}

int ParseInt(const char* token, bool* ok) {
    bool good = false;
    long long value = 0;
    if (token) {
        const char* p = token;
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        good = *p != '\0';
        for (; *p && good; ++p) {
            if (*p < '0' || *p > '9') {
                good = false;
                break;
            }
            value = value * 10 + (*p - '0');
            // Beyond the 32-bit range (one more for the negative end): refused, never wrapped.
            if (value > static_cast<long long>(INT_MAX) + 1) good = false;
        }
        if (negative) value = -value;
        if (value > INT_MAX || value < INT_MIN) good = false;
    }
    if (ok) *ok = good;
    return good ? static_cast<int>(value) : 0;
}

int ReadNumber(const char* token, bool* exact) {
    if (exact) ParseInt(token, exact);
    if (!token) return 0;
    const char* p = token;
    while (*p == ' ' || *p == '\v') ++p; // separators never reach a token; blanks do
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

char* EditText(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p) {
        if (*p == '*') {
            *p = ',';
        } else if (p[0] == '\\' && p[1] == 'n') {
            p[0] = ' ';
            p[1] = '\n';
            ++p;
        }
    }
    return text;
}
