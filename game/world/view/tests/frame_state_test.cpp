// The frame state's initial values (the program starts with them, ResetFrameState returns to them) and the
// player message bounded by its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/world/view/frame_state.h"

namespace {

// The values the program starts with, taken before any test runs (the frame state's globals are constant
// initialised, so they hold them before this file's dynamic initialisation).
struct StartValues {
    int scroll_step_value = scroll_step;
    uint8_t draw_frame_value = draw_frame;
    // The first byte is read as unsigned so the comparison with NO_MESSAGE holds whether plain
    // char is signed or not.
    uint8_t message_first = static_cast<uint8_t>(message_text[0]);
    int message_timer_value = message_timer;
    uint8_t sound_played = message_sound_played;
};
const StartValues start_values;

void ExpectInitialValues() {
    EXPECT_EQ(camera_x, 0);
    EXPECT_EQ(camera_y, 0);
    EXPECT_EQ(scroll_step, 10);
    // Ored together, any one key flag left set fails this check, though the failure does not say
    // which one.
    EXPECT_EQ(scroll_up_key | scroll_down_key | scroll_left_key | scroll_right_key, 0);
    EXPECT_EQ(draw_frame, 1);
    EXPECT_EQ(skip_count, 0);
    EXPECT_EQ(static_cast<uint8_t>(message_text[0]), NO_MESSAGE);
    EXPECT_EQ(message_timer, 100);
    EXPECT_EQ(message_sound_played, 1);
    EXPECT_EQ(alert_timer, 0);
    EXPECT_EQ(event_countdown, 0);
    EXPECT_EQ(rule_check_counter, 0);
    EXPECT_EQ(fps, 0);
    EXPECT_EQ(frame_start_tick | last_fps_tick | last_tap_tick | mission_start_tick | paused_elapsed, 0u);
    EXPECT_EQ(
        pen_held | dragging | drag_drawn | drag_released | tap_pending | order_pending | action_key_held, 0);
    EXPECT_EQ(pen_x | pen_y | down_x | down_y | down_camera_x | down_camera_y, 0);
}

TEST(FrameStateTest, StartsWithTheInitialValuesAndResetReturnsToThem) {
    EXPECT_EQ(start_values.scroll_step_value, 10);
    EXPECT_EQ(start_values.draw_frame_value, 1);
    EXPECT_EQ(start_values.message_first, NO_MESSAGE);
    EXPECT_EQ(start_values.message_timer_value, 100);
    EXPECT_EQ(start_values.sound_played, 1);
    // Every value set here differs from its initial one, so each expectation after ResetFrameState
    // shows that the reset restored it.
    camera_x = 784;
    camera_y = 804;
    scroll_step = 3;
    scroll_left_key = 1;
    draw_frame = 0;
    // Overwrites the NO_MESSAGE marker in the first byte, so the reset must put the marker back.
    std::strcpy(message_text, "hello");
    message_timer = 4;
    message_sound_played = 0;
    alert_timer = 150;
    event_countdown = 30;
    rule_check_counter = 300;
    pen_held = dragging = tap_pending = action_key_held = 1;
    mission_start_tick = 1234;
    fps = 33;
    ResetFrameState();
    ExpectInitialValues();
}

TEST(FrameStateTest, SetMessageFormatsIntoTheBufferAndCutsAtItsSize) {
    ResetFrameState();
    SetMessage("%s upgraded", "health/armour");
    EXPECT_STREQ(message_text, "health/armour upgraded");
    const std::string longer(1000, 'x');
    // A non-zero byte is planted in the buffer's last slot, so the check below shows that
    // SetMessage itself wrote the terminator there.
    message_text[MESSAGE_TEXT_SIZE - 1] = 'y';
    SetMessage("%s", longer.c_str());
    // The 1000 characters of formatted text are cut to MESSAGE_TEXT_SIZE - 1, leaving room for the
    // terminator.
    EXPECT_EQ(std::strlen(message_text), static_cast<size_t>(MESSAGE_TEXT_SIZE - 1));
    EXPECT_EQ(message_text[MESSAGE_TEXT_SIZE - 1], '\0');
    // Resets again so the long message does not carry into other tests that share the globals.
    ResetFrameState();
}

} // namespace
