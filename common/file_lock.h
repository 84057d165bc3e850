// A lock held while a program changes a file, so that a second program setting out to change the same
// file fails at once with a clear reason instead of writing over the first one's work (or having its own
// written over). The lock is advisory: flock on a lock file beside the target, which stays in place; the
// operating system releases the lock when its holder ends, however it ends. The platform's one-copy lock
// (platform/files/instance_lock.h) takes its lock file with the same call.
#pragma once

#include <string>

// Locks the open file exclusively without waiting (flock, held until the descriptor is closed): 0 when this
// descriptor holds the lock now, EWOULDBLOCK when another holder has it, another errno when it cannot be
// locked.
int TryLockExclusive(int fd);

class FileChangeLock {
public:
    FileChangeLock() = default;
    ~FileChangeLock();
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;

    // Takes the lock for path without waiting. False with the reason when another holder has it (in this
    // process or another) or the lock file cannot be made.
    bool Acquire(const std::string& path, std::string* error);
    void Release();

private:
    int fd_ = -1;
};
