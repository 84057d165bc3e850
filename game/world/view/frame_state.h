// The game frame's process-wide state: camera, draw flag and frame rate, the frame's start tick, the player
// message line, the base alert, event and rule counters, the stylus and key state that the input handlers
// record and the frame applies, and the mission clock. (Path planning is bounded by work, not by the
// frame's time: movement.h.)
#pragma once

#include <cstdint>

constexpr int MESSAGE_TEXT_SIZE = 304;
constexpr uint8_t NO_MESSAGE = 0xFF;
constexpr int CAMERA_MAX_X = 784;
constexpr int CAMERA_MAX_Y = 804;

extern int camera_x, camera_y;
extern int scroll_step;
extern uint8_t scroll_up_key, scroll_down_key, scroll_left_key, scroll_right_key;
extern uint8_t draw_frame;
extern int skip_count;
extern uint32_t frame_start_tick;
extern int fps;
extern uint32_t last_fps_tick;
extern char message_text[MESSAGE_TEXT_SIZE];
extern int message_timer;
extern uint8_t message_sound_played;
extern int alert_timer;
extern int event_countdown;
extern int rule_check_counter;

extern int pen_x, pen_y;
extern int down_x, down_y;
extern int down_camera_x, down_camera_y;
extern uint8_t pen_held, dragging, drag_drawn, drag_released, tap_pending, order_pending;
extern uint32_t last_tap_tick;
extern uint8_t action_key_held;

extern uint32_t mission_start_tick;
extern uint32_t paused_elapsed;

// Every value back to its initial one, as the program starts with them (the mission reset).
void ResetFrameState();
// Formats the player message into message_text, bounded to its size (the callers set the timer and sound
// flag as their rules say).
void SetMessage(const char* format, ...);
