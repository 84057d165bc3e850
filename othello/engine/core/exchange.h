// The records that cross between the engine and its front end: the evaluation of a move as the front end
// reads it, the callback through which an analysis hands such evaluations out, and the stop flag the
// window thread writes. They live apart from the searches' own headers so that the interface header
// (engine.h) can offer them without pulling in the engine's inner state.
#pragma once

#include <atomic>
#include <cstdint>

enum EvaluationKind : int {
    KIND_MIDGAME = 0,
    KIND_EXACT = 1,
    KIND_WLD = 2,
    KIND_FORCED = 3,
    KIND_PASS = 4,
    KIND_NONE = 5,
};

struct MoveEvaluation {
    EvaluationKind kind;
    double value;    // discs, for KIND_MIDGAME
    int disc_result; // solved margin, for KIND_EXACT and KIND_WLD; its sign is the outcome
    uint8_t from_book;
};

// Called on the analysing thread with the user data, the column x and row y (0-7) and the evaluation.
using MoveEvaluationCallback = void (*)(int user_data, int x, int y, MoveEvaluation evaluation);

// Whether the engine consults the opening book and the opening tree, and the level's book setting (0 or 1)
// as that choice.
enum class BookUse { NO_BOOK, USE_BOOK };
inline BookUse BookUseOf(int use_book) {
    return use_book != 0 ? BookUse::USE_BOOK : BookUse::NO_BOOK;
}

// The stop request another thread may write: the live engine object's byte flag.
using AbortRequestFlag = std::atomic<uint8_t>;
