// Panel input: the minimap's centring and gliding, the menu and briefing buttons, groups, narrowing a
// multiple selection, pop-ups, and the economic commands with their prices (upgrades, a full queue, refunds),
// the power rule, placing and cancelling a construction site and blowing up a building.
//
// The rules as the game keeps them:
// - "unpowered" is a power balance of 0 or less, for a producing structure that consumes power;
// - an upgrade bought costs a third more than the price paid (300, 400, 533, 710, ...); one taken back
//   gives back what was paid for it and leaves the price of the level it goes back to, so buying it again
//   costs what came back;
// - hit areas are the icons as drawn: every build entry that reaches the screen (three rows of four) and
//   the fourteen selection icons.
#include <gtest/gtest.h>

#include <string>

#include "game/world/rules/unit_tasks.h"
#include "game/world/view/panel_input.h"
#include "game/world/view/tests/panel_fixture.h"

namespace {

class PanelInputTest : public PanelWorld {
protected:
    void SetUp() override {
        PanelWorld::SetUp();
        types_[UPGRADEHEALTH].base_price = types_[UPGRADEHEALTH].price = 300;
        types_[UPGRADEHEALTH].base_level = types_[UPGRADEHEALTH].level = 1;
        types_[TROOPER].price = 100;
        types_[POWERPLANT].price = 250;
        types_[POWERPLANT].radius = 16;
        types_[POWERPLANT].powerdrain = 20;
        GiveBuildList(FACTORY, {TROOPER, UPGRADEHEALTH});
        GiveBuildList(BUILDER, {POWERPLANT});
        mission.player_account.amount = 2000;
    }
    // The centre of build entry k of a building / of a builder unit, and of production slot k.
    static int BuildingEntryX(int k) { return 84 + 20 * (k % 4) + 10; }
    static int BuildingEntryY(int k) { return 269 + 20 * (k / 4) + 10; }
    static int SlotX(int k) { return 177 + 21 * (k % 3) + 10; }
    static int SlotY(int k) { return 274 + 23 * (k / 3) + 10; }
};

TEST_F(PanelInputTest, TheMinimapCentresAndGlides) {
    PanelTap(0, 238);
    EXPECT_EQ(view.camera_x, 0);
    EXPECT_EQ(view.camera_y, 0);
    PanelTap(64, 302);
    EXPECT_EQ(view.camera_x, 784);
    EXPECT_EQ(view.camera_y, 804);
    // Held 100 world pixels right of and below the view's centre: 20 x 100 / (141 + 1) = 14 a frame.
    view.camera_x = 100;
    view.camera_y = 110;
    MinimapTap(20, 258); // world (320, 320), the centre (220, 220)
    EXPECT_EQ(view.camera_x, 114);
    EXPECT_EQ(view.camera_y, 124);
    const int x = 20, y = 258;
    view.camera_x = 100;
    view.camera_y = 110;
    view.action_key_held = 1; // an action key stops it
    MinimapTap(x, y);
    EXPECT_EQ(view.camera_x, 100);
    view.action_key_held = 0;
    // Within 5 pixels of the centre's column: no move. The menu button shows pressed (x 0-33).
    view.camera_x = 320 - 120 - 5;
    MinimapTap(x, y);
    EXPECT_EQ(view.camera_x, 195);
    EXPECT_EQ(view.camera_y, 110);
    MinimapTap(20, 310);
    EXPECT_EQ(view.active_button, 6);
    MinimapTap(34, 310);
    EXPECT_EQ(view.active_button, 0);
    MinimapTap(22, 225);
    EXPECT_EQ(view.active_button, 2);
}

TEST_F(PanelInputTest, MenuAndBriefingButtonsQueueTheirPages) {
    PlatformAdvanceClock(5000);
    PanelTap(10, 310);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"0:\\main\\menu\\ingame.script.in.txt", "6:-"}));
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(flow.menu_page, MENU_BUTTONS);
    EXPECT_EQ(mission.paused_elapsed, 5000u);
    QueueClear(&queue_);
    PanelTap(50, 310);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"0:\\main\\menu\\briefing.script.in.ingame.txt", "6:-"}));
    EXPECT_EQ(flow.menu_page, MENU_BRIEFING);
}

TEST_F(PanelInputTest, GroupButtonsAssignInAssignModeElseSelect) {
    Entity* a = Make(TROOPER, 100, 100, 1);
    Entity* b = Make(TROOPER, 200, 100, 2);
    SelectOnly(a);
    PanelTap(100, 230); // assign mode on
    EXPECT_EQ(view.group_assign_mode, 1);
    PanelTap(40, 225); // group 3 assigned, mode off
    EXPECT_EQ(view.group_assign_mode, 0);
    EXPECT_STREQ(view.message_text, "Group three assigned");
    SelectOnly(b);
    PanelTap(40, 225); // group 3 recalled
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(view.selected_count, 1);
}

TEST_F(PanelInputTest, AnIconNarrowsAMultipleSelection) {
    std::vector<Entity*> all;
    for (int k = 0; k < 16; ++k) all.push_back(Make(TROOPER, 50 + 10 * k, 100, k + 1));
    for (Entity* e : all) e->selected = 1;
    view.selected_count = 16;
    const Entity* tenth = mission.entity_list;
    for (int k = 0; k < 9; ++k) tenth = tenth->next;
    PanelTap(84 + 21 * 2 + 5, 267 + 24 + 5); // icon 9: the tenth selected in list order
    EXPECT_EQ(view.selected_count, 1);
    for (const Entity* e = mission.entity_list; e; e = e->next) EXPECT_EQ(e->selected, e == tenth) << e->id;
    // Beyond the fourteen icons or between them nothing changes.
    for (Entity* e : all) e->selected = 1;
    view.selected_count = 16;
    PanelTap(84 + 21 * 7 + 5, 267 + 5);
    PanelTap(84 + 20, 267 + 5); // the gap between icons 0 and 1
    EXPECT_EQ(view.selected_count, 16);
}

TEST_F(PanelInputTest, BuildIconsOpenPopupsOnlyForRealEntries) {
    Entity* factory = Make(FACTORY, 300, 300, 1);
    SelectOnly(factory);
    PanelTap(BuildingEntryX(1), BuildingEntryY(1));
    EXPECT_EQ(view.popup_visible, 1);
    EXPECT_EQ(view.popup_type, UPGRADEHEALTH);
    EXPECT_EQ(view.popup_counter, 0);
    // An empty place of the list, an entry of a type not listed: no pop-up, no order; an open box sinks.
    view.popup_visible = 0;
    view.popup_counter = 5;
    PanelTap(BuildingEntryX(2), BuildingEntryY(2));
    EXPECT_EQ(view.popup_visible, 0);
    EXPECT_EQ(view.popup_counter, POPUP_CLOSING);
    BuildListNode unknown = {77, nullptr};
    BuildListNode first = {TROOPER, &unknown};
    types_[FACTORY].buildlist = &first;
    PanelTap(BuildingEntryX(1), BuildingEntryY(1));
    EXPECT_EQ(view.popup_visible, 0);
    PanelAction(BuildingEntryX(1), BuildingEntryY(1));
    EXPECT_EQ(factory->production->slots[0].type, -1);
    EXPECT_EQ(mission.player_account.amount, 2000);
    // The enemy's buildings take no orders.
    Entity* enemy = Make(FACTORY, 600, 600, 65000);
    SelectOnly(enemy);
    PanelAction(BuildingEntryX(0), BuildingEntryY(0));
    EXPECT_EQ(enemy->production->slots[0].type, -1);
}

// Levels stop at the highest, prices where no account reaches: however cheap an upgrade and however many
// are bought, the numbers stay inside what their arithmetic carries.
TEST_F(PanelInputTest, UpgradeLevelsAndPricesStopAtTheirHighest) {
    EXPECT_EQ(UpgradePrice(300, 53), 938799040); // the last below the bound
    for (int level : {54, UPGRADE_LEVEL_MAX, UPGRADE_LEVEL_MAX + 1, 1000000}) {
        EXPECT_EQ(UpgradePrice(300, level), UPGRADE_PRICE_MAX) << level;
        EXPECT_EQ(UpgradePrice(-300, level), -UPGRADE_PRICE_MAX) << level;
    }
    EXPECT_EQ(UpgradePrice(2000000000, 1), 2000000000); // the type's own price at level 1
    EntityType& up = types_[UPGRADEHEALTH];
    up.base_price = up.price = 0;
    up.base_level = up.level = UPGRADE_LEVEL_MAX - 1;
    Entity* factory = Make(FACTORY, 300, 300, 1);
    SelectOnly(factory);
    for (int i = 0; i < 2; ++i) PanelAction(BuildingEntryX(1), BuildingEntryY(1));
    EXPECT_EQ(up.base_level, UPGRADE_LEVEL_MAX);
    for (int i = 0; i < 2; ++i) SpawnProduct(UPGRADEHEALTH, 300, 300, 1, 0);
    EXPECT_EQ(up.level, UPGRADE_LEVEL_MAX);
    mission.enemy_health_level = UPGRADE_LEVEL_MAX;
    SpawnProduct(UPGRADEHEALTH, 300, 300, 40000, 0);
    EXPECT_EQ(mission.enemy_health_level, UPGRADE_LEVEL_MAX);
}

TEST_F(PanelInputTest, UpgradesCostAThirdMorePerLevelAndComeBackAtThePricePaid) {
    Entity* factory = Make(FACTORY, 300, 300, 1);
    SelectOnly(factory);
    EntityType& up = types_[UPGRADEHEALTH];
    PanelAction(BuildingEntryX(1), BuildingEntryY(1));
    EXPECT_EQ(mission.player_account.amount, 1700);
    EXPECT_EQ(up.price, 400);
    EXPECT_EQ(up.base_level, 2);
    PanelAction(BuildingEntryX(1), BuildingEntryY(1));
    EXPECT_EQ(mission.player_account.amount, 1300);
    EXPECT_EQ(up.price, 533);
    EXPECT_EQ(up.base_level, 3);
    // The second order taken out: 400 back, level 2 at 400.
    PanelAction(SlotX(1), SlotY(1));
    EXPECT_EQ(mission.player_account.amount, 1700);
    EXPECT_EQ(up.base_level, 2);
    EXPECT_EQ(up.price, 400);
    // The one in production: 300 back, and its progress is dropped.
    factory->production->progress = 12;
    factory->production->build_time = 300;
    PanelAction(SlotX(0), SlotY(0));
    EXPECT_EQ(mission.player_account.amount, 2000);
    EXPECT_EQ(up.price, 300);
    EXPECT_EQ(factory->production->progress, 0);
    EXPECT_EQ(factory->production->build_time, 0);
    // An empty slot gives nothing.
    PanelAction(SlotX(4), SlotY(4));
    EXPECT_EQ(mission.player_account.amount, 2000);
}

TEST_F(PanelInputTest, ProductionRefusals) {
    Entity* factory = Make(FACTORY, 300, 300, 1);
    SelectOnly(factory);
    // A full queue takes nothing and changes nothing.
    for (int k = 0; k < PRODUCTION_SLOTS; ++k) EnqueueProduction(factory->production, TROOPER, 100);
    PanelAction(BuildingEntryX(0), BuildingEntryY(0));
    EXPECT_EQ(mission.player_account.amount, 2000);
    ClearProductionQueue(factory->production);
    // Too little Tessarin.
    mission.player_account.amount = 99;
    PanelAction(BuildingEntryX(0), BuildingEntryY(0));
    EXPECT_STREQ(view.message_text, NOT_ENOUGH_TESSARIN);
    EXPECT_EQ(factory->production->slots[0].type, -1);
    // Power: a factory that consumes power is unpowered at a balance of 0 or less; one that consumes none
    // produces whatever the balance.
    struct Case {
        int drain, power;
        bool produces;
    };
    const Case cases[] = {{-10, -1, false}, {-10, 0, false}, {-10, 1, true},
                          {0, -1, true},    {0, 0, true},    {20, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drain) + " at " + std::to_string(c.power));
        ClearProductionQueue(factory->production);
        view.message_text[0] = '\0';
        types_[FACTORY].powerdrain = c.drain;
        mission.player_account.amount = 500;
        mission.player_account.power = c.power;
        PanelAction(BuildingEntryX(0), BuildingEntryY(0));
        EXPECT_STREQ(view.message_text, c.produces ? "" : UNPOWERED_TEXT);
        EXPECT_EQ(factory->production->slots[0].type, c.produces ? TROOPER : -1);
        EXPECT_EQ(mission.player_account.amount, c.produces ? 400 : 500);
    }
}

// Taking back the last of n purchases (n 1-6) gives back what it cost and leaves the price it was bought
// at; buying again from there costs just that, so no round of buying and taking back pays.
TEST_F(PanelInputTest, ATakenBackUpgradeLeavesThePriceItWasBoughtAt) {
    const int paid[] = {300, 400, 533, 710, 946, 1261}; // the n-th purchase
    EntityType& up = types_[UPGRADEHEALTH];
    Entity* factory = Make(FACTORY, 300, 300, 1);
    SelectOnly(factory);
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        ClearProductionQueue(factory->production);
        up.price = up.base_price;
        up.base_level = 1;
        mission.player_account.amount = 10000;
        for (int n = 0; n < level; ++n) PanelAction(BuildingEntryX(1), BuildingEntryY(1));
        ASSERT_EQ(up.base_level, level + 1);
        const int before = mission.player_account.amount;
        PanelAction(SlotX(level - 1), SlotY(level - 1));
        EXPECT_EQ(mission.player_account.amount - before, paid[level - 1]);
        EXPECT_EQ(up.base_level, level);
        EXPECT_EQ(up.price, paid[level - 1]);
        PanelAction(BuildingEntryX(1), BuildingEntryY(1));
        EXPECT_EQ(mission.player_account.amount, before);
        EXPECT_EQ(up.base_level, level + 1);
        EXPECT_EQ(up.price, UpgradePrice(300, level + 1));
    }
}

// A type file whose workshop and crawler build twelve types: all twelve icons are drawn, four a row, and
// each is hit where it is drawn (the crawler's third row shows its top three lines above the screen's end).
TEST_F(PanelInputTest, TwelveBuildEntriesAreDrawnAndHitFourARow) {
    const std::string kits = "KIT1,KIT2,KIT3,KIT4,KIT5,KIT6,KIT7,KIT8,KIT9,KIT10,KIT11,KIT12";
    std::string text = "ENTITYLISTBEGIN\n";
    for (const char* name : FIXED_TYPE_NAMES) text += std::string("\titem(") + name + ")\n";
    text += "\titem(WORKSHOP)\n\titem(CRAWLER)\n";
    for (int k = 1; k <= 12; ++k) text += "\titem(KIT" + std::to_string(k) + ")\n";
    text += "ENTITYLISTEND\n";
    text += "ENTITYBEGIN\n\ttype(WORKSHOP)\n\tisbuilding(1)\n\tcanbuild(1)\n\tbuildlist(12," + kits +
            ")\nENTITYEND\n";
    text += "ENTITYBEGIN\n\ttype(CRAWLER)\n\tspeed(2)\n\tbuildlist(12," + kits + ")\nENTITYEND\n";
    for (int k = 1; k <= 12; ++k)
        text += "ENTITYBEGIN\n\ttype(KIT" + std::to_string(k) + ")\n\tprice(" + std::to_string(10 * k) +
                ")\nENTITYEND\n";
    text += "END\n";
    // The parsed table stands in for the fixture's for this test.
    struct ParsedTypes {
        MissionTypes& fixture;
        ~ParsedTypes() {
            FreeEntityTypes();
            for (int i = 0; i < DEMO_TYPE_END; ++i) entity_types[i] = &fixture[i];
        }
    } parsed{types_};
    char error[200];
    ASSERT_TRUE(
        ParseEntityTypes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error, sizeof error))
        << error;
    const int workshop = FindEntityType("WORKSHOP"), crawler = FindEntityType("CRAWLER");
    const int first_kit = FindEntityType("KIT1");
    std::unique_ptr<Image> icons[12];
    for (int k = 0; k < 12; ++k) {
        EntityType* kit = TypeAt(first_kit + k);
        ASSERT_NE(kit, nullptr);
        kit->available = 1;
        const std::vector<uint8_t> bytes =
            SolidPicture(20, 20, {static_cast<uint16_t>(0x0841 * (k + 1))}, 0xFFFF);
        icons[k].reset(new Image);
        icons[k]->LoadBytes(bytes.data(), bytes.size());
        kit->icon_image = icons[k].get();
    }
    Entity* building = Make(workshop, 300, 300, 1);
    SelectOnly(building);
    BuildEntry entries[BUILD_LIST_ENTRIES];
    EXPECT_EQ(LayOutBuildList(*building, entries), 12);
    DrawPanel();
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(screen_->back_buffer[BuildingEntryY(k) * SCREEN_WIDTH + BuildingEntryX(k)],
                  0x0841 * (k + 1));
        PanelTap(BuildingEntryX(k), BuildingEntryY(k));
        EXPECT_EQ(view.popup_type, first_kit + k);
    }
    // The last entry orders what it shows.
    PanelAction(BuildingEntryX(11), BuildingEntryY(11));
    EXPECT_EQ(building->production->slots[0].type, first_kit + 11);
    EXPECT_EQ(building->production->slots[0].param, 120);
    // A builder unit's list lies further right and lower: its third row's top lines are still hit.
    Entity* unit = Make(crawler, 500, 500, 2);
    SelectOnly(unit);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        PanelTap(160 + 20 * (k % 4) + 10, k < 8 ? 277 + 20 * (k / 4) + 10 : SCREEN_HEIGHT - 1);
        EXPECT_EQ(view.popup_type, first_kit + k);
    }
    // The icons go before the records that point to them.
    for (int k = 0; k < 12; ++k) TypeAt(first_kit + k)->icon_image = nullptr;
}

TEST_F(PanelInputTest, ABuilderBecomesASiteWhereItStandsIfTheGroundIsClear) {
    Entity* builder = Make(BUILDER, 300, 300, 1);
    builder->harvesting = 1;
    Entity* plant = Make(POWERPLANT, 333, 333, 2);
    SelectOnly(builder);
    const int power = mission.player_account.power;
    const int x = 160 + 10, y = 277 + 10;
    plant->size = 17; // its box reaches (316, 316), the placement's lower right corner
    PanelAction(x, y);
    EXPECT_STREQ(view.message_text, CANNOT_BUILD_THERE);
    EXPECT_EQ(mission.player_account.amount, 2000);
    EXPECT_EQ(builder->type, BUILDER);
    plant->size = 16; // now it stops short of the corner
    mission.player_account.amount = 249;
    PanelAction(x, y);
    EXPECT_STREQ(view.message_text, NOT_ENOUGH_TESSARIN);
    mission.player_account.amount = 2000;
    PanelAction(x, y);
    EXPECT_EQ(builder->type, R0MUTATING);
    EXPECT_EQ(builder->produce_type, POWERPLANT);
    EXPECT_EQ(builder->isbuilding, 1);
    EXPECT_EQ(builder->hit_points, 1);
    EXPECT_EQ(builder->max_hit_points, EntityHitPoints(POWERPLANT, 10));
    EXPECT_EQ(builder->size, 16);
    EXPECT_EQ(builder->cangather, 0);
    EXPECT_EQ(mission.player_account.amount, 1750);
    EXPECT_EQ(mission.player_account.power, power); // a builder and a site both draw nothing here
    // Grown to completion by the entity pass: the power plant stands and its power counts.
    for (int k = 0; k < 200 && FindEntityById(1) && FindEntityById(1)->type == R0MUTATING; ++k)
        UpdateEntities();
    ASSERT_NE(FindEntityById(1), nullptr);
    EXPECT_EQ(FindEntityById(1)->type, POWERPLANT);
    EXPECT_EQ(mission.player_account.power, power + 20);
}

TEST_F(PanelInputTest, CancellingASiteRefundsBlowingUpABuildingDoesNot) {
    Entity* builder = Make(BUILDER, 300, 300, 1);
    SelectOnly(builder);
    PanelAction(170, 287);
    ASSERT_EQ(builder->type, R0MUTATING);
    EXPECT_EQ(mission.player_account.amount, 1750);
    PanelAction(150, 310); // not on the cancel icon
    EXPECT_EQ(builder->hit_points, 1);
    PanelAction(200, 310);
    EXPECT_EQ(builder->hit_points, -2);
    EXPECT_EQ(mission.player_account.amount, 2000);
    PanelAction(200, 310); // a second tap before it is gone gives nothing more
    EXPECT_EQ(mission.player_account.amount, 2000);
    UpdateEntities();
    EXPECT_EQ(FindEntityById(1), nullptr);
    Entity* factory = Make(FACTORY, 500, 500, 2);
    SelectOnly(factory);
    PanelAction(75, 315);
    EXPECT_EQ(factory->hit_points, -2);
    EXPECT_EQ(mission.player_account.amount, 2000);
}

TEST_F(PanelInputTest, AMinimapOrderGoesToItsWorldPoint) {
    Entity* t = Make(TROOPER, 100, 100, 1);
    SelectOnly(t);
    view.camera_x = 0;
    view.camera_y = 0;
    view.frame_start_tick = GameTicks();
    PanelAction(20, 238 + 30); // world (320, 480)
    EXPECT_EQ(t->dest_x, 320);
    EXPECT_EQ(t->dest_y, 480);
}

} // namespace
