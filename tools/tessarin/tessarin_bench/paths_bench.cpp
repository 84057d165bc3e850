// tessarin-bench paths: the cost of path planning on the full 1024x1024 world. The map is a braided maze of
// one-cell corridors (a perfect maze with some walls knocked out, so routes branch and loop), 50 units stand
// in its top-left rooms and are ordered at once to a room in the far corner: first each with a full plan
// (the worst a frame can be asked for), then as the input does it, sharing the plan of a unit within 40
// pixels. Then the worst cases: a unit boxed in, a goal walled in (the search enters every cell it can
// reach), a unit on blocked ground in a map with no free cell at all (both free-spot scans run to the edge),
// and a gatherer's fine path through a crowd. Times are wall-clock, the best and worst of several rounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world/movement/movement.h"
#include "game/world/movement/pathfinding.h"
#include "game/world/sim/entity.h"
#include "game/world/state/world_grids.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

constexpr int UNITS = 50;
constexpr int ROUNDS = 20;
constexpr double TICK_US = 30000.0;

struct Lcg {
    uint32_t s;
    int Next(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    }
};

// Rooms at odd cells 1..61, walls between them; carved depth first, then one wall in `braid` knocked out.
void DrawMaze(uint32_t seed, int braid) {
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    constexpr int ROOMS = 31;
    std::vector<uint8_t> seen(ROOMS * ROOMS, 0);
    std::vector<int> stack = {0};
    seen[0] = 1;
    terrain.occupancy_grid[1][1] = CELL_FREE;
    Lcg rng{seed};
    const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const int room = stack.back(), rx = room % ROOMS, ry = room / ROOMS;
        int options[4], count = 0;
        for (int d = 0; d < 4; ++d) {
            const int nx = rx + step[d][0], ny = ry + step[d][1];
            if (nx >= 0 && ny >= 0 && nx < ROOMS && ny < ROOMS && !seen[ny * ROOMS + nx])
                options[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int d = options[rng.Next(count)];
        const int nx = rx + step[d][0], ny = ry + step[d][1];
        seen[ny * ROOMS + nx] = 1;
        terrain.occupancy_grid[2 * ny + 1][2 * nx + 1] = CELL_FREE;
        terrain.occupancy_grid[2 * ry + 1 + step[d][1]][2 * rx + 1 + step[d][0]] = CELL_FREE;
        stack.push_back(ny * ROOMS + nx);
    }
    for (int cy = 1; cy < 62; ++cy)
        for (int cx = 1; cx < 62; ++cx)
            if ((cx + cy) % 2 == 1 && terrain.occupancy_grid[cy][cx] == CELL_BLOCKED && rng.Next(braid) == 0)
                terrain.occupancy_grid[cy][cx] = CELL_FREE;
}

int Centre(int cell) {
    return 16 * cell + 8;
}

int FreeCells() {
    int n = 0;
    for (auto& row : terrain.occupancy_grid)
        for (uint8_t c : row) n += c == CELL_FREE;
    return n;
}

std::vector<Entity*> PlaceUnits(int type) {
    std::vector<Entity*> units;
    for (int cy = 1; cy < 64 && units.size() < UNITS; cy += 2)
        for (int cx = 1; cx <= 19 && units.size() < UNITS; cx += 2)
            units.push_back(
                CreateEntity(&mission.entity_list, type, Centre(cx), Centre(cy), TakeFriendlyId(), 0));
    return units;
}

struct Figures {
    double best_total = 1e30, worst_total = 0, worst_one = 0, sum_one = 0;
    int orders = 0, planned = 0;
    void Round(double total) {
        best_total = std::min(best_total, total);
        worst_total = std::max(worst_total, total);
    }
    void One(double us, bool ok) {
        worst_one = std::max(worst_one, us);
        sum_one += us;
        ++orders;
        planned += ok;
    }
};

// All units ordered to (gx, gy); `share` as the input does (a unit within 40 pixels of the last fully
// planned one takes its path).
// Whether units ordered together share one planned path as the input's orders do.
enum class PathSharing { OWN, SHARED };

Figures OrderAll(const std::vector<Entity*>& units, int gx, int gy, PathSharing sharing) {
    const bool share = sharing == PathSharing::SHARED;
    Figures f;
    for (int round = 0; round < ROUNDS; ++round) {
        const BenchClock::time_point round_start = BenchClock::now();
        const Entity* last = nullptr;
        int last_x = 0, last_y = 0;
        for (Entity* e : units) {
            const BenchClock::time_point start = BenchClock::now();
            if (share && last && std::abs(e->x - last_x) < 40 && std::abs(e->y - last_y) < 40) {
                SharePath(e, last);
            } else {
                OrderMove(gx, gy, e);
                last = e;
                last_x = e->x, last_y = e->y;
            }
            f.One(MicrosecondsSince(start), e->coarse_path != nullptr);
        }
        f.Round(MicrosecondsSince(round_start));
    }
    return f;
}

void PrintOrders(const char* what, const Figures& f) {
    std::printf("%s: %d orders in %.2f ms (best of %d rounds; worst %.2f ms), %.1f us per order on average, "
                "%.1f us the slowest; %d of %d with a route\n",
                what, f.orders / ROUNDS, f.best_total / 1000, ROUNDS, f.worst_total / 1000,
                f.sum_one / f.orders, f.worst_one, f.planned / ROUNDS, f.orders / ROUNDS);
}

// Times one order repeated ROUNDS times: the fastest and the slowest run in microseconds.
struct Timing {
    double best = 1e30, worst = 0;
};
template <class Order> Timing Time(Order order) {
    Timing t;
    for (int round = 0; round < ROUNDS; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        order();
        const double us = MicrosecondsSince(start);
        t.best = std::min(t.best, us);
        t.worst = std::max(t.worst, us);
    }
    return t;
}

// Free cells the last coarse search entered.
int EnteredCells() {
    int n = 0;
    for (int cy = 0; cy < GRID_CELLS; ++cy)
        for (int cx = 0; cx < GRID_CELLS; ++cx)
            n += terrain.occupancy_grid[cy][cx] == CELL_FREE && path_grid[cy][cx] == 0;
    return n;
}

int VisitedFineCells() {
    int n = 0;
    for (uint8_t c : visited_grid) n += c == 0;
    return n;
}

// PlanFinePath for `g` from (from, from) to the waypoint (to, to), timed and reported.
void TimeFinePath(const char* what, int units, Entity* g, int from, int to) {
    bool found = false;
    const Timing t = Time([&] {
        g->x = g->y = from;
        g->waypoint_x = g->waypoint_y = to;
        PlanFinePath(g);
        found = g->waypoint_x != to || g->waypoint_y != to;
    });
    std::printf("fine path %s %d units (gatherer, depth 100): %.1f-%.1f us, %d cells visited, %s\n", what,
                units, t.best, t.worst, VisitedFineCells(), found ? "route" : "no route");
}

} // namespace

int RunPathsBench(int, char**) {
    SetUpBenchWorld();
    DrawMaze(19, 6);
    const int goal_x = Centre(61), goal_y = Centre(61);
    std::printf("world 1024x1024, braided maze of one-cell corridors: %d of 4096 cells free; %d units in the "
                "top-left rooms ordered to (%d, %d)\n",
                FreeCells(), UNITS, goal_x, goal_y);

    // 1. Fifty orders at once.
    std::vector<Entity*> units = PlaceUnits(BENCH_UNIT);
    const Figures full = OrderAll(units, goal_x, goal_y, PathSharing::OWN);
    PrintOrders("full plans, ground units (depth 380)", full);
    ResetEntityStore();
    units = PlaceUnits(BENCH_GATHERER);
    const Figures gatherers = OrderAll(units, goal_x, goal_y, PathSharing::OWN);
    PrintOrders("full plans, gatherers (depth 500)", gatherers);
    const Figures shared = OrderAll(units, goal_x, goal_y, PathSharing::SHARED);
    PrintOrders("as the input orders them (sharing within 40 px)", shared);

    // 2. A unit boxed in: its room's corridors walled up.
    ResetEntityStore();
    auto wall_in = [](int c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) terrain.occupancy_grid[c + dy][c + dx] = CELL_BLOCKED;
    };
    wall_in(31);
    Entity* boxed =
        CreateEntity(&mission.entity_list, BENCH_UNIT, Centre(31), Centre(31), TakeFriendlyId(), 0);
    const Timing boxed_time = Time([&] { OrderMove(goal_x, goal_y, boxed); });
    std::printf("unit boxed in: %.1f-%.1f us per order, %s\n", boxed_time.best, boxed_time.worst,
                boxed->coarse_path ? "route" : "no route");

    // 3. The goal walled in: the search enters every cell it reaches before it gives up.
    ResetEntityStore();
    Entity* seeker =
        CreateEntity(&mission.entity_list, BENCH_GATHERER, Centre(1), Centre(1), TakeFriendlyId(), 0);
    const Timing walled_time = Time([&] { OrderMove(Centre(31), Centre(31), seeker); });
    std::printf("goal walled in, maze: %.1f-%.1f us per order, %d cells entered, %s\n", walled_time.best,
                walled_time.worst, EnteredCells(), seeker->coarse_path ? "route" : "no route");
    std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
    wall_in(31);
    const Timing open_time = Time([&] { OrderMove(Centre(31), Centre(31), seeker); });
    std::printf("goal walled in, open map: %.1f-%.1f us per order, %d cells entered, %s\n", open_time.best,
                open_time.worst, EnteredCells(), seeker->coarse_path ? "route" : "no route");

    // 4. No free cell anywhere: the unit stands on blocked ground, the goal too.
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    const Timing full_map_time = Time([&] {
        seeker->x = seeker->y = 500;
        OrderMove(900, 900, seeker);
    });
    std::printf(
        "map without a free cell: %.1f-%.1f us per order (free-spot and unstick scans to the world's edge)\n",
        full_map_time.best, full_map_time.worst);

    // 5. A gatherer's fine path past a crowd, loose and dense, to the crowd's far side.
    for (const int crowd : {60, 200}) {
        ResetEntityStore();
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        Lcg rng{7};
        Entity* g = CreateEntity(&mission.entity_list, BENCH_GATHERER, 220, 220, TakeFriendlyId(), 0);
        for (int i = 0; i < crowd; ++i)
            CreateEntity(&mission.entity_list, BENCH_UNIT, 250 + rng.Next(300), 250 + rng.Next(300),
                         TakeFriendlyId(), 0);
        TimeFinePath("past a crowd of", crowd, g, 220, 580);
    }

    // 6. The worst fine search: a waypoint ringed by units, so every reachable step within the depth is
    // tried.
    ResetEntityStore();
    Entity* ringed = CreateEntity(&mission.entity_list, BENCH_GATHERER, 400, 400, TakeFriendlyId(), 0);
    for (int a = -32; a <= 32; a += 8) {
        for (const int side : {-32, 32}) {
            CreateEntity(&mission.entity_list, BENCH_UNIT, 600 + a, 600 + side, TakeFriendlyId(), 0);
            CreateEntity(&mission.entity_list, BENCH_UNIT, 600 + side, 600 + a, TakeFriendlyId(), 0);
        }
    }
    TimeFinePath("to a waypoint ringed by", 36, ringed, 400, 600);

    std::printf(
        "goal (50 simultaneous full orders within one 30 ms tick): %s (best round %.2f ms, worst %.2f ms)\n",
        std::max(full.best_total, gatherers.best_total) <= TICK_US ? "met" : "NOT met",
        std::max(full.best_total, gatherers.best_total) / 1000,
        std::max(full.worst_total, gatherers.worst_total) / 1000);
    ResetEntityStore();
    return 0;
}
