// The game's one screen: a 240x320 RGB565 back buffer that every drawing goes into, presented to the GAPI
// frame memory by one of four copy routines chosen from the display's memory layout (one maps each pixel
// through a gamma table), plus the drawing primitives and the built-in 5x5 font. Fields are public: the
// game's options install the blitter directly and the game's own drawing writes the back buffer.
#pragma once

#include <cstdint>

#include "platform/graphics/gapi.h"
#include "platform/graphics/rgb565.h"

constexpr int SCREEN_WIDTH = 240;
constexpr int SCREEN_HEIGHT = 320;
constexpr uint16_t COLOR_KEY = 0xF81F;
constexpr uint16_t HALF_BLEND_MASK = 0x7BEF;
constexpr int GLYPH_COUNT = 54;
constexpr int BLANK_GLYPH = 44;
// The font's characters in glyph order (the last one is a backslash).
extern const char GLYPH_CHARS[];

enum BlitMode { BLIT_PACKED = 0, BLIT_PADDED = 1, BLIT_ANY_PITCH = 2 };

// The platform's packing (platform/graphics/rgb565.h) under the game's name.
inline uint16_t MakeRgb565(int r, int g, int b) {
    return Rgb565(r, g, b);
}

// Five rows of five cells, top row first: 'o' set, ':' clear.
struct Glyph {
    char rows[5][6];
};

class Screen;
// Copies the screen's viewport rows from src (back-buffer row view_first_row) to dest (display memory at
// that row, column 0), with the screen's pitches.
using Blitter = void (*)(const Screen& screen, uint16_t* dest, const uint16_t* src);
void BlitPackedRows(const Screen& screen, uint16_t* dest, const uint16_t* src);
void BlitPaddedRows(const Screen& screen, uint16_t* dest, const uint16_t* src);
void BlitAnyPitch(const Screen& screen, uint16_t* dest, const uint16_t* src);
void BlitAnyPitchGamma(const Screen& screen, uint16_t* dest, const uint16_t* src);
// The plain blitter of a blit mode.
Blitter BlitterForMode(int blit_mode);

// How the screen reaches the display, decided from GAPI's report.
struct DisplayLayout {
    int bits_per_pixel;
    int display_width;
    int display_height;
    int x_pitch; // in pixels
    int y_pitch; // in pixels
    int pixel_format;
    bool dram_buffer;
    bool fixed_frame; // the frame address is OVERRIDE_FRAME_ADDRESS, not GXBeginDraw's
    int blit_mode;
};
// The frame memory of the one handheld model whose GAPI report is wrong.
constexpr uintptr_t OVERRIDE_FRAME_ADDRESS = 0xAC0755A0;
DisplayLayout ChooseDisplayLayout(const GXDisplayProperties& properties, bool dram_buffer,
                                  bool device_override);
// True on the model whose layout is overridden ("Compaq iPAQ H3800"); this platform never reports it.
bool DeviceNeedsOverride();

class Screen {
public:
    // Over an opened GAPI display: reads its layout and its current picture, builds the gamma table (1.0)
    // and the font.
    Screen();
    void Present();
    // Clamped so that 0 <= first row <= first row + rows <= 320.
    void SetViewport(int first_row, int rows);
    void SetGamma(double value);
    uint16_t* GetBackBuffer() { return back_buffer; }
    // Decodes an 8-bit colour-mapped TGA map of the given size into dest (tga.cpp); false when refused.
    bool LoadTga(const char* name, int width, int height, uint16_t* dest);

    // Drawing: every pixel is clipped on its own to columns 0-239 and the viewport rows.
    void PutPixel(int x, int y, int colour);
    void BlendPixel(int x, int y, int colour);
    void DrawHLine(int x, int y, int length, int colour);
    void DrawVLine(int x, int y, int length, int colour);
    void DrawRect(int x0, int y0, int x1, int y1, int colour);
    void DrawLine(int x0, int y0, int x1, int y1, int colour);
    void DrawBlendLine(int x0, int y0, int x1, int y1, int colour);
    void Clear();
    void Fill(int colour);

    // Text in the built-in font, wrapped at the right edge; leaves the end position in text_x, text_y and
    // returns the text's length.
    void SetTextX(int value) { text_x = value; }
    void SetTextY(int value) { text_y = value; }
    int DrawText(const char* text, int x, int y, int colour);
    int DrawTextAtCursor(const char* text, int colour);
    int DrawNumber(int value, int x, int y, int colour);
    void BuildFont();
    void SetGlyph(int index, const char* row0, const char* row1, const char* row2, const char* row3,
                  const char* row4);

    bool Visible(int x, int y) const {
        return x >= 0 && x < SCREEN_WIDTH && y >= view_first_row && y < view_first_row + view_rows;
    }

    int text_x = 0;
    int text_y = 0;
    Glyph glyphs[GLYPH_COUNT];
    int glyph_of_char[256];
    uint16_t back_buffer[SCREEN_WIDTH * SCREEN_HEIGHT];
    uint16_t* frame_pointer = nullptr;
    Blitter blitter = nullptr;
    uint16_t gamma_table[65536];
    double gamma = 1.0;
    int bits_per_pixel = 0;
    int x_pitch = 1;
    int y_pitch = SCREEN_WIDTH;
    int pixel_format = 0;
    int display_width = 0;
    int display_height = 0;
    uint8_t dram_buffer = 0;
    int view_first_row = 0;
    int view_rows = SCREEN_HEIGHT;
    int blit_mode = BLIT_PACKED;

private:
    template <typename Plot> void Line(int x0, int y0, int x1, int y1, Plot plot);
};

// Created by the shell once GAPI is open; lives for the whole run.
extern Screen* main_screen;
