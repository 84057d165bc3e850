// Fog of war. The tile frames come from two tables of neighbour combinations, written out below as the
// combinations themselves (easier to check by eye than 256 numbers) and expanded once into lookup tables.
// The reveal runs every drawn frame over every unit of the player's, so it sets each row of a circle as one
// span and reveals a centre cell's circle once, at its largest sight.
#include "game/world/rules/fog.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/world/sim/entity.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"

namespace {

struct FrameCombos {
    int frame;
    const char* combos; // combinations separated by ';', neighbours by '+'
};

// Every combination not listed gives frame 13.
const FrameCombos kShroudCombos[] = {
    {0, ""},
    {1, "N;N+NE;N+NW;N+NE+NW"},
    {2, "S;S+SE;S+SW;S+SE+SW"},
    {3, "W;W+NW;W+SW;W+NW+SW"},
    {4, "E;E+NE;E+SE;E+NE+SE"},
    {5, "SE"},
    {6, "SW"},
    {7, "NE"},
    {8, "NW"},
    {9, "NE+SE;SE+SW;S+E+SE;S+NE+SE;S+NE+SW;E+NE+SW;E+SE+SW;NE+SE+SW;S+E+NE+SE;S+E+NE+SW;S+E+SE+SW;"
        "S+NE+SE+SW;E+NE+SE+SW;S+E+NE+SE+SW"},
    {10, "NW+SW;S+SE+NW;W+SE+NW;S+W+SW;W+SE+SW;S+NW+SW;SE+NW+SW;S+W+SE+NW;S+W+SE+SW;S+W+NW+SW;S+SE+NW+SW;"
         "W+SE+NW+SW;S+W+SE+NW+SW"},
    {11, "NE+NW;N+E+NE;N+NE+SE;E+NE+NW;NE+SE+NW;N+E+NE+SE;N+E+NE+NW;N+NE+SE+NW;E+NE+SE+NW;NE+SE+NW+SW;"
         "N+E+NE+SE+NW;N+NE+SE+NW+SW;E+NE+SE+NW+SW;N+E+NE+SE+NW+SW"},
    {12, "N+W+NW;W+NE+NW;N+NE+SW;W+NE+SW;N+NW+SW;NE+NW+SW;N+W+NE+NW;N+W+NE+SW;N+W+NW+SW;N+NE+NW+SW;"
         "W+NE+NW+SW;N+W+NE+NW+SW"},
    {14, "SE+NW"},
    {15, "NE+SW"},
};

// Where the black fog differs from the shroud.
const FrameCombos kBlackChanges[] = {
    {1, "NE+NW"},
    {2, "SE+SW"},
    {3, "NW+SW"},
    {4, "NE+SE"},
    {13, "E+NE+NW;E+SE+SW;N+NE+SE;N+NW+SW;S+NE+SE;S+NW+SW;W+NE+NW;W+SE+SW"},
};

int NeighbourBit(const char* name, size_t length) {
    static const struct {
        const char* name;
        int bit;
    } kNames[] = {{"N", FOG_N},   {"S", FOG_S},   {"W", FOG_W},   {"E", FOG_E},
                  {"NE", FOG_NE}, {"SE", FOG_SE}, {"NW", FOG_NW}, {"SW", FOG_SW}};
    for (const auto& n : kNames)
        if (std::strlen(n.name) == length && std::strncmp(n.name, name, length) == 0) return n.bit;
    assert(!"unknown neighbour name");
    return 0;
}

// Sets table[mask] = frame for every combination of the text.
void Expand(const FrameCombos& entry, uint8_t table[256]) {
    const char* p = entry.combos;
    if (*p == '\0') {
        table[0] = static_cast<uint8_t>(entry.frame);
        return;
    }
    while (*p) {
        int mask = 0;
        while (*p && *p != ';') {
            const char* start = p;
            while (*p && *p != '+' && *p != ';') ++p;
            mask |= NeighbourBit(start, static_cast<size_t>(p - start));
            if (*p == '+') ++p;
        }
        table[mask] = static_cast<uint8_t>(entry.frame);
        if (*p == ';') ++p;
    }
}

struct FogTables {
    uint8_t shroud[256];
    uint8_t black[256];
    FogTables() {
        std::memset(shroud, 13, sizeof shroud);
        for (const auto& e : kShroudCombos) Expand(e, shroud);
        std::memcpy(black, shroud, sizeof black);
        for (const auto& e : kBlackChanges) Expand(e, black);
    }
};

const FogTables& Tables() {
    static const FogTables tables;
    return tables;
}

// Neighbour bits of the cells around (cx, cy) that count.
template <typename Counts> int NeighbourMask(int cx, int cy, Counts counts) {
    int mask = 0;
    if (counts(FogAt(cx, cy - 1))) mask |= FOG_N;
    if (counts(FogAt(cx, cy + 1))) mask |= FOG_S;
    if (counts(FogAt(cx + 1, cy))) mask |= FOG_E;
    if (counts(FogAt(cx - 1, cy))) mask |= FOG_W;
    if (counts(FogAt(cx + 1, cy - 1))) mask |= FOG_NE;
    if (counts(FogAt(cx + 1, cy + 1))) mask |= FOG_SE;
    if (counts(FogAt(cx - 1, cy - 1))) mask |= FOG_NW;
    if (counts(FogAt(cx - 1, cy + 1))) mask |= FOG_SW;
    return mask;
}

// Rounds toward minus infinity, as an arithmetic shift does.
int FloorDiv16(int v) {
    return v >= 0 ? v / 16 : -((15 - v) / 16);
}
int Mod16(int v) {
    return v - FloorDiv16(v) * 16;
}

// The largest w >= 0 with w * w < n (n >= 1).
int64_t SqrtBelow(int64_t n) {
    int64_t w = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (w > 0 && w * w >= n) --w;
    while ((w + 1) * (w + 1) < n) ++w;
    return w;
}

// What one reveal pass keeps between entities: the largest radius revealed round each centre cell in the
// grid so far, and the half widths of the circle's rows for the last radius (units share a few sights).
class RevealMemo {
public:
    RevealMemo() { std::memset(revealed_, 0, sizeof revealed_); }

    // True when a circle of at least radius r round the cell was revealed already; else it counts as
    // revealed from now on.
    bool Covered(int cx, int cy, int r) {
        if (cx < 0 || cy < 0 || cx >= GRID_CELLS || cy >= GRID_CELLS) return false;
        if (revealed_[cy][cx] >= r) return true;
        revealed_[cy][cx] = r;
        return false;
    }

    // The largest |i| with i^2 + dj^2 < r2 (r2 = r * r), or -1 when the row dj holds no cell of the circle.
    int64_t HalfWidth(int r, int64_t r2, int64_t dj) {
        const int64_t rest = r2 - dj * dj;
        if (rest <= 0) return -1;
        if (r >= ROWS_KEPT) return SqrtBelow(rest);
        if (r != rows_of_) {
            for (int k = 0; k < r; ++k)
                rows_[k] = static_cast<int>(SqrtBelow(r2 - static_cast<int64_t>(k) * k));
            rows_of_ = r;
        }
        return rows_[dj < 0 ? -dj : dj];
    }

private:
    static constexpr int ROWS_KEPT = 4 * GRID_CELLS;
    int revealed_[GRID_CELLS][GRID_CELLS];
    int rows_[ROWS_KEPT] = {};
    int rows_of_ = 0;
};

} // namespace

int ShroudFrame(int neighbours) {
    return Tables().shroud[neighbours & 0xFF];
}
int BlackFogFrame(int neighbours) {
    return Tables().black[neighbours & 0xFF];
}

uint8_t FogAt(int cx, int cy) {
    return FogCellAt(mission.fog_grid, cx, cy);
}

void ResetFog() {
    std::memset(mission.fog_grid, FOG_UNEXPLORED, sizeof mission.fog_grid);
}

void DemoteFog() {
    for (auto& row : mission.fog_grid)
        for (uint8_t& cell : row)
            if (cell != FOG_UNEXPLORED) cell = FOG_EXPLORED;
}

bool PlayerRadarWorking() {
    return mission.player_account.has_radar && mission.player_account.power >= 0;
}

void RevealFog() {
    if (!view.draw_frame) return;
    RevealMemo memo;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (e->id < 1 || e->id > 31999) continue;
        // 1. Radius in cells and the centre cell, the drawn height lifting it.
        const int r = e->viewrange / 16;
        if (r <= 0) continue;
        const int cx = FloorDiv16(e->x), cy = FloorDiv16(e->y - e->z);
        // 2. The strict circle, clipped to the grid: a view range far past the world costs no more than one
        // that covers it. A circle no larger than one already revealed round the same centre adds nothing.
        if (memo.Covered(cx, cy, r)) continue;
        const int64_t r2 = static_cast<int64_t>(r) * r;
        const int j0 = static_cast<int>(std::max<int64_t>(static_cast<int64_t>(cy) - r, 0));
        const int j1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cy) + r, GRID_CELLS));
        for (int j = j0; j < j1; ++j) {
            const int64_t w = memo.HalfWidth(r, r2, j - static_cast<int64_t>(cy));
            if (w < 0) continue;
            const int64_t i0 = std::max<int64_t>(cx - w, 0);
            const int64_t i1 = std::min<int64_t>(cx + w, GRID_CELLS - 1);
            if (i0 <= i1)
                std::memset(&mission.fog_grid[j][i0], FOG_VISIBLE, static_cast<size_t>(i1 - i0 + 1));
        }
    }
}

int FogSureSight(int viewrange) {
    // A point up to 16 k pixels off on each axis lies at most k cells away on each, and the circle of
    // radius r = viewrange / 16 holds the corner cell (k, k) while 2 k^2 < r^2.
    const int64_t r = viewrange / CELL_PIXELS;
    if (r < 1) return -1;
    int64_t k = 0;
    while (2 * (k + 1) * (k + 1) < r * r) ++k;
    return static_cast<int>(CELL_PIXELS * k);
}

void DrawFog() {
    const bool radar = PlayerRadarWorking();
    const bool no_shroud = radar || mission.radar_always_on;
    const int shift_x = Mod16(view.camera_x), shift_y = Mod16(view.camera_y);
    for (int oy = -16; oy <= 224; oy += 16) {
        for (int ox = -16; ox <= 240; ox += 16) {
            // 1. The cell under the tile; clear cells get none.
            const int cx = FloorDiv16(view.camera_x + ox), cy = FloorDiv16(view.camera_y + oy);
            const uint8_t c = FogAt(cx, cy);
            if (c == FOG_VISIBLE) continue;
            // 3. Where the tile goes on the screen.
            const int tx = ox - shift_x, ty = oy - shift_y;
            // 2, 4. The shroud's frame from the visible neighbours.
            if (!radar)
                fog_image1.SetFrame(
                    ShroudFrame(NeighbourMask(cx, cy, [](uint8_t v) { return v == FOG_VISIBLE; })));
            // 5. Explored: the shroud alone.
            if (c == FOG_EXPLORED) {
                if (!no_shroud) {
                    fog_image1.SetPosition(tx, ty);
                    fog_image1.Draw();
                }
                continue;
            }
            if (c != FOG_UNEXPLORED) continue;
            // 6. Unexplored: the black fog from the known neighbours, over the shroud unless they match.
            const int black =
                BlackFogFrame(NeighbourMask(cx, cy, [](uint8_t v) { return v != FOG_UNEXPLORED; }));
            fog_image0.SetFrame(black);
            if (!no_shroud && fog_image1.GetFrame() != black) {
                fog_image1.SetPosition(tx, ty);
                fog_image1.Draw();
            }
            fog_image0.SetPosition(tx, ty);
            fog_image0.Draw();
        }
    }
}
