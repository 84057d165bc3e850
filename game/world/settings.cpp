// The game's option bytes and their registry values. Each option is one REG_BINARY byte under one key; the
// table below holds, per byte, the value name and the default that a missing or damaged value gives. A value
// is damaged when it is not exactly one byte of REG_BINARY or its byte lies outside the option's range
// (0-1 for the flags, 0-2 for the gamma level): such a value gives the default rather than an option the
// game never offers. The gamma flag always follows the level, so the two can never disagree.
#include "settings.h"

#include <cstddef>

#include "registry.h"
#include "screen.h"

GameSettings settings = {1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};

namespace {

const wchar_t SETTINGS_KEY[] = L"SOFTWARE\\Brevant\\Tessarin";
wchar_t SETTINGS_CLASS[] = L"Tessarin";

struct StoredOption {
    const wchar_t* name;
    size_t offset;
    uint8_t fallback;
    uint8_t highest;
};

// In the order the values are read and written.
const StoredOption STORED_OPTIONS[] = {
    {L"effects", offsetof(GameSettings, effects), 1, 1},
    {L"music", offsetof(GameSettings, music), 1, 1},
    {L"explosions", offsetof(GameSettings, explosions), 1, 1},
    {L"smoke", offsetof(GameSettings, smoke), 1, 1},
    {L"trajectories", offsetof(GameSettings, trajectories), 1, 1},
    {L"hibernate", offsetof(GameSettings, hibernate), 0, 1},
    {L"singletap", offsetof(GameSettings, singletap), 0, 1},
    {L"showintro", offsetof(GameSettings, showintro), 1, 1},
    {L"gammaadjust", offsetof(GameSettings, gammaadjust), 0, 1},
    {L"gammalevel", offsetof(GameSettings, gammalevel), 0, 2},
};

uint8_t& OptionByte(const StoredOption& option) {
    return reinterpret_cast<uint8_t*>(&settings)[option.offset];
}

HKEY OpenSettingsKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, SETTINGS_CLASS, REG_OPTION_NON_VOLATILE, 0,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The stored byte when it is one valid byte, else the option's default.
uint8_t ReadOption(HKEY key, const StoredOption& option) {
    if (!key) return option.fallback;
    BYTE byte = 0;
    DWORD type = REG_NONE;
    DWORD size = 1;
    if (RegQueryValueExW(key, option.name, nullptr, &type, &byte, &size) != ERROR_SUCCESS)
        return option.fallback;
    if (type != REG_BINARY || size != 1 || byte > option.highest) return option.fallback;
    return byte;
}

} // namespace

double GammaOfLevel(int level) {
    return level == 1 ? 0.75 : level == 2 ? 0.5 : 1.0;
}

void LoadSettings() {
    // 1. The key, created when absent.
    HKEY key = OpenSettingsKey();
    // 2-3. Every value in its order; missing or damaged values give the defaults.
    for (const StoredOption& option : STORED_OPTIONS) OptionByte(option) = ReadOption(key, option);
    if (key) RegCloseKey(key);
    settings.gammaadjust = settings.gammalevel != 0 ? 1 : 0;
    // 4. The display gamma of the level.
    if (main_screen) main_screen->SetGamma(GammaOfLevel(settings.gammalevel));
}

void SaveSettings() {
    HKEY key = OpenSettingsKey();
    if (!key) return;
    for (const StoredOption& option : STORED_OPTIONS) {
        uint8_t byte = OptionByte(option);
        if (option.highest == 1) byte = byte ? 1 : 0;
        // Write results are ignored: the options stay as they are for this run.
        RegSetValueExW(key, option.name, 0, REG_BINARY, &byte, 1);
    }
    RegCloseKey(key);
}
