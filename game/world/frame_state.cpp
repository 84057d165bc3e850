// The game frame's process-wide state with its initial values, and the one way the player message is
// written: formatted into message_text and cut at its size, so that no caller can write past it.
#include "game/world/frame_state.h"

#include <cstdarg>
#include <cstdio>

// Camera, scroll-key, frame-timing, message, pen and drag input and mission-timing globals for the
// game frame; ResetFrameState puts every one back to the value its initializer gives, and
// SetMessage writes message_text.
int camera_x = 0, camera_y = 0;
int scroll_step = 10;
uint8_t scroll_up_key = 0, scroll_down_key = 0, scroll_left_key = 0, scroll_right_key = 0;
uint8_t draw_frame = 1;
int skip_count = 0;
uint32_t frame_start_tick = 0;
int fps = 0;
uint32_t last_fps_tick = 0;
// Only the first byte holds the NO_MESSAGE marker; the aggregate initializer zeroes every byte
// after it.
char message_text[MESSAGE_TEXT_SIZE] = {static_cast<char>(NO_MESSAGE)};
int message_timer = 100;
uint8_t message_sound_played = 1;
int alert_timer = 0;
int event_countdown = 0;
int rule_check_counter = 0;

int pen_x = 0, pen_y = 0;
int down_x = 0, down_y = 0;
int down_camera_x = 0, down_camera_y = 0;
uint8_t pen_held = 0, dragging = 0, drag_drawn = 0, drag_released = 0, tap_pending = 0, order_pending = 0;
uint32_t last_tap_tick = 0;
uint8_t action_key_held = 0;

uint32_t mission_start_tick = 0;
uint32_t paused_elapsed = 0;

void ResetFrameState() {
    camera_x = camera_y = 0;
    scroll_step = 10;
    scroll_up_key = scroll_down_key = scroll_left_key = scroll_right_key = 0;
    draw_frame = 1;
    skip_count = 0;
    frame_start_tick = 0;
    fps = 0;
    last_fps_tick = 0;
    // Zeroing the whole buffer first leaves no bytes of an earlier message behind the marker.
    for (char& c : message_text) c = 0;
    message_text[0] = static_cast<char>(NO_MESSAGE);
    message_timer = 100;
    message_sound_played = 1;
    alert_timer = 0;
    event_countdown = 0;
    rule_check_counter = 0;
    pen_x = pen_y = down_x = down_y = down_camera_x = down_camera_y = 0;
    pen_held = dragging = drag_drawn = drag_released = tap_pending = order_pending = 0;
    last_tap_tick = 0;
    action_key_held = 0;
    mission_start_tick = 0;
    paused_elapsed = 0;
}

void SetMessage(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most sizeof message_text minus one characters plus a terminator, so a
    // long message is cut rather than overrun; a null format keeps the old message.
    std::vsnprintf(message_text, sizeof message_text, format, args);
    va_end(args);
}
