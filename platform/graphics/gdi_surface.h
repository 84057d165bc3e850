// Inside the layer: the pixel surfaces behind GDI bitmaps and the screen, for the parts of the layer that
// make bitmaps (resources) or draw pictures of their own (icons, menus, dialogs). Not for the programs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/gdi.h"

namespace layer {

struct Surface {
    int width;
    int height;
    std::vector<uint16_t> pixels; // RGB565, rows packed, top row first
};

HBITMAP CreateBitmapOf(const Surface& pixels);
// Draws the picture at (x, y) of the context; pixels equal to transparent (when not -1) are skipped.
void DrawImage(HDC dc, int x, int y, const Surface& image, int transparent);
std::vector<uint16_t> ScreenPixels();
void ResetGdi();

} // namespace layer
