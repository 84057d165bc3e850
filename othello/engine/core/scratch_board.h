// Boards that a module keeps of its own, apart from the engine's one board: the scratch board on which a
// scripted line is replayed and the opening tree's board. They are framed like the engine's board (a
// frame of SQ_BORDER cells, so every walk along a line stops at it) and flipped without the undo stack.
// The symmetry-map check is shared by the modules that keep maps of their own.
#pragma once

// All 100 cells: the frame SQ_BORDER, the playing squares empty except d4 and e5 white, d5 and e4 black.
void SetStartCells(int* cells);

// Turns to colour every run of opponent discs next to square that a disc of colour closes, in each of
// the directions a capture is possible from square; the caller places the disc. Returns the number of
// discs turned.
int FlipClosedRuns(int* cells, int square, int colour, int opponent);

// Ends the program ("Error in map ...") unless inverse k undoes map k on every playing square.
void CheckInverseMaps(const int (*maps)[100], const int (*inverses)[100]);
