// The built-in 5x5 font and text drawing. Glyphs are kept as their five row strings ('o' set, ':' clear),
// the form SetGlyph takes, and drawn cell by cell. Upper-case letters use the lower-case glyphs; every other
// character outside the font draws as a blank. Words wrap at the right edge: a blank is taken as a line break
// when the word after it would end past x 235.
#include <cstdio>
#include <cstring>

#include "game/runtime/screen.h"

const char GLYPH_CHARS[] = "abcdefghijklmnopqrstuvwxyz0123456789:!?-=+[] .,><#'@/\\";
static_assert(sizeof GLYPH_CHARS == GLYPH_COUNT + 1, "one character per glyph");

namespace {

constexpr int WRAP_LIMIT = 235;
constexpr int ADVANCE = 6;
constexpr int LINE_HEIGHT = 7;

const char* const FONT_ROWS[GLYPH_COUNT][5] = {
    {":ooo:", "o:::o", "ooooo", "o:::o", "o:::o"}, //  0 'a'
    {"oooo:", "o:::o", "oooo:", "o:::o", "oooo:"}, //  1 'b'
    {":ooo:", "o:::o", "o::::", "o:::o", ":ooo:"}, //  2 'c'
    {"oooo:", "o:::o", "o:::o", "o:::o", "oooo:"}, //  3 'd'
    {"oooo:", "o::::", "ooo::", "o::::", "oooo:"}, //  4 'e'
    {"ooooo", "o::::", "ooo::", "o::::", "o::::"}, //  5 'f'
    {":oooo", "o::::", "o::oo", "o:::o", ":ooo:"}, //  6 'g'
    {"o:::o", "o:::o", "ooooo", "o:::o", "o:::o"}, //  7 'h'
    {"::o::", "::o::", "::o::", "::o::", "::o::"}, //  8 'i'
    {"::::o", "::::o", "::::o", "o:::o", ":ooo:"}, //  9 'j'
    {"o:::o", "o::o:", "ooo::", "o::o:", "o:::o"}, // 10 'k'
    {"o::::", "o::::", "o::::", "o::::", "oooo:"}, // 11 'l'
    {"o:::o", "oo:oo", "o:o:o", "o:::o", "o:::o"}, // 12 'm'
    {"o:::o", "oo::o", "o:o:o", "o::oo", "o:::o"}, // 13 'n'
    {":ooo:", "o:::o", "o:::o", "o:::o", ":ooo:"}, // 14 'o'
    {"oooo:", "o:::o", "oooo:", "o::::", "o::::"}, // 15 'p'
    {":ooo:", "o:::o", "o:::o", "o:o:o", ":oooo"}, // 16 'q'
    {"oooo:", "o:::o", "oooo:", "o::o:", "o:::o"}, // 17 'r'
    {":oooo", "o::::", ":ooo:", "::::o", "oooo:"}, // 18 's'
    {"ooooo", "::o::", "::o::", "::o::", "::o::"}, // 19 't'
    {"o:::o", "o:::o", "o:::o", "o:::o", ":ooo:"}, // 20 'u'
    {"o:::o", "o:::o", ":o:o:", ":o:o:", "::o::"}, // 21 'v'
    {"o:o:o", "o:o:o", "o:o:o", "o:o:o", ":o:o:"}, // 22 'w'
    {"o:::o", ":o:o:", "::o::", ":o:o:", "o:::o"}, // 23 'x'
    {"o:::o", ":o:o:", "::o::", "::o::", "::o::"}, // 24 'y'
    {"ooooo", ":::o:", "::o::", ":o:::", "ooooo"}, // 25 'z'
    {":ooo:", "o:::o", "o:o:o", "o:::o", ":ooo:"}, // 26 '0'
    {":oo::", "::o::", "::o::", "::o::", ":ooo:"}, // 27 '1'
    {"oooo:", "::::o", ":ooo:", "o::::", "ooooo"}, // 28 '2'
    {"oooo:", "::::o", ":ooo:", "::::o", "oooo:"}, // 29 '3'
    {"::oo:", ":o:o:", "o::o:", "ooooo", ":::o:"}, // 30 '4'
    {"ooooo", "o::::", "oooo:", "::::o", "oooo:"}, // 31 '5'
    {":ooo:", "o::::", "oooo:", "o:::o", ":ooo:"}, // 32 '6'
    {"oooo:", ":::o:", "::o::", ":o:::", ":o:::"}, // 33 '7'
    {":ooo:", "o:::o", ":ooo:", "o:::o", ":ooo:"}, // 34 '8'
    {":ooo:", "o:::o", ":oooo", "::::o", ":ooo:"}, // 35 '9'
    {":::::", ":o:::", ":::::", ":::::", ":o:::"}, // 36 ':'
    {":o:::", ":o:::", ":o:::", ":::::", ":o:::"}, // 37 '!'
    {":oooo", "::::o", ":::oo", ":::::", "::o::"}, // 38 '?'
    {":::::", ":::::", ":ooo:", ":::::", ":::::"}, // 39 '-'
    {":::::", ":ooo:", ":::::", ":ooo:", ":::::"}, // 40 '='
    {":::::", ":::o:", ":::o:", ":::o:", ":::o:"}, // 41 '+'
    {":::oo", ":::o:", ":::o:", ":::o:", ":::oo"}, // 42 '['
    {"oo:::", ":o:::", ":o:::", ":o:::", "oo:::"}, // 43 ']'
    {":::::", ":::::", ":::::", ":::::", ":::::"}, // 44 ' '
    {":::::", ":::::", ":::::", ":::::", ":o:::"}, // 45 '.'
    {":::::", ":::::", ":::::", "::o::", ":o:::"}, // 46 ','
    {":o:::", "::o::", ":::o:", "::::o", ":::o:"}, // 47 '>'
    {"::::o", ":::o:", "::o::", ":o:::", "::o::"}, // 48 '<'
    {":o:o:", "ooooo", ":o:o:", "ooooo", ":o:o:"}, // 49 '#'
    {":::o:", ":::o:", ":::::", ":::::", ":::::"}, // 50 '\''
    {":ooo:", "o:::o", "o:ooo", "o:o:o", ":o:o:"}, // 51 '@'
    {"::::o", ":::o:", "::o::", ":o:::", "o::::"}, // 52 '/'
    {"o::::", ":o:::", "::o::", ":::o:", "::::o"}, // 53 '\\'
};

} // namespace

void Screen::SetGlyph(int index, const char* row0, const char* row1, const char* row2, const char* row3,
                      const char* row4) {
    if (index < 0 || index >= GLYPH_COUNT) return;
    const char* rows[5] = {row0, row1, row2, row3, row4};
    for (int r = 0; r < 5; ++r) {
        // A short or missing row is clear in the cells it lacks.
        const size_t n = rows[r] ? std::strlen(rows[r]) : 0;
        for (int j = 0; j < 5; ++j) glyphs[index].rows[r][j] = static_cast<size_t>(j) < n ? rows[r][j] : ':';
        glyphs[index].rows[r][5] = 0;
    }
}

void Screen::BuildFont() {
    for (int& g : glyph_of_char) g = BLANK_GLYPH;
    for (int i = 0; i < GLYPH_COUNT; ++i)
        SetGlyph(i, FONT_ROWS[i][0], FONT_ROWS[i][1], FONT_ROWS[i][2], FONT_ROWS[i][3], FONT_ROWS[i][4]);
    for (int i = 0; i < GLYPH_COUNT; ++i) glyph_of_char[static_cast<unsigned char>(GLYPH_CHARS[i])] = i;
}

int Screen::DrawText(const char* text, int x, int y, int colour) {
    if (!text) return 0;
    const int n = static_cast<int>(std::strlen(text));
    int cx = x, cy = y;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // 1. Word wrap: a blank before a word that would end past the limit breaks the line, unless a line
        //    feed comes first.
        if (c == ' ' && i + 1 < n) {
            int next_blank = n;
            for (int j = i + 1; j < n; ++j)
                if (text[j] == ' ') {
                    next_blank = j;
                    break;
                }
            const char* feed = std::strchr(text + i + 1, '\n');
            const int next_feed = feed ? static_cast<int>(feed - text) : -1;
            if ((next_feed < 0 || next_blank < next_feed) &&
                static_cast<long long>(cx) + ADVANCE * static_cast<long long>(next_blank - i) > WRAP_LIMIT)
                c = '\n';
        }
        if (c == '\n') {
            cy += LINE_HEIGHT;
            cx = x;
            continue;
        }
        if (c == 8 && cx > 2) {
            // 2. Backspace.
            cx -= 8;
        } else {
            // 3. A glyph.
            const int index = glyph_of_char[(c >= 'A' && c <= 'Z') ? c + 32 : c];
            const Glyph& g = glyphs[index];
            for (int r = 0; r < 5; ++r)
                for (int j = 0; j < 5; ++j)
                    if (g.rows[r][j] == 'o') PutPixel(cx + j, cy + r, colour);
            cx += ADVANCE;
        }
        if (cx > WRAP_LIMIT) {
            cy += LINE_HEIGHT;
            cx = x;
        }
    }
    text_x = cx;
    text_y = cy;
    return n;
}

int Screen::DrawTextAtCursor(const char* text, int colour) {
    return DrawText(text, text_x, text_y, colour);
}

int Screen::DrawNumber(int value, int x, int y, int colour) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return DrawText(digits, x, y, colour);
}
