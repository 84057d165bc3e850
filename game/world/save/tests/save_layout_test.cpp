// The save file's bytes at the offsets of its records, by the names save_file.h gives the writer's layout,
// for a fixed mission; and its golden size and hash.
#include <gtest/gtest.h>

#include "game/world/save/tests/save_fixture.h"

namespace {

using namespace save_test;

// The layout at the offsets of its records, for a fixed mission.
TEST_F(SaveGameTest, TheFileHasItsLayout) {
    while (RebuildEntry* r = mission.enemy_ai.rebuild_list) { // the mission's own entries
        mission.enemy_ai.rebuild_list = r->next;
        delete r;
    }
    AddRebuildEntry(POWERPLANT, 860, 420);
    mission.enemy_ai.rebuild_list->attempts = 3;
    Entity* command = Find(COMMAND, 1);
    EnqueueProduction(command->production, UPGRADEHEALTH, 300);
    OrderMove(300, 300, Find(TROOPER, 1));
    mission.fog_grid[0][1] = FOG_EXPLORED;
    mission.mission_events.countdown_end = 900;
    mission.mission_events.countdown_result = ACTION_WIN;
    std::vector<uint8_t> b;
    EncodeSaveFile(menu_thumbnail, flow.mission_folder, &b);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[SAVE_FOLDER_OFFSET]), MISSION);
    for (size_t i = SAVE_FOLDER_OFFSET + sizeof MISSION; i < SAVE_AI_OFFSET; ++i) ASSERT_EQ(b[i], 0) << i;
    // The enemy's record and its one rebuild entry.
    const size_t ai = SAVE_AI_OFFSET, rebuild = SAVE_REBUILD_OFFSET;
    EXPECT_EQ(ai, 4374u);
    EXPECT_EQ(Word(b, ai), static_cast<uint32_t>(TROOPER)); // unit types 0 and 1
    EXPECT_EQ(Word(b, ai + 4), static_cast<uint32_t>(TANK));
    EXPECT_EQ(Word(b, ai + SAVE_AI_GATHERER_TYPE), static_cast<uint32_t>(BUILDER));
    EXPECT_EQ(Word(b, ai + SAVE_AI_COMMAND_TYPE), static_cast<uint32_t>(COMMAND));
    EXPECT_EQ(Word(b, ai + SAVE_AI_BUILD_PERIOD), 20u);
    EXPECT_EQ(Word(b, ai + SAVE_AI_REBUILD_WORD), 1u);
    EXPECT_EQ(Word(b, rebuild + SAVE_REBUILD_TYPE), static_cast<uint32_t>(POWERPLANT));
    EXPECT_EQ(Word(b, rebuild + SAVE_REBUILD_X), 860u);
    EXPECT_EQ(Word(b, rebuild + SAVE_REBUILD_Y), 420u);
    EXPECT_EQ(Word(b, rebuild + 12), 0u); // reserved
    EXPECT_EQ(Word(b, rebuild + 16), 0u);
    EXPECT_EQ(Word(b, rebuild + SAVE_REBUILD_ATTEMPTS), 3u);
    EXPECT_EQ(Word(b, rebuild + SAVE_REBUILD_NEXT_WORD), 0u);
    // The values, groups, accounts and radar flag.
    const size_t v = rebuild + SAVE_REBUILD_BYTES;
    EXPECT_EQ(Word(b, v + SAVE_VALUE_CAMERA_X), static_cast<uint32_t>(view.camera_x));
    EXPECT_EQ(Word(b, v + SAVE_VALUE_NEXT_ENEMY_ID), mission.next_enemy_id);
    EXPECT_EQ(Word(b, v + SAVE_VALUE_NEXT_FRIENDLY_ID), mission.next_friendly_id);
    EXPECT_EQ(Word(b, v + SAVE_VALUE_LEVELS), 1u); // health level
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Word(b, v + SAVE_VALUE_RESERVED + 4 * i), i < 3 ? 1u : 0u);
    const size_t groups = v + SAVE_VALUE_WORDS * 4;
    EXPECT_EQ(Word(b, groups), PROJECTILE_ID);
    const size_t accounts = groups + SAVE_GROUP_BYTES, player = accounts + SAVE_ACCOUNT_BYTES;
    EXPECT_EQ(Word(b, accounts + SAVE_ACCOUNT_AMOUNT), 3000u);
    EXPECT_EQ(Word(b, player + SAVE_ACCOUNT_AMOUNT), static_cast<uint32_t>(mission.player_account.amount));
    EXPECT_EQ(Word(b, player + SAVE_ACCOUNT_RADAR) & 0xFFFFFF00u, 0u); // reserved bytes after has_radar
    EXPECT_EQ(b[player + SAVE_ACCOUNT_BYTES], 0);                      // radar always on
    // The first entity: the wreck layer is empty, so the list starts with the friendly command building
    // (the first in the file), its queue following.
    const size_t e = accounts + SAVE_ENTITIES_FROM_ACCOUNTS;
    const Entity* first = mission.entity_list;
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_X), static_cast<uint32_t>(first->x));
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_Y), static_cast<uint32_t>(first->y));
    EXPECT_EQ(b[e + SAVE_ENTITY_TYPE], static_cast<uint8_t>(first->type));
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_ID), first->id);
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_NAME_WORD), first->name ? 1u : 0u);
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_QUEUE_WORD), first->production ? 1u : 0u);
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_NEXT_WORD), 1u);
    EXPECT_EQ(Word(b, e + SAVE_ENTITY_ANIM_WORD), 1u);
    // The record's reserved words.
    for (size_t r : {24, 28, 40, 44, 56, 60, 72, 76, 88, 92, 104, 108, 112, 144, 148, 176, 180, 260, 264})
        EXPECT_EQ(Word(b, e + r), 0u) << r;
    ASSERT_EQ(first, command);
    const size_t queue = e + SAVE_ENTITY_BYTES, name = queue + SAVE_QUEUE_BYTES;
    EXPECT_EQ(Word(b, queue + SAVE_QUEUE_SLOTS), static_cast<uint32_t>(UPGRADEHEALTH));
    EXPECT_EQ(Word(b, queue + SAVE_QUEUE_SLOTS + 4), 300u);                            // its price
    EXPECT_EQ(Word(b, queue + SAVE_QUEUE_SLOTS + SAVE_QUEUE_SLOT_BYTES), 0xFFFFFFFFu); // an empty slot
    EXPECT_EQ(Word(b, name), 5u); // the name's length with its NUL
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[name + 4]), "Home");
    // The events' header with its countdown, its two nodes and the message; the fog closes the file.
    const size_t message = sizeof "Hold the bridge" + 4;
    const size_t events =
        b.size() - SAVE_FOG_BYTES - SAVE_LIST_HEADER_BYTES - 2 * SAVE_CONDITION_BYTES - message;
    const size_t node = events + SAVE_LIST_HEADER_BYTES, second = node + SAVE_CONDITION_BYTES;
    EXPECT_EQ(Word(b, events + SAVE_LIST_NODES_WORD), 1u);
    EXPECT_EQ(Word(b, events + SAVE_LIST_COUNTDOWN_END), 900u);
    EXPECT_EQ(Word(b, events + SAVE_LIST_COUNTDOWN_RESULT), static_cast<uint32_t>(ACTION_WIN));
    EXPECT_EQ(Word(b, node + SAVE_CONDITION_TRIGGER), static_cast<uint32_t>(TRIGGER_ANYMOVETO));
    EXPECT_EQ(Word(b, node + SAVE_CONDITION_NEXT_WORD), 1u);
    EXPECT_EQ(Word(b, second + SAVE_CONDITION_ACTION), static_cast<uint32_t>(ACTION_MESSAGE));
    EXPECT_EQ(Word(b, second + SAVE_CONDITION_NEXT_WORD), 0u);
    EXPECT_EQ(Word(b, second + SAVE_CONDITION_BYTES), 16u); // the message's length with its NUL
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[second + SAVE_CONDITION_BYTES + 4]), "Hold the bridge");
    EXPECT_EQ(b[b.size() - SAVE_FOG_BYTES + 1], FOG_EXPLORED);
    // The whole file, as the golden bytes of this mission.
    EXPECT_EQ(b.size(), 17388u);
    EXPECT_EQ(Fnv(b.data(), b.size()), 17425127771890315424ull);
    // And it reads back into the same.
    SaveContents c;
    char error[300];
    ASSERT_TRUE(ParseSaveFile(b.data(), b.size(), &c, error, sizeof error)) << error;
    EXPECT_EQ(c.entities.size(), 7u);
    EXPECT_EQ(c.rebuild.size(), 1u);
}

} // namespace
