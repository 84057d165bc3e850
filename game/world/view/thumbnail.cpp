// The thumbnail is averaged from the back buffer as it stands, so it shows the last drawn frame; without a
// screen it is all COLOR_KEY (nothing drawn).
#include "game/world/view/thumbnail.h"

#include "game/runtime/screen.h"

uint16_t menu_thumbnail[THUMBNAIL_PIXELS];

void MakeThumbnail() {
    const uint16_t* back = main_screen ? main_screen->GetBackBuffer() : nullptr;
    if (!back) {
        for (uint16_t& p : menu_thumbnail) p = COLOR_KEY;
        return;
    }
    for (int j = 0; j < THUMBNAIL_HEIGHT; ++j) {
        const uint16_t* row = back + 5 * j * SCREEN_WIDTH;
        for (int i = 0; i < THUMBNAIL_WIDTH; ++i) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 5; ++k) {
                const uint16_t p = row[5 * i + k];
                r += (p >> 8) & 0xF8;
                g += (p >> 3) & 0xFC;
                b += (p & 0x1F) << 3;
            }
            r /= 5;
            g /= 5;
            b /= 5;
            menu_thumbnail[j * THUMBNAIL_WIDTH + i] =
                static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        }
    }
}
