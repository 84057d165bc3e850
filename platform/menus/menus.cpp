// Menu objects and the tracking of pop-ups. Menus are numbered handles in one table (never reused); a
// pop-up belongs to the menu it was appended to and goes with it. Tracking draws the open pop-ups over a
// copy of the screen taken when the menu opened, so closing a cascaded pop-up shows what was below it
// without asking the windows underneath to paint while the menu holds their thread.
#include "platform/menus/menus.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/modal_loop.h"
#include "platform/graphics/gdi_surface.h"
#include "platform/graphics/resource_lookup.h"
#include "platform/graphics/resources.h"
#include "platform/menus/menu_tracking.h"
#include "platform/system/backend.h"
#include "platform/system/window_internals.h"

namespace {

// Each new menu takes this value plus 4 for every menu made before it, so a handle is never null
// and never names a destroyed menu again: the first menu is 0x1000000, the second 0x1000004.
constexpr uintptr_t FIRST_MENU = 0x1000000;
constexpr int ITEM_HEIGHT = 16;
constexpr int SEPARATOR_HEIGHT = 7;
constexpr int CHECK_COLUMN = 14;
constexpr int ARROW_COLUMN = 14;
// Pop-up width is estimated from character counts at this many pixels per character, not measured
// from the font.
constexpr int CHAR_WIDTH = 6;
// Bounds the recursion of destruction and lookup, the nesting accepted from a menu resource and
// the number of pop-ups open at once while tracking.
constexpr int MAX_DEPTH = 8;

// AppendMenuW keeps only MF_GRAYED, MF_CHECKED, MF_POPUP and MF_SEPARATOR in flags; a command item
// has its id and a null submenu, while a pop-up item has its submenu and id 0.
struct MenuItem {
    UINT flags;
    UINT id;
    std::wstring text;
    HMENU submenu;
};

struct MenuRecord {
    std::vector<MenuItem> items;
};

// Guards menus and next_menu; every function whose name ends in Locked expects it to be held
// already.
std::mutex menus_mutex;
std::map<uintptr_t, MenuRecord> menus;
uintptr_t next_menu = FIRST_MENU;

uintptr_t Key(HMENU menu) {
    return reinterpret_cast<uintptr_t>(menu);
}

// The pointer stays valid only while the lock is held and the entry is not erased.
MenuRecord* FindLocked(HMENU menu) {
    auto it = menus.find(Key(menu));
    return it == menus.end() ? nullptr : &it->second;
}

HMENU NewMenuLocked() {
    const uintptr_t key = next_menu;
    // next_menu only grows, and ResetMenus leaves it as it is, so handles from before a reset stay
    // dead afterwards.
    next_menu += 4;
    menus[key] = MenuRecord{};
    return reinterpret_cast<HMENU>(key);
}

// The children are collected before the erase because the erase invalidates m. A pop-up that was
// appended twice is already gone on its second visit and is skipped by the null check. The depth
// guard stops the descent MAX_DEPTH levels below the menu passed in.
void DestroyLocked(HMENU menu, int depth) {
    MenuRecord* m = FindLocked(menu);
    if (!m) return;
    std::vector<HMENU> children;
    for (const MenuItem& item : m->items)
        if (item.submenu) children.push_back(item.submenu);
    menus.erase(Key(menu));
    if (depth < MAX_DEPTH)
        for (HMENU child : children) DestroyLocked(child, depth + 1);
}

// The item by position, or by command anywhere in the menu and its pop-ups.
MenuItem* ItemLocked(HMENU menu, UINT item, UINT flags, int depth = 0) {
    MenuRecord* m = FindLocked(menu);
    if (!m || depth > MAX_DEPTH) return nullptr;
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuItem& i : m->items) {
        if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) return &i;
        if (i.submenu)
            if (MenuItem* found = ItemLocked(i.submenu, item, flags, depth + 1)) return found;
    }
    return nullptr;
}

// A copy of a menu's items, for drawing and tracking outside the lock.
std::vector<MenuItem> ItemsOf(HMENU menu) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    const MenuRecord* m = FindLocked(menu);
    // An unknown handle gives no items, so a destroyed pop-up lays out as an empty box.
    return m ? m->items : std::vector<MenuItem>();
}

// Tracking.

struct OpenPopup {
    HMENU menu;
    std::vector<MenuItem> items;
    RECT rect;
    // Parallel to items: item_rects[k] is the screen rectangle of items[k].
    std::vector<RECT> item_rects;
    int pressed = -1; // item under a press
    int opened = -1;  // item whose pop-up is open
};

struct Tracking {
    HWND window = nullptr;
    // A stack of pop-ups: index 0 is the first pop-up and each later one was opened from an item
    // of the one before it.
    std::vector<OpenPopup> open;
    layer::Surface below{0, 0, {}};
    // No pop-up is placed below this line; TrackMenu sets it to the bottom it was given.
    int bottom_limit = 0;
    UINT result = 0;
    bool done = false;
};

// Where a pop-up's top comes from: given (a submenu beside its item), or from its bottom (a menu bar's
// pop-up rising from the bar).
enum class PopupTop { FROM_BOTTOM, GIVEN };

// Example: the items "Open" and "New game" plus a separator give a width of 8*6 + 14 + 14 + 2 = 78
// and a height of 2 + 16 + 16 + 7 = 41. With FROM_BOTTOM and bottom 294 the top is 253 and the top
// argument is ignored. The box is pushed left to fit the screen's right edge, then up to fit
// bottom_limit, and then clamped at 0 on both axes.
OpenPopup LayOut(HMENU menu, int left, int top, int bottom_limit, PopupTop placed, int bottom) {
    OpenPopup p;
    p.menu = menu;
    p.items = ItemsOf(menu);
    int width = 0, height = 2;
    for (const MenuItem& i : p.items) {
        width = std::max(width, static_cast<int>(i.text.size()) * CHAR_WIDTH);
        height += (i.flags & MF_SEPARATOR) ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
    }
    width = std::min(layer::SCREEN_WIDTH, width + CHECK_COLUMN + ARROW_COLUMN + 2);
    if (left + width > layer::SCREEN_WIDTH) left = layer::SCREEN_WIDTH - width;
    if (left < 0) left = 0;
    if (placed == PopupTop::FROM_BOTTOM) top = bottom - height;
    if (top + height > bottom_limit) top = bottom_limit - height;
    if (top < 0) top = 0;
    p.rect = RECT{left, top, left + width, top + height};
    // Rows start 1 px inside the border, matching the 2 px of border added to the height.
    int y = top + 1;
    for (const MenuItem& i : p.items) {
        const int h = (i.flags & MF_SEPARATOR) ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
        p.item_rects.push_back(RECT{left + 1, y, left + width - 1, y + h});
        y += h;
    }
    return p;
}

void DrawPopup(HDC dc, const OpenPopup& p) {
    // The stock black pen and white brush draw the frame. The highlight brush and the grey pen are
    // made on each call and deleted at its end.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH highlight = CreateSolidBrush(RGB(0, 0, 128));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    for (size_t k = 0; k < p.items.size(); ++k) {
        const MenuItem& i = p.items[k];
        const RECT& r = p.item_rects[k];
        if (i.flags & MF_SEPARATOR) {
            HGDIOBJ old = SelectObject(dc, grey);
            const POINT line[2] = {{r.left + 2, (r.top + r.bottom) / 2},
                                   {r.right - 2, (r.top + r.bottom) / 2}};
            Polyline(dc, line, 2);
            SelectObject(dc, old);
            continue;
        }
        // An item is lit while it is pressed and while its pop-up is open. A grayed item keeps
        // grey text even when lit.
        const bool lit = static_cast<int>(k) == p.pressed || static_cast<int>(k) == p.opened;
        if (lit) FillRect(dc, &r, highlight);
        const COLORREF ink = (i.flags & MF_GRAYED) ? RGB(128, 128, 128)
                             : lit                 ? RGB(255, 255, 255)
                                                   : RGB(0, 0, 0);
        SetTextColor(dc, ink);
        ExtTextOutW(dc, r.left + CHECK_COLUMN, r.top + 2, 0, nullptr, i.text.c_str(),
                    static_cast<UINT>(i.text.size()), nullptr);
        if (i.flags & MF_CHECKED) {
            HPEN tick = CreatePen(PS_SOLID, 1, ink);
            HGDIOBJ old = SelectObject(dc, tick);
            // Two one-pixel polylines, one pixel apart vertically, give a tick two pixels thick in
            // the text's colour.
            for (int d = 0; d < 2; ++d) {
                const POINT mark[3] = {
                    {r.left + 3, r.top + 7 + d}, {r.left + 6, r.top + 10 + d}, {r.left + 12, r.top + 4 + d}};
                Polyline(dc, mark, 3);
            }
            SelectObject(dc, old);
            DeleteObject(tick);
        }
        if (i.flags & MF_POPUP)
            ExtTextOutW(dc, r.right - ARROW_COLUMN + 4, r.top + 2, 0, nullptr, L">", 1, nullptr);
    }
    DeleteObject(highlight);
    DeleteObject(grey);
}

void DrawTracking(HWND window, const Tracking& t) {
    // Redraws everything: the screen copy, then each pop-up in stack order, so inner pop-ups cover
    // the ones they came from.
    layer::DrawOnWindow(window, [&](HDC dc) {
        layer::DrawImage(dc, 0, 0, t.below, -1);
        for (const OpenPopup& p : t.open) DrawPopup(dc, p);
    });
}

bool Inside(const RECT& r, int x, int y) {
    // Right and bottom edges are excluded, so of two adjacent rows, where one's bottom is the
    // other's top, only one contains a point.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The innermost open pop-up under the point, or -1.
int PopupAt(const Tracking& t, int x, int y) {
    // The search starts from the innermost pop-up because a cascaded pop-up overlaps its parent.
    for (int k = static_cast<int>(t.open.size()) - 1; k >= 0; --k)
        if (Inside(t.open[k].rect, x, y)) return k;
    return -1;
}

int ItemAt(const OpenPopup& p, int x, int y) {
    for (size_t k = 0; k < p.item_rects.size(); ++k)
        if (Inside(p.item_rects[k], x, y) && !(p.items[k].flags & MF_SEPARATOR)) return static_cast<int>(k);
    return -1;
}

void OnPress(Tracking& t, int x, int y) {
    const int level = PopupAt(t, x, y);
    if (level < 0) {
        t.done = true; // dismissed
        return;
    }
    // A press in an outer pop-up closes every pop-up opened from it. For example, with three open,
    // a press in index 0 leaves one. Clearing opened also removes the highlight from the item
    // whose pop-up just closed.
    t.open.resize(static_cast<size_t>(level) + 1);
    t.open.back().pressed = ItemAt(t.open.back(), x, y);
    t.open.back().opened = -1;
}

void OnRelease(Tracking& t, int x, int y) {
    if (t.open.empty()) return;
    OpenPopup& p = t.open.back();
    const int k = p.pressed;
    p.pressed = -1;
    // Only a release on the same item of the same innermost pop-up that took the press acts.
    // Anything else just clears the press.
    if (k < 0 || PopupAt(t, x, y) != static_cast<int>(t.open.size()) - 1 || ItemAt(p, x, y) != k) return;
    // Copied by value because push_back at 311 can reallocate t.open, which invalidates p and
    // anything referring into it.
    const MenuItem item = p.items[static_cast<size_t>(k)];
    if (item.flags & MF_GRAYED) return;
    if (item.flags & MF_POPUP) {
        // Once MAX_DEPTH pop-ups are open, a pop-up item does nothing.
        if (t.open.size() >= MAX_DEPTH) return;
        p.opened = k;
        const RECT anchor = p.item_rects[static_cast<size_t>(k)];
        // The child starts at the parent's right edge, overlapping its border by 2 px, with its
        // top 1 px above the item so the first row lines up with the item. LayOut pushes it left
        // when it would pass the screen's edge.
        OpenPopup child =
            LayOut(item.submenu, p.rect.right - 2, anchor.top - 1, t.bottom_limit, PopupTop::GIVEN, 0);
        if (child.rect.left <
            p.rect.right - 2) { // no room on the right: cover the parent from the right edge
            child =
                LayOut(item.submenu, layer::SCREEN_WIDTH, anchor.top - 1, t.bottom_limit, PopupTop::GIVEN, 0);
        }
        t.open.push_back(child);
        return;
    }
    // Setting done ends RunModalLoop and TrackMenu returns this id.
    t.result = item.id;
    t.done = true;
}

LRESULT TrackerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Tracking* t = static_cast<Tracking*>(layer::ModalStateOf(window));
    // CreateModalWindow records the state only after CreateWindowExW returns, so messages sent
    // during creation reach DefWindowProcW here.
    if (!t) return DefWindowProcW(window, message, wparam, lparam);
    const POINT at = layer::PointOf(lparam);
    const int x = at.x, y = at.y;
    switch (message) {
    case WM_PAINT: {
        RECT area;
        bool erase;
        // Takes the update area so the window counts as painted; the whole menu is redrawn
        // regardless of that area.
        layer::TakeUpdateArea(window, &area, &erase);
        DrawTracking(window, *t);
        return 0;
    }
    case WM_LBUTTONDOWN:
        OnPress(*t, x, y);
        break;
    case WM_LBUTTONUP:
        OnRelease(*t, x, y);
        break;
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) t->done = true;
        break;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Once done is set the window is about to be destroyed, so it is not redrawn.
    if (!t->done) DrawTracking(window, *t);
    return 0;
}

ModalSurface Describe(const Tracking& t) {
    // Lists one control per non-separator item of every open pop-up, with its rectangle, its id (0
    // for pop-up items) and its check mark, for the modal script.
    ModalSurface s{MODAL_MENU, "", {}, ""};
    for (const OpenPopup& p : t.open)
        for (size_t k = 0; k < p.items.size(); ++k) {
            const MenuItem& i = p.items[k];
            if (i.flags & MF_SEPARATOR) continue;
            s.controls.push_back(layer::ControlOf(i.text, p.item_rects[k], static_cast<int>(i.id),
                                                  (i.flags & MF_CHECKED) != 0 ? layer::ControlMark::CHECKED
                                                                              : layer::ControlMark::PLAIN));
        }
    return s;
}

} // namespace

namespace layer {

UINT TrackMenu(HMENU popup, HWND owner, int left, int bottom) {
    {
        std::lock_guard<std::mutex> lock(menus_mutex);
        // An unknown handle returns 0 without opening anything.
        if (!FindLocked(popup)) return 0;
    }
    Tracking t;
    // The screen is copied before the tracking window exists, so it shows only the windows below
    // it.
    t.below = Surface{SCREEN_WIDTH, SCREEN_HEIGHT, ScreenPixels()};
    t.bottom_limit = bottom;
    // The given bottom is both the first pop-up's bottom edge and the limit for every cascaded
    // one.
    t.open.push_back(LayOut(popup, left, 0, bottom, PopupTop::FROM_BOTTOM, bottom));
    HWND window = CreateModalWindow(L"layer menu", TrackerProc, owner, &t);
    if (!window) return 0;
    t.window = window;
    // Returns false when a headless run's script gives no answer; the result is then discarded and
    // 0 returned. t lives on this stack frame, so the window holding a pointer to it is destroyed
    // before returning.
    const bool answered = RunModalLoop(window, &t.done, [&t] { return Describe(t); });
    DestroyModalWindow(window);
    return answered ? t.result : 0;
}

void ResetMenus() {
    std::lock_guard<std::mutex> lock(menus_mutex);
    menus.clear();
}

} // namespace layer

HMENU CreateMenu() {
    std::lock_guard<std::mutex> lock(menus_mutex);
    return NewMenuLocked();
}

HMENU CreatePopupMenu() {
    // Creates the same record as CreateMenu; a menu acts as a pop-up only through being appended
    // with MF_POPUP.
    return CreateMenu();
}

BOOL AppendMenuW(HMENU menu, UINT flags, uintptr_t id, LPCWSTR text) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    MenuRecord* m = FindLocked(menu);
    if (!m) return FALSE;
    // Flags other than the four kept ones are dropped, and a null text becomes an empty string.
    MenuItem item{flags & (MF_GRAYED | MF_CHECKED | MF_POPUP | MF_SEPARATOR), 0, text ? text : L"", nullptr};
    if (flags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(id);
        // The pop-up must be an existing menu other than this one; otherwise FALSE is returned and
        // nothing is appended.
        if (!FindLocked(item.submenu) || item.submenu == menu) return FALSE;
    } else {
        item.id = static_cast<UINT>(id);
    }
    m->items.push_back(item);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    if (!FindLocked(menu)) return FALSE;
    DestroyLocked(menu, 0);
    return TRUE;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Only integer resource names (1 to 0xFFFF) are accepted; a string name returns null.
    if (id == 0 || id > 0xFFFF) return nullptr;
    const ResourceEntry* e = layer::FindResourceEntry(instance, RES_MENU, static_cast<int>(id));
    const ResourceMenu* r = e ? static_cast<const ResourceMenu*>(e->data) : nullptr;
    if (!r || !r->entries || r->count < 0) return nullptr;
    // Entries in reading order: a stack of the menus open at each depth.
    HMENU root = CreateMenu();
    std::vector<HMENU> at_depth{root};
    for (int k = 0; k < r->count; ++k) {
        const ResourceMenuEntry& entry = r->entries[k];
        // A depth may rise by at most one, and only right after a pop-up entry. Example: popup
        // "Game" at depth 0, then "New" and "Exit" at depth 1, then popup "Options" at depth 0:
        // the resize drops "Game" and "Options" goes onto the root. A bad depth destroys the
        // partial tree and returns null.
        if (entry.depth < 0 || entry.depth >= static_cast<int>(at_depth.size()) || entry.depth >= MAX_DEPTH) {
            DestroyMenu(root);
            return nullptr;
        }
        at_depth.resize(static_cast<size_t>(entry.depth) + 1);
        HMENU parent = at_depth.back();
        const LPCWSTR text = entry.text ? entry.text : L"";
        // Every handle here is freshly made, so the appends succeed. Any kind that is neither
        // pop-up nor separator becomes a command item.
        if (entry.kind == MENU_ENTRY_POPUP) {
            HMENU popup = CreatePopupMenu();
            AppendMenuW(parent, MF_POPUP, reinterpret_cast<uintptr_t>(popup), text);
            at_depth.push_back(popup);
        } else if (entry.kind == MENU_ENTRY_SEPARATOR) {
            AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(parent, MF_STRING, static_cast<uintptr_t>(entry.id), text);
        }
    }
    return root;
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    const MenuRecord* m = FindLocked(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    // Returns null both for a position out of range and for an item that is not a pop-up.
    return m->items[static_cast<size_t>(position)].submenu;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    const MenuRecord* m = FindLocked(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    MenuItem* i = ItemLocked(menu, item, flags);
    if (!i) return MENU_ITEM_MISSING;
    const DWORD previous = i->flags & MF_CHECKED;
    // Only the MF_CHECKED bit of flags is used; MF_BYPOSITION in flags selects lookup by position.
    // The return value is MF_CHECKED or 0.
    i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard<std::mutex> lock(menus_mutex);
    const MenuItem* i = ItemLocked(menu, item, flags);
    return i ? i->flags : MENU_ITEM_MISSING;
}
