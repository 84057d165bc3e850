// The panel is drawn from scratch every drawn frame over its background picture; nothing of it is kept
// between frames except the pop-up's slide, the power read-out's blink and the unpowered minimap's
// animation, which every mission starts afresh. Pictures are shared images held by file-level objects,
// placed once when loaded.
#include "game/world/view/interface_panel.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "game/runtime/image.h"
#include "game/runtime/screen.h"
#include "game/world/rules/fog.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/selection.h"

namespace {

// Colours for the production progress line and the minimap dots of the player's entities, enemy
// entities and mineral fields.
constexpr uint16_t PROGRESS_COLOUR = 0xFFFF;
constexpr uint16_t ENEMY_DOT = 0xF800;
constexpr uint16_t PLAYER_DOT = 0x3FC0;
constexpr uint16_t FIELD_DOT = 0xCE59;

// The panel's pictures, loaded once and kept for the run (as the other loaded pictures are); the mission
// reset only restarts their animation (RestartPanelAnimation).
Image cross_image, background_image, resource_image, build_panel_image, self_destruct_image, cancel_image,
    power_image, infobox_image, group_images[GROUP_COUNT], group_assign_image, menu_button_image, next_image,
    next_active_image, previous_image, previous_active_image, unpowered_image;

// Loads the shared picture and gives it its fixed place; pictures that are later drawn with a
// plain Draw() rely on this position.
void Place(Image& image, const char* name, int x, int y) {
    image.Load(name, ImageCopy::SHARED);
    image.SetPosition(x, y);
}

// Moves the shared picture to the point before drawing, so the same image can serve many places in
// one frame; the new position stays for any later plain Draw(). A null picture (a type without an
// icon) draws nothing.
void DrawAt(Image* image, int x, int y) {
    if (!image) return;
    image->SetPosition(x, y);
    image->Draw();
}

// An unknown type, for which TypeAt gives null, draws no icon.
void DrawIcon(int type, int x, int y) {
    if (const EntityType* t = TypeAt(type)) DrawAt(t->icon_image, x, y);
}

// A bar of `width` pixels filled in proportion; nothing for a record without hit points.
void DrawBar(int x, int y, int width, int value, int full) {
    // The background line always spans the full width, even when there is no fill.
    main_screen->DrawHLine(x, y, width, PANEL_BAR_BACK);
    if (full <= 0) return;
    if (value < 0) value = 0;
    if (value > full) value = full;
    // The value is clamped to 0..full, and the product is taken in 64 bits so value*width cannot
    // overflow; for example, 30 of 120 hit points on a 125-pixel bar gives 3750/120 = 31 filled
    // pixels.
    main_screen->DrawHLine(x, y, static_cast<int>(static_cast<long long>(value) * width / full), PANEL_TEXT);
}

// Upgrades show their level in the pop-up where other types show their power drain.
bool IsUpgradeType(int type) {
    return type == UPGRADEHEALTH || type == UPGRADEAIR || type == UPGRADEGROUND;
}

void DrawTypePopup() {
    // 1.-3. Rise 8 pixels a frame over nine frames, sink after POPUP_CLOSING, close after 160.
    const int n = ++view.popup_counter;
    // The counter advances once per drawn frame. Starting from 0, the slide grows by 8 on frames 8
    // to 16, reaching 72, and stops there because 72 is not below 71.
    if (view.popup_slide < 71 && n > 7 && n < 20) view.popup_slide += 8;
    // From frame 151 the slide falls 8 a frame to 0 by frame 159, and the pop-up closes at 161.
    // PanelTap and PanelAction set the counter to POPUP_CLOSING, so the sinking starts on the next
    // drawn frame.
    if (n > POPUP_CLOSING && view.popup_slide > 0)
        view.popup_slide -= 8;
    else if (n > 160)
        view.popup_visible = 0;
    const EntityType* t = TypeAt(view.popup_type);
    // A type that no longer resolves closes the pop-up at once, after the counter has already
    // advanced.
    if (!t) {
        view.popup_visible = 0;
        return;
    }
    // 4.-6. Box, icon, name, price and power or level, description.
    Screen& s = *main_screen;
    // Every part of the box is offset upward by the slide, so the box, icon and text rise and sink
    // together.
    DrawAt(&infobox_image, 122, 221 - view.popup_slide);
    DrawAt(t->icon_image, 129, 229 - view.popup_slide);
    s.SetTextX(151);
    s.SetTextY(229 - view.popup_slide);
    char line[96];
    // A type without a name prints an empty heading, and the line break still moves the cursor to
    // the price line.
    std::snprintf(line, sizeof line, "%s\n", t->name ? t->name : "");
    s.DrawTextAtCursor(line, PANEL_HEADING);
    if (IsUpgradeType(view.popup_type))
        std::snprintf(line, sizeof line, "Tessarin: %d\nlevel: %d", t->price, t->base_level);
    else
        std::snprintf(line, sizeof line, "Tessarin: %d\nPower: %d", t->price, t->powerdrain);
    s.DrawTextAtCursor(line, PANEL_TEXT);
    s.DrawText(t->description, 131, 254 - view.popup_slide, PANEL_TEXT);
}

// MinimapTap sets active_button: 1 to 5 are the group buttons, indexed from 0 in group_images, and
// 6 is the menu button.
void DrawButtonHighlights() {
    if (view.active_button >= 1 && view.active_button <= GROUP_COUNT)
        group_images[view.active_button - 1].Draw();
    if (view.active_button == 6) menu_button_image.Draw();
    if (view.group_assign_mode) group_assign_image.Draw();
}

void DrawProductionIcons(const ProductionQueue& queue) {
    // Slots that hold -1 are empty. Icons run 3 to a row on a 21 by 23 pixel grid, the same grid
    // ProductionSlotAt tests; slot 4, for example, is drawn at (198, 297).
    for (int k = 0; k < PRODUCTION_SLOTS; ++k)
        if (queue.slots[k].type != -1) DrawIcon(queue.slots[k].type, 177 + 21 * (k % 3), 274 + 23 * (k / 3));
}

// The status lines of a unit or of a building that does not build.
void DrawStatus(const Entity& e) {
    const EntityType* t = TypeAt(e.type);
    char text[256];
    const char* first;
    // The order of the checks decides the first line: mining wins over a held target, and a target
    // held by a gatherer means a repair. Idle means the entity stands on its waypoint.
    if (e.harvesting)
        first = "status: mining\n";
    else if (e.hold_target)
        first = "status: attacking\nlocked on enemy\n";
    else if (e.target_id != 0)
        first = e.cangather ? "status: Repairing Building\n" : "status: attacking\n";
    else if (e.x == e.waypoint_x && e.y == e.waypoint_y)
        first = "status: idle\n";
    else
        first = "status: moving\n";
    // n holds the length snprintf reports. Once a write is truncated, n reaches the buffer size
    // and every later append is skipped, so text+n never points past the buffer.
    int n = std::snprintf(text, sizeof text, "%s", first);
    auto append = [&](const char* format, auto... values) {
        if (n < 0 || n >= static_cast<int>(sizeof text)) return;
        n += std::snprintf(text + n, sizeof text - n, format, values...);
    };
    if (e.cangather) append("mined:  %d\n", e.load);
    if (e.canattack) append("FirePower: %d\nReload speed: %d\nrange:  %d\n", e.damage, e.reloadtime, e.range);
    // A building shows its type's power drain, or 0 for an unknown type; a unit shows its speed
    // instead.
    if (e.isbuilding)
        append("power:  %d\n", t ? t->powerdrain : 0);
    else
        append("speed:  %d\n", e.speed);
    main_screen->DrawText(text, 85, 269, PANEL_TEXT);
}

void DrawEntityInfo(const Entity& e) {
    Screen& s = *main_screen;
    const EntityType* t = TypeAt(e.type);
    // 1. Icon and names.
    if (e.type == R0MUTATING) {
        // A construction site shows the icon and name of the building it will become on top, the
        // site type's name below it, and the cancel icon placed at (189, 305), where PanelAction
        // tests for a cancel tap.
        const EntityType* building = TypeAt(e.produce_type);
        DrawIcon(e.produce_type, 78, 241);
        if (building) s.DrawText(building->name, 135, 228, PANEL_HEADING);
        if (t) s.DrawText(t->name, 135, 284, PANEL_HEADING);
        cancel_image.Draw();
    } else {
        DrawIcon(e.type, 78, 241);
        s.DrawText(e.name ? e.name : t ? t->name : "", 135, 228, PANEL_HEADING);
    }
    // 2. Health or contents.
    char text[64];
    // A mineral field's hit points are the Tessarin left in it.
    if (e.type == R0MINERAL)
        std::snprintf(text, sizeof text, "Tessarin left: %d", e.hit_points);
    else
        std::snprintf(text, sizeof text, "Energy: %d/%d", e.hit_points, e.max_hit_points);
    s.DrawText(text, 108, 251, PANEL_TEXT);
    DrawBar(108, 257, 125, e.hit_points, e.max_hit_points);
    // 3. Nothing more of a site or of the enemy.
    if (e.type == R0MUTATING || IsEnemyId(e.id)) return;
    // 4. A consumer without power.
    if (mission.player_account.power < 0 && t && t->powerdrain < 0) {
        // This shows only for consumers (negative drain) while the balance is below 0. Produce
        // refuses to produce when the balance is 0 or less.
        s.DrawText("no power", 135, 284, PANEL_HEADING);
        return;
    }
    // 5. A building's production and self-destruct.
    const bool producer = e.isbuilding && e.canbuild;
    // A producer without a queue draws neither the build panel nor progress, but still shows its
    // build list and self-destruct icon.
    if (producer && e.production) {
        const ProductionQueue& q = *e.production;
        build_panel_image.Draw();
        DrawProductionIcons(q);
        static const char* const numbers[PRODUCTION_SLOTS] = {"1", "2", "3", "4", "5", "6"};
        for (int k = 0; k < PRODUCTION_SLOTS; ++k)
            s.DrawText(numbers[k], k % 3 == 0 ? 189 : k % 3 == 1 ? 209 : 230, k < 3 ? 283 : 307, PANEL_TEXT);
        // A build time of 0 means nothing is building, which also keeps the division below from
        // dividing by zero.
        if (q.build_time != 0) {
            // Progress is scaled to at most 19 pixels; for example, 50 of 100 ticks gives 9
            // pixels.
            const long long length = static_cast<long long>(q.progress) * 19 / q.build_time;
            s.DrawHLine(177, 294, static_cast<int>(length), PROGRESS_COLOUR);
        }
    }
    // Every shown building of the player gets the self-destruct icon, whose hit area PanelAction
    // tests at x 70 to 85 from y 311.
    if (e.isbuilding) self_destruct_image.Draw();
    // 6. What it can build.
    BuildEntry entries[BUILD_LIST_ENTRIES];
    // The same layout is used by PanelTap and PanelAction, so the icons drawn here are the ones
    // taps hit. Every entity that is not a producer, except the neutral one, then gets the status
    // lines.
    const int count = LayOutBuildList(e, entries);
    for (int k = 0; k < count; ++k) DrawIcon(entries[k].type, entries[k].x, entries[k].y);
    // 7. Status of the rest.
    if (!producer && e.id != NEUTRAL_ID) DrawStatus(e);
}

// The argument order is left, top, right, bottom, both bounds included. This differs from In in
// panel_input.cpp, which takes left, right, top, bottom.
bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// mx and my are minimap pixels, shifted down by MINIMAP_TOP onto the screen.
void PutDot(int mx, int my, uint16_t colour, bool building) {
    Screen& s = *main_screen;
    s.PutPixel(mx, my + MINIMAP_TOP, colour);
    if (!building) return;
    // A building's dot is 2x2, kept inside the minimap.
    if (mx + 1 < GRID_CELLS) s.PutPixel(mx + 1, my + MINIMAP_TOP, colour);
    if (my + 1 < GRID_CELLS) {
        s.PutPixel(mx, my + 1 + MINIMAP_TOP, colour);
        if (mx + 1 < GRID_CELLS) s.PutPixel(mx + 1, my + 1 + MINIMAP_TOP, colour);
    }
}

void DrawViewRectangle() {
    main_screen->DrawRect(view.camera_x / CELL_PIXELS, view.camera_y / CELL_PIXELS + MINIMAP_TOP,
                          (view.camera_x + VIEW_WIDTH) / CELL_PIXELS,
                          (view.camera_y + VIEW_HEIGHT) / CELL_PIXELS + MINIMAP_TOP, 0xFFFF);
}

// The entity's minimap dot; false when it lies outside the world or above or below the minimap.
bool DotOf(const Entity& e, int* mx, int* my) {
    // Points outside the world are rejected before MinimapDot looks up their ground height.
    if (e.x < 0 || e.x >= WORLD_SIZE || e.y < 0 || e.y >= WORLD_SIZE) return false;
    MinimapDot(e.x, e.y, e.flying, mx, my);
    // Flyers are lifted 64 world pixels, and high ground lifts others, so a dot near the top can
    // fall above row 0 and is skipped.
    return *my >= 0 && *my < GRID_CELLS;
}

void DrawMinimap(bool radar) {
    Screen& s = *main_screen;
    // With radar, the terrain minimap drawn earlier by DrawPanel stays, and unexplored cells are
    // painted 0 over it. Without radar, the animated unpowered picture covers the minimap and the
    // view rectangle goes under the dots rather than over them.
    if (radar) {
        for (int j = 0; j < GRID_CELLS; ++j)
            for (int i = 0; i < GRID_CELLS; ++i)
                if (FogAt(i, j) == FOG_UNEXPLORED) s.PutPixel(i, MINIMAP_TOP + j, 0);
    } else {
        unpowered_image.Animate();
        unpowered_image.Draw();
        DrawViewRectangle();
    }
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        // The single selection's information is drawn from this loop, and before the dot test, so
        // a selected entity off the minimap still shows it. Skipping DrawMinimap would lose that
        // information.
        if (e->selected && view.selected_count == 1) DrawEntityInfo(*e);
        int mx, my;
        if (!DotOf(*e, &mx, &my)) continue;
        // Player dots, ids from FIRST_FRIENDLY_ID up to PROJECTILE_ID, show even without radar.
        // Mineral fields and enemies show only with radar and on an explored cell. Any other
        // entity gets no dot.
        const bool player = e->id >= FIRST_FRIENDLY_ID && e->id < PROJECTILE_ID;
        if (player) {
            PutDot(mx, my, PLAYER_DOT, e->isbuilding);
        } else if (radar && FogAt(mx, my) != FOG_UNEXPLORED) {
            if (e->type == R0MINERAL)
                PutDot(mx, my, FIELD_DOT, e->isbuilding);
            else if (IsEnemyId(e->id))
                PutDot(mx, my, ENEMY_DOT, e->isbuilding);
        }
    }
    if (radar) DrawViewRectangle();
}

void DrawSelectionIcons() {
    Screen& s = *main_screen;
    char text[32];
    std::snprintf(text, sizeof text, "%d units selected", view.selected_count);
    s.DrawText(text, 130, 228, PANEL_HEADING);
    int k = 0;
    // At most MULTI_ICONS icons are drawn, in list order. PanelTap counts selected entities in the
    // same order, so icon k picks the k-th selected entity; k = 8, for example, is drawn at (105,
    // 291) with its bar at y 312.
    for (const Entity* e = mission.entity_list; e && k < MULTI_ICONS; e = e->next) {
        if (!e->selected) continue;
        const int x = 84 + 21 * (k % 7), y = 267 + 24 * (k / 7);
        DrawIcon(e->type, x, y);
        DrawBar(x, y + 21, 19, e->hit_points, e->max_hit_points);
        ++k;
    }
}

} // namespace

void RestartPanelAnimation() {
    // Both the frame and the tick count are reset, so every mission starts the animation from its
    // first frame.
    unpowered_image.SetFrame(0);
    unpowered_image.tick_count = 0;
}

void LoadPanelImages() {
    Place(cross_image, "\\main\\interface\\cross.bbp", 0, 220);
    Place(background_image, "\\main\\interface\\background.bbp", 0, 220);
    Place(resource_image, "\\main\\interface\\resource.bbp", 0, 0);
    Place(build_panel_image, "\\main\\interface\\panel.build.bbp", 78, 264);
    Place(self_destruct_image, "\\main\\interface\\icon.sd.bbp", 68, 311);
    Place(cancel_image, "\\main\\interface\\icon.cancel.bbp", 189, 305);
    Place(power_image, "\\main\\interface\\power.bbp", 192, 0);
    Place(infobox_image, "\\main\\interface\\infobox.bbp", 0, 0);
    static const char* const groups[GROUP_COUNT] = {
        "\\main\\interface\\button.group1.active.bbp", "\\main\\interface\\button.group2.active.bbp",
        "\\main\\interface\\button.group3.active.bbp", "\\main\\interface\\button.group4.active.bbp",
        "\\main\\interface\\button.group5.active.bbp"};
    // Group buttons are placed at x = 3, 21, 39, 57 and 75, the left ends of the spans that
    // GroupButtonAt tests.
    for (int g = 0; g < GROUP_COUNT; ++g) Place(group_images[g], groups[g], 3 + 18 * g, 223);
    Place(group_assign_image, "\\main\\interface\\button.groupassign.active.bbp", 95, 223);
    Place(menu_button_image, "\\main\\interface\\button.menu.active.bbp", 0, 307);
    Place(next_image, "\\main\\interface\\button.next.bbp", 151, 307);
    Place(next_active_image, "\\main\\interface\\button.next.active.bbp", 151, 307);
    Place(previous_image, "\\main\\interface\\button.previous.bbp", 137, 307);
    Place(previous_active_image, "\\main\\interface\\button.previous.active.bbp", 137, 307);
    Place(unpowered_image, "\\main\\interface\\minimap.unpowered.bbp", 0, MINIMAP_TOP);
}

void DrawRallyCross() {
    // An x of -1 means no cross. The cross is cleared after every call, even without a screen, so
    // it shows only on frames where something sets it again; the 15-pixel offset centres it on the
    // world point.
    if (view.rally_cross.x == -1) return;
    if (main_screen)
        DrawAt(&cross_image, view.rally_cross.x - view.camera_x - 15,
               view.rally_cross.y - view.camera_y - 15);
    view.rally_cross.x = -1;
}

void DrawPanel() {
    // Without a screen, nothing advances: neither the pop-up counter nor the power blink.
    if (!main_screen) return;
    Screen& s = *main_screen;
    // 1. The pop-up first: the background covers what of it is still inside the panel.
    if (view.popup_visible) DrawTypePopup();
    // 2. Background, terrain minimap, pressed buttons.
    background_image.Draw();
    // The terrain minimap is drawn before the dots, and DrawMinimap paints either fog or the
    // unpowered picture over it.
    minimap_view.Draw();
    DrawButtonHighlights();
    // 3.-4. Tessarin, and power (blinking red below 0).
    resource_image.Draw();
    s.DrawNumber(mission.player_account.amount, 24, 3, PANEL_TEXT);
    power_image.Draw();
    if (mission.player_account.power >= 0) {
        s.DrawNumber(mission.player_account.power, 202, 3, PANEL_TEXT);
    } else {
        // Counting down from 15, the red number shows for 14 drawn frames (1 to 14), hides for 17
        // (0 down to -16), and then restarts at 15.
        --view.power_blink;
        if (view.power_blink > 0) s.DrawNumber(mission.player_account.power, 202, 3, 0xF800);
        if (view.power_blink < -15) view.power_blink = 15;
    }
    // 5. Minimap with dots, and the single selection's information.
    DrawMinimap(PlayerRadarWorking() || mission.radar_always_on);
    // 6. A multiple selection.
    if (view.selected_count > 1) DrawSelectionIcons();
}

// The last row of the list reaches the screen, and a row more would not, for a building and a builder alike.
static_assert(269 + 20 * (BUILD_LIST_ENTRIES / 4 - 1) < SCREEN_HEIGHT &&
              269 + 20 * (BUILD_LIST_ENTRIES / 4) >= SCREEN_HEIGHT);
static_assert(277 + 20 * (BUILD_LIST_ENTRIES / 4 - 1) < SCREEN_HEIGHT &&
              277 + 20 * (BUILD_LIST_ENTRIES / 4) >= SCREEN_HEIGHT);

// An unknown entity type gives no entries. Unknown or unavailable built types take no slot, so
// later entries close up. The sixth entry (n = 5, column 1, row 1) lands at (104, 289) for a
// building and at (180, 297) for a builder.
int LayOutBuildList(const Entity& e, BuildEntry entries[BUILD_LIST_ENTRIES]) {
    const EntityType* t = TypeAt(e.type);
    if (!t) return 0;
    int n = 0;
    for (const BuildListNode* node = t->buildlist; node && n < BUILD_LIST_ENTRIES; node = node->next) {
        const EntityType* built = TypeAt(node->type);
        if (!built || !built->available) continue;
        const int c = n % 4, r = n / 4;
        entries[n].type = node->type;
        entries[n].x = e.isbuilding ? 84 + 20 * c : 160 + 20 * c;
        entries[n].y = e.isbuilding ? 269 + 20 * r : 277 + 20 * r;
        ++n;
    }
    return n;
}

int BuildEntryAt(const BuildEntry* entries, int count, int x, int y) {
    // Icons are 20 pixels apart and span 20 pixels with both bounds included, so they never
    // overlap and at most one matches.
    for (int k = 0; k < count; ++k)
        if (Inside(x, y, entries[k].x, entries[k].y, entries[k].x + 19, entries[k].y + 19)) return k;
    return -1;
}

int ProductionSlotAt(int x, int y) {
    // These are the same positions DrawProductionIcons uses; slot 4 covers 198..217 by 297..316.
    for (int k = 0; k < PRODUCTION_SLOTS; ++k) {
        const int left = 177 + 21 * (k % 3), top = 274 + 23 * (k / 3);
        if (Inside(x, y, left, top, left + 19, top + 19)) return k;
    }
    return -1;
}

int SelectionIconAt(int x, int y) {
    // The function does not know how many icons are shown; for an index past the selection,
    // PanelTap's walk finds no entity and does nothing.
    for (int k = 0; k < MULTI_ICONS; ++k) {
        const int left = 84 + 21 * (k % 7), top = 267 + 24 * (k / 7);
        if (Inside(x, y, left, top, left + 19, top + 19)) return k;
    }
    return -1;
}

Entity* SingleSelected() {
    // The count is trusted: if it says 1 but no entity is flagged, the result is null. Otherwise
    // it is the first flagged entity in list order.
    if (view.selected_count != 1) return nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->selected) return e;
    return nullptr;
}

int UpgradePrice(int base_price, int level) {
    int price = base_price;
    // The raise is applied level-1 times, and at most UPGRADE_LEVEL_MAX-1 times. Base 300 at level
    // 3 gives 300, 400, then 533. Once the clamp is hit, further raises change nothing, so the
    // loop stops.
    for (int l = 1; l < level && l < UPGRADE_LEVEL_MAX; ++l) {
        price = RaisedUpgradePrice(price);
        if (price == UPGRADE_PRICE_MAX || price == -UPGRADE_PRICE_MAX) break;
    }
    return price;
}

int RaisedUpgradePrice(int price) {
    // The sum is taken in 64 bits so it cannot overflow before the clamp. Division truncates
    // toward zero: 400 becomes 400 + 133 = 533, and -300 becomes -300 - 100 = -400.
    const int64_t raised = price + static_cast<int64_t>(price) / 3;
    return static_cast<int>(std::clamp<int64_t>(raised, -UPGRADE_PRICE_MAX, UPGRADE_PRICE_MAX));
}

// One minimap pixel spans 16 world pixels. A ground unit at (200, 500) on height 40 maps to mx =
// 12 and my = (500 - 10) >> 4 = 30.
void MinimapDot(int x, int y, bool flying, int* mx, int* my) {
    *mx = x >> 4;
    *my = (flying ? y - 64 : y - GroundHeight(x, y) / 4) >> 4;
}
