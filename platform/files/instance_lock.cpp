// The lock is an flock on an open descriptor, which the kernel drops when the process ends; the process id
// written into the file is only used to signal the holder (SIGUSR1, which the holder's handler turns into a
// flag the backend's event pump reads).
#include "platform/files/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "common/file_lock.h"
#include "platform/files/registry.h"

namespace {

std::mutex lock_mutex;
std::string lock_folder;
std::string fallback_folder; // empty: ravik-tessarin-<uid> in $TMPDIR or /tmp
std::string held_name;
int held_fd = -1;
volatile sig_atomic_t raise_requested = 0;

void OnRaiseSignal(int) {
    raise_requested = 1;
}

std::string FolderLocked() {
    if (!lock_folder.empty()) return lock_folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
    const std::string registry = PlatformRegistryFile();
    const size_t slash = registry.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : registry.substr(0, slash);
}

// The folder a lock goes to when the first one cannot be used: one of our own in the temporary folder.
std::string FallbackLocked() {
    if (!fallback_folder.empty()) return fallback_folder;
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    return base + "/ravik-tessarin-" + std::to_string(static_cast<long>(geteuid()));
}

// Makes the folder and its parents (mode 0700); false when that fails.
bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Asks the process named in the lock file to come to the front.
void SignalHolder(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (pid > 1 && pid != static_cast<long>(getpid())) kill(static_cast<pid_t>(pid), SIGUSR1);
}

// Whose folder the lock file is in: our own, or one inside a folder that everyone shares.
enum class LockFolder { OWN, SHARED };

// The lock file opened in the folder, or -1 when the folder cannot be made or the file cannot be opened.
// A shared folder (the fallback in the temporary folder) counts only when it is a real folder of ours that
// no one else may write.
int OpenLockFile(const std::string& folder, const std::string& name, LockFolder kind) {
    if (!MakeFolders(folder)) return -1;
    if (kind == LockFolder::SHARED) {
        struct stat st;
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
            (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return -1;
    }
    return open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

InstanceLockResult PlatformAcquireInstanceLock(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_mutex);
    if (held_fd >= 0 && held_name == name) return INSTANCE_LOCK_HELD;
    // 1. The lock file, in the lock folder or, when that cannot be used, in the fallback folder. Every copy
    // tries the folders in the same order, so two copies meet in the same file.
    int fd = OpenLockFile(FolderLocked(), name, LockFolder::OWN);
    if (fd < 0) fd = OpenLockFile(FallbackLocked(), name, LockFolder::SHARED);
    if (fd < 0) return INSTANCE_LOCK_NO_FOLDER;
    // 2. Locked, or held by another copy.
    if (const int reason = TryLockExclusive(fd); reason != 0) {
        const bool taken = reason == EWOULDBLOCK;
        if (taken) SignalHolder(fd);
        close(fd);
        return taken ? INSTANCE_LOCK_RUNNING : INSTANCE_LOCK_NO_FOLDER;
    }
    const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the process id; a second copy then only ends.
    }
    struct sigaction action {};
    action.sa_handler = OnRaiseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    if (held_fd >= 0) close(held_fd);
    held_fd = fd;
    held_name = name;
    return INSTANCE_LOCK_HELD;
}

void PlatformReleaseInstanceLock() {
    std::lock_guard<std::mutex> guard(lock_mutex);
    if (held_fd < 0) return;
    close(held_fd); // the file stays: removing it could race with a copy that is just opening it
    held_fd = -1;
    held_name.clear();
}

void PlatformSetInstanceLockFolder(const std::string& host_folder) {
    std::lock_guard<std::mutex> guard(lock_mutex);
    lock_folder = host_folder;
}

void PlatformSetInstanceLockFallback(const std::string& host_folder) {
    std::lock_guard<std::mutex> guard(lock_mutex);
    fallback_folder = host_folder;
}

std::string PlatformInstanceLockFolder() {
    std::lock_guard<std::mutex> guard(lock_mutex);
    return FolderLocked();
}

bool PlatformTakeRaiseRequest() {
    if (!raise_requested) return false;
    raise_requested = 0;
    return true;
}
