// The game's tokeniser over an owned, NUL-terminated copy of a file's bytes (rules in the header).
#include "tokenizer.h"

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
    size_ = size;
}

Tokenizer::~Tokenizer() { delete[] text_; }

void Tokenizer::SkipSeparators() {}

const char* Tokenizer::Next() { return nullptr; }

const char* Tokenizer::Peek() { return nullptr; }

int ParseInt(const char*, bool* ok) {
    if (ok) *ok = false;
    return 0;
}

char* EditText(char* text) { return text; }
