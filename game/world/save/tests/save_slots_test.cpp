// The save slots: a failed write keeps the old save, a save whose episode library does not open names it,
// the AUTO slot is current from its save to the next load, and the thumbnails of the slots and of the view.
#include <gtest/gtest.h>

#include "game/runtime/library_writer.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/save/tests/save_fixture.h"
#include "tests/file_size_limit.h"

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
        FileSizeLimit limit(8000);
        ASSERT_TRUE(limit.Set());
        PlatformClearMessageBoxes();
        const bool written = WriteSaveFile(slot, menu_thumbnail, flow.mission_folder);
        ASSERT_TRUE(limit.Lift());
        EXPECT_FALSE(written);
        EXPECT_EQ(SlotFile(slot), slot == 3 ? old : std::vector<uint8_t>());
        ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
        EXPECT_EQ(PlatformMessageBoxes()[0].text, slot == 3 ? SAVE_FAILED_TEXT : SAVE_FAILED_EMPTY_TEXT);
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        EXPECT_TRUE(folder_entries::TemporariesBeside(HostPath(name)).empty());
    }
}

// A save whose mission lies in an episode library that does not open, missing or damaged, names that library
// and changes nothing; with the library there, the load opens it and the save loads.
TEST_F(SaveGameTest, ASaveWhoseEpisodeLibraryDoesNotOpenNamesTheLibrary) {
    struct RunKept {
        RunState kept = run;
        ~RunKept() { run = kept; }
    } run_kept;
    const char FOLDER[] = "\\episode1\\saved";
    std::vector<LibraryInput> members;
    for (const char* file : {"heightmap.tga", "texture.tga", "occupancy.tga", "data.txt"}) {
        FILE* f = std::fopen(HostPath(std::string(MISSION) + "\\" + file).c_str(), "rb");
        ASSERT_NE(f, nullptr) << file;
        std::vector<uint8_t> bytes;
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        members.push_back({std::string(FOLDER) + "\\" + file, bytes});
    }
    std::vector<uint8_t> library;
    std::string error;
    ASSERT_TRUE(PackLibrary(members, PACK_AUTO, PACK_AUTO, &library, &error)) << error;
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, FOLDER));
    run.episode_count = 1;
    run.episodes[0] = Episode{};
    std::strcpy(run.episodes[0].library, "\\episode1.blb");
    char missing_text[LIBRARY_MESSAGE_SIZE];
    FormatLibraryMessage("\\episode1.blb", AutoSlot::NOT_SAVED, missing_text, sizeof missing_text);
    const std::vector<uint8_t> damaged(library.begin(), library.begin() + 30);
    const struct {
        const char* what;
        const std::vector<uint8_t>* bytes;
        std::string box;
    } cases[] = {
        {"missing", nullptr, std::string("Library not found|") + missing_text},
        {"damaged", &damaged, "File damaged|Could not read the library\n'\\episode1.blb'"},
    };
    for (const auto& c : cases) {
        std::remove(HostPath("\\episode1.blb").c_str());
        if (c.bytes) WriteFile("\\episode1.blb", *c.bytes);
        const uint64_t before = WorldHash();
        PlatformClearMessageBoxes();
        EXPECT_FALSE(ReadSaveFile(1)) << c.what;
        const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption + "|" + boxes[0].text, c.box) << c.what;
        EXPECT_EQ(WorldHash(), before) << c.what;
    }
    WriteFile("\\episode1.blb", library);
    PlatformClearMessageBoxes();
    ASSERT_TRUE(ReadSaveFile(1));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    EXPECT_EQ(run.episodes[0].present, 1);
    EXPECT_STREQ(flow.mission_folder, FOLDER);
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
