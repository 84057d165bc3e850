// The program's compiled resources as the shell uses them: window texts, the menu bar with its pop-ups and
// the undo button, the accelerators, and the about box drawn from its template with the icon.
#include "othello/handheld/app_shell.h"
#include "othello/handheld/tests/view_fixture.h"

namespace {

using ResourcesTest = ViewTest;

// String 1 is the window text and string 3 the class name; both are loaded into a 100-character
// buffer, so each must be non-empty and must fit.
TEST_F(ResourcesTest, ShellResourcesAreThere) {
    wchar_t text[100];
    ASSERT_GT(LoadStringW(nullptr, 1, text, 100), 0);
    EXPECT_STREQ(text, L"CE Ravik 1.0");
    ASSERT_GT(LoadStringW(nullptr, 3, text, 100), 0);
    EXPECT_STREQ(text, L"CERAVIK");

    // Builds the menu bar from resource 102 on the fixture's window, the same way the shell builds
    // its bar, and then reads the buttons back from it.
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = window_;
    info.nToolBarId = 102;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    // The standard small bitmap must be the first image list added to the bar (index 0); the
    // fourth button has no text and is reported by its image number.
    EXPECT_EQ(CommandBar_AddBitmap(info.hwndMB, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, 14, 16, 16), 0);
    std::vector<std::string> buttons;
    for (const ModalControl& c : PlatformMenuBarButtons(info.hwndMB)) buttons.push_back(c.text);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Game", "Ravik", "Help", "image 3"}));
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(info.hwndMB, SHCMBM_GETMENU, 0, 0));
    HMENU level = GetSubMenu(GetSubMenu(menu, 1), 1);
    ASSERT_EQ(GetMenuItemCount(level), 15);
    EXPECT_EQ(GetMenuState(level, 9, MF_BYPOSITION), GetMenuState(level, 10, MF_BYPOSITION));
    // The item with command 40045 has no tick in the resource itself, and command 40029 is no item
    // at all.
    EXPECT_EQ(GetMenuState(menu, 40045, MF_BYCOMMAND), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 40029, MF_BYCOMMAND), MENU_ITEM_MISSING);

    HACCEL accelerators = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3));
    // Ctrl is held through the platform layer, so the accelerator table sees Ctrl+Q; a result of 1
    // means the key was translated into a command.
    PlatformInjectKey(VK_CONTROL, true);
    const MSG key{window_, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorW(window_, accelerators, &key), 1);

    HRSRC about = FindResourceW(nullptr, MAKEINTRESOURCEW(103), RT_DIALOG);
    ASSERT_NE(about, nullptr);
    uint64_t shown = 0;
    std::string title;
    // Runs when the dialog appears: it records the title and the screen hash, writes a picture
    // when DUMP_DIR is set, and taps OK, so the dialog returns IDOK.
    PlatformSetModalScript([&](const ModalSurface& s) {
        title = s.title;
        shown = PlatformScreenHash();
        if (const char* dir = std::getenv("DUMP_DIR"))
            PlatformWriteScreenPicture(std::string(dir) + "/about.ppm");
        PlatformTapControl(s, "OK");
    });
    EXPECT_EQ(DialogBoxIndirectParamW(
                  nullptr, static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, about))), window_,
                  AboutDialogProc, 0),
              IDOK);
    EXPECT_EQ(title, "About CERavik");
    // The hash pins every pixel of the about box drawn from template 103 with its icon, so any
    // change to the layout or the drawing changes it.
    EXPECT_EQ(shown, 0xac4895fe7138953eull) << std::hex << shown;
    DestroyWindow(info.hwndMB);
}

} // namespace
