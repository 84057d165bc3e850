// Stand-in for the save games' reader, weak so that the save-games module's ReadSaveFile replaces it as
// soon as it is linked in: until then a restore goes through whatever save calls are installed (none in
// the program, so a hibernated game falls back to the title). REPLACE: this file goes once save games exist.
#include "save_game.h"
#include "save_slot_calls.h"

__attribute__((weak)) bool ReadSaveFile(int slot) {
    return SlotReadSave(slot);
}
