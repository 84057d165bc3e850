// The Tessarin missions the repository ships, read from the checked-in data, for every test that goes over
// them: the campaign's missions in play order (each episode of data/tessarin/main/episodes.txt, the maps of
// its sequence file), then the custom missions (each folder below data/tessarin/custom holding a data.txt),
// in name order. A mission added to the data is in every such test without a change to a test.
//
// The lists are read as the game's tokeniser splits them (tokens at ",()" and line ends, END closing a
// list), but by a reader of their own: the tests of the game's campaign lists check its reading against
// this one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

struct ShippedMission {
    std::string folder; // the game's name of the folder: "\main\missions\mission1", "\custom\custom1"
    std::string source; // the folder in the source tree: SOURCE_DIR/data/tessarin/main/missions/mission1
    std::string label;  // the folder's last part, for test names: "mission1"
    int episode;        // its episode's place in the campaign list; -1 for a custom mission
};

namespace shipped_missions {

inline std::string DataFolder() {
    const char* source = std::getenv("SOURCE_DIR");
    return std::string(source ? source : TEST_SOURCE_DIR) + "/data/tessarin";
}

// The arguments of every KEY(...) entry before the line END, each split at ",".
inline std::vector<std::vector<std::string>> Entries(const std::string& path, const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.erase(0, line.find_first_not_of('\t')); // a tab separates tokens too
        if (line == "END") break;
        const size_t open = line.find(key + "(");
        const size_t close = line.find(')', open);
        if (open != 0 || close == std::string::npos) continue;
        std::vector<std::string> fields(1);
        for (char c : line.substr(key.size() + 1, close - key.size() - 1)) {
            if (c == ',')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        entries.push_back(fields);
    }
    return entries;
}

// "\a\b" -> "a/b".
inline std::string HostPart(std::string device) {
    std::replace(device.begin(), device.end(), '\\', '/');
    return device.substr(device.rfind('/', 0) == 0 ? 1 : 0);
}

inline std::vector<ShippedMission> Read() {
    const std::string data = DataFolder();
    std::vector<ShippedMission> missions;
    int episode = 0;
    for (const auto& fields : Entries(data + "/main/episodes.txt", "episode")) {
        if (fields.size() != 3) continue;
        for (const auto& map : Entries(data + "/" + HostPart(fields[2]), "map")) {
            const std::string part = HostPart(map[0]);
            missions.push_back({map[0], data + "/" + part, part.substr(part.rfind('/') + 1), episode});
        }
        ++episode;
    }
    std::vector<std::string> custom;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(data + "/custom", failed))
        if (std::filesystem::exists(entry.path() / "data.txt"))
            custom.push_back(entry.path().filename().string());
    std::sort(custom.begin(), custom.end());
    for (const std::string& name : custom)
        missions.push_back({"\\custom\\" + name, data + "/custom/" + name, name, -1});
    return missions;
}

} // namespace shipped_missions

// Read once per process.
inline const std::vector<ShippedMission>& ShippedMissions() {
    static const std::vector<ShippedMission> missions = shipped_missions::Read();
    return missions;
}

// For gtest's messages.
inline void PrintTo(const ShippedMission& mission, std::ostream* out) {
    *out << mission.label;
}

// A mission's label as a test-name part (letters, digits and '_' only).
inline std::string TestNamePart(std::string label) {
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return label;
}
inline std::string ShippedMissionName(const ::testing::TestParamInfo<ShippedMission>& info) {
    return TestNamePart(info.param.label);
}
