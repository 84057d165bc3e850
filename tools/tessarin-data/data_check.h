// tessarin-data: checks a game folder with the game's own readers and reports every finding with its file
// and line. The folder is read the way the game reads its program folder: "\main.blb" and the episode
// libraries the campaign list names are opened as the game opens them, and a loose file wins over a library
// member of the same name. A finding is an error when the game refuses what it found (a missing or damaged
// file, a type file without a fixed type, a mission naming an unlisted entity type) or would play it wrongly;
// what the game's tolerant readers accept but a mission maker should hear about (skipped words, numbers read
// loosely or held to their range, names cut to their field, references that are not listed) is a warning,
// which does not fail the check. Each kind of game file has its own check in a file of its own that registers
// itself with one line at namespace scope:
//
//     DATA_CHECK(types, 10, CheckTypes);
//
// where CheckTypes is void (DataFolder&). Checks run in the order of their numbers (the type table comes
// first, since missions and scripts name types); a check may read what earlier ones left behind (the type
// table stays loaded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DataFinding {
    std::string file; // device name, e.g. "\main\entity\units.txt"
    int line;         // 0 when the finding is about the whole file
    std::string text;
    bool warning = false;
};

class DataFolder {
public:
    explicit DataFolder(const std::string& host_folder) : root_(host_folder) {}

    // An error, and a warning.
    void Report(const std::string& file, int line, const std::string& text);
    void Warn(const std::string& file, int line, const std::string& text);
    // The bytes of a game file named by a device name ("\main\a.bbp"): the loose file of that name, else the
    // first member of that name in the opened libraries. A file that is missing, or whose name matches on
    // disk only in letter case and in no library, is an error reported against the file and line that named
    // it.
    bool Read(const std::string& device_name, const std::string& named_in, int named_at,
              std::vector<uint8_t>* bytes);
    const std::vector<DataFinding>& Findings() const { return findings_; }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::vector<DataFinding> findings_;
};

using DataCheckFunction = void (*)(DataFolder& folder);

struct DataCheck {
    const char* name;
    int order;
    DataCheckFunction run;
};

bool RegisterDataCheck(const DataCheck& check);
// By order.
std::vector<DataCheck> RegisteredDataChecks();

#define DATA_CHECK(name, order, function)                                                                    \
    static const bool data_check_registered_##name = RegisterDataCheck(DataCheck{#name, order, function})

// Opens the folder's main library the way the game does at start-up (the episode libraries follow with the
// campaign check), runs every check on the folder and returns the findings in the order found.
std::vector<DataFinding> CheckDataFolder(const std::string& host_folder);
// The command: tessarin-data check FOLDER. Prints "FILE:LINE: TEXT" per error and "FILE:LINE: warning:
// TEXT" per warning, then a summary line; exit 0 without errors, 1 with any, 2 on a usage error.
int TessarinDataMain(int argc, char** argv);
