// Device names to host paths. Each part of a name is looked up in the folder reached so far: the exact
// spelling if it exists, else the first entry (in byte order) that equals it without regard to letter case,
// else the part as written. The program folder is the executable's unless a test or host sets another.
#include "platform/files/file_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "common/file_write.h"
#include "platform/system/thread_services.h"
#include "platform/system/wide_text.h"

namespace {

// files_mutex guards program_folder and module_name; readers copy the value under the lock and
// release it before any file system call.
std::mutex files_mutex;
std::string program_folder; // empty: the executable's folder
std::string module_name;    // empty: the executable's name

// readlink does not terminate its output, so the string is built from the returned length n; a
// failed call gives an empty path.
std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tries the exact spelling first, then scans the folder for a case-folded match and keeps the
// smallest name in byte order, so the result does not depend on readdir order: asked for
// "main.blb" with both "Main.blb" and "MAIN.BLB" present, it picks "MAIN.BLB" because 'A' sorts
// before 'a'. An empty folder stands for the root. With no match, the part keeps the case it was
// given.
std::string ResolvePart(const std::string& folder, const std::string& part) {
    const std::string exact = folder + "/" + part;
    if (Exists(exact)) return exact;
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return exact;
    const std::string wanted = FoldCase(part);
    std::string best;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (FoldCase(name) == wanted && (best.empty() || name < best)) best = name;
    }
    closedir(dir);
    return best.empty() ? exact : folder + "/" + best;
}

} // namespace

namespace layer {
void ResetFiles() {
    std::lock_guard<std::mutex> lock(files_mutex);
    program_folder.clear();
    module_name.clear();
}
} // namespace layer

// Trailing slashes are trimmed, but a lone "/" is kept, so "/data//" becomes "/data" and joining
// with "/" leaves single separators.
void PlatformSetProgramFolder(const std::string& host_folder) {
    std::lock_guard<std::mutex> lock(files_mutex);
    program_folder = host_folder;
    while (program_folder.size() > 1 && program_folder.back() == '/') program_folder.pop_back();
}

// The lock is released before readlink. An executable at the root, or one whose path cannot be
// read, gives "/".
std::string PlatformProgramFolder() {
    {
        std::lock_guard<std::mutex> lock(files_mutex);
        if (!program_folder.empty()) return program_folder;
    }
    const std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

void PlatformSetModuleName(const std::string& name) {
    std::lock_guard<std::mutex> lock(files_mutex);
    module_name = name;
}

// For an executable path with no slash, rfind gives npos and npos + 1 wraps to 0, so the whole
// path is used. Example: "tessarin" becomes "\tessarin" (9 characters); with size 5, "\tes" and a
// terminator are copied and 5 is returned.
DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(files_mutex);
        name = module_name;
    }
    if (name.empty()) {
        const std::string exe = ExecutablePath();
        name = exe.substr(exe.rfind('/') + 1);
    }
    const std::wstring path = L"\\" + WideFromUtf8(name);
    if (!buffer || size == 0) return 0;
    if (path.size() + 1 > size) {
        path.copy(buffer, size - 1);
        buffer[size - 1] = 0;
        return size;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

// A fixed non-null handle for every module name.
HMODULE GetModuleHandleW(LPCWSTR) {
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

// A "/" folder is cleared so that joining gives "/part" and not "//part". Both separators split
// the name, and empty parts from leading or doubled separators are skipped. Example: with folder
// "/game", "\savegames\save1.sav" becomes "/game/savegames/<matched savegames>/<matched
// save1.sav>". An empty name yields the program folder itself.
std::string DeviceToHostPath(const char* device_name) {
    if (!device_name) return std::string();
    std::string folder = PlatformProgramFolder();
    if (folder == "/") folder.clear();
    const std::string name = device_name;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "." || part == "..") return std::string();
        if (!part.empty()) folder = ResolvePart(folder, part);
        start = end + 1;
    }
    return folder.empty() ? std::string("/") : folder;
}

std::string DeviceToHostPath(const wchar_t* device_name) {
    return device_name ? DeviceToHostPath(Utf8FromWide(device_name).c_str()) : std::string();
}

// A refused name sets ENOENT. Read modes also require a regular file, so a folder or FIFO is not
// opened. Other modes go to fopen unchanged.
FILE* OpenDeviceFile(const char* device_name, const char* mode) {
    if (!mode) return nullptr;
    const std::string path = DeviceToHostPath(device_name);
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    if (mode[0] == 'r' && !IsRegularFile(path)) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

// 't' and any non-ASCII character are dropped from the mode, so "wt" opens as "w".
FILE* _wfopen(const wchar_t* device_name, const wchar_t* mode) {
    if (!device_name || !mode) return nullptr;
    std::string host_mode;
    for (const wchar_t* m = mode; *m; ++m)
        if (*m != L't' && *m < 0x80) host_mode += static_cast<char>(*m);
    return OpenDeviceFile(Utf8FromWide(device_name).c_str(), host_mode.c_str());
}

// Each candidate name beside the target goes through the same case-matching lookup; the suffix
// that was used is turned back into a device name for the caller.
FILE* CreateDeviceTemporary(const wchar_t* to_name, std::wstring* temporary) {
    if (!to_name) return nullptr;
    const std::string target = Utf8FromWide(to_name);
    std::string host, suffix;
    FILE* file = CreateTemporaryAt(
        [&](const std::string& next) { return DeviceToHostPath(NameBeside(target, next, '\\').c_str()); },
        &host, &suffix);
    if (file) *temporary = WideFromUtf8(NameBeside(target, suffix, '\\'));
    return file;
}

// The source must be a regular file. It is fsynced before the rename so that its data is on disk
// before the target name points to it. The temporary is forgotten only after a successful rename.
bool ReplaceDeviceFile(const wchar_t* from_name, const wchar_t* to_name) {
    const std::string from = DeviceToHostPath(from_name);
    const std::string to = DeviceToHostPath(to_name);
    if (from.empty() || to.empty() || !IsRegularFile(from)) return false;
    // An existing file the user may not write stays as it is, as it would under a direct write: the rename
    // needs only the folder's permission and would replace it anyway.
    if (access(to.c_str(), F_OK) == 0 && access(to.c_str(), W_OK) != 0) return false;
    const int fd = open(from.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    const bool replaced = synced && RenameTemporaryOver(from, to);
    if (replaced) ForgetTemporary(from);
    return replaced;
}

// A missing name gives ERROR_FILE_NOT_FOUND; an existing entry that is not a regular file, or a
// failed unlink, gives ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR name) {
    const std::string path = DeviceToHostPath(name);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    ForgetTemporary(path);
    if (!S_ISREG(st.st_mode) || unlink(path.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// The mode 0777 is reduced by the process umask. EEXIST and ENOENT map to their own codes, and any
// other errno maps to ERROR_ACCESS_DENIED.
BOOL CreateDirectoryW(LPCWSTR name, void*) {
    const std::string path = DeviceToHostPath(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(path.c_str(), 0777) == 0) return TRUE;
    SetLastError(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                 : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                   : ERROR_ACCESS_DENIED);
    return FALSE;
}
