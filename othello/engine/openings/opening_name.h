// Names of openings: the engine's built-in list of named openings (opname.h and opname.c, written by
// tools/othello/opname from the public list of named openings) and the lookup of the board's position in it
// by book code, so that every symmetric image of an opening has its name.
#pragma once

// The name of the first listed opening whose final position is the board's (the side to move plays no
// part), or null. The book codes must be drawn (InitOpeningBook).
const char* OpeningName();

// The built-in list, for the tests.
int BuiltInOpeningCount();
const char* BuiltInOpeningSequence(int i);
