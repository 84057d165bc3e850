// tessarin-placeholders: stand-in pictures and sounds for every name the type file uses, until the game's
// own art replaces them. The names come from the type file read with the game's reader; each type's sprite
// gets the layout its role needs (eight directions with alpha; moving and working frames; a building's
// two construction-site frames as state frames 4 and 5; an effect's frames for its lifetime), its icon a
// 20x20 tile, its sounds a short tone; and the two fog tile pictures the world's surfaces load. Files already
// there are kept (a copied piece of real art wins). Stand-ins are for the tests that ask for them: the
// shipped data takes every file from the art, and its build lists what the art lacks (ListMissingFiles) and
// stops.
#pragma once

#include <string>
#include <vector>

struct PlaceholderReport {
    int written = 0;
    int kept = 0;
};

// Reads FOLDER\main\entity\units.txt and writes what it names below FOLDER; `overwrite` replaces files
// that exist. False with `error` when the type file is missing or refused, or a file cannot be written.
bool WritePlaceholders(const std::string& folder, bool overwrite, PlaceholderReport* report,
                       std::string* error);
// Reads FOLDER\main\entity\units.txt and lists every picture and sound it names that FOLDER lacks, as
// "\main\entity\units.txt:LINE: the icon 'NAME' of TYPE is missing"; writes nothing. False with `error`
// when the type file is missing or refused. The shipped data's build stops on any (no stand-in ships).
bool ListMissingFiles(const std::string& folder, std::vector<std::string>* missing, std::string* error);
// The command: tessarin-placeholders [--force|--missing] FOLDER.
int TessarinPlaceholdersMain(int argc, char** argv);
