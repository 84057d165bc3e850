// The save slots: a failed write keeps the old save, the AUTO slot is current from its save to the next load,
// and the thumbnails of the slots and of the view.
#include <gtest/gtest.h>

#include "game/world/save/tests/save_fixture.h"

namespace {

using namespace save_test;

// A save that fails on a full disk keeps the slot's old save, and an empty slot stays empty; the box says
// which.
TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSave) {
    ASSERT_TRUE(WriteSaveFile(3, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> old = SlotFile(3);
    ASSERT_TRUE(SlotFile(4).empty());
    BusyMission();
    for (const int slot : {3, 4}) {
        SCOPED_TRACE(slot);
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 8000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PlatformClearMessageBoxes();
        const bool written = WriteSaveFile(slot, menu_thumbnail, flow.mission_folder);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        signal(SIGXFSZ, SIG_DFL);
        EXPECT_FALSE(written);
        EXPECT_EQ(SlotFile(slot), slot == 3 ? old : std::vector<uint8_t>());
        ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
        EXPECT_EQ(PlatformMessageBoxes()[0].text, slot == 3 ? SAVE_FAILED_TEXT : SAVE_FAILED_EMPTY_TEXT);
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        EXPECT_TRUE(folder_entries::TemporariesBeside(HostPath(name)).empty());
    }
}

// The AUTO slot holds the game in progress from a save into it until a saved game is loaded.
TEST_F(SaveGameTest, TheAutoSlotIsCurrentFromItsSaveToTheNextLoad) {
    run.auto_slot_current = false;
    ASSERT_TRUE(WriteSaveFile(2, menu_thumbnail, flow.mission_folder));
    EXPECT_FALSE(run.auto_slot_current);
    ASSERT_TRUE(WriteSaveFile(SAVE_SLOT_AUTO, menu_thumbnail, flow.mission_folder));
    EXPECT_TRUE(run.auto_slot_current);
    ASSERT_TRUE(ReadSaveFile(2));
    EXPECT_FALSE(run.auto_slot_current);
}

TEST_F(SaveGameTest, ThumbnailsOfSlotsAndOfTheView) {
    uint16_t* missing = ReadSlotThumbnail(5);
    ASSERT_NE(missing, nullptr);
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i) ASSERT_EQ(missing[i], COLOR_KEY);
    delete[] missing;
    // Five pixels averaged per component, every fifth row.
    uint16_t* back = main_screen->GetBackBuffer();
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) back[i] = 0;
    const uint16_t row[5] = {0xF800, 0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int k = 0; k < 5; ++k) back[5 * SCREEN_WIDTH + 5 + k] = row[k];
    MakeThumbnail();
    // r (248 + 248 + 0 + 0 + 248) / 5 = 148, g (0 + 0 + 252 + 0 + 252) / 5 = 100, b (0 + 0 + 0 + 248 + 248) /
    // 5 = 99.
    EXPECT_EQ(menu_thumbnail[1 * THUMBNAIL_WIDTH + 1], (148 & 0xF8) << 8 | (100 & 0xFC) << 3 | 99 >> 3);
    EXPECT_EQ(menu_thumbnail[0], 0);
    // Through the menus' calls: a save, its thumbnail, a load.
    InstallSaveGames();
    ASSERT_TRUE(SlotWriteSave(4, flow.mission_folder));
    uint16_t pixels[SLOT_THUMBNAIL_PIXELS];
    SlotReadThumbnail(4, pixels);
    EXPECT_EQ(pixels[1 * THUMBNAIL_WIDTH + 1], menu_thumbnail[1 * THUMBNAIL_WIDTH + 1]);
    EXPECT_TRUE(SlotReadSave(4));
}

} // namespace
