// The compiled form of a program's resources: tables that our resource compiler (tools/common/rescompile)
// writes as C++ from a resource script, and that the layer's resource calls read. Plain constant data, so the
// programs carry their resources inside them as the handheld programs did.
#pragma once

#include <cstdint>

#include "platform/system/handheld_types.h"

// Kinds, numbered as the handheld's resource types.
constexpr int RES_BITMAP = 2;
constexpr int RES_MENU = 4;
constexpr int RES_DIALOG = 5;
constexpr int RES_STRING = 6;
constexpr int RES_ACCELERATOR = 9;
constexpr int RES_DATA = 10; // 16-bit words, such as a menu bar description
constexpr int RES_ICON = 14;

// A palette picture; an icon's pixels of the transparent index are not drawn (-1: none).
struct ResourceBitmap {
    int width;
    int height;
    const uint32_t* palette; // 0x00RRGGBB
    int palette_size;
    const uint8_t* indices; // width x height, top row first
    int transparent_index;
};

enum ResourceMenuKind { MENU_ENTRY_ITEM = 0, MENU_ENTRY_POPUP = 1, MENU_ENTRY_SEPARATOR = 2 };

// A menu as a list in reading order: a popup's entries follow it one level deeper.
struct ResourceMenuEntry {
    int depth; // 0 for the menu's own entries
    int kind;
    int id;
    const wchar_t* text;
};
struct ResourceMenu {
    const ResourceMenuEntry* entries;
    int count;
};

struct ResourceWords {
    const uint16_t* words;
    int count;
};

// An accelerator entry (accelerators.h has the flags of fVirt).
struct ACCEL {
    BYTE fVirt; // FVIRTKEY with the modifier flags that must be held (and no others)
    WORD key;   // virtual-key code
    WORD cmd;   // command sent with WM_COMMAND
};

struct ResourceAccelerators {
    const ACCEL* entries;
    int count;
};

// A dialog template (dialogs.h runs it).
enum DialogItemKind {
    DIALOG_LTEXT = 0,
    DIALOG_CTEXT = 1,
    DIALOG_RTEXT = 2,
    DIALOG_ICON = 3,
    DIALOG_PUSHBUTTON = 4,
    DIALOG_DEFPUSHBUTTON = 5,
};

// Positions and sizes in dialog units: a quarter of a character's width, an eighth of its height.
struct DialogItemTemplate {
    int kind;
    int id;
    int x, y, cx, cy;
    const wchar_t* text; // null for an icon
    int icon;            // icon resource of a DIALOG_ICON
};

struct DLGTEMPLATE {
    int cx, cy;
    const wchar_t* caption;
    int font_size;
    const wchar_t* font;
    const DialogItemTemplate* items;
    int item_count;
};
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

struct ResourceEntry {
    int kind;
    int id;
    const void* data; // const wchar_t* for a string; the Resource... record (or DLGTEMPLATE) otherwise
};

struct ResourceTable {
    const ResourceEntry* entries;
    int count;
};
