// A file that cannot be read whole stops the load: a training run must not quietly lose games, since
// the game numbers (and with them the validation split) would shift.
#include "game_collection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string LoadGameCollection(const std::vector<std::string>& paths, std::vector<StoredGame>* games) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (extension == ".wtb") found.push_back(entry.path().string());
        }
        if (error) return path + ": " + error.message();
        if (found.empty()) return path + ": no .wtb game files";
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    for (const std::string& file : files) {
        GameFileData data;
        const int status = ReadGameFileData(file.c_str(), &data);
        if (status != DB_OK) return file + ": " + DatabaseStatusText(status);
        games->insert(games->end(), data.games.begin(), data.games.end());
    }
    return "";
}
