// What the game frame and the panel need of the save games: the thumbnail of the map view and a save of the
// running mission into a slot. The save-games module defines these; until it is linked in, save_game_stub.cpp
// supplies weak stand-ins that make an empty thumbnail and write nothing (and say so).
#pragma once

#include <cstdint>

constexpr int THUMBNAIL_BYTES = 4224; // 48x44 RGB565 pixels
constexpr int SAVE_SLOT_AUTO = 6;

// The picture the in-game menu and the automatic save store with a save.
extern uint16_t menu_thumbnail[THUMBNAIL_BYTES / 2];

// Fills menu_thumbnail from the map view of the back buffer.
void MakeThumbnail();
// Writes the running mission into the slot (1-7) with the thumbnail and the mission folder (150 bytes); true
// when the file was written completely.
bool WriteSaveFile(int slot, const uint16_t* thumbnail, const char* folder);

constexpr int SAVE_SLOT_HIBERNATE = 7;
// Restores the game saved in the slot (1-7): the mission, its entities and the script queue; true when it
// loaded.
bool ReadSaveFile(int slot);
