// The frame's order is fixed: drawing and input only on drawn frames, the simulation, the AI, events and
// presenting on every frame, so that a slow device plays at the same speed while it shows half the frames.
// A mission that ends inside a frame is not ended a second time by a later check of the same frame.
#include "game/world/view/game_frame.h"

#include <cstdlib>
#include <cstring>

#include "game/runtime/screen.h"
#include "game/runtime/sound.h"
#include "game/world/flow/flow_state.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/game_clock.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/rules/world_grids.h"
#include "game/world/save/save_game.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_update.h"
#include "game/world/view/frame_state.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/panel_input.h"
#include "game/world/view/selection.h"

const char BASE_ALERT_TEXT[] = "Base Under attack!";
const char FRAME_WON_TEXT[] = "mission objectives\nhave been acomplished";
int bleep_sample = NO_SAMPLE;

namespace {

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
    if (static_cast<uint8_t>(message_text[0]) != NO_MESSAGE && message_timer > 0) {
        if (!message_sound_played) {
            PlaySample(bleep_sample, 100);
            message_sound_played = 1;
        }
        const int y = MessageLineY(static_cast<int>(strnlen(message_text, MESSAGE_TEXT_SIZE - 1)));
        if (main_screen) DrawOutlined(message_text, 10, y, 0xFFFF);
        message_timer -= 2;
    }
    // 2. A spent budget clears the line for the next message.
    if (message_timer <= 0) {
        message_sound_played = 0;
        message_timer = 100;
        message_text[0] = static_cast<char>(NO_MESSAGE);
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
    const int s = scroll_step;
    if (pen_x > 225 && camera_x <= CAMERA_MAX_X - s) {
        Tint(225, 239, 12, 219);
        camera_x += s;
    }
    if (pen_x < 14 && camera_x >= s) {
        Tint(0, 13, 12, 219);
        camera_x -= s;
    }
    if (pen_y > 206 && camera_y <= CAMERA_MAX_Y - s) {
        Tint(0, 239, 206, 219);
        camera_y += s;
    }
    if (pen_y < 14 && camera_y >= s) {
        Tint(60, top_strip_right, 0, 11);
        camera_y -= s;
    }
}

bool InBox(const Entity& e, int x, int y) {
    return std::abs(x - e.x) <= e.size && std::abs(y - (e.y - e.z)) <= e.size;
}

bool HostileUnderPen(int x, int y) {
    const Entity* under = nullptr;
    for (const Entity* e = entity_list; e; e = e->next)
        if (e->id != PROJECTILE_ID && InBox(*e, x, y)) under = e;
    return under && (under->id > PROJECTILE_ID || under->id == NEUTRAL_ID);
}

bool OwnUnderPen(int x, int y) {
    for (const Entity* e = entity_list; e; e = e->next)
        if (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID && !e->isanim && InBox(*e, x, y)) return true;
    return false;
}

bool AnyPlayerEntity() {
    for (const Entity* e = entity_list; e; e = e->next)
        if (e->id > NEUTRAL_ID && e->id < PROJECTILE_ID) return true;
    return false;
}

bool StillPlaying() {
    return game_state == STATE_PLAYING;
}

void MissionWon() {
    MakeThumbnail();
    WriteSaveFile(SAVE_SLOT_AUTO, menu_thumbnail, mission_folder);
    QueuePush(script_queue, QUEUE_MESSAGE, FRAME_WON_TEXT, true);
    menu_page = MENU_BUTTONS;
    game_state = STATE_NEXT;
}

} // namespace

int MessageLineY(int length) {
    return length < 34 ? 213 : length < 68 ? 200 : length < 102 ? 190 : 178;
}

void GameFrameInput() {
    const int px = pen_x + camera_x, py = pen_y + camera_y;
    const int dx = down_x + down_camera_x - px, dy = down_y + down_camera_y - py;
    const bool wide = (std::abs(dx) > 10 && std::abs(dy) > 10) || drag_drawn;
    // 1.-2. A drag shows its rectangle and scrolls at the edges; a released one selects.
    if (dragging) {
        if (wide) {
            DrawDragRectangle();
            drag_drawn = 1;
        }
        EdgeScroll(190);
    } else if (drag_released) {
        if (wide) {
            SelectInRectangle(down_x + down_camera_x, down_y + down_camera_y, px, py);
            drag_drawn = 0;
        }
        drag_released = 0;
    }
    // 3. A single tap on the map: selects (or, in single-tap mode, orders).
    if (pen_y < PANEL_TOP && tap_pending) {
        if (!settings.singletap) {
            // A tap on something hostile may become an attack order with a second tap: wait for it.
            if (!(HostileUnderPen(px, py) && TicksSince(last_tap_tick) <= 600)) {
                SelectAtPen();
                tap_pending = 0;
            }
        } else {
            if (OwnUnderPen(px, py)) return; // only a double tap, which selects, resolves it
            IssueOrder();
            tap_pending = 0;
        }
    }
    // 4. A single tap on the panel.
    if (pen_y >= PANEL_TOP && tap_pending) {
        PanelTap(pen_x, pen_y);
        tap_pending = 0;
    }
    // 5. An order tap.
    if (order_pending) {
        if (pen_y >= PANEL_TOP)
            PanelAction(pen_x, pen_y);
        else if (settings.singletap)
            SelectAtPen();
        else
            IssueOrder();
        order_pending = 0;
    }
    // 6. The pen held still: the minimap glides, the map view scrolls at its edges.
    if (pen_held && !dragging) {
        if (pen_y >= PANEL_TOP) {
            MinimapTap(pen_x, pen_y);
            return;
        }
        EdgeScroll(191);
        popup_counter = POPUP_CLOSING;
    }
}

void RunGameFrame() {
    // The whole frame keeps the entity index current, so its parts share one build of it.
    const IndexScope indexed;
    // 1. Key scrolling.
    const int s = scroll_step;
    if (scroll_up_key && camera_y >= s) camera_y -= s;
    if (scroll_down_key && camera_y <= 1124 - s - DISPLAY_HEIGHT) camera_y += s;
    if (scroll_left_key && camera_x >= s) camera_x -= s;
    if (scroll_right_key && camera_x <= WORLD_SIZE - s - DISPLAY_WIDTH) camera_x += s;
    // 2. Frame skipping: at 15 frames a second or less every other frame is drawn.
    if (settings.auto_frameskip && fps <= 15) {
        ++skip_count;
        draw_frame = skip_count >= 2;
    } else {
        draw_frame = 1;
    }
    // 3. Terrain, fog of this frame, the rally cross.
    if (draw_frame) {
        if (main_screen) {
            world_view.SetPosition(-camera_x, -camera_y);
            world_view.Draw();
        }
        DemoteFog();
        RevealFog();
        DrawRallyCross();
    }
    // 4.-5. The entities; the frame's planning budget starts whole.
    frame_start_tick = GameTicks();
    StartPathBudget();
    UpdateEntities();
    // 6. Fog, view frame, message line, input, panel and countdown.
    if (draw_frame) {
        if (main_screen) {
            DrawFog();
            DrawViewFrame();
        }
        DrawMessageLine();
        GameFrameInput();
        DrawPanel();
        UpdateCountdown();
        skip_count = 0;
    }
    // 7. The base alert, on skipped frames too.
    if (alert_timer > 0) {
        --alert_timer;
        if (main_screen) DrawOutlined(BASE_ALERT_TEXT, 75, 15, 0xF800);
    }
    // 8. The enemy.
    TickEnemyAi();
    // 9. Events every 31 frames; a side without entities has lost at once.
    if (event_countdown == 0) {
        ProcessEvents();
        if (AnyPlayerEntity()) {
            event_countdown = 30;
        } else {
            if (StillPlaying()) QueueMissionLost();
            return;
        }
    } else {
        --event_countdown;
    }
    // 10.-11. Frame rate, and the picture.
    fps = static_cast<int>(1000 / (static_cast<uint64_t>(TicksSince(last_fps_tick)) + 1));
    last_fps_tick = GameTicks();
    if (main_screen) main_screen->Present();
    // 12. The rules every 302 frames: a loss first, then a win.
    if (rule_check_counter++ > 300) {
        rule_check_counter = 0;
        if (!StillPlaying()) return;
        if (CheckLose())
            QueueMissionLost();
        else if (CheckWin())
            MissionWon();
    }
}
