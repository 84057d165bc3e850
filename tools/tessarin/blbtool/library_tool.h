// blbtool: the command that makes, lists and unpacks resource libraries (see USAGE in library_tool.cpp).
// Listing and unpacking read with the game's own library code.
#pragma once

int BlbToolMain(int argc, char** argv);
