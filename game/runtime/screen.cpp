// Construction over GAPI, the viewport, the gamma table and presenting. The copy is specialised by layout:
// one block copy for packed rows, a row copy per row for padded rows, a pixel loop only when the pitches
// demand it (turned or mirrored displays); gamma correction is one table lookup per pixel.
#include "game/runtime/screen.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/handheld.h"

Screen* main_screen = nullptr;

void BlitPackedRows(const Screen& screen, uint16_t* dest, const uint16_t* src) {
    std::memcpy(dest, src, static_cast<size_t>(screen.view_rows) * SCREEN_WIDTH * sizeof(uint16_t));
}

void BlitPaddedRows(const Screen& screen, uint16_t* dest, const uint16_t* src) {
    for (int row = 0; row < screen.view_rows; ++row) {
        std::memcpy(dest, src, SCREEN_WIDTH * sizeof(uint16_t));
        dest += screen.y_pitch;
        src += SCREEN_WIDTH;
    }
}

void BlitAnyPitch(const Screen& screen, uint16_t* dest, const uint16_t* src) {
    const ptrdiff_t xp = screen.x_pitch;
    for (int row = 0; row < screen.view_rows; ++row) {
#pragma GCC unroll 16
        for (int k = 0; k < SCREEN_WIDTH; ++k) dest[k * xp] = src[k];
        dest += screen.y_pitch;
        src += SCREEN_WIDTH;
    }
}

void BlitAnyPitchGamma(const Screen& screen, uint16_t* dest, const uint16_t* src) {
    const ptrdiff_t xp = screen.x_pitch;
    const uint16_t* table = screen.gamma_table;
    for (int row = 0; row < screen.view_rows; ++row) {
#pragma GCC unroll 16
        for (int k = 0; k < SCREEN_WIDTH; ++k) dest[k * xp] = table[src[k]];
        dest += screen.y_pitch;
        src += SCREEN_WIDTH;
    }
}

Blitter BlitterForMode(int blit_mode) {
    switch (blit_mode) {
    case BLIT_PACKED:
        return BlitPackedRows;
    case BLIT_PADDED:
        return BlitPaddedRows;
    default:
        return BlitAnyPitch;
    }
}

DisplayLayout ChooseDisplayLayout(const GXDisplayProperties& p, bool dram_buffer, bool device_override) {
    DisplayLayout l;
    l.bits_per_pixel = p.cBPP;
    l.display_width = static_cast<int>(p.cxWidth);
    l.display_height = static_cast<int>(p.cyHeight);
    // Byte pitches halve arithmetically: -640 bytes is -320 pixels.
    l.x_pitch = p.cbxPitch / 2;
    l.y_pitch = p.cbyPitch / 2;
    l.pixel_format = static_cast<int>(p.ffFormat);
    l.dram_buffer = dram_buffer;
    l.fixed_frame = false;
    if (device_override) {
        l.bits_per_pixel = 16;
        l.display_width = 240;
        l.display_height = 320;
        l.x_pitch = -320;
        l.y_pitch = 1;
        l.pixel_format = 0xA8;
        l.dram_buffer = false;
        l.fixed_frame = true;
    }
    if (l.x_pitch == 1 && l.y_pitch == SCREEN_WIDTH)
        l.blit_mode = BLIT_PACKED;
    else if (l.x_pitch == 1 && l.y_pitch > SCREEN_WIDTH)
        l.blit_mode = BLIT_PADDED;
    else
        l.blit_mode = BLIT_ANY_PITCH;
    return l;
}

bool DeviceNeedsOverride() {
    wchar_t text[255 / sizeof(wchar_t) + 1] = {};
    if (!SystemParametersInfoW(SPI_GETOEMINFO, 255, text, 0)) return false;
    return std::wcscmp(text, L"Compaq iPAQ H3800") == 0;
}

Screen::Screen() {
    // 1-2. Gamma 1.0, the whole screen as viewport.
    SetGamma(1.0);
    view_first_row = 0;
    view_rows = SCREEN_HEIGHT;
    // 3-7. The display's layout.
    const GXDisplayProperties properties = GXGetDisplayProperties();
    GXOpenInput();
    const DisplayLayout l =
        ChooseDisplayLayout(properties, GXIsDisplayDRAMBuffer() == 1, DeviceNeedsOverride());
    bits_per_pixel = l.bits_per_pixel;
    display_width = l.display_width;
    display_height = l.display_height;
    x_pitch = l.x_pitch;
    y_pitch = l.y_pitch;
    pixel_format = l.pixel_format;
    dram_buffer = l.dram_buffer ? 1 : 0;
    blit_mode = l.blit_mode;
    uint16_t* frame = l.fixed_frame ? reinterpret_cast<uint16_t*>(OVERRIDE_FRAME_ADDRESS)
                                    : static_cast<uint16_t*>(GXBeginDraw());
    // 8. A display that is not a DRAM buffer keeps this address for the whole run.
    if (!dram_buffer) frame_pointer = frame;
    // 9. Start with whatever the display shows.
    std::memset(back_buffer, 0, sizeof back_buffer);
    if (frame) {
        for (int y = view_first_row; y < view_first_row + view_rows; ++y)
            for (int k = 0; k < SCREEN_WIDTH; ++k)
                back_buffer[y * SCREEN_WIDTH + k] =
                    frame[static_cast<ptrdiff_t>(y) * y_pitch + static_cast<ptrdiff_t>(k) * x_pitch];
    }
    // 10-12.
    if (dram_buffer) GXEndDraw();
    blitter = BlitterForMode(blit_mode);
    BuildFont();
}

void Screen::Present() {
    uint16_t* frame = dram_buffer ? static_cast<uint16_t*>(GXBeginDraw()) : frame_pointer;
    if (frame && blitter) {
        blitter(*this, frame + static_cast<ptrdiff_t>(view_first_row) * y_pitch,
                back_buffer + view_first_row * SCREEN_WIDTH);
    }
    if (dram_buffer) GXEndDraw();
}

void Screen::SetViewport(int first_row, int rows) {
    // Out-of-range rows would make the blitters and the clip rule reach outside the back buffer.
    if (first_row < 0) first_row = 0;
    if (first_row > SCREEN_HEIGHT) first_row = SCREEN_HEIGHT;
    if (rows < 0) rows = 0;
    if (rows > SCREEN_HEIGHT - first_row) rows = SCREEN_HEIGHT - first_row;
    view_first_row = first_row;
    view_rows = rows;
    GXSetViewport(static_cast<DWORD>(first_row), static_cast<DWORD>(rows), 0, 0);
}

void Screen::SetGamma(double value) {
    gamma = value;
    int level[256];
    for (int j = 0; j < 256; ++j) {
        double v = std::pow(j * (1.0 / 255), value) * 255;
        // A gamma of 0 or below (or not a number) would give levels outside 0-255; they are held to the
        // range.
        if (!(v >= 0)) v = j ? 0 : 255;
        if (v > 255) v = 255;
        level[j] = static_cast<int>(v);
    }
    for (int c = 0; c < 65536; ++c) {
        const int r8 = (c >> 8) & 0xF8, g8 = (c >> 3) & 0xFC, b8 = (c & 0x1F) << 3;
        gamma_table[c] = MakeRgb565(level[r8], level[g8], level[b8]);
    }
}
