// The screen over GAPI: layout choice, presenting through each blitter with and without gamma, the viewport,
// the GAPI calls per present, and the gamma table's exact values.
#include <cstdlib>

#include "game/runtime/tests/screen_fixture.h"

namespace {

// A picture that tells rows, columns and colours apart: a gradient with a grid and a few primitives.
void DrawScene(Screen& s) {
    // Red follows the column, green the row scaled by 4/5 so that rows 0 to 319 span levels 0 to
    // 255 (row 319 gives 255), and blue their sum wrapped at 256, so that a transposed or mirrored
    // copy shows up as a wrong pixel.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            s.back_buffer[y * SCREEN_WIDTH + x] = MakeRgb565(x, y * 4 / 5, (x + y) & 255);
    // White columns at x = 0, 40, ..., 200 mark the column pitch.
    for (int x = 0; x < SCREEN_WIDTH; x += 40) s.DrawVLine(x, 0, SCREEN_HEIGHT, 0xFFFF);
    // A black diagonal from the bottom-left corner to the top-right crosses every row once, so a
    // flipped row order moves it.
    s.DrawLine(0, 319, 239, 0, 0x0000);
    s.DrawText("tessarin", 10, 10, 0x9FE1);
}

// Only a 2-byte column step selects a row blitter: 480 bytes is exactly 240 pixels of a row and
// 512 is a padded row; any other step, wider or negative, falls back to the any-pitch blitter.
TEST_F(ScreenTest, PitchesChooseTheBlitter) {
    const struct {
        int x_bytes, y_bytes;
        int mode;
    } cases[] = {{2, 480, BLIT_PACKED},    {2, 512, BLIT_PADDED},     {2, 400, BLIT_ANY_PITCH},
                 {4, 480, BLIT_ANY_PITCH}, {-640, 2, BLIT_ANY_PITCH}, {2, -480, BLIT_ANY_PITCH}};
    for (const auto& c : cases) {
        const GXDisplayProperties p{240, 320, c.x_bytes, c.y_bytes, 16, kfDirect565};
        const DisplayLayout l = ChooseDisplayLayout(p, true, false);
        EXPECT_EQ(l.blit_mode, c.mode) << c.x_bytes << " " << c.y_bytes;
        // The layout keeps pitches in pixels, half the byte pitches: -640 bytes becomes -320.
        EXPECT_EQ(l.x_pitch, c.x_bytes / 2);
        EXPECT_EQ(l.y_pitch, c.y_bytes / 2);
        EXPECT_FALSE(l.fixed_frame);
    }
    EXPECT_EQ(BlitterForMode(BLIT_PACKED), &BlitPackedRows);
    EXPECT_EQ(BlitterForMode(BLIT_PADDED), &BlitPaddedRows);
    EXPECT_EQ(BlitterForMode(BLIT_ANY_PITCH), &BlitAnyPitch);
}

// With the last argument set, the reported 480 by 640 palette display is ignored and a turned 240
// by 320 layout of 16 bits is used in its place.
TEST_F(ScreenTest, OverriddenModelIsTurnedWhateverGapiReports) {
    const GXDisplayProperties p{480, 640, 2, 960, 8, kfPalette};
    const DisplayLayout l = ChooseDisplayLayout(p, true, true);
    EXPECT_EQ(l.x_pitch, -320);
    EXPECT_EQ(l.y_pitch, 1);
    EXPECT_TRUE(l.fixed_frame);
    EXPECT_FALSE(l.dram_buffer);
    EXPECT_EQ(l.blit_mode, BLIT_ANY_PITCH);
    EXPECT_EQ(l.bits_per_pixel, 16);
    EXPECT_EQ(l.pixel_format, 0xA8);
    EXPECT_EQ(l.display_width, 240);
    EXPECT_EQ(l.display_height, 320);
    EXPECT_FALSE(DeviceNeedsOverride()); // this platform is never that model
}

// Byte pitches given to the headless display, whether it is a DRAM buffer, and the blit mode the
// Screen must then choose; the name suffixes the test.
struct LayoutCase {
    const char* name;
    int x_bytes, y_bytes;
    bool dram;
    int mode;
};

class ScreenPresentTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        PlatformShutdown();
        // The layout is set before the display opens and the Screen is built, since the Screen
        // picks its blitter when it is made.
        PlatformSetDisplayLayout(GetParam().x_bytes, GetParam().y_bytes, GetParam().dram);
        OpenScreen();
    }
};

TEST_P(ScreenPresentTest, EveryBlitterCopiesTheBackBufferPlainOrThroughTheGammaTable) {
    ASSERT_EQ(s().blit_mode, GetParam().mode);
    ASSERT_EQ(s().blitter, BlitterForMode(GetParam().mode));
    DrawScene(s());
    const uint64_t scene = HashBackBuffer(s());
    s().Present();
    // A plain present must match the back buffer pixel for pixel, read by display coordinates
    // whatever the pitches.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(PlatformDisplayPixel(x, y), s().back_buffer[y * SCREEN_WIDTH + x]) << x << "," << y;
    EXPECT_EQ(HashDisplay(), scene);

    s().SetGamma(0.5);
    // The gamma blitter is forced in every layout, so it is checked against all five pitch shapes.
    s().blitter = BlitAnyPitchGamma;
    s().Present();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(PlatformDisplayPixel(x, y), s().gamma_table[s().back_buffer[y * SCREEN_WIDTH + x]]);
    EXPECT_EQ(HashBackBuffer(s()), scene); // gamma changes what is shown, never the picture
    // The same hash is expected for every layout, because the display is read by coordinates and
    // not by memory order.
    EXPECT_EQ(HashDisplay(), 0x6e9d0dc9a8115bbfull);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenPresentTest,
                         ::testing::Values(LayoutCase{"packed", 2, 480, true, BLIT_PACKED},
                                           LayoutCase{"padded", 2, 512, true, BLIT_PADDED},
                                           LayoutCase{"wide", 4, 960, false, BLIT_ANY_PITCH},
                                           LayoutCase{"turned", -640, 2, false, BLIT_ANY_PITCH},
                                           LayoutCase{"upside", 2, -480, false, BLIT_ANY_PITCH}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Pixels written straight into display memory before the Screen is built must appear in its back
// buffer; every 997th pixel is sampled.
TEST_F(ScreenTest, ConstructionStartsFromWhatTheDisplayShows) {
    auto* frame = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) frame[i] = static_cast<uint16_t>(i * 7);
    GXEndDraw();
    OpenScreen();
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; i += 997)
        ASSERT_EQ(s().back_buffer[i], static_cast<uint16_t>(i * 7));
}

TEST_F(ScreenTest, ViewportLimitsWhatIsPresented) {
    // Asking for 50 rows from row 300 is cut to the 20 rows left on a 320-row screen.
    s().SetViewport(300, 50);
    EXPECT_EQ(s().view_first_row, 300);
    EXPECT_EQ(s().view_rows, 20);
    EXPECT_EQ(PlatformDisplayState().viewport_top, 300);
    EXPECT_EQ(PlatformDisplayState().viewport_height, 20);
    s().Fill(0x1234);
    s().Present();
    EXPECT_EQ(PlatformDisplayPixel(0, 299), 0);
    EXPECT_EQ(PlatformDisplayPixel(239, 299), 0);
    EXPECT_EQ(PlatformDisplayPixel(0, 300), 0x1234);
    EXPECT_EQ(PlatformDisplayPixel(239, 319), 0x1234);
    // Rows outside the screen are held to it.
    const struct {
        int first, rows, want_first, want_rows;
    } cases[] = {{158, 1, 158, 1}, {0, 320, 0, 320}, {-5, 10, 0, 10}, {400, 10, 320, 0}, {10, -3, 10, 0}};
    for (const auto& c : cases) {
        s().SetViewport(c.first, c.rows);
        EXPECT_EQ(s().view_first_row, c.want_first);
        EXPECT_EQ(s().view_rows, c.want_rows);
        s().Present();
    }
}

// The fixture's default display is a DRAM buffer, so each present takes one begin, one end and one
// shown frame.
TEST_F(ScreenTest, DramDisplayIsBracketedOnEveryPresent) {
    const PlatformDisplayCounters before = PlatformDisplayState();
    s().Present();
    s().Present();
    const PlatformDisplayCounters after = PlatformDisplayState();
    EXPECT_EQ(after.begin_draw - before.begin_draw, 2);
    EXPECT_EQ(after.end_draw - before.end_draw, 2);
    EXPECT_EQ(after.frames_shown - before.frames_shown, 2);
}

// A direct display is begun once when the Screen is made and never ended; presents write straight
// into it.
TEST_F(ScreenTest, DirectDisplayIsOpenedForDrawingOnceForTheWholeRun) {
    screen_.reset();
    PlatformShutdown();
    PlatformSetDisplayLayout(2, 480, false);
    OpenScreen();
    EXPECT_EQ(PlatformDisplayState().begin_draw, 1);
    EXPECT_EQ(PlatformDisplayState().end_draw, 0);
    s().Fill(0xABCD);
    s().Present();
    s().Present();
    EXPECT_EQ(PlatformDisplayState().begin_draw, 1);
    EXPECT_EQ(PlatformDisplayState().end_draw, 0);
    EXPECT_EQ(PlatformDisplayPixel(5, 5), 0xABCD);
}

// While suspended the display gives no memory, so the white fill never reaches it and the pixel
// stays black after resuming.
TEST_F(ScreenTest, PresentWithoutDisplayMemorySkipsTheCopy) {
    GXSuspend();
    s().Fill(0xFFFF);
    s().Present();
    GXResume();
    EXPECT_EQ(PlatformDisplayPixel(0, 0), 0);
}

TEST_F(ScreenTest, GammaTableHasItsExactValues) {
    EXPECT_EQ(s().gamma, 1.0);
    // At 1.0 the levels are the identity but for 132, which comes out 131.
    EXPECT_EQ(s().gamma_table[0x0420], 0x0400);
    int changed = 0;
    for (int c = 0; c < 65536; ++c) changed += s().gamma_table[c] != (c & 0xFFFF);
    EXPECT_EQ(changed, 8192); // the green levels 132, 148, 164 and 180 lose one step
    // Black and white map to themselves at every gamma tried.
    for (double g : {1.0, 0.75, 0.5}) {
        s().SetGamma(g);
        EXPECT_EQ(s().gamma_table[0x0000], 0x0000) << g;
        EXPECT_EQ(s().gamma_table[0xFFFF], 0xFFFF) << g;
    }
    // Colour fields are looked up as 8-bit levels shifted left: red field 1 in 0x0800 is level 8,
    // green field 1 in 0x0020 is level 4, blue field 31 in 0x001F is level 248.
    s().SetGamma(0.5);
    EXPECT_EQ(s().gamma_table[0x0020], MakeRgb565(0, 31, 0));  // level[4] = 31
    EXPECT_EQ(s().gamma_table[0x0800], MakeRgb565(45, 0, 0));  // level[8] = 45
    EXPECT_EQ(s().gamma_table[0x8000], MakeRgb565(180, 0, 0)); // level[128] = 180
    EXPECT_EQ(s().gamma_table[0x001F], MakeRgb565(0, 0, 251)); // level[248] = 251
    EXPECT_EQ(s().gamma_table[0x8410], 0xB5B6);
    // Whole tables, reckoned independently with the same double-precision formula.
    EXPECT_EQ(HashPixels(s().gamma_table, 65536), 0x16b536b9c001afd3ull);
    s().SetGamma(0.75);
    EXPECT_EQ(HashPixels(s().gamma_table, 65536), 0x4d820c0b260939d3ull);
    // A gamma of 0 or below stays inside the colour range.
    s().SetGamma(-1.0);
    EXPECT_EQ(s().gamma_table[0x0000], 0xFFFF);
}

} // namespace
