// The menu bar window. It is owned by the program's window, so it never becomes the foreground window;
// it lies above the program's window where they overlap, which is why taps on the bottom 26 pixels reach it.
// A press on a drop-down button tracks its pop-up at once (the press's release then goes nowhere useful);
// another button acts on its release, as buttons do.
#include "platform/menus/menu_bar.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/modal_loop.h"
#include "platform/graphics/gdi_surface.h"
#include "platform/graphics/resource_lookup.h"
#include "platform/graphics/resources.h"
#include "platform/menus/menu_tracking.h"
#include "platform/menus/menus.h"
#include "platform/system/backend.h"

namespace {

// Upper bound on the button count a description may declare; ReadButtons rejects any larger count.
constexpr int MAX_BUTTONS = 16;
// A text button is 6 pixels per character plus 12, so "Menu" is 4 * 6 + 12 = 36 wide; an image
// button is 28 wide.
constexpr int TEXT_PAD = 12;
constexpr int IMAGE_BUTTON_WIDTH = 28;
constexpr int CHAR_WIDTH = 6;

// Its fields are filled from one button's seven description words, in the order ReadButtons reads
// them.
struct Button {
    int image;
    UINT command;
    int state;
    int style;
    std::wstring text;
    int popup;
    RECT rect; // client coordinates of the bar
};

// owner receives the buttons' WM_COMMAND messages, images holds the cut-outs of
// CommandBar_AddBitmap that Button::image indexes, and pressed is the index of the lit button, or
// -1 when none.
struct Bar {
    HWND owner;
    HMENU menu;
    std::vector<Button> buttons;
    std::vector<layer::Surface> images;
    int pressed = -1;
};

std::mutex bars_mutex;
// One record per bar window, keyed by its handle and touched only under bars_mutex.
std::map<HWND, Bar> bars;

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Works on a copy taken under the lock, so the drawing calls below run without bars_mutex held.
void Paint(HWND window, HDC dc) {
    Bar bar;
    {
        std::lock_guard<std::mutex> lock(bars_mutex);
        auto it = bars.find(window);
        if (it == bars.end()) return;
        bar = it->second;
    }
    const RECT whole{0, 0, layer::SCREEN_WIDTH, MENU_BAR_HEIGHT};
    FillRect(dc, &whole, GetStockObject(LTGRAY_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const POINT line[2] = {{0, 0}, {layer::SCREEN_WIDTH, 0}};
    Polyline(dc, line, 2);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH lit = CreateSolidBrush(RGB(0, 0, 128));
    for (size_t k = 0; k < bar.buttons.size(); ++k) {
        const Button& b = bar.buttons[k];
        const bool pressed = static_cast<int>(k) == bar.pressed;
        // A pressed button gets a dark blue fill, and its enabled text is drawn white over it.
        if (pressed) FillRect(dc, &b.rect, lit);
        if (!b.text.empty()) {
            const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
            SetTextColor(dc, !enabled ? RGB(128, 128, 128) : pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
            RECT r = b.rect;
            DrawTextW(dc, b.text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else if (b.image >= 0 && b.image < static_cast<int>(bar.images.size())) {
            const layer::Surface& image = bar.images[static_cast<size_t>(b.image)];
            layer::DrawImage(dc, (b.rect.left + b.rect.right - image.width) / 2,
                             (b.rect.top + b.rect.bottom - image.height) / 2, image,
                             layer::TRANSPARENT_PIXEL);
        }
    }
    DeleteObject(lit);
}

// Paints at once through DrawOnWindow rather than waiting for a WM_PAINT.
void Redraw(HWND window) {
    layer::DrawOnWindow(window, [window](HDC dc) { Paint(window, dc); });
}

// Does nothing for a window that has no record.
void SetPressed(HWND window, int k) {
    {
        std::lock_guard<std::mutex> lock(bars_mutex);
        auto it = bars.find(window);
        if (it == bars.end()) return;
        it->second.pressed = k;
    }
    Redraw(window);
}

LRESULT BarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The position is decoded for every message but used only by the button messages.
    const POINT at = layer::PointOf(lparam);
    const int x = at.x, y = at.y;
    Bar bar;
    {
        std::lock_guard<std::mutex> lock(bars_mutex);
        auto it = bars.find(window);
        if (it == bars.end()) return DefWindowProcW(window, message, wparam, lparam);
        bar = it->second;
    }
    // Takes the last enabled button under the point; disabled buttons are never hit.
    int hit = -1;
    for (size_t k = 0; k < bar.buttons.size(); ++k)
        if (Inside(bar.buttons[k].rect, x, y) && (bar.buttons[k].state & TBSTATE_ENABLED))
            hit = static_cast<int>(k);
    switch (message) {
    case WM_PAINT:
        layer::PaintWindow(window, [window](HDC dc) { Paint(window, dc); });
        return 0;
    case SHCMBM_GETMENU:
        return reinterpret_cast<LRESULT>(bar.menu);
    case WM_LBUTTONDOWN: {
        if (hit < 0) return 0;
        const Button& b = bar.buttons[static_cast<size_t>(hit)];
        SetPressed(window, hit);
        if (!(b.style & TBSTYLE_DROPDOWN)) return 0;
        RECT r;
        GetWindowRect(window, &r);
        // TrackMenu blocks until the pop-up closes; the pop-up opens at the button's left edge and
        // the bar's top, in screen coordinates. A result of 0 posts no command.
        const UINT command =
            layer::TrackMenu(GetSubMenu(bar.menu, b.popup), bar.owner, r.left + b.rect.left, r.top);
        SetPressed(window, -1);
        if (command) PostMessageW(bar.owner, WM_COMMAND, command, 0);
        return 0;
    }
    case WM_LBUTTONUP:
        // A plain button fires only when the stylus is lifted over the button it went down on; any
        // other release just clears the highlight.
        if (bar.pressed >= 0 && hit == bar.pressed &&
            !(bar.buttons[static_cast<size_t>(hit)].style & TBSTYLE_DROPDOWN))
            PostMessageW(bar.owner, WM_COMMAND, bar.buttons[static_cast<size_t>(hit)].command, 0);
        if (bar.pressed >= 0) SetPressed(window, -1);
        return 0;
    case WM_DESTROY: {
        std::lock_guard<std::mutex> lock(bars_mutex);
        // bar is a copy, but it holds the same menu handle, so the menu is destroyed together with
        // the record.
        DestroyMenu(bar.menu);
        bars.erase(window);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// The buttons from the description's words; false when the words do not hold what they promise.
bool ReadButtons(HINSTANCE instance, const ResourceWords& d, UINT* menu_id, std::vector<Button>* buttons) {
    // Word 0 is the menu id and word 1 the button count, followed by seven words per button; three
    // buttons need 2 + 21 = 23 words.
    if (!d.words || d.count < 2) return false;
    const int count = d.words[1];
    if (count > MAX_BUTTONS || d.count < 2 + 7 * count) return false;
    *menu_id = d.words[0];
    int x = 0;
    for (int k = 0; k < count; ++k) {
        const uint16_t* w = d.words + 2 + 7 * k;
        // Words are image, command, state, style, string id, an unread word, and popup index;
        // I_IMAGENONE becomes image -1.
        Button b{w[0] == I_IMAGENONE ? -1 : w[0], w[1], w[2], w[3], std::wstring(), w[6], RECT{}};
        wchar_t text[100];
        // A string id that loads nothing leaves the text empty, which makes it an image button.
        if (LoadStringW(instance, w[4], text, 100) > 0) b.text = text;
        const int width =
            b.text.empty() ? IMAGE_BUTTON_WIDTH : static_cast<int>(b.text.size()) * CHAR_WIDTH + TEXT_PAD;
        // Buttons sit side by side from the left, with the top row left free for the line Paint
        // draws; "New" then an image button give [0, 30) and [30, 58).
        b.rect = RECT{x, 1, x + width, MENU_BAR_HEIGHT};
        x += width;
        buttons->push_back(b);
    }
    return true;
}

} // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || !IsWindow(info->hwndParent)) return FALSE;
    info->hwndMB = nullptr;
    const ResourceEntry* e =
        layer::FindResourceEntry(info->hInstRes, RES_DATA, static_cast<int>(info->nToolBarId));
    const ResourceWords* d = e ? static_cast<const ResourceWords*>(e->data) : nullptr;
    UINT menu_id = 0;
    std::vector<Button> buttons;
    if (!d || !ReadButtons(info->hInstRes, *d, &menu_id, &buttons)) return FALSE;
    HMENU menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(static_cast<int>(menu_id)));
    WNDCLASSW wc{};
    wc.lpfnWndProc = BarProc;
    wc.lpszClassName = L"layer menu bar";
    RegisterClassW(&wc);
    // Created hidden, so that its first paint comes once the bar is known.
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, layer::SCREEN_HEIGHT - MENU_BAR_HEIGHT,
                        layer::SCREEN_WIDTH, MENU_BAR_HEIGHT, info->hwndParent, nullptr, nullptr, nullptr);
    if (!window) {
        DestroyMenu(menu);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(bars_mutex);
        // The record must exist before ShowWindow, since BarProc hands messages for an unknown
        // window to DefWindowProcW; images stay empty until CommandBar_AddBitmap.
        bars[window] = Bar{info->hwndParent, menu, buttons, {}, -1};
    }
    ShowWindow(window, SW_SHOW);
    info->hwndMB = window;
    return TRUE;
}

// Cuts count images side by side from the left of the strip and appends them; the return value is
// the index of the first one. With two images already held, count 3 returns 2.
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmap_id, int count, int width, int height) {
    const ResourceEntry* e = layer::FindResourceEntry(instance, RES_BITMAP, bitmap_id);
    const ResourceBitmap* b = e ? static_cast<const ResourceBitmap*>(e->data) : nullptr;
    if (!b || count <= 0 || width <= 0 || height <= 0 || b->width < count * width || b->height < height ||
        !b->indices || !b->palette)
        return -1;
    // The strip is converted before the lock is taken.
    const layer::Surface strip = layer::PixelsOf(*b);
    std::lock_guard<std::mutex> lock(bars_mutex);
    auto it = bars.find(bar);
    if (it == bars.end()) return -1;
    const int first = static_cast<int>(it->second.images.size());
    for (int k = 0; k < count; ++k) {
        layer::Surface image{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.pixels[static_cast<size_t>(y) * width + x] =
                    strip.pixels[static_cast<size_t>(y) * strip.width + k * width + x];
        it->second.images.push_back(image);
    }
    return first;
}

namespace layer {
// Drops the records only; this call leaves the bar windows and their menus alone.
void ResetMenuBars() {
    std::lock_guard<std::mutex> lock(bars_mutex);
    bars.clear();
}
} // namespace layer

// Accepts every setting change and does nothing with its arguments.
BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) {
    return TRUE;
}

std::vector<ModalControl> PlatformMenuBarButtons(HWND menu_bar) {
    std::vector<ModalControl> controls;
    RECT r;
    if (!GetWindowRect(menu_bar, &r)) return controls;
    std::lock_guard<std::mutex> lock(bars_mutex);
    auto it = bars.find(menu_bar);
    if (it == bars.end()) return controls;
    for (const Button& b : it->second.buttons) {
        // Button rects move to screen coordinates by the bar's window origin; with the bar at (0,
        // 294), {0, 1, 36, 26} becomes {0, 295, 36, 320}.
        const RECT screen{b.rect.left + r.left, b.rect.top + r.top, b.rect.right + r.left,
                          b.rect.bottom + r.top};
        // Image buttons are named by their image index, as in "image 2", or "image -1" when they
        // have none.
        const std::wstring name = b.text.empty() ? L"image " + std::to_wstring(b.image) : b.text;
        controls.push_back(
            layer::ControlOf(name, screen, static_cast<int>(b.command), layer::ControlMark::PLAIN));
    }
    return controls;
}
