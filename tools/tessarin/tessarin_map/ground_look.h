// What a ground colour shows a player: open ground (land, sand, a ford's shallows) that units walk on, or
// water and rock that they cannot. The map tool paints every texel of a blocked cell in a colour that looks
// blocked and every texel of a free cell in one that looks open, and tessarin-data reads a mission's
// texture with the same rule, so a map from any maker is held to what its player will see. The rule is
// coarse on purpose (blue for water, grey for rock) and leaves a margin on each side that the map tool's
// palette keeps at every shade after RGB565 rounding.
#pragma once

#include <cstdint>

enum class GroundLook { OPEN, WATER, ROCK };

// Water: blue well above red and green. Rock: the three channels close together (no hue), and not water.
GroundLook LookOf(uint16_t rgb565);
inline bool LooksBlocked(uint16_t rgb565) {
    return LookOf(rgb565) != GroundLook::OPEN;
}
