// The options through the registry store and back: defaults without the key, a round trip of every value,
// values of other sizes, types and bytes read as one byte by each option's rule, and the gamma level
// deciding the display gamma (a level past 2 leaving it) while the gamma flag is read as stored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/runtime/screen.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_state.h"
#include "game/world/tests/flow_fixture.h"
#include "platform/files/registry.h"

namespace {

const wchar_t KEY[] = L"SOFTWARE\\Brevant\\Tessarin";
const wchar_t* const NAMES[10] = {L"effects",   L"music",     L"explosions", L"smoke",       L"trajectories",
                                  L"hibernate", L"singletap", L"showintro",  L"gammaadjust", L"gammalevel"};

class SettingsTest : public WorldScreenRuntimeTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        saved_ = run.settings;
    }
    void TearDown() override {
        run.settings = saved_;
        WorldScreenRuntimeTest::TearDown();
        flow.game_state = STATE_IDLE; // as the program starts; the fixture set another
    }
    void Store(const wchar_t* name, DWORD type, const std::string& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, KEY, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The stored byte of a value, -1 when it is not one REG_BINARY byte.
    int Stored(const wchar_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
        BYTE byte = 0;
        DWORD type = 0, size = 1;
        const LONG r = RegQueryValueExW(key, name, nullptr, &type, &byte, &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS && type == REG_BINARY && size == 1 ? byte : -1;
    }
    std::string Bytes10() const {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&run.settings);
        std::string s;
        for (int i = 0; i < 11; ++i) s += static_cast<char>('0' + b[i]);
        return s;
    }
    GameSettings saved_;
};

TEST_F(SettingsTest, WithoutTheKeyTheDefaultsApplyAndSavingWritesAllTenValues) {
    std::memset(&run.settings, 7, sizeof run.settings);
    run.settings.auto_frameskip = 1;
    LoadSettings();
    // auto_frameskip, smoke, explosions, trajectories, effects, music, hibernate, singletap, showintro,
    // gamma.
    EXPECT_EQ(Bytes10(), "11111100100");
    EXPECT_DOUBLE_EQ(screen_->gamma, 1.0);
    SaveSettings();
    const int expected[10] = {1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Stored(NAMES[i]), expected[i]) << i;
}

TEST_F(SettingsTest, EveryValueMakesTheRoundTrip) {
    run.settings = GameSettings{1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 2};
    SaveSettings();
    run.settings = GameSettings{1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
    LoadSettings();
    EXPECT_EQ(Bytes10(), "10100111012");
    EXPECT_DOUBLE_EQ(screen_->gamma, 0.5);
}

struct StoredCase {
    const wchar_t* name;
    DWORD type;
    std::string bytes;
    size_t offset;
    int expected;
};

// Each value is read as one byte whatever its type: a read that fails (a value of another size) gives the
// on-by-default options 1 and the others 0; a byte read is 1 only when it is 1, the gamma level as it is.
TEST_F(SettingsTest, ValuesAreReadAsOneByteWhateverTheirType) {
    const StoredCase cases[] = {
        {L"effects", REG_BINARY, "\x02", offsetof(GameSettings, effects), 0},
        {L"effects", REG_BINARY, "\xFF", offsetof(GameSettings, effects), 0},
        {L"effects", REG_BINARY, std::string("\0", 1), offsetof(GameSettings, effects), 0},
        {L"music", REG_BINARY, std::string("\0\0", 2), offsetof(GameSettings, music), 1}, // the read fails
        {L"smoke", REG_DWORD, std::string("\0\0\0\0", 4), offsetof(GameSettings, smoke), 1},
        {L"smoke", REG_SZ, std::string("\0", 1), offsetof(GameSettings, smoke), 0}, // one byte: read
        {L"showintro", REG_DWORD, "\x01", offsetof(GameSettings, showintro), 1},
        {L"hibernate", REG_BINARY, "\x02", offsetof(GameSettings, hibernate), 0},
        {L"hibernate", REG_BINARY, "\x01", offsetof(GameSettings, hibernate), 1},
        {L"hibernate", REG_SZ, "\x01", offsetof(GameSettings, hibernate), 1},
        {L"singletap", REG_BINARY, "\x05", offsetof(GameSettings, singletap), 0},
        {L"singletap", REG_BINARY, std::string("\x01\x01", 2), offsetof(GameSettings, singletap), 0},
        {L"gammalevel", REG_BINARY, "\x03", offsetof(GameSettings, gammalevel), 3},
        {L"gammalevel", REG_BINARY, "\xC8", offsetof(GameSettings, gammalevel), 200},
        {L"gammalevel", REG_DWORD, std::string("\x01\0\0\0", 4), offsetof(GameSettings, gammalevel), 0},
    };
    for (const StoredCase& c : cases) {
        Store(c.name, c.type, c.bytes);
        LoadSettings();
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&run.settings)[c.offset], c.expected)
            << std::string(c.name, c.name + wcslen(c.name)) << " type " << c.type << " size "
            << c.bytes.size();
    }
}

TEST_F(SettingsTest, TheGammaLevelSetsTheGammaAndTheFlagIsReadAsStored) {
    const struct {
        int level;
        int flag_stored;
        double gamma; // 0.3: the table as it was
    } cases[] = {
        {0, 1, 1.0},   {1, 0, 0.75}, {2, 1, 0.5},
        {3, 1, 0.3}, // a level the game never offers: the gamma table stays, the level is written back
        {200, 0, 0.3},
    };
    for (const auto& c : cases) {
        Store(L"gammalevel", REG_BINARY, std::string(1, static_cast<char>(c.level)));
        Store(L"gammaadjust", REG_BINARY, std::string(1, static_cast<char>(c.flag_stored)));
        screen_->SetGamma(0.3);
        LoadSettings();
        EXPECT_DOUBLE_EQ(screen_->gamma, c.gamma) << c.level;
        EXPECT_EQ(run.settings.gammaadjust, c.flag_stored) << c.level;
        EXPECT_EQ(run.settings.gammalevel, c.level) << c.level;
        SaveSettings();
        EXPECT_EQ(Stored(L"gammalevel"), c.level) << c.level;
        EXPECT_EQ(Stored(L"gammaadjust"), c.flag_stored) << c.level;
    }
}

} // namespace
