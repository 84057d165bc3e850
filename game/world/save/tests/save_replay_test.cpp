// Save games played on: a running headless mission saved and loaded again plays on exactly as it would have
// (hashes of the world after the same frames); upgrades bought and taken back price as the live game across
// loads; the wrecks are stamped into the ground again; the mission's clock goes on from the saved time.
#include <gtest/gtest.h>

#include "game/world/save/tests/save_fixture.h"

namespace {

using namespace save_test;

TEST_F(SaveGameTest, ALoadedGamePlaysOnAsTheSavedOneWould) {
    BusyMission();
    const uint64_t at_save = WorldHash();
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    const uint32_t clock = GameTicks();
    LooseCounters counters;
    counters.Take();
    GameSeedRandom(99);
    WorldFrames(120);
    const uint64_t played = WorldHash();
    EXPECT_NE(played, at_save);
    // Back to the saved moment, from a mission that has moved on; the same frames give the same world.
    PlatformSetTickCount(clock);
    ASSERT_TRUE(ReadSaveFile(1));
    EXPECT_EQ(flow.game_state, STATE_IDLE);
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        EXPECT_EQ(e->fine_path, nullptr);
        ASSERT_NE(e->anim, nullptr);
    }
    EXPECT_EQ(types_[UPGRADEHEALTH].base_level, 2);
    EXPECT_EQ(types_[UPGRADEHEALTH].price, 400);
    EXPECT_EQ(types_[TROOPER].available, 1); // the briefing part of the mission file
    EXPECT_STREQ(Find(COMMAND, 1)->name, "Home");
    EXPECT_STREQ(mission.mission_events.head->next ? mission.mission_events.head->next->message
                                                   : mission.mission_events.head->message,
                 "Hold the bridge");
    counters.Put();
    GameSeedRandom(99);
    WorldFrames(120);
    EXPECT_EQ(WorldHash(), played);
}

// Upgrades bought and taken back through the panel in a random order, with a save and a load now and then:
// the price is always the one it had with as many orders standing, a load leaves price, level and money as
// they were, and with every order taken back the player has the money and the price of the start.
TEST_F(SaveGameTest, UpgradesTakenBackPayNothingAndALoadPricesThemAsTheLiveGame) {
    BuildListNode upgrade{UPGRADEHEALTH, nullptr}, trooper{TROOPER, &upgrade};
    types_[FACTORY].buildlist = &trooper;
    const int entry_x = 84 + 20 + 10, entry_y = 269 + 10; // the second build entry
    auto slot_x = [](int k) { return 177 + 21 * (k % 3) + 10; };
    auto slot_y = [](int k) { return 274 + 23 * (k / 3) + 10; };
    EntityType& up = types_[UPGRADEHEALTH];
    auto factory = [this] { return Find(FACTORY, 1); };
    auto select_factory = [&] {
        for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
        factory()->selected = 1;
        view.selected_count = 1;
    };
    auto standing = [&] {
        int n = 0;
        for (const ProductionSlot& s : factory()->production->slots) n += s.type == UPGRADEHEALTH;
        return n;
    };
    ASSERT_NE(factory(), nullptr);
    select_factory();
    mission.player_account.amount = 100000;
    const int start_money = mission.player_account.amount, start_price = up.price;
    ASSERT_EQ(start_price, 300);
    std::map<int, int> price_with; // orders standing -> the price then
    std::mt19937 random(48);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int n = standing();
        const auto seen = price_with.emplace(n, up.price);
        ASSERT_EQ(up.price, seen.first->second) << n << " orders standing";
        ASSERT_EQ(up.base_level, 1 + n);
        const int pick = static_cast<int>(random() % 10);
        if (pick < 4 && n < PRODUCTION_SLOTS) {
            PanelAction(entry_x, entry_y);
        } else if (pick < 9 && n > 0) {
            const int k = static_cast<int>(random() % static_cast<unsigned>(n));
            PanelAction(slot_x(k), slot_y(k));
        } else if (pick == 9) {
            const int values[3] = {up.price, up.base_level, mission.player_account.amount};
            ASSERT_TRUE(WriteSaveFile(2, menu_thumbnail, flow.mission_folder));
            ASSERT_TRUE(ReadSaveFile(2));
            flow.game_state = STATE_PLAYING;
            const int loaded[3] = {up.price, up.base_level, mission.player_account.amount};
            ASSERT_EQ(std::vector<int>(loaded, loaded + 3), std::vector<int>(values, values + 3));
            select_factory();
        }
    }
    while (const int n = standing()) PanelAction(slot_x(n - 1), slot_y(n - 1));
    EXPECT_EQ(mission.player_account.amount, start_money);
    EXPECT_EQ(up.price, start_price);
    EXPECT_EQ(up.base_level, 1);
    types_[FACTORY].buildlist = nullptr;
}

// The wrecks are stamped into the terrain picture again when a save is loaded: the picture is the one the
// live game had at the save, whatever was stamped in the game that went on meanwhile. (The terrain's
// dither draws random numbers, so the load draws them from the seed the mission's first load had.)
TEST_F(SaveGameTest, ALoadedSaveStampsItsWrecksWhereTheLiveGameHadThem) {
    TestPicture picture;
    for (int k = 0; k < 4; ++k) picture.palette[k] = static_cast<uint16_t>(0x2104 * (k + 3));
    std::vector<uint8_t> pattern(12 * 10);
    for (size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<uint8_t>(k % 4);
    picture.AddPlainFrame(pattern);
    EntitySprite sprite;
    picture.AttachTo(sprite, 12, 10, 1, false);
    types_[WRECK].sprite = &sprite;
    const uint64_t bare = Fnv(terrain.world_image, sizeof terrain.world_image);
    BusyMission();
    const uint64_t live = Fnv(terrain.world_image, sizeof terrain.world_image);
    EXPECT_NE(live, bare); // the killed tank's wreck shows
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    // The game goes on and another tank leaves its wreck elsewhere.
    Entity* tank = Find(TANK, PROJECTILE_ID + 1);
    ASSERT_NE(tank, nullptr);
    tank->hit_points = 0;
    WorldFrames(2);
    ASSERT_NE(Fnv(terrain.world_image, sizeof terrain.world_image), live);
    GameSeedRandom(5);
    ASSERT_TRUE(ReadSaveFile(1));
    EXPECT_EQ(Fnv(terrain.world_image, sizeof terrain.world_image), live);
    size_t wrecks = 0;
    for (const Wreck* w = mission.wreck_list; w; w = w->next) ++wrecks;
    EXPECT_EQ(wrecks, 1u);
    types_[WRECK].sprite = nullptr;
    sprite.frames = nullptr;
    sprite.palette = nullptr;
}

TEST_F(SaveGameTest, TheClockGoesOnFromTheSavedTime) {
    PlatformAdvanceClock(90000);
    ASSERT_TRUE(WriteSaveFile(SAVE_SLOT_AUTO, menu_thumbnail, flow.mission_folder));
    PlatformAdvanceClock(500000);
    ASSERT_TRUE(ReadSaveFile(SAVE_SLOT_AUTO));
    EXPECT_EQ(MissionSeconds(), 90u);
    // Saved from the in-game menu after half a minute in it: the menu's time does not count.
    flow.game_state = STATE_PLAYING;
    PlatformAdvanceClock(10000);
    mission.paused_elapsed = TicksSince(mission.mission_start_tick);
    flow.game_state = STATE_INGAME_MENU;
    PlatformAdvanceClock(30000);
    ASSERT_TRUE(WriteSaveFile(2, menu_thumbnail, flow.mission_folder));
    ASSERT_TRUE(ReadSaveFile(2));
    EXPECT_EQ(MissionSeconds(), 100u);
    // Slots outside 1-6 are the hibernation slot's file.
    char name[SAVE_NAME_SIZE];
    SaveSlotName(0, name, sizeof name);
    EXPECT_STREQ(name, "\\savegames\\save7.sav");
    SaveSlotName(8, name, sizeof name);
    EXPECT_STREQ(name, "\\savegames\\save7.sav");
    SaveSlotName(3, name, sizeof name);
    EXPECT_STREQ(name, "\\savegames\\save3.sav");
}

} // namespace
