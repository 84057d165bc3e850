// Device contexts, GDI objects and the drawing calls over RGB565 surfaces. One mutex guards the object and
// context tables and the screen; the window manager is asked for window rectangles before it is taken, so
// the two locks are never held together. Objects and contexts are numbered handles (multiples of 4, never
// reused); stock objects are the fixed numbers GetStockObject hands out.
#include "platform/graphics/gdi.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/gdi_surface.h"
#include "platform/graphics/rgb565.h"
#include "platform/system/backend.h"
#include "platform/system/window_internals.h"

namespace {

// The screen surface takes these dimensions. Window contexts draw into it at their window's screen
// position, while memory contexts draw into bitmaps of their own.
constexpr int SCREEN_W = layer::SCREEN_WIDTH;
constexpr int SCREEN_H = layer::SCREEN_HEIGHT;
// A stock handle is STOCK_BASE plus a stock index, and IsStock accepts any handle in the inclusive
// range up to STOCK_LAST. Created objects are numbered from FIRST_OBJECT and contexts from
// FIRST_DC, far above that range, so the three kinds of handle can be told apart by their number
// alone.
constexpr uintptr_t STOCK_BASE = 0x2000;
constexpr uintptr_t STOCK_LAST = 0x20FF;
constexpr uintptr_t FIRST_OBJECT = 0x400000;
constexpr uintptr_t FIRST_DC = 0x800000;

// The kind decides which context slot SelectObject replaces and which calls accept the object:
// FillRect wants a brush, and FaceLocked wants a font.
enum ObjectKind { KIND_PEN, KIND_BRUSH, KIND_FONT, KIND_BITMAP };

// Created objects live by value in gdi.objects, and stock objects are static entries in
// ResolveLocked. Each field matters only to the kinds that read it: color for pens and brushes,
// width for pens, face for fonts, bitmap for bitmaps.
struct GdiObject {
    ObjectKind kind = KIND_PEN;
    bool null_paint = false; // null pen or null brush
    COLORREF color = 0;
    int width = 1;
    FontFace face = FACE_SYSTEM;
    std::shared_ptr<layer::Surface> bitmap;
    // SelectObject counts this up and Unselect counts it down. DeleteObject refuses while it is
    // above zero, and a bitmap with a count above zero cannot go into a second context.
    int selections = 0; // contexts it is selected into
};

// ResolveLocked turns the handle back into the stock table entry at the same index, so
// Stock(BLACK_PEN) resolves to the entry at index BLACK_PEN.
HGDIOBJ Stock(int index) {
    return reinterpret_cast<HGDIOBJ>(STOCK_BASE + static_cast<uintptr_t>(index));
}
// The 1x1 bitmap every memory context starts with.
const HGDIOBJ DEFAULT_BITMAP = reinterpret_cast<HGDIOBJ>(STOCK_BASE + 0x40);

// A window context has memory false and draws on the screen surface. A memory context draws on its
// selected bitmap. Origin and clip are in surface coordinates, so a window context for a window at
// screen (10, 20) plots its (0, 0) at surface (10, 20) and is clipped to that window's rectangle.
struct DeviceContext {
    bool memory = false;
    HWND window = nullptr;
    int origin_x = 0, origin_y = 0; // surface position of the context's (0, 0)
    RECT clip{};                    // surface coordinates
    HGDIOBJ pen = Stock(BLACK_PEN);
    HGDIOBJ brush = Stock(WHITE_BRUSH);
    HGDIOBJ font = Stock(SYSTEM_FONT);
    // Stays null for window contexts. CreateCompatibleDC sets it to DEFAULT_BITMAP for memory
    // contexts.
    HGDIOBJ bitmap = nullptr;
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
};

// Every function that reads or changes objects, contexts or the screen holds mutex for its whole
// call, so a drawing call sees one consistent context and surface.
struct Gdi {
    std::mutex mutex;
    std::map<uintptr_t, GdiObject> objects;
    std::map<uintptr_t, DeviceContext> contexts;
    // Both counters only grow, by 4 per handle, and ResetGdi leaves them as they are, so the
    // number of a deleted handle is not handed out again.
    uintptr_t next_object = FIRST_OBJECT;
    uintptr_t next_dc = FIRST_DC;
    // Row-major RGB565 with index y * SCREEN_W + x, starting black.
    layer::Surface screen{SCREEN_W, SCREEN_H, std::vector<uint16_t>(SCREEN_W* SCREEN_H, 0)};
    // Handed to DEFAULT_BITMAP's entry on each lookup, so every fresh memory context has a 1x1
    // surface to draw on.
    std::shared_ptr<layer::Surface> default_bitmap =
        std::make_shared<layer::Surface>(layer::Surface{1, 1, std::vector<uint16_t>(1, 0)});
};

// Allocated and never destroyed, so calls made while static objects are being destroyed still find
// it.
Gdi& gdi = *new Gdi;

uintptr_t Key(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

bool IsStock(HGDIOBJ object) {
    return Key(object) >= STOCK_BASE && Key(object) <= STOCK_LAST;
}

// The object behind a handle, stock objects included; null for an unknown handle.
const GdiObject* ResolveLocked(HGDIOBJ object) {
    // The order must follow the stock object numbers, because the handle's offset from STOCK_BASE
    // indexes this table directly.
    static const GdiObject stock[] = {
        {KIND_BRUSH, false, RGB(255, 255, 255), 1, FACE_SYSTEM, nullptr, 0}, // WHITE_BRUSH
        {KIND_BRUSH, false, RGB(192, 192, 192), 1, FACE_SYSTEM, nullptr, 0}, // LTGRAY_BRUSH
        {KIND_BRUSH, false, RGB(128, 128, 128), 1, FACE_SYSTEM, nullptr, 0}, // GRAY_BRUSH
        {KIND_BRUSH, false, RGB(64, 64, 64), 1, FACE_SYSTEM, nullptr, 0},    // DKGRAY_BRUSH
        {KIND_BRUSH, false, RGB(0, 0, 0), 1, FACE_SYSTEM, nullptr, 0},       // BLACK_BRUSH
        {KIND_BRUSH, true, 0, 1, FACE_SYSTEM, nullptr, 0},                   // NULL_BRUSH
        {KIND_PEN, false, RGB(255, 255, 255), 1, FACE_SYSTEM, nullptr, 0},   // WHITE_PEN
        {KIND_PEN, false, RGB(0, 0, 0), 1, FACE_SYSTEM, nullptr, 0},         // BLACK_PEN
        {KIND_PEN, true, 0, 1, FACE_SYSTEM, nullptr, 0},                     // NULL_PEN
    };
    static const GdiObject system_font{KIND_FONT, false, 0, 1, FACE_SYSTEM, nullptr, 0};
    // Not const, because its bitmap pointer is filled in from gdi.default_bitmap on each lookup.
    static GdiObject default_bitmap{KIND_BITMAP, false, 0, 1, FACE_SYSTEM, nullptr, 0};
    // Checked before the stock range, because DEFAULT_BITMAP lies inside that range but has no
    // table entry.
    if (object == DEFAULT_BITMAP) {
        default_bitmap.bitmap = gdi.default_bitmap;
        return &default_bitmap;
    }
    if (IsStock(object)) {
        const uintptr_t index = Key(object) - STOCK_BASE;
        // Indexes past the table get null, except SYSTEM_FONT, which has its own entry.
        if (index < sizeof stock / sizeof stock[0]) return &stock[index];
        if (index == static_cast<uintptr_t>(SYSTEM_FONT)) return &system_font;
        return nullptr;
    }
    // A deleted or never-issued handle falls through to null, which every caller treats as
    // failure.
    auto it = gdi.objects.find(Key(object));
    return it == gdi.objects.end() ? nullptr : &it->second;
}

DeviceContext* ContextLocked(HDC dc) {
    auto it = gdi.contexts.find(Key(dc));
    return it == gdi.contexts.end() ? nullptr : &it->second;
}

// Stores a copy of the template under the next free number, and that number itself is the handle.
HDC NewContextLocked(const DeviceContext& dc) {
    const uintptr_t key = gdi.next_dc;
    gdi.next_dc += 4;
    gdi.contexts[key] = dc;
    return reinterpret_cast<HDC>(key);
}

HGDIOBJ NewObjectLocked(const GdiObject& object) {
    const uintptr_t key = gdi.next_object;
    gdi.next_object += 4;
    gdi.objects[key] = object;
    return reinterpret_cast<HGDIOBJ>(key);
}

// Rgb565 packs the three 8-bit channels of the COLORREF into one 16-bit pixel.
uint16_t ToPixel(COLORREF c) {
    return Rgb565(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Each channel is widened by repeating its top bits into the low bits, so full intensity maps back
// to 255. For example, r = 31 gives 248 | 7 = 255, and g = 63 gives 252 | 3 = 255.
COLORREF FromPixel(uint16_t p) {
    const int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// Works on half-open rectangles. An empty overlap is collapsed to zero width or height instead of
// being left inverted. For example, {0,0,10,10} and {20,0,30,10} give left 20 and right 10, and
// right is then set to 20.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Where one context draws: its surface, origin and clip, fixed for the length of one call.
struct Canvas {
    // Taken under gdi.mutex and used only within the same locked call.
    layer::Surface* surface;
    int ox, oy;
    RECT clip;

    // The clip already lies inside the surface because CanvasLocked intersects it with the whole
    // surface, so any point that passes the test indexes inside pixels.
    void Plot(int x, int y, uint16_t p) const {
        const int sx = x + ox, sy = y + oy;
        if (sx < clip.left || sx >= clip.right || sy < clip.top || sy >= clip.bottom) return;
        surface->pixels[static_cast<size_t>(sy) * surface->width + sx] = p;
    }
    // When x1 <= x0 nothing is drawn.
    void Span(int x0, int x1, int y, uint16_t p) const { // x0 <= x < x1
        for (int x = x0; x < x1; ++x) Plot(x, y, p);
    }
};

// Fails for a memory context whose bitmap does not resolve or has no surface. The clip is narrowed
// to the surface, so the 1<<20 square clip of a memory context holding a 32x16 bitmap becomes
// {0,0,32,16}.
bool CanvasLocked(const DeviceContext& dc, Canvas* canvas) {
    layer::Surface* s = &gdi.screen;
    if (dc.memory) {
        const GdiObject* b = ResolveLocked(dc.bitmap);
        if (!b || !b->bitmap) return false;
        s = b->bitmap.get();
    }
    const RECT whole{0, 0, s->width, s->height};
    *canvas = Canvas{s, dc.origin_x, dc.origin_y, Intersect(dc.clip, whole)};
    return true;
}

// The context and canvas of a shape, with its box put in order (left <= right, top <= bottom).
const DeviceContext* ShapeLocked(HDC dc, Canvas* c, int* left, int* top, int* right, int* bottom) {
    const DeviceContext* d = ContextLocked(dc);
    if (!d || !CanvasLocked(*d, c)) return nullptr;
    // Boxes given with their corners in either order draw the same: (10, 10, 0, 0) becomes (0, 0,
    // 10, 10).
    if (*right < *left) std::swap(*left, *right);
    if (*bottom < *top) std::swap(*top, *bottom);
    return d;
}

// A pen that draws, or null.
const GdiObject* PenLocked(const DeviceContext& dc) {
    // A null pen, whether NULL_PEN or PS_NULL, or a handle that does not resolve both mean no
    // outline, and callers then skip the outline entirely.
    const GdiObject* pen = ResolveLocked(dc.pen);
    return pen && !pen->null_paint ? pen : nullptr;
}
const GdiObject* BrushLocked(const DeviceContext& dc) {
    const GdiObject* brush = ResolveLocked(dc.brush);
    return brush && !brush->null_paint ? brush : nullptr;
}

void PenDot(const Canvas& c, const GdiObject& pen, int x, int y) {
    const uint16_t p = ToPixel(pen.color);
    if (pen.width <= 1) {
        c.Plot(x, y, p);
        return;
    }
    // A pen of width w stamps a w x w square starting at -(w/2). Width 3 covers -1..1 and width 4
    // covers -2..1, so even widths lean up and to the left.
    const int lo = -(pen.width / 2), hi = lo + pen.width;
    for (int dy = lo; dy < hi; ++dy)
        for (int dx = lo; dx < hi; ++dx) c.Plot(x + dx, y + dy, p);
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out.
void Line(const Canvas& c, const GdiObject& pen, int x0, int y0, int x1, int y1) {
    // dy is kept negative so that err = dx + dy can steer both kinds of step. For example, (0,0)
    // to (3,1) plots (0,0), (1,0) and (2,1), then stops at (3,1) without plotting it, and equal
    // end points plot nothing.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        PenDot(c, pen, x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

FontFace FaceLocked(const DeviceContext& dc) {
    const GdiObject* font = ResolveLocked(dc.font);
    // Any handle that does not resolve to a font draws with the system face.
    return font && font->kind == KIND_FONT ? font->face : FACE_SYSTEM;
}

// One line of text with its cells' top-left corner at (x, y).
void TextLine(const Canvas& c, const DeviceContext& dc, FontFace face, const std::wstring& text, int x,
              int y) {
    const FaceMetrics m = MetricsOf(face);
    const uint16_t ink = ToPixel(dc.text_color), paper = ToPixel(dc.bk_color);
    // Each character fills a whole advance x line_height cell, including characters the face
    // lacks, which are blank. Set pixels get the text colour. Unset pixels get the background
    // colour only in OPAQUE mode, so TRANSPARENT text leaves the surface under them as it was.
    for (wchar_t ch : text) {
        for (int row = 0; row < m.line_height; ++row)
            for (int col = 0; col < m.advance; ++col) {
                if (GlyphPixel(face, ch, col, row))
                    c.Plot(x + col, y + row, ink);
                else if (dc.bk_mode == OPAQUE)
                    c.Plot(x + col, y + row, paper);
            }
        x += m.advance;
    }
}

// A negative count means the text is null-terminated. Otherwise exactly count characters are
// taken.
std::wstring TextOf(LPCWSTR text, int count) {
    if (!text) return std::wstring();
    if (count < 0) return std::wstring(text);
    return std::wstring(text, static_cast<size_t>(count));
}

// The lines DrawTextW draws: line feeds break (unless single-line); with word breaks, a word that would
// pass the width starts a new line, and the blanks at the break are dropped.
std::vector<std::wstring> LayOutLines(const std::wstring& text, UINT format, int width, int advance) {
    std::vector<std::wstring> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(text);
        return lines;
    }
    std::vector<std::wstring> paragraphs(1);
    for (wchar_t ch : text) {
        // Carriage returns are dropped so that a CR LF pair breaks the line only once.
        if (ch == L'\r') continue;
        if (ch == L'\n')
            paragraphs.emplace_back();
        else
            paragraphs.back() += ch;
    }
    // fit is the number of whole cells the width holds: width 40 with advance 8 gives 5. A width
    // or advance of zero or less gives 0, so with word breaks every word of a non-empty paragraph
    // lands on its own line.
    const size_t fit = advance > 0 && width > 0 ? static_cast<size_t>(width / advance) : 0;
    for (const std::wstring& p : paragraphs) {
        // Without DT_WORDBREAK, or when the paragraph fits, the paragraph stays whole even if it
        // is wider than the rectangle.
        if (!(format & DT_WORDBREAK) || p.size() <= fit) {
            lines.push_back(p);
            continue;
        }
        std::wstring line;
        size_t i = 0;
        while (i < p.size()) {
            size_t end = p.find(L' ', i);
            if (end == std::wstring::npos) end = p.size();
            const std::wstring word = p.substr(i, end - i);
            // With fit 5, "ab cd ef" builds "ab", then "ab cd" (2 + 1 + 2 = 5, which fits), and
            // "ef" starts a new line because 8 is more than 5. A single word longer than fit stays
            // whole on its own line.
            if (!line.empty() && line.size() + 1 + word.size() > fit) {
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty()) line += L' ';
            line += word;
            i = end;
            while (i < p.size() && p[i] == L' ') ++i;
        }
        lines.push_back(line);
    }
    return lines;
}

// Shows the screen surface through the backend.
void PresentScreen() {
    // The screen is copied under the lock and shown after the lock is released, so the backend
    // call runs without gdi.mutex held.
    std::vector<uint16_t> frame;
    {
        std::lock_guard<std::mutex> lock(gdi.mutex);
        frame = gdi.screen.pixels;
    }
    layer::ActiveBackend().ShowFrame(frame.data());
}

} // namespace

namespace layer {

// The bitmap gets its own shared surface built from pixels, and memory contexts that select it
// draw on that surface.
HBITMAP CreateBitmapOf(const Surface& pixels) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    GdiObject b;
    b.kind = KIND_BITMAP;
    b.bitmap = std::make_shared<Surface>(pixels);
    return NewObjectLocked(b);
}

void DrawImage(HDC dc, int x, int y, const Surface& image, int transparent) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dc);
    Canvas c;
    if (!d || !CanvasLocked(*d, &c)) return;
    for (int row = 0; row < image.height; ++row)
        for (int col = 0; col < image.width; ++col) {
            const uint16_t p = image.pixels[static_cast<size_t>(row) * image.width + col];
            // RGB565 values lie in 0..65535, so a negative transparent value matches no pixel and
            // every pixel is drawn.
            if (transparent >= 0 && p == transparent) continue;
            c.Plot(x + col, y + row, p);
        }
}

std::vector<uint16_t> ScreenPixels() {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return gdi.screen.pixels;
}

// Drops every object and context and blacks the screen. The handle counters keep counting from
// where they were.
void ResetGdi() {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    gdi.objects.clear();
    gdi.contexts.clear();
    std::fill(gdi.screen.pixels.begin(), gdi.screen.pixels.end(), 0);
}

} // namespace layer

namespace {

HDC NewWindowContext(HWND window) {
    RECT r;
    // The window's rectangle is fetched before gdi.mutex is taken, and an unknown window gives
    // null. Both the origin and the clip are that rectangle, so drawing at (0, 0) lands at the
    // window's top-left corner and nothing is drawn outside it.
    if (!layer::WindowScreenRect(window, &r)) return nullptr;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    DeviceContext dc;
    dc.window = window;
    dc.origin_x = r.left;
    dc.origin_y = r.top;
    dc.clip = r;
    return NewContextLocked(dc);
}

// Only created objects are counted. Stock handles and DEFAULT_BITMAP are not in the map and pass
// through unchanged. The caller holds gdi.mutex.
void Unselect(HGDIOBJ object) {
    auto it = gdi.objects.find(Key(object));
    if (it != gdi.objects.end() && it->second.selections > 0) --it->second.selections;
}

// The two kinds of device context a program frees: a window's (ReleaseDC, EndPaint), whose release shows
// the screen, and a memory context (DeleteDC).
enum class ContextKind { MEMORY, WINDOW };

BOOL FreeContext(HDC dc, ContextKind kind) {
    const bool window_context = kind == ContextKind::WINDOW;
    {
        std::lock_guard<std::mutex> lock(gdi.mutex);
        DeviceContext* d = ContextLocked(dc);
        // A context freed with the wrong call, such as DeleteDC on a window context or ReleaseDC
        // on a memory context, fails and stays live.
        if (!d || d->memory == window_context) return FALSE;
        // All four slots are unselected, so the objects in them can be deleted once no other
        // context holds them.
        for (HGDIOBJ o : {d->pen, d->brush, d->font, d->bitmap}) Unselect(o);
        gdi.contexts.erase(Key(dc));
    }
    if (window_context) PresentScreen();
    return TRUE;
}

} // namespace

HDC GetDC(HWND window) {
    return NewWindowContext(window);
}

int ReleaseDC(HWND, HDC dc) {
    return FreeContext(dc, ContextKind::WINDOW) ? 1 : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint) return nullptr;
    RECT area{};
    bool erase = false;
    // With nothing pending, area stays all zero, no background is painted, and fErase comes out
    // TRUE.
    const bool pending = layer::TakeUpdateArea(window, &area, &erase);
    HDC dc = NewWindowContext(window);
    if (!dc) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = area;
    if (pending && erase) {
        HBRUSH background = layer::WindowBackground(window);
        // The fill goes through the new context, so it is clipped to the window like any other
        // drawing.
        if (background) FillRect(dc, &area, background);
    }
    paint->fErase = pending && erase ? FALSE : TRUE; // FALSE: the background was erased here
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    // Frees the paint's window context, which shows the screen just as ReleaseDC does.
    return paint && FreeContext(paint->hdc, ContextKind::WINDOW);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    // Returns 0 for every message.
    if (message == WM_CLOSE) DestroyWindow(window);
    if (message == WM_PAINT) {
        // A window with a background brush gets it painted; one without (a GAPI program's) is only
        // validated, so the GDI's screen is not shown over its frames.
        if (layer::WindowBackground(window)) {
            PAINTSTRUCT ps;
            // The comma expression runs BeginPaint first, filling ps, and only then passes &ps to
            // EndPaint.
            EndPaint(window, (BeginPaint(window, &ps), &ps));
        } else {
            RECT area;
            bool erase;
            // The area is taken and thrown away, so the window no longer has an update pending.
            layer::TakeUpdateArea(window, &area, &erase);
        }
    }
    return 0;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!IsWindow(window)) return FALSE;
    // erase decides whether the next BeginPaint fills the area with the window's background brush.
    layer::InvalidateWindowArea(window, rect,
                                erase != FALSE ? layer::Background::ERASED : layer::Background::KEPT);
    return TRUE;
}

// The given context is not consulted. Every memory context starts on DEFAULT_BITMAP with a clip of
// 1<<20 square, which CanvasLocked narrows to the size of whatever bitmap is selected.
HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    DeviceContext dc;
    dc.memory = true;
    dc.clip = RECT{0, 0, 1 << 20, 1 << 20};
    dc.bitmap = DEFAULT_BITMAP;
    return NewContextLocked(dc);
}

BOOL DeleteDC(HDC dc) {
    return FreeContext(dc, ContextKind::MEMORY);
}

// Returns the handle the slot held before, or null when the context or object is unknown or a
// bitmap may not go in.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    DeviceContext* d = ContextLocked(dc);
    const GdiObject* o = ResolveLocked(object);
    if (!d || !o) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case KIND_PEN:
        slot = &d->pen;
        break;
    case KIND_BRUSH:
        slot = &d->brush;
        break;
    case KIND_FONT:
        slot = &d->font;
        break;
    case KIND_BITMAP:
        // Only memory contexts hold bitmaps, and a bitmap sits in one context at a time.
        if (!d->memory || (!IsStock(object) && o->selections > 0 && d->bitmap != object)) return nullptr;
        slot = &d->bitmap;
        break;
    }
    HGDIOBJ previous = *slot;
    // Selecting what is already there changes no counts.
    if (previous == object) return previous;
    // The old object is released before the new one is counted.
    Unselect(previous);
    *slot = object;
    auto it = gdi.objects.find(Key(object));
    if (it != gdi.objects.end()) ++it->second.selections;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    // Stock handles report success and stay usable.
    if (IsStock(object)) return TRUE;
    auto it = gdi.objects.find(Key(object));
    // A selected object cannot be deleted until every context holding it selects something else or
    // is freed.
    if (it == gdi.objects.end() || it->second.selections > 0) return FALSE;
    gdi.objects.erase(it);
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Pen objects keep no style beyond null, so PS_DASH draws the same as PS_SOLID.
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) return nullptr;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    GdiObject pen;
    pen.kind = KIND_PEN;
    pen.null_paint = style == PS_NULL;
    pen.color = color & 0xFFFFFF;
    // Widths below 1 become 1, and the colour keeps only its low 24 bits.
    pen.width = width < 1 ? 1 : width;
    return NewObjectLocked(pen);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    GdiObject brush;
    brush.kind = KIND_BRUSH;
    brush.color = color & 0xFFFFFF;
    return NewObjectLocked(brush);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return nullptr;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    GdiObject f;
    f.kind = KIND_FONT;
    // Only lfWidth picks the face: 1 to 4 gives the narrow face, and anything else, 0 included,
    // gives the system face. No other LOGFONTW field is read.
    f.face = font->lfWidth >= 1 && font->lfWidth <= 4 ? FACE_NARROW : FACE_SYSTEM;
    return NewObjectLocked(f);
}

namespace {

// Sets one of the context's drawing attributes and answers the one it replaced (failed for a stale
// context).
template <typename T> T SetAttribute(HDC dc, T DeviceContext::*field, T value, T failed) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    DeviceContext* d = ContextLocked(dc);
    if (!d) return failed;
    const T old = d->*field;
    d->*field = value;
    return old;
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return SetAttribute(dc, &DeviceContext::text_color, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return SetAttribute(dc, &DeviceContext::bk_color, color & 0xFFFFFF, CLR_INVALID);
}

int SetBkMode(HDC dc, int mode) {
    // An unknown mode returns 0 and leaves the context unchanged, the same result as a stale
    // context.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetAttribute(dc, &DeviceContext::bk_mode, mode, 0);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
            DWORD operation) {
    // Only SRCCOPY is accepted, and a zero width or height copies nothing but still returns TRUE.
    if (operation != SRCCOPY || width < 0 || height < 0) return FALSE;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dest);
    const DeviceContext* s = ContextLocked(source);
    Canvas to, from;
    if (!d || !s || !CanvasLocked(*d, &to) || !CanvasLocked(*s, &from)) return FALSE;
    // Copied through a buffer: source and destination may be the same surface.
    std::vector<int32_t> block(static_cast<size_t>(width) * height, -1);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // Both rectangles are in context coordinates and are shifted by each context's own
            // origin.
            const int sx = source_x + col + from.ox, sy = source_y + row + from.oy;
            if (sx < from.clip.left || sx >= from.clip.right || sy < from.clip.top || sy >= from.clip.bottom)
                continue;
            block[static_cast<size_t>(row) * width + col] =
                from.surface->pixels[static_cast<size_t>(sy) * from.surface->width + sx];
        }
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const int32_t p = block[static_cast<size_t>(row) * width + col];
            if (p >= 0) to.Plot(x + col, y + row, static_cast<uint16_t>(p));
        }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Canvas c;
    const DeviceContext* d = ShapeLocked(dc, &c, &left, &top, &right, &bottom);
    if (!d) return FALSE;
    const GdiObject* pen = PenLocked(*d);
    const GdiObject* brush = BrushLocked(*d);
    // With a pen, the outline takes the box's outermost pixels. For (0,0,10,10) the brush fills
    // 0..9 in both directions and the outline runs along row 0, column 9, row 9 and column 0. With
    // a null pen the fill covers 0..8 instead.
    if (!pen) --right, --bottom; // without an outline the filled area is one smaller
    if (brush)
        for (int y = top; y < bottom; ++y) c.Span(left, right, y, ToPixel(brush->color));
    // Each of the four lines leaves out its end point, which the next line starts on, so the loop
    // closes without drawing any corner twice. A box with no width or height left draws no
    // outline.
    if (pen && right - left >= 1 && bottom - top >= 1) {
        Line(c, *pen, left, top, right - 1, top);
        Line(c, *pen, right - 1, top, right - 1, bottom - 1);
        Line(c, *pen, right - 1, bottom - 1, left, bottom - 1);
        Line(c, *pen, left, bottom - 1, left, top);
    }
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Canvas c;
    const DeviceContext* d = ShapeLocked(dc, &c, &left, &top, &right, &bottom);
    if (!d) return FALSE;
    // 64-bit values keep the squared products below from overflowing for large boxes.
    const int64_t w = right - left, h = bottom - top;
    if (w == 0 || h == 0) return TRUE;
    // A pixel is inside when its centre lies in the ellipse inscribed in the box; an inside pixel with a
    // neighbour outside is the outline.
    auto inside = [&](int x, int y) {
        if (x < left || x >= right || y < top || y >= bottom) return false;
        // u and v are twice the offset of the pixel centre from the box centre, which keeps the
        // test in integers. In a box 4 wide from 0, x = 0 gives u = -3 and x = 3 gives u = 3, so
        // the shape stays symmetric.
        const int64_t u = 2 * x + 1 - left - right, v = 2 * y + 1 - top - bottom;
        // This is (u/w)^2 + (v/h)^2 <= 1 with both sides multiplied by w^2 h^2.
        return u * u * h * h + v * v * w * w <= w * w * h * h;
    };
    const GdiObject* pen = PenLocked(*d);
    const GdiObject* brush = BrushLocked(*d);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!inside(x, y)) continue;
            // Only the four direct neighbours are checked, so the outline is one pixel thick
            // whatever the pen width. Pixels outside the box count as outside, so the outermost
            // inside pixels become outline.
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && pen)
                c.Plot(x, y, ToPixel(pen->color));
            else if (brush)
                c.Plot(x, y, ToPixel(brush->color));
        }
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    // Needs at least two points. With a null pen the call succeeds and draws nothing.
    if (!points || count < 2) return FALSE;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dc);
    Canvas c;
    if (!d || !CanvasLocked(*d, &c)) return FALSE;
    const GdiObject* pen = PenLocked(*d);
    if (!pen) return TRUE;
    // Each segment leaves out its end point, so the last point of the list is not drawn.
    for (int i = 0; i + 1 < count; ++i)
        Line(c, *pen, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    return TRUE;
}

// Paints with the given brush, not the context's. The rectangle is in context coordinates, its
// right and bottom are excluded, and it is not reordered, so an inverted rectangle fills nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dc);
    const GdiObject* b = ResolveLocked(brush);
    Canvas c;
    if (!d || !b || b->kind != KIND_BRUSH || !CanvasLocked(*d, &c)) return 0;
    // A null brush succeeds without drawing.
    if (b->null_paint) return 1;
    for (int y = rect->top; y < rect->bottom; ++y) c.Span(rect->left, rect->right, y, ToPixel(b->color));
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dc);
    Canvas c;
    if (!d || !CanvasLocked(*d, &c)) return CLR_INVALID;
    const int sx = x + c.ox, sy = y + c.oy;
    // A point outside the clip, meaning the window's rectangle or the bitmap, gives CLR_INVALID.
    if (sx < c.clip.left || sx >= c.clip.right || sy < c.clip.top || sy >= c.clip.bottom) return CLR_INVALID;
    return FromPixel(c.surface->pixels[static_cast<size_t>(sy) * c.surface->width + sx]);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    // Returns the text's height in pixels, or 0 on failure.
    if (!rect) return 0;
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dc);
    Canvas c;
    if (!d || !CanvasLocked(*d, &c)) return 0;
    // 1. Lines and their extent.
    const FontFace face = FaceLocked(*d);
    const FaceMetrics m = MetricsOf(face);
    const std::vector<std::wstring> lines =
        LayOutLines(TextOf(text, count), format, rect->right - rect->left, m.advance);
    const int height = static_cast<int>(lines.size()) * m.line_height;
    // DT_CALCRECT only measures. With line height L, "ab\ncdef" sets right to left + 4 * advance
    // and bottom to top + 2 * L, and nothing is drawn.
    if (format & DT_CALCRECT) {
        size_t widest = 0;
        for (const std::wstring& l : lines) widest = std::max(widest, l.size());
        rect->right = rect->left + static_cast<LONG>(widest) * m.advance;
        rect->bottom = rect->top + height;
        return height;
    }
    // 2. The first line's top: single lines may sit in the middle or at the bottom.
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies only to a single line. With top 0, bottom 20 and line height
        // 8, the line's top is (0 + 20 - 8) / 2 = 6.
        if (format & DT_VCENTER)
            y = (rect->top + rect->bottom - m.line_height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - m.line_height;
    }
    // 3. Clip to the rectangle unless asked not to, then draw each line where its alignment puts it.
    if (!(format & DT_NOCLIP)) {
        // The rectangle is in context coordinates, so it is shifted by the origin before being
        // intersected with the surface clip.
        const RECT r{rect->left + c.ox, rect->top + c.oy, rect->right + c.ox, rect->bottom + c.oy};
        c.clip = Intersect(c.clip, r);
    }
    for (const std::wstring& line : lines) {
        const int width = static_cast<int>(line.size()) * m.advance;
        int x = rect->left;
        // Each line is aligned on its own. In a rectangle from 0 to 100, three characters of
        // advance 8 are 24 wide and centre at x = 38.
        if (format & DT_CENTER)
            x = (rect->left + rect->right - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        TextLine(c, *d, face, line, x, y);
        y += m.line_height;
    }
    return height;
}

// The spacing array is ignored because every character moves by the face's advance.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int*) {
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const DeviceContext* d = ContextLocked(dc);
    Canvas c;
    if (!d || !CanvasLocked(*d, &c)) return FALSE;
    // The fill uses the background colour whatever the background mode is, and it comes before
    // ETO_CLIPPED narrows the clip.
    if (rect && (options & ETO_OPAQUE))
        for (int row = rect->top; row < rect->bottom; ++row)
            c.Span(rect->left, rect->right, row, ToPixel(d->bk_color));
    if (rect && (options & ETO_CLIPPED)) {
        const RECT r{rect->left + c.ox, rect->top + c.oy, rect->right + c.ox, rect->bottom + c.oy};
        c.clip = Intersect(c.clip, r);
    }
    // Exactly count characters are drawn. A null text draws only the fill, if there is one.
    if (text) TextLine(c, *d, FaceLocked(*d), std::wstring(text, count), x, y);
    return TRUE;
}
