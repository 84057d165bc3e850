// A regular file's size is checked before anything is read; other files (devices, pipes) are read until
// they pass the limit.
#include "tools/common/asset_input/asset_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/file_write.h"

namespace {

// The name the out-of-memory message prints; it stays "tool" until ExitOnAllocationFailure sets
// it.
const char* allocation_failure_tool = "tool";

// Runs as the new-handler: write and _exit go straight to the system, so no stdio buffer is
// flushed and no atexit handler or destructor runs on the way out.
void EndOnAllocationFailure() {
    const std::string text = std::string(allocation_failure_tool) + ": out of memory\n";
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) {
        // Nothing more can be said.
    }
    _exit(1);
}

} // namespace

bool ReadInputFile(const std::string& path, uint64_t limit, std::vector<uint8_t>* out, std::string* error) {
    const std::string too_large = path + " is larger than " + std::to_string(limit) + " bytes";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    struct stat st;
    // Only a regular file is refused here by its size; when fstat fails, or for a device or pipe,
    // the read loop below still enforces the limit.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) {
        std::fclose(f);
        *error = too_large;
        return false;
    }
    out->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before appending, so out never holds more than limit bytes: with a limit of
        // 1048576 and full 65536-byte reads, sixteen reads fill it exactly and the seventeenth is
        // refused.
        if (out->size() + n > limit) {
            std::fclose(f);
            // A refused input leaves the caller no partial bytes.
            out->clear();
            *error = too_large;
            return false;
        }
        out->insert(out->end(), buffer, buffer + n);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) *error = "cannot read " + path;
    return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    std::string error;
    // With UINT64_MAX as the limit the size check cannot trip, so only a read error fails, and its
    // text is dropped.
    return ReadInputFile(path, UINT64_MAX, out, &error);
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

void ExitOnAllocationFailure(const char* tool) {
    // Only the pointer is stored, so the string must stay valid for as long as the handler can
    // run.
    allocation_failure_tool = tool;
    std::set_new_handler(EndOnAllocationFailure);
}
