// The temporary file sits in the target's folder, so the rename never crosses file systems. Open temporaries
// are listed in fixed slots that the one signal handler can read without allocating, so an interrupt removes
// them all (unlink is safe in a handler) before the signal ends the program. The handler is installed once
// for the process, and only for signals the program leaves at their default. A SIGKILL or a power loss cannot
// be caught: the temporary then stays until the next write in its folder finds that its process is gone.
#include "common/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t FOLDER_ENTRY_BYTES = 255;
// Every writer of the process shares these: a program seldom has more than a few files open for writing.
constexpr int TEMPORARY_SLOTS = 16;
constexpr size_t SLOT_BYTES = 4096;
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

char slot_names[TEMPORARY_SLOTS][SLOT_BYTES];
volatile sig_atomic_t slot_used[TEMPORARY_SLOTS];
std::atomic<bool> slot_taken[TEMPORARY_SLOTS];
std::atomic<unsigned> temporary_counter{0};
std::atomic<bool> handlers_installed{false};

void RemoveTemporariesAndEnd(int signal_number) {
    for (int i = 0; i < TEMPORARY_SLOTS; ++i)
        if (slot_used[i]) unlink(slot_names[i]);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// Only signals the program leaves at their default get the handler; SIGXFSZ is ignored so that a write past
// a file size limit fails with EFBIG and the temporary can be removed.
void InstallHandlersOnce() {
    if (handlers_installed.exchange(true)) return;
    struct sigaction current;
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
    for (int signal_number : CLEANUP_SIGNALS) {
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

// The process id in a name of our temporaries (".<target>.<pid>-<n>.tmp"), or 0 for any other name.
pid_t TemporaryOwner(const std::string& name) {
    static const std::string TAIL = ".tmp";
    if (name.size() < 1 + 1 + 1 + 1 + 1 + TAIL.size() || name[0] != '.' ||
        name.compare(name.size() - TAIL.size(), TAIL.size(), TAIL) != 0)
        return 0;
    size_t at = name.size() - TAIL.size();
    // <n>, read backwards.
    size_t digits = 0;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at, ++digits;
    if (digits == 0 || digits > 10 || at == 0 || name[at - 1] != '-') return 0;
    --at;
    // <pid>.
    unsigned long long pid = 0, scale = 1;
    digits = 0;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9' && digits < 10) {
        pid += scale * static_cast<unsigned>(name[at - 1] - '0');
        scale *= 10;
        --at, ++digits;
    }
    if (digits == 0 || at < 2 || name[at - 1] != '.' || pid == 0 || pid > 0x7FFFFFFF) return 0;
    return static_cast<pid_t>(pid);
}

// Gone: no process has the id. One of another user (EPERM) is alive.
bool ProcessGone(pid_t pid) {
    return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// So that a rename in it survives a power loss. A folder that cannot be synced keeps the rename anyway.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

void RemoveDeadTemporaries(const std::string& folder) {
    const int saved_errno = errno;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        errno = saved_errno;
        return;
    }
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    while (const dirent* entry = readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner == 0 || !ProcessGone(owner)) continue;
        const std::string path = prefix + entry->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
    closedir(dir);
    errno = saved_errno;
}

std::string NameBeside(const std::string& path, const std::string& suffix, char separator) {
    const size_t cut_at = path.rfind(separator);
    const std::string folder = cut_at == std::string::npos ? "" : path.substr(0, cut_at + 1);
    std::string base = cut_at == std::string::npos ? path : path.substr(cut_at + 1);
    const size_t room = FOLDER_ENTRY_BYTES - 1 - suffix.size();
    if (base.size() > room) {
        // Cut at the start of a character, never inside a UTF-8 sequence.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return folder + "." + base + suffix;
}

std::string NextTemporarySuffix() {
    return "." + std::to_string(getpid()) + "-" + std::to_string(temporary_counter.fetch_add(1)) + ".tmp";
}

void WatchTemporary(const std::string& temporary) {
    InstallHandlersOnce();
    if (temporary.size() >= SLOT_BYTES) return; // still written; only its removal on an interrupt is lost
    for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
        if (slot_taken[i].exchange(true)) continue;
        std::memcpy(slot_names[i], temporary.c_str(), temporary.size() + 1);
        slot_used[i] = 1;
        return;
    }
    // Past the slots the same: the temporary is still written.
}

void ForgetTemporary(const std::string& temporary) {
    for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
        if (!slot_used[i] || temporary != slot_names[i]) continue;
        slot_used[i] = 0;
        slot_taken[i] = false;
        return;
    }
}

namespace {

// 1. A fresh name from the one counter; 2. the dead writers' temporaries in its folder go (once a call);
// 3. the file is created exclusively (a name taken by an earlier process of the same id is passed over);
// 4. it is listed for the signal handler.
FILE* OpenTemporary(const std::function<std::string(const std::string&)>& path_for, const char* mode,
                    std::string* temporary, std::string* suffix) {
    InstallHandlersOnce();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string next = NextTemporarySuffix();
        const std::string name = path_for(next);
        if (name.empty()) {
            errno = ENOENT;
            return nullptr;
        }
        if (attempt == 0) RemoveDeadTemporaries(FolderOf(name));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        FILE* file = fdopen(fd, mode);
        if (file == nullptr) {
            const int error = errno;
            close(fd);
            unlink(name.c_str());
            errno = error;
            return nullptr;
        }
        WatchTemporary(name);
        *temporary = name;
        if (suffix) *suffix = next;
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

} // namespace

FILE* CreateTemporaryAt(const std::function<std::string(const std::string&)>& path_for,
                        std::string* temporary, std::string* suffix) {
    return OpenTemporary(path_for, "wb", temporary, suffix);
}

FILE* CreateTemporaryBeside(const std::string& path, const char* mode, std::string* temporary) {
    return OpenTemporary([&](const std::string& suffix) { return NameBeside(path, suffix); }, mode, temporary,
                         nullptr);
}

bool FinishTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written) {
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    const bool renamed = written && RenameTemporaryOver(temporary, path);
    if (!renamed) std::remove(temporary.c_str());
    ForgetTemporary(temporary);
    return renamed;
}

bool RenameTemporaryOver(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return false;
    SyncFolder(FolderOf(path));
    return true;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return FinishTemporary(file, temporary, path, written);
}
