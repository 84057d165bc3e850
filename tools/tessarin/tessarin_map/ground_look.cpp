// The two thresholds sit between the map tool's materials: its deepest blue water is still 20 above red and
// green at the darkest shade, its ford at least 8 below green; its rock spreads its channels by at most 14,
// its dirt, sand and grass by 27 or more.
#include "tools/tessarin/tessarin_map/ground_look.h"

#include <algorithm>

namespace {

constexpr int WATER_MARGIN = 12; // blue above both others by at least this
constexpr int GREY_SPREAD = 20;  // channels within this of each other

} // namespace

GroundLook LookOf(uint16_t rgb565) {
    const int r = (rgb565 >> 11) << 3, g = ((rgb565 >> 5) & 0x3F) << 2, b = (rgb565 & 0x1F) << 3;
    if (b >= r + WATER_MARGIN && b >= g + WATER_MARGIN) return GroundLook::WATER;
    if (std::max({r, g, b}) - std::min({r, g, b}) <= GREY_SPREAD) return GroundLook::ROCK;
    return GroundLook::OPEN;
}
