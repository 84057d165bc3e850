// Reading a collection folder through the engine's game-file reader.
#include "tools/othello/collection/tournament_collection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

// Only names of exactly twelve characters that start with "WTH_" and end in ".wtb" count, with the
// case as written; "WTH_2004.wtb" is 4 + 4 + 4 characters. A folder that cannot be opened leaves
// the error unread and the loop empty, so it gives an empty list, the same as a folder with no
// game files.
std::vector<std::string> CollectionGameFiles(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The size test comes first so that the compares at offsets 0 and 8 stay inside the name;
        // the four middle characters are not checked.
        if (name.size() == 12 && name.compare(0, 4, "WTH_") == 0 && name.compare(8, 4, ".wtb") == 0)
            paths.push_back(entry.path().string());
    }
    // Every path starts with the same folder, so sorting full paths orders them by file name.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Appends to found without clearing it, and the sort below also takes in entries that were there
// before the call.
std::error_code ListWtbFiles(const std::string& folder, std::vector<std::string>* found) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        // Each char goes through unsigned char first, because std::tolower of a negative char
        // value is undefined; this is what lets ".WTB" match.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".wtb") found->push_back(entry.path().string());
    }
    std::sort(found->begin(), found->end());
    return error;
}

bool GameFilesOfPaths(const std::vector<std::string>& paths, bool games_required,
                      std::vector<std::string>* files, std::string* problem) {
    for (const std::string& path : paths) {
        std::error_code error;
        // A path that does not exist is not a directory either, so it goes on as a file, and any
        // failure shows up only when it is read.
        if (!std::filesystem::is_directory(path, error)) {
            files->push_back(path);
            continue;
        }
        std::vector<std::string> found;
        error = ListWtbFiles(path, &found);
        if (error) {
            *problem = path + ": cannot list the folder (" + error.message() + ")";
            return false;
        }
        if (games_required && found.empty()) {
            *problem = path + ": no .wtb game files";
            return false;
        }
        // On a later failure the files already appended stay in files.
        files->insert(files->end(), found.begin(), found.end());
    }
    return true;
}

bool ReadCollectionGames(const std::vector<std::string>& paths, std::vector<StoredGame>* games,
                         std::string* problem) {
    for (const std::string& path : paths) {
        GameFileData data;
        // data is fresh for each file, so only this file's games are appended below.
        const int status = ReadGameFileData(path.c_str(), &data);
        if (status != DB_OK) {
            *problem = path + ": " + DatabaseStatusText(status);
            return false;
        }
        games->insert(games->end(), data.games.begin(), data.games.end());
    }
    return true;
}

bool ReadCollection(const std::string& folder, std::vector<StoredGame>* games, std::string* problem) {
    const std::vector<std::string> paths = CollectionGameFiles(folder);
    // An unreadable folder also ends up here, because CollectionGameFiles gives no paths for it.
    if (paths.empty()) {
        *problem = "no WTH_yyyy.wtb game files in " + folder;
        return false;
    }
    return ReadCollectionGames(paths, games, problem);
}

std::string FindCollectionFolder(const std::string& source_dir) {
    std::vector<std::string> candidates;
    // WTHOR_DIR is tried first, but when it names a folder with no game files the search goes on
    // to the relative folders.
    if (const char* dir = std::getenv("WTHOR_DIR")) candidates.push_back(dir);
    candidates.push_back(source_dir + "/../shared/data/wthor");
    candidates.push_back(source_dir + "/../../shared/data/wthor");
    for (const std::string& dir : candidates)
        if (!CollectionGameFiles(dir).empty()) return dir;
    return "";
}
