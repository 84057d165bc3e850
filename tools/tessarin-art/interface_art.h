// The pictures around the map: type icons, the fog tiles, the interface panel and its buttons, the menus,
// the briefing and the cutscene pictures. Each picture is its frames and the encoder options, under the
// game's name for it (a path below the program folder, forward slashes).
#pragma once

#include <string>
#include <vector>

#include "tools/bbp-encode/picture_encoder.h"
#include "tools/tessarin-art/canvas.h"

struct PictureSource {
    std::string path; // e.g. "main/interface/fow0.bbp"
    std::vector<Raster> frames;
    PictureOptions options;
};

constexpr int ICON_SIZE = 20;
constexpr int FOG_TILES = 16;

// One icon per type the player handles; `name` is the lower-case list name.
std::vector<PictureSource> IconPictures();
std::vector<PictureSource> FogPictures();
std::vector<PictureSource> PanelPictures();
std::vector<PictureSource> MenuPictures();
std::vector<PictureSource> CutscenePictures();

// The fog alpha (0-1) of tile `frame` at a point of the 16x16 tile, for the black fog (`black`) or the
// shroud; 1 is full fog. Frame 0 is full; the others clear toward the sides whose neighbours are seen.
double FogCover(int frame, double x, double y);
