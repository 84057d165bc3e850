// Stand-ins for the save games, weak so that the save-games module's definitions replace them as soon as it
// is linked in. REPLACE: this file goes once save games exist; nothing here is meant to stay.
#include <cstdio>
#include <cstring>

#include "save_game.h"

__attribute__((weak)) uint16_t menu_thumbnail[THUMBNAIL_BYTES / 2];

__attribute__((weak)) void MakeThumbnail() {
    std::memset(menu_thumbnail, 0, sizeof menu_thumbnail);
}

__attribute__((weak)) bool WriteSaveFile(int slot, const uint16_t*, const char*) {
    std::fprintf(stderr, "save games not available: slot %d not written\n", slot);
    return false;
}
