// Dialog boxes drawn by the layer: a caption bar at the top (with the "OK" button once SHInitDialog asks
// for it) and the template's items below it, placed by dialog units of the system face (6 x 12 pixels a
// character). The dialog procedure sees WM_INITDIALOG, the WM_COMMAND of buttons and keys, and every
// message the dialog does not handle itself; EndDialog ends the loop with its result.
#include "platform/dialogs/dialogs.h"

#include <string>

#include "platform/dialogs/modal_loop.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/resources.h"

namespace {

// Pixels between the screen's left edge and the items, and between the caption bar and the first
// row of items.
constexpr int BODY_MARGIN = 4;
// Stands for the caption's OK button in pressed and ControlAt. It stays apart from item indices (0
// and up) and from -1, which means nothing.
constexpr int OK_INDEX = -2;
constexpr int LINE_HEIGHT = 12;
constexpr int MAX_ITEMS = 64;
// Right end of the caption bar. Paint stops the caption text at OK_RECT.left - 2 = 202, so the
// caption does not run under the button.
const RECT OK_RECT{204, 4, 236, 22};

// Lives on DialogBoxIndirectParamW's stack and is attached to the modal window. The window
// procedure, EndDialog and SHInitDialog reach the same record through ModalStateOf.
struct DialogState {
    LPCDLGTEMPLATEW dialog;
    DLGPROC procedure;
    bool done = false;
    // A dialog ended without an EndDialog call reports IDCANCEL.
    INT_PTR result = IDCANCEL;
    bool ok_button = false;
    int pressed = -1; // item index, OK_INDEX, or -1
};

// Turns dialog units into pixels: x * 6 / 4 across and y * 12 / 8 down. For example x 10, y 8, cx
// 40, cy 14 gives left 19, top CAPTION_HEIGHT + 16, a width of 60 and a height of 21.
RECT ItemRect(const DialogItemTemplate& item) {
    const int left = BODY_MARGIN + item.x * 6 / 4,
              top = layer::CAPTION_HEIGHT + BODY_MARGIN + item.y * 12 / 8;
    return RECT{left, top, left + item.cx * 6 / 4, top + item.cy * 12 / 8};
}

// 0 when the template has no items pointer or a count of 0 or less; otherwise the count, capped at
// MAX_ITEMS.
int ItemCount(const DLGTEMPLATE* d) {
    return d->items && d->item_count > 0 ? (d->item_count < MAX_ITEMS ? d->item_count : MAX_ITEMS) : 0;
}

bool IsButton(const DialogItemTemplate& item) {
    return item.kind == DIALOG_PUSHBUTTON || item.kind == DIALOG_DEFPUSHBUTTON;
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Draws the caption surface, then the OK button, then each item. The navy brush is made for this
// one paint and deleted at the end.
void Paint(HWND window, const DialogState& s, HDC dc) {
    const DLGTEMPLATE* d = s.dialog;
    layer::DrawCaptionedSurface(dc, d->caption, OK_RECT.left - 2);
    HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
    if (s.ok_button) {
        SelectObject(dc, GetStockObject(WHITE_PEN));
        // A pressed OK is drawn inverted: a white fill with navy text.
        SelectObject(dc, GetStockObject(s.pressed == OK_INDEX ? WHITE_BRUSH : NULL_BRUSH));
        Rectangle(dc, OK_RECT.left, OK_RECT.top, OK_RECT.right, OK_RECT.bottom);
        if (s.pressed == OK_INDEX) SetTextColor(dc, RGB(0, 0, 128));
        RECT r = OK_RECT;
        DrawTextW(dc, L"OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int k = 0; k < ItemCount(d); ++k) {
        const DialogItemTemplate& item = d->items[k];
        RECT r = ItemRect(item);
        // Reset for each item, because a pressed button leaves the text colour white.
        SetTextColor(dc, RGB(0, 0, 0));
        switch (item.kind) {
        case DIALOG_ICON:
            DrawIcon(dc, r.left, r.top, LoadIconW(nullptr, MAKEINTRESOURCEW(item.icon)));
            break;
        case DIALOG_PUSHBUTTON:
        case DIALOG_DEFPUSHBUTTON:
            SelectObject(dc, GetStockObject(BLACK_PEN));
            SelectObject(dc, s.pressed == k ? navy : GetStockObject(WHITE_BRUSH));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            if (s.pressed == k) SetTextColor(dc, RGB(255, 255, 255));
            if (item.text) DrawTextW(dc, item.text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        default: {
            const UINT align = item.kind == DIALOG_CTEXT   ? DT_CENTER
                               : item.kind == DIALOG_RTEXT ? DT_RIGHT
                                                           : DT_LEFT;
            // A text one line high stays on its line (the device's face is narrower than ours); a taller
            // one wraps within its box.
            const UINT lines = r.bottom - r.top < 2 * LINE_HEIGHT ? DT_SINGLELINE | DT_NOCLIP : DT_WORDBREAK;
            if (item.text) DrawTextW(dc, item.text, -1, &r, align | lines);
            break;
        }
        }
    }
    // The stock pen and brush go back into the device context before navy is deleted, so the brush
    // is no longer selected when it is freed.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(navy);
    (void)window;
}

// Paints at once, outside WM_PAINT, so a press shows before the stylus is lifted.
void Redraw(HWND window, const DialogState& s) {
    layer::DrawOnWindow(window, [&](HDC dc) { Paint(window, s, dc); });
}

// The control under the point: an item index, OK_INDEX, or -1.
int ControlAt(const DialogState& s, int x, int y) {
    // OK is tested first, so it wins where an item overlaps it. Only push buttons can be hit; text
    // and icon items give -1.
    if (s.ok_button && Inside(OK_RECT, x, y)) return OK_INDEX;
    for (int k = 0; k < ItemCount(s.dialog); ++k)
        if (IsButton(s.dialog->items[k]) && Inside(ItemRect(s.dialog->items[k]), x, y)) return k;
    return -1;
}

void Command(HWND window, DialogState& s, int id) {
    // Only the id's low 16 bits go in wparam, with a notification code of 0 and an lparam of 0.
    s.procedure(window, WM_COMMAND, static_cast<WPARAM>(id & 0xFFFF), 0);
}

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DialogState* s = static_cast<DialogState*>(layer::ModalStateOf(window));
    // Messages that come while no state is attached to the window get only the default handling.
    if (!s) return DefWindowProcW(window, message, wparam, lparam);
    const POINT at = layer::PointOf(lparam);
    const int x = at.x, y = at.y;
    switch (message) {
    case WM_PAINT:
        layer::PaintWindow(window, [&](HDC dc) { Paint(window, *s, dc); });
        return 0;
    case WM_LBUTTONDOWN:
        s->pressed = ControlAt(*s, x, y);
        Redraw(window, *s);
        return 0;
    // The button is drawn released before anything runs. The command is sent only when the stylus
    // is lifted over the same control it pressed, so sliding off a button cancels it.
    case WM_LBUTTONUP: {
        const int k = s->pressed;
        s->pressed = -1;
        Redraw(window, *s);
        if (k == -1 || ControlAt(*s, x, y) != k) return 0;
        Command(window, *s, k == OK_INDEX ? IDOK : s->dialog->items[k].id);
        return 0;
    }
    case WM_KEYDOWN:
        // Return and the start key send IDOK even when no OK button is shown.
        if (wparam == VK_RETURN || wparam == VK_APP4) Command(window, *s, IDOK);
        if (wparam == VK_ESCAPE) Command(window, *s, IDCANCEL);
        return 0;
    default:
        // A nonzero answer from the procedure means it handled the message; anything else goes to
        // the default procedure.
        if (s->procedure(window, message, wparam, lparam)) return 0;
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// The headless loop's picture of the dialog: the caption's text, OK when it is shown, and each
// item that has text. Icons without text are left out.
ModalSurface Describe(const DialogState& s) {
    const DLGTEMPLATE* d = s.dialog;
    ModalSurface surface{MODAL_DIALOG,
                         d->caption ? layer::ControlOf(d->caption, RECT{}, 0, layer::ControlMark::PLAIN).text
                                    : "",
                         {},
                         ""};
    if (s.ok_button)
        surface.controls.push_back(layer::ControlOf(L"OK", OK_RECT, IDOK, layer::ControlMark::PLAIN));
    for (int k = 0; k < ItemCount(d); ++k) {
        const DialogItemTemplate& item = d->items[k];
        if (item.text)
            surface.controls.push_back(
                layer::ControlOf(item.text, ItemRect(item), item.id, layer::ControlMark::PLAIN));
    }
    return surface;
}

} // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM init_param) {
    // -1 when there is no template or procedure, or when an owner is given but is not a window.
    if (!dialog_template || !procedure || (owner && !IsWindow(owner))) return -1;
    DialogState state;
    state.dialog = dialog_template;
    state.procedure = procedure;
    HWND window = layer::CreateModalWindow(L"layer dialog", DialogWindowProc, owner, &state);
    if (!window) return -1;
    // WM_INITDIALOG's return value is ignored. If the procedure calls EndDialog here, done is
    // already set and the loop never runs.
    procedure(window, WM_INITDIALOG, 0, init_param);
    if (!state.done) {
        const bool answered = layer::RunModalLoop(window, &state.done, [&state] { return Describe(state); });
        // An unanswered loop overrides any result with IDCANCEL.
        if (!answered) state.result = IDCANCEL;
    }
    layer::DestroyModalWindow(window);
    return state.result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* s = static_cast<DialogState*>(layer::ModalStateOf(dialog));
    if (!s) return FALSE;
    // Only marks the record: the loop sees done and stops, and DialogBoxIndirectParamW then
    // destroys the window.
    s->done = true;
    s->result = result;
    return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info) return FALSE;
    DialogState* s = static_cast<DialogState*>(layer::ModalStateOf(info->hDlg));
    if (!s) return FALSE;
    // Only the done-button flag is read, and only when the mask names the flags. Passing flags
    // without it hides an OK shown before.
    if (info->dwMask & SHIDIM_FLAGS) s->ok_button = (info->dwFlags & SHIDIF_DONEBUTTON) != 0;
    return TRUE;
}
