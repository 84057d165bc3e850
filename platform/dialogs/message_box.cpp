// The box is laid out from its text: as wide as its longest line needs (between a minimum that holds the
// buttons and the screen's width less a margin), the text wrapped at blanks within it, as high as its lines
// need, and centred on the 240x320 screen, which is the program's window. Colours are the handheld's: a
// navy caption bar with white text, a white body with black text, grey buttons with a black rim.
#include "platform/dialogs/message_box.h"

#include <algorithm>
#include <mutex>

#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/gapi.h"
#include "platform/graphics/screen_picture.h"
#include "platform/system/wide_text.h"
#include "platform/system/window_internals.h"

namespace {

constexpr int W = layer::SCREEN_WIDTH;
constexpr int H = layer::SCREEN_HEIGHT;
constexpr int MARGIN = 6;   // screen pixels kept free around the box
constexpr int PAD = 6;      // between the box's rim and its text
constexpr int CAPTION = 16; // caption bar height
constexpr int BUTTON_W = 50, BUTTON_H = 18, BUTTON_GAP = 8;
constexpr uint16_t RIM = 0x0000, CAPTION_BAR = 0x0010, BODY = 0xFFFF, INK = 0x0000, CAPTION_INK = 0xFFFF;
constexpr uint16_t BUTTON_FACE = 0xC618, BUTTON_LIGHT = 0xFFFF, BUTTON_SHADE = 0x8410;

// The boxes shown so far and the picture of the last one.
struct ShownBoxes {
    std::mutex mutex;
    std::vector<MessageBoxRecord> boxes;
    std::vector<uint16_t> last_picture;
};
ShownBoxes& shown = *new ShownBoxes; // never destroyed: a box may be up while the process exits

FaceMetrics Face() {
    return MetricsOf(FACE_SYSTEM);
}

// The text's lines within `width` pixels: broken at its line feeds and at the last blank that fits; a word
// longer than the width is cut.
std::vector<std::string> Wrap(const std::string& text, int width) {
    const int per_line = std::max(1, width / Face().advance);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t feed = text.find('\n', start);
        std::string part = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (!part.empty() && part.back() == '\r') part.pop_back();
        while (static_cast<int>(part.size()) > per_line) {
            size_t cut = part.rfind(' ', static_cast<size_t>(per_line));
            if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(per_line);
            lines.push_back(part.substr(0, cut));
            part = part.substr(part[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(part);
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return lines;
}

void Fill(std::vector<uint16_t>& px, int x0, int y0, int x1, int y1, uint16_t colour) {
    for (int y = std::max(y0, 0); y < std::min(y1, H); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, W); ++x) px[static_cast<size_t>(y) * W + x] = colour;
}

void Text(std::vector<uint16_t>& px, const std::string& text, int x, int y, int right, uint16_t colour) {
    const FaceMetrics m = Face();
    for (size_t i = 0; i < text.size() && x + m.advance <= right; ++i, x += m.advance)
        for (int row = 0; row < m.line_height; ++row)
            for (int col = 0; col < m.advance; ++col)
                if (GlyphPixel(FACE_SYSTEM, static_cast<unsigned char>(text[i]), col, row))
                    Fill(px, x + col, y + row, x + col + 1, y + row + 1, colour);
}

struct Choice {
    int answer;
    const char* label;
};

// The buttons of a box type, the default first, and the answer of closing it without one.
std::vector<Choice> ChoicesOf(UINT type, int* closed) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        *closed = IDCANCEL;
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        *closed = IDNO;
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_YESNOCANCEL:
        *closed = IDCANCEL;
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    default:
        *closed = IDOK;
        return {{IDOK, "OK"}};
    }
}

} // namespace

namespace layer {

std::vector<uint16_t> ShownScreen() {
    std::vector<uint16_t> screen;
    if (ActiveBackend().ShownFrame(&screen) && screen.size() == static_cast<size_t>(W) * H) return screen;
    const PlatformDisplayCounters display = PlatformDisplayState();
    if (display.display_open && display.frames_shown > 0) {
        screen.resize(static_cast<size_t>(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) screen[static_cast<size_t>(y) * W + x] = PlatformDisplayPixel(x, y);
        return screen;
    }
    return PlatformScreenPixels();
}

BoxPicture ComposeMessageBox(const MessageBoxRecord& box, const std::vector<uint16_t>& screen) {
    BoxPicture p;
    p.pixels = screen.size() == static_cast<size_t>(W) * H ? screen : std::vector<uint16_t>(W * H, 0);
    const FaceMetrics m = Face();
    int closed = IDOK;
    const std::vector<Choice> choices = ChoicesOf(box.type, &closed);
    p.default_answer = choices.front().answer;
    p.closed_answer = closed;
    // 1. The size: the longest line or the caption, held between what the buttons need and the screen.
    const int buttons_w = static_cast<int>(choices.size()) * (BUTTON_W + BUTTON_GAP) - BUTTON_GAP;
    const int widest = W - 2 * MARGIN;
    int want = std::max(buttons_w, static_cast<int>(box.caption.size()) * m.advance) + 2 * PAD;
    for (const std::string& line : Wrap(box.text, widest - 2 * PAD))
        want = std::max(want, static_cast<int>(line.size()) * m.advance + 2 * PAD);
    const int width = std::min(std::max(want, 120), widest);
    std::vector<std::string> lines = Wrap(box.text, width - 2 * PAD);
    const int fixed = CAPTION + 2 * PAD + BUTTON_H + PAD + 2;
    const int max_lines = (H - 2 * MARGIN - fixed) / m.line_height;
    if (static_cast<int>(lines.size()) > max_lines) lines.resize(static_cast<size_t>(max_lines));
    const int height = fixed + static_cast<int>(lines.size()) * m.line_height;
    const int x0 = (W - width) / 2, y0 = (H - height) / 2;
    p.box = RECT{x0, y0, x0 + width, y0 + height};
    // 2. Rim, caption bar, body, text.
    Fill(p.pixels, x0, y0, x0 + width, y0 + height, RIM);
    Fill(p.pixels, x0 + 1, y0 + 1, x0 + width - 1, y0 + CAPTION, CAPTION_BAR);
    Fill(p.pixels, x0 + 1, y0 + CAPTION, x0 + width - 1, y0 + height - 1, BODY);
    Text(p.pixels, box.caption, x0 + PAD, y0 + (CAPTION - m.line_height) / 2 + 1, x0 + width - PAD,
         CAPTION_INK);
    int y = y0 + CAPTION + PAD;
    for (const std::string& line : lines) {
        Text(p.pixels, line, x0 + PAD, y, x0 + width - PAD, INK);
        y += m.line_height;
    }
    // 3. The buttons, centred under the text.
    int bx = x0 + (width - buttons_w) / 2;
    const int by = y0 + height - 1 - PAD - BUTTON_H;
    for (const Choice& c : choices) {
        Fill(p.pixels, bx, by, bx + BUTTON_W, by + BUTTON_H, RIM);
        Fill(p.pixels, bx + 1, by + 1, bx + BUTTON_W - 1, by + BUTTON_H - 1, BUTTON_SHADE);
        Fill(p.pixels, bx + 1, by + 1, bx + BUTTON_W - 2, by + BUTTON_H - 2, BUTTON_LIGHT);
        Fill(p.pixels, bx + 2, by + 2, bx + BUTTON_W - 2, by + BUTTON_H - 2, BUTTON_FACE);
        const int label_w = static_cast<int>(std::string(c.label).size()) * m.advance - 1;
        Text(p.pixels, c.label, bx + (BUTTON_W - label_w) / 2, by + (BUTTON_H - m.line_height) / 2 + 1,
             bx + BUTTON_W, INK);
        p.buttons.push_back(BoxButton{RECT{bx, by, bx + BUTTON_W, by + BUTTON_H}, c.answer, c.label});
        bx += BUTTON_W + BUTTON_GAP;
    }
    return p;
}

int BoxAnswerAt(const BoxPicture& picture, int x, int y) {
    for (const BoxButton& b : picture.buttons)
        if (x >= b.rect.left && x < b.rect.right && y >= b.rect.top && y < b.rect.bottom) return b.answer;
    return 0;
}

void ResetMessageBoxes() {
    std::lock_guard<std::mutex> lock(shown.mutex);
    shown.boxes.clear();
    shown.last_picture.clear();
}

} // namespace layer

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    MessageBoxRecord box{owner, Utf8FromWide(text), Utf8FromWide(caption), type, RECT{0, 0, 0, 0}};
    // The box is drawn over what the screen shows now, centred on it, once the windows that wait to be
    // painted have painted.
    layer::PaintWaitingWindows();
    const layer::BoxPicture picture = layer::ComposeMessageBox(box, layer::ShownScreen());
    box.rect = picture.box;
    {
        std::lock_guard<std::mutex> lock(shown.mutex);
        shown.last_picture = picture.pixels;
        shown.boxes.push_back(box);
    }
    layer::MessageBoxUp();
    const int answer = layer::ActiveBackend().ShowMessageBox(box, picture);
    layer::MessageBoxDown();
    return answer;
}

std::vector<MessageBoxRecord> PlatformMessageBoxes() {
    std::lock_guard<std::mutex> lock(shown.mutex);
    return shown.boxes;
}

void PlatformClearMessageBoxes() {
    std::lock_guard<std::mutex> lock(shown.mutex);
    shown.boxes.clear();
}

std::vector<uint16_t> PlatformMessageBoxPicture() {
    std::lock_guard<std::mutex> lock(shown.mutex);
    return shown.last_picture;
}
