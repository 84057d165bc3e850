// The pictures of the Othello program, drawn from geometry: the 42 board tiles (the green squares with
// shaded discs, the last-move dot and the legal-move cross, and the wooden frame with its letters and
// digits cut from one drawing of the whole frame, so the grain runs on from tile to tile), the program's
// icon, and the common controls' strip of 14 standard small images the menu bar takes its buttons from.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/common/rescompile/bmp_file.h"

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
};

constexpr int TILE_COUNT = 42;

// Tile k (1-42) in true colour, at the size the board drawing expects of it.
RgbPicture DrawTile(int k);
// 32x32; the pixels outside the icon are magenta (0xFF00FF), which the layer takes as transparent.
RgbPicture DrawIcon32();
// An 8-bit picture of the 16-bit colours the handheld shows (the program's screen is RGB565): the
// picture's own colours when they are few enough, else a median cut (tools/common/asset_input). Keyed
// pictures keep magenta as their transparent colour, and nothing else turns into it.
enum class PaletteKey { NONE, MAGENTA };
IndexedImage ToPalettePicture(const RgbPicture& picture, PaletteKey key_colour);
// 14 images of 16x16 side by side on magenta: cut, copy, paste, undo, redo, delete, new, open, save,
// print preview, properties, help, find, replace.
IndexedImage DrawStandardImages();
