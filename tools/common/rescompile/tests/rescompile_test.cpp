// The resource compiler's readers: BMP pictures round trip and damaged ones are refused with a reason;
// scripts give what they say, and every fault is reported at its line instead of reaching the tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/graphics/resource_table.h"
#include "platform/menus/accelerators.h"
#include "tests/temp_folder.h"
#include "tools/common/rescompile/resource_script.h"
#include "tools/common/rescompile/table_writer.h"

namespace {

// Builds a width by height picture whose indices cycle 0, 1, 2, so every palette colour is used;
// magenta sits at index 0, which the table writer later reports as the transparent index.
IndexedImage Sample(int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = {0xFF00FF, 0x123456, 0xABCDEF};
    for (int i = 0; i < width * height; ++i) image.indices.push_back(static_cast<uint8_t>(i % 3));
    return image;
}

// BMP rows are padded to a multiple of four bytes, so at one byte per pixel the widths 1, 3 and 5
// need 3, 1 and 3 padding bytes, while 4 and 24 need none.
TEST(RescompileBmpTest, PicturesRoundTripWithTheirRowPadding) {
    for (int width : {1, 3, 4, 5, 24}) {
        const IndexedImage image = Sample(width, 3);
        IndexedImage back;
        std::string error;
        ASSERT_TRUE(DecodeBmp(EncodeBmp(image), &back, &error)) << error;
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.palette, image.palette);
        EXPECT_EQ(back.indices, image.indices);
    }
}

// Each case breaks one copy of a good 5 by 3 file, by changing one byte or cutting it short. The
// decoder must refuse it with exactly the listed reason.
TEST(RescompileBmpTest, DamagedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = EncodeBmp(Sample(5, 3));
    struct Case {
        const char* what;
        size_t at; // byte to change (or the length to cut to when cut is set)
        uint8_t value;
        bool cut;
        const char* reason;
    };
    // The pixel index case writes 9 near the end of the pixel data, well past the three palette
    // colours.
    const Case cases[] = {
        {"magic", 0, 'X', false, "not a BMP file"},
        {"bits", 28, 24, false, "only 8-bit pictures are taken"},
        {"compression", 30, 1, false, "compressed pictures are not taken"},
        {"width", 21, 0x80, false, "bad picture size"},
        {"colours", 47, 1, false, "too many palette colours"},
        {"pixel offset", 11, 0x7F, false, "pixels past the end"},
        {"pixel index", good.size() - 4, 9, false, "pixel outside the palette"},
        {"short file", 60, 0, true, "palette past the end"},
        {"rows cut", good.size() - 2, 0, true, "pixels past the end"},
        {"header cut", 20, 0, true, "not a BMP file"},
    };
    // Every case starts from a fresh copy of the good bytes, so faults never add up across cases.
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.cut)
            bad.resize(c.at);
        else
            bad[c.at] = c.value;
        IndexedImage image;
        std::string error;
        EXPECT_FALSE(DecodeBmp(bad, &image, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        // A refused file must leave the out image with width 0, not a half-filled picture.
        EXPECT_EQ(image.width, 0) << c.what;
    }
}

class RescompileTest : public ::testing::Test {
protected:
    // Writes a real 4 by 2 picture and a text file that starts like a BMP but is not one. The
    // scripts below name both by paths relative to this folder.
    void SetUp() override {
        folder_ = MakeTempFolder("rescompile-test");
        ASSERT_FALSE(folder_.empty());
        const std::vector<uint8_t> bmp = EncodeBmp(Sample(4, 2));
        std::ofstream(folder_ + "/p.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
        std::ofstream(folder_ + "/bad.bmp") << "BMnot really";
    }
    void TearDown() override { ASSERT_TRUE(RemoveTempFolder(folder_)); }
    std::string folder_;
};

// One script holding every statement kind, with quotes, escapes, comments and a non-ASCII
// character.
TEST_F(RescompileTest, EveryKindReadsAsWritten) {
    // The two bytes spliced in are é in UTF-8. The reader must turn them into one wide character,
    // as the check on the second string expects.
    const std::string text = std::string(R"(# comment
STRINGTABLE
    1 "Title \"quoted\"\n"   # trailing comment
    40036 "Caf)") + "\xc3\xa9" +
                             R"("
END
ICON 101 "p.bmp"
BITMAP 123 "p.bmp"
MENU 102
    POPUP "Game"
        ITEM 40012 "New"
        SEPARATOR
        POPUP "Deeper"
            ITEM 40019 "1"
        END
    END
    ITEM 40003 "About"
END
DATA 102 102 1 65534 40034 4 24 40036 0 0 END
ACCELERATORS 3 CTRL "a" 40003 CTRL SHIFT 81 1 END
DIALOG 103 141 85 "About" FONT 8 "System"
    ICON 101 11 17 20 20
    LTEXT "Version" -1 42 7 94 8
    DEFPUSHBUTTON "OK" 1 40 60 30 12
END
)";
    ResourceScript s;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(text, folder_, &s, &error)) << error;
    ASSERT_EQ(s.strings.size(), 2u);
    EXPECT_EQ(s.strings[0].second, L"Title \"quoted\"\n");
    EXPECT_EQ(s.strings[1].second, L"Caf\u00e9");
    ASSERT_EQ(s.pictures.size(), 2u);
    EXPECT_EQ(s.pictures[0].kind, RES_ICON);
    EXPECT_EQ(s.pictures[1].image.indices, Sample(4, 2).indices);
    ASSERT_EQ(s.menus.size(), 1u);
    const std::vector<ScriptMenuEntry>& m = s.menus[0].entries;
    // Each POPUP, ITEM and SEPARATOR gives one entry, and END gives none. That makes six: Game,
    // New, separator, Deeper, 1, About. Depth counts enclosing popups, so "1" is at 2 and About at
    // 0.
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[3].kind, MENU_ENTRY_POPUP);
    EXPECT_EQ(m[4].depth, 2);
    EXPECT_EQ(m[5].depth, 0);
    // The first number after DATA is the id. The nine numbers that follow are the words.
    EXPECT_EQ(s.data[0].words, (std::vector<uint16_t>{102, 1, 65534, 40034, 4, 24, 40036, 0, 0}));
    ASSERT_EQ(s.accelerators[0].entries.size(), 2u);
    // A quoted letter key is stored in upper case. A numeric key gets FVIRTKEY added to the CTRL
    // and SHIFT flags.
    EXPECT_EQ(s.accelerators[0].entries[0].key, 'A');
    EXPECT_EQ(s.accelerators[0].entries[1].flags, FVIRTKEY | FCONTROL | FSHIFT);
    ASSERT_EQ(s.dialogs[0].items.size(), 3u);
    EXPECT_EQ(s.dialogs[0].items[0].icon, 101);
    EXPECT_EQ(s.dialogs[0].items[2].kind, DIALOG_DEFPUSHBUTTON);
    // The table lists every resource once, the icon with its transparent colour.
    const std::string table = WriteResourceTable(s, "probe_table", "probe.rc");
    // Two strings, two pictures and one each of menu, data, accelerators and dialog make 8 entry
    // lines, and the table's count is those lines.
    EXPECT_NE(table.find("const ResourceTable probe_table = {ENTRIES, 8};"), std::string::npos);
    // The icon's palette has 3 colours, and magenta at index 0 makes 0 its transparent index.
    EXPECT_NE(table.find("PALETTE, 3, ICON_101_PIXELS, 0}"), std::string::npos);
    // é becomes \x00E9, then the literal is closed and reopened. That way no following character
    // can be read as another hex digit, and the text ends with an empty L"".
    EXPECT_NE(table.find("L\"Caf\\x00E9\" L\"\""), std::string::npos);
}

// Each script must fail with a message containing the listed text. Line numbers count from 1 at
// the start of the text.
TEST_F(RescompileTest, FaultsAreReportedAtTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"STRINGTABLE\n 1 \"a\"\n 1 \"b\"\nEND", "line 3: id 1 used twice"},
        {"STRINGTABLE\n 1 \"open", "line 2: unterminated text"},
        {"STRINGTABLE 70000 \"a\" END", "line 1: a number out of range"},
        {"STRINGTABLE 1 \"a\"", "line 1: END expected"},
        {"\nBITMAP 1 \"missing.bmp\"", "cannot read"},
        {"BITMAP 1 \"bad.bmp\"", "bad.bmp: "},
        {"MENU 1 POPUP \"a\" POPUP \"b\" POPUP \"c\" POPUP \"d\" POPUP \"e\" POPUP \"f\" POPUP \"g\" POPUP "
         "\"h\" "
         "POPUP \"i\" END END END END END END END END END END",
         "menus nested too deep"},
        {"MENU 1 ITEM \"x\" END", "line 1: a number expected"},
        {"DATA 1 1 2 -3 END", "line 1: a 16-bit word out of range"},
        {"ACCELERATORS 1 CTRL \"ab\" 5 END",
         "line 1: a key (one letter or digit in quotes, or a key number) expected"},
        {"DIALOG 1 10 10 \"c\" 8 \"System\" END", "line 1: FONT expected"},
        {"DIALOG 1 10 10 \"c\" FONT 8 \"s\"\n BUTTON \"x\" 1 0 0 1 1\nEND",
         "line 2: a dialog item or END expected"},
        {"WINDOW 1", "line 1: unknown statement WINDOW"},
        {"STRINGTABLE 1 \"a\" END $", "line 1: unexpected character '$'"},
    };
    for (const auto& c : cases) {
        ResourceScript s;
        std::string error;
        EXPECT_FALSE(ParseResourceScript(c.text, folder_, &s, &error)) << c.text;
        // Matching with find lets the message carry more text around the expected part, such as a
        // file name or line prefix.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}

// Parses the real script from the source tree, so its pictures must exist beside it.
TEST(RescompileShippedScriptTest, CeravikResourcesHoldWhatTheProgramLoads) {
    const std::string folder = std::string(SOURCE_ROOT) + "/resources/ceravik";
    std::ifstream in(folder + "/ceravik.rc");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ResourceScript s;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(text, folder, &s, &error)) << error;
    int tiles = 0;
    // The bitmaps counted are those with ids in 123 to 164, a range that spans exactly 42 ids.
    for (const ScriptPicture& p : s.pictures) tiles += p.kind == RES_BITMAP && p.id >= 123 && p.id <= 164;
    EXPECT_EQ(tiles, 42);
    ASSERT_EQ(s.data.size(), 1u);
    EXPECT_EQ(s.data[0].words.size(), 2u + 7 * 4);
}

} // namespace
