// A small resource table of the kinds the programs use, written by hand as our resource compiler writes
// them: strings, a bitmap and an icon, a menu with a cascading pop-up, a menu bar description, an
// accelerator table and a dialog.
#pragma once

#include "platform/graphics/resource_table.h"

namespace test_resources {

const wchar_t TITLE[] = L"Probe 1.0";
const wchar_t GAME[] = L"Game";
const wchar_t OPTIONS[] = L"Opts";

// 4 x 2: red, green / blue, white on the first row; the icon's index 0 is transparent.
const uint32_t PALETTE[] = {0xFF00FF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
const uint8_t BITMAP_PIXELS[] = {1, 2, 3, 4, 4, 3, 2, 1};
const ResourceBitmap BITMAP_123 = {4, 2, PALETTE, 5, BITMAP_PIXELS, -1};
const uint8_t ICON_PIXELS[] = {0, 1, 1, 0, 1, 4, 4, 1, 1, 4, 4, 1, 0, 1, 1, 0};
const ResourceBitmap ICON_101 = {4, 4, PALETTE, 5, ICON_PIXELS, 0};

const ResourceMenuEntry MENU_ENTRIES[] = {
    {0, MENU_ENTRY_POPUP, 0, L"Game"},     {1, MENU_ENTRY_ITEM, 40012, L"New"},
    {1, MENU_ENTRY_SEPARATOR, 0, L""},     {1, MENU_ENTRY_ITEM, 40048, L"Exit"},
    {0, MENU_ENTRY_POPUP, 0, L"Opts"},     {1, MENU_ENTRY_POPUP, 0, L"Level"},
    {2, MENU_ENTRY_ITEM, 40019, L"1"},     {2, MENU_ENTRY_ITEM, 40020, L"2"},
    {1, MENU_ENTRY_ITEM, 40045, L"Marks"},
};
const ResourceMenu MENU_102 = {MENU_ENTRIES, 9};

// Menu 102 and three buttons: two drop-downs (pop-ups 0 and 1), then the standard undo image.
const uint16_t BAR_WORDS[] = {102, 3,     65534, 40034, 4, 24,    40036, 0,  0,     65534, 40009, 4,
                              24,  40011, 0,     1,     3, 40037, 4,     16, 63852, 40037, 3};
const ResourceWords DATA_102 = {BAR_WORDS, 23};
// Promises four buttons and holds one.
const uint16_t SHORT_BAR_WORDS[] = {102, 4, 65534, 40034, 4, 24, 40036, 0, 0};
const ResourceWords DATA_105 = {SHORT_BAR_WORDS, 9};

const ACCEL ACCEL_ENTRIES[] = {{FVIRTKEY | FCONTROL, 'A', 40003}, {FVIRTKEY | FCONTROL, 'Q', 1}};
const ResourceAccelerators ACCELERATORS_3 = {ACCEL_ENTRIES, 2};

const DialogItemTemplate DIALOG_ITEMS[] = {
    {DIALOG_ICON, -1, 11, 17, 20, 20, nullptr, 101},
    {DIALOG_LTEXT, -1, 42, 7, 94, 8, L"Probe Version 1.0", 0},
    {DIALOG_PUSHBUTTON, 7, 42, 60, 40, 12, L"Again", 0},
};
const DLGTEMPLATE DIALOG_103 = {141, 85, L"About Probe", 8, L"System", DIALOG_ITEMS, 3};

const ResourceEntry ENTRIES[] = {
    {RES_STRING, 1, TITLE},         {RES_STRING, 40036, GAME},  {RES_STRING, 40011, OPTIONS},
    {RES_BITMAP, 123, &BITMAP_123}, {RES_ICON, 101, &ICON_101}, {RES_MENU, 102, &MENU_102},
    {RES_DATA, 102, &DATA_102},     {RES_DATA, 105, &DATA_105}, {RES_ACCELERATOR, 3, &ACCELERATORS_3},
    {RES_DIALOG, 103, &DIALOG_103},
};
const ResourceTable TABLE = {ENTRIES, 10};

} // namespace test_resources
