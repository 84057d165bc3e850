// Inside the layer: showing a pop-up menu and tracking the stylus over it and its cascading pop-ups. Not
// for the programs.
#pragma once

#include "platform/system/handheld_types.h"

namespace layer {

// Shows the pop-up with its left edge at left and its bottom edge at bottom (screen coordinates) and tracks
// the stylus: a tap on a pop-up item opens it beside its parent, a tap (down and up on one item) on an
// enabled command item chooses it, a press outside every open pop-up or Escape dismisses the menu. Returns
// the chosen command, or 0.
UINT TrackMenu(HMENU popup, HWND owner, int left, int bottom);
void ResetMenus();
void ResetMenuBars();

} // namespace layer
