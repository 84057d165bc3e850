// The GDI's contract: shapes exclude their right and bottom edges and lines their end point, pens and
// brushes (null ones too) paint what they should, window contexts are clipped to the window and use its
// client coordinates, text is placed by its format flags, bitmaps copy exactly, object lifetimes are
// checked, and a composite picture keeps its golden hash.
#include <cstdio>

#include "platform/tests/layer_fixture.h"
#include "platform/tests/test_resources.h"

namespace {

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREEN = RGB(0, 255, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF GREY = RGB(128, 128, 128);

LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

class GdiTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hbrBackground = GetStockObject(GRAY_BRUSH);
        wc.lpszClassName = L"Canvas";
        ASSERT_NE(RegisterClassW(&wc), 0);
        window_ = CreateWindowExW(0, L"Canvas", L"Canvas", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        dc_ = GetDC(window_);
        const RECT all{0, 0, 240, 320};
        FillRect(dc_, &all, GetStockObject(WHITE_BRUSH));
    }
    void TearDown() override {
        ReleaseDC(window_, dc_);
        LayerTest::TearDown();
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // The bounding box of the pixels that are not white.
    RECT Inked(const RECT& area) const {
        RECT box{1000, 1000, -1, -1};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (At(x, y) != WHITE) {
                    box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1),
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

void ExpectBox(const RECT& got, int left, int top, int right, int bottom) {
    EXPECT_EQ(got.left, left);
    EXPECT_EQ(got.top, top);
    EXPECT_EQ(got.right, right);
    EXPECT_EQ(got.bottom, bottom);
}

TEST_F(GdiTest, EllipseIsSymmetricAndExcludesItsRightAndBottomEdges) {
    HPEN pen = CreatePen(PS_SOLID, 0, RED);
    HBRUSH brush = CreateSolidBrush(BLUE);
    SelectObject(dc_, pen);
    SelectObject(dc_, brush);
    ASSERT_TRUE(Ellipse(dc_, 10, 40, 25, 55)); // the disc-count symbol: 15 x 15
    ExpectBox(Inked(RECT{0, 0, 60, 80}), 10, 40, 25, 55);
    EXPECT_EQ(At(17, 47), BLUE); // middle filled
    EXPECT_EQ(At(10, 47), RED);  // outline at the sides
    EXPECT_EQ(At(17, 40), RED);
    EXPECT_EQ(At(10, 40), WHITE); // corners outside
    for (int dy = 0; dy < 15; ++dy)
        for (int dx = 0; dx < 15; ++dx) {
            const COLORREF p = At(10 + dx, 40 + dy);
            ASSERT_EQ(p, At(10 + dy, 40 + dx)) << dx << "," << dy; // diagonal mirror
            ASSERT_EQ(p, At(24 - dx, 40 + dy)) << dx << "," << dy; // left-right mirror
            ASSERT_EQ(p, At(10 + dx, 54 - dy)) << dx << "," << dy; // top-bottom mirror
        }
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiTest, PolylineLeavesItsLastPointAndRectangleItsEdgesOut) {
    HPEN pen = CreatePen(PS_SOLID, 0, GREEN);
    HGDIOBJ old = SelectObject(dc_, pen);
    const POINT corner[3] = {{20, 30}, {20, 20}, {30, 20}};
    ASSERT_TRUE(Polyline(dc_, corner, 3));
    for (int y = 20; y <= 30; ++y) EXPECT_EQ(At(20, y), GREEN) << y;
    for (int x = 20; x < 30; ++x) EXPECT_EQ(At(x, 20), GREEN) << x;
    EXPECT_EQ(At(30, 20), WHITE); // the end point
    SelectObject(dc_, old);

    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    Rectangle(dc_, 100, 100, 110, 105);
    ExpectBox(Inked(RECT{90, 90, 130, 130}), 100, 100, 110, 105);
    // Without an outline the fill is one pixel smaller, and the null brush leaves the inside alone.
    SelectObject(dc_, GetStockObject(NULL_PEN));
    Rectangle(dc_, 100, 120, 110, 125);
    ExpectBox(Inked(RECT{90, 115, 130, 130}), 100, 120, 109, 124);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    Rectangle(dc_, 150, 150, 160, 160);
    EXPECT_EQ(At(150, 150), BLACK);
    EXPECT_EQ(At(155, 155), WHITE);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiTest, WindowContextUsesClientCoordinatesAndIsClippedToTheWindow) {
    HWND bar = CreateWindowExW(0, L"Canvas", L"Bar", WS_VISIBLE, 0, 294, 240, 26, window_, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(bar, nullptr);
    HDC dc = GetDC(bar);
    const RECT all{-50, -50, 500, 500};
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPixel(dc, 0, 0), BLACK);
    ReleaseDC(bar, dc);
    ExpectBox(Inked(RECT{0, 0, 240, 320}), 0, 294, 240, 320);
    EXPECT_EQ(ReleaseDC(bar, dc), 0); // released once only
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

TEST_F(GdiTest, TextIsPlacedByItsFormatFlags) {
    SetTextColor(dc_, BLACK);
    SetBkMode(dc_, TRANSPARENT);
    // Right-aligned single line ending at the rectangle's right edge (the status line's form).
    RECT r{224, 242, 225, 243};
    EXPECT_EQ(DrawTextW(dc_, L"-1.5", -1, &r, DT_NOCLIP | DT_SINGLELINE | DT_RIGHT), 12);
    const RECT status = Inked(RECT{150, 230, 240, 270});
    EXPECT_LE(status.right, 225);
    EXPECT_GE(status.right, 222);
    EXPECT_GE(status.left, 225 - 4 * 6);
    // Centred both ways in a 24 x 24 square with the narrow face.
    LOGFONTW narrow{};
    narrow.lfWidth = 4;
    HFONT font = CreateFontIndirectW(&narrow);
    HGDIOBJ old = SelectObject(dc_, font);
    RECT square{40, 40, 64, 64};
    DrawTextW(dc_, L"Win", -1, &square, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    const RECT win = Inked(RECT{30, 30, 80, 80});
    // The 12 x 7 text box goes to (46, 48); its ink runs from the first cell's column 0 to the last cell's
    // column 2 (46-56) and over rows 1-5 of the cell (49-53).
    ExpectBox(win, 46, 49, 57, 54);
    SelectObject(dc_, old);
    EXPECT_TRUE(DeleteObject(font));
    // Word breaks at the width, measured first.
    RECT measured{10, 100, 10 + 6 * 10, 100};
    EXPECT_EQ(DrawTextW(dc_, L"one two three", -1, &measured, DT_WORDBREAK | DT_CALCRECT), 24);
    EXPECT_EQ(measured.right, 10 + 6 * 7);             // "one two" is the widest line
    EXPECT_EQ(Inked(RECT{0, 90, 240, 140}).right, -1); // measuring draws nothing
    // Clipped to the rectangle unless DT_NOCLIP.
    RECT clip{10, 200, 22, 212};
    DrawTextW(dc_, L"WWWW", -1, &clip, DT_LEFT | DT_SINGLELINE);
    EXPECT_LE(Inked(RECT{0, 190, 240, 220}).right, 22);
    // An opaque background fills the character cells.
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, GREY);
    RECT cell{100, 280, 101, 281};
    DrawTextW(dc_, L"  ", -1, &cell, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    ExpectBox(Inked(RECT{90, 270, 140, 300}), 100, 280, 112, 292);
}

TEST_F(GdiTest, BitmapsCopyExactlyAndObjectLifetimesAreChecked) {
    PlatformUseResources(&test_resources::TABLE);
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(123));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(124)), nullptr);
    HDC memory = CreateCompatibleDC(dc_);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    ASSERT_NE(previous, nullptr);
    ASSERT_TRUE(BitBlt(dc_, 50, 60, 4, 2, memory, 0, 0, SRCCOPY));
    const COLORREF row0[4] = {RED, GREEN, BLUE, WHITE};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(50 + x, 60), row0[x]) << x;
        EXPECT_EQ(At(50 + x, 61), row0[3 - x]) << x;
    }
    EXPECT_EQ(At(54, 60), WHITE); // nothing past the source
    // A bitmap in a context cannot go into another, nor be deleted, until it is taken out again.
    HDC other = CreateCompatibleDC(dc_);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(SelectObject(memory, previous), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));              // gone
    EXPECT_EQ(SelectObject(other, bitmap), nullptr); // a stale handle finds nothing
    EXPECT_EQ(SelectObject(dc_, bitmap), nullptr);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))); // stock objects stay
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(dc_)); // a window's context is released, not deleted
}

TEST_F(GdiTest, CompositePictureKeepsItsGoldenHash) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(226, 226, 226));
    const RECT all{0, 0, 240, 320};
    FillRect(dc_, &all, GetStockObject(GRAY_BRUSH));
    SelectObject(dc_, pen);
    const POINT frame[3] = {{6, 234}, {6, 6}, {234, 6}};
    Polyline(dc_, frame, 3);
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    SelectObject(dc_, GetStockObject(WHITE_PEN));
    Ellipse(dc_, 200, 200, 215, 215);
    SetTextColor(dc_, RGB(255, 255, 0));
    SetBkColor(dc_, RGB(128, 128, 128));
    RECT r{30, 242, 31, 243};
    DrawTextW(dc_, L"12  Win Loss Draw Forced ?", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    ExtTextOutW(dc_, 4, 280, 0, nullptr, L"The quick brown fox jumps over 13 lazy dogs.", 44, nullptr);
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    ReleaseDC(window_, dc_);
    dc_ = GetDC(window_);
    if (const char* dir = std::getenv("DUMP_DIR"))
        PlatformWriteScreenPicture(std::string(dir) + "/composite.ppm");
    EXPECT_EQ(PlatformScreenHash(), 0x7367315438afbf20ull) << std::hex << PlatformScreenHash();
}

} // namespace
