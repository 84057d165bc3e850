// Modal dialog boxes from templates, the Pocket PC's dialog set-up, and the dialog templates our resource
// compiler writes. A dialog covers the whole screen (as full-screen Pocket PC dialogs do) with its caption
// on a bar at the top and, when SHInitDialog asks for it, an "OK" button at the bar's right end that sends
// IDOK. Return and the start key send IDOK, Escape IDCANCEL. While a dialog is up its loop runs only the
// dialog's own messages: other windows' messages (posted results, taps, paints) wait until it ends.
#pragma once

#include <cstdint>

#include "platform/graphics/resource_table.h"
#include "platform/system/handheld_types.h"

using INT_PTR = intptr_t;
using DLGPROC = BOOL (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

constexpr UINT WM_INITDIALOG = 0x0110;

// Runs the dialog until its procedure calls EndDialog, and returns the result given there; -1 when the
// template or the owner is unusable. A headless run whose script leaves the dialog waiting with nothing to
// do ends it with IDCANCEL, without telling the procedure.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                DLGPROC procedure, LPARAM init_param);
BOOL EndDialog(HWND dialog, INT_PTR result);

// SHInitDialog.
constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;
struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
BOOL SHInitDialog(SHINITDLGINFO* info);
