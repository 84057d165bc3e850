// Palette entries are written as 8-bit channels that the game's RGB565 packing turns back into exactly
// the chosen colour.
#include "tools/tessarin/tga_write/tga_writer.h"

#include <cstdio>

#include "game/runtime/screen.h"
#include "game/runtime/tga.h"
#include "tools/common/asset_input/command_line.h"
#include "tools/common/asset_input/palette.h"

namespace {

const char USAGE[] =
    "usage: tga-write [--colour] IN OUT.tga\n"
    "  Writes an 8-bit colour-mapped TGA from a PNG, PGM/PPM or PAM picture. A grey picture keeps its grey\n"
    "  levels as indices (for height and occupancy maps) unless --colour asks for a colour palette.\n";

// Appends one 24-bit colour-map entry in blue, green, red order, the byte order of TGA map
// entries. Each channel is ORed with itself shifted right by 5 (6 for the 6-bit green) so its top
// bits repeat into the low bits: if Blue8(c) gave 0xF8, the byte written would be 0xF8 | 0x07 =
// 0xFF.
void Entry(std::vector<uint8_t>& out, uint16_t c) {
    out.push_back(static_cast<uint8_t>(Blue8(c) | Blue8(c) >> 5));
    out.push_back(static_cast<uint8_t>(Green8(c) | Green8(c) >> 6));
    out.push_back(static_cast<uint8_t>(Red8(c) | Red8(c) >> 5));
}

} // namespace

// On a size or grey-mode failure, only error is set and false is returned; out and report are left
// as they were. On success out holds the whole file: header, 256 map entries, then one index byte
// per pixel.
bool EncodeTga(const Raster& raster, TgaIndex map, std::vector<uint8_t>* out, TgaReport* report,
               std::string* error) {
    const bool grey_index = map == TgaIndex::GREY_LEVEL;
    // The header keeps width and height in two little-endian bytes each, so 65535 is the largest
    // size it can record.
    if (raster.width < 1 || raster.height < 1 || raster.width > 0xFFFF || raster.height > 0xFFFF) {
        *error = "picture size out of range";
        return false;
    }
    // Grey indices come from the first byte of each pixel, so a colour picture cannot be written
    // this way.
    if (grey_index && !raster.grey) {
        *error = "grey indices need a grey picture";
        return false;
    }
    // 1. Header: colour-mapped, 256 entries of 24 bits, 8-bit pixels, origin at the lower left.
    out->assign(TGA_HEADER_SIZE, 0);
    (*out)[1] = 1;
    (*out)[2] = 1;
    (*out)[6] = 1;
    (*out)[7] = 24;
    (*out)[12] = static_cast<uint8_t>(raster.width);
    (*out)[13] = static_cast<uint8_t>(raster.width >> 8);
    (*out)[14] = static_cast<uint8_t>(raster.height);
    (*out)[15] = static_cast<uint8_t>(raster.height >> 8);
    (*out)[16] = 8;
    // 2. Colour map and an index for every pixel.
    std::vector<uint8_t> index(static_cast<size_t>(raster.width) * raster.height);
    // Identity map: entry g is the grey (g, g, g).
    if (grey_index) {
        for (int g = 0; g < 256; ++g)
            out->insert(out->end(),
                        {static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)});
        // Takes the first of each pixel's four RGBA bytes as its index.
        for (size_t i = 0; i < index.size(); ++i) index[i] = raster.rgba[i * 4];
        // Reports all 256 entries, whatever levels the picture uses.
        report->colours = 256;
        report->exact = true;
    } else {
        // Pixels are reduced to RGB565 first, so colours that differ only in the dropped low bits
        // share one map entry.
        std::vector<uint16_t> colours(index.size());
        for (size_t i = 0; i < index.size(); ++i)
            colours[i] = MakeRgb565(raster.rgba[i * 4], raster.rgba[i * 4 + 1], raster.rgba[i * 4 + 2]);
        const Palette palette = ChoosePalette(colours, NO_RESERVED_COLOUR);
        // The header always declares 256 entries, so slots the palette leaves unused are written
        // as 0.
        for (int i = 0; i < 256; ++i)
            Entry(*out, i < static_cast<int>(palette.colours.size()) ? palette.colours[i] : 0);
        // Each pixel's index is looked up by its RGB565 value.
        for (size_t i = 0; i < index.size(); ++i) index[i] = palette.index_of.at(colours[i]);
        report->colours = static_cast<int>(palette.index_of.size());
        report->exact = palette.exact;
    }
    // 3. Rows from the bottom up.
    for (int y = raster.height - 1; y >= 0; --y) {
        // Row y starts at y * width in the top-down index array; the long cast keeps 65535 * 65535
        // from overflowing int.
        const auto row = index.begin() + static_cast<long>(y) * raster.width;
        out->insert(out->end(), row, row + raster.width);
    }
    return true;
}

// Exit status: 2 for bad arguments, 1 when reading, encoding or writing fails, 0 on success.
int TgaWriteMain(int argc, char** argv) {
    bool colour = false;
    PathArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--colour")
            colour = true;
        else
            arguments.Take(a);
    }
    if (!arguments.Complete(2, USAGE)) return 2;
    const std::vector<std::string>& paths = arguments.paths();
    Raster raster;
    std::string error;
    std::vector<uint8_t> bytes;
    TgaReport report;
    // Grey pictures get grey-level indices unless --colour is given; colour pictures always get a
    // palette, so EncodeTga's grey check cannot fail from here.
    if (!ReadRaster(paths[0], &raster, &error) ||
        !EncodeTga(raster, raster.grey && !colour ? TgaIndex::GREY_LEVEL : TgaIndex::PALETTE, &bytes, &report,
                   &error)) {
        std::fprintf(stderr, "tga-write: %s\n", error.c_str());
        return 1;
    }
    if (!WriteWholeFile(paths[1], bytes)) {
        std::fprintf(stderr, "tga-write: cannot write %s\n", paths[1].c_str());
        return 1;
    }
    // The note is added when the palette could not hold every colour exactly.
    std::printf("%s: %dx%d, %d colours%s\n", paths[1].c_str(), raster.width, raster.height, report.colours,
                report.exact ? "" : " (palette reduced to 256)");
    return 0;
}
