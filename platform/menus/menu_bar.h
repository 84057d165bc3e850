// The Pocket PC menu bar: a bar across the bottom 26 pixels of the screen, made from a menu bar
// description (a data resource of 16-bit words: the menu's number, the number of buttons, then seven words
// per button: image, command, state, style, string, reserved, pop-up index). A drop-down button opens its
// pop-up of the menu above the bar; another button sends its command. Commands reach the bar's owner as
// posted WM_COMMAND messages. The bar's images come from CommandBar_AddBitmap.
#pragma once

#include <vector>

#include "platform/dialogs/interface_host.h"
#include "platform/system/handheld_types.h"

constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT SHCMBM_GETMENU = 0x0592;
constexpr int MENU_BAR_HEIGHT = 26;

constexpr WORD I_IMAGENONE = 0xFFFE;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB; // the bar, filled in
};

// FALSE (and no bar) for a missing or malformed description or a missing parent.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
// Cuts the bitmap into count images of width x height for the bar's buttons; returns the index of the
// first, or -1.
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmap_id, int count, int width, int height);

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
// The input panel never shows here, so a setting change needs nothing done.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wparam, LPARAM lparam, SHACTIVATEINFO* info);

// For the host (platform.h): the buttons of a menu bar made by SHCreateMenuBar.
std::vector<ModalControl> PlatformMenuBarButtons(HWND menu_bar);
