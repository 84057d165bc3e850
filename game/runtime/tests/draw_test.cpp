// Drawing primitives and the font, checked pixel by pixel on the small cases and by golden hashes of the
// back buffer on whole scenes (edges, viewport clipping, every glyph, wrapping).
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "game/runtime/tests/screen_fixture.h"
#include "tests/screen_dump.h"

namespace {

using Points = std::set<std::pair<int, int>>;

Points LitPoints(const Screen& s) {
    Points p;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (s.back_buffer[y * SCREEN_WIDTH + x]) p.insert({x, y});
    return p;
}

// With DUMP_DIR set, a test's picture is written there as a PPM for a look.
void Dump(const Screen& s, const char* name) {
    DumpRgb565(s.back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name);
}

using DrawTest = ScreenTest;

TEST_F(DrawTest, PixelsOutsideTheScreenOrViewportAreSkipped) {
    s().SetViewport(10, 20);
    const struct {
        int x, y;
        bool written;
    } cases[] = {{239, 10, true}, {0, 29, true}, {240, 15, false},
                 {-1, 15, false}, {5, 9, false}, {5, 30, false}};
    for (const auto& c : cases) {
        s().Clear();
        s().PutPixel(c.x, c.y, 0xFFFF);
        EXPECT_EQ(Lit(), c.written ? 1 : 0) << c.x << "," << c.y;
        s().BlendPixel(c.x, c.y, 0xFFFF);
        EXPECT_EQ(Lit(), c.written ? 1 : 0);
        if (c.written) {
            EXPECT_EQ(s().back_buffer[c.y * SCREEN_WIDTH + c.x],
                      0xF7DE); // white over white loses the low bits
        }
    }
    // Clearing and filling cover the whole buffer whatever the viewport.
    s().Fill(0x0841);
    EXPECT_EQ(s().back_buffer[0], 0x0841);
    EXPECT_EQ(s().back_buffer[SCREEN_WIDTH * SCREEN_HEIGHT - 1], 0x0841);
    s().Clear();
    EXPECT_EQ(Lit(), 0);
}

TEST_F(DrawTest, BlendMixesHalfAndHalf) {
    s().BlendPixel(3, 3, 0xFFFF);
    EXPECT_EQ(s().back_buffer[3 * SCREEN_WIDTH + 3], 0x7BEF);
    s().PutPixel(4, 4, 0xF800);
    s().BlendPixel(4, 4, 0x001F);
    EXPECT_EQ(s().back_buffer[4 * SCREEN_WIDTH + 4], 0x780F);
}

TEST_F(DrawTest, RectanglesSetAllFourCorners) {
    s().DrawRect(10, 10, 10, 10, 0xFFFF);
    EXPECT_EQ(LitPoints(s()), (Points{{10, 10}}));
    s().Clear();
    s().DrawRect(10, 10, 12, 11, 0xFFFF);
    EXPECT_EQ(LitPoints(s()), (Points{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}));
    s().Clear();
    s().DrawHLine(5, 5, 0, 0xFFFF);
    s().DrawVLine(5, 5, -3, 0xFFFF);
    EXPECT_EQ(Lit(), 0);
}

TEST_F(DrawTest, LinesIncludeBothEndsAndDoNotDependOnDirection) {
    const Points flat{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    s().DrawLine(0, 0, 5, 2, 0xFFFF);
    EXPECT_EQ(LitPoints(s()), flat);
    s().Clear();
    s().DrawLine(5, 2, 0, 0, 0xFFFF);
    EXPECT_EQ(LitPoints(s()), flat);
    s().Clear();
    s().DrawLine(7, 3, 5, 8, 0xFFFF); // steep, x falling as y grows
    EXPECT_EQ(LitPoints(s()), (Points{{7, 3}, {7, 4}, {6, 5}, {6, 6}, {5, 7}, {5, 8}}));
    s().Clear();
    s().DrawLine(9, 9, 9, 9, 0xFFFF);
    EXPECT_EQ(LitPoints(s()), (Points{{9, 9}}));
    s().Clear();
    s().DrawBlendLine(0, 0, 5, 2, 0xFFFF);
    EXPECT_EQ(LitPoints(s()), flat);
    EXPECT_EQ(s().back_buffer[2 * SCREEN_WIDTH + 5], 0x7BEF);
}

// Every primitive crossing every edge, with the viewport narrowed to rows 40-279.
void DrawEdgeScene(Screen& s) {
    s.SetViewport(40, 240);
    s.DrawHLine(-20, 50, 300, 0xF800);
    s.DrawHLine(200, 60, 2000000000, 0x07E0);
    s.DrawVLine(5, -100, 1000, 0x001F);
    s.DrawVLine(239, 270, 30, 0xFFE0);
    s.DrawRect(-10, 30, 250, 290, 0xFFFF);
    s.DrawRect(100, 100, 60, 60, 0x07FF); // corners given the wrong way round
    s.DrawLine(-50, -50, 300, 400, 0xF81F);
    s.DrawLine(230, 20, 250, 300, 0xFFFF);
    s.DrawBlendLine(0, 279, 239, 40, 0xFFFF);
    for (int i = -3; i < 3; ++i) s.PutPixel(i * 100, 40 + i, 0xFFFF);
    s.DrawText("clipped text at the bottom edge", 60, 277, 0x9FE1);
    s.DrawText("and at the top", 150, 37, 0x1D3B);
    s.SetViewport(0, 320);
}

TEST_F(DrawTest, PrimitivesClipAtTheEdgesAndTheViewport) {
    DrawEdgeScene(s());
    Dump(s(), "edges");
    for (int y : {0, 39, 280, 319})
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(s().back_buffer[y * SCREEN_WIDTH + x], 0) << x << "," << y;
    EXPECT_EQ(s().back_buffer[50 * SCREEN_WIDTH + 0], 0xF800);
    EXPECT_EQ(s().back_buffer[60 * SCREEN_WIDTH + 239], 0x07E0);
    EXPECT_EQ(HashBackBuffer(s()), 0xacfcb2bb68109d74ull);
}

TEST_F(DrawTest, FontDrawsEveryGlyph) {
    s().DrawText(GLYPH_CHARS, 0, 0, 0xFFFF);
    s().DrawText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 30, 0xFFFF);
    Dump(s(), "font");
    // Upper case draws the lower-case glyphs.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 26 * 6; ++x)
            ASSERT_EQ(s().back_buffer[y * SCREEN_WIDTH + x], s().back_buffer[(y + 30) * SCREEN_WIDTH + x])
                << x;
    // "a" is :ooo: / o:::o / ooooo / o:::o / o:::o.
    const char* a[5] = {":ooo:", "o:::o", "ooooo", "o:::o", "o:::o"};
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(s().back_buffer[r * SCREEN_WIDTH + j] != 0, a[r][j] == 'o');
    EXPECT_EQ(HashBackBuffer(s()), 0x781b038fa3f401efull);
}

TEST_F(DrawTest, TextLeavesTheCursorAtItsEnd) {
    EXPECT_EQ(s().DrawText("ab", 0, 0, 0xFFFF), 2);
    EXPECT_EQ(s().text_x, 12);
    EXPECT_EQ(s().text_y, 0);
    s().DrawTextAtCursor("c", 0xFFFF);
    EXPECT_EQ(s().text_x, 18);
    s().Clear();
    EXPECT_EQ(s().DrawNumber(-120, 10, 10, 0xFFFF), 4);
    EXPECT_EQ(s().text_x, 34);
    // Characters outside the font, and codes 128-255, advance like a blank.
    s().Clear();
    EXPECT_EQ(s().DrawText("(%\x80\xFF", 0, 0, 0xFFFF), 4);
    EXPECT_EQ(Lit(), 0);
    EXPECT_EQ(s().text_x, 24);
    // Backspace steps back 8 once past x 2, else it draws as a blank.
    s().DrawText("a\b", 0, 0, 0xFFFF);
    EXPECT_EQ(s().text_x, -2);
    s().DrawText("\b", 2, 0, 0xFFFF);
    EXPECT_EQ(s().text_x, 8);
    EXPECT_EQ(s().DrawText(nullptr, 0, 0, 0xFFFF), 0);
}

TEST_F(DrawTest, LongWordsBreakAtTheRightEdge) {
    const std::string forty(40, 'm');
    s().DrawText(forty.c_str(), 0, 0, 0xFFFF);
    EXPECT_EQ(s().text_x, 0); // the 40th letter starts at 234 and ends the line
    EXPECT_EQ(s().text_y, 7);
    s().Clear();
    s().DrawText((forty + "mm").c_str(), 0, 0, 0xFFFF);
    EXPECT_EQ(s().text_x, 12);
    EXPECT_EQ(s().text_y, 7);
    EXPECT_NE(s().back_buffer[7 * SCREEN_WIDTH + 0], 0);
}

TEST_F(DrawTest, WordsWrapAtABlankAndLineFeedsStartAtTheFirstColumn) {
    s().DrawText("hello world", 200, 0, 0xFFFF);
    EXPECT_EQ(s().text_x, 230);
    EXPECT_EQ(s().text_y, 7);
    for (int x = 230; x < 240; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_EQ(s().back_buffer[y * SCREEN_WIDTH + x], 0); // blank not drawn
    s().Clear();
    s().DrawText("ab\ncd", 20, 0, 0xFFFF);
    EXPECT_EQ(s().text_x, 32);
    EXPECT_EQ(s().text_y, 7);
    // A blank followed by a line feed before the next blank does not wrap, however long the rest is.
    s().Clear();
    s().DrawText("word xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nz", 0, 0, 0xFFFF);
    EXPECT_EQ(s().text_y, 7);
    EXPECT_EQ(s().text_x, 6);
    // Here the next blank comes before the line feed: the first blank wraps, the second does not.
    s().Clear();
    s().DrawText("word xx yy\nz", 200, 0, 0xFFFF);
    EXPECT_EQ(s().text_y, 14);
    EXPECT_EQ(s().text_x, 206);
}

TEST_F(DrawTest, ParagraphWrapsLikeTheGameShowsIt) {
    const char* text =
        "mission 3: hold the ridge. the enemy has two bases to the north.\nbuild a refinery near the "
        "tessarin field, then train at least 6 units before they attack! [press start]";
    s().DrawText(text, 5, 5, 0xFFFF);
    s().DrawText("score: 1234/5678 #1 @home 'x' <a> a+b=c, d-e? \\ok\\", 5, 100, 0x9FE1);
    Dump(s(), "paragraph");
    EXPECT_EQ(HashBackBuffer(s()), 0x4235404cd2ec06bdull);
}

} // namespace
