// Tiles become 8-bit pictures one by one (each keeps its own palette); the icon keeps magenta in its
// palette so the resource compiler marks it transparent.
#include "tools/othello/ceravik_art/art_files.h"

#include <cstdio>

#include "platform/graphics/resource_table.h"
#include "tools/common/rescompile/table_writer.h"
#include "tools/othello/ceravik_art/ceravik_art.h"

std::vector<ArtFile> MakeArtFiles() {
    std::vector<ArtFile> files;
    for (int k = 1; k <= TILE_COUNT; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "resources/ceravik/art/tile%02d.bmp", k);
        files.push_back(ArtFile{name, EncodeBmp(ToPalettePicture(DrawTile(k), PaletteKey::NONE))});
    }
    files.push_back(ArtFile{"resources/ceravik/art/icon.bmp",
                            EncodeBmp(ToPalettePicture(DrawIcon32(), PaletteKey::MAGENTA))});
    ResourceScript images;
    images.pictures.push_back(ScriptPicture{RES_BITMAP, 0, DrawStandardImages()});
    const std::string source = WriteResourceTable(images, "standard_images_table", "make-ceravik-art");
    files.push_back(
        ArtFile{"platform/graphics/standard_images.cpp", std::vector<uint8_t>(source.begin(), source.end())});
    return files;
}
