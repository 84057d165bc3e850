// Learning. The game's moves come as plain squares in playing order; replaying them from the start
// position tells whose move each one was (a side without a move passes), which gives the signed list
// that book building takes. The book file is written whole after every game, through the writers'
// temporary file, so an interrupted run keeps the last complete book.
#include "othello/engine/book_build/book_learn.h"

#include <algorithm>
#include <cstdlib>

#include "othello/engine/book/book_file.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book_build/book_build.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/endgame/endgame_driver.h"
#include "othello/engine/play/setup.h"
#include "othello/engine/search/time_control.h"

LearnState learning;

namespace {

// Gives White's moves among the first count learn_moves their minus sign, replaying from the start
// position (a side without a move passes); a square that is not a legal move of the side to move ends
// the program.
void SignLearnMoves(int count) {
    int side;
    NewGameState(nullptr, &side);
    int moves[LEARN_MOVE_SLOTS], signed_moves[LEARN_MOVE_SLOTS];
    for (int i = 0; i < count; ++i) moves[i] = learning.learn_moves[i];
    const int good = SignGameMoves(moves, count, SignCheck::SIGNS_IGNORED, signed_moves);
    if (good < count) FatalError("%s: %d\n", "Invalid move generated", std::abs(moves[good]));
    for (int i = 0; i < count; ++i) learning.learn_moves[i] = static_cast<short>(signed_moves[i]);
}

void WriteAttachedBook() {
    if (book_play.book_is_binary)
        WriteBookBinary(book_play.book_path.c_str());
    else
        WriteBookText(book_play.book_path.c_str());
}

void LearnPreparedGame(int count, int cutoff, int exact_empties, int wld_empties, LearnedMark learned) {
    SignLearnMoves(count);
    int moves[LEARN_MOVE_SLOTS];
    for (int i = 0; i < count; ++i) moves[i] = learning.learn_moves[i];
    AddGameToBook(count, moves, cutoff, exact_empties, wld_empties, GameValuing::VALUE_BACK, learned);
    WriteAttachedBook();
}

} // namespace

int ClearLearnMoves() {
    std::fill(learning.learn_moves, learning.learn_moves + LEARN_MOVE_SLOTS, static_cast<short>(-1));
    return -1;
}

void SetLearnMove(int i, int square) {
    if (i >= 0 && i < LEARN_MOVE_SLOTS) learning.learn_moves[i] = static_cast<short>(square);
}

void SetLearnParameters(int alt_depth, int cutoff) {
    learning.learn_alt_depth = alt_depth;
    learning.learn_cutoff = std::max(0, std::min(60, cutoff));
}

bool GameIsLearnable(GameEnd complete, int count) {
    const int needed = 60 - learning.learn_cutoff;
    for (int i = 0; i < count && i < needed && i < LEARN_MOVE_SLOTS; ++i)
        if (learning.learn_moves[i] == -1) return false;
    return complete == GameEnd::GAME_COMPLETE || count >= needed;
}

void LearnGame(int count, LearnedMark learned) {
    count = std::max(0, std::min(60, count));
    ClearTimeAbort();
    SetTimeChecks(Switch::SWITCH_OFF);
    // The solver's records of the game just played: how far it solved exactly and for win/loss/draw.
    const int exact_empties = MaxExactSolvedEmpties();
    const int wld_empties = MaxWldSolvedEmpties();
    SetAltSearchDepth(learning.learn_alt_depth);
    LearnPreparedGame(count, learning.learn_cutoff, exact_empties, wld_empties, learned);
    SetTimeChecks(Switch::SWITCH_ON);
}

void AddGameToBookFile(int count, const int* moves, int cutoff, int alt_depth, int exact_empties,
                       int wld_empties) {
    count = std::max(0, std::min(60, count));
    for (int i = 0; i < count; ++i) learning.learn_moves[i] = static_cast<short>(std::abs(moves[i]));
    SetAltSearchDepth(alt_depth);
    LearnPreparedGame(count, cutoff, exact_empties, wld_empties, LearnedMark::NOT_LEARNED);
}
