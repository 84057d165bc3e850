// Writing a host file whole through a temporary file beside it: the temporary is renamed over the target
// only once every byte is written, flushed to the disk and closed, so the target is always either the old
// file or the new one; the folder is synced after the rename, so a power loss keeps the new name too.
// Temporary names are unique (".<target>.<pid>-<n>.tmp", created exclusively), so two writers of one file
// never share one, and they are short enough that every name the folder allows for the target leaves room
// for them. A write past a file size limit fails as an error instead of ending the program, and an
// interrupt (SIGINT, SIGTERM, SIGHUP) while a temporary is open removes it first. What a kill leaves (a
// temporary whose process is gone) is removed the next time a temporary is made in its folder.
//
// The engine's writer (othello/engine/filewrite.*) keeps the same naming and the same clean-up, so the
// temporaries of one can be removed by the other; it cannot use this layer, hence the two copies.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// A name in path's folder (parts separated by `separator`) for a file that belongs to path: a dot,
// path's last part (cut so the whole stays within a folder entry's 255 bytes of UTF-8) and the suffix.
std::string HostNameBeside(const std::string& path, const std::string& suffix, char separator = '/');
// The suffix of the next temporary name of this process (".<pid>-<n>.tmp").
std::string NextTemporarySuffix();

// A new temporary file beside the host path, open for binary writing; its host path in *temporary. Null
// (errno set) when it cannot be created.
FILE* CreateHostTemporary(const std::string& path, std::string* temporary);
// The same for a temporary whose host path the caller makes from a fresh suffix (called again when that
// name is taken; an empty path refuses). The suffix used goes to *suffix when given.
FILE* CreateTemporaryAt(const std::function<std::string(const std::string&)>& host_path_for,
                        std::string* temporary, std::string* suffix);
// Flushes, syncs and closes the temporary, then (when written is true and all of that succeeded) renames
// it over path. On any failure the temporary is removed and path is left as it was.
bool FinishHostTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written);
// Renames the finished temporary over path and syncs path's folder; false (nothing renamed) on failure.
bool RenameHostTemporaryOver(const std::string& temporary, const std::string& path);
// The two steps for bytes in memory.
bool WriteHostFileReplacing(const std::string& path, const void* data, size_t size);

// Removes the temporaries of our naming in the folder ("" for the current one) whose process is gone.
// Those of live processes (this one included) stay. Every new temporary does this for its folder.
void RemoveDeadHostTemporaries(const std::string& folder);

// For callers that create the temporary themselves: lists it for removal on an interrupt, and takes it
// off the list again.
void WatchTemporary(const std::string& temporary);
void ForgetTemporary(const std::string& temporary);
