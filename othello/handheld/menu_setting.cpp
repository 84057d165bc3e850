// Menu settings. The registry value is untrusted: only a 4-byte REG_DWORD is taken, the offset is added in
// 64 bits so no stored number can overflow, and a command that is inside the group's range but not an item
// of the menu (the level group has a gap) falls back to the default like any value outside the group.
#include "othello/handheld/menu_setting.h"

#include <cstdint>

void MenuSetting::InitSetting(HMENU setting_menu, int first, int last, int default_value) {
    first_command = first;
    menu = setting_menu;
    if (first == last)
        LoadToggleSetting(first, default_value);
    else
        LoadRadioSetting(first, last, default_value);
}

void MenuSetting::LoadToggleSetting(int command, int default_value) {
    current = ReadSettingValue(default_value) != 0 ? 1 : 0;
    CheckMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (current ? MF_CHECKED : MF_UNCHECKED));
    is_toggle = 1;
}

void MenuSetting::LoadRadioSetting(int first, int last, int default_value) {
    // 1. A default of -1 stands for the first command.
    if (default_value == -1) default_value = first;
    // 2.-3. The stored offset, checked against the group (a missing value reads as the default itself).
    const int v = ReadSettingValue(default_value);
    if (v == default_value) {
        current = default_value;
    } else {
        const int64_t command = static_cast<int64_t>(first) + v;
        current = command >= first && command <= last ? static_cast<int>(command) : default_value;
    }
    // 4. The tick; a command the menu lacks is not a choice either.
    if (CheckMenuItem(menu, static_cast<UINT>(current), MF_BYCOMMAND | MF_CHECKED) == MENU_ITEM_MISSING &&
        menu && current != default_value) {
        current = default_value;
        CheckMenuItem(menu, static_cast<UINT>(current), MF_BYCOMMAND | MF_CHECKED);
    }
    is_toggle = 0;
}

int MenuSetting::ReadSettingValue(int default_value) {
    HKEY key = nullptr;
    if (OpenSettingsKey(&key, KeyUse::LOADING, HKEY_LOCAL_MACHINE, SETTINGS_KEY) != ERROR_SUCCESS)
        return default_value;
    DWORD type = 0, size = 4, value = 0;
    const LONG status =
        RegQueryValueExW(key, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != 4) return default_value;
    return static_cast<int>(value);
}

void MenuSetting::StoreMenuSetting() {
    if (current == -1) return; // never loaded: keep what the last run stored
    HKEY key = nullptr;
    if (OpenSettingsKey(&key, KeyUse::SAVING, HKEY_LOCAL_MACHINE, SETTINGS_KEY) != ERROR_SUCCESS) return;
    const DWORD value = static_cast<DWORD>(is_toggle ? current : current - first_command);
    RegSetValueExW(key, value_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(key);
}

void MenuSetting::ClickSetting(int command) {
    if (!menu) return;
    if (is_toggle) {
        current = current == 0 ? 1 : 0;
        CheckMenuItem(menu, static_cast<UINT>(first_command),
                      MF_BYCOMMAND | (current == 1 ? MF_CHECKED : MF_UNCHECKED));
    } else {
        CheckMenuItem(menu, static_cast<UINT>(current), MF_BYCOMMAND | MF_UNCHECKED);
        current = command;
        CheckMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | MF_CHECKED);
    }
    // The registry is not touched here: the view stores its settings once, when it is destroyed.
}

LONG MenuSetting::OpenSettingsKey(HKEY* slot, KeyUse use, HKEY root, const wchar_t* path) {
    if (*slot) {
        RegCloseKey(*slot);
        *slot = nullptr;
    }
    if (use == KeyUse::SAVING) return RegOpenKeyExW(root, path, 0, KEY_WRITE, slot);
    DWORD disposition = 0;
    return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE,
                           nullptr, slot, &disposition);
}
