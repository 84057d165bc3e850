// The command reads the whole description first and writes nothing unless it is sound, so a refused
// description never leaves a half-made mission folder behind.
#include "tools/tessarin/tessarin_map/map_tool.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/asset_input/command_line.h"
#include "tools/common/asset_input/png_writer.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/tessarin_map/map_description.h"
#include "tools/tessarin/tessarin_map/map_preview.h"
#include "tools/tessarin/tessarin_map/terrain_maker.h"

namespace {

// Exit status 2 belongs to the command line, and 1 to the description or file I/O.
const char USAGE[] =
    "usage: tessarin-map DESCRIPTION FOLDER [--preview FILE.png]\n"
    "  Writes FOLDER/heightmap.tga (256x256), FOLDER/texture.tga (512x512) and FOLDER/occupancy.tga (64x64)\n"
    "  from a map description; --preview also draws a top-down picture of the result (512x512 PNG).\n"
    "  Exit status: 0 done, 1 a refused description or a file error, 2 a wrong command line.\n";

// This is printed only with --help, after USAGE.
const char FORMAT[] =
    "\n"
    "Description: one statement a line, a key and whole numbers separated by blanks; '#' starts a comment.\n"
    "Positions and sizes are world pixels (the world is 1024x1024, y down); heights are levels, the pixels\n"
    "the game raises the ground by (0-63, water at 0).\n"
    "  size W H               required; the land, W x H from the top-left corner (256-1024, multiples of "
    "16);\n"
    "                         sea outside it\n"
    "  seed N                 required; 0-4294967295\n"
    "  ground L               level of the open land, 2-40 (default 10)\n"
    "  roughness A            undulation of the land, 0-12 levels (default 3)\n"
    "  hill X Y R H           passable hill, radius 16-512, height 1-40\n"
    "  ridge X1 Y1 X2 Y2 R H  passable hill along a line, half width 16-256, height 1-40\n"
    "  lake X Y R             blocked water, radius 16-400\n"
    "  river X1 Y1 X2 Y2 R    blocked water along a line, half width 8-128\n"
    "  rocks X Y R H          blocked rocky outcrop, radius 16-256, height 4-40\n"
    "  cliff X1 Y1 X2 Y2 R H  blocked rock wall along a line, half width 8-128, height 4-40\n"
    "  ford X Y R             crossing: the water inside it is shallow and passable, radius 16-128\n"
    "  base X Y R             spot kept flat, passable and bare for a base, radius 32-200\n"
    "  field X Y R            spot kept flat and passable for mineral fields, radius 16-128\n"
    "Every X, Y is 0-1023; a spot must lie wholly inside the land and wins over water and rock reaching\n"
    "into it. At most 64 features and 32 spots. Outlines of water and rock wobble by up to 10 pixels and\n"
    "lines bend by up to a sixth of their length (at most 32). Any fault refuses the description with its\n"
    "line number.\n";

// The bytes are copied verbatim, including any NULs, and the parser then reports a non-printable
// byte.
bool ReadText(const std::string& path, std::string* text) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

int TessarinMapMain(int argc, char** argv) {
    // 1. The command line.
    PathArguments arguments;
    std::string preview;
    // --help anywhere takes effect at once, with exit 0, before any file is read.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            std::fputs(FORMAT, stdout);
            return 0;
        }
        // "--preview" as the last argument has no value, so it goes to Take like any other word. A
        // repeated --preview keeps the last file.
        if (a == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else
            arguments.Take(a);
    }
    if (!arguments.Complete(2, USAGE)) return 2;
    // paths[0] is the description and paths[1] the folder.
    const std::vector<std::string>& paths = arguments.paths();
    // 2. The description, refused whole at its first fault.
    std::string text, error;
    if (!ReadText(paths[0], &text)) {
        std::fprintf(stderr, "tessarin-map: cannot read %s\n", paths[0].c_str());
        return 1;
    }
    MapDescription description;
    // The error already starts with "line N: ", so the output reads "tessarin-map: PATH: line N:
    // ...".
    if (!ParseMapDescription(text, &description, &error)) {
        std::fprintf(stderr, "tessarin-map: %s: %s\n", paths[0].c_str(), error.c_str());
        return 1;
    }
    // 3. The terrain and its three maps.
    const MapTerrain terrain = MakeTerrain(description);
    MapFiles files;
    if (!EncodeMapFiles(terrain, &files, &error)) {
        std::fprintf(stderr, "tessarin-map: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = paths[1];
    // The result is ignored: an existing folder is fine, and any other failure shows up as a
    // failed write below.
    mkdir(folder.c_str(), 0755);
    // The entries hold references into `files`, which outlives the loop, so no bytes are copied.
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } outputs[] = {{"heightmap.tga", files.heightmap},
                   {"texture.tga", files.texture},
                   {"occupancy.tga", files.occupancy}};
    // Writing stops at the first failure, and files already written stay.
    for (const auto& out : outputs) {
        const std::string path = folder + "/" + out.name;
        if (!WriteWholeFile(path, out.bytes)) {
            std::fprintf(stderr, "tessarin-map: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // 4. The preview.
    if (!preview.empty() && !WriteWholeFile(preview, EncodePng(RenderPreview(description, terrain), 0))) {
        std::fprintf(stderr, "tessarin-map: cannot write %s\n", preview.c_str());
        return 1;
    }
    int blocked = 0;
    // Each entry is 0 or 1 (a cell's blocked flag), so the sum counts blocked cells.
    for (uint8_t b : terrain.blocked) blocked += b;
    std::printf("%s: heightmap, texture (%d colours), occupancy (%d of %d cells blocked)\n", folder.c_str(),
                files.texture_colours, blocked, MAP_OCCUPANCY_CELLS * MAP_OCCUPANCY_CELLS);
    return 0;
}
