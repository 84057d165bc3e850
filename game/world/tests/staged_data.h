// The folder the build stages the demo's data in before it packs the libraries (build/tessarin-data beside
// build/tests): the type file, pictures, sounds, missions and the maps tessarin-map made.
#pragma once

#include <unistd.h>

#include <string>

inline std::string StagedDataFolder() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string path(exe, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/tessarin-data";
}
