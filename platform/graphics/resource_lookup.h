// Inside the layer: finding entries of the installed resource tables, and turning palette pictures into
// pixels. Not for the programs.
#pragma once

#include "platform/graphics/gdi_surface.h"
#include "platform/graphics/resource_table.h"

extern const ResourceTable standard_images_table; // the common controls' pictures (standard_images.cpp)

namespace layer {

// The entry of this kind and number in the program's table (or, for HINST_COMMCTRL, the common controls'),
// or null.
const ResourceEntry* FindResourceEntry(HINSTANCE instance, int kind, int id);
// True when the address is an entry of an installed table (checked without reading it).
bool IsResourceEntry(const ResourceEntry* entry);
Surface PixelsOf(const ResourceBitmap& bitmap);
// An icon resource as 32-bit ARGB pixels (its transparent pixels with alpha 0), rows packed; false when the
// icon is not one of the program's resources.
bool IconPixels(HICON icon, int* width, int* height, std::vector<uint32_t>* argb);
// RGB565 value of the transparent colour in pictures made by PixelsOf.
constexpr int TRANSPARENT_PIXEL = 0xF81F;
void ResetResources();

} // namespace layer
