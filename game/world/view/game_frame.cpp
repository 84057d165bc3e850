// The frame's order is fixed: drawing and input only on drawn frames, the simulation, the AI, events and
// presenting on every frame, so that a slow device plays at the same speed while it shows half the frames.
// A mission that ends inside a frame is not ended a second time by a later check of the same frame.
#include "game/world/view/game_frame.h"

#include <cstdlib>
#include <cstring>

#include "game/runtime/screen.h"
#include "game/runtime/sound.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/run_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/panel_input.h"
#include "game/world/view/selection.h"

const char BASE_ALERT_TEXT[] = "Base Under attack!";
const char FRAME_WON_TEXT[] = "mission objectives\nhave been acomplished";

namespace {

// Installed once by the save games for the run (SetWonMissionSave): not the mission's, no reset touches it.
WonMissionSave won_mission_save = nullptr;

constexpr int DISPLAY_WIDTH = 240;
constexpr int DISPLAY_HEIGHT = 320;

// Text in `colour` over a black outline drawn at the eight neighbours of (x, y), in this order.
void DrawOutlined(const char* text, int x, int y, int colour) {
    static const int outline[8][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    Screen& s = *main_screen;
    for (const auto& o : outline) s.DrawText(text, x + o[0], y + o[1], 0);
    s.DrawText(text, x, y, colour);
}

void DrawMessageLine() {
    // 1. A message shows while its budget lasts, with one bleep.
    if (static_cast<uint8_t>(view.message_text[0]) != NO_MESSAGE && view.message_timer > 0) {
        if (!view.message_sound_played) {
            PlaySample(run.bleep_sample, 100);
            view.message_sound_played = 1;
        }
        const int y = MessageLineY(static_cast<int>(strnlen(view.message_text, MESSAGE_TEXT_SIZE - 1)));
        if (main_screen) DrawOutlined(view.message_text, 10, y, 0xFFFF);
        view.message_timer -= 2;
    }
    // 2. A spent budget clears the line for the next message.
    if (view.message_timer <= 0) {
        view.message_sound_played = 0;
        view.message_timer = 100;
        view.message_text[0] = static_cast<char>(NO_MESSAGE);
    }
}

void Tint(int x0, int x1, int y0, int y1) {
    if (!main_screen) return;
    uint16_t* b = main_screen->back_buffer;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) b[y * SCREEN_WIDTH + x] = TintPixel(b[y * SCREEN_WIDTH + x]);
}

// Scrolling while the pen is near an edge of the map view, with the strip that shows it.
void EdgeScroll(int top_strip_right) {
    const int s = view.scroll_step;
    if (view.pen_x > 225 && view.camera_x <= CAMERA_MAX_X - s) {
        Tint(225, 239, 12, 219);
        view.camera_x += s;
    }
    if (view.pen_x < 14 && view.camera_x >= s) {
        Tint(0, 13, 12, 219);
        view.camera_x -= s;
    }
    if (view.pen_y > 206 && view.camera_y <= CAMERA_MAX_Y - s) {
        Tint(0, 239, 206, 219);
        view.camera_y += s;
    }
    if (view.pen_y < 14 && view.camera_y >= s) {
        Tint(60, top_strip_right, 0, 11);
        view.camera_y -= s;
    }
}

bool InBox(const Entity& e, int x, int y) {
    return std::abs(x - e.x) <= e.size && std::abs(y - (e.y - e.z)) <= e.size;
}

// What lies under the pen counts as hostile (a tap there may become an attack or harvest order with a
// second tap): the enemy's, or a neutral entity such as a field, also where a unit of the player's stands on
// the field (the field is what an order there goes to).
bool HostileUnderPen(int x, int y) {
    const Entity* under = nullptr;
    bool field = false;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (e->id == PROJECTILE_ID || !InBox(*e, x, y)) continue;
        under = e;
        field = field || e->type == R0MINERAL;
    }
    if (under && field && IsPlayerId(under->id) && under->id != NEUTRAL_ID && !under->isbuilding) return true;
    return under && (under->id > PROJECTILE_ID || under->id == NEUTRAL_ID);
}

bool OwnUnderPen(int x, int y) {
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID && !e->isanim && InBox(*e, x, y)) return true;
    return false;
}

bool AnyPlayerEntity() {
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID) return true;
    return false;
}

bool StillPlaying() {
    return flow.game_state == STATE_PLAYING;
}

void MissionWon() {
    if (won_mission_save) won_mission_save();
    QueuePush(flow.script_queue, QUEUE_MESSAGE, FRAME_WON_TEXT, QueueEnd::FRONT);
    flow.menu_page = MENU_BUTTONS;
    flow.game_state = STATE_NEXT;
}

} // namespace

WonMissionSave SetWonMissionSave(WonMissionSave save) {
    const WonMissionSave previous = won_mission_save;
    won_mission_save = save;
    return previous;
}

int MessageLineY(int length) {
    return length < 34 ? 213 : length < 68 ? 200 : length < 102 ? 190 : 178;
}

void GameFrameInput() {
    // 1.-2. A drag scrolls at the edges and shows its rectangle; a released one selects. The rectangle is
    //       held in world coordinates (its first corner where the pen went down on the map, the other under
    //       the pen), so a drag that scrolls selects what it covers on the map: the scroll comes before the
    //       drawing, so the rectangle shown is the one a release there applies.
    if (view.dragging) EdgeScroll(190);
    const int px = view.pen_x + view.camera_x, py = view.pen_y + view.camera_y;
    const int dx = view.down_x + view.down_camera_x - px, dy = view.down_y + view.down_camera_y - py;
    const bool wide = (std::abs(dx) > 10 && std::abs(dy) > 10) || view.drag_drawn;
    if (view.dragging) {
        if (wide) {
            DrawDragRectangle();
            view.drag_drawn = 1;
        }
    } else if (view.drag_released) {
        if (wide) {
            SelectInRectangle(view.down_x + view.down_camera_x, view.down_y + view.down_camera_y, px, py);
            view.drag_drawn = 0;
        }
        view.drag_released = 0;
    }
    // 3. A single tap on the map: selects (or, in single-tap mode, orders).
    if (view.pen_y < PANEL_TOP && view.tap_pending) {
        if (!run.settings.singletap) {
            // A tap on something hostile may become an attack order with a second tap: wait for it.
            if (!(HostileUnderPen(px, py) && TicksSince(view.last_tap_tick) <= 600)) {
                SelectAtPen();
                view.tap_pending = 0;
            }
        } else {
            if (OwnUnderPen(px, py)) return; // only a double tap, which selects, resolves it
            IssueOrder();
            view.tap_pending = 0;
        }
    }
    // 4. A single tap on the panel.
    if (view.pen_y >= PANEL_TOP && view.tap_pending) {
        PanelTap(view.pen_x, view.pen_y);
        view.tap_pending = 0;
    }
    // 5. An order tap.
    if (view.order_pending) {
        if (view.pen_y >= PANEL_TOP)
            PanelAction(view.pen_x, view.pen_y);
        else if (run.settings.singletap)
            SelectAtPen();
        else
            IssueOrder();
        view.order_pending = 0;
    }
    // 6. The pen held still: the minimap glides, the map view scrolls at its edges; but not while a press in
    //    the drag zone may still become a drag (a drag begun near an edge would start on a view that slid
    //    away under the pen).
    if (view.pen_held && !view.dragging) {
        if (view.pen_y >= PANEL_TOP) {
            MinimapTap(view.pen_x, view.pen_y);
            return;
        }
        if (!(view.drag_allowed && TicksSince(view.pen_down_tick) <= DRAG_AFTER_MS)) EdgeScroll(191);
        view.popup_counter = POPUP_CLOSING;
    }
}

void RunGameFrame() {
    // The whole frame keeps the entity index current, so its parts share one build of it.
    const IndexScope indexed;
    // 1. Key scrolling.
    const int s = view.scroll_step;
    if (view.scroll_up_key && view.camera_y >= s) view.camera_y -= s;
    if (view.scroll_down_key && view.camera_y <= 1124 - s - DISPLAY_HEIGHT) view.camera_y += s;
    if (view.scroll_left_key && view.camera_x >= s) view.camera_x -= s;
    if (view.scroll_right_key && view.camera_x <= WORLD_SIZE - s - DISPLAY_WIDTH) view.camera_x += s;
    // 2. Frame skipping: at 15 frames a second or less every other frame is drawn.
    if (run.settings.auto_frameskip && view.fps <= 15) {
        ++view.skip_count;
        view.draw_frame = view.skip_count >= 2;
    } else {
        view.draw_frame = 1;
    }
    // 3. Terrain, fog of this frame, the rally cross.
    if (view.draw_frame) {
        if (main_screen) {
            world_view.SetPosition(-view.camera_x, -view.camera_y);
            world_view.Draw();
        }
        DemoteFog();
        RevealFog();
        DrawRallyCross();
    }
    // 4.-5. The entities; the frame's planning budget starts whole.
    view.frame_start_tick = GameTicks();
    StartPathBudget();
    UpdateEntities();
    // 6. Fog, view frame, message line, input, panel and countdown.
    if (view.draw_frame) {
        if (main_screen) {
            DrawFog();
            DrawViewFrame();
        }
        DrawMessageLine();
        GameFrameInput();
        DrawPanel();
        UpdateCountdown();
        view.skip_count = 0;
    }
    // 7. The base alert, on skipped frames too.
    if (view.alert_timer > 0) {
        --view.alert_timer;
        if (main_screen) DrawOutlined(BASE_ALERT_TEXT, 75, 15, 0xF800);
    }
    // 8. The enemy.
    TickEnemyAi();
    // 9. Events every 31 frames; a side without entities has lost at once.
    if (mission.event_countdown == 0) {
        ProcessEvents();
        if (AnyPlayerEntity()) {
            mission.event_countdown = 30;
        } else {
            if (StillPlaying()) QueueMissionLost();
            return;
        }
    } else {
        --mission.event_countdown;
    }
    // 10.-11. Frame rate, and the picture.
    view.fps = static_cast<int>(1000 / (static_cast<uint64_t>(TicksSince(view.last_fps_tick)) + 1));
    view.last_fps_tick = GameTicks();
    if (main_screen) main_screen->Present();
    // 12. The rules every 302 frames: a loss first, then a win.
    if (mission.rule_check_counter++ > 300) {
        mission.rule_check_counter = 0;
        if (!StillPlaying()) return;
        if (CheckLose())
            QueueMissionLost();
        else if (CheckWin())
            MissionWon();
    }
}
