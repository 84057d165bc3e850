// A menu choice that survives from one run to the next: a radio group of commands or one check item, its
// tick kept in the menu and its value in the registry under HKEY_LOCAL_MACHINE "Software\Ravik" (a
// REG_DWORD: the ticked command's offset in its group, or 0/1 for a check item). Loaded once when the menu
// exists, changed by clicks, stored once at exit (the BoardView's destructor): a run that does not reach its
// exit keeps the choices of the run before.
#pragma once

#include <string>

#include "platform/handheld.h"

class MenuSetting {
public:
    explicit MenuSetting(const wchar_t* name) : value_name(name) {}

    // Ties the setting to the menu holding its items and loads it; first == last makes a check item.
    void InitSetting(HMENU setting_menu, int first, int last, int default_value);
    void LoadToggleSetting(int command, int default_value);
    void LoadRadioSetting(int first, int last, int default_value);
    // The stored value, or default_value when the key or a 4-byte REG_DWORD value is missing.
    int ReadSettingValue(int default_value);
    // Writes the setting into the existing key; nothing when the key cannot be opened or the setting was
    // never loaded.
    void StoreMenuSetting();
    // Moves the tick (a check item toggles); the registry is not touched. Nothing without a menu.
    void ClickSetting(int command);
    // What a settings key is opened for.
    enum class KeyUse { LOADING, SAVING };
    // Closes a key already in slot, then opens the key: for saving the existing one for writing, for
    // loading created when missing. Returns the registry status.
    static LONG OpenSettingsKey(HKEY* slot, KeyUse use, HKEY root, const wchar_t* path);

    HMENU menu = nullptr;
    int first_command = 0;
    int current = -1; // the ticked command, or 0/1 for a check item; -1 until loaded
    std::wstring value_name;
    uint8_t is_toggle = 0;
};

constexpr const wchar_t* SETTINGS_KEY = L"Software\\Ravik";
