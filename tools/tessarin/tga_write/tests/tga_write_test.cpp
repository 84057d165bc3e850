// tga-write round trips: grey and colour pictures written as TGA maps and read back with the game's
// Screen::LoadTga show the colours of the input (exactly, when the palette holds them all).
#include "game/runtime/screen.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "tools/common/asset_input/png_writer.h"
#include "tools/tessarin/tga_write/tga_writer.h"

namespace {

class TgaWriteTest : public ScreenRuntimeTest {
protected:
    // Runs the tool's main function with these arguments and returns its exit status.
    int Run(std::vector<std::string> args) { return RunMain(TgaWriteMain, "tga-write", args); }
    // Loads the written file with the game's own TGA reader into RGB565 pixels. A failed load is
    // reported by the EXPECT and leaves the buffer all zero.
    std::vector<uint16_t> ReadBack(const char* name, int w, int h) {
        std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
        EXPECT_TRUE(screen_->LoadTga(name, w, h, pixels.data()));
        return pixels;
    }
};

TEST_F(TgaWriteTest, GreyMapsKeepTheirLevelsAsIndices) {
    std::string pgm = "P5 17 9 255\n";
    // A binary PGM with an odd 17x9 size. Pixel i has level i*7 mod 256, which covers many levels
    // and wraps around; for example, pixel 40 is 280 mod 256 = 24.
    for (int i = 0; i < 17 * 9; ++i) pgm += static_cast<char>(i * 7 % 256);
    WriteFile("\\in.pgm", Bytes(pgm));
    ASSERT_EQ(Run({folder_ + "/in.pgm", folder_ + "/heightmap.tga"}), 0);
    const std::vector<uint16_t> pixels = ReadBack("\\heightmap.tga", 17, 9);
    for (int i = 0; i < 17 * 9; ++i) {
        const int g = i * 7 % 256;
        ASSERT_EQ(pixels[static_cast<size_t>(i)], MakeRgb565(g, g, g)) << i;
    }
    // The height the game takes from it: 4 x the green component.
    EXPECT_EQ(((pixels[40] >> 5) & 0x3F) * 4, (40 * 7 % 256) & 0xFC);
}

TEST_F(TgaWriteTest, ColourMapsAreExactUpTo256ColoursAndCloseBeyond) {
    // 200 colours fit in a 256-entry palette, so they must come back exactly. 3000 colours over
    // 3200 pixels cannot fit, so those only need to come back close.
    for (int colours : {200, 3000}) {
        SCOPED_TRACE(colours);
        Raster r;
        r.width = 64;
        r.height = 50;
        r.rgba.resize(64 * 50 * 4);
        for (int i = 0; i < 64 * 50; ++i) {
            const int k = i % colours;
            // Each channel is masked to RGB565 precision (5, 6 and 5 bits), so an exact round trip
            // through the game's format is possible.
            r.rgba[static_cast<size_t>(i) * 4 + 0] = static_cast<uint8_t>((k * 8) & 0xF8);
            r.rgba[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>((k / 32 * 20) & 0xFC);
            r.rgba[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>((k * 3) & 0xF8);
            r.rgba[static_cast<size_t>(i) * 4 + 3] = 255;
        }
        WriteFile("\\in.png", EncodePng(r, PNG_FILTER_CYCLE));
        ASSERT_EQ(Run({folder_ + "/in.png", folder_ + "/texture.tga"}), 0);
        const std::vector<uint16_t> pixels = ReadBack("\\texture.tga", 64, 50);
        for (int i = 0; i < 64 * 50; ++i) {
            const uint8_t* p = &r.rgba[static_cast<size_t>(i) * 4];
            const uint16_t want = MakeRgb565(p[0], p[1], p[2]), got = pixels[static_cast<size_t>(i)];
            if (colours <= 256) {
                ASSERT_EQ(got, want) << i;
            } else {
                // Unpacks red, green and blue from RGB565 back to 8-bit scales. The squared colour
                // distance must then stay below 48².
                const int dr = ((got >> 8) & 0xF8) - ((want >> 8) & 0xF8),
                          dg = ((got >> 3) & 0xFC) - ((want >> 3) & 0xFC),
                          db = ((got & 0x1F) << 3) - ((want & 0x1F) << 3);
                ASSERT_LT(dr * dr + dg * dg + db * db, 48 * 48) << i;
            }
        }
    }
}

TEST_F(TgaWriteTest, BadRequestsAreRefused) {
    // A missing input file is a failure (1), while too few arguments or an unknown flag is a usage
    // error (2).
    EXPECT_EQ(Run({folder_ + "/none.png", folder_ + "/x.tga"}), 1);
    EXPECT_EQ(Run({folder_ + "/only-one"}), 2);
    EXPECT_EQ(Run({"--bogus", "a", "b"}), 2);
    Raster colour;
    colour.width = colour.height = 1;
    colour.rgba = {1, 2, 3, 255};
    std::vector<uint8_t> out;
    TgaReport report;
    std::string error;
    // The test expects the encoder to refuse a coloured pixel when grey levels are asked for as
    // indices.
    EXPECT_FALSE(EncodeTga(colour, TgaIndex::GREY_LEVEL, &out, &report, &error));
}

} // namespace
