// bbp-encode round trips: pictures written as PNG, PPM and PAM are encoded by the command, loaded with the
// game's Image and drawn into the back buffer, which must show what the inputs show.
#include "game/runtime/image.h"
#include "game/runtime/screen.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "tools/common/asset_input/png_writer.h"
#include "tools/tessarin/bbp_encode/picture_encoder.h"

namespace {

// Builds a w x h RGBA picture whose red, green and blue are masked to 5, 6 and 5 significant bits
// (0xF8, 0xFC, 0xF8), so turning it into RGB565 loses nothing and the tests can compare exactly.
// With with_alpha, each pixel's alpha is picked from 0, 255, 128 and 37, which covers fully
// transparent, opaque and partial pixels; without it every pixel is opaque.
Raster Make(int w, int h, uint32_t seed, bool with_alpha) {
    Raster r;
    r.width = w;
    r.height = h;
    r.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = r.At(x, y);
            // The generator steps once per pixel, so a given seed always gives the same alpha
            // pattern.
            seed = seed * 1103515245u + 12345u;
            // The cast to uint8_t wraps wide values: for x = 7, 280 becomes 24 after the mask.
            p[0] = static_cast<uint8_t>((x * 40 + (seed >> 16) % 4) & 0xF8);
            p[1] = static_cast<uint8_t>((y * 30) & 0xFC);
            p[2] = static_cast<uint8_t>(((x ^ y) * 16) & 0xF8);
            const uint8_t alphas[] = {0, 255, 255, 128, 37, 255};
            p[3] = with_alpha ? alphas[(seed >> 20) % 6] : 255;
        }
    return r;
}

// A binary P6 file with maxval 255; only the first three bytes of each RGBA pixel are written, so
// alpha is lost.
std::vector<uint8_t> Ppm(const Raster& r) {
    const std::string head = "P6\n" + std::to_string(r.width) + " " + std::to_string(r.height) + "\n255\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    for (size_t i = 0; i < r.rgba.size(); i += 4) out.insert(out.end(), &r.rgba[i], &r.rgba[i] + 3);
    return out;
}

// A P7 file of depth 4 whose body is the raster's bytes as they are, so alpha survives.
std::vector<uint8_t> Pam(const Raster& r) {
    const std::string head = "P7\nWIDTH " + std::to_string(r.width) + "\nHEIGHT " + std::to_string(r.height) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), r.rgba.begin(), r.rgba.end());
    return out;
}

class BbpEncodeTest : public ScreenRuntimeTest {
protected:
    // Runs the command with these arguments; the output goes to \<name>.bbp in the program folder.
    int Encode(const std::string& name, std::vector<std::string> args) {
        // The output option goes first, ahead of the caller's options and inputs.
        args.insert(args.begin(), {"-o", folder_ + "/" + name + ".bbp"});
        return RunMain(BbpEncodeMain, "bbp-encode", args);
    }
    std::string Input(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The file is written under the game's path and returned under the host path of the same
        // place.
        WriteFile("\\in\\" + name, bytes);
        return folder_ + "/in/" + name;
    }
    // A name the run-wide picture cache has not seen.
    std::string Unique(const std::string& base) const {
        // The current test's name is appended, so no two tests load pictures of the same name.
        return base + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

// A 24 x 7 strip split into three 8-wide frames; each frame, drawn alone on a cleared buffer, must
// match its slice of the strip exactly. The same request is run once from PNG and once from PPM.
TEST_F(BbpEncodeTest, PalettedFramesFromPngAndPpmDrawAsTheyWere) {
    const Raster strip = Make(24, 7, 1, false); // three frames of 8x7
    for (const std::string& kind : {std::string("png"), std::string("ppm")}) {
        SCOPED_TRACE(kind);
        const std::string in =
            Input("strip." + kind, kind == "png" ? EncodePng(strip, PNG_FILTER_CYCLE) : Ppm(strip));
        const std::string name = Unique(kind);
        ASSERT_EQ(Encode(name, {"--frames", "3", "--ticks", "4", "--loop", "1-2", "--states",
                                "0,1,2,3,4,5,6,7", in}),
                  0);
        Image image;
        ASSERT_TRUE(image.Load(("\\" + name + ".bbp").c_str(), ImageCopy::SHARED));
        EXPECT_EQ(image.frame_count, 3);
        EXPECT_EQ(image.frame_width, 8);
        EXPECT_EQ(image.frame_height, 7);
        EXPECT_EQ(image.ticks_per_frame, 4);
        EXPECT_EQ(image.loop_first, 1);
        EXPECT_EQ(image.loop_last, 2);
        EXPECT_EQ(image.state_frames[7], 7);
        for (int frame = 0; frame < 3; ++frame) {
            // Clearing before each frame keeps pixels left by the previous frame from passing for
            // this one.
            Fill(0);
            image.SetFrame(frame);
            image.Draw();
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 8; ++x) {
                    const uint8_t* p = strip.At(frame * 8 + x, y);
                    ASSERT_EQ(At(x, y), MakeRgb565(p[0], p[1], p[2])) << frame << " " << x << "," << y;
                }
        }
    }
}

// With --color-key, a PAM source's pixels of alpha below 128 must leave the 0x1234 background
// showing, and all others draw opaque. For example, alpha 37 shows the background and alpha 128
// draws the colour.
TEST_F(BbpEncodeTest, TransparentPixelsBecomeTheColourKey) {
    const Raster source = Make(9, 5, 2, true);
    const std::string name = Unique("key");
    ASSERT_EQ(Encode(name, {"--color-key", Input("key.pam", Pam(source))}), 0);
    Image image;
    ASSERT_TRUE(image.Load(("\\" + name + ".bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(image.color_keyed, 1);
    Fill(0x1234);
    image.Draw();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint8_t* p = source.At(x, y);
            ASSERT_EQ(At(x, y), p[3] < 128 ? 0x1234 : MakeRgb565(p[0], p[1], p[2])) << x << "," << y;
        }
}

// With --alpha, the picture is drawn at (10, 10) over a fixed background. Alpha 255 gives the
// colour, 0 leaves the background, and any other value gives the source premultiplied by a/255 and
// packed to RGB565, with each unpacked channel raised by the background times (255 - a)/256. For
// example, with a = 128 and background red 200: 200 * 127 / 256 = 99 is added to the premultiplied
// red.
TEST_F(BbpEncodeTest, AlphaRunsBlendOverTheBackgroundAsTheSourceSays) {
    // Wide enough that skips run over row ends.
    const Raster source = Make(16, 6, 3, true);
    const std::string name = Unique("alpha");
    ASSERT_EQ(Encode(name, {"--alpha", Input("a.png", EncodePng(source, 4))}), 0);
    Image image;
    ASSERT_TRUE(image.Load(("\\" + name + ".bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(image.has_alpha, 1);
    EXPECT_EQ(image.frame_height, 6);
    const uint16_t background = MakeRgb565(200, 100, 40);
    Fill(background);
    image.SetPosition(10, 10);
    image.Draw();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = source.At(x, y);
            const int a = p[3];
            uint16_t expected = background;
            if (a == 255) {
                expected = MakeRgb565(p[0], p[1], p[2]);
            } else if (a > 0) {
                const uint16_t pre = MakeRgb565(p[0] * a / 255, p[1] * a / 255, p[2] * a / 255);
                const int rest = 255 - a;
                // Each channel sum is cut to a byte before it is packed again.
                expected = MakeRgb565((((pre >> 8) & 0xF8) + 200 * rest / 256) & 0xFF,
                                      (((pre >> 3) & 0xFC) + 100 * rest / 256) & 0xFF,
                                      (((pre & 0x1F) << 3) + 40 * rest / 256) & 0xFF);
            }
            ASSERT_EQ(At(10 + x, 10 + y), expected) << x << "," << y;
        }
}

// Sixteen inputs read as 8 directions of 2 frames, held direction first, so frame 11 is direction
// 5, frame 1. Blue is set to i * 16 + x, which gives every input its own blues and far more
// colours than fit in 256. The drawn colours therefore only have to come near the source.
TEST_F(BbpEncodeTest, EightDirectionsAndManyColours) {
    // 16 inputs, 8 directions of 2 frames, with far more than 256 colours between them.
    std::vector<std::string> args = {"--eight-directions", "--color-key"};
    std::vector<Raster> sources;
    for (int i = 0; i < 16; ++i) {
        Raster r = Make(12, 10, 100 + i, false);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) r.At(x, y)[2] = static_cast<uint8_t>(i * 16 + x);
        sources.push_back(r);
        args.push_back(Input("d" + std::to_string(i) + ".ppm", Ppm(r)));
    }
    const std::string name = Unique("dirs");
    ASSERT_EQ(Encode(name, args), 0);
    Image image;
    ASSERT_TRUE(image.Load(("\\" + name + ".bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(image.frame_count, 2);
    EXPECT_EQ(image.frames_held, 16);
    EXPECT_EQ(image.frame_height, 10);
    // Direction 5, frame 1: close to its source, and never the key.
    Fill(0);
    image.SetFrame(11);
    image.Draw();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint8_t* p = sources[11].At(x, y);
            const uint16_t got = At(x, y);
            EXPECT_NE(got, COLOR_KEY);
            // The differences are taken on both sides at RGB565 precision, scaled back to 8 bits.
            const int dr = ((got >> 8) & 0xF8) - (p[0] & 0xF8), dg = ((got >> 3) & 0xFC) - (p[1] & 0xFC),
                      db = ((got & 0x1F) << 3) - (p[2] & 0xF8);
            // The squared distance must stay under 48 squared.
            EXPECT_LT(dr * dr + dg * dg + db * db, 48 * 48);
        }
}

// Exit status 1 is for requests whose inputs cannot be encoded (sizes that differ, a count that is
// not a multiple of 8, a width of 4 that does not split into 3 frames, a missing file). Status 2
// is for arguments the command refuses outright.
TEST_F(BbpEncodeTest, BadRequestsAreRefused) {
    const std::string small = Input("s.ppm", Ppm(Make(4, 4, 5, false)));
    const std::string large = Input("l.ppm", Ppm(Make(5, 4, 5, false)));
    EXPECT_EQ(Encode("x", {small, large}), 1);                       // sizes differ
    EXPECT_EQ(Encode("x", {"--eight-directions", small, small}), 1); // not a multiple of 8
    EXPECT_EQ(Encode("x", {"--frames", "3", small}), 1);             // 4 does not split in 3
    EXPECT_EQ(Encode("x", {folder_ + "/in/none.png"}), 1);
    EXPECT_EQ(Encode("x", {"--loop", "3", small}), 2);
    EXPECT_EQ(Encode("x", {"--states", "1,2", small}), 2);
    EXPECT_EQ(Encode("x", {"--bogus", small}), 2);
}

} // namespace
