// The drawn-ground check of a mission: its texture against its occupancy map. A player reads the ground
// from its colours (ground_look.h: water blue, rock grey, everything else open), and a unit stands anywhere
// in a free 16-px cell, so a free cell drawn largely as water or rock shows units standing in the water,
// and a blocked cell drawn largely as open ground shuts the player out of what looks like land.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tessarin/tessarin_data/data_check.h"

// More than this many of a cell's 64 texels may look otherwise than the cell is (a soft, dithered edge).
constexpr int GROUND_LOOK_TOLERANCE = 16;
// Cells reported one by one; the rest are counted in one more finding.
constexpr int GROUND_LOOK_LISTED = 5;

// `texture` is the 512x512 picture and `occupancy` the 64x64 one, as the game decodes them (RGB565; an
// occupancy pixel of 0 is blocked). Errors against `texture_name`.
void CheckDrawnGround(DataFolder& folder, const std::string& texture_name,
                      const std::vector<uint16_t>& texture, const std::vector<uint16_t>& occupancy);
