// Pictures: header geometry, the shared cache and private copies, sound ownership on release, refusal of
// damaged files, animation, and drawing (clip edges, colour key, opacity, alpha runs) checked pixel by pixel
// against the back buffer.
#include "game/runtime/image.h"
#include "game/runtime/picture_format.h"
#include "game/runtime/screen.h"
#include "game/runtime/tests/runtime_fixture.h"

namespace {

struct FrameBytes {
    std::vector<uint8_t> indices;
    std::vector<uint8_t> alpha; // as stored in the file (not inverted); empty without alpha
};

std::vector<uint8_t> Picture(const PictureHeader& header, const std::vector<FrameBytes>& frames) {
    std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
    WritePictureHeader(header, out.data());
    for (const FrameBytes& f : frames) {
        const uint32_t n = static_cast<uint32_t>(f.indices.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
        out.insert(out.end(), f.indices.begin(), f.indices.end());
        out.insert(out.end(), f.alpha.begin(), f.alpha.end());
    }
    return out;
}

PictureHeader Header(int strip_width, int height, int frames) {
    PictureHeader h = {};
    h.strip_width = static_cast<uint16_t>(strip_width);
    h.height = static_cast<uint16_t>(height);
    h.frame_count = static_cast<uint8_t>(frames);
    h.loop_first = 1;
    h.loop_last = static_cast<uint8_t>(frames);
    for (int i = 0; i < 256; ++i) h.palette[i] = static_cast<uint16_t>(i * 0x0101 + 1);
    return h;
}

// A 4x3 paletted picture with indices 1..12.
std::vector<uint8_t> Paletted4x3() {
    FrameBytes f;
    for (int i = 1; i <= 12; ++i) f.indices.push_back(static_cast<uint8_t>(i));
    return Picture(Header(4, 3, 1), {f});
}

class ImageTest : public ScreenRuntimeTest {
protected:
    // A unique name per test, so the run-wide cache does not carry pictures between tests.
    std::string Name(const std::string& base) const {
        return "\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               base;
    }
    std::unique_ptr<Screen> screen_;
};

TEST_F(ImageTest, HeaderGeometryFollowsTheFlags) {
    PictureHeader h = Header(96, 64, 3);
    h.alpha = 1;
    FrameBytes end{{INDEX_END}, {0}};
    WriteFile(Name("a.bbp"), Picture(h, {end, end, end}));
    Image a;
    ASSERT_TRUE(a.Load(Name("a.bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(a.frame_width, 32);
    EXPECT_EQ(a.frame_height, 32);
    EXPECT_EQ(a.frames_held, 3);
    h.eight_directions = 1;
    WriteFile(Name("b.bbp"), Picture(h, std::vector<FrameBytes>(24, end)));
    Image b;
    ASSERT_TRUE(b.Load(Name("b.bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(b.frame_height, 4);
    EXPECT_EQ(b.frames_held, 24);
    EXPECT_EQ(b.eight_directions, 1);
    // Frame numbers counted from 1 in the file; 0 becomes 255.
    EXPECT_EQ(b.file_loop_first, 0);
    EXPECT_EQ(b.loop_last, 2);
    EXPECT_EQ(b.state_frames[0], 255);
}

TEST_F(ImageTest, SharedLoadsDecodeOnceAndOutliveEachOther) {
    WriteFile(Name("p.bbp"), Paletted4x3());
    std::unique_ptr<Image> first(new Image);
    ASSERT_TRUE(first->Load(Name("p.bbp").c_str(), ImageCopy::SHARED));
    // The file can go: the second load comes from the cache.
    std::remove(HostPath(Name("p.bbp")).c_str());
    Image second;
    ASSERT_TRUE(second.Load(Name("p.bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(second.palette, first->palette);
    EXPECT_EQ(second.frames, first->frames);
    EXPECT_EQ(first->owns_data, 0);
    first.reset();
    second.Draw();
    EXPECT_EQ(At(3, 2), 12 * 0x0101 + 1);
    // An image that was showing a later frame starts the cached picture at its first, as a decoded one.
    second.SetFrame(2);
    second.tick_count = 5;
    ASSERT_TRUE(second.Load(Name("p.bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(second.GetFrame(), 0);
    EXPECT_EQ(second.tick_count, 0);
    // A private load of a cached name takes the shared copy.
    Image third;
    ASSERT_TRUE(third.Load(Name("p.bbp").c_str(), ImageCopy::PRIVATE));
    EXPECT_EQ(third.frames, second.frames);
    EXPECT_EQ(third.owns_data, 0);
}

TEST_F(ImageTest, PrivateLoadsOwnExactlyWhatTheyDecoded) {
    PictureHeader h = Header(8, 4, 2);
    h.eight_directions = 1;
    h.alpha = 1;
    WriteFile(Name("p.bbp"), Picture(h, std::vector<FrameBytes>(16, FrameBytes{{1, INDEX_END}, {255, 0}})));
    Image image;
    ASSERT_TRUE(image.Load(Name("p.bbp").c_str(), ImageCopy::PRIVATE));
    EXPECT_EQ(image.owns_data, 1);
    EXPECT_EQ(image.frames_held, 16);
    EXPECT_EQ(image.frames[0].alpha[0], 0); // stored inverted
    EXPECT_EQ(image.frames[0].alpha[1], 255);
    // The game may change the frame count; the release still frees the 16 frames decoded (ASan checks).
    image.SetFrameCount(1);
    image.Release();
    EXPECT_EQ(image.owns_data, 0);
    EXPECT_EQ(image.frames, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    image.Release();
    // Private pictures are not cached: a second load decodes again.
    Image again;
    ASSERT_TRUE(again.Load(Name("p.bbp").c_str(), ImageCopy::PRIVATE));
    EXPECT_EQ(again.owns_data, 1);
}

TEST_F(ImageTest, DamagedPicturesLeaveAnEmptyImage) {
    FrameBytes short_frame{{1, 2, 3}, {}};
    PictureHeader alpha = Header(2, 4, 1);
    alpha.alpha = 1;
    std::vector<uint8_t> past_end = Paletted4x3();
    past_end[PICTURE_HEADER_SIZE] = 200;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only in part", std::vector<uint8_t>(100, 0)},
        {"no frames", Picture(Header(4, 3, 0), {})},
        {"frame missing", Picture(Header(8, 3, 2), {FrameBytes{std::vector<uint8_t>(12, 1), {}}})},
        {"frame shorter than its pixels", Picture(Header(4, 3, 1), {short_frame})},
        {"frame length past the end", past_end},
        {"alpha plane cut",
         [&] {
             std::vector<uint8_t> b = Picture(alpha, {FrameBytes{{1, 2, INDEX_END}, {255, 255, 0}}});
             b.pop_back();
             return b;
         }()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Name(std::to_string(n++));
        WriteFile(name, c.bytes);
        Image image;
        EXPECT_FALSE(image.Load(name.c_str(), ImageCopy::SHARED));
        EXPECT_EQ(image.FrameAt(0), nullptr);
        image.Draw();
        EXPECT_EQ(Changed(0), 0);
        // Nothing was cached.
        EXPECT_FALSE(image.Load(name.c_str(), ImageCopy::SHARED));
    }
}

TEST_F(ImageTest, AnimationCyclesThroughTheLoopRange) {
    Image image;
    image.frame_count = 4;
    image.ticks_per_frame = 3;
    image.SetLoopRange(1, 2);
    const int expected[] = {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2};
    for (int call = 0; call < 12; ++call) {
        image.Animate();
        EXPECT_EQ(image.GetFrame(), expected[call]) << "call " << call + 1;
    }
    // A loop range past the frames (file value 0 became 255) parks on a frame that does not exist.
    image.SetLoopRange(255, 255);
    image.Animate();
    EXPECT_EQ(image.GetFrame(), 255);
}

TEST_F(ImageTest, PalettedDrawingClipsInclusiveLeftTopExclusiveRightBottom) {
    WriteFile(Name("p.bbp"), Paletted4x3());
    Image image;
    ASSERT_TRUE(image.Load(Name("p.bbp").c_str(), ImageCopy::SHARED));
    image.SetPosition(10, 20);
    image.SetClip(11, 21, 2, 1);
    image.Draw();
    EXPECT_EQ(Changed(0), 2);
    EXPECT_EQ(At(11, 21), 6 * 0x0101 + 1);
    EXPECT_EQ(At(12, 21), 7 * 0x0101 + 1);
    // Off the edges of the back buffer nothing is written, whatever the clip.
    Fill(0);
    image.SetClip(-100, -100, 1000, 1000);
    image.SetPosition(-2, 318);
    image.Draw();
    EXPECT_EQ(Changed(0), 4);
    EXPECT_EQ(At(0, 318), 3 * 0x0101 + 1);
    EXPECT_EQ(At(1, 319), 8 * 0x0101 + 1);
    // A frame index the image does not hold draws nothing.
    Fill(0);
    image.SetPosition(0, 0);
    image.SetFrame(1);
    image.Draw();
    EXPECT_EQ(Changed(0), 0);
}

TEST_F(ImageTest, ColourKeyAndOpacity) {
    PictureHeader h = Header(2, 1, 1);
    h.palette[1] = COLOR_KEY;
    h.palette[2] = 0xFFFF;
    h.color_key = 1;
    WriteFile(Name("k.bbp"), Picture(h, {FrameBytes{{1, 2}, {}}}));
    Image image;
    ASSERT_TRUE(image.Load(Name("k.bbp").c_str(), ImageCopy::SHARED));
    Fill(0x1234);
    image.Draw();
    EXPECT_EQ(At(0, 0), 0x1234);
    EXPECT_EQ(At(1, 0), 0xFFFF);
    image.SetOpacity(150);
    EXPECT_EQ(image.opacity, 100);
    image.SetOpacity(-5);
    EXPECT_EQ(image.opacity, 0);
    Fill(0x1234);
    image.Draw();
    EXPECT_EQ(Changed(0x1234), 0);
    // At 50 the level is 127: each channel moves by floor((s - d) * 127 / 256), rounding down also when
    // the source is darker.
    image.SetOpacity(50);
    Fill(0);
    image.Draw();
    EXPECT_EQ(At(1, 0), MakeRgb565(248 * 127 / 256, 252 * 127 / 256, 248 * 127 / 256));
    h.palette[2] = 0;
    WriteFile(Name("black.bbp"), Picture(h, {FrameBytes{{2, 2}, {}}}));
    Image black;
    ASSERT_TRUE(black.Load(Name("black.bbp").c_str(), ImageCopy::SHARED));
    black.SetOpacity(20);
    Fill(0xFFFF);
    black.Draw();
    // Level 50: 248 + floor(-248 * 50 / 256) = 248 - 49.
    EXPECT_EQ(At(0, 0), MakeRgb565(199, 252 - 50, 199));
}

TEST_F(ImageTest, RawPixelsWinOverFramesAndIgnoreOpacity) {
    WriteFile(Name("p.bbp"), Paletted4x3());
    Image image;
    ASSERT_TRUE(image.Load(Name("p.bbp").c_str(), ImageCopy::SHARED));
    uint16_t* raw = new uint16_t[6]{1, 2, COLOR_KEY, 4, 5, 6};
    image.AttachPixels(raw);
    image.SetSize(3, 2);
    image.SetColorKey(ColorKey::ON);
    image.SetOpacity(10);
    Fill(0x0F0F);
    image.Draw();
    EXPECT_EQ(At(0, 0), 1);
    EXPECT_EQ(At(2, 0), 0x0F0F);
    EXPECT_EQ(At(2, 1), 6);
    EXPECT_EQ(At(3, 0), 0x0F0F);
    // Attaching the same pixels again keeps them; another picture replaces (and frees) them.
    image.AttachPixels(raw);
    EXPECT_EQ(image.GetPixels(), raw);
    image.AttachPixels(new uint16_t[6]());
}

TEST_F(ImageTest, AlphaRunsSkipBlendAndStayStrictlyInsideTheClip) {
    // A 3x3 frame: opaque index 1, skip 1, translucent index 2 (alpha 127, stored 128), skip wrapping to
    // the next row's end, opaque index 3, then the end pair.
    PictureHeader h = Header(3, 6, 1);
    h.alpha = 1;
    h.palette[1] = 0x1111;
    h.palette[2] = 0x0841; // 8, 8, 8 on the 8-bit scales
    h.palette[3] = 0x3333;
    const FrameBytes frame{{1, 1, 2, 2, 3, INDEX_END, 7}, {255, 0, 127, 0, 255, 0, 255}};
    WriteFile(Name("a.bbp"), Picture(h, {frame}));
    Image image;
    ASSERT_TRUE(image.Load(Name("a.bbp").c_str(), ImageCopy::SHARED));
    EXPECT_EQ(image.frame_height, 3);
    // With the clip at the origin, column 0 and row 0 are never drawn.
    Fill(0xFFFF);
    image.Draw();
    // (0,0) and (2,0) lie on row 0; only index 3 at (2,1) is drawn.
    EXPECT_EQ(Changed(0xFFFF), 1);
    EXPECT_EQ(At(2, 1), 0x3333);
    Fill(0xFFFF);
    image.SetPosition(5, 5);
    image.Draw();
    EXPECT_EQ(At(5, 5), 0x1111);
    EXPECT_EQ(At(6, 5), 0xFFFF);
    // Translucent over white: 8 + floor(248 * 128 / 256) = 132 red and blue, 8 + 126 green.
    EXPECT_EQ(At(7, 5), MakeRgb565(132, 134, 132));
    EXPECT_EQ(At(7, 6), 0x3333);
    EXPECT_EQ(Changed(0xFFFF), 3);
    // The clip (-1, -1, 241, 221) draws from column 0 and row 0 down to row 219.
    image.SetClip(-1, -1, 241, 221);
    Fill(0xFFFF);
    image.SetPosition(0, 0);
    image.Draw();
    EXPECT_EQ(At(0, 0), 0x1111);
    Fill(0xFFFF);
    image.SetPosition(0, 218);
    image.Draw();
    EXPECT_EQ(At(0, 218), 0x1111);
    EXPECT_EQ(At(2, 219), 0x3333);
    image.SetPosition(0, 219);
    Fill(0xFFFF);
    image.Draw();
    EXPECT_EQ(Changed(0xFFFF), 2); // row 219 only: (0,219) opaque, (2,219) translucent
}

TEST_F(ImageTest, TranslucentSumsWrapPast255) {
    PictureHeader h = Header(1, 2, 1);
    h.alpha = 1;
    h.palette[1] = 0xFFFF; // 248, 252, 248
    WriteFile(Name("w.bbp"), Picture(h, {FrameBytes{{1, INDEX_END}, {127, 0}}}));
    Image image;
    ASSERT_TRUE(image.Load(Name("w.bbp").c_str(), ImageCopy::SHARED));
    image.SetPosition(1, 1);
    Fill(0xFFFF);
    image.Draw();
    EXPECT_EQ(At(1, 1), MakeRgb565((248 + 124) & 0xFF, (252 + 126) & 0xFF, (248 + 124) & 0xFF));
}

TEST_F(ImageTest, ClampTableSaturates) {
    Image image;
    EXPECT_EQ(clamp_table[0], 0);
    EXPECT_EQ(clamp_table[200], 200);
    EXPECT_EQ(clamp_table[255], 255);
    EXPECT_EQ(clamp_table[511], 255);
}

} // namespace
