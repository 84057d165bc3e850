// The checker's frame: the registry of checks, the findings, and reading game files by their device names
// with the letter-case test (names are matched exactly on disk, as the game's loose files are).
#include "tools/tessarin/tessarin_data/data_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/runtime/library.h"
#include "platform/platform.h"
#include "tools/common/asset_input/raster.h"

namespace {

std::vector<DataCheck>& Checks() {
    static std::vector<DataCheck> checks;
    return checks;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const char y = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (x != y) return false;
    }
    return true;
}

// The entry of the folder whose name matches `name` ignoring case, "" when none.
std::string CaseMatch(const std::string& folder, const std::string& name) {
    std::string found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            if (SameIgnoringCase(e->d_name, name)) {
                found = e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return found;
}

// The library that lists a member of that name (letter case ignored), or null.
const char* LibraryListing(const std::string& device_name) {
    for (int i = 0; i < library_entry_count; ++i)
        if (SameIgnoringCase(library_entries[i].name, device_name)) return library_entries[i].library;
    return nullptr;
}

} // namespace

bool RegisterDataCheck(const DataCheck& check) {
    Checks().push_back(check);
    return true;
}

std::vector<DataCheck> RegisteredDataChecks() {
    std::vector<DataCheck> sorted = Checks();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DataCheck& a, const DataCheck& b) { return a.order < b.order; });
    return sorted;
}

void DataFolder::Report(const std::string& file, int line, const std::string& text) {
    findings_.push_back(DataFinding{file, line, text, false});
}

void DataFolder::Warn(const std::string& file, int line, const std::string& text) {
    findings_.push_back(DataFinding{file, line, text, true});
}

bool DataFolder::Read(const std::string& device_name, const std::string& named_in, int named_at,
                      std::vector<uint8_t>* bytes) {
    // 1. Component by component, so that a name differing only in letter case is told apart from a
    // missing one; a name the folder lacks is looked for in the libraries, as the game does.
    if (device_name.empty() || device_name[0] != '\\') {
        Report(named_in, named_at, "'" + device_name + "' does not begin with a backslash");
        return false;
    }
    std::string path = root_;
    std::string on_disk;
    bool case_only = false;
    bool missing = false;
    size_t start = 1;
    while (start <= device_name.size() && !missing) {
        size_t end = device_name.find('\\', start);
        if (end == std::string::npos) end = device_name.size();
        const std::string part = device_name.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::string actual = part;
        if (!Exists(path + "/" + part)) {
            actual = CaseMatch(path, part);
            missing = actual.empty();
            case_only = true;
        }
        path += "/" + actual;
        on_disk += "\\" + actual;
    }
    // A folder where the file would be is no file to the game, which looks in the libraries as for a missing
    // one.
    const bool folder_in_place = !missing && !case_only && IsDirectory(path);
    if (missing || case_only || folder_in_place) {
        LoadedFile member;
        if (ReadLibraryMember(device_name.c_str(), &member)) {
            bytes->assign(member.data, member.data + member.size);
            FreeFile(member);
            const char* library = folder_in_place ? LibraryListing(device_name) : nullptr;
            if (library)
                Warn(named_in, named_at,
                     "'" + on_disk + "' is a folder: the game reads the member of '" + library + "' instead");
            return true;
        }
        if (const char* library = LibraryListing(device_name)) {
            Report(named_in, named_at, "the file '" + device_name + "' in '" + library + "' cannot be read");
            return false;
        }
    }
    if (missing) {
        Report(named_in, named_at, "the file '" + device_name + "' is missing");
        return false;
    }
    if (folder_in_place) {
        Report(named_in, named_at,
               "the file '" + device_name + "' is missing ('" + on_disk + "' is a folder)");
        return false;
    }
    if (case_only) {
        Report(named_in, named_at,
               "the file '" + device_name + "' is on disk as '" + on_disk +
                   "' (differs in letter case only)");
        return false;
    }
    // 2. The bytes.
    if (!ReadWholeFile(path, bytes)) {
        Report(named_in, named_at, "the file '" + device_name + "' cannot be read");
        return false;
    }
    return true;
}

std::vector<DataFinding> CheckDataFolder(const std::string& host_folder) {
    // The game's program folder, and its main library as start-up opens it (a folder of loose files has
    // none).
    PlatformSetProgramFolder(host_folder);
    OpenMainLibrary();
    DataFolder folder(host_folder);
    for (const DataCheck& check : RegisteredDataChecks()) check.run(folder);
    return folder.Findings();
}

int TessarinDataMain(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "check") != 0) {
        std::fprintf(stderr,
                     "usage: tessarin-data check FOLDER\n"
                     "  Checks what the game would load from FOLDER (the program folder: its libraries and\n"
                     "  loose files) with the game's readers; prints FILE:LINE: finding for each error and\n"
                     "  FILE:LINE: warning: finding for each warning, and exits 1 when there is an error.\n");
        return 2;
    }
    if (!IsDirectory(argv[2])) {
        std::fprintf(stderr, "tessarin-data: '%s' is not a folder\n", argv[2]);
        return 2;
    }
    const std::vector<DataFinding> findings = CheckDataFolder(argv[2]);
    size_t errors = 0;
    for (const DataFinding& f : findings) {
        errors += !f.warning;
        std::printf("%s:%d: %s%s\n", f.file.c_str(), f.line, f.warning ? "warning: " : "", f.text.c_str());
    }
    const size_t warnings = findings.size() - errors;
    std::printf("%zu error%s and %zu warning%s in %s\n", errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s", argv[2]);
    return errors == 0 ? 0 : 1;
}
