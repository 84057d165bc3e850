// Writing a whole file so that a failure never leaves half a file: the bytes go to a temporary file
// beside the target, which is renamed over it only once everything is written and closed.
#pragma once

#include <cstddef>
#include <string>

// False (and no temporary file left behind) when the file cannot be created, written or renamed.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);
