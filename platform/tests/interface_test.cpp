// The layer's menus, menu bar, dialogs, file chooser, accelerators and painting messages, driven the way a
// program and its user drive them: resources from a table, taps through the headless modal script, and
// the program's window procedure recording what reaches it.
#include <sys/stat.h>

#include <fstream>

#include "platform/system/wide_text.h"
#include "platform/tests/layer_fixture.h"
#include "platform/tests/test_resources.h"
#include "tests/message_pump.h"

namespace {

// Tests of the layer's menus, menu bar, dialogs, file chooser, accelerators, strings and painting,
// driven through an owner window whose procedure records every message but WM_PAINT into
// `received`. InterfaceTest loads the test resource table, creates a visible 240x294 owner, pumps
// its first messages and clears the record, so each test begins with an empty list. Modal surfaces
// call the script given to PlatformSetModalScript when they wait for input, and the script taps
// their controls or injects input; with no script they are dismissed. Messages posted while a
// surface is up reach the owner only when Pump runs the program's loop afterwards.
// InterfaceChooserTest adds a folder of files and the buffer the chooser writes its answer into.
std::vector<MSG> received;

// WM_PAINT is left out of the record so tests see only input, commands and posted messages, but
// the default procedure still gets every message, painting included.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT) received.push_back(MSG{window, message, wparam, lparam, 0, {0, 0}});
    return DefWindowProcW(window, message, wparam, lparam);
}

class InterfaceTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // `received` is global, so a previous test's messages would otherwise still be there when
        // this owner is created.
        received.clear();
        PlatformUseResources(&test_resources::TABLE);
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hbrBackground = GetStockObject(GRAY_BRUSH);
        wc.lpszClassName = L"Owner";
        ASSERT_NE(RegisterClassW(&wc), 0);
        // A height of 294 leaves the bottom 26 rows of the 240x320 screen (294 to 320) to the menu
        // bar, as the menu bar test checks.
        owner_ = CreateWindowExW(0, L"Owner", L"Owner", WS_VISIBLE, 0, 0, 240, 294, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(owner_, nullptr);
        Pump();
        // Pump first dispatches the messages of creation and showing, so the cleared record starts
        // with what the test itself causes.
        received.clear();
    }
    // Dispatches everything waiting, as the program's message loop would.
    static void Pump() { message_pump::DispatchWaiting(); }
    // Presses and releases at the centre, e.g. {0, 294, 60, 320} gives (30, 307); the stylus goes
    // to the uppermost shown window there.
    static void Tap(const RECT& r) {
        PlatformInjectPen(PEN_DOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PlatformInjectPen(PEN_UP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The commands that reached the owner.
    static std::vector<WPARAM> Commands() {
        std::vector<WPARAM> commands;
        for (const MSG& m : received)
            if (m.message == WM_COMMAND) commands.push_back(m.wParam);
        return commands;
    }
    // Builds the menu bar from toolbar resource 102 under the owner and adds the standard small
    // bitmaps (14 images of 16x16), which the image button draws from; null when the bar is
    // refused.
    HWND MakeBar() {
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = owner_;
        info.nToolBarId = 102;
        if (!SHCreateMenuBar(&info)) return nullptr;
        CommandBar_AddBitmap(info.hwndMB, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, 14, 16, 16);
        return info.hwndMB;
    }
    // On a miss the failure is recorded and an empty rectangle returned, whose tap lands at (0,
    // 0).
    static RECT Button(HWND bar, const std::string& text) {
        for (const ModalControl& c : PlatformMenuBarButtons(bar))
            if (c.text == text) return c.rect;
        ADD_FAILURE() << "no button " << text;
        return RECT{};
    }
    HWND owner_ = nullptr;
};

TEST_F(InterfaceTest, MenuItemsAreFoundByCommandThroughTheirPopups) {
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(102));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    // Item 1 of menu 102 is a pop-up, and item 0 of that pop-up is the level pop-up.
    HMENU options = GetSubMenu(menu, 1);
    HMENU level = GetSubMenu(options, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GetSubMenu(options, 1), nullptr); // an item, not a pop-up
    EXPECT_EQ(GetSubMenu(menu, 2), nullptr);
    // By command from the pop-up above finds the item of the level pop-up; the previous state comes back.
    EXPECT_EQ(CheckMenuItem(options, 40020, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(level, 40020, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 40020, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // 40012 is not under the level pop-up, so a search by command from there does not reach it.
    EXPECT_EQ(CheckMenuItem(level, 40012, MF_BYCOMMAND | MF_CHECKED), MENU_ITEM_MISSING); // in another pop-up
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying the menu also destroys its pop-ups, so the level handle no longer finds anything.
    EXPECT_EQ(CheckMenuItem(level, 40020, MF_BYCOMMAND | MF_CHECKED), MENU_ITEM_MISSING); // went with it
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(103)), nullptr);
}

TEST_F(InterfaceTest, MenuBarTracksCascadingPopupsAndPostsTheChosenCommand) {
    HWND bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(bar, &r));
    EXPECT_EQ(r.top, 294);
    EXPECT_EQ(r.bottom, 320);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
    ASSERT_NE(menu, nullptr);
    // Checking 40019 is what makes it show as "1*" when the level pop-up opens.
    CheckMenuItem(menu, 40019, MF_BYCOMMAND | MF_CHECKED);
    Pump();

    // Opts, then Level, then "2"; meanwhile a result posted to the owner waits.
    std::vector<std::vector<std::string>> shown;
    uint64_t open_hash = 0;
    PlatformSetModalScript([&](const ModalSurface& s) {
        EXPECT_EQ(s.kind, MODAL_MENU);
        std::vector<std::string> texts;
        for (const ModalControl& c : s.controls) texts.push_back(c.text + (c.checked ? "*" : ""));
        shown.push_back(texts);
        // The first surface is the Opts pop-up; the message posted to the owner here must still be
        // waiting when the menu closes.
        if (shown.size() == 1) {
            PostMessageW(owner_, WM_USER + 1, 5, 0);
            PlatformTapControl(s, "Level");
        } else if (shown.size() == 2) {
            // The second surface has the level pop-up open over Opts; its screen hash is compared
            // below, and DUMP_DIR, when set, also gets a picture of it.
            open_hash = PlatformScreenHash();
            if (const char* dir = std::getenv("DUMP_DIR"))
                PlatformWriteScreenPicture(std::string(dir) + "/menu.ppm");
            PlatformTapControl(s, "2");
        }
    });
    Tap(Button(bar, "Opts"));
    // The taps are only queued input; the bar opens its menu when Pump dispatches them.
    EXPECT_TRUE(received.empty());
    Pump();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"Level", "Marks"}));
    EXPECT_EQ(shown[1], (std::vector<std::string>{"Level", "Marks", "1*", "2"}));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_USER + 1); // only once the menu had closed
    EXPECT_EQ(Commands(), std::vector<WPARAM>{40020});
    // A fixed hash of the open menus, so any change in how they are drawn fails here.
    EXPECT_EQ(open_hash, 0xbdef4b7b5d890e51ull) << std::hex << open_hash;

    // A press outside every pop-up dismisses the menu; so does a script with nothing to say.
    received.clear();
    // (230, 5) lies outside every pop-up, so the press dismisses the menu without a command.
    PlatformSetModalScript([](const ModalSurface&) { PlatformInjectPen(PEN_DOWN, 230, 5); });
    Tap(Button(bar, "Game"));
    Pump();
    PlatformSetModalScript(nullptr);
    Tap(Button(bar, "Game"));
    Pump();
    EXPECT_TRUE(Commands().empty());

    // The image button acts on its release; its command goes to the owner like a menu's.
    Tap(Button(bar, "image 3"));
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{40037});
    EXPECT_TRUE(DestroyWindow(bar));
    EXPECT_EQ(GetMenuItemCount(menu), -1); // the bar's menu goes with it
}

TEST_F(InterfaceTest, MenuBarDescriptionThatPromisesTooMuchIsRefused) {
    SHMENUBARINFO info{};
    info.hwndParent = owner_;
    info.nToolBarId = 105;
    // Resource 105 is refused for what it describes and 999 for not existing; in either case
    // hwndMB stays null.
    EXPECT_FALSE(SHCreateMenuBar(&info));
    EXPECT_EQ(info.hwndMB, nullptr);
    info.nToolBarId = 999;
    EXPECT_FALSE(SHCreateMenuBar(&info));
}

// Globals, since the dialog procedure is a plain function pointer and cannot capture test state.
LPARAM init_param_seen = 0;
std::vector<WPARAM> dialog_commands;

// Records the init parameter and every command; only IDOK ends the dialog, so another command such
// as 7 leaves it up. FALSE lets the layer handle other messages.
BOOL ProbeDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        init_param_seen = lparam;
        // Asks for a full-screen dialog with a Done button.
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
        SHInitDialog(&info);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        dialog_commands.push_back(wparam);
        if (LOWORD(wparam) == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(InterfaceTest, DialogRunsUntilItsProcedureEndsItAndHoldsBackTheOwnersMessages) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(103), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    auto dialog = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(dialog, nullptr);
    dialog_commands.clear();
    std::vector<std::string> texts;
    int step = 0;
    // The first idle taps "Again" (command 7), which keeps the dialog up; the second taps "OK".
    // Each idle posts one message to the owner, hence two after Pump.
    PlatformSetModalScript([&](const ModalSurface& s) {
        EXPECT_EQ(s.title, "About Probe");
        for (const ModalControl& c : s.controls) texts.push_back(c.text);
        PostMessageW(owner_, WM_USER + 1, 0, 0);
        PlatformTapControl(s, ++step == 1 ? "Again" : "OK");
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, dialog, owner_, ProbeDialogProc, 77), IDOK);
    EXPECT_EQ(init_param_seen, 77);
    EXPECT_EQ(dialog_commands, (std::vector<WPARAM>{7, IDOK}));
    // `texts` collects the controls of both idles; the first two are the dialog's first two
    // controls.
    EXPECT_EQ(texts[0], "OK");
    EXPECT_EQ(texts[1], "Probe Version 1.0");
    EXPECT_TRUE(received.empty()); // the results posted meanwhile wait for the program's loop
    Pump();
    EXPECT_EQ(received.size(), 2u);

    // Return sends IDOK too; a silent script ends the dialog as cancelled, without the procedure.
    PlatformSetModalScript([](const ModalSurface&) { PlatformInjectKey(VK_RETURN, true); });
    // The injected Return ends the dialog through the procedure as IDOK.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, dialog, owner_, ProbeDialogProc, 0), IDOK);
    dialog_commands.clear();
    PlatformSetModalScript(nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, dialog, owner_, ProbeDialogProc, 0), IDCANCEL);
    EXPECT_TRUE(dialog_commands.empty());
    // A null template fails with -1.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner_, ProbeDialogProc, 0), -1);
}

class InterfaceChooserTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // Extensions in three cases, files of other types and a name with no dot test the filter
        // matching.
        for (const char* name : {"b.sgf", "A.SGF", "notes.txt", "c.Sgf", "README"})
            std::ofstream(folder_ + "/" + name) << "x";
        mkdir((folder_ + "/games.sgf").c_str(), 0777); // a folder is listed as one, whatever its name
    }
    // The filter holds pairs of display text and pattern, each ended by a null, with one more null
    // after the last pair. The buffer is zeroed to buffer_size characters so the chooser has room
    // for its answer.
    BOOL Choose(bool saving, DWORD flags, DWORD buffer_size = 260) {
        buffer_.assign(buffer_size, 0);
        OPENFILENAMEW d{};
        d.lStructSize = sizeof d;
        d.hwndOwner = owner_;
        d.lpstrFilter = L"SGF Files\0*.SGF\0All Files\0*.*\0";
        d.lpstrFile = buffer_.data();
        d.nMaxFile = buffer_size;
        d.lpstrTitle = saving ? L"Save Game" : L"Load Game";
        d.lpstrDefExt = L"SGF";
        d.Flags = flags;
        return saving ? GetSaveFileNameW(&d) : GetOpenFileNameW(&d);
    }
    std::string Chosen() const { return Utf8FromWide(buffer_.data()); }
    std::vector<wchar_t> buffer_;
};

// The file list lies between the "Type: " control and "Up"; `listing` turns on only after the type
// control, so that control itself is not listed. E.g. {"Type: SGF Files", "A.SGF", "Up"} gives
// {"A.SGF"}.
std::vector<std::string> Files(const ModalSurface& s) {
    std::vector<std::string> names;
    bool listing = false;
    for (const ModalControl& c : s.controls) {
        if (c.text == "Up") break;
        if (listing) names.push_back(c.text);
        listing = listing || c.text.rfind("Type: ", 0) == 0;
    }
    return names;
}

TEST_F(InterfaceChooserTest, SaveTakesATypedNameWithTheDefaultExtension) {
    std::vector<std::string> listed;
    PlatformSetModalScript([&](const ModalSurface& s) {
        EXPECT_EQ(s.kind, MODAL_FILE_CHOOSER);
        EXPECT_EQ(s.title, "Save Game");
        listed = Files(s);
        PlatformInjectText(L"game1");
        PlatformTapControl(s, "OK");
    });
    EXPECT_TRUE(Choose(true, OFN_OVERWRITEPROMPT));
    // The answer is the path from the root with the default extension added to the typed name.
    EXPECT_EQ(Chosen(), "\\game1.SGF");
    // The folder comes first with a trailing backslash; *.SGF takes the three files whatever their
    // case and leaves notes.txt and README out.
    EXPECT_EQ(listed, (std::vector<std::string>{"games.sgf\\", "A.SGF", "b.sgf", "c.Sgf"}));
}

TEST_F(InterfaceChooserTest, ReplacingAFileIsAskedAndRefusedUntilConfirmed) {
    // The first overwrite question is answered No, the second Yes.
    PlatformScriptMessageBoxAnswers({IDNO, IDYES});
    int idle = 0;
    std::vector<std::string> fields;
    PlatformSetModalScript([&](const ModalSurface& s) {
        fields.push_back(s.field);
        if (++idle == 1) PlatformTapControl(s, "b.sgf"); // puts the name into the field
        // Idle 1 picks b.sgf and taps OK, which is refused by No; idle 2 taps OK again and Yes
        // accepts. The guard stops further taps after the third idle.
        if (idle <= 3) PlatformTapControl(s, "OK");      // No, then Yes
    });
    EXPECT_TRUE(Choose(true, OFN_OVERWRITEPROMPT));
    EXPECT_EQ(Chosen(), "\\b.sgf");
    ASSERT_EQ(PlatformMessageBoxes().size(), 2u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, "b.sgf already exists.\nDo you want to replace it?");
    // The chosen name stays in the field after the refusal.
    EXPECT_EQ(fields[1], "b.sgf");
}

TEST_F(InterfaceChooserTest, OpenAsksAgainForAMissingFileAndOtherTypesListEverything) {
    std::vector<std::string> all;
    int idle = 0;
    PlatformSetModalScript([&](const ModalSurface& s) {
        switch (++idle) {
        case 1:
            PlatformInjectText(L"missing");
            PlatformTapControl(s, "OK");
            break;
        case 2: // still up after the box; the other type lists the other files too
            // Seven backspaces erase the seven characters of "missing".
            for (int i = 0; i < 7; ++i) PlatformInjectKey(VK_BACK, true);
            PlatformTapControl(s, "Type: SGF Files");
            break;
        case 3:
            all = Files(s);
            PlatformTapControl(s, "notes.txt");
            PlatformTapControl(s, "notes.txt"); // a second tap on the chosen file confirms
            break;
        }
    });
    EXPECT_TRUE(Choose(false, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_EQ(Chosen(), "\\notes.txt");
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    // The default extension is added before the name is checked for existence.
    EXPECT_EQ(PlatformMessageBoxes()[0].text, "missing.SGF\nFile not found.");
    // "*.*" lists the name without a dot too.
    EXPECT_EQ(all,
              (std::vector<std::string>{"games.sgf\\", "A.SGF", "b.sgf", "c.Sgf", "notes.txt", "README"}));
}

TEST_F(InterfaceChooserTest, FoldersAreEnteredAndLeftAndTheWheelScrollsTheList) {
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "g%02d.sgf", i);
        std::ofstream(folder_ + "/games.sgf/" + name) << "x";
    }
    std::vector<std::vector<std::string>> seen;
    PlatformSetModalScript([&](const ModalSurface& s) {
        seen.push_back(Files(s));
        switch (seen.size()) {
        case 1:
            PlatformTapControl(s, "games.sgf\\");
            break;
        case 2:
            // The list scrolls three rows, so "..\\", g00 and g01 leave the top and g02 comes
            // first.
            PlatformInjectWheel(-WHEEL_DELTA); // a notch towards the user: three rows further down
            break;
        case 3:
            // Four notches up would pass the top; the list stops there, so "..\\" comes first
            // again.
            PlatformInjectWheel(4 * WHEEL_DELTA); // back up, and no further than the top
            break;
        case 4:
            // Leaving the folder returns to the root, whose list equals the first one seen.
            PlatformTapControl(s, "..\\");
            break;
        case 5:
            PlatformTapControl(s, "games.sgf\\");
            break;
        case 6:
            PlatformTapControl(s, "g05.sgf");
            PlatformTapControl(s, "g05.sgf");
            break;
        }
    });
    EXPECT_TRUE(Choose(false, OFN_FILEMUSTEXIST));
    EXPECT_EQ(Chosen(), "\\games.sgf\\g05.sgf");
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].front(), "games.sgf\\"); // the root has no folder above
    ASSERT_GE(seen[1].size(), 3u);
    EXPECT_EQ(std::vector<std::string>(seen[1].begin(), seen[1].begin() + 3),
              (std::vector<std::string>{"..\\", "g00.sgf", "g01.sgf"}));
    EXPECT_EQ(seen[2].front(), "g02.sgf");
    EXPECT_EQ(seen[3].front(), "..\\");
    EXPECT_EQ(seen[4], seen[0]);
    EXPECT_TRUE(PlatformMessageBoxes().empty());
}

TEST_F(InterfaceChooserTest, CancelBadNamesAndShortBuffersAreNotAnswers) {
    PlatformSetModalScript([](const ModalSurface& s) { PlatformTapControl(s, "Cancel"); });
    EXPECT_FALSE(Choose(true, 0));
    // An extended error of 0 marks the FALSE as the user cancelling, not as a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    int idle = 0;
    PlatformSetModalScript([&](const ModalSurface& s) {
        if (++idle == 1) PlatformInjectText(L"..\\up");
        if (idle <= 1) PlatformTapControl(s, "OK");
    });
    EXPECT_FALSE(Choose(true, 0)); // refused with a box, then the silent script cancels
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, "The file name is not valid.");
    PlatformSetModalScript([](const ModalSurface& s) {
        PlatformInjectText(L"long name");
        PlatformTapControl(s, "OK");
    });
    // The answer holds at least the nine typed characters and a leading backslash, which cannot
    // fit a buffer of 8.
    EXPECT_FALSE(Choose(true, 0, 8));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // On the buffer error nothing is written, so the buffer stays empty.
    EXPECT_EQ(buffer_[0], 0);
}

TEST_F(InterfaceTest, AcceleratorsSendTheirCommandOnlyWithTheirModifiers) {
    HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3));
    ASSERT_NE(table, nullptr);
    MSG key{owner_, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    // Without Ctrl held the key matches no entry of table 3.
    EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 0);
    // The injected key sets the state that GetKeyState reports, which the matching reads.
    PlatformInjectKey(VK_CONTROL, true);
    EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 1);
    key.wParam = 'Q';
    EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 1);
    key.message = WM_KEYUP;
    // Only WM_KEYDOWN is translated; the release of the same key yields no command.
    EXPECT_EQ(TranslateAcceleratorW(owner_, table, &key), 0);
    key.message = WM_KEYDOWN;
    EXPECT_EQ(TranslateAcceleratorW(owner_, reinterpret_cast<HACCEL>(&key), &key), 0); // not a table
    // Each command's high word of 1 marks it as coming from an accelerator: 40003 for Ctrl+A, 1
    // for Ctrl+Q.
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{40003 | (1u << 16), 1 | (1u << 16)}));
    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(4)), nullptr);
}

TEST_F(InterfaceTest, StringsAreCutToTheBufferAndTerminated) {
    wchar_t buffer[6];
    // "Probe" takes five characters and the terminator the sixth; the count leaves the terminator
    // out.
    EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 6), 5);
    EXPECT_STREQ(buffer, L"Probe");
    // A missing string gives 0 and an empty buffer.
    EXPECT_EQ(LoadStringW(nullptr, 2, buffer, 6), 0);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(FindResourceW(nullptr, L"named", RT_DIALOG), nullptr);
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(buffer)), nullptr);
}

TEST_F(InterfaceTest, PaintComesAfterPostedMessagesAndWhatIsUncoveredIsPaintedAgain) {
    std::vector<UINT> order;
    PostMessageW(owner_, WM_USER, 0, 0);
    InvalidateRect(owner_, nullptr, TRUE);
    SetTimer(owner_, 1, 10, nullptr);
    // 20 ms passes the 10 ms period, yet only one WM_TIMER comes before the timer is killed.
    PlatformAdvanceClock(20);
    MSG m;
    for (int i = 0; i < 3 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
    KillTimer(owner_, 1);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)); // once per invalidation
    // BeginPaint erases with the class brush and takes the area away.
    HDC dc = GetDC(owner_);
    const RECT all{0, 0, 240, 294};
    // The area is filled white first, so grey found later can only come from BeginPaint erasing
    // with the class brush.
    FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    ReleaseDC(owner_, dc);
    // A child over the owner; destroying it uncovers the owner, which is invalidated and gets
    // WM_PAINT.
    HWND cover =
        CreateWindowExW(0, L"Owner", L"", WS_VISIBLE, 20, 20, 50, 50, owner_, nullptr, nullptr, nullptr);
    Pump();
    DestroyWindow(cover);
    ASSERT_TRUE(PeekMessageW(&m, owner_, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    PAINTSTRUCT ps;
    dc = BeginPaint(owner_, &ps);
    EXPECT_EQ(ps.rcPaint.right, 240);
    // (100, 100) lies outside the cover's square (20 to 70), so its grey shows that more than the
    // uncovered square was erased.
    EXPECT_EQ(GetPixel(dc, 100, 100), RGB(132, 130, 132)); // grey as 16-bit pixels hold it
    EndPaint(owner_, &ps);
    dc = BeginPaint(owner_, &ps);
    EXPECT_EQ(ps.rcPaint.right, 0); // nothing left to paint
    EndPaint(owner_, &ps);
}

TEST_F(InterfaceTest, InputThatComesWhileAMessageBoxIsUpIsDropped) {
    PlatformSetMessageBoxObserver([](const MessageBoxRecord&) {
        // These taps and the Return come while the box is up, so they are dropped, not queued for
        // the owner.
        PlatformInjectPen(PEN_DOWN, 100, 100);
        PlatformInjectPen(PEN_UP, 100, 100);
        PlatformInjectKey(VK_RETURN, true);
    });
    EXPECT_EQ(MessageBoxW(owner_, L"Ravik Won", L"Game Over", MB_OK), IDOK);
    PlatformSetMessageBoxObserver(nullptr);
    Pump();
    EXPECT_TRUE(received.empty());
    PlatformInjectPen(PEN_DOWN, 100, 100); // and afterwards arrives again
    Pump();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(InterfaceTest, StylusGoesToTheUppermostWindowUnderItAndStaysThereUntilRelease) {
    // A child in the bar's place at y 294, so a press there goes to it and not to the owner below.
    HWND bar =
        CreateWindowExW(0, L"Owner", L"", WS_VISIBLE, 0, 294, 240, 26, owner_, nullptr, nullptr, nullptr);
    Pump();
    received.clear();
    // Press on the bar, move and release far above it, then a press on the owner: four messages,
    // the first three on the bar.
    PlatformInjectPen(PEN_DOWN, 100, 300);
    PlatformInjectPen(PEN_MOVE, 100, 100);
    PlatformInjectPen(PEN_UP, 100, 100);
    PlatformInjectPen(PEN_DOWN, 50, 60);
    Pump();
    ASSERT_EQ(received.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(received[i].hwnd, bar) << i;
    // Screen (100, 300) minus the bar's top of 294 gives y 6.
    EXPECT_EQ(received[0].lParam, MAKELPARAM(100, 6)); // the bar's own coordinates
    // The release at screen y 100 is above the bar, so its y is clamped to 0.
    EXPECT_EQ(received[2].lParam, MAKELPARAM(100, 0)); // clamped to the bar
    EXPECT_EQ(received[3].hwnd, owner_);
    EXPECT_EQ(received[3].lParam, MAKELPARAM(50, 60));
}

} // namespace
