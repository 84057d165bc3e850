// One running copy of a program per user: a lock file that the running copy holds locked (flock) for as
// long as it runs, in the user's runtime folder ($XDG_RUNTIME_DIR) or, without one, beside the registry
// file; when that folder cannot be used (not writable, say), in a folder of the user's own in the temporary
// folder ($TMPDIR or /tmp, "ravik-tessarin-<uid>"). The file names the holder's process; a second copy that
// finds the lock taken asks the holder to bring its window to the front (a signal the SDL backend answers by
// raising its window) and ends. The lock goes with the process, however it ends, so a crashed copy never
// blocks the next start.
#pragma once

#include <string>

enum InstanceLockResult {
    INSTANCE_LOCK_HELD = 0,      // this process holds the lock now
    INSTANCE_LOCK_RUNNING = 1,   // another process holds it (and was asked to come to the front)
    INSTANCE_LOCK_NO_FOLDER = 2, // no folder takes the lock file; the caller runs without one
};

// Takes the lock "<name>.lock" in the lock folder. Taking it again in the process that holds it answers
// INSTANCE_LOCK_HELD.
InstanceLockResult PlatformAcquireInstanceLock(const std::string& name);
void PlatformReleaseInstanceLock();
// The folder of the lock file: the one set, else $XDG_RUNTIME_DIR, else the registry file's folder.
void PlatformSetInstanceLockFolder(const std::string& host_folder);
std::string PlatformInstanceLockFolder();
// The folder used when the lock folder cannot be (for tests); empty: the default in the temporary folder.
void PlatformSetInstanceLockFallback(const std::string& host_folder);
// True once after another copy asked this one to come to the front.
bool PlatformTakeRaiseRequest();
