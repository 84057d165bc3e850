// Every data file of the game comes through LoadFile: a loose file of that name in the program's folder
// wins, else the first member of that name (letter case ignored) in the resource libraries opened so far,
// in the order they were opened. A library that is there but cannot be read is refused whole (nothing of it
// is listed) and remembered, so that loose files still serve in its place: only a file then found nowhere
// ends the run, with a box naming the damaged library (it may have held the file). A file found nowhere is
// fatal: a message box, then the run ends. The two path helpers join the program's folder with a name.
#pragma once

#include <cstdint>
#include <cstdio>

#include "game/runtime/library_format.h"

constexpr int MAX_LIBRARY_ENTRIES = 500;

// A directory entry of an opened library, with its offset made absolute and its library's name.
struct LibraryEntry {
    char name[LIBRARY_NAME_SIZE];
    uint64_t offset; // from the start of the library file
    uint32_t size;
    uint32_t stored_size;
    uint8_t compressed;
    char library[LIBRARY_NAME_SIZE]; // as passed to OpenLibrary, e.g. "\main.blb"
};

extern LibraryEntry library_entries[MAX_LIBRARY_ENTRIES];
extern int library_entry_count;

// A file's bytes, not zero-terminated. The caller owns `data` (allocated with new[]) and frees it with
// FreeFile.
struct LoadedFile {
    uint32_t size;
    uint8_t* data;
};

// What opening a library found: a library that is not there (the game may run from loose files) or one that
// is there but cannot be used (not a library, a damaged directory, more entries than the table takes).
enum LibraryOpening { LIBRARY_OPENED, LIBRARY_ABSENT, LIBRARY_UNREADABLE };

// Forgets every opened library and every refused one (the entries, their count and the damaged names).
void ForgetLibraries();
// ForgetLibraries, then opens "\main.blb"; `how` (when given) tells why it did not open.
bool OpenMainLibrary(LibraryOpening* how = nullptr);
// Appends the directory of the library (a name below the program's folder, beginning with a backslash).
// False, with nothing appended, when the file does not open, is not a library, has a damaged directory or
// would push the entries past MAX_LIBRARY_ENTRIES; `how` as above. A library refused as unreadable is
// remembered as damaged until it opens.
bool OpenLibrary(const char* name, LibraryOpening* how = nullptr);
// The first library refused as damaged and not opened since, null when none.
const char* FirstDamagedLibrary();
// Ends the run over a library that is there but cannot be read: "Could not read the library\n'<name>'"
// (title "File damaged"), as for a damaged file.
[[noreturn]] void LibraryDamaged(const char* name);
// Called first when a missing or damaged file ends the run, so that nothing more of the game's flow runs
// before the box; the game installs it at its start. Null: nothing to stop.
using StopFlowHook = void (*)();
extern StopFlowHook stop_flow_hook;

// The named file; never returns without it. A missing file shows "Could not find the file\n'<name>'"
// (title "File not found"), or, when a library was refused as damaged, that library's box (LibraryDamaged);
// a damaged file "Could not read the file\n'<name>'" (title "File damaged"); and the run ends with a
// non-zero exit code.
LoadedFile LoadFile(const char* name);
// The first member of that name (letter case ignored) in the libraries opened so far, without looking for a
// loose file and without ending the run: false when no library holds it or it cannot be read whole. For
// tools that read the game's data the way the game finds it.
bool ReadLibraryMember(const char* name, LoadedFile* result);
// For readers that refuse a file they got: a line "Damaged <kind> '<name>'" on the debugger output.
void ReportDamagedFile(const char* kind, const char* name);
// Frees the data and empties the record.
void FreeFile(LoadedFile& file);
// Length of an open file; leaves it positioned at its start.
long FileSize(FILE* file);
// The program's folder followed by the name, as a new text of at most 259 characters owned by the caller
// (delete[]).
char* ProgramFilePath(const char* name);
wchar_t* ProgramFilePathW(const wchar_t* name);
