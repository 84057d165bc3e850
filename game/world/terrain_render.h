// Turning a mission's three map pictures into the game's terrain: heights from the height map's green
// channel, the passability grid from the occupancy picture, shadows thrown towards +x over the texture, and
// the 2.5D picture of the whole world in which every point is raised by its height, drawn once per mission
// so that a frame only copies the visible part. Then the minimap, one pixel per 16-pixel cell.
//
// The arithmetic is fixed point (weights of 256, shifts of 16 and 18) and the texture's dither comes from the
// game's 15-bit random numbers, one draw per sample in a fixed order, so a seed gives one exact picture.
#pragma once

#include <cstdint>

constexpr uint16_t UNPAINTED = 0xFFFF; // a world pixel no column has reached
constexpr int PROGRESS_ROW = 158;
constexpr int PROGRESS_LEFT = 69;
constexpr int PROGRESS_LENGTH = 103;

// height_map, decoded as RGB565 pixels, becomes heights: 4 x the 6-bit green component, 1 where it is 0.
void ConvertHeights();
// occupancy_grid from the 64x64 occupancy picture: free (0xFF) where the pixel is not black, else blocked.
void FillOccupancyGrid(const uint16_t* occupancy_pixels);
// shade_map from the heights, then every texel of the 512x512 texture darkened by its shade count.
void ShadeTexture(uint16_t* texture_pixels);
// Bilinear colour of the texture at a world point plus a random dither of 0-7 on every component.
uint16_t SampleTexture(const uint16_t* texture_pixels, int x, int y);
// SampleTexture along one world row y (0-1023), for the pre-render that samples every point of every row:
// the row's texels are split into components once, and since the blend weights are 0 or 128 on each axis
// the blend is an exact average of one, two or four texels. At draws the dither as SampleTexture does, one
// random number a sample, so the two give the same colours in the same order.
class TextureRow {
public:
    TextureRow(const uint16_t* texture_pixels, int y);
    uint16_t At(int x) const;

private:
    int top_r_[512], top_g_[512], top_b_[512];          // the texel row y / 2
    int bottom_r_[512], bottom_g_[512], bottom_b_[512]; // the row below it (itself on the last row)
    bool half_y_, last_row_ = false;
};
// world_image and terrain_row_map from the heights and the texture. With a screen, shows its progress as a
// bar on display row 158 (the viewport is held to that row while it runs and restored to the whole screen).
void PreRenderWorld(const uint16_t* texture_pixels);
// minimap_pixels: the top-left world pixel of each 16-pixel cell.
void BuildMinimap();
