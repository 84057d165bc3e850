// The installed save-game calls, or the "not available" answers in their place.
#include "game/world/save_slot_calls.h"

#include "game/runtime/screen.h"
#include "platform/handheld.h"

namespace {

// A copy of the caller's struct, so the caller's pointer need not outlive InstallSaveSlotCalls.
SaveSlotCalls installed = {};
bool have_calls = false;

bool NotAvailable() {
    OutputDebugStringW(L"save games not available\n");
    return false;
}

} // namespace

void InstallSaveSlotCalls(const SaveSlotCalls* calls) {
    // A null pointer uninstalls: the flag drops and every entry is emptied.
    have_calls = calls != nullptr;
    installed = calls ? *calls : SaveSlotCalls{};
}

bool SaveGamesAvailable() {
    return have_calls;
}

bool SlotWriteSave(int slot, const char* folder) {
    // The flag and each entry are checked separately, so a struct with some null entries still
    // answers "not available" for those.
    if (!have_calls || !installed.write_save) return NotAvailable();
    return installed.write_save(slot, installed.thumbnail, folder);
}

bool SlotReadSave(int slot) {
    if (!have_calls || !installed.read_save) return NotAvailable();
    return installed.read_save(slot);
}

void SlotReadThumbnail(int slot, uint16_t* pixels) {
    if (!pixels) return;
    if (have_calls && installed.read_thumbnail && installed.read_thumbnail(slot, pixels)) return;
    // No reader, or a failed read, fills all SLOT_THUMBNAIL_PIXELS with COLOR_KEY; `pixels` must
    // hold that many.
    for (int i = 0; i < SLOT_THUMBNAIL_PIXELS; ++i) pixels[i] = COLOR_KEY;
}
