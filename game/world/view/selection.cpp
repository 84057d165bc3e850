// Selection, orders and input. Groups hold ids, not pointers, so a group survives its members' deaths and
// a saved game; a group is cut at 299 members, the last slot being the terminator.
#include "game/world/view/selection.h"

#include <cstdlib>

#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/weapons.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"

namespace {

// World point under the pen: the pen's screen position plus the camera offset. SelectAtPen and
// IssueOrder both take the pen point this way.
int PenWorldX() {
    return view.pen_x + view.camera_x;
}
int PenWorldY() {
    return view.pen_y + view.camera_y;
}

// Square hit box with half-width size + widen, centred on the drawn position. Using y - z means a
// unit drawn raised on a hill or in the air is hit where it appears. For example, size 8 and widen
// 3 accept points up to 11 pixels away on each axis.
bool BoxContains(const Entity& e, int x, int y, int widen) {
    const int r = e.size + widen;
    return std::abs(x - e.x) <= r && std::abs(y - (e.y - e.z)) <= r;
}

// The last entity in list order under the point (projectiles and effects never count).
Entity* EntityAt(int x, int y, int widen) {
    // Later matches overwrite earlier ones, so where boxes overlap, the entity furthest down the
    // list wins.
    Entity* found = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->id != PROJECTILE_ID && !e->isanim && BoxContains(*e, x, y, widen)) found = e;
    return found;
}

// The last mineral field in list order whose box holds the point.
const Entity* FieldAt(int x, int y) {
    const Entity* found = nullptr;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == R0MINERAL && BoxContains(*e, x, y, 0)) found = e;
    return found;
}

void PlaySelect(const Entity& e) {
    PlayTypeSound(e.type, SOUND_SELECT, PositionalVolume(e.x, e.y));
}

// Clears the flag on every entity, not only on selected ones, and resets the count.
void DeselectAll() {
    for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
    view.selected_count = 0;
}

// A quarter of the ground height: the number of rows by which ground at that point is drawn
// raised. The drawing test shows height 40 lifting a unit by 10.
int H4(int x, int y) {
    return GroundHeight(x, y) / 4;
}

// Order sounds: at most five a call, one a type.
struct OrderSounds {
    // The number of distinct types played so far. The first five slots of types hold them.
    int played = 0;
    int types[5] = {};
    void Play(const Entity& e, int event) {
        if (played >= 5) return;
        for (int k = 0; k < played; ++k)
            if (types[k] == e.type) return;
        types[played++] = e.type;
        PlayTypeSound(e.type, event, PositionalVolume(e.x, e.y));
    }
};

// The low 16 bits carry x and the high 16 bits carry y. Both are sign-extended, so a pen position
// left of or above the window stays negative.
void PenXY(uint32_t lparam, int* x, int* y) {
    *x = static_cast<int16_t>(lparam & 0xFFFF);
    *y = static_cast<int16_t>(lparam >> 16);
}

} // namespace

// The key is cut to 16 bits before it is compared with the bindings. Any of A, B, C or Start sets
// action_key_held, and while it is set GamePenUp turns every tap into an order.
void GameKeyDown(int key) {
    const int16_t k = static_cast<int16_t>(key);
    if (k == game_keys.vkUp) view.scroll_up_key = 1;
    if (k == game_keys.vkDown) view.scroll_down_key = 1;
    if (k == game_keys.vkLeft) view.scroll_left_key = 1;
    if (k == game_keys.vkRight) view.scroll_right_key = 1;
    if (k == game_keys.vkA || k == game_keys.vkB || k == game_keys.vkC || k == game_keys.vkStart)
        view.action_key_held = 1;
}

void GameKeyUp(int key) {
    const int16_t k = static_cast<int16_t>(key);
    if (k == game_keys.vkUp) view.scroll_up_key = 0;
    if (k == game_keys.vkDown) view.scroll_down_key = 0;
    if (k == game_keys.vkLeft) view.scroll_left_key = 0;
    if (k == game_keys.vkRight) view.scroll_right_key = 0;
    if (k == game_keys.vkA || k == game_keys.vkB || k == game_keys.vkC || k == game_keys.vkStart)
        view.action_key_held = 0;
}

// The down point and the camera at that moment are kept so that DrawDragRectangle can pin the
// start corner in the world while the view scrolls. A drag is allowed only if the press lands
// within x 10-230 and y 10-210.
void GamePenDown(uint32_t lparam) {
    int x, y;
    PenXY(lparam, &x, &y);
    view.pen_x = view.down_x = x;
    view.pen_y = view.down_y = y;
    view.down_camera_x = view.camera_x;
    view.down_camera_y = view.camera_y;
    view.pen_held = 1;
    view.tap_pending = view.order_pending = view.drag_released = 0;
    view.pen_down_tick = GameTicks();
    view.drag_allowed = x >= 10 && x <= 230 && y >= 10 && y <= 210;
}

// A drag begins only above row 220, only once DRAG_AFTER_MS have passed since the press, and only
// if the press was in the drag zone. Once set, it lasts until the pen is lifted.
void GamePenMove(uint32_t lparam) {
    PenXY(lparam, &view.pen_x, &view.pen_y);
    if (view.pen_y < 220 && TicksSince(view.pen_down_tick) > DRAG_AFTER_MS && view.drag_allowed)
        view.dragging = 1;
}

// Strict bounds: both offsets from the last single tap must be under 10 pixels, so (50,50) then
// (59,41) is near, while (60,50) is not.
bool IsNearLastTap() {
    return view.pen_x - 10 < view.last_tap_x && view.last_tap_x < view.pen_x + 10 &&
           view.pen_y - 10 < view.last_tap_y && view.last_tap_y < view.pen_y + 10;
}

// A drag release only raises drag_released. Any other lift is an order when it falls within 600
// ticks of the previous lift and near the last single tap, or when an action key is held.
// Otherwise it is a single tap and becomes the new reference point.
void GamePenUp(uint32_t lparam) {
    PenXY(lparam, &view.pen_x, &view.pen_y);
    view.pen_held = 0;
    if (view.dragging) {
        view.drag_released = 1;
        view.dragging = 0;
        return;
    }
    if ((TicksSince(view.last_tap_tick) <= 600 && IsNearLastTap()) || view.action_key_held) {
        view.tap_pending = 0;
        view.order_pending = 1;
    } else {
        view.tap_pending = 1;
        view.order_pending = 0;
        view.last_tap_x = view.pen_x;
        view.last_tap_y = view.pen_y;
    }
    // The time updates after an order too, but the position does not. A third quick tap near the
    // first single tap is therefore again an order.
    view.last_tap_tick = GameTicks();
}

const Entity* OrderTargetAt(int x, int y) {
    const Entity* target = EntityAt(x, y, 0);
    if (target && IsPlayerId(target->id) && target->id != NEUTRAL_ID && !target->isbuilding)
        if (const Entity* field = FieldAt(x, y)) return field;
    return target;
}

// The widened box decides whether the tap hit anything at all; on a miss the selection is kept. A
// tap close to an entity but outside its exact box clears the selection and selects nothing.
void SelectAtPen() {
    const int x = PenWorldX(), y = PenWorldY();
    if (!EntityAt(x, y, 3)) return;
    DeselectAll();
    Entity* e = EntityAt(x, y, 0);
    if (!e) return;
    e->selected = 1;
    view.selected_count = 1;
    PlaySelect(*e);
}

// The corners may come in any order. Every entity is deselected first. Units with ids from 1 to
// below PROJECTILE_ID inside the box are selected. A building is taken only when no unit was, and
// then only the first one in list order. Only one select sound plays.
void SelectInRectangle(int x0, int y0, int x1, int y1) {
    const int lx = x0 < x1 ? x0 : x1, hx = x0 < x1 ? x1 : x0;
    const int ly = y0 < y1 ? y0 : y1, hy = y0 < y1 ? y1 : y0;
    view.selected_count = 0;
    Entity* building = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        const bool inside = e->x >= lx && e->x <= hx && e->y - e->z >= ly && e->y - e->z <= hy;
        const bool player = e->id > 0 && e->id < PROJECTILE_ID;
        e->selected = 0;
        if (!inside || !player) continue;
        if (e->isbuilding) {
            if (!building) building = e;
            continue;
        }
        e->selected = 1;
        if (view.selected_count++ == 0) PlaySelect(*e);
    }
    if (view.selected_count == 0 && building) {
        building->selected = 1;
        view.selected_count = 1;
        PlaySelect(*building);
    }
}

// The selected ids are copied in list order, at most GROUP_SIZE - 1 of them, and the list ends
// with PROJECTILE_ID. An empty selection leaves just the terminator. Assign mode ends.
void AssignGroup(int group) {
    static const char* const kNames[GROUP_COUNT] = {"one", "two", "three", "four", "five"};
    if (group < 1 || group > GROUP_COUNT) return;
    SetMessage("Group %s assigned", kNames[group - 1]);
    uint32_t* g = view.group_members[group - 1];
    int n = 0;
    for (const Entity* e = mission.entity_list; e && n < GROUP_SIZE - 1; e = e->next)
        if (e->selected) g[n++] = e->id;
    g[n] = PROJECTILE_ID;
    view.group_assign_mode = 0;
}

// The scan stops at the terminator or at GROUP_SIZE. Ids of entities no longer in the list match
// nothing, so the count covers only survivors.
void SelectGroup(int group) {
    if (group < 1 || group > GROUP_COUNT) return;
    const uint32_t* g = view.group_members[group - 1];
    view.selected_count = 0;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        e->selected = 0;
        for (int k = 0; k < GROUP_SIZE && g[k] != PROJECTILE_ID; ++k)
            if (g[k] == e->id) {
                e->selected = 1;
                ++view.selected_count;
                break;
            }
    }
}

void IssueOrder() {
    const IndexScope indexed;
    // 1. The target under the pen, or open ground.
    const int ox = PenWorldX(), oy = PenWorldY();
    const Entity* target = OrderTargetAt(ox, oy);
    const uint32_t tid = target ? target->id : OPEN_GROUND_ID;
    const int tx = target ? target->x : 0, ty = target ? target->y : 0;
    const bool tflying = target && target->flying;
    const bool open_ground = tid == OPEN_GROUND_ID;
    // On open ground the goal is the pen point with the height offset added back to turn the drawn
    // row into a map row; otherwise it is the target's own position.
    const int gx = open_ground ? ox : tx;
    const int gy = open_ground ? oy + H4(ox, oy) : ty;
    OrderSounds sounds;
    GroupOrder group(gx, gy);
    // The ground members marked as the order's first: their spots keep clear of where other units head,
    // not of where they themselves were sent before.
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->selected && e->id < PROJECTILE_ID && !e->isbuilding && !e->flying) group.Enlist(e);
    // 2. Every selected entity of the player.
    for (Entity* e = mission.entity_list; e; e = e->next) {
        if (!e->selected || e->id >= PROJECTILE_ID) continue;
        // 2.1, 2.2 What the order means for it.
        if (e->cangather) {
            // A gatherer harvests only when the target id is 0. Any other target, and open ground,
            // stops harvesting and plays the move sound.
            if (tid == 0) {
                e->harvest_x = tx;
                e->harvest_y = ty;
                e->harvesting = 1;
                sounds.Play(*e, SOUND_ATTACK);
            } else {
                e->harvest_x = -1;
                e->harvesting = 0;
                sounds.Play(*e, SOUND_MOVE);
            }
        } else if (e->canattack && tid > PROJECTILE_ID && tid != OPEN_GROUND_ID) {
            e->target_id = tid;
            e->hold_target = 1;
            sounds.Play(*e, SOUND_ATTACK);
        } else if (open_ground) {
            e->target_id = 0;
            e->hold_target = 0;
            e->harvesting = 0;
            sounds.Play(*e, SOUND_MOVE);
        }
        // 2.3 Movement, or a rally point for a producing building.
        if (e->isbuilding) {
            if (e->canbuild && e->produce_type == -1) {
                e->rally_x = ox;
                e->rally_y = oy;
                SetMessage("Rally point established");
            }
            FaceWaypoint(e);
            continue;
        }
        // The radius passed with the order: 40 for open ground, 100 for an entity.
        const int radius = open_ground ? 40 : 100;
        if (e->flying)
            OrderMove(gx, gy, e);
        else
            OrderGroupMember(&group, e, gx, gy, radius);
        // An attacker's destination is the target itself, shifted when only one of the two flies.
        // Example: a ground unit ordered on a flyer at ty 300 over height 40 heads to 300 + 10 -
        // 64 = 246; a flyer ordered on a ground target there heads to 300 - 10 + 64 = 354.
        if (!open_ground) {
            if (e->hold_target) {
                e->dest_x = tx;
                e->dest_y = ty;
                if (tflying && !e->flying) e->dest_y = ty + H4(tx, ty) - 64;
                if (e->flying && !tflying) e->dest_y = ty - H4(tx, ty) + 64;
            }
            e->replanned = 0;
        }
        // 2.4
        FaceWaypoint(e);
    }
}

// The start corner is taken back to the screen through the camera change. Example: pressed at
// screen x 50 with the camera at 100, and the camera now at 120, gives sx 30. Blue edges frame a
// tinted inside (border excluded, visible pixels only), and a red cross marks the pen.
void DrawDragRectangle() {
    if (!main_screen) return;
    Screen& s = *main_screen;
    const int sx = view.down_x + view.down_camera_x - view.camera_x,
              sy = view.down_y + view.down_camera_y - view.camera_y;
    s.DrawLine(sx, sy, view.pen_x, sy, 0x001F);
    s.DrawLine(sx, sy, sx, view.pen_y, 0x001F);
    s.DrawLine(sx, view.pen_y, view.pen_x, view.pen_y, 0x001F);
    s.DrawLine(view.pen_x, sy, view.pen_x, view.pen_y, 0x001F);
    const int lx = sx < view.pen_x ? sx : view.pen_x, hx = sx < view.pen_x ? view.pen_x : sx;
    const int ly = sy < view.pen_y ? sy : view.pen_y, hy = sy < view.pen_y ? view.pen_y : sy;
    for (int y = ly + 1; y < hy; ++y)
        for (int x = lx + 1; x < hx; ++x)
            if (s.Visible(x, y))
                s.back_buffer[y * SCREEN_WIDTH + x] = TintPixel(s.back_buffer[y * SCREEN_WIDTH + x]);
    s.DrawLine(view.pen_x - 3, view.pen_y - 3, view.pen_x + 3, view.pen_y + 3, 0xF800);
    s.DrawLine(view.pen_x - 3, view.pen_y + 3, view.pen_x + 3, view.pen_y - 3, 0xF800);
}

// Each mark is a tinted copy of pixels a few rows or columns away, not a flat colour. Row 206
// takes row 210, row 12 takes row 9, column 13 takes column 9 and column 226 takes column 230.
void DrawViewFrame() {
    if (!main_screen) return;
    uint16_t* b = main_screen->back_buffer;
    auto row = [&](int y, int from_y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) b[y * SCREEN_WIDTH + x] = TintPixel(b[from_y * SCREEN_WIDTH + x]);
    };
    auto column = [&](int x, int from_x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) b[y * SCREEN_WIDTH + x] = TintPixel(b[y * SCREEN_WIDTH + from_x]);
    };
    row(206, 210, 0, 17);
    row(206, 210, 222, 239);
    row(206, 210, 113, 126);
    row(12, 9, 113, 126);
    for (int x : {13, 226}) {
        const int from = x == 13 ? 9 : 230;
        column(x, from, 12, 21);
        column(x, from, 202, 219);
        column(x, from, 103, 116);
    }
}
