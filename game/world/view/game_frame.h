// One frame of play, run by the flow on every timer tick while a mission plays: key scrolling, the decision
// whether this frame is drawn, terrain, fog, entities, message line, input and panel on drawn frames, the
// simulation, the enemy AI, events, presenting, and the periodic check for a won or lost mission.
#pragma once

#include <cstdint>

extern const char BASE_ALERT_TEXT[]; // "Base Under attack!"
extern const char FRAME_WON_TEXT[];  // the frame's own win message
// The message bleep, loaded at start-up (NO_SAMPLE until then).

void RunGameFrame();
// The stylus state turned into drag rectangles, edge scrolling, selections, orders and panel taps; drawn
// frames only.
void GameFrameInput();
// The row of the message line for a text of that length: longer texts start higher.
int MessageLineY(int length);
