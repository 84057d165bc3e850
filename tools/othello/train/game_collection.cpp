// A file that cannot be read whole stops the load: a training run must not quietly lose games, since
// the game numbers (and with them the validation split) would shift.
#include "tools/othello/train/game_collection.h"

#include <filesystem>
#include <system_error>

#include "tools/othello/collection/tournament_collection.h"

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
        error = ListWtbFiles(path, &found);
        if (error) return path + ": " + error.message();
        if (found.empty()) return path + ": no .wtb game files";
        files.insert(files.end(), found.begin(), found.end());
    }
    std::string problem;
    if (!ReadCollectionGames(files, games, &problem)) return problem;
    return "";
}
