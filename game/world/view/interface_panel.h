// The interface panel below the map view and the two read-outs at the top: background, minimap with dots and
// the view rectangle, pressed buttons, Tessarin and power, the selection's information and build options, the
// pop-up box of a build type, and the rally cross on the map. The layout of the build list, the production
// slots and the selection icons is kept here once, so that what the panel draws is what its taps hit.
#pragma once

#include <cstdint>

struct Entity;

constexpr int PANEL_TOP = 220;
constexpr int MINIMAP_TOP = 238;
constexpr int MULTI_ICONS = 14; // icons of a multiple selection, 7 a row
// Three rows of 4: a fourth row would begin below the screen's last line, where nothing is drawn and no tap
// lands, so these are every entry that can be seen or hit.
constexpr int BUILD_LIST_ENTRIES = 12;
constexpr int POPUP_CLOSING = 150; // pop-up counter from which the box sinks away

constexpr uint16_t PANEL_HEADING = 0x9FE1;
constexpr uint16_t PANEL_TEXT = 0x1D3B;
constexpr uint16_t PANEL_BAR_BACK = 0x13B3;

// The unpowered minimap's animation from its first frame, as loaded (the mission reset).
void RestartPanelAnimation();
// Loads the panel's pictures (shared) and places them; once at start-up.
void LoadPanelImages();
void DrawRallyCross();
void DrawPanel();

// A build-list entry as the panel lays it out: its type and the top-left corner of its 20x20 icon.
struct BuildEntry {
    int type;
    int x, y;
};
// The entries of E's build list that the mission makes available (types that are not listed are skipped),
// in list order, 4 a row, as many as reach the screen (BUILD_LIST_ENTRIES); returns their number.
int LayOutBuildList(const Entity& e, BuildEntry entries[BUILD_LIST_ENTRIES]);
// The build entry whose icon holds the screen point, -1 when none.
int BuildEntryAt(const BuildEntry* entries, int count, int x, int y);
// The production slot (0-5) whose icon holds the screen point, -1 when none.
int ProductionSlotAt(int x, int y);
// The multiple-selection icon (0-13) that holds the screen point, -1 when none.
int SelectionIconAt(int x, int y);
// The single selected entity, null when not exactly one is selected.
Entity* SingleSelected();
// The dearest upgrade (about 10^9 Tessarin, more than the mission file gives an account): past it prices
// stop.
constexpr int UPGRADE_PRICE_MAX = (1 << 30) - 1;
// An upgrade's price at a level when every level was bought: each costs a third more than the one before
// (300, 400, 533, ...), up to UPGRADE_LEVEL_MAX; held to +-UPGRADE_PRICE_MAX (a negative base price falls as
// a positive one rises). An order taken back leaves the price of the level it goes back to, the one that
// order was bought at; a save restores prices by it too, since it keeps levels only.
int UpgradePrice(int base_price, int level);
// The price after a purchase: a third more than the price paid, held as above.
int RaisedUpgradePrice(int price);
// The minimap pixel of a world point (flyers drawn 64 pixels higher, others by their ground height).
void MinimapDot(int x, int y, bool flying, int* mx, int* my);
