// Writing a whole file so that a failure never leaves half a file: the bytes go to a temporary file beside
// the target, which is renamed over it only once every byte is written, flushed to the disk and closed, so
// the target is always either the old file or the new one; the folder is synced after the rename, so a power
// loss keeps the new name too. Every writer of the process (the engine's books and databases, the platform's
// registry and device files, the tools' outputs) goes through this one module, so:
// - temporary names are unique in the process and across processes (".<target>.<pid>-<n>.tmp" with one
//   counter, created exclusively), and short enough that every name the folder allows for the target leaves
//   room for them;
// - one signal policy covers every open temporary: an interrupt (SIGINT, SIGTERM, SIGHUP) at its default
//   action removes all of them before the program ends; a signal the program handles itself is left to it
//   (its handler decides when to stop, and the writes then finish or fail as usual);
// - a write past a file size limit fails as an error instead of ending the program;
// - what a kill leaves (a temporary whose process is gone) is removed the next time a temporary is made in
//   its folder.
// Only the C library and POSIX: the engine and its tools use this without the platform layer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// A name in path's folder (parts separated by `separator`) for a file of our own that belongs to path: a
// dot, path's last part (cut so the whole stays within a folder entry's 255 bytes of UTF-8) and the suffix.
std::string NameBeside(const std::string& path, const std::string& suffix, char separator = '/');
// The suffix of the next temporary name of this process (".<pid>-<n>.tmp").
std::string NextTemporarySuffix();

// A new temporary file beside path, open with the fopen mode ("wb" or "w"); its name in *temporary. Null
// (errno set) when it cannot be created.
FILE* CreateTemporaryBeside(const std::string& path, const char* mode, std::string* temporary);
// The same for a temporary whose path the caller makes from a fresh suffix (called again when that name is
// taken; an empty path refuses), opened for binary writing. The suffix used goes to *suffix when given.
FILE* CreateTemporaryAt(const std::function<std::string(const std::string&)>& path_for,
                        std::string* temporary, std::string* suffix);
// Flushes, syncs and closes the temporary and, when written is true and all of that succeeds, renames it over
// path. On any failure the temporary is removed and path is left as it was. True when path now holds the new
// file.
bool FinishTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written);
// Renames a finished temporary over path and syncs path's folder; false (nothing renamed) on failure.
bool RenameTemporaryOver(const std::string& temporary, const std::string& path);

// The steps above for bytes in memory: false (and no temporary file left behind) when the file cannot be
// created, written or renamed.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

// Removes the temporaries of our naming in the folder ("" for the current one) whose process is gone. Those
// of live processes (this one included) stay. Every new temporary does this for its folder.
void RemoveDeadTemporaries(const std::string& folder);

// For callers that finish a temporary themselves: lists it for removal on an interrupt (every temporary made
// here is listed already), and takes it off the list again once it is renamed or removed.
void WatchTemporary(const std::string& temporary);
void ForgetTemporary(const std::string& temporary);
