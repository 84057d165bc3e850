// The temporary file is the target's name with ".tmp" added, in the same folder, so the rename never
// crosses file systems.
#include "filewrite.h"

#include <cstdio>

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
