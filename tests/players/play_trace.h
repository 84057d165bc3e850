// What the campaign plays show of themselves while they run: CAMPAIGN_TRACE=1 asks for the state of play
// printed as they go (for tuning the missions), DUMP_DIR=folder for the screens they stop at as PNGs
// (tests/screen_png.h; the executable links the asset tools' PNG writer).
#pragma once

#include <cstdlib>
#include <string>

#include "game/runtime/screen.h"
#include "tests/screen_png.h"

namespace players {

inline bool Tracing() {
    return std::getenv("CAMPAIGN_TRACE") != nullptr;
}

// The screen as the last frame drew it, as DUMP_DIR/<name>.png.
inline void Shot(const std::string& name) {
    if (main_screen) DumpRgb565Png(main_screen->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name);
}

} // namespace players
