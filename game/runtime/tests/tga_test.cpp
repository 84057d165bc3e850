// Colour-mapped TGA maps: row order, palette colours, and refusal of files of the wrong kind, size or
// length, read through Screen::LoadTga.
#include "runtime_fixture.h"
#include "screen.h"
#include "tga.h"

namespace {

// An 8-bit colour-mapped TGA of the size, palette entry i = (blue i, green 255 - i, red i / 2) unless
// given, and pixel rows as stored (bottom row first).
std::vector<uint8_t> Tga(int width, int height, const std::vector<uint8_t>& stored_rows,
                         uint8_t descriptor = 0) {
    std::vector<uint8_t> out(TGA_HEADER_SIZE, 0);
    out[1] = 1;
    out[2] = 1;
    out[5] = 0;
    out[6] = 1; // 256 entries
    out[7] = 24;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 8;
    out[17] = descriptor;
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(255 - i));
        out.push_back(static_cast<uint8_t>(i / 2));
    }
    out.insert(out.end(), stored_rows.begin(), stored_rows.end());
    return out;
}

uint16_t Colour(int i) {
    return MakeRgb565(i / 2, 255 - i, i);
}

using TgaTest = ScreenRuntimeTest;

TEST_F(TgaTest, RowsComeBottomUpThroughThePalette) {
    WriteFile("\\m\\texture.tga", Tga(2, 2, {1, 2, 3, 4}));
    uint16_t dest[4] = {};
    ASSERT_TRUE(screen_->LoadTga("\\m\\texture.tga", 2, 2, dest));
    EXPECT_EQ(dest[0], Colour(3));
    EXPECT_EQ(dest[1], Colour(4));
    EXPECT_EQ(dest[2], Colour(1));
    EXPECT_EQ(dest[3], Colour(2));
    // A picture that says its origin is at the top is read top-down.
    WriteFile("\\m\\top.tga", Tga(2, 2, {1, 2, 3, 4}, 0x20));
    ASSERT_TRUE(screen_->LoadTga("\\m\\top.tga", 2, 2, dest));
    EXPECT_EQ(dest[0], Colour(1));
    EXPECT_EQ(dest[3], Colour(4));
}

TEST_F(TgaTest, MagentaInTheColourMapIsTheColourKey) {
    std::vector<uint8_t> file = Tga(1, 1, {7});
    file[TGA_HEADER_SIZE + 21] = 0xFF; // blue
    file[TGA_HEADER_SIZE + 22] = 0x00; // green
    file[TGA_HEADER_SIZE + 23] = 0xFF; // red
    uint16_t dest = 0;
    ASSERT_EQ(DecodeTga(file.data(), file.size(), 1, 1, &dest), TGA_OK);
    EXPECT_EQ(dest, COLOR_KEY);
}

TEST_F(TgaTest, MapsOfTheWrongKindSizeOrLengthAreRefused) {
    const std::vector<uint8_t> good = Tga(3, 2, {1, 2, 3, 4, 5, 6});
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int error;
    } cases[] = {
        {"empty", {}, TGA_SHORT},
        {"one pixel short", std::vector<uint8_t>(good.begin(), good.end() - 1), TGA_SHORT},
        {"colour map cut", std::vector<uint8_t>(good.begin(), good.begin() + 400), TGA_SHORT},
        {"identification field", with(0, 4), TGA_WRONG_KIND},
        {"no colour map", with(1, 0), TGA_WRONG_KIND},
        {"true colour", with(2, 2), TGA_WRONG_KIND},
        {"run-length coded", with(2, 9), TGA_WRONG_KIND},
        {"16-bit map entries", with(7, 16), TGA_WRONG_KIND},
        {"16-bit pixels", with(16, 16), TGA_WRONG_KIND},
        {"other width", with(12, 4), TGA_WRONG_SIZE},
        {"other height", with(14, 1), TGA_WRONG_SIZE},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeTga(c.bytes.data(), c.bytes.size(), 3, 2, nullptr), c.error);
        const std::string name = "\\bad" + std::to_string(n++) + ".tga";
        WriteFile(name, c.bytes);
        uint16_t dest[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(screen_->LoadTga(name.c_str(), 3, 2, dest));
        for (uint16_t p : dest) EXPECT_EQ(p, 0);
    }
}

} // namespace
