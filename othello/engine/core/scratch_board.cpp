// Framed boards of a module's own. The walks rely on the frame: a run of opponent discs always ends at a
// frame cell at the latest, so no index leaves the 100 cells.
#include "othello/engine/core/scratch_board.h"

#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"

void SetStartCells(int* cells) {
    for (int i = 0; i < 100; ++i) cells[i] = SQ_BORDER;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) cells[SquareOf(r, c)] = SQ_EMPTY;
    cells[44] = SQ_WHITE;
    cells[55] = SQ_WHITE;
    cells[45] = SQ_BLACK;
    cells[54] = SQ_BLACK;
}

int FlipClosedRuns(int* cells, int square, int colour, int opponent) {
    const int mask = direction_masks[square];
    int flipped = 0;
    for (int k = 0; k < 8; ++k) {
        if ((mask & (1 << k)) == 0) continue;
        const int step = DIRECTION_STEPS[k];
        int cell = square + step;
        while (cells[cell] == opponent) cell += step;
        if (cells[cell] != colour) continue;
        for (int back = cell - step; back != square; back -= step) {
            cells[back] = colour;
            ++flipped;
        }
    }
    return flipped;
}

void CheckInverseMaps(const int (*maps)[100], const int (*inverses)[100]) {
    for (int k = 0; k < 8; ++k) {
        for (int r = 1; r <= 8; ++r) {
            for (int c = 1; c <= 8; ++c) {
                const int s = SquareOf(r, c);
                const int result = inverses[k][maps[k][s]];
                if (result != s) FatalError("Error in map %d: inv(map(%d))=%d\n", k, s, result);
            }
        }
    }
}
