// What the menus' save and load pages need of the save games: the six slots' thumbnails, a save of the
// running mission into a slot and a load from one. The save-games module installs its functions here;
// until one is installed every call reports "save games not available" on the debugger output and fails,
// so the pages open and show empty slots but nothing is written or read.
#pragma once

#include <cstdint>

constexpr int SLOT_THUMBNAIL_WIDTH = 48;
constexpr int SLOT_THUMBNAIL_HEIGHT = 44;
constexpr int SLOT_THUMBNAIL_PIXELS = SLOT_THUMBNAIL_WIDTH * SLOT_THUMBNAIL_HEIGHT;
constexpr int MENU_SLOTS = 6; // slots 1-6 on the pages; 6 also takes the automatic save
constexpr int HIBERNATION_SLOT = 7;

struct SaveSlotCalls {
    // Writes the running mission into the slot with the thumbnail and mission folder; true when complete.
    bool (*write_save)(int slot, const uint16_t* thumbnail, const char* folder);
    // Restores the slot's game; true when it loaded.
    bool (*read_save)(int slot);
    // The slot's 48x44 thumbnail; false when the slot has none.
    bool (*read_thumbnail)(int slot, uint16_t* pixels);
    // The picture taken when the in-game menu opened, stored with every save from the menu.
    const uint16_t* thumbnail;
};

// The calls to use from now on (copied); null removes them.
void InstallSaveSlotCalls(const SaveSlotCalls* calls);
bool SaveGamesAvailable();
bool SlotWriteSave(int slot, const char* folder);
bool SlotReadSave(int slot);
// Fills 48x44 pixels with the slot's thumbnail, or with COLOR_KEY (nothing drawn) when it has none.
void SlotReadThumbnail(int slot, uint16_t* pixels);
