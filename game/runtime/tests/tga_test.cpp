// Colour-mapped TGA maps: row order, palette colours, headers that say something else (read at the fixed
// places all the same), and refusal of files too short for their pixels, read through Screen::LoadTga.
#include "game/runtime/screen.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/runtime/tga.h"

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

TEST_F(TgaTest, OnlyTheLengthIsCheckedTheHeaderIsNotRead) {
    const std::vector<uint8_t> good = Tga(3, 2, {1, 2, 3, 4, 5, 6});
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    // 1. Right-sized maps whose other header fields differ load as the bytes at the fixed places say:
    // bottom row first, palette at 18, pixels at 786.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } loaded[] = {
        {"identification field", with(0, 4)}, {"no colour map", with(1, 0)},
        {"true colour", with(2, 2)},          {"run-length coded", with(2, 9)},
        {"16-bit map entries", with(7, 16)},  {"16-bit pixels", with(16, 16)},
        {"other width", with(12, 4)},         {"other height", with(14, 1)},
        {"top-left origin", with(17, 0x20)},
    };
    for (const auto& c : loaded) {
        SCOPED_TRACE(c.what);
        uint16_t dest[6] = {};
        ASSERT_EQ(DecodeTga(c.bytes.data(), c.bytes.size(), 3, 2, dest), TGA_OK);
        EXPECT_EQ(dest[0], Colour(4));
        EXPECT_EQ(dest[5], Colour(3));
        EXPECT_EQ(TgaHeaderAgrees(c.bytes.data(), c.bytes.size(), 3, 2), false);
    }
    EXPECT_TRUE(TgaHeaderAgrees(good.data(), good.size(), 3, 2));
    std::vector<uint8_t> longer = good;
    longer.push_back(9);
    uint16_t dest[6] = {};
    EXPECT_EQ(DecodeTga(longer.data(), longer.size(), 3, 2, dest), TGA_OK);
    EXPECT_EQ(dest[0], Colour(4));
    // 2. Too short for the pixels the caller asks for: refused, the destination black.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + TGA_HEADER_SIZE)},
        {"colour map cut", std::vector<uint8_t>(good.begin(), good.begin() + 400)},
        {"one pixel short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    int n = 0;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeTga(c.bytes.data(), c.bytes.size(), 3, 2, nullptr), TGA_SHORT);
        const std::string name = "\\bad" + std::to_string(n++) + ".tga";
        WriteFile(name, c.bytes);
        uint16_t dest[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(screen_->LoadTga(name.c_str(), 3, 2, dest));
        for (uint16_t p : dest) EXPECT_EQ(p, 0);
    }
    // A larger map than the file holds is refused too: the read never leaves the file.
    EXPECT_EQ(DecodeTga(good.data(), good.size(), 3, 3, nullptr), TGA_SHORT);
    EXPECT_EQ(DecodeTga(good.data(), good.size(), 0, 2, nullptr), TGA_WRONG_SIZE);
}

} // namespace
