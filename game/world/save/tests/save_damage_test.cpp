// Damaged saves: cut anywhere, changed values, lists that run on, a folder without its end, bytes after the
// end, a thumbnail alone, a missing slot and a vanished mission folder are each refused with the running game
// untouched.
#include <gtest/gtest.h>

#include "game/world/save/tests/save_fixture.h"

namespace {

using namespace save_test;

TEST_F(SaveGameTest, DamagedFilesAreRefusedAndTheGameGoesOn) {
    const std::vector<uint8_t> good = BusySave();
    ASSERT_FALSE(good.empty());
    SaveContents c;
    char error[300];
    ASSERT_TRUE(ParseSaveFile(good.data(), good.size(), &c, error, sizeof error)) << error;
    // 1. Cut anywhere: refused by the reader, never read past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        ASSERT_FALSE(ParseSaveFile(cut.data(), cut.size(), &c, error, sizeof error)) << n;
    }
    // 2. Changed values, each refused through the slot with the running game as it was.
    const size_t ai = SAVE_AI_OFFSET;
    ASSERT_GE(c.rebuild.size(), 1u);
    const size_t values = SAVE_REBUILD_OFFSET + SAVE_REBUILD_BYTES * c.rebuild.size();
    const size_t first = values + SAVE_VALUE_WORDS * 4 + SAVE_GROUP_BYTES + SAVE_ENTITIES_FROM_ACCOUNTS;
    // The friendly command building's record, found by its name after its queue.
    const uint8_t home[] = {5, 0, 0, 0, 'H', 'o', 'm', 'e', 0};
    const auto found = std::search(good.begin(), good.end(), std::begin(home), std::end(home));
    ASSERT_NE(found, good.end());
    const size_t name = static_cast<size_t>(found - good.begin());
    const size_t command = name - SAVE_QUEUE_BYTES - SAVE_ENTITY_BYTES;
    struct Damage {
        const char* what;
        size_t offset;
        uint32_t value;
        bool byte;
    };
    const Damage table[] = {
        {"folder not a name", SAVE_FOLDER_OFFSET, 'm', true},
        {"target beyond the reach of orders", ai + SAVE_AI_TARGET_X, 1u << 25, false},
        {"a force that would double without end", ai + SAVE_AI_FORCE, 0xFFFFFFFFu, false},
        {"rebuild list runs on", values - SAVE_REBUILD_BYTES + SAVE_REBUILD_NEXT_WORD, 1, false},
        {"camera", values + SAVE_VALUE_CAMERA_X, 5000, false},
        {"level", values + SAVE_VALUE_LEVELS, 0, false},
        {"entity type", first + SAVE_ENTITY_TYPE, 99, true},
        {"entity type negative", first + SAVE_ENTITY_TYPE, 0x80, true},
        {"entity position", first + SAVE_ENTITY_X, 0x7FFFFFFF, false},
        {"entity facing", first + SAVE_ENTITY_FACING, 8, false},
        {"name length too large", name, 0xFFFFFFF0u, false},
        {"name length zero", name, 0, false},
        {"name without its end", name + 4 + 4, 'x', true},
    };
    const uint64_t before = WorldHash();
    for (const Damage& d : table) {
        std::vector<uint8_t> bad = good;
        if (d.byte)
            bad[d.offset] = static_cast<uint8_t>(d.value);
        else
            SetWord(&bad, d.offset, d.value);
        EXPECT_FALSE(ParseSaveFile(bad.data(), bad.size(), &c, error, sizeof error)) << d.what;
        WriteSlot(2, bad);
        PlatformClearMessageBoxes();
        EXPECT_FALSE(ReadSaveFile(2)) << d.what;
        EXPECT_EQ(WorldHash(), before) << d.what;
        EXPECT_EQ(PlatformMessageBoxes().size(), 1u) << d.what;
    }
    // 3. A list whose every record says that another follows (the first entity, its queue and its name,
    //    again and again to the end of the file); a folder without its end; a file with bytes after its end;
    //    a thumbnail alone.
    ASSERT_EQ(Word(good, command + SAVE_ENTITY_NEXT_WORD), 1u);
    const size_t blob = SAVE_ENTITY_BYTES + SAVE_QUEUE_BYTES + sizeof home;
    std::vector<uint8_t> runs(good.begin(), good.begin() + static_cast<long>(first));
    for (int k = 0; k < 1000; ++k)
        runs.insert(runs.end(), good.begin() + static_cast<long>(command),
                    good.begin() + static_cast<long>(command + blob));
    std::vector<uint8_t> unterminated = good;
    std::memset(&unterminated[SAVE_FOLDER_OFFSET], 'x', MISSION_FOLDER_SIZE);
    unterminated[SAVE_FOLDER_OFFSET] = '\\';
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> thumbnail(good.begin(), good.begin() + THUMBNAIL_BYTES);
    for (const std::vector<uint8_t>* bad : {&runs, &unterminated, &longer, &thumbnail}) {
        WriteSlot(2, *bad);
        EXPECT_FALSE(ReadSaveFile(2));
        EXPECT_EQ(WorldHash(), before);
    }
    // The thumbnail alone is still shown on the slot pages.
    uint16_t pixels[THUMBNAIL_PIXELS];
    EXPECT_TRUE(ReadSlotThumbnailInto(2, pixels));
    EXPECT_EQ(pixels[0], 0x1234);
    // 4. A missing slot: nothing changes and nothing is said. A damaged hibernation slot read at start-up
    //    says nothing either (the title follows).
    PlatformClearMessageBoxes();
    EXPECT_FALSE(ReadSaveFile(4));
    EXPECT_FALSE(ReadSaveFileQuietly(SAVE_SLOT_HIBERNATE));
    WriteSlot(SAVE_SLOT_HIBERNATE, thumbnail);
    EXPECT_FALSE(ReadSaveFileQuietly(SAVE_SLOT_HIBERNATE));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    EXPECT_EQ(WorldHash(), before);
    // 5. A save whose mission folder has gone.
    std::vector<uint8_t> gone = good;
    std::memcpy(&gone[SAVE_FOLDER_OFFSET], "\\main\\missions\\gone", 20);
    WriteSlot(2, gone);
    EXPECT_FALSE(ReadSaveFile(2));
    EXPECT_EQ(WorldHash(), before);
}

} // namespace
