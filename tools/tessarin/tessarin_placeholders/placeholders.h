// tessarin-placeholders: stand-in pictures and sounds for every name the type file uses, until the game's
// own art replaces them. The names come from the type file read with the game's reader; each type's sprite
// gets the layout its role needs (eight directions with alpha; moving and working frames; a building's
// two construction-site frames as state frames 4 and 5; an effect's frames for its lifetime), its icon a
// 20x20 tile, its sounds a short tone; and the two fog tile pictures the world's surfaces load. Files already
// there are kept (a copied piece of real art wins).
#pragma once

#include <string>

struct PlaceholderReport {
    int written = 0;
    int kept = 0;
};

// Reads FOLDER\main\entity\units.txt and writes what it names below FOLDER; `overwrite` replaces files
// that exist. False with `error` when the type file is missing or refused, or a file cannot be written.
bool WritePlaceholders(const std::string& folder, bool overwrite, PlaceholderReport* report,
                       std::string* error);
// The command: tessarin-placeholders [--force] FOLDER.
int TessarinPlaceholdersMain(int argc, char** argv);
