// Menus: menu objects with items, pop-ups and check marks, built from menu resources or item by item.
// Items are addressed by command (MF_BYCOMMAND, which also finds items of the pop-ups below) or by position
// (MF_BYPOSITION). A menu is shown only by the menu bar (menu_bar.h), which tracks its pop-ups.
#pragma once

#include "platform/system/handheld_types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr DWORD MENU_ITEM_MISSING = 0xFFFFFFFFu;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// For MF_POPUP the id is the pop-up's handle, which then belongs to this menu.
BOOL AppendMenuW(HMENU menu, UINT flags, uintptr_t id, LPCWSTR text);
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU menu);
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// Sets or clears the check mark; returns the previous state (MF_CHECKED or MF_UNCHECKED), or
// MENU_ITEM_MISSING when the menu has no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's MF_CHECKED, MF_GRAYED, MF_POPUP and MF_SEPARATOR flags, or MENU_ITEM_MISSING.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
