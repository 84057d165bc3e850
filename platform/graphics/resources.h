// The program's resources: strings, bitmaps, icons, menus, dialog templates, accelerator tables and data
// blocks, found by number in the table the host installed (PlatformUseResources). One program runs per
// process, so the instance handle passed in is not looked at, except HINST_COMMCTRL, which names the common
// controls' own pictures (the standard small colour images).
#pragma once

#include "platform/graphics/gdi.h"
#include "platform/system/handheld_types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

#define HINST_COMMCTRL (reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(-1)))
constexpr int IDB_STD_SMALL_COLOR = 0;

// Resources are named by number (MAKEINTRESOURCEW); a name given as text finds nothing.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// A dialog's data is its DLGTEMPLATE, a data block's its 16-bit words.
void* LockResource(HGLOBAL data);

// Copies string id, cut to fit the buffer and terminated; returns the characters copied (0: no such
// string, or no room).
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int buffer_size);
// A new bitmap each call; null for a missing resource.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// Draws an icon (from LoadIconW) with its transparent pixels left alone.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// For the host (platform.h): the program's resource table; null removes it.
struct ResourceTable;
void PlatformUseResources(const ResourceTable* table);
