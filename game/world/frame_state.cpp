// The game frame's state (skeleton).
#include "frame_state.h"

int camera_x, camera_y;
int scroll_step;
uint8_t scroll_up_key, scroll_down_key, scroll_left_key, scroll_right_key;
uint8_t draw_frame;
int skip_count;
uint32_t frame_start_tick;
int fps;
uint32_t last_fps_tick;
char message_text[MESSAGE_TEXT_SIZE];
int message_timer;
uint8_t message_sound_played;
int alert_timer;
int event_countdown;
int rule_check_counter;

int pen_x, pen_y;
int down_x, down_y;
int down_camera_x, down_camera_y;
uint8_t pen_held, dragging, drag_drawn, drag_released, tap_pending, order_pending;
uint32_t last_tap_tick;
uint8_t action_key_held;

uint32_t mission_start_tick;
uint32_t paused_elapsed;

void ResetFrameState() {}
void SetMessage(const char*, ...) {}
