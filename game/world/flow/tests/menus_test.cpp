// Menus driven by injected taps through their pages: the title menu's frame (golden hash), the hit grids'
// edges, every title and in-game button, the options changed by taps and kept in the registry across a
// restart of the headless layer, the gamma cycle, the save and load pages over a stand-in for the save games
// (a save from the in-game menu shows its thumbnail on the load page) and without one, and the dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "game/world/mission/mission_file.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/world_screen_fixture.h"

namespace {

// The save games as the pages see them: thumbnails by slot.
std::map<int, std::vector<uint16_t>> saved_slots;
bool hibernation_writes = false;

bool FakeWrite(int slot, const uint16_t* thumbnail, const char*) {
    if (slot == HIBERNATION_SLOT && !hibernation_writes) return false;
    saved_slots[slot].assign(thumbnail, thumbnail + SLOT_THUMBNAIL_PIXELS);
    return true;
}
bool FakeRead(int slot) {
    return saved_slots.count(slot) != 0;
}
bool FakeThumbnail(int slot, uint16_t* pixels) {
    if (!saved_slots.count(slot)) return false;
    std::copy(saved_slots[slot].begin(), saved_slots[slot].end(), pixels);
    return true;
}

class MenusTest : public WorldScreenTest {
protected:
    void SetUp() override {
        WorldScreenTest::SetUp();
        saved_slots.clear();
        hibernation_writes = false;
        WriteMenuPictures();
        LoadMenuImages();
        for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
            const int y = i / SCREEN_WIDTH;
            saved_screen[i] = MakeRgb565(20 + y / 4, 30 + y / 5, 80 + y / 3);
        }
    }
    void Down(int x, int y) { MenuPenDown(nullptr, 0, MAKELPARAM(x, y)); }
    // A tap on what the current state's menu shows: drawn first (as the timer does), then down and up.
    void TapAt(int x, int y) {
        Draw();
        Down(x, y);
        MenuTap(nullptr, 0, MAKELPARAM(x, y));
    }
    // The button of a row on the current page.
    void TapRow(int row) {
        Draw();
        TapAt(menus.menu_x + 50, menus.menu_y + BUTTON_ROW_HEIGHT * (row - 1) + 10);
    }
    void TapOption(int row) {
        Draw();
        TapAt(menus.menu_x + 12, menus.menu_y + OPTION_ROW_HEIGHT * row + 5);
    }
    void Draw() {
        if (flow.game_state == STATE_TITLE_MENU) DrawTitleMenu();
        if (flow.game_state == STATE_INGAME_MENU) DrawIngameMenu();
        if (flow.game_state == STATE_DIALOG) DrawMessageDialog();
    }
};

TEST_F(MenusTest, TheTitleMenuFrameShowsItsButtonsAndThePressedOne) {
    flow.game_state = STATE_TITLE_MENU;
    DrawTitleMenu();
    EXPECT_EQ(HashBackBuffer(*screen_), 11888714297635477786ull);
    DumpFrame("title_menu");
    const uint64_t plain = HashBackBuffer(*screen_);
    Down(150, 114 + 21 * 4 + 3); // credits
    EXPECT_EQ(menus.pressed_row, 5);
    DrawTitleMenu();
    EXPECT_NE(HashBackBuffer(*screen_), plain);
    Down(150, 114 + 21 * 3 + 3); // the gap between options and credits: drawn as it was
    DrawTitleMenu();
    EXPECT_EQ(HashBackBuffer(*screen_), plain);
    MenuTap(nullptr, 0, MAKELPARAM(150, 114 + 21 * 3 + 3));
    EXPECT_EQ(menus.pressed_row, 0);
    EXPECT_EQ(flow.game_state, STATE_TITLE_MENU);
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
}

TEST_F(MenusTest, HitGridsEndAtTheirEdges) {
    menus.menu_x = 120;
    menus.menu_y = 114;
    const struct {
        int x, y, button, option, slot;
    } cases[] = {
        {120, 114, 1, 0, 1},  {224, 114, 1, 0, 2}, {225, 114, 0, 0, 2},  {119, 114, 0, 0, 0},
        {120, 113, 0, 0, 0},  {130, 134, 1, 1, 1}, {130, 135, 2, 1, 1},  {175, 165, 3, 4, 1},
        {176, 259, 7, 12, 6}, {232, 270, 0, 0, 0}, {120, 258, 7, 12, 5}, {120, 272, 8, 13, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(ButtonRowAt(c.x, c.y), c.button);
        EXPECT_EQ(OptionRowAt(c.x, c.y), c.option);
        EXPECT_EQ(SlotFromTap(c.x, c.y), c.slot);
    }
}

TEST_F(MenusTest, TitleButtonsQueueTheirScriptsAndTheGapDoesNothing) {
    flow.game_state = STATE_TITLE_MENU;
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    TapRow(4);
    EXPECT_EQ(flow.game_state, STATE_TITLE_MENU);
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"4:-"}));
    TapRow(1);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"8:0"}));
    flow.game_state = STATE_TITLE_MENU;
    TapRow(5);
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"0:\\main\\menu\\main.script.out.txt",
                                                      "0:\\main\\cutscene\\credits\\script.txt",
                                                      "0:\\main\\menu\\main.script.in.txt", "4:-"}));
    flow.game_state = STATE_TITLE_MENU;
    run.settings.hibernate = 1;
    TapRow(6);
    EXPECT_EQ(run.settings.hibernate, 0);
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"0:\\main\\menu\\main.script.out.txt"}));
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    flow.game_state = STATE_TITLE_MENU;
    TapRow(2);
    EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    DrawTitleMenu();
    EXPECT_EQ(menus.menu_y, 100); // the title's load page sits higher
}

TEST_F(MenusTest, OptionsChangedByTapsAreKeptInTheRegistryAcrossARestart) {
    flow.game_state = STATE_TITLE_MENU;
    TapRow(3);
    ASSERT_EQ(flow.menu_page, MENU_OPTIONS);
    DrawTitleMenu();
    DumpFrame("options_page");
    for (int row : {1, 2, 3, 7, 8, 11, 12}) TapOption(row);
    TapOption(5); // a heading row: nothing
    TapOption(4); // gamma low
    // Every option flipped; gamma at its first step.
    const GameSettings expected{1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1};
    EXPECT_EQ(std::memcmp(&run.settings, &expected, sizeof run.settings), 0);
    EXPECT_STREQ(menus.gamma_label, "gamma: low");
    EXPECT_EQ(screen_->blitter, BlitAnyPitchGamma);
    TapRow(OK_ROW);
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);

    // A new start of the headless program over the same registry file.
    PlatformShutdown();
    PlatformSetProgramFolder(folder_);
    PlatformSetRegistryFile(folder_ + "/registry.txt");
    PlatformSetEndRunHandler(ThrowRunEnded);
    run.settings = GameSettings{1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};
    LoadSettings();
    EXPECT_EQ(std::memcmp(&run.settings, &expected, sizeof run.settings), 0);
    LoadMenuImages();
    EXPECT_STREQ(menus.gamma_label, "gamma: low");
}

TEST_F(MenusTest, GammaCyclesOffLowHighOffAndBackToThePlainBlitter) {
    const Blitter plain = BlitterForMode(screen_->blit_mode);
    const struct {
        int level;
        const char* label;
        double gamma;
    } steps[] = {{1, "gamma: low", 0.75}, {2, "gamma: high", 0.5}, {0, "gamma: off", 1.0}};
    for (const auto& s : steps) {
        CycleGamma();
        EXPECT_EQ(run.settings.gammalevel, s.level);
        EXPECT_EQ(run.settings.gammaadjust, s.level != 0);
        EXPECT_STREQ(menus.gamma_label, s.label);
        EXPECT_EQ(screen_->gamma, s.gamma);
        EXPECT_EQ(screen_->blitter, s.level ? BlitAnyPitchGamma : plain);
    }
    // A level the cycle does not know steps on like "off" instead of sticking.
    run.settings.gammalevel = 7;
    CycleGamma();
    EXPECT_EQ(run.settings.gammalevel, 1);
}

TEST_F(MenusTest, InGameButtonsResumeRestartHibernateAndQuitToTheTitle) {
    flow.game_state = STATE_INGAME_MENU;
    PlatformSetTickCount(50000);
    mission.paused_elapsed = 1234;
    view.action_key_held = view.scroll_left_key = 1;
    TapRow(1);
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    EXPECT_EQ(mission.mission_start_tick, 50000u - 1234u);
    EXPECT_EQ(view.action_key_held + view.scroll_left_key, 0);

    flow.game_state = STATE_INGAME_MENU;
    std::snprintf(flow.mission_folder, sizeof flow.mission_folder, "%s", "\\main\\missions\\m1");
    QueuePush(flow.script_queue, QUEUE_END_MISSION, "\\main\\missions\\m1", QueueEnd::BACK);
    TapRow(7);
    flow.mission_folder[0] = '\0'; // the flow rewrites it; the queued restart keeps its own copy
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(QueueTexts(),
              (std::vector<std::string>{"0:\\main\\menu\\briefing.script.in.txt", "2:\\main\\missions\\m1",
                                        "1:\\main\\missions\\m1", "3:\\main\\missions\\m1"}));

    // Hibernating fails here (the stand-in refuses slot 7): play goes on with the message.
    InstallSaveSlotCalls(nullptr);
    flow.game_state = STATE_INGAME_MENU;
    TapRow(8);
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    EXPECT_STREQ(view.message_text, "hibernation failed");
    EXPECT_EQ(run.settings.hibernate, 0);

    flow.game_state = STATE_INGAME_MENU;
    flow.menu_page = MENU_BRIEFING;
    flow.mission_name = "Mission";
    TapAt(10, 300); // any tap
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);

    flow.game_state = STATE_INGAME_MENU;
    TapRow(9);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"0:\\main\\menu\\main.script.in.txt", "4:-"}));
}

TEST_F(MenusTest, ASaveFromTheInGameMenuShowsItsThumbnailOnTheLoadPage) {
    std::vector<uint16_t> thumbnail(SLOT_THUMBNAIL_PIXELS);
    for (int i = 0; i < SLOT_THUMBNAIL_PIXELS; ++i) thumbnail[i] = static_cast<uint16_t>(0x0841 * (i % 31));
    const SaveSlotCalls calls{FakeWrite, FakeRead, FakeThumbnail, thumbnail.data()};
    InstallSaveSlotCalls(&calls);
    // Save into slot 3 (second row, left).
    flow.game_state = STATE_INGAME_MENU;
    TapRow(3);
    ASSERT_EQ(flow.menu_page, MENU_SAVE_SLOTS);
    TapAt(menus.menu_x + 10, menus.menu_y + 52 + 10);
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    EXPECT_STREQ(view.message_text, "game saved in slot 3");
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
    // The load page shows it where slot 3's frame holds its picture.
    flow.game_state = STATE_INGAME_MENU;
    TapRow(4);
    ASSERT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    DrawIngameMenu();
    DumpFrame("load_page");
    const int x0 = menus.menu_x + 3, y0 = menus.menu_y + 52 + 3;
    for (int y = 0; y < SLOT_THUMBNAIL_HEIGHT; y += 7)
        for (int x = 0; x < SLOT_THUMBNAIL_WIDTH; x += 5) {
            const uint16_t t = thumbnail[y * SLOT_THUMBNAIL_WIDTH + x];
            if (t == COLOR_KEY) continue;
            ASSERT_EQ(At(x0 + x, y0 + y), t) << x << "," << y;
        }
    EXPECT_EQ(HashBackBuffer(*screen_), 12198545262940140680ull);
    // An empty slot leaves the page open; the saved one loads.
    TapAt(menus.menu_x + 60, menus.menu_y + 10);
    EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    EXPECT_EQ(flow.game_state, STATE_INGAME_MENU);
    TapAt(menus.menu_x + 10, menus.menu_y + 52 + 10);
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    EXPECT_STREQ(view.message_text, "savegame #3 loaded");
}

TEST_F(MenusTest, HibernatingWritesTheSeventhSlotAndEndsTheRun) {
    const SaveSlotCalls calls{FakeWrite, FakeRead, FakeThumbnail, saved_screen};
    InstallSaveSlotCalls(&calls);
    hibernation_writes = true;
    flow.game_state = STATE_INGAME_MENU;
    int code = -1;
    try {
        TapRow(8);
    } catch (const RunEnded& ended) {
        code = ended.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(saved_slots.count(HIBERNATION_SLOT), 1u);
    EXPECT_EQ(run.settings.hibernate, 1);
    run.settings.hibernate = 0;
    PlatformShutdown();
    PlatformSetRegistryFile(folder_ + "/registry.txt");
    LoadSettings();
    EXPECT_EQ(run.settings.hibernate, 1); // the next start resumes the hibernated game
}

TEST_F(MenusTest, WithoutSaveGamesThePagesOpenButNothingIsSavedOrLoaded) {
    EXPECT_FALSE(SaveGamesAvailable());
    flow.game_state = STATE_TITLE_MENU;
    TapRow(2);
    ASSERT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    TapAt(menus.menu_x + 10, menus.menu_y + 10);
    EXPECT_EQ(flow.menu_page, MENU_LOAD_SLOTS);
    EXPECT_EQ(flow.game_state, STATE_TITLE_MENU);
    TapRow(OK_ROW);
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
    flow.game_state = STATE_INGAME_MENU;
    TapRow(3);
    TapAt(menus.menu_x + 60, menus.menu_y + 110); // slot 6, the automatic one
    EXPECT_EQ(flow.game_state, STATE_INGAME_MENU);
    EXPECT_EQ(flow.menu_page, MENU_SAVE_SLOTS);
    EXPECT_EQ(menus.slots_drawn, 0); // drawn again on the next tick
}

TEST_F(MenusTest, TheDialogClosesOnlyOnItsButton) {
    flow.game_state = STATE_DIALOG;
    std::snprintf(menus.dialog_text, sizeof menus.dialog_text, "%s", "mission accomplished");
    TapAt(84, 150);
    EXPECT_EQ(flow.game_state, STATE_DIALOG);
    TapAt(85, 168);
    EXPECT_EQ(flow.game_state, STATE_DIALOG);
    EXPECT_EQ(HashBackBuffer(*screen_), 5850755001476930425ull);
    DumpFrame("dialog");
    TapAt(150, 160);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
}

} // namespace
