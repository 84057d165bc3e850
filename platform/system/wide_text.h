// Conversions between the wide texts of the handheld interfaces and the UTF-8 texts of the host (files,
// terminal, SDL). Bad sequences become U+FFFD; nothing here fails.
#pragma once

#include <string>

std::string Utf8FromWide(const wchar_t* text);
std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& text);
// ASCII letters folded to lower case; other characters kept. Used for matching names without regard to case.
std::string FoldCase(const std::string& text);
std::wstring FoldCase(const std::wstring& text);
