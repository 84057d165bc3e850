// Save games: seven slot files under the program's folder ("\savegames\save1.sav" ... "save7.sav"), each a
// thumbnail of the map view followed by the running mission. Slots 1 to 6 belong to the menus' save and
// load pages (6 also takes the automatic save of a won mission), slot 7 holds the hibernated game that the
// next start restores once. A save is written through a temporary file that replaces the slot only when it
// is complete, so a failed save keeps the old one; a load reads and checks the whole file before the running
// mission is touched, so a damaged file changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/world/view/thumbnail.h"

constexpr int SAVE_SLOT_AUTO = 6;
constexpr int SAVE_SLOT_HIBERNATE = 7;
constexpr int SAVE_NAME_SIZE = 32;

// What the player is told when a slot cannot be written (into a slot that held a file, or an empty one) or
// read (a box titled "Save game").
extern const char SAVE_FAILED_TEXT[];
extern const char SAVE_FAILED_EMPTY_TEXT[];
extern const char LOAD_FAILED_TEXT[];

// The slot's file name below the program's folder: slots 1-6 name their file, every other number slot 7's.
void SaveSlotName(int slot, char* name, size_t size);

// Writes the running mission into the slot with the thumbnail (THUMBNAIL_PIXELS) and the mission folder
// (MISSION_FOLDER_SIZE bytes, NUL-terminated within them). True when the whole file stands in the slot;
// false, with the slot's old file kept and a box shown, when anything failed.
bool WriteSaveFile(int slot, const uint16_t* thumbnail, const char* folder);
// Restores the slot's game: the file is read and checked whole, then the mission's terrain is loaded again
// and the saved state replaces the running mission. True when the game was restored (game_state
// STATE_IDLE; the caller sets the next). A missing file returns false with nothing changed; a damaged one
// also shows a box first, and so does one whose mission is in an episode library that does not open (its
// box names the library, missing or damaged).
bool ReadSaveFile(int slot);
// Reads a save file without showing boxes (start-up's hibernation restore falls back to the title quietly).
bool ReadSaveFileQuietly(int slot);

// The slot's thumbnail as a new THUMBNAIL_PIXELS buffer owned by the caller (delete[]); every pixel
// COLOR_KEY when the slot has no readable thumbnail. Null only when no memory is left.
uint16_t* ReadSlotThumbnail(int slot);
// The same into the caller's THUMBNAIL_PIXELS; false (pixels COLOR_KEY) when the slot has none.
bool ReadSlotThumbnailInto(int slot, uint16_t* pixels);

// Hands the functions above to the menus' save and load pages (save_slot_calls.h) and the save of a won
// mission to the game frame; start-up calls it once.
void InstallSaveGames();
// The map view's thumbnail and the running mission into the automatic slot (the game frame's hook for a
// won mission).
void SaveWonMission();
