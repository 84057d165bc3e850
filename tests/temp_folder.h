// A test's own folder under /tmp, made fresh and empty and removed with all it holds at the end: the
// program folders, registries and output files of the tests live there. The name starts with what the test
// is, so a folder left by a killed run says whose it was.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A new empty folder "/tmp/<what>-XXXXXX"; empty when none could be made.
inline std::string MakeTempFolder(const std::string& what) {
    std::string pattern = "/tmp/" + what + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// Removes the folder and everything below it; true when nothing of it is left.
inline bool RemoveTempFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code failed;
    std::filesystem::remove_all(folder, failed);
    return !failed && !std::filesystem::exists(folder, failed);
}
