// A scripted player's input through the game driver (player_hands.h).
#include "tests/players/player_hands.h"

#include <algorithm>
#include <cstdlib>

#include "game/runtime/screen.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/interface_panel.h"
#include "platform/platform.h"
#include "tests/players/world_reading.h"

namespace players {

namespace {

// Points of the panel the player taps, and the map view above it.
constexpr int ASSIGN_BUTTON_X = 100, ASSIGN_BUTTON_Y = 233;
constexpr int GROUP_BUTTON_X[GROUP_COUNT] = {11, 29, 47, 65, 83};
constexpr int GROUP_BUTTON_Y = 228;
constexpr int MAP_VIEW_HEIGHT = 220;
constexpr int ORDER_TAP_MS = 600; // a second tap within this time and 10 pixels is an order

} // namespace

// Only a rise in the account over one driver tick is counted, so spending never lowers income_; a
// tick that both earns and spends counts just the net gain.
void PlayerHands::Tick() {
    const int before = mission.player_account.amount;
    GameDriverTest::Tick();
    if (mission.player_account.amount > before) income_ += mission.player_account.amount - before;
}

// The time and place of each tap are kept so that Tap can tell whether its next tap would be read
// as the second tap of an order; a tap dropped by the dialog check leaves them as they were.
void PlayerHands::PenTap(int x, int y) {
    // A player in the middle of something stops when the game leaves the map for a dialog or a menu.
    if (map_only_ && flow.game_state != STATE_PLAYING) return;
    GameDriverTest::Tap(x, y);
    last_tap_ticks_ = ticks_;
    last_tap_x_ = x;
    last_tap_y_ = y;
}

void PlayerHands::Tap(int x, int y) {
    // Only a tap within 10 pixels of the last one can join it into an order; a tap anywhere else
    // goes at once.
    const bool near = std::abs(x - last_tap_x_) < 10 && std::abs(y - last_tap_y_) < 10;
    // The ticks still to wait before the order window has passed: were GAME_TICK_MS 50, (600 + 50)
    // / 50 + 1 = 14 ticks must pass since the last tap, so with 4 gone it waits 10.
    const long wait = (ORDER_TAP_MS + GAME_TICK_MS) / GAME_TICK_MS + 1 - (ticks_ - last_tap_ticks_);
    if (near && wait > 0) Ticks(static_cast<int>(wait));
    PenTap(x, y);
    // This tick lets the next drawn frame apply the tap.
    Tick();
}

// The first Tap waits out any earlier tap's window, so it starts a fresh pair; the PenTap right
// after lands inside the window and makes the pair an order, and the two ticks let the frames
// apply it.
void PlayerHands::DoubleTap(int x, int y) {
    Tap(x, y);
    PenTap(x, y);
    Tick();
    Tick();
}

void PlayerHands::ActionTap(int x, int y) {
    if (map_only_ && flow.game_state != STATE_PLAYING) return;
    // The key is pressed and pumped before the tap and released only after a tick, so the frame
    // that reads the tap sees it held.
    PlatformInjectKey(VK_APP1, true);
    Pump();
    PenTap(x, y);
    Tick();
    PlatformInjectKey(VK_APP1, false);
    Pump();
    Tick();
}

void PlayerHands::Drag(int x0, int y0, int x1, int y1) {
    if (map_only_ && flow.game_state != STATE_PLAYING) return;
    PlatformInjectPen(PEN_DOWN, x0, y0);
    Pump();
    // Ten ticks with the pen down before it moves are what make the game take this as a rectangle
    // and not a tap.
    for (int i = 0; i < 10; ++i) Tick();
    PlatformInjectPen(PEN_MOVE, x1, y1);
    Pump();
    Tick();
    PlatformInjectPen(PEN_UP, x1, y1);
    Pump();
    Tick();
    Tick();
    // Pushes the last tap far into the past, so the next Tap after a drag never waits.
    last_tap_ticks_ = -1000;
}

void PlayerHands::Look(int x, int y) {
    // A world point maps to a minimap cell by dividing by 16, clamped to 0..63: x = 1000 gives
    // cell 62, while x = 2000 is clamped to 63.
    const int mx = std::min(std::max(x / 16, 0), 63), my = std::min(std::max(y / 16, 0), 63);
    Tap(mx, MINIMAP_TOP + my);
}

bool PlayerHands::OnView(int sx, int sy) {
    // A two-pixel margin inside the screen's width and the map view's height.
    return sx >= 2 && sx <= SCREEN_WIDTH - 3 && sy >= 2 && sy <= MAP_VIEW_HEIGHT - 3;
}

bool PlayerHands::InBox(const Entity& e, int x, int y, int widen) {
    const int r = e.size + widen;
    // The box is a square with half-side size + widen, centred on the drawn position (y − z), so a
    // raised entity is tested where it appears.
    return std::abs(x - e.x) <= r && std::abs(y - (e.y - e.z)) <= r;
}

bool PlayerHands::PointOn(const Entity& target, int* sx, int* sy, bool on_view) {
    // Tries square rings outward from the drawn centre, ring 0 first, so the first uncovered point
    // found is as near the middle as the rings allow; projectiles and animations never count as
    // cover.
    for (int ring = 0; ring <= target.size; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                // Keeps only the points on the ring's edge, so each point is tried once.
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const int wx = target.x + dx, wy = target.y - target.z + dy;
                bool covered = false;
                for (const Entity* e = target.next; e && !covered; e = e->next)
                    covered = e->id != PROJECTILE_ID && !e->isanim && InBox(*e, wx, wy, 0);
                if (covered || !InBox(target, wx, wy, 0)) continue;
                *sx = wx - view.camera_x;
                *sy = wy - view.camera_y;
                // With on_view false, the first uncovered point is returned even when it is off
                // the screen, which tests whether an entity can be tapped without moving the view.
                if (!on_view || OnView(*sx, *sy)) return true;
            }
    return false;
}

bool PlayerHands::GroundPoint(int x, int y, int* sx, int* sy) {
    // Ground is drawn raised by a quarter of its height, so the search starts where the point
    // appears on screen.
    const int drawn_y = y - GroundHeight(x, y) / 4;
    // Tries rings in 4-pixel steps out to 40 pixels, and every entity must clear the point by 5
    // pixels.
    for (int ring = 0; ring <= 40; ring += 4)
        for (int dy = -ring; dy <= ring; dy += 4)
            for (int dx = -ring; dx <= ring; dx += 4) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const int wx = x + dx, wy = drawn_y + dy;
                bool covered = false;
                for (const Entity* e = mission.entity_list; e && !covered; e = e->next)
                    covered = e->id != PROJECTILE_ID && !e->isanim && InBox(*e, wx, wy, 5);
                if (covered) continue;
                *sx = wx - view.camera_x;
                *sy = wy - view.camera_y;
                if (OnView(*sx, *sy)) return true;
            }
    return false;
}

bool PlayerHands::Aim(uint32_t id, int* sx, int* sy) {
    const Entity* e = ById(id);
    if (!e) return false;
    Look(e->x, e->y - e->z);
    // Looking ticks the game, so the entity is fetched again, as it may be gone.
    e = ById(id);
    return e && PointOn(*e, sx, sy);
}

bool PlayerHands::Select(uint32_t id) {
    int sx, sy;
    if (!Aim(id, &sx, &sy)) return false;
    Tap(sx, sy);
    const Entity* e = ById(id);
    // A tap that took a covering unit, or left others selected, reads as failure.
    return e && e->selected && view.selected_count == 1;
}

bool PlayerHands::OrderOnto(uint32_t id) {
    int sx, sy;
    if (!Aim(id, &sx, &sy)) return false;
    DoubleTap(sx, sy);
    return true;
}

bool PlayerHands::OrderOntoField(int x, int y) {
    Look(x, y);
    for (const Entity* f = mission.entity_list; f; f = f->next) {
        int sx, sy;
        // Fields are matched by their exact position, since they have no id.
        if (f->type != R0MINERAL || f->x != x || f->y != y || !PointOn(*f, &sx, &sy)) continue;
        DoubleTap(sx, sy);
        return true;
    }
    return false;
}

bool PlayerHands::OrderTo(int x, int y) {
    Look(x, y);
    int sx, sy;
    if (!GroundPoint(x, y, &sx, &sy)) return false;
    DoubleTap(sx, sy);
    return true;
}

int PlayerHands::DragAround(int x, int y, int half_x, int half_y) {
    Look(x, y);
    // Screen centre of the box, with the ground height taken off as in GroundPoint.
    const int cx = x - view.camera_x, cy = y - GroundHeight(x, y) / 4 - view.camera_y;
    // Kept inside the strips where a held pen scrolls the view.
    const int x0 = std::max(cx - half_x, 16), x1 = std::min(cx + half_x, SCREEN_WIDTH - 17);
    const int y0 = std::max(cy - half_y, 16), y1 = std::min(cy + half_y, MAP_VIEW_HEIGHT - 16);
    Drag(x0, y0, x1, y1);
    // Counts whatever the drag selected, harvesters included.
    return view.selected_count;
}

void PlayerHands::AssignToGroup(int group) {
    Tap(ASSIGN_BUTTON_X, ASSIGN_BUTTON_Y);
    Tap(GROUP_BUTTON_X[group - 1], GROUP_BUTTON_Y);
}

int PlayerHands::RecallGroup(int group) {
    Tap(GROUP_BUTTON_X[group - 1], GROUP_BUTTON_Y);
    return view.selected_count;
}

bool PlayerHands::Buy(uint32_t building, int type, bool with_key) {
    if (!Select(building)) return false;
    Entity* b = ById(building);
    if (!b) return false;
    BuildEntry entries[BUILD_LIST_ENTRIES];
    const int n = LayOutBuildList(*b, entries);
    for (int k = 0; k < n; ++k) {
        if (entries[k].type != type) continue;
        // Compares the queue before and after, so a tap the game ignored (a missed icon, too
        // little money) returns false; only the first entry of the type is tried.
        const int before = Queued(*b, type);
        if (with_key)
            ActionTap(entries[k].x + 10, entries[k].y + 10);
        else
            DoubleTap(entries[k].x + 10, entries[k].y + 10);
        b = ById(building);
        return b && Queued(*b, type) > before;
    }
    return false;
}

bool PlayerHands::SetRally(uint32_t building, int x, int y) {
    return Select(building) && OrderTo(x, y);
}

void PlayerHands::StartMission(const char* mission, uint32_t seed) {
    GameDriverTest::StartMission(mission);
    mission_start_ticks_ = ticks_;
    const char* tuning_seed = std::getenv("CAMPAIGN_SEED");
    // A seed given wins; CAMPAIGN_SEED is read only when none is, and with neither the seed
    // StartMission set stays.
    if (seed != GAME_SEED)
        GameSeedRandom(seed);
    else if (tuning_seed)
        GameSeedRandom(static_cast<uint32_t>(std::atoi(tuning_seed)));
}

long PlayerHands::GameSeconds() const {
    // Whole seconds since the mission started, truncated.
    return (ticks_ - mission_start_ticks_) * GAME_TICK_MS / 1000;
}

} // namespace players
