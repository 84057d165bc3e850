// One frame of play, run by the flow on every timer tick while a mission plays: key scrolling, the decision
// whether this frame is drawn, terrain, fog, entities, message line, input and panel on drawn frames, the
// simulation, the enemy AI, events, presenting, and the periodic check for a won or lost mission.
#pragma once

#include <cstdint>

extern const char BASE_ALERT_TEXT[]; // "Base Under attack!"
extern const char FRAME_WON_TEXT[];  // the frame's own win message

// Writes the mission won at the rule check into the automatic slot, before its message is queued. The save
// games install it (InstallSaveGames); null, or before it is installed, a won mission is not saved. Returns
// the hook it replaces.
using WonMissionSave = void (*)();
WonMissionSave SetWonMissionSave(WonMissionSave save);

void RunGameFrame();
// The stylus state turned into drag rectangles, edge scrolling, selections, orders and panel taps; drawn
// frames only.
void GameFrameInput();
// The row of the message line for a text of that length: longer texts start higher.
int MessageLineY(int length);
