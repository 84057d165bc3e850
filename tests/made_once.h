// What a suite makes at great cost and then only reads, made once per test executable and kept on disk
// beside it (build/tests/.made-once): CTest runs every test case in a process of its own, and without this
// each of them would make it again. A file is named by what it holds and by the executable's identity (its
// inode, size and modification time), so a rebuilt executable, whose code may make other bytes, makes it
// afresh and the older one is removed. It is written under a temporary name and renamed, so a case running
// beside another never reads half of it. Only what the executable's own code makes from fixed inputs belongs
// here.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace made_once {

inline std::string Folder() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    const std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/.made-once";
}

// The running executable's identity, as text for a file name; empty when it cannot be had.
inline std::string Identity() {
    struct stat s;
    if (stat("/proc/self/exe", &s) != 0) return "";
    return std::to_string(s.st_ino) + "-" + std::to_string(s.st_size) + "-" +
           std::to_string(static_cast<long long>(s.st_mtim.tv_sec)) + "." + std::to_string(s.st_mtim.tv_nsec);
}

inline bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes->insert(bytes->end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The path of the file that holds `name`'s bytes, made by `make` when no earlier process of this executable
// made them; empty when nothing could be stored (then *made holds the bytes).
inline std::string Store(const std::string& name, const std::function<std::vector<uint8_t>()>& make,
                         std::vector<uint8_t>* made) {
    namespace fs = std::filesystem;
    const std::string folder = Folder(), identity = Identity();
    if (folder.empty() || identity.empty()) {
        *made = make();
        return "";
    }
    const std::string path = folder + "/" + name + "." + identity;
    std::error_code ignored;
    if (fs::exists(path, ignored)) return path;
    *made = make();
    fs::create_directories(folder, ignored);
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(temporary.c_str(), "wb");
    bool ok = f && std::fwrite(made->data(), 1, made->size(), f) == made->size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "";
    }
    // The same name made by an earlier build of the executable.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string other = entry.path().filename().string();
        if (other.compare(0, name.size() + 1, name + ".") == 0 && entry.path().string() != path &&
            other.find(".tmp") == std::string::npos)
            fs::remove(entry.path(), ignored);
    }
    return path;
}

// `name`'s bytes, made by `make` at most once per executable.
inline std::vector<uint8_t> Bytes(const std::string& name,
                                  const std::function<std::vector<uint8_t>()>& make) {
    std::vector<uint8_t> bytes;
    const std::string path = Store(name, make, &bytes);
    if (!path.empty() && bytes.empty() && !ReadAll(path, &bytes)) bytes = make();
    return bytes;
}

// The path of a file holding `name`'s bytes, made at most once per executable (a temporary file of this
// process's own when nothing could be stored), for readers that take a path.
inline std::string File(const std::string& name, const std::function<std::vector<uint8_t>()>& make) {
    std::vector<uint8_t> bytes;
    std::string path = Store(name, make, &bytes);
    if (!path.empty()) return path;
    path = std::filesystem::temp_directory_path().string() + "/" + name + "." + std::to_string(getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

} // namespace made_once
