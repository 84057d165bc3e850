// Message boxes as the layer draws them: over the program's screen (the display's last frame, or the GDI's
// screen when the program never showed one), centred on it, with the type's buttons, and the screen under
// them unchanged when they close.
#include <cstring>

#include "platform/dialogs/message_box.h"
#include "platform/tests/layer_fixture.h"
#include "tests/screen_dump.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

class MessageBoxTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"Tessarin";
        ASSERT_NE(RegisterClassW(&wc), 0);
        window_ = CreateWindowExW(WS_EX_TOPMOST, L"Tessarin", L"Tessarin", WS_VISIBLE, 0, 0, 240, 320,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    // A test card through the game API: colour bars, every pixel known.
    static std::vector<uint16_t> ShowCard() {
        std::vector<uint16_t> card(240 * 320);
        const uint16_t bars[] = {0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x8410, 0x4208};
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) card[y * 240 + x] = bars[(x / 30 + y / 40) % 8];
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        auto* frame = static_cast<uint16_t*>(GXBeginDraw());
        EXPECT_NE(frame, nullptr);
        if (frame) std::memcpy(frame, card.data(), card.size() * 2);
        EXPECT_EQ(GXEndDraw(), 1);
        return card;
    }
    // The box's picture while it is up, and its record.
    static std::vector<uint16_t> Show(const wchar_t* text, const wchar_t* caption, UINT type, int answer,
                                      MessageBoxRecord* record) {
        std::vector<uint16_t> seen;
        PlatformSetMessageBoxObserver([&](const MessageBoxRecord&) { seen = PlatformMessageBoxPicture(); });
        PlatformScriptMessageBoxAnswers({answer});
        EXPECT_EQ(MessageBoxW(nullptr, text, caption, type), answer);
        PlatformSetMessageBoxObserver(nullptr);
        *record = PlatformMessageBoxes().back();
        return seen;
    }
    static bool Inside(const RECT& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    HWND window_ = nullptr;
};

TEST_F(MessageBoxTest, EveryBoxIsDrawnCentredOverTheScreenWhichIsLeftAsItWas) {
    const std::vector<uint16_t> card = ShowCard();
    const struct {
        const wchar_t* text;
        UINT type;
        int answer;
        size_t buttons;
    } cases[] = {
        {L"Could not find the file\n'\\main\\missions\\mission9\\data.txt'", 0x50040, IDOK, 1},
        {L"Not enough program memory, please free up about 8.5 megabytes and try again", MB_OKCANCEL,
         IDCANCEL, 2},
        {L"b.sgf already exists.\nDo you want to replace it?", MB_YESNO, IDNO, 2},
        {L"Save?", MB_YESNOCANCEL, IDCANCEL, 3},
        {L"A word without any blank that is far longer than the screen is wide: "
         L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
         MB_OK, IDOK, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MessageBoxRecord box;
        const std::vector<uint16_t> picture = Show(c.text, L"Caption", c.type, c.answer, &box);
        ASSERT_EQ(picture.size(), card.size());
        DumpRgb565(picture.data(), 240, 320, ("message-box-" + std::to_string(&c - cases)).c_str());
        // 1. Centred on the 240x320 window, within the screen.
        const RECT& r = box.rect;
        EXPECT_LE(std::abs(r.left + r.right - 240), 1);
        EXPECT_LE(std::abs(r.top + r.bottom - 320), 1);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_GT(r.right - r.left, 100);
        // 2. The screen shows through everywhere else; the box is drawn (rim, caption bar, white body).
        int outside_changed = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                if (!Inside(r, x, y)) outside_changed += picture[y * 240 + x] != card[y * 240 + x];
        EXPECT_EQ(outside_changed, 0);
        EXPECT_EQ(picture[r.top * 240 + r.left], 0x0000);
        EXPECT_EQ(picture[(r.top + 3) * 240 + r.left + 2], 0x0010);
        EXPECT_EQ(picture[(r.top + 18) * 240 + r.left + 2], 0xFFFF);
        // 3. The type's buttons lie inside the box; the screen under it is left as it was.
        const layer::BoxPicture composed = layer::ComposeMessageBox(box, card);
        EXPECT_EQ(composed.buttons.size(), c.buttons);
        for (const layer::BoxButton& b : composed.buttons) {
            EXPECT_TRUE(Inside(r, b.rect.left, b.rect.top) && Inside(r, b.rect.right - 1, b.rect.bottom - 1));
            EXPECT_EQ(layer::BoxAnswerAt(composed, (b.rect.left + b.rect.right) / 2, b.rect.top + 2),
                      b.answer);
        }
        EXPECT_EQ(PlatformDisplayPixel(120, 160), card[160 * 240 + 120]);
    }
}

// A program that paints through the GDI (the Othello program) gets its box over the GDI's screen.
TEST_F(MessageBoxTest, WithoutADisplayFrameTheBoxLiesOverTheGdiScreen) {
    HDC dc = GetDC(window_);
    ASSERT_NE(dc, nullptr);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    const RECT all{0, 0, 240, 320};
    FillRect(dc, &all, green);
    DeleteObject(green);
    ReleaseDC(window_, dc);
    const std::vector<uint16_t> screen = PlatformScreenPixels();
    MessageBoxRecord box;
    const std::vector<uint16_t> picture = Show(L"Ravik Won", L"Game Over", MB_OK, IDOK, &box);
    ASSERT_EQ(picture.size(), screen.size());
    EXPECT_EQ(picture[5], screen[5]);
    EXPECT_EQ(picture[319 * 240 + 239], screen[319 * 240 + 239]);
    EXPECT_EQ(picture[(box.rect.top + 18) * 240 + box.rect.left + 2], 0xFFFF);
    EXPECT_EQ(PlatformScreenPixels(), screen);
}

} // namespace
