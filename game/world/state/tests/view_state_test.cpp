// The view's and the mission's start values (the program starts with them, Reconstruct returns to them) and
// the player message bounded by its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/world/state/mission_state.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/view_state.h"

namespace {

// The values the program starts with, taken before any test runs (the frame state's globals are constant
// initialised, so they hold them before this file's dynamic initialisation).
struct StartValues {
    // These members copy view's fields during this file's dynamic initialisation, before any test
    // changes them.
    int scroll_step_value = view.scroll_step;
    uint8_t draw_frame_value = view.draw_frame;
    uint8_t message_first = static_cast<uint8_t>(view.message_text[0]);
    int message_timer_value = view.message_timer;
    uint8_t sound_played = view.message_sound_played;
};
const StartValues start_values;

// Fields are OR-ed together so that one expectation checks that a whole group is zero.
void ExpectInitialValues() {
    EXPECT_EQ(view.camera_x, 0);
    EXPECT_EQ(view.camera_y, 0);
    EXPECT_EQ(view.scroll_step, 10);
    EXPECT_EQ(view.scroll_up_key | view.scroll_down_key | view.scroll_left_key | view.scroll_right_key, 0);
    EXPECT_EQ(view.draw_frame, 1);
    EXPECT_EQ(view.skip_count, 0);
    EXPECT_EQ(static_cast<uint8_t>(view.message_text[0]), NO_MESSAGE);
    EXPECT_EQ(view.message_timer, 100);
    EXPECT_EQ(view.message_sound_played, 1);
    EXPECT_EQ(view.alert_timer, 0);
    EXPECT_EQ(mission.event_countdown, 0);
    EXPECT_EQ(mission.rule_check_counter, 0);
    EXPECT_EQ(view.fps, 0);
    EXPECT_EQ(view.frame_start_tick | view.last_fps_tick | view.last_tap_tick | mission.mission_start_tick |
                  mission.paused_elapsed,
              0u);
    EXPECT_EQ(view.pen_held | view.dragging | view.drag_drawn | view.drag_released | view.tap_pending |
                  view.order_pending | view.action_key_held,
              0);
    EXPECT_EQ(view.pen_x | view.pen_y | view.down_x | view.down_y | view.down_camera_x | view.down_camera_y,
              0);
}

// Sets fields of both view and mission away from their start values, then checks that Reconstruct
// brings every one of them back.
TEST(FrameStateTest, StartsWithTheInitialValuesAndResetReturnsToThem) {
    EXPECT_EQ(start_values.scroll_step_value, 10);
    EXPECT_EQ(start_values.draw_frame_value, 1);
    EXPECT_EQ(start_values.message_first, NO_MESSAGE);
    EXPECT_EQ(start_values.message_timer_value, 100);
    EXPECT_EQ(start_values.sound_played, 1);
    view.camera_x = 784;
    view.camera_y = 804;
    view.scroll_step = 3;
    view.scroll_left_key = 1;
    view.draw_frame = 0;
    std::strcpy(view.message_text, "hello");
    view.message_timer = 4;
    view.message_sound_played = 0;
    view.alert_timer = 150;
    mission.event_countdown = 30;
    mission.rule_check_counter = 300;
    view.pen_held = view.dragging = view.tap_pending = view.action_key_held = 1;
    mission.mission_start_tick = 1234;
    view.fps = 33;
    Reconstruct(view);
    // event_countdown, rule_check_counter and mission_start_tick live in mission, so it is rebuilt
    // as well as view.
    Reconstruct(mission);
    ExpectInitialValues();
}

TEST(FrameStateTest, SetMessageFormatsIntoTheBufferAndCutsAtItsSize) {
    // Starts from the start values, so the result does not depend on which test ran before.
    Reconstruct(view);
    Reconstruct(mission);
    SetMessage("%s upgraded", "health/armour");
    EXPECT_STREQ(view.message_text, "health/armour upgraded");
    const std::string longer(1000, 'x');
    // A non-zero byte is planted in the last slot, so the check below shows that SetMessage itself
    // wrote the terminator there.
    view.message_text[MESSAGE_TEXT_SIZE - 1] = 'y';
    SetMessage("%s", longer.c_str());
    // The 1000 'x's are cut to MESSAGE_TEXT_SIZE - 1 characters plus the terminator.
    EXPECT_EQ(std::strlen(view.message_text), static_cast<size_t>(MESSAGE_TEXT_SIZE - 1));
    EXPECT_EQ(view.message_text[MESSAGE_TEXT_SIZE - 1], '\0');
    // Leaves view at its start values for any later test.
    Reconstruct(view);
}

} // namespace
