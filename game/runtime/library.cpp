// Libraries are not kept open: OpenLibrary reads and checks the directory once and remembers where each
// member lies; LoadFile then opens, reads and closes the library for every member it returns. A directory
// is checked whole before any of it is appended, so a damaged library leaves the list as it was. Reading a
// member that was sound when its library opened can still fail (the file changed since); that is reported
// like a missing file, with its own text, rather than handing the caller a partial file.
#include "game/runtime/library.h"

#include <cassert>
#include <cstring>
#include <new>

#include "game/runtime/helpers.h"
#include "game/runtime/main_window.h"
#include "platform/handheld.h"

LibraryEntry library_entries[MAX_LIBRARY_ENTRIES];
int library_entry_count = 0;
StopFlowHook stop_flow_hook = nullptr;

namespace {

// The libraries refused as damaged and not opened since, in the order they were refused.
struct DamagedLibraries {
    static constexpr int MAX = 16;
    char names[MAX][LIBRARY_NAME_SIZE];
    int count;
};
DamagedLibraries damaged_libraries = {};

// Index of the name among the damaged libraries, -1 when it is not there.
int DamagedIndex(const char* name) {
    for (int i = 0; i < damaged_libraries.count; ++i)
        if (std::strcmp(damaged_libraries.names[i], name) == 0) return i;
    return -1;
}

void NoteOpening(const char* name, LibraryOpening how) {
    const int at = DamagedIndex(name);
    if (how == LIBRARY_UNREADABLE && at < 0 && damaged_libraries.count < DamagedLibraries::MAX) {
        std::memset(damaged_libraries.names[damaged_libraries.count], 0, LIBRARY_NAME_SIZE);
        std::memcpy(damaged_libraries.names[damaged_libraries.count++], name, std::strlen(name));
    } else if (how != LIBRARY_UNREADABLE && at >= 0) {
        for (int i = at; i + 1 < damaged_libraries.count; ++i)
            std::memcpy(damaged_libraries.names[i], damaged_libraries.names[i + 1], LIBRARY_NAME_SIZE);
        --damaged_libraries.count;
    }
}

constexpr size_t MAX_PATH_CHARS = 259;
constexpr size_t MAX_NAME_IN_BOX = 999;

template <typename Char> size_t Length(const Char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// The program's folder: the module path up to (without) its last backslash; empty when it has none.
size_t ProgramFolder(HMODULE program, wchar_t module[261]) {
    const DWORD n = GetModuleFileNameW(program, module, 260);
    module[n < 260 ? n : 260] = 0;
    size_t cut = 0;
    for (size_t i = 0; module[i]; ++i)
        if (module[i] == L'\\') cut = i;
    if (module[cut] != L'\\') cut = 0;
    module[cut] = 0;
    return cut;
}

// Folder and name joined into a new text, cut at MAX_PATH_CHARS; *whole tells whether nothing was cut.
template <typename Char> Char* JoinProgramPath(HMODULE program, const Char* name, bool* whole) {
    wchar_t module[261];
    const size_t folder = ProgramFolder(program, module);
    const size_t name_length = name ? Length(name) : 0;
    size_t total = folder + name_length;
    if (whole) *whole = total <= MAX_PATH_CHARS;
    if (total > MAX_PATH_CHARS) total = MAX_PATH_CHARS;
    Char* path = new (std::nothrow) Char[total + 1];
    if (!path) return nullptr;
    size_t i = 0;
    // The narrow form keeps the low byte of each wide character.
    for (; i < folder && i < total; ++i)
        path[i] = static_cast<Char>(sizeof(Char) == 1 ? (module[i] & 0xFF) : module[i]);
    for (size_t j = 0; i < total; ++i, ++j) path[i] = name[j];
    path[total] = 0;
    return path;
}

// A loose file of that name, opened for reading; null when the name does not fit a path or names no file.
FILE* OpenProgramFile(const char* name) {
    bool whole = false;
    char* path = JoinProgramPath(game_instance, name, &whole);
    FILE* file = path && whole ? OpenDeviceFile(path, "rb") : nullptr;
    delete[] path;
    return file;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (x == 0) return true;
    }
}

bool ReadExactly(FILE* file, uint8_t* target, size_t size) {
    return size == 0 || std::fread(target, 1, size, file) == size;
}

[[noreturn]] void FileFailure(const char* format, const char* name, const wchar_t* title) {
    // 1. Nothing more of the flow runs.
    if (stop_flow_hook) stop_flow_hook();
    // 2. The box, owned by the game window.
    char text[MAX_NAME_IN_BOX + 64];
    std::snprintf(text, sizeof text, format, static_cast<int>(MAX_NAME_IN_BOX), name ? name : "");
    wchar_t* wide = ToWide(text);
    MessageBoxW(main_window, wide ? wide : L"", title, GAME_BOX_STYLE);
    delete[] wide;
    // 3. The run ends; the exit code tells that it failed.
    QuitGame(1);
}

[[noreturn]] void FileMissing(const char* name) {
    FileFailure("Could not find the file\n'%.*s'", name, L"File not found");
}

[[noreturn]] void FileDamaged(const char* name) {
    FileFailure("Could not read the file\n'%.*s'", name, L"File damaged");
}

// The whole of an open file; false when it cannot be read whole.
bool ReadWholeFile(FILE* file, LoadedFile* result) {
    const long size = FileSize(file);
    if (size < 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul) return false;
    result->size = static_cast<uint32_t>(size);
    result->data = new (std::nothrow) uint8_t[result->size ? result->size : 1];
    if (result->data && ReadExactly(file, result->data, result->size)) return true;
    FreeFile(*result);
    return false;
}

// The member's content; false when its library no longer opens (*missing set) or it cannot be read whole.
bool ReadMember(const LibraryEntry& entry, LoadedFile* result, bool* missing) {
    FILE* file = OpenProgramFile(entry.library);
    *missing = file == nullptr;
    if (!file) return false;
    LibraryMember member = {};
    member.size = entry.size;
    member.stored_size = entry.stored_size;
    member.compressed = entry.compressed;
    const uint32_t stored_bytes = MemberStoredBytes(member);
    result->size = entry.size;
    result->data = new (std::nothrow) uint8_t[entry.size ? entry.size : 1];
    uint8_t* stored =
        member.compressed ? new (std::nothrow) uint8_t[stored_bytes ? stored_bytes : 1] : result->data;
    bool ok = result->data && stored && std::fseek(file, static_cast<long>(entry.offset), SEEK_SET) == 0 &&
              ReadExactly(file, stored, stored_bytes);
    std::fclose(file);
    ok = ok && DecodeMember(member, stored, result->data) == LIBRARY_OK;
    if (stored != result->data) delete[] stored;
    if (!ok) FreeFile(*result);
    return ok;
}

// The first member of that name in the libraries opened so far (letter case ignored), or null.
const LibraryEntry* FirstMemberNamed(const char* name) {
    for (int i = 0; i < library_entry_count; ++i)
        if (SameNameIgnoringCase(library_entries[i].name, name)) return &library_entries[i];
    return nullptr;
}

// Opens and lists the library; `how` tells what it found.
bool OpenListed(const char* name, LibraryOpening* how) {
    // 1. The file and its header; from here on a failure is a library that cannot be read.
    FILE* file = OpenProgramFile(name);
    if (!file) return false;
    *how = LIBRARY_UNREADABLE;
    const long file_size = FileSize(file);
    uint8_t head[LIBRARY_HEADER_SIZE];
    LibraryHeader header;
    if (file_size < 0 || !ReadExactly(file, head, sizeof head) ||
        ParseLibraryHeader(head, sizeof head, &header) != LIBRARY_OK) {
        std::fclose(file);
        return false;
    }
    // 2. The stored directory, checked whole.
    const uint32_t stored_size = StoredDirectorySize(header);
    uint8_t* stored = new (std::nothrow) uint8_t[stored_size + 1u];
    static LibraryMember members[MAX_LIBRARY_ENTRIES];
    int count = 0;
    const bool read = stored && ReadExactly(file, stored, stored_size);
    std::fclose(file);
    const bool ok =
        read && ParseLibraryDirectory(header, stored, stored_size, static_cast<uint64_t>(file_size), members,
                                      MAX_LIBRARY_ENTRIES - library_entry_count, &count) == LIBRARY_OK;
    delete[] stored;
    if (!ok) return false;
    // 3. Appended in file order, offsets made absolute.
    for (int i = 0; i < count; ++i) {
        LibraryEntry& e = library_entries[library_entry_count++];
        std::memcpy(e.name, members[i].name, LIBRARY_NAME_SIZE);
        e.offset = MemberDataStart(header) + members[i].offset;
        e.size = members[i].size;
        e.stored_size = members[i].stored_size;
        e.compressed = members[i].compressed;
        std::memset(e.library, 0, sizeof e.library);
        std::memcpy(e.library, name, Length(name));
    }
    assert(library_entry_count <= MAX_LIBRARY_ENTRIES);
    *how = LIBRARY_OPENED;
    return true;
}

} // namespace

void ForgetLibraries() {
    std::memset(library_entries, 0, sizeof library_entries);
    library_entry_count = 0;
    damaged_libraries = DamagedLibraries{};
}

bool OpenMainLibrary(LibraryOpening* how) {
    ForgetLibraries();
    return OpenLibrary("\\main.blb", how);
}

const char* FirstDamagedLibrary() {
    return damaged_libraries.count > 0 ? damaged_libraries.names[0] : nullptr;
}

bool OpenLibrary(const char* name, LibraryOpening* how) {
    LibraryOpening ignored;
    if (!how) how = &ignored;
    *how = LIBRARY_ABSENT;
    if (!name || Length(name) >= static_cast<size_t>(LIBRARY_NAME_SIZE)) return false;
    const bool opened = OpenListed(name, how);
    NoteOpening(name, *how);
    return opened;
}

void LibraryDamaged(const char* name) {
    FileFailure("Could not read the library\n'%.*s'", name, L"File damaged");
}

LoadedFile LoadFile(const char* name) {
    LoadedFile result = {0, nullptr};
    if (!name) FileMissing("");
    // 1. A loose file wins.
    if (FILE* file = OpenProgramFile(name)) {
        const bool ok = ReadWholeFile(file, &result);
        std::fclose(file);
        if (!ok) FileDamaged(name);
        return result;
    }
    // 2. The first library member of that name.
    if (const LibraryEntry* entry = FirstMemberNamed(name)) {
        bool missing = false;
        if (ReadMember(*entry, &result, &missing)) return result;
        if (!missing) FileDamaged(name);
    }
    // 3. Found nowhere: a library refused as damaged may have held it.
    if (const char* library = FirstDamagedLibrary()) LibraryDamaged(library);
    FileMissing(name);
}

bool ReadLibraryMember(const char* name, LoadedFile* result) {
    *result = LoadedFile{0, nullptr};
    const LibraryEntry* entry = name ? FirstMemberNamed(name) : nullptr;
    bool missing = false;
    return entry && ReadMember(*entry, result, &missing);
}

void ReportDamagedFile(const char* kind, const char* name) {
    char text[MAX_NAME_IN_BOX + 64];
    std::snprintf(text, sizeof text, "Damaged %.32s '%.*s'\n", kind ? kind : "file",
                  static_cast<int>(MAX_NAME_IN_BOX), name ? name : "");
    wchar_t* wide = ToWide(text);
    if (wide) OutputDebugStringW(wide);
    delete[] wide;
}

void FreeFile(LoadedFile& file) {
    delete[] file.data;
    file.data = nullptr;
    file.size = 0;
}

long FileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

char* ProgramFilePath(const char* name) {
    return JoinProgramPath(game_instance, name, nullptr);
}

wchar_t* ProgramFilePathW(const wchar_t* name) {
    return JoinProgramPath(GetModuleHandleW(nullptr), name, nullptr);
}
