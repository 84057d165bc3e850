// What the view holds for one mission: the camera, the frame's drawing phase and rate, the message line and
// the base alert, the pen and keys as the input handlers record them, the selection's count and groups and
// the panel's pressed button, pop-up, blink and rally cross. One object, `view`; every member starts at its
// default initialiser, which is what the program starts with, and the mission reset builds it afresh.
// Plain values only, so the object is constant-initialised and needs no order of construction.
#pragma once

#include <cstdint>
#include <iterator>

constexpr int MESSAGE_TEXT_SIZE = 304;
constexpr uint8_t NO_MESSAGE = 0xFF;
constexpr int CAMERA_MAX_X = 784;
constexpr int CAMERA_MAX_Y = 804;
constexpr int GROUP_COUNT = 5;
constexpr int GROUP_SIZE = 300;          // ids, ending with PROJECTILE_ID: at most 299 members
constexpr uint32_t GROUP_END_ID = 32000; // PROJECTILE_ID, the end of a group
constexpr int SCROLL_STEP = 10;

struct RallyCross {
    int x, y; // -1 when none
};

// The five groups' member ids, every unused slot GROUP_END_ID (the save file writes them all).
struct GroupTable {
    uint32_t ids[GROUP_COUNT][GROUP_SIZE];
    constexpr GroupTable() : ids{} {
        for (auto& group : ids)
            for (uint32_t& id : group) id = GROUP_END_ID;
    }
    uint32_t* operator[](int group) { return ids[group]; }
    const uint32_t* operator[](int group) const { return ids[group]; }
    auto begin() { return std::begin(ids); }
    auto end() { return std::end(ids); }
    auto begin() const { return std::begin(ids); }
    auto end() const { return std::end(ids); }
};

struct ViewState {
    // The camera and its key scrolling.
    int camera_x = 0, camera_y = 0;
    int scroll_step = SCROLL_STEP;
    uint8_t scroll_up_key = 0, scroll_down_key = 0, scroll_left_key = 0, scroll_right_key = 0;
    // The frame: whether this one is drawn, the frames skipped, its start and the frame rate.
    uint8_t draw_frame = 1;
    int skip_count = 0;
    uint32_t frame_start_tick = 0;
    int fps = 0;
    uint32_t last_fps_tick = 0;
    // The message line (NO_MESSAGE first when none was ever set) and the base alert.
    char message_text[MESSAGE_TEXT_SIZE] = {static_cast<char>(NO_MESSAGE)};
    int message_timer = 100;
    uint8_t message_sound_played = 1;
    int alert_timer = 0;
    // The pen and keys as the handlers record them for the frame.
    int pen_x = 0, pen_y = 0;
    int down_x = 0, down_y = 0;
    int down_camera_x = 0, down_camera_y = 0;
    uint8_t pen_held = 0, dragging = 0, drag_drawn = 0, drag_released = 0, tap_pending = 0, order_pending = 0;
    uint32_t last_tap_tick = 0;
    uint8_t action_key_held = 0;
    int last_tap_x = 0, last_tap_y = 0;
    uint32_t pen_down_tick = 0;
    uint8_t drag_allowed = 0;
    // The selection: entities selected (lowered by the entity pass when one dies) and the five groups.
    int selected_count = 0;
    GroupTable group_members;
    // The panel's group buttons: set while the next group tap assigns rather than recalls.
    uint8_t group_assign_mode = 0;
    // The panel.
    int active_button = 0; // 1-5 group buttons, 6 menu button, 0 none
    uint8_t popup_visible = 0;
    int popup_type = 0;
    int popup_counter = 0;
    int popup_slide = 0;
    int8_t power_blink = 0;
    // The rally point of the selected producer, shown in the next frame (set by the entity pass, drawn and
    // cleared by the panel).
    RallyCross rally_cross = {-1, -1};
};

extern ViewState view;

// Formats the player message into view.message_text, bounded to its size (the callers set the timer and
// sound flag as their rules say).
void SetMessage(const char* format, ...);
