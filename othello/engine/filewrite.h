// Writing a whole file so that a failure never leaves half a file: the bytes go to a temporary file
// beside the target, which is renamed over it only once everything is written, on the disk and closed;
// the folder is synced after the rename, so a power loss keeps the new file. Temporary names are unique
// (".<target>.<pid>-<n>.tmp", created exclusively), so two writers of one file never share one, and short
// enough that every name the folder allows for the target leaves room for them. A write under a file
// size limit fails as an error instead of ending the program, and an interrupt (SIGINT, SIGTERM, SIGHUP)
// while a temporary is open removes it before the program ends. What a kill leaves (a temporary whose
// process is gone) is removed the next time a temporary is made in its folder.
//
// The platform layer's writer (platform/replace_file.*) keeps the same naming and clean-up; the engine
// does not depend on that layer, hence the two copies.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A name in path's folder for a file of our own that belongs to path: a dot, path's last part (cut so
// the whole stays within a folder entry's 255 bytes) and the suffix.
std::string NameBeside(const std::string& path, const std::string& suffix);

// A new temporary file beside path, open with the fopen mode ("wb" or "w"); its name in *temporary.
// Null (errno set) when it cannot be created.
FILE* CreateTemporaryBeside(const std::string& path, const char* mode, std::string* temporary);
// Flushes, syncs and closes the temporary and, when written is true and all of that succeeds, renames it
// over path. On any
// failure the temporary is removed and path is left as it was. True when path now holds the new file.
bool FinishTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written);

// False (and no temporary file left behind) when the file cannot be created, written or renamed.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

// Removes the temporaries of our naming in the folder ("" for the current one) whose process is gone.
// Those of live processes (this one included) stay. Every new temporary does this for its folder.
void RemoveDeadTemporaries(const std::string& folder);
