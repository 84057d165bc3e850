// Entity drawing: animation ranges by activity, the visibility margin, heights, terrain occlusion and
// shading, flyers' shadows, additive effects, health bars, movement lines and wreck stamping, and a golden
// scene of units in eight directions and sites below and above half.
#include <gtest/gtest.h>

#include <cstring>

#include "game/world/save/settings.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/sprite_fixture.h"
#include "game/world/view/entity_drawing.h"

namespace {

constexpr int W = 16, H = 16;

// Clearing the height, shade and row maps makes every test start on flat, unshaded and unoccluded
// ground. Turning on trajectories lets selected entities draw movement lines.
class EntityDrawingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        std::memset(terrain.height_map, 0, sizeof terrain.height_map);
        std::memset(terrain.shade_map, 0, sizeof terrain.shade_map);
        std::memset(terrain.terrain_row_map, 0, sizeof terrain.terrain_row_map);
        run.settings.trajectories = 1;
        // Sixteen distinct greys, so every frame index can be told apart by its colour.
        for (int k = 0; k < 16; ++k) picture_.palette[k] = static_cast<uint16_t>(0x0841 * (k + 8));
        // Two frames per facing, eight facings: frame f of facing d is palette index (d + f) % 16.
        for (int d = 0; d < 8; ++d)
            for (int f = 0; f < 2; ++f)
                picture_.AddAlphaFrame(Solid(W, H, static_cast<uint8_t>((d * 2 + f) % 16)));
        picture_.AttachTo(sprite_, W, H, 2, true);
        sprite_.SetClip(0, 0, 240, 220);
        // Each state's first frame alternates between 0 and 1. The site test sets its two states
        // explicitly.
        for (int k = 0; k < 8; ++k) sprite_.state_frames[k] = static_cast<uint8_t>(k % 2);
        sprite_.file_loop_first = 0;
        sprite_.file_loop_last = 1;
        sprite_.ticks_per_frame = 100; // frames stay put unless a test animates
        type_.resource = 100;
        type_.list_name = "TEST";
        // The fixture's type is installed in both slots that the tests use. TearDown removes it,
        // so no later test sees a pointer to a destroyed member.
        for (int slot : {static_cast<int>(R0MUTATING), 20}) entity_types[slot] = &type_;
        entity_ = Entity();
        entity_.anim = &anim_;
        entity_.lift = -1;
        entity_.id = 5;
        entity_.type = 20;
        sprite_.BindSpriteEntity(&entity_);
        sprite_.SetSpriteCamera(0, 0);
    }
    // The sprite points into picture_, which dies with the fixture, so those pointers are cleared
    // before the base teardown.
    void TearDown() override {
        for (int slot : {static_cast<int>(R0MUTATING), 20}) entity_types[slot] = nullptr;
        sprite_.frames = nullptr;
        sprite_.frames_held = 0;
        sprite_.palette = nullptr;
        DrawingTest::TearDown();
    }
    // Setting the previous and destination positions to the current point makes the entity stand
    // still, so no movement line is drawn.
    void Place(int x, int y) {
        entity_.x = entity_.prev_x = entity_.dest_x = x;
        entity_.y = entity_.prev_y = entity_.dest_y = y;
    }
    TestPicture picture_;
    EntitySprite sprite_;
    EntityType type_;
    Entity entity_;
    AnimState anim_{};
};

// Index (3 * 2 + 0) = 6. A 16-pixel frame at x 100 covers columns 92-107, so 91 and 108 stay
// blank.
TEST_F(EntityDrawingTest, FrameFromFacingAtTheTopLeftCorner) {
    Place(100, 100);
    entity_.facing = 3;
    DrawEntity(sprite_);
    // Idle range 0-1 starts at frame 0: facing 3 frame 0 is index 6.
    EXPECT_EQ(Pixel(92, 92), picture_.palette[6]);
    EXPECT_EQ(Pixel(107, 107), picture_.palette[6]);
    EXPECT_EQ(Pixel(108, 100), 0);
    EXPECT_EQ(Pixel(91, 100), 0);
}

// At 49 of 100 hit points the low site state gives the range 0-0. At 50 the high state gives frame
// 1. The facing is forced to 0 in both cases, so the pixel is index 1.
TEST_F(EntityDrawingTest, ConstructionSiteFramesAtHalf) {
    Place(100, 100);
    entity_.type = R0MUTATING;
    entity_.facing = 5;
    sprite_.state_frames[SPRITE_SITE_LOW] = 0;
    sprite_.state_frames[SPRITE_SITE_HIGH] = 1;
    entity_.max_hit_points = 100;
    entity_.hit_points = 49;
    DrawEntity(sprite_);
    EXPECT_EQ(sprite_.loop_first, 0);
    EXPECT_EQ(sprite_.loop_last, 0);
    EXPECT_EQ(entity_.facing, 0);
    entity_.hit_points = 50;
    DrawEntity(sprite_);
    EXPECT_EQ(sprite_.loop_first, 1);
    EXPECT_EQ(Pixel(100, 100), picture_.palette[1]);
}

// A left edge exactly one frame width off screen is still drawn, and z is rewritten to 0 on flat
// ground. One pixel further left is skipped, so z keeps 77 even with a selection and health set.
TEST_F(EntityDrawingTest, VisibilityMarginOfOneFrame) {
    // The drawn height is written only when the entity passes the test.
    sprite_.SetSpriteCamera(0, 0);
    Place(-W + W / 2, 100); // screen x of the frame's left edge is exactly -fw
    entity_.z = 77;
    DrawEntity(sprite_);
    EXPECT_EQ(entity_.z, 0);
    Place(-W - 1 + W / 2, 100);
    entity_.z = 77;
    entity_.selected = 1;
    entity_.max_hit_points = entity_.hit_points = 10;
    DrawEntity(sprite_);
    EXPECT_EQ(entity_.z, 77);
}

// 30 of 120 hit points is a quarter of 32, so columns 100-107 take the bar colour and 108-131 the
// grey remainder. The bar sits two rows above the top of the frame.
TEST_F(EntityDrawingTest, HealthBarLengthAndColour) {
    picture_.indices.clear();
    picture_.alpha.clear();
    for (int k = 0; k < 16; ++k) picture_.AddAlphaFrame(Solid(32, 32, 1));
    picture_.AttachTo(sprite_, 32, 32, 2, true);
    Place(116, 116); // left = 100, top = 100
    entity_.selected = 1;
    entity_.max_hit_points = 120;
    entity_.hit_points = 30;
    DrawEntity(sprite_);
    const int y = 100 - 0 - 2;
    EXPECT_EQ(Pixel(100, y), MakeRgb565(192, 63, 0));
    EXPECT_EQ(Pixel(107, y), MakeRgb565(192, 63, 0));
    EXPECT_EQ(Pixel(108, y), 0x94B2);
    EXPECT_EQ(Pixel(131, y), 0x94B2);
    EXPECT_EQ(Pixel(132, y), 0);
}

// Height 40 gives z 10, so the frame's top row is 100 - 8 - 10 = 82. The row map cells 48-59 cover
// rows 96-119 and columns 80-119, two pixels to a cell.
TEST_F(EntityDrawingTest, GroundUnitsSinkIntoHillsAndHideBehindThem) {
    Place(100, 100);
    // Height 40 under the corner: drawn 10 rows higher.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) terrain.height_map[y][x] = 40;
    // Terrain drawn in front of the unit's lower rows (rows from world y 100 on: row map value at least
    // top + fh = 108).
    for (int y = 48; y < 60; ++y)
        for (int x = 40; x < 60; ++x) terrain.terrain_row_map[y][x] = 108;
    DrawEntity(sprite_);
    EXPECT_EQ(entity_.z, 10);
    EXPECT_EQ(Pixel(100, 82), picture_.palette[0]);
    EXPECT_EQ(Pixel(100, 95), picture_.palette[0]); // world row 95 is in front of the terrain
    EXPECT_EQ(Pixel(100, 97), 0);                   // from world row 96 the terrain hides it
}

// A shade of 10 removes 20 from each channel of white as it is read back (248, 252, 248). An
// effect is left unshaded.
TEST_F(EntityDrawingTest, ShadingDarkensGroundUnitsButNotEffects) {
    Place(100, 100);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) terrain.shade_map[y][x] = 10;
    picture_.palette[0] = 0xFFFF;
    DrawEntity(sprite_);
    EXPECT_EQ(Pixel(100, 100), MakeRgb565(248 - 20, 252 - 20, 248 - 20));
    entity_.isanim = 1;
    DrawEntity(sprite_);
    EXPECT_EQ(Pixel(100, 100), 0xFFFF);
    EXPECT_EQ(sprite_.shaded, 0); // for good
}

// A flyer is drawn 64 rows up. Its shadow falls at the ground position, and row 170 lies below the
// 16-row shadow, so it is untouched.
TEST_F(EntityDrawingTest, FlyersDrawHighWithAShadowBelow) {
    Place(100, 150);
    entity_.flying = 1;
    for (uint16_t& p : screen_->back_buffer) p = MakeRgb565(100, 100, 100);
    DrawEntity(sprite_);
    EXPECT_EQ(entity_.z, 64);
    EXPECT_EQ(Pixel(100, 150 - 64), picture_.palette[0]);
    // The shadow takes 20 from each channel as the drawing reads them (96, 100, 96).
    EXPECT_EQ(Pixel(100, 150), MakeRgb565(76, 80, 76));
    EXPECT_EQ(Pixel(100, 170), MakeRgb565(100, 100, 100));
}

// Columns 90-99 overlap the frame's left half: white stays saturated there, while the black right
// half shows the palette colour as it is.
TEST_F(EntityDrawingTest, FireEffectsAddTheirColours) {
    Place(100, 100);
    type_.isfireeffect = 1;
    picture_.palette[0] = MakeRgb565(200, 40, 0);
    for (int x = 90; x < 100; ++x)
        for (int y = 90; y < 110; ++y) screen_->back_buffer[y * SCREEN_WIDTH + x] = 0xFFFF;
    DrawEntity(sprite_);
    EXPECT_EQ(Pixel(95, 100), 0xFFFF);
    EXPECT_EQ(Pixel(104, 100), MakeRgb565(200, 40, 0));
}

TEST_F(EntityDrawingTest, MovementLineColours) {
    Place(100, 100);
    entity_.prev_x = 90;
    entity_.dest_x = 200;
    entity_.dest_y = 100;
    entity_.selected = 1;
    DrawEntity(sprite_);
    const uint16_t go = Pixel(150, 100);
    EXPECT_NE(go, 0);
    EXPECT_EQ(go & 0xF800, 0); // green only
    screen_->Clear();
    entity_.target_id = 7;
    entity_.hold_target = 1;
    DrawEntity(sprite_);
    const uint16_t attack = Pixel(150, 100);
    EXPECT_NE(attack, 0);
    EXPECT_EQ(attack & 0x07FF, 0); // red only
    screen_->Clear();
    // The same target and hold fields that gave a red line now draw nothing.
    entity_.id = 40000; // an enemy's lines are never shown
    DrawEntity(sprite_);
    EXPECT_EQ(Pixel(150, 100), 0);
}

// Facing 9 would need frame 18, beyond the 16 frames held.
TEST_F(EntityDrawingTest, FramesThePictureDoesNotHoldDrawNothing) {
    Place(100, 100);
    entity_.facing = 9;
    DrawEntity(sprite_);
    EXPECT_EQ(Pixel(100, 100), 0);
}

// Near the world's corner only in-world pixels are stamped, and row 0 and column 0 stay empty as
// checked. At 1020 the stamp reaches the last pixel, 1023.
TEST_F(EntityDrawingTest, WrecksStampIntoTheTerrainInsideTheWorld) {
    std::memset(terrain.world_image, 0, sizeof terrain.world_image);
    Place(4, 4); // left = -4, top = -4
    ImprintWreck(sprite_);
    EXPECT_EQ(terrain.world_image[1 * WORLD_SIZE + 1], picture_.palette[0]);
    EXPECT_EQ(terrain.world_image[0 * WORLD_SIZE + 3], 0);
    EXPECT_EQ(terrain.world_image[3 * WORLD_SIZE + 0], 0);
    Place(1020, 1020);
    ImprintWreck(sprite_);
    EXPECT_EQ(terrain.world_image[1023 * WORLD_SIZE + 1023], picture_.palette[0]);
}

// Fixed height, shade and background patterns; eight moving units, one per facing, with health 10
// to 80 of 80 and the last one flying; then two sites below and above half. The hash pins the
// whole frame, so any change in drawing changes it.
TEST_F(EntityDrawingTest, GoldenScene) {
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) terrain.height_map[y][x] = static_cast<uint16_t>((x * 3 + y * 2) % 60);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) terrain.shade_map[y][x] = static_cast<uint8_t>((x ^ y) & 7);
    for (int k = 0; k < SCREEN_WIDTH * 220; ++k)
        screen_->back_buffer[k] = static_cast<uint16_t>(0x2104 + k % 7);
    for (int d = 0; d < 8; ++d) {
        Place(30 + d * 25, 60);
        entity_.facing = d;
        entity_.prev_x = entity_.x - 1; // moving
        entity_.dest_x = entity_.x + 40;
        entity_.selected = 1;
        entity_.max_hit_points = 80;
        entity_.hit_points = 10 * (d + 1);
        entity_.flying = d == 7;
        DrawEntity(sprite_);
    }
    entity_ = Entity();
    entity_.anim = &anim_;
    entity_.lift = -1;
    entity_.id = 3;
    entity_.type = R0MUTATING;
    entity_.max_hit_points = 100;
    for (int hp : {20, 80}) {
        Place(60 + hp, 160);
        entity_.hit_points = hp;
        DrawEntity(sprite_);
    }
    DumpRgb565(screen_->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, "entity_scene");
    EXPECT_EQ(HashBackBufferPixels(*screen_), 609895801062659749ull);
}

} // namespace
