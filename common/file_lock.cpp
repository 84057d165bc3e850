// The lock file is named like the writers' temporary files (file_write.h), so it fits beside any legal
// name of the target.
#include "common/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_write.h"

int TryLockExclusive(int fd) {
    // errno is read straight after flock, before any other call can change it.
    return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

FileChangeLock::~FileChangeLock() {
    Release();
}

bool FileChangeLock::Acquire(const std::string& path, std::string* error) {
    // A second Acquire on the same object first closes the old descriptor, dropping the lock it
    // held.
    Release();
    const std::string name = NameBeside(path, ".lock");
    // Without O_EXCL an existing lock file is reused: only the flock on it counts, not whether the
    // file exists.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot make the lock file " + name + ": " + std::strerror(errno);
        return false;
    }
    if (const int reason = TryLockExclusive(fd); reason != 0) {
        // On failure fd_ stays -1, so Release has nothing to close.
        close(fd);
        *error = reason == EWOULDBLOCK ? path + " is being changed by another program; it is left as it is"
                                       : "cannot lock " + path + ": " + std::strerror(reason);
        return false;
    }
    fd_ = fd;
    return true;
}

void FileChangeLock::Release() {
    // Closing the descriptor drops the flock; resetting fd_ makes a repeated Release do nothing.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}
