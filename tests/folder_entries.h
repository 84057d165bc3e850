// What a folder holds, for tests that check a writer left nothing behind (no temporary files, no
// half-written copies).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace folder_entries {

// The names of the folder's entries, in byte order, without "." and "..".
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Entries left beside path by its writers: the writers name their temporary files "." + path's last
// part (cut short for a long name) + a suffix ending in ".tmp", in path's folder.
inline std::vector<std::string> TemporariesBeside(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix =
        "." + (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 200);
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder))
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            found.push_back(name);
    return found;
}

} // namespace folder_entries
