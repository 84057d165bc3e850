// Taps on the interface panel: the minimap scrolls and takes orders, the buttons open the in-game menu and
// the briefing and select or assign groups, a multiple selection narrows to one entity, a build icon opens
// its pop-up, and a second tap gives the economic commands (produce, place a building, take an order out of
// the queue, cancel a construction site, blow up a building). Refusals become player messages.
#pragma once

extern const char NOT_ENOUGH_TESSARIN[]; // "not enough Tessarin"
extern const char CANNOT_BUILD_THERE[];  // "can't build there"
extern const char UNPOWERED_TEXT[];      // "can't build, structure unpowered"

// While the pen is held on the panel: the view glides toward a minimap point; the pressed button shows.
void MinimapTap(int x, int y);
// The pen went down on the panel (a single tap).
void PanelTap(int x, int y);
// The pen was lifted on the panel after an order tap.
void PanelAction(int x, int y);
