// The interface panel: golden back-buffer hashes of the panel in each of its states (with DUMP_DIR set the
// pictures are written there), the minimap's dot positions, the blinking power read-out and the pop-up's
// rise and fall.
#include <gtest/gtest.h>

#include <functional>

#include "game/world/view/tests/panel_fixture.h"

namespace {

using InterfacePanelTest = PanelWorld;

// Draws the panel over a cleared screen the given number of times and returns the picture's hash.
uint64_t DrawPanelFrames(Screen& s, int times) {
    for (int k = 0; k < times; ++k) {
        s.Clear();
        DrawPanel();
    }
    return HashBackBuffer(s);
}

TEST_F(InterfacePanelTest, EachStateAsItsGoldenPicture) {
    // A base: a command centre (radar), a factory, a power plant, units, fields and the enemy.
    mission.player_account.amount = 1234;
    GiveBuildList(FACTORY, {TROOPER, TANK, UPGRADEHEALTH, GUNSHIP});
    GiveBuildList(BUILDER, {POWERPLANT, FACTORY, TURRET});
    types_[GUNSHIP].available = 0; // not in the technology list: neither drawn nor counted
    types_[COMMAND].isradar = 1;
    types_[POWERPLANT].powerdrain = 20;
    types_[FACTORY].powerdrain = -10;
    types_[TROOPER].damage = 6;
    types_[TROOPER].range = 60;
    types_[TROOPER].reloadtime = 8;
    types_[TANK].description = "Heavy armour with missiles";
    types_[TANK].price = 450;
    types_[TANK].powerdrain = 0;
    Entity* command = Make(COMMAND, 200, 300, 1);
    command->name = "River camp";
    Make(POWERPLANT, 260, 320, 2);
    Entity* factory = Make(FACTORY, 150, 200, 3);
    Entity* trooper = Make(TROOPER, 120, 150, 4);
    trooper->waypoint_x = 180; // on its way
    Entity* field = Make(R0MINERAL, 300, 400, 0);
    field->hit_points = 500;
    Make(R0MINERAL, 800, 800, 0); // unexplored: not shown
    Make(COMMAND, 700, 150, 65000);
    Make(TANK, 330, 380, 64999);
    for (int cy = 0; cy < 40; ++cy)
        for (int cx = 0; cx < 30; ++cx) mission.fog_grid[cy][cx] = FOG_EXPLORED;
    view.camera_x = 100;
    view.camera_y = 160;
    std::vector<Entity*> squad;
    for (int k = 0; k < 20; ++k) {
        Entity* u = Make(k % 3 ? TROOPER : TANK, 400 + 12 * k, 500, 10 + k);
        u->hit_points = 100 - 4 * k;
        squad.push_back(u);
    }
    Entity* builder = Make(BUILDER, 240, 260, 40);

    struct State {
        const char* name;
        std::function<void()> set_up;
        int frames;
        uint64_t hash;
    };
    const State states[] = {
        // Radar off (its power is negative): own dots only, on the animated cover.
        {"panel_radar_off", [&] { mission.player_account.power = -1; }, 1, 5362797895146178385ull},
        // Radar on: unexplored black, the enemy and the field on explored cells; one trooper selected.
        {"panel_unit",
         [&] {
             mission.player_account.power = 10;
             SelectOnly(trooper);
         },
         1, 3095467145008071887ull},
        // The factory: queue with progress, slot numbers, build list, self-destruct; group 2 pressed, assign
        // on.
        {"panel_factory",
         [&] {
             SelectOnly(factory);
             EnqueueProduction(factory->production, TROOPER, 100);
             EnqueueProduction(factory->production, TANK, 450);
             EnqueueProduction(factory->production, UPGRADEHEALTH, 300);
             factory->production->progress = 10;
             factory->production->build_time = 40;
             view.active_button = 2;
             view.group_assign_mode = 1;
         },
         1, 7278741229434692634ull},
        // A consumer without power: "no power" and nothing more; the power number blinks.
        {"panel_unpowered",
         [&] {
             mission.player_account.power = -15;
             view.active_button = 0;
             view.group_assign_mode = 0;
             view.power_blink = 10;
         },
         1, 5003425705379547339ull},
        // Twenty selected: the count and only the first fourteen icons with their bars.
        {"panel_multi",
         [&] {
             mission.player_account.power = 5;
             for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
             for (Entity* u : squad) u->selected = 1;
             view.selected_count = 20;
         },
         1, 351634196191107997ull},
        // A builder with its build list and status, the pop-up of the tank risen over the panel.
        {"panel_builder_popup",
         [&] {
             SelectOnly(builder);
             view.popup_visible = 1;
             view.popup_counter = 0;
             view.popup_type = TANK;
         },
         20, 15358846444512493110ull},
        // A construction site: the building's icon and name, the site's name and the cancel icon.
        {"panel_site",
         [&] {
             view.active_button = view.popup_type = view.popup_counter = view.popup_slide = 0;
             view.popup_visible = 0;
             view.power_blink = 0;
             view.rally_cross = {-1, -1};
             view.group_assign_mode = 0;
             RestartPanelAnimation();
             builder->type = R0MUTATING;
             builder->produce_type = POWERPLANT;
             builder->isbuilding = 1;
             builder->hit_points = 30;
             builder->max_hit_points = 120;
             SelectOnly(builder);
         },
         1, 16612214573196060588ull},
        // A mineral field: what is left, no status text.
        {"panel_field", [&] { SelectOnly(field); }, 1, 11920520407135331864ull},
    };
    for (const State& st : states) {
        st.set_up();
        const uint64_t h = DrawPanelFrames(*screen_, st.frames);
        Dump(st.name);
        EXPECT_EQ(h, st.hash) << st.name;
    }
}

TEST_F(InterfacePanelTest, MinimapDotsSitByGroundHeightOrFlightLevel) {
    // Height 40 under (100, 200): a building at minimap (6, 11), a flyer at (6, 8).
    terrain.height_map[200 / 4][100 / 4] = 40;
    int mx, my;
    MinimapDot(100, 200, false, &mx, &my);
    EXPECT_EQ(mx, 6);
    EXPECT_EQ(my, 11);
    MinimapDot(100, 200, true, &mx, &my);
    EXPECT_EQ(my, 8);
    // Drawn: the building's dot is 2x2 in the player's colour; a flyer high over the top row draws none
    // above the minimap.
    Make(COMMAND, 100, 200, 1);
    Make(GUNSHIP, 500, 30, 2)->flying = 1;
    screen_->Clear();
    DrawPanel();
    for (int dx : {0, 1})
        for (int dy : {0, 1}) EXPECT_EQ(At(6 + dx, MINIMAP_TOP + 11 + dy), 0x3FC0);
    for (int y = PANEL_TOP; y < MINIMAP_TOP; ++y) EXPECT_NE(At(500 / 16, y), 0x3FC0);
}

TEST_F(InterfacePanelTest, NegativePowerBlinksFourteenFramesOnSeventeenOff) {
    mission.player_account.power = -3;
    std::string pattern;
    for (int k = 0; k < 61; ++k) {
        screen_->Clear();
        DrawPanel();
        bool red = false;
        for (int y = 3; y < 8; ++y)
            for (int x = 202; x < 215; ++x) red = red || At(x, y) == 0xF800;
        pattern += red ? 'R' : '.';
    }
    // From a blink of 0 the first dark spell is one frame shorter; then fourteen on, seventeen off.
    EXPECT_EQ(pattern,
              std::string(16, '.') + std::string(14, 'R') + std::string(17, '.') + std::string(14, 'R'));
}

TEST_F(InterfacePanelTest, ThePopupRisesStaysAndSinks) {
    view.popup_visible = 1;
    view.popup_type = TANK;
    view.popup_counter = 0;
    std::vector<int> slides;
    for (int k = 0; k < 170 && view.popup_visible; ++k) {
        DrawPanel();
        slides.push_back(view.popup_slide);
    }
    EXPECT_EQ(slides[6], 0); // counter 7: not yet
    EXPECT_EQ(slides[7], 8); // counter 8: 8 pixels a frame ...
    EXPECT_EQ(slides[14], 64);
    EXPECT_EQ(slides[15], 72);  // ... up at counter 16, nine frames
    EXPECT_EQ(slides[149], 72); // still up at 150
    EXPECT_EQ(slides[150], 64); // sinking from 151
    EXPECT_EQ(view.popup_visible, 0);
    EXPECT_EQ(slides.size(), 161u); // closed at counter 161
    // An unknown type closes the box instead of drawing it.
    view.popup_visible = 1;
    view.popup_type = 77;
    DrawPanel();
    EXPECT_EQ(view.popup_visible, 0);
}

} // namespace
