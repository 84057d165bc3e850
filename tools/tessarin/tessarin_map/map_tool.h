// tessarin-map: a mission folder's three terrain maps from a map description (see map_description.h).
#pragma once

// tessarin-map DESCRIPTION FOLDER [--preview FILE.png]; --help prints the usage and the format.
// Exit status 0 on success, 1 for a refused description or a file that cannot be read or written, 2 for
// a wrong command line.
int TessarinMapMain(int argc, char** argv);
