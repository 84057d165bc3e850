// A file that cannot be read whole stops the load: a training run must not quietly lose games, since
// the game numbers (and with them the validation split) would shift.
#include "tools/othello/train/game_collection.h"

#include "tools/othello/collection/tournament_collection.h"

std::string LoadGameCollection(const std::vector<std::string>& paths, std::vector<StoredGame>* games) {
    std::vector<std::string> files;
    std::string problem;
    if (!GameFilesOfPaths(paths, GAMES_REQUIRED, &files, &problem)) return problem;
    if (!ReadCollectionGames(files, games, &problem)) return problem;
    return "";
}
