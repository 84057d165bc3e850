// The file chooser. Its folder is listed when it opens, when the type changes and when another folder is
// entered; names are device names under the program folder (file_services.h), so the chooser never reaches
// outside it. What the caller passes in lpstrFile is read only up to nMaxFile characters, and the answer is
// written only when it fits.
#include "platform/dialogs/file_dialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <string>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/modal_loop.h"
#include "platform/files/file_services.h"
#include "platform/graphics/gdi.h"
#include "platform/system/backend.h"
#include "platform/system/wide_text.h"

namespace {

// Height of a list row in pixels; RowRect and the visible-row count use it.
constexpr int ROW_HEIGHT = 16;
// The most characters typing can put in the name field; a name picked from the list is not held to
// it.
constexpr int MAX_FIELD = 255;
constexpr RECT TYPE_RECT{4, 44, 236, 58};
constexpr RECT LIST_RECT{4, 60, 204, 240};
constexpr RECT UP_RECT{208, 60, 236, 100};
constexpr RECT DOWN_RECT{208, 200, 236, 240};
constexpr RECT FIELD_RECT{40, 252, 236, 268};
constexpr RECT OK_RECT{120, 282, 170, 302};
constexpr RECT CANCEL_RECT{180, 282, 236, 302};
// (240 - 60 - 4) / 16 = 11 rows fit in the list box.
constexpr int VISIBLE_ROWS = (LIST_RECT.bottom - LIST_RECT.top - 4) / ROW_HEIGHT;
constexpr int WHEEL_ROWS = 3; // rows a notch of the wheel scrolls
// The entry that leads to the folder above (none at the root).
constexpr wchar_t PARENT_ENTRY[] = L"..";

// Set by RunChooser and read by CommDlgExtendedError. Each RunChooser call first resets it to 0,
// so it tells only about the latest call.
std::atomic<DWORD> extended_error{0};

// A type the chooser offers: the name shown after "Type:" and the patterns, split at ';', that a
// file must match.
struct Filter {
    std::wstring name;
    std::vector<std::wstring> patterns;
};

// A line of the list: a file, or a folder to enter (the folder above included).
struct Entry {
    std::wstring name;
    bool folder;
};

// Lives on RunChooser's stack; ChooserProc reaches it through ModalStateOf. selected is an index
// into files or -1, top is the first visible row, and confirmed is set only by Confirm.
struct Chooser {
    bool saving = false;
    DWORD flags = 0;
    std::wstring title;
    std::wstring folder; // device name ending in a backslash
    std::wstring default_extension;
    std::vector<Filter> filters;
    size_t filter = 0;
    std::vector<Entry> files; // the folders first, then the files of the filter's type
    int selected = -1;
    int top = 0;
    std::wstring field;
    HWND window = nullptr;
    bool done = false;
    bool confirmed = false;
    std::wstring path;
};

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Glob with * and ?, letter case ignored. "*.*" is every file, with a dot in its name or without.
bool Matches(const std::wstring& name, const std::wstring& pattern) {
    // Handled apart because the glob below would demand a dot in the name.
    if (pattern == L"*.*") return true;
    const std::wstring n = FoldCase(name), p = FoldCase(pattern);
    // Backtracking glob. star keeps the last '*' seen and mark the name position it began to
    // cover; on a mismatch the star takes one more character. For example "save.txt" against
    // "*.txt" slides mark up to 4, where ".txt" matches.
    size_t i = 0, j = 0, star = std::wstring::npos, mark = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == L'?' || p[j] == n[i])) {
            ++i, ++j;
        } else if (j < p.size() && p[j] == L'*') {
            star = j++;
            mark = i;
        } else if (star != std::wstring::npos) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == L'*') ++j;
    return j == p.size();
}

// The filter's pairs of texts, ended by an empty text; a filter without pairs lists every file.
std::vector<Filter> ReadFilters(LPCWSTR text) {
    std::vector<Filter> filters;
    // Reads name and pattern pairs, each text ended by a NUL, stopping at an empty text, a name
    // with no pattern text, or 32 filters.
    for (const wchar_t* p = text; p && *p && filters.size() < 32;) {
        Filter f;
        f.name = p;
        p += f.name.size() + 1;
        if (!*p) break;
        const std::wstring patterns = p;
        p += patterns.size() + 1;
        size_t start = 0;
        while (start <= patterns.size()) {
            size_t end = patterns.find(L';', start);
            if (end == std::wstring::npos) end = patterns.size();
            // Empty parts between semicolons are dropped.
            if (end > start) f.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        filters.push_back(f);
    }
    if (filters.empty()) filters.push_back(Filter{L"All Files", {L"*"}});
    return filters;
}

bool HasMode(const std::wstring& device_name, mode_t kind) {
    const std::string host = DeviceToHostPath(device_name.c_str());
    struct stat st;
    // False when the device name has no host path or stat fails. stat follows links, so a link to
    // a folder counts as a folder.
    return !host.empty() && stat(host.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

bool IsFile(const std::wstring& device_name) {
    return HasMode(device_name, S_IFREG);
}

bool IsFolder(const std::wstring& device_name) {
    return HasMode(device_name, S_IFDIR);
}

// The text a line of the list shows: a folder's name ends in a backslash.
std::wstring EntryText(const Entry& e) {
    return e.folder ? e.name + L"\\" : e.name;
}

// Clears the selection and the scroll. A folder that cannot be opened leaves the list empty,
// without even "..". Folders are listed whatever the type; files only when a pattern of the
// current filter matches.
void ListFiles(Chooser& c) {
    c.files.clear();
    c.selected = -1;
    c.top = 0;
    const std::string host = DeviceToHostPath(c.folder.c_str());
    DIR* dir = host.empty() ? nullptr : opendir(host.c_str());
    if (!dir) return;
    std::vector<Entry> folders, files;
    while (dirent* entry = readdir(dir)) {
        const std::wstring name = WideFromUtf8(entry->d_name);
        // A backslash in a host name cannot be part of a device name.
        if (name == L"." || name == L".." || name.find(L'\\') != std::wstring::npos) continue;
        if (IsFolder(c.folder + name)) {
            folders.push_back(Entry{name, true});
            continue;
        }
        if (!IsFile(c.folder + name)) continue;
        for (const std::wstring& pattern : c.filters[c.filter].patterns)
            if (Matches(name, pattern)) {
                files.push_back(Entry{name, false});
                break;
            }
    }
    closedir(dir);
    const auto by_name = [](const Entry& a, const Entry& b) {
        const std::wstring fa = FoldCase(a.name), fb = FoldCase(b.name);
        // Case is ignored first, and exact names break ties, so "B" comes before "b" and the order
        // is fixed.
        return fa != fb ? fa < fb : a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    // At the root "\" there is no folder above, so there is no ".." line.
    if (c.folder != L"\\") c.files.push_back(Entry{PARENT_ENTRY, true});
    c.files.insert(c.files.end(), folders.begin(), folders.end());
    c.files.insert(c.files.end(), files.begin(), files.end());
}

// Into a folder of the list, or up to the folder above; the list is read again.
void Enter(Chooser& c, const Entry& e) {
    assert(e.folder);
    if (e.name == PARENT_ENTRY) {
        // The search starts before the trailing backslash. For example "\games\saved\" cuts at 6
        // and becomes "\games\", and "\games\" cuts at 0 and becomes "\".
        const size_t cut = c.folder.find_last_of(L'\\', c.folder.size() - 2);
        c.folder = cut == std::wstring::npos ? L"\\" : c.folder.substr(0, cut + 1);
    } else {
        c.folder += e.name + L"\\";
    }
    ListFiles(c);
}

RECT RowRect(int row) {
    // Row 0 starts at 62, 2 pixels inside the list box, and each row is inset 2 pixels at both
    // sides.
    const int top = LIST_RECT.top + 2 + row * ROW_HEIGHT;
    return RECT{LIST_RECT.left + 2, top, LIST_RECT.right - 2, top + ROW_HEIGHT};
}

void Paint(const Chooser& c, HDC dc) {
    layer::DrawCaptionedSurface(dc, c.title.c_str(), layer::SCREEN_WIDTH);
    HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
    SetTextColor(dc, RGB(0, 0, 0));
    RECT r{4, 30, layer::SCREEN_WIDTH, 42};
    DrawTextW(dc, (L"Folder: " + c.folder).c_str(), -1, &r, DT_LEFT | DT_SINGLELINE);
    r = TYPE_RECT;
    DrawTextW(dc, (L"Type: " + c.filters[c.filter].name).c_str(), -1, &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const RECT& box : {LIST_RECT, UP_RECT, DOWN_RECT, FIELD_RECT, OK_RECT, CANCEL_RECT})
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    // Draws at most VISIBLE_ROWS lines, starting at top, and stops at the end of the list.
    for (int row = 0; row < VISIBLE_ROWS && c.top + row < static_cast<int>(c.files.size()); ++row) {
        const int k = c.top + row;
        RECT line = RowRect(row);
        if (k == c.selected) FillRect(dc, &line, navy);
        SetTextColor(dc, k == c.selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        line.left += 2;
        DrawTextW(dc, EntryText(c.files[static_cast<size_t>(k)]).c_str(), -1, &line,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SetTextColor(dc, RGB(0, 0, 0));
    r = RECT{4, FIELD_RECT.top, FIELD_RECT.left, FIELD_RECT.bottom};
    DrawTextW(dc, L"Name:", -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The field shows its end when the name is longer than the box.
    const size_t fit = static_cast<size_t>(FIELD_RECT.right - FIELD_RECT.left - 6) / 6;
    std::wstring shown = c.field + L"_";
    if (shown.size() > fit) shown = shown.substr(shown.size() - fit);
    r = RECT{FIELD_RECT.left + 2, FIELD_RECT.top, FIELD_RECT.right - 2, FIELD_RECT.bottom};
    DrawTextW(dc, shown.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const struct {
        RECT rect;
        const wchar_t* text;
    } buttons[] = {{UP_RECT, L"Up"}, {DOWN_RECT, L"Down"}, {OK_RECT, L"OK"}, {CANCEL_RECT, L"Cancel"}};
    for (const auto& b : buttons) {
        RECT box = b.rect;
        DrawTextW(dc, b.text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(navy);
}

void Redraw(const Chooser& c) {
    layer::DrawOnWindow(c.window, [&](HDC dc) { Paint(c, dc); });
}

void Select(Chooser& c, int k) {
    // Out-of-range indices are ignored, so Up on the first line and Down on the last do nothing.
    if (k < 0 || k >= static_cast<int>(c.files.size())) return;
    c.selected = k;
    // Picking a file copies its name into the field; picking a folder leaves the field as it is.
    if (!c.files[static_cast<size_t>(k)].folder) c.field = c.files[static_cast<size_t>(k)].name;
    // Scrolls just far enough to keep the chosen line in view.
    if (k < c.top) c.top = k;
    if (k >= c.top + VISIBLE_ROWS) c.top = k - VISIBLE_ROWS + 1;
}

void Scroll(Chooser& c, int rows) {
    // top stays between 0 and the count less VISIBLE_ROWS. For example 15 entries allow a top of 0
    // to 4; 11 or fewer keep it at 0.
    const int last = std::max(0, static_cast<int>(c.files.size()) - VISIBLE_ROWS);
    c.top = std::min(last, std::max(0, c.top + rows));
}

// Checks the name in the field and finishes when it is acceptable.
void Confirm(Chooser& c) {
    std::wstring name = c.field;
    while (!name.empty() && name.front() == L' ') name.erase(name.begin());
    while (!name.empty() && name.back() == L' ') name.pop_back();
    // A name of only spaces is ignored, with no message.
    if (name.empty()) return;
    // Separators and wildcards are refused, so the name cannot lead out of the listed folder.
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos || name == L"." || name == L"..") {
        MessageBoxW(c.window, L"The file name is not valid.", c.title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The default extension is added only when the name has no dot: "game" becomes "game.txt",
    // while "my.game" is kept.
    if (name.find(L'.') == std::wstring::npos && !c.default_extension.empty())
        name += L"." + c.default_extension;
    const std::wstring path = c.folder + name;
    const bool exists = IsFile(path);
    // When opening with OFN_FILEMUSTEXIST, the name must be a regular file in the folder.
    if (!c.saving && (c.flags & OFN_FILEMUSTEXIST) && !exists) {
        MessageBoxW(c.window, (name + L"\nFile not found.").c_str(), c.title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Any answer but Yes leaves the chooser open on the same name.
    if (c.saving && (c.flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBoxW(c.window, (name + L" already exists.\nDo you want to replace it?").c_str(),
                    c.title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    c.path = path;
    c.confirmed = true;
    c.done = true;
}

// Controls are tested in a fixed order; Up and Down page by a whole screen of 11 rows.
void OnRelease(Chooser& c, int x, int y) {
    if (Inside(OK_RECT, x, y)) return Confirm(c);
    if (Inside(CANCEL_RECT, x, y)) {
        c.done = true;
        return;
    }
    if (Inside(UP_RECT, x, y)) return Scroll(c, -VISIBLE_ROWS);
    if (Inside(DOWN_RECT, x, y)) return Scroll(c, VISIBLE_ROWS);
    if (Inside(TYPE_RECT, x, y)) {
        // Each tap on the type line moves to the next filter, wrapping to the first, and lists the
        // folder again.
        c.filter = (c.filter + 1) % c.filters.size();
        ListFiles(c);
        return;
    }
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        if (!Inside(RowRect(row), x, y)) continue;
        const int k = c.top + row;
        // A tap below the last line does nothing.
        if (k >= static_cast<int>(c.files.size())) return;
        // A folder is entered at the first tap. A file is first selected, and a second tap on the
        // selected file confirms it.
        if (c.files[static_cast<size_t>(k)].folder) return Enter(c, c.files[static_cast<size_t>(k)]);
        if (k == c.selected) return Confirm(c);
        return Select(c, k);
    }
}

void OnKey(Chooser& c, WPARAM key) {
    switch (key) {
    case VK_RETURN:
    case VK_APP4:
        // A folder chosen with the arrows is entered; otherwise the name in the field is taken.
        if (c.selected >= 0 && c.files[static_cast<size_t>(c.selected)].folder)
            return Enter(c, c.files[static_cast<size_t>(c.selected)]);
        return Confirm(c);
    case VK_ESCAPE:
        c.done = true;
        return;
    case VK_BACK:
        if (!c.field.empty()) c.field.pop_back();
        return;
    case VK_UP:
        // With nothing selected, both Up and Down select the first line (-1 + 1 is 0 for Down).
        return Select(c, c.selected < 0 ? 0 : c.selected - 1);
    case VK_DOWN:
        return Select(c, c.selected + 1);
    default:
        return;
    }
}

LRESULT ChooserProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Chooser* c = static_cast<Chooser*>(layer::ModalStateOf(window));
    if (!c) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case WM_PAINT:
        layer::PaintWindow(window, [&](HDC dc) { Paint(*c, dc); });
        return 0;
    case WM_LBUTTONUP:
        OnRelease(*c, layer::PointOf(lparam).x, layer::PointOf(lparam).y);
        break;
    case WM_KEYDOWN:
        OnKey(*c, wparam);
        break;
    case WM_MOUSEWHEEL: {
        // Whole notches; a turn away from the user shows the rows above.
        const int delta = static_cast<int16_t>(HIWORD(wparam));
        Scroll(*c, -delta / WHEEL_DELTA * WHEEL_ROWS);
        break;
    }
    case WM_CHAR:
        // Only printable characters are taken: no control codes and no DEL.
        if (wparam >= 0x20 && wparam != 0x7F && c->field.size() < MAX_FIELD)
            c->field += static_cast<wchar_t>(wparam);
        break;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // No repaint once done is set, since the loop is ending and the window is about to be
    // destroyed.
    if (!c->done) Redraw(*c);
    return 0;
}

ModalSurface Describe(const Chooser& c) {
    // The headless loop's picture: the title, the typed name as the surface's text, the type line,
    // the visible rows with the selected one marked CHECKED, and the four buttons. Only OK and
    // Cancel carry ids.
    ModalSurface s{MODAL_FILE_CHOOSER, Utf8FromWide(c.title), {}, Utf8FromWide(c.field)};
    s.controls.push_back(
        layer::ControlOf(L"Type: " + c.filters[c.filter].name, TYPE_RECT, 0, layer::ControlMark::PLAIN));
    for (int row = 0; row < VISIBLE_ROWS && c.top + row < static_cast<int>(c.files.size()); ++row)
        s.controls.push_back(layer::ControlOf(
            EntryText(c.files[static_cast<size_t>(c.top + row)]), RowRect(row), 0,
            c.top + row == c.selected ? layer::ControlMark::CHECKED : layer::ControlMark::PLAIN));
    s.controls.push_back(layer::ControlOf(L"Up", UP_RECT, 0, layer::ControlMark::PLAIN));
    s.controls.push_back(layer::ControlOf(L"Down", DOWN_RECT, 0, layer::ControlMark::PLAIN));
    s.controls.push_back(layer::ControlOf(L"OK", OK_RECT, IDOK, layer::ControlMark::PLAIN));
    s.controls.push_back(layer::ControlOf(L"Cancel", CANCEL_RECT, IDCANCEL, layer::ControlMark::PLAIN));
    return s;
}

// The text of a caller's buffer, read no further than its stated size.
std::wstring BoundedText(const wchar_t* text, DWORD size) {
    std::wstring s;
    // Stops at the first NUL or after size characters; a null text gives an empty string.
    for (DWORD i = 0; text && i < size && text[i]; ++i) s += text[i];
    return s;
}

// The chooser's two uses.
enum class ChooserUse { OPEN, SAVE };

BOOL RunChooser(OPENFILENAMEW* d, ChooserUse use) {
    const bool saving = use == ChooserUse::SAVE;
    extended_error = 0;
    // No buffer or a size of 0 fails with FNERR_INVALIDFILENAME before any window is made.
    if (!d || !d->lpstrFile || d->nMaxFile == 0) {
        extended_error = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    // 1. The chooser's state from the caller's record.
    Chooser c;
    c.saving = saving;
    c.flags = d->Flags;
    c.title = d->lpstrTitle ? d->lpstrTitle : saving ? L"Save As" : L"Open";
    c.default_extension = d->lpstrDefExt ? BoundedText(d->lpstrDefExt, 16) : L"";
    c.filters = ReadFilters(d->lpstrFilter);
    // nFilterIndex counts from 1; a value out of range keeps the first filter.
    if (d->nFilterIndex >= 1 && d->nFilterIndex <= c.filters.size()) c.filter = d->nFilterIndex - 1;
    c.folder = d->lpstrInitialDir ? BoundedText(d->lpstrInitialDir, 260) : L"\\";
    if (c.folder.empty() || c.folder.back() != L'\\') c.folder += L'\\';
    struct stat st;
    const std::string host = DeviceToHostPath(c.folder.c_str());
    // An initial folder that does not exist, or is not a folder, falls back to the root.
    if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) c.folder = L"\\";
    const std::wstring proposed = BoundedText(d->lpstrFile, d->nMaxFile);
    // Only the part after the last backslash of the caller's proposed name goes into the field.
    c.field = proposed.substr(
        proposed.find_last_of(L'\\') == std::wstring::npos ? 0 : proposed.find_last_of(L'\\') + 1);
    ListFiles(c);
    // 2. The loop, until a name is confirmed or the chooser is cancelled.
    c.window = layer::CreateModalWindow(L"layer file chooser", ChooserProc, d->hwndOwner, &c);
    // Failing to make the window returns FALSE with the extended error still 0.
    if (!c.window) return FALSE;
    layer::RunModalLoop(c.window, &c.done, [&c] { return Describe(c); });
    layer::DestroyModalWindow(c.window);
    if (!c.confirmed) return FALSE;
    // 3. The answer, when it fits.
    if (c.path.size() + 1 > d->nMaxFile) {
        extended_error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::copy(c.path.begin(), c.path.end(), d->lpstrFile);
    d->lpstrFile[c.path.size()] = 0;
    const size_t slash = c.path.find_last_of(L'\\');
    const size_t dot = c.path.find_last_of(L'.');
    // The folder always ends in a backslash, so slash is found. For example "\games\save.txt"
    // gives an offset of 7 and an extension of 12; with no dot after the last backslash the
    // extension is 0.
    d->nFileOffset = static_cast<WORD>(slash + 1);
    d->nFileExtension = static_cast<WORD>(dot != std::wstring::npos && dot > slash ? dot + 1 : 0);
    return TRUE;
}

} // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) {
    return RunChooser(dialog, ChooserUse::OPEN);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) {
    return RunChooser(dialog, ChooserUse::SAVE);
}

DWORD CommDlgExtendedError() {
    // The error of the latest open or save call, 0 when it failed for no listed reason or when it
    // succeeded.
    return extended_error;
}
