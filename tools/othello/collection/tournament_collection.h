// The tournament collection as the data-making tools read it: every WTH_yyyy.wtb game file of a folder,
// in name order (so in year order), their records one after the other. A game's index in that order
// names it in the tools' outputs and run folders.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "othello/engine/game_db/game_db.h"

// The game files of a collection folder, in name order; empty when there are none.
std::vector<std::string> CollectionGameFiles(const std::string& folder);
// The .wtb files of a folder (any case of the extension, any name), in name order, into found; the
// error of listing the folder, if any (what was listed stays in found).
std::error_code ListWtbFiles(const std::string& folder, std::vector<std::string>* found);
// The game files that paths name, in their order: a folder gives its .wtb files (ListWtbFiles), any other
// path is a game file itself. False at the first folder that cannot be listed, or that holds no game file
// when games_required is set (GAMES_REQUIRED); *problem then names the folder and the reason.
enum FolderGames : int { GAMES_OPTIONAL = 0, GAMES_REQUIRED = 1 };
bool GameFilesOfPaths(const std::vector<std::string>& paths, bool games_required,
                      std::vector<std::string>* files, std::string* problem);
// Reads the games of the files in order. A file that cannot be read in full is a problem (its path and
// what is wrong); games already read stay in games.
bool ReadCollectionGames(const std::vector<std::string>& paths, std::vector<StoredGame>* games,
                         std::string* problem);
// Both: the games of the collection in folder, or a problem.
bool ReadCollection(const std::string& folder, std::vector<StoredGame>* games, std::string* problem);

// The collection beside the repository for tests: the folder named by WTHOR_DIR, else the shared data
// folder next to the source tree (source_dir/../shared/data/wthor, or two levels up from a worktree);
// empty when there is none.
std::string FindCollectionFolder(const std::string& source_dir);
