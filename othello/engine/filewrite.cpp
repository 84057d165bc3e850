// The temporary file sits in the target's folder, so the rename never crosses file systems. Open
// temporaries are listed in fixed slots that a signal handler can read without allocating, so an
// interrupt can remove them (unlink is safe in a handler) before the signal ends the program. A SIGKILL or
// a power loss cannot be caught: the temporary then stays until the next write in its folder finds that
// its process is gone.
#include "filewrite.h"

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
constexpr int TEMPORARY_SLOTS = 8;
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

// Only signals the program leaves at their default get the handler; SIGXFSZ is ignored so that a write
// past a file size limit fails with EFBIG and the temporary can be removed.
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

// A temporary past the slots (or with a very long name) is still written; only its removal on an
// interrupt is lost.
void ClaimSlot(const std::string& name) {
    if (name.size() >= SLOT_BYTES) return;
    for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
        if (slot_taken[i].exchange(true)) continue;
        std::memcpy(slot_names[i], name.c_str(), name.size() + 1);
        slot_used[i] = 1;
        return;
    }
}

void ReleaseSlot(const std::string& name) {
    for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
        if (!slot_used[i] || name != slot_names[i]) continue;
        slot_used[i] = 0;
        slot_taken[i] = false;
        return;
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

std::string NameBeside(const std::string& path, const std::string& suffix) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t room = FOLDER_ENTRY_BYTES - 1 - suffix.size();
    if (base.size() > room) {
        // Cut at the start of a character, never inside a UTF-8 sequence.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return folder + "." + base + suffix;
}

FILE* CreateTemporaryBeside(const std::string& path, const char* mode, std::string* temporary) {
    InstallHandlersOnce();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned n = temporary_counter.fetch_add(1);
        const std::string name =
            NameBeside(path, "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp");
        if (attempt == 0) RemoveDeadTemporaries(FolderOf(name));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue; // left by an earlier process of the same id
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
        ClaimSlot(name);
        *temporary = name;
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

bool FinishTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written) {
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    const bool renamed = written && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (renamed) SyncFolder(FolderOf(path));
    if (!renamed) std::remove(temporary.c_str());
    ReleaseSlot(temporary);
    return renamed;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return FinishTemporary(file, temporary, path, written);
}
