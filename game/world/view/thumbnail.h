// The save's thumbnail of the map view: taken when the in-game menu opens and when a mission is won, and
// stored with the save that follows. One buffer for the whole run.
#pragma once

#include <cstdint>

constexpr int THUMBNAIL_WIDTH = 48;
constexpr int THUMBNAIL_HEIGHT = 44;
constexpr int THUMBNAIL_BYTES = 4224; // 48x44 RGB565 pixels
constexpr int THUMBNAIL_PIXELS = THUMBNAIL_BYTES / 2;

// The picture the in-game menu and the automatic save store with a save: a scratch picture that MakeThumbnail
// fills before each use, so no reset needs it.
extern uint16_t menu_thumbnail[THUMBNAIL_PIXELS];

// Fills menu_thumbnail from the map view of the back buffer (every fifth row, five pixels averaged).
void MakeThumbnail();
