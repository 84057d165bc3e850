// Each cell's texels are counted once; the findings name the cell, its world corner and what it is drawn as,
// first cells first (rows top down), so a mission maker finds them in the map tool's preview.
#include "tools/tessarin/tessarin_data/ground_look_check.h"

#include <cassert>

#include "game/world/state/mission_state.h"
#include "tools/tessarin/tessarin_map/ground_look.h"

namespace {

constexpr int TEXELS_PER_CELL = CELL_PIXELS / 2;

// The texels of cell (cx, cy) that look blocked (water or rock).
int BlockedLooking(const std::vector<uint16_t>& texture, int cx, int cy) {
    int count = 0;
    for (int j = 0; j < TEXELS_PER_CELL; ++j)
        for (int i = 0; i < TEXELS_PER_CELL; ++i) {
            const size_t tx = static_cast<size_t>(cx) * TEXELS_PER_CELL + i,
                         ty = static_cast<size_t>(cy) * TEXELS_PER_CELL + j;
            count += LooksBlocked(texture[ty * TEXEL_CELLS + tx]);
        }
    return count;
}

} // namespace

void CheckDrawnGround(DataFolder& folder, const std::string& texture_name,
                      const std::vector<uint16_t>& texture, const std::vector<uint16_t>& occupancy) {
    assert(texture.size() == static_cast<size_t>(TEXEL_CELLS) * TEXEL_CELLS);
    assert(occupancy.size() == static_cast<size_t>(GRID_CELLS) * GRID_CELLS);
    constexpr int ALL = TEXELS_PER_CELL * TEXELS_PER_CELL;
    int wrong = 0;
    for (int cy = 0; cy < GRID_CELLS; ++cy)
        for (int cx = 0; cx < GRID_CELLS; ++cx) {
            const bool blocked = occupancy[static_cast<size_t>(cy) * GRID_CELLS + cx] == 0;
            const int looks_blocked = BlockedLooking(texture, cx, cy);
            const int otherwise = blocked ? ALL - looks_blocked : looks_blocked;
            if (otherwise <= GROUND_LOOK_TOLERANCE) continue;
            if (++wrong > GROUND_LOOK_LISTED) continue;
            folder.Report(texture_name, 0,
                          "cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ") at (" +
                              std::to_string(CELL_PIXELS * cx) + ", " + std::to_string(CELL_PIXELS * cy) +
                              ") is " + (blocked ? "blocked" : "free") + " but " + std::to_string(otherwise) +
                              " of its " + std::to_string(ALL) + " texels are drawn as " +
                              (blocked ? "open ground" : "water or rock"));
        }
    if (wrong > GROUND_LOOK_LISTED)
        folder.Report(texture_name, 0,
                      std::to_string(wrong - GROUND_LOOK_LISTED) +
                          " more cells are drawn otherwise than the occupancy map has them");
}
