// The tokeniser's rules as a table (separators, collapsing runs, blanks inside tokens, NUL, lines), its
// number parsing with what a bad number gives, Peek, the owned copy, and the in-place text edit.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/world/state/tokenizer.h"

namespace {

// Builds the tokeniser over the string's bytes with their explicit count, so an embedded NUL is
// passed on rather than cut off by the string's terminator; it takes tokens until Next gives null.
std::vector<std::string> Tokens(const std::string& text, std::vector<int>* lines = nullptr) {
    Tokenizer t(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<std::string> out;
    while (const char* token = t.Next()) {
        out.push_back(token);
        // Line is read straight after each Next, so it records the line of the token just taken.
        if (lines) lines->push_back(t.Line());
    }
    return out;
}

struct TokenCase {
    std::string text;
    std::vector<std::string> tokens;
};

// Each case gives a text and the tokens it must split into; the NUL case is built with an explicit
// length of 8, so the bytes after the NUL do reach the tokeniser, and still only "ab" comes out.
TEST(TokenizerTest, SeparatorsAreExactlyCommaParenthesesTabNewlineReturnAndFormFeed) {
    const std::vector<TokenCase> cases = {
        {"a,b(c)d\te\nf\rg\fh", {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {",,(a)),\r\n\t\t,b,,", {"a", "b"}},                           // runs collapse, no empty tokens
        {"Heavy tank,  two blanks ", {"Heavy tank", "  two blanks "}}, // a blank is part of a token
        {"a;b:c.d-e", {"a;b:c.d-e"}},
        {"", {}},
        {",\n(\t)", {}},
        {std::string("ab\0cd,ef", 8), {"ab"}}, // a NUL ends the data
        {"x\v y", {"x\v y"}},                  // vertical tab is not a separator
    };
    // The text is streamed on a failure so that the failing case can be told apart.
    for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(TokenizerTest, LineIsTheLineOfTheLastToken) {
    std::vector<int> lines;
    EXPECT_EQ(Tokens("a\nb,c\r\n\r\nd\n\ne", &lines), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 2, 4, 6}));
}

TEST(TokenizerTest, PeekShowsTheNextTokenWithoutTakingItOrItsLine) {
    const std::string text = "one\ntwo";
    Tokenizer t(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_STREQ(t.Next(), "one");
    EXPECT_STREQ(t.Peek(), "two");
    // Peek looked ahead past the newline, yet Line is still the line of "one".
    EXPECT_EQ(t.Line(), 1);
    EXPECT_STREQ(t.Next(), "two");
    EXPECT_EQ(t.Line(), 2);
    // At the end, Peek gives null just as Next does.
    EXPECT_EQ(t.Peek(), nullptr);
    EXPECT_EQ(t.Next(), nullptr);
}

TEST(TokenizerTest, KeepsItsOwnTerminatedCopy) {
    // The data is not terminated and is changed afterwards: the tokens are the copy's.
    std::vector<uint8_t> data = {'a', 'b', ',', 'c', 'd'};
    Tokenizer t(data.data(), data.size());
    // The source is overwritten after construction; the tokens below must still be "ab" and "cd".
    data.assign(data.size(), 'z');
    EXPECT_STREQ(t.Next(), "ab");
    EXPECT_STREQ(t.Next(), "cd");
    EXPECT_EQ(t.Next(), nullptr);
    // Null data with a zero size is accepted and yields no token.
    Tokenizer empty(nullptr, 0);
    EXPECT_TRUE(empty.Ok());
    EXPECT_EQ(empty.Next(), nullptr);
}

struct NumberCase {
    const char* token;
    bool ok;
    int value;
};

TEST(TokenizerTest, NumbersAreDecimalIntegersAndAnythingElseIsRefusedAsZero) {
    const NumberCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {" 100", false, 0},
        {"100 ", false, 0},
        {"12a", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
        {"--1", false, 0},
    };
    for (const NumberCase& c : cases) {
        // The flag starts at the opposite of the expected result, so each case proves that
        // ParseInt writes it.
        bool ok = !c.ok;
        EXPECT_EQ(ParseInt(c.token, &ok), c.value) << "'" << c.token << "'";
        EXPECT_EQ(ok, c.ok) << "'" << c.token << "'";
    }
    bool ok = true;
    // A null token gives 0 and refuses.
    EXPECT_EQ(ParseInt(nullptr, &ok), 0);
    EXPECT_FALSE(ok);
}

// The data files' numbers, as atoi reads them, stopping at the 32-bit range's ends instead of wrapping.
TEST(TokenizerTest, ReadNumberReadsAsAtoiAndStopsAtTheRangesEnds) {
    const struct {
        const char* token;
        int value;
        bool exact;
    } cases[] = {
        {"100", 100, true},
        {" 100", 100, false},
        {"  -3x", -3, false},
        {"60o", 60, false},
        {"1 2", 1, false},
        {"abc", 0, false},
        {"", 0, false},
        {"-", 0, false},
        {"- 5", 0, false},
        {"+7", 7, true},
        {"2147483647", INT_MAX, true},
        {"2147483648", INT_MAX, false},
        {"-2147483648", INT_MIN, true},
        {"-2147483649", INT_MIN, false},
        {"99999999999999999999999", INT_MAX, false},
        {"-99999999999999999999999", INT_MIN, false},
    };
    // exact is true only when the whole token is a number in range; the value is still read as far
    // as it goes, clamped at the range's ends.
    for (const auto& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(ReadNumber(c.token, &exact), c.value) << c.token;
        EXPECT_EQ(exact, c.exact) << c.token;
    }
    // The exactness flag may be left out.
    EXPECT_EQ(ReadNumber(nullptr), 0);
    // HoldTo keeps a value within its bounds: INT_MIN becomes -5, while 3 is already inside and
    // stays.
    EXPECT_EQ(HoldTo(INT_MIN, -5, 5), -5);
    EXPECT_EQ(HoldTo(3, -5, 5), 3);
}

TEST(TokenizerTest, EditTextTurnsStarsIntoCommasAndBackslashNIntoABlankAndALineBreak) {
    // Trace: each '*' becomes ',', backslash-n becomes a blank and a line break, and in "\\n" the
    // first backslash stays while the second and the n turn into " \n".
    char text[] = "one*two\\nthree\\\\n*";
    EXPECT_STREQ(EditText(text), "one,two \nthree\\ \n,");
    char lone[] = "end\\";
    // A backslash at the very end has no letter after it and stays as it is.
    EXPECT_STREQ(EditText(lone), "end\\");
    EXPECT_EQ(EditText(nullptr), nullptr);
}

} // namespace
