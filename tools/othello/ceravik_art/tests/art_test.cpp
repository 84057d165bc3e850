// The art tool's output: drawing everything again gives the checked-in files byte for byte (so the files
// and the tool never drift apart), and the tiles have the sizes and the palettes the board drawing needs.
#include <gtest/gtest.h>

#include "tools/common/rescompile/bmp_file.h"
#include "tools/othello/ceravik_art/art_files.h"
#include "tools/othello/ceravik_art/ceravik_art.h"

namespace {

TEST(ArtTest, CheckedInFilesAreWhatTheToolDraws) {
    const std::string root = SOURCE_ROOT;
    for (const ArtFile& f : MakeArtFiles()) {
        std::vector<uint8_t> checked_in;
        ASSERT_TRUE(ReadFileBytes(root + "/" + f.relative_path, &checked_in)) << f.relative_path;
        EXPECT_TRUE(checked_in == f.bytes) << f.relative_path << " differs: run make-ceravik-art";
    }
}

TEST(ArtTest, TilesHaveTheSizesOfTheirCells) {
    for (int k = 1; k <= TILE_COUNT; ++k) {
        const bool corner = k == 4 || k == 13 || k == 22 || k == 34;
        const bool across = (k >= 5 && k <= 12) || (k >= 23 && k <= 30); // top and bottom edges
        const bool down = (k >= 14 && k <= 21) || k >= 35;               // right and left edges
        const int width = corner || down ? 16 : 24, height = corner || across ? 16 : 24;
        const IndexedImage image = ToPalettePicture(DrawTile(k), PaletteKey::NONE);
        EXPECT_EQ(image.width, width) << k;
        EXPECT_EQ(image.height, height) << k;
        EXPECT_LE(image.palette.size(), 256u) << k;
        for (uint32_t c : image.palette) EXPECT_NE(c, 0xFF00FFu) << k; // nothing reads as transparent
    }
    // The icon is transparent outside its rounded square and opaque in the middle.
    const IndexedImage icon = ToPalettePicture(DrawIcon32(), PaletteKey::MAGENTA);
    EXPECT_EQ(icon.palette[icon.indices[0]], 0xFF00FFu);
    EXPECT_NE(icon.palette[icon.indices[16 * 32 + 16]], 0xFF00FFu);
}

} // namespace
