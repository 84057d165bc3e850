// The tournament games the training tools read: game files and folders of them, in a fixed order
// (folders as their .wtb files in name order, then the files as given), so that a game's number is the
// same in every run and the held-out tenth stays held out.
#pragma once

#include <string>
#include <vector>

#include "othello/engine/game_db/game_db.h"

// Appends the games of every path (a game file, or a folder read as its .wtb files) to games. Empty on
// success, else the first file that cannot be read whole.
std::string LoadGameCollection(const std::vector<std::string>& paths, std::vector<StoredGame>* games);
