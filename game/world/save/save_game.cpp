// Save-game slots on the device. A save is made whole in memory, written to a unique temporary file beside
// the slot and put in the slot's place only when every byte reached the disk, so a failed save (full disk,
// no permission) leaves the old one. A load reads the file whole, checks it into a staging copy, and only
// then loads the saved mission's terrain and replaces the running mission; before that step nothing of the
// running game changes.
#include "game/world/save/save_game.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "game/runtime/helpers.h"
#include "game/runtime/library.h"
#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/save/save_file.h"
#include "game/world/save/save_slot_calls.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/run_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/game_frame.h"
#include "platform/handheld.h"

const char SAVE_FAILED_TEXT[] = "The game could not be saved.\nThe slot keeps its earlier save.";
const char SAVE_FAILED_EMPTY_TEXT[] = "The game could not be saved.\nThe slot stays empty.";
const char LOAD_FAILED_TEXT[] = "The saved game is damaged and cannot be loaded.";

namespace {

void Box(const char* text) {
    wchar_t* wide = ToWide(text);
    MessageBoxW(main_window, wide ? wide : L"", L"Save game", GAME_BOX_STYLE);
    delete[] wide;
}

std::wstring SlotPath(int slot) {
    char name[SAVE_NAME_SIZE];
    SaveSlotName(slot, name, sizeof name);
    wchar_t wide[SAVE_NAME_SIZE];
    for (size_t i = 0; i < sizeof name; ++i) wide[i] = static_cast<unsigned char>(name[i]);
    wchar_t* path = ProgramFilePathW(wide);
    std::wstring out = path ? path : L"";
    delete[] path;
    return out;
}

enum class SlotFile { MISSING, READ, UNREADABLE };

// Whether the slot holds a file (a save, or what is left of one): what a failed save leaves there.
bool SlotHasFile(const std::wstring& path) {
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), L"rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

// The whole slot file. A file larger than any save the game writes (WriteSaveFile holds to the same bound)
// is not read: it is not one of ours, so it counts as damaged.
SlotFile ReadSlotBytes(int slot, std::vector<uint8_t>* bytes) {
    const std::wstring path = SlotPath(slot);
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), L"rb");
    if (!file) return SlotFile::MISSING;
    const long size = FileSize(file);
    bool ok = size >= 0 && static_cast<unsigned long>(size) <= SAVE_FILE_MAX;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = bytes->empty() || std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
        // Nothing beyond the size first measured.
        ok = ok && std::fgetc(file) == EOF;
    }
    if (!ok) ReportDamagedFile("save game", "the file is larger than any save or cannot be read");
    return std::fclose(file) == 0 && ok ? SlotFile::READ : SlotFile::UNREADABLE;
}

// A data file the game would find: a loose file or a member of an opened library (LoadFile ends the run
// for a missing one, so a save naming a folder that is gone must be refused before the mission loads).
bool GameFileExists(const char* name) {
    char* path = ProgramFilePath(name);
    FILE* file = path ? OpenDeviceFile(path, "rb") : nullptr;
    delete[] path;
    if (file) {
        std::fclose(file);
        return true;
    }
    for (int i = 0; i < library_entry_count; ++i) {
        const char* a = library_entries[i].name;
        const char* b = name;
        for (;; ++a, ++b) {
            const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
            const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
            if (x != y) break;
            if (!x) return true;
        }
    }
    return false;
}

bool MissionFolderPresent(const char* folder) {
    for (const char* file : {"heightmap.tga", "texture.tga", "occupancy.tga", "data.txt"}) {
        char name[MISSION_FOLDER_SIZE + 32];
        std::snprintf(name, sizeof name, "%s\\%s", folder, file);
        if (!GameFileExists(name)) return false;
    }
    return true;
}

// Whether a load that fails says so in a box.
enum class FailureBox { QUIET, SHOWN };

bool ReadSave(int slot, FailureBox boxes) {
    // 1. The file whole; a missing slot changes nothing and says nothing.
    std::vector<uint8_t> bytes;
    const SlotFile read = ReadSlotBytes(slot, &bytes);
    if (read == SlotFile::MISSING) return false;
    // 2. Checked into a staging copy.
    std::unique_ptr<SaveContents> contents(new (std::nothrow) SaveContents);
    char error[300];
    bool ok = read == SlotFile::READ && contents &&
              ParseSaveFile(bytes.data(), bytes.size(), contents.get(), error, sizeof error);
    if (read == SlotFile::READ && contents && !ok) ReportDamagedFile("save game", error);
    if (!ok) {
        if (boxes == FailureBox::SHOWN) Box(LOAD_FAILED_TEXT);
        return false;
    }
    // 3. The saved mission's folder, which an episode library not open (missing or damaged) may hold: the
    //    libraries get another try, and one that still fails is named.
    if (!MissionFolderPresent(contents->folder)) {
        LibraryOpening how = LIBRARY_OPENED;
        const Episode* absent = RetryEpisodeLibraries(&how);
        if (!MissionFolderPresent(contents->folder)) {
            if (boxes == FailureBox::SHOWN && absent)
                ShowLibraryBox(absent->library, how, AutoSlot::NOT_SAVED);
            else if (boxes == FailureBox::SHOWN)
                Box(LOAD_FAILED_TEXT);
            return false;
        }
    }
    // 4. The saved mission's terrain and briefing, over a reset world; a map that cannot be read sends the
    //    game to the title as any mission load does.
    std::memcpy(flow.mission_folder, contents->folder, MISSION_FOLDER_SIZE);
    if (!LoadMission(flow.mission_folder, MissionRead::BRIEFING_ONLY)) return false;
    // 5. The saved state; memory running out part way leaves no half-restored mission.
    flow.game_state = STATE_IDLE;
    run.auto_slot_current = false;
    if (!ApplySaveContents(*contents)) {
        ResetMissionState();
        QueueClear(flow.script_queue);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, TITLE_MENU_SCRIPT, QueueEnd::BACK);
        QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
        flow.menu_page = MENU_BUTTONS;
        flow.game_state = STATE_NEXT;
        if (boxes == FailureBox::SHOWN) Box(LOAD_FAILED_TEXT);
        return false;
    }
    return true;
}

} // namespace

void SaveSlotName(int slot, char* name, size_t size) {
    if (slot < 1 || slot > 6) slot = SAVE_SLOT_HIBERNATE;
    std::snprintf(name, size, "\\savegames\\save%d.sav", slot);
}

bool WriteSaveFile(int slot, const uint16_t* thumbnail, const char* folder) {
    // 1. The whole file in memory, no larger than the reader takes.
    std::vector<uint8_t> bytes;
    bool ok = thumbnail && folder;
    if (ok) EncodeSaveFile(thumbnail, folder, &bytes);
    ok = ok && bytes.size() <= SAVE_FILE_MAX;
    // 2. Through a temporary beside the slot (the folder made when missing), renamed over it when complete.
    const std::wstring path = SlotPath(slot);
    const bool had_file = SlotHasFile(path);
    if (ok && !path.empty()) {
        wchar_t* saves = ProgramFilePathW(L"\\savegames");
        if (saves) CreateDirectoryW(saves, nullptr);
        delete[] saves;
        std::wstring temporary;
        FILE* file = CreateDeviceTemporary(path.c_str(), &temporary);
        ok = file != nullptr;
        if (file) {
            ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            ok = std::fflush(file) == 0 && ok;
            ok = std::fclose(file) == 0 && ok;
            ok = ok && ReplaceDeviceFile(temporary.c_str(), path.c_str());
            if (!ok) DeleteFileW(temporary.c_str());
        }
    } else {
        ok = false;
    }
    // 3. The player hears of a failure and what the slot holds now; the AUTO slot now holds this game, or no
    //    longer holds it whole.
    if (slot == SAVE_SLOT_AUTO) run.auto_slot_current = ok;
    if (!ok) Box(had_file ? SAVE_FAILED_TEXT : SAVE_FAILED_EMPTY_TEXT);
    return ok;
}

bool ReadSaveFile(int slot) {
    return ReadSave(slot, FailureBox::SHOWN);
}

bool ReadSaveFileQuietly(int slot) {
    return ReadSave(slot, FailureBox::QUIET);
}

bool ReadSlotThumbnailInto(int slot, uint16_t* pixels) {
    const std::wstring path = SlotPath(slot);
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), L"rb");
    uint8_t bytes[THUMBNAIL_BYTES];
    bool ok = file && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    if (file) ok = std::fclose(file) == 0 && ok;
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i) pixels[i] = ok ? ReadU16Le(bytes + 2 * i) : COLOR_KEY;
    return ok;
}

uint16_t* ReadSlotThumbnail(int slot) {
    uint16_t* pixels = new (std::nothrow) uint16_t[THUMBNAIL_PIXELS];
    if (pixels) ReadSlotThumbnailInto(slot, pixels);
    return pixels;
}

void SaveWonMission() {
    MakeThumbnail();
    WriteSaveFile(SAVE_SLOT_AUTO, menu_thumbnail, flow.mission_folder);
}

void InstallSaveGames() {
    const SaveSlotCalls calls = {WriteSaveFile, ReadSaveFile, ReadSlotThumbnailInto, menu_thumbnail};
    InstallSaveSlotCalls(&calls);
    SetWonMissionSave(SaveWonMission);
}
