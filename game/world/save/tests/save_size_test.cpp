// The size of saves: lists of hundreds of thousands of records load in one pass, and the writer keeps the
// reader's size bound.
#include <gtest/gtest.h>

#include "game/world/save/tests/save_fixture.h"

namespace {

using namespace save_test;

// Lists of hundreds of thousands of records (a queue, wrecks, entities) load in one pass over the file:
// appending to each list is one step, so the load takes as long as the file is (quadratic appends would take
// minutes here).
TEST_F(SaveGameTest, ASaveWithHundredsOfThousandsOfRecordsLoads) {
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> good = SlotFile(1);
    const Layout l = Walk(good);
    constexpr int ENTITIES = 20000, WRECKS = 100000, ENTRIES = 200000;
    // 1. The entities, then a plain record (nothing attached) again and again, each saying another follows.
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<long>(l.wreck_word));
    SetWord(&b, l.entities.back() + SAVE_ENTITY_NEXT_WORD, 1);
    std::vector<uint8_t> plain;
    for (size_t e : l.entities)
        if (plain.empty() && !(Word(good, e + SAVE_ENTITY_QUEUE_WORD) |
                               Word(good, e + SAVE_ENTITY_PATH_WORD) | Word(good, e + SAVE_ENTITY_NAME_WORD)))
            plain.assign(good.begin() + static_cast<long>(e),
                         good.begin() + static_cast<long>(e + SAVE_ENTITY_BYTES));
    ASSERT_FALSE(plain.empty());
    for (int i = 0; i < ENTITIES; ++i) {
        SetWord(&plain, SAVE_ENTITY_NEXT_WORD, i + 1 < ENTITIES ? 1 : 0);
        b.insert(b.end(), plain.begin(), plain.end());
    }
    // 2. Wrecks, then queue entries (a menu entry needs no text), then the rules and the fog as they were.
    auto word = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    word(1);
    for (int i = 0; i < WRECKS; ++i) {
        word(100 + i % 800), word(100 + i / 800), word(WRECK), word(i + 1 < WRECKS ? 1 : 0);
    }
    for (int i = 0; i < ENTRIES; ++i) word(QUEUE_MENU), word(0), word(i + 1 < ENTRIES ? 1 : 0);
    b.insert(b.end(), good.begin() + static_cast<long>(l.headers[0]), good.end());
    ASSERT_LE(b.size(), SAVE_FILE_MAX);
    WriteSlot(2, b);
    ASSERT_TRUE(ReadSaveFile(2));
    size_t entities = 0, wrecks = 0, entries = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) ++entities;
    for (const Wreck* w = mission.wreck_list; w; w = w->next) ++wrecks;
    for (const QueueEntry* q = flow.script_queue->head; q; q = q->next) ++entries;
    EXPECT_EQ(entities, l.entities.size() + ENTITIES);
    EXPECT_EQ(wrecks, static_cast<size_t>(WRECKS));
    EXPECT_EQ(entries, static_cast<size_t>(ENTRIES));
    EXPECT_EQ(flow.script_queue->tail->next, nullptr);
}

// The size bound is one the writer keeps too: a game too big to load is not written (its box says so and
// the old save stays), and a file past it gets the box of a save that cannot be loaded.
TEST_F(SaveGameTest, NoSaveIsWrittenThatTheReaderWouldRefuseForItsSize) {
    ASSERT_TRUE(WriteSaveFile(3, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> old = SlotFile(3);
    const std::string huge(SAVE_FILE_MAX, 'n');
    Find(COMMAND, 1)->name = huge.c_str();
    PlatformClearMessageBoxes();
    EXPECT_FALSE(WriteSaveFile(3, menu_thumbnail, flow.mission_folder));
    Find(COMMAND, 1)->name = nullptr;
    EXPECT_EQ(SlotFile(3), old);
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, SAVE_FAILED_TEXT);
    std::vector<uint8_t> large = old;
    large.resize(SAVE_FILE_MAX + 1);
    WriteSlot(4, large);
    const uint64_t before = WorldHash();
    PlatformClearMessageBoxes();
    EXPECT_FALSE(ReadSaveFile(4));
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, LOAD_FAILED_TEXT);
    EXPECT_EQ(WorldHash(), before);
}

} // namespace
