// Hit areas of the panel come from the panel's own layout (interface_panel.h) wherever it draws an icon, so a
// tap hits exactly what is shown; the fixed buttons keep their rectangles here. An upgrade bought costs a
// third more than it did; one taken back gives back what was paid and leaves the price of the level it goes
// back to, so buying and taking back never pays and a save (which keeps levels) prices alike.
#include "game/world/view/panel_input.h"

#include <cstdlib>

#include "game/runtime/helpers.h"
#include "game/runtime/screen.h"
#include "game/world/movement/passability.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/selection.h"
#include "game/world/view/thumbnail.h"

const char NOT_ENOUGH_TESSARIN[] = "not enough Tessarin";
const char CANNOT_BUILD_THERE[] = "can't build there";
const char UNPOWERED_TEXT[] = "can't build, structure unpowered";

namespace {

const char INGAME_MENU_IN[] = "\\main\\menu\\ingame.script.in.txt";
const char INGAME_BRIEFING_IN[] = "\\main\\menu\\briefing.script.in.ingame.txt";

// Panel rectangles, both bounds included, in screen pixels.
bool In(int x, int y, int left, int right, int top, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}
bool OnMinimap(int x, int y) {
    return In(x, y, 0, 64, PANEL_TOP + 18, PANEL_TOP + 82);
}
// Group button 1-5 under the point, 0 none.
int GroupButtonAt(int x, int y) {
    static const int spans[GROUP_COUNT][2] = {{3, 20}, {21, 37}, {39, 55}, {57, 73}, {75, 91}};
    if (y < PANEL_TOP + 3 || y > PANEL_TOP + 13) return 0;
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (x >= spans[g][0] && x <= spans[g][1]) return g + 1;
    return 0;
}

int ClampInt(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

bool IsUpgradeType(int type) {
    return type == UPGRADEHEALTH || type == UPGRADEAIR || type == UPGRADEGROUND;
}

void Refuse(const char* text) {
    SetMessage("%s", text);
}

// The in-game menu or the briefing: the script plays first, then the menu page.
void OpenIngamePage(const char* script, int page) {
    QueuePush(flow.script_queue, QUEUE_INGAME_MENU, nullptr, QueueEnd::FRONT);
    QueuePush(flow.script_queue, QUEUE_SCRIPT, script, QueueEnd::FRONT);
    flow.menu_page = page;
    flow.game_state = STATE_NEXT;
    mission.paused_elapsed = TicksSince(mission.mission_start_tick);
}

void Produce(Entity& e, int type) {
    EntityType* t = TypeAt(type);
    const EntityType* own = TypeAt(e.type);
    if (!t || !e.production) return;
    if (mission.player_account.amount < t->price) {
        Refuse(NOT_ENOUGH_TESSARIN);
        return;
    }
    // A structure that consumes power produces nothing while the balance is 0 or less.
    if (own && own->powerdrain < 0 && mission.player_account.power <= 0) {
        Refuse(UNPOWERED_TEXT);
        return;
    }
    if (!EnqueueProduction(e.production, type, t->price)) return; // the queue is full
    AddTessarin(mission.player_account, -static_cast<int64_t>(t->price));
    if (IsUpgradeType(type) && t->base_level < UPGRADE_LEVEL_MAX) {
        t->base_level += 1;
        t->price = RaisedUpgradePrice(t->price);
    }
}

void PlaceSite(Entity& e, int type) {
    const EntityType* t = TypeAt(type);
    const EntityType* site = TypeAt(R0MUTATING);
    const EntityType* builder = TypeAt(e.type);
    if (!t || !site) return;
    if (mission.player_account.amount < t->price) {
        Refuse(NOT_ENOUGH_TESSARIN);
        return;
    }
    // 1. The building's square must be clear at its corners and centre.
    const int h = t->radius;
    const int points[5][2] = {
        {e.x - h, e.y - h}, {e.x + h, e.y - h}, {e.x + h, e.y + h}, {e.x - h, e.y + h}, {e.x, e.y}};
    for (const auto& p : points)
        if (!IsClearOfBuildings(p[0], p[1])) {
            Refuse(CANNOT_BUILD_THERE);
            return;
        }
    // 2. The unit becomes a construction site where it stands; the site counts for power as what it is
    //    now, not as the unit it was.
    AddTessarin(mission.player_account, -static_cast<int64_t>(t->price));
    AddPower(mission.player_account,
             static_cast<int64_t>(site->powerdrain) - (builder ? builder->powerdrain : 0));
    e.type = R0MUTATING;
    ClearWaypoints(&e.coarse_path);
    ClearWaypoints(&e.fine_path);
    e.isbuilding = 1;
    e.dest_x = e.x;
    e.dest_y = e.y;
    e.hit_points = 1;
    e.produce_type = type;
    e.cangather = 0;
    e.harvesting = 0;
    e.size = t->radius;
    IndexMoved(&e);
    e.max_hit_points = EntityHitPoints(type, 10);
    e.waypoint_x = e.x;
    e.waypoint_y = e.y;
}

void TakeOutOfQueue(Entity& e, int slot) {
    ProductionQueue& q = *e.production;
    const int paid = q.slots[slot].param;
    const int type = DequeueProduction(&q, slot);
    if (type == -1) return;
    AddTessarin(mission.player_account, paid);
    if (IsUpgradeType(type)) {
        if (EntityType* t = TypeAt(type)) {
            if (t->base_level > 1) t->base_level -= 1;
            t->price = UpgradePrice(t->base_price, t->base_level);
        }
    }
    if (slot == 0) q.progress = q.build_time = 0;
}

} // namespace

void MinimapTap(int x, int y) {
    // 1.-3. Glide about 20 world pixels a frame toward the point, unless an action key is held.
    if (view.action_key_held) return;
    const int dx = 16 * x - view.camera_x - 120;
    const int dy = 16 * (y - MINIMAP_TOP) - view.camera_y - 110;
    const int d = Distance(dx, dy) + 1;
    if (OnMinimap(x, y) && std::abs(dx) > 5 && std::abs(dy) > 5) {
        view.camera_x = ClampInt(view.camera_x + dx * 20 / d, 0, CAMERA_MAX_X);
        view.camera_y = ClampInt(view.camera_y + dy * 20 / d, 0, CAMERA_MAX_Y);
    }
    // 4. The pressed button.
    const int group = GroupButtonAt(x, y);
    view.active_button = group ? group : In(x, y, 0, 33, PANEL_TOP + 87, PANEL_TOP + 100) ? 6 : 0;
}

void PanelTap(int x, int y) {
    // 1.-2. No button pressed; the minimap centres the view.
    view.active_button = 0;
    if (OnMinimap(x, y) && !view.action_key_held) {
        view.camera_x = ClampInt(16 * x - 120, 0, CAMERA_MAX_X);
        view.camera_y = ClampInt(16 * (y - MINIMAP_TOP) - 110, 0, CAMERA_MAX_Y);
    }
    // 3.-4. The in-game menu and the briefing.
    if (In(x, y, 0, 35, PANEL_TOP + 87, PANEL_TOP + 100)) {
        MakeThumbnail();
        OpenIngamePage(INGAME_MENU_IN, MENU_BUTTONS);
        return;
    }
    if (In(x, y, 37, 67, PANEL_TOP + 87, PANEL_TOP + 100)) {
        OpenIngamePage(INGAME_BRIEFING_IN, MENU_BRIEFING);
        return;
    }
    // 5.-6. Groups.
    if (In(x, y, 95, 106, PANEL_TOP + 3, PANEL_TOP + 23)) view.group_assign_mode = !view.group_assign_mode;
    if (const int g = GroupButtonAt(x, y)) {
        if (view.group_assign_mode)
            AssignGroup(g);
        else
            SelectGroup(g);
    }
    // 7. A multiple selection narrows to the entity under its icon.
    if (view.selected_count > 1) {
        const int icon = SelectionIconAt(x, y);
        if (icon < 0) return;
        Entity* chosen = nullptr;
        int k = 0;
        for (Entity* e = mission.entity_list; e && !chosen; e = e->next)
            if (e->selected && k++ == icon) chosen = e;
        if (!chosen) return;
        for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
        chosen->selected = 1;
        view.selected_count = 1;
        return;
    }
    // 8. A build icon of the player's single selection opens its pop-up.
    if (Entity* e = SingleSelected()) {
        if (IsPlayerId(e->id) && e->id != NEUTRAL_ID) {
            BuildEntry entries[BUILD_LIST_ENTRIES];
            const int k = BuildEntryAt(entries, LayOutBuildList(*e, entries), x, y);
            if (k >= 0) {
                view.popup_visible = 1;
                view.popup_counter = 0;
                view.popup_type = entries[k].type;
            }
        }
    }
    // 9. Any other tap lets an open pop-up sink away.
    if (view.popup_counter != 0) view.popup_counter = POPUP_CLOSING;
}

void PanelAction(int x, int y) {
    // 1. An open pop-up closes.
    view.popup_slide = 0;
    view.popup_counter = POPUP_CLOSING;
    // 2. The minimap: an order to the world point, as if it had been tapped on the map.
    if (OnMinimap(x, y)) {
        view.pen_x = 16 * x - view.camera_x;
        view.pen_y = 16 * (y - MINIMAP_TOP) - view.camera_y;
        IssueOrder();
        return;
    }
    // 3. The economic commands of the player's single selection.
    Entity* e = SingleSelected();
    if (!e || !IsPlayerId(e->id) || e->id == NEUTRAL_ID) return;
    if (e->type == R0MUTATING) {
        // 3.1 Cancel a construction site: it is removed and its full price comes back.
        if (x > 189 && y > 305 && e->hit_points != -2) { // -2: already cancelled, removed next frame
            e->hit_points = -2;
            if (const EntityType* t = TypeAt(e->produce_type)) AddTessarin(mission.player_account, t->price);
        }
        return;
    }
    // 3.2 Blow up a building: nothing comes back.
    if (e->isbuilding && In(x, y, 70, 85, 311, SCREEN_HEIGHT - 1)) {
        e->hit_points = -2;
        return;
    }
    // 3.3 The build list.
    BuildEntry entries[BUILD_LIST_ENTRIES];
    const int k = BuildEntryAt(entries, LayOutBuildList(*e, entries), x, y);
    if (k >= 0) {
        if (e->isbuilding)
            Produce(*e, entries[k].type);
        else
            PlaceSite(*e, entries[k].type);
        return;
    }
    // 3.4 A production slot gives its order back.
    if (e->isbuilding && e->canbuild && e->production) {
        const int slot = ProductionSlotAt(x, y);
        if (slot >= 0) TakeOutOfQueue(*e, slot);
    }
}
