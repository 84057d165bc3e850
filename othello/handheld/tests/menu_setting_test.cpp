// Menu settings against the registry store and the program's own menu: defaults on a first start, stored
// values taken only when they name an item of their group, clicks, and the round trip through the store.
#include <fstream>
#include <iterator>
#include <string>

#include "othello/handheld/tests/view_fixture.h"

namespace {

class MenuSettingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        menu_ = LoadMenuW(nullptr, MAKEINTRESOURCEW(102));
        ASSERT_NE(menu_, nullptr);
        engine_ = GetSubMenu(menu_, 1);
        ASSERT_NE(engine_, nullptr);
    }
    void TearDown() override {
        DestroyMenu(menu_);
        ViewTest::TearDown();
    }
    // The three settings as InitView loads them.
    void Load(MenuSetting& function, MenuSetting& level, MenuSetting& marks) {
        function.InitSetting(GetSubMenu(engine_, 0), 40014, 40018, 40017);
        level.InitSetting(GetSubMenu(engine_, 1), 40019, 40033, 40023);
        marks.InitSetting(engine_, 40045, 40045, 1);
    }
    static void Store(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    bool Ticked(HMENU popup, int position) const {
        return (GetMenuState(popup, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0;
    }
    HMENU menu_ = nullptr;
    HMENU engine_ = nullptr;
};

TEST_F(MenuSettingTest, FirstStartTicksTheDefaultsAndCreatesTheKeyButNoValues) {
    MenuSetting function(L"defFunc"), level(L"defLevel"), marks(L"x_marks");
    Load(function, level, marks);
    EXPECT_EQ(function.current, 40017);
    EXPECT_EQ(level.current, 40023);
    EXPECT_EQ(marks.current, 1);
    EXPECT_TRUE(Ticked(GetSubMenu(engine_, 0), 3));
    EXPECT_TRUE(Ticked(GetSubMenu(engine_, 1), 4));
    EXPECT_TRUE(Ticked(engine_, 2));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD value = 0;
    EXPECT_FALSE(Stored(L"defFunc", &value));
    marks.StoreMenuSetting();
    level.StoreMenuSetting();
    function.StoreMenuSetting();
    ASSERT_TRUE(Stored(L"defFunc", &value));
    EXPECT_EQ(value, 3u);
    ASSERT_TRUE(Stored(L"defLevel", &value));
    EXPECT_EQ(value, 4u);
    ASSERT_TRUE(Stored(L"x_marks", &value));
    EXPECT_EQ(value, 1u);
}

TEST_F(MenuSettingTest, StoredValuesCountOnlyWhenTheyNameAnItemOfTheirGroup) {
    const struct {
        const wchar_t* name;
        DWORD value;
        int expected;
        int ticked_position; // in the group's pop-up (-1: the marks item of the engine pop-up)
    } cases[] = {
        {L"defLevel", 9, 40028, 9}, // ticked as item "10"
        {L"defLevel", 14, 40033, 14},
        {L"defLevel", 10, 40023, 4},         // 40029 lies in the group's range
                                             // but is no item of it
        {L"defLevel", 15, 40023, 4},         // above the group
        {L"defLevel", 0xFFFFFFFF, 40023, 4}, // below it
        {L"defLevel", 0x7FFFFFFF, 40023, 4}, // so far above that adding it to the first command would
                                             // overflow
        {L"defFunc", 7, 40017, 3},
        {L"defFunc", 0, 40014, 0},
        {L"x_marks", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        Store(c.name, REG_DWORD, &c.value, 4);
        MenuSetting function(L"defFunc"), level(L"defLevel"), marks(L"x_marks");
        Load(function, level, marks);
        const bool is_level = std::wstring(c.name) == L"defLevel",
                   is_marks = std::wstring(c.name) == L"x_marks";
        const MenuSetting& s = is_level ? level : is_marks ? marks : function;
        EXPECT_EQ(s.current, c.expected);
        if (is_marks) {
            EXPECT_FALSE(Ticked(engine_, 2));
        } else {
            HMENU popup = GetSubMenu(engine_, is_level ? 1 : 0);
            for (int i = 0; i < GetMenuItemCount(popup); ++i)
                EXPECT_EQ(Ticked(popup, i), i == c.ticked_position) << i;
        }
        // Back to no ticks for the next case.
        DestroyMenu(menu_);
        menu_ = LoadMenuW(nullptr, MAKEINTRESOURCEW(102));
        engine_ = GetSubMenu(menu_, 1);
        Store(c.name, REG_DWORD, is_level ? "\x04\0\0\0" : is_marks ? "\x01\0\0\0" : "\x03\0\0\0", 4);
    }
    // A value of another type or size is no setting either.
    Store(L"x_marks", REG_BINARY, "\0", 1);
    Store(L"defFunc", REG_BINARY, "\x01\0", 2);
    MenuSetting function(L"defFunc"), level(L"defLevel"), marks(L"x_marks");
    Load(function, level, marks);
    EXPECT_EQ(marks.current, 1);
    EXPECT_EQ(function.current, 40017);
}

// A click leaves the registry file as it was: the choices reach it only when they are stored at exit.
TEST_F(MenuSettingTest, AClickLeavesTheRegistryFileAsItWas) {
    MenuSetting function(L"defFunc"), level(L"defLevel"), marks(L"x_marks");
    Load(function, level, marks);
    auto file = [] {
        std::ifstream in(PlatformRegistryFile());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string loaded = file();
    level.ClickSetting(40031);
    marks.ClickSetting(40045);
    function.ClickSetting(40014);
    EXPECT_EQ(file(), loaded);
    level.StoreMenuSetting();
    EXPECT_NE(file().find("\"defLevel\"=4:0c000000\n"), std::string::npos) << file();
}

TEST_F(MenuSettingTest, ClicksMoveTheTickAndTheChoicesRoundTripThroughTheStore) {
    {
        MenuSetting function(L"defFunc"), level(L"defLevel"), marks(L"x_marks");
        Load(function, level, marks);
        marks.ClickSetting(40045);
        EXPECT_EQ(marks.current, 0);
        EXPECT_FALSE(Ticked(engine_, 2));
        marks.ClickSetting(40045);
        EXPECT_EQ(marks.current, 1); // twice gives the first state back
        EXPECT_TRUE(Ticked(engine_, 2));
        marks.ClickSetting(40045);
        level.ClickSetting(40031);
        function.ClickSetting(40018);
        EXPECT_FALSE(Ticked(GetSubMenu(engine_, 1), 4));
        EXPECT_TRUE(Ticked(GetSubMenu(engine_, 1), 12));
        EXPECT_TRUE(Ticked(GetSubMenu(engine_, 0), 4));
        marks.StoreMenuSetting();
        level.StoreMenuSetting();
        function.StoreMenuSetting();
    }
    DestroyMenu(menu_);
    menu_ = LoadMenuW(nullptr, MAKEINTRESOURCEW(102));
    engine_ = GetSubMenu(menu_, 1);
    MenuSetting function(L"defFunc"), level(L"defLevel"), marks(L"x_marks");
    Load(function, level, marks);
    EXPECT_EQ(function.current, 40018);
    EXPECT_EQ(level.current, 40031);
    EXPECT_EQ(marks.current, 0);
    // A setting that was never loaded (the view's set-up stopped early) leaves the stored value alone, and
    // without a menu a click changes nothing.
    MenuSetting unloaded(L"defLevel");
    unloaded.ClickSetting(40020);
    EXPECT_EQ(unloaded.current, -1);
    unloaded.StoreMenuSetting();
    DWORD value = 0;
    ASSERT_TRUE(Stored(L"defLevel", &value));
    EXPECT_EQ(value, 12u);
}

} // namespace
