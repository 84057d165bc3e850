// Writing a whole file so that a failure never leaves half a file: the bytes go to a temporary file
// beside the target, which is renamed over it only once everything is written and closed. Temporary
// names are unique (process id and a counter, created exclusively), so two writers of one file never
// share one, and short enough that every name the folder allows for the target leaves room for them.
// A write under a file size limit fails as an error instead of ending the program, and an interrupt
// (SIGINT, SIGTERM, SIGHUP) while a temporary is open removes it before the program ends.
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
// Closes the temporary and, when written is true and the close succeeds, renames it over path. On any
// failure the temporary is removed and path is left as it was. True when path now holds the new file.
bool FinishTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written);

// False (and no temporary file left behind) when the file cannot be created, written or renamed.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);
