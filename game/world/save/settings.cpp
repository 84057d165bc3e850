// The game's option bytes and their registry values. Each option is one REG_BINARY byte under one key; the
// table below holds, per byte, the value name and how a read is taken: an option that is on by default is on
// when the read fails or its byte is 1, one that is off by default is on only when the read succeeds and its
// byte is 1, and the gamma level is its byte as read (0 when the read fails). Every read asks for one byte
// and ignores the value's type, so a value of any other size fails the read. A gamma level the game does not
// offer (3 or more) leaves the gamma table alone and is written back as it was read.
#include "game/world/save/settings.h"

#include <cstddef>

#include "game/runtime/screen.h"
#include "platform/files/registry.h"

namespace {

const wchar_t SETTINGS_KEY[] = L"SOFTWARE\\Brevant\\Tessarin";
wchar_t SETTINGS_CLASS[] = L"Tessarin";

enum ReadRule { ON_UNLESS_READ_OTHER, ON_IF_READ_ONE, BYTE_AS_READ };

struct StoredOption {
    const wchar_t* name;
    size_t offset;
    ReadRule rule;
};

// In the order the values are read and written.
const StoredOption STORED_OPTIONS[] = {
    {L"effects", offsetof(GameSettings, effects), ON_UNLESS_READ_OTHER},
    {L"music", offsetof(GameSettings, music), ON_UNLESS_READ_OTHER},
    {L"explosions", offsetof(GameSettings, explosions), ON_UNLESS_READ_OTHER},
    {L"smoke", offsetof(GameSettings, smoke), ON_UNLESS_READ_OTHER},
    {L"trajectories", offsetof(GameSettings, trajectories), ON_UNLESS_READ_OTHER},
    {L"hibernate", offsetof(GameSettings, hibernate), ON_IF_READ_ONE},
    {L"singletap", offsetof(GameSettings, singletap), ON_IF_READ_ONE},
    {L"showintro", offsetof(GameSettings, showintro), ON_UNLESS_READ_OTHER},
    {L"gammaadjust", offsetof(GameSettings, gammaadjust), ON_IF_READ_ONE},
    {L"gammalevel", offsetof(GameSettings, gammalevel), BYTE_AS_READ},
};

uint8_t& OptionByte(const StoredOption& option) {
    return reinterpret_cast<uint8_t*>(&run.settings)[option.offset];
}

HKEY OpenSettingsKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, SETTINGS_CLASS, REG_OPTION_NON_VOLATILE, 0,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

uint8_t ReadOption(HKEY key, const StoredOption& option) {
    BYTE byte = 0;
    DWORD type = REG_NONE;
    DWORD size = 1;
    const bool read =
        key && RegQueryValueExW(key, option.name, nullptr, &type, &byte, &size) == ERROR_SUCCESS;
    switch (option.rule) {
    case ON_UNLESS_READ_OTHER:
        return !read || byte == 1 ? 1 : 0;
    case ON_IF_READ_ONE:
        return read && byte == 1 ? 1 : 0;
    case BYTE_AS_READ:
        return read ? byte : 0;
    }
    return 0;
}

} // namespace

bool GammaOfLevel(int level, double* gamma) {
    if (level < 0 || level > 2) return false;
    *gamma = level == 1 ? 0.75 : level == 2 ? 0.5 : 1.0;
    return true;
}

void LoadSettings() {
    // 1. The key, created when absent.
    HKEY key = OpenSettingsKey();
    // 2-3. Every value in its order.
    for (const StoredOption& option : STORED_OPTIONS) OptionByte(option) = ReadOption(key, option);
    if (key) RegCloseKey(key);
    // 4. The display gamma of the level; another level leaves the table as it is.
    double gamma = 1.0;
    if (main_screen && GammaOfLevel(run.settings.gammalevel, &gamma)) main_screen->SetGamma(gamma);
}

void SaveSettings() {
    HKEY key = OpenSettingsKey();
    if (!key) return;
    for (const StoredOption& option : STORED_OPTIONS) {
        uint8_t byte = OptionByte(option);
        if (option.rule != BYTE_AS_READ) byte = byte ? 1 : 0;
        // Write results are ignored: the options stay as they are for this run.
        RegSetValueExW(key, option.name, 0, REG_BINARY, &byte, 1);
    }
    RegCloseKey(key);
}
