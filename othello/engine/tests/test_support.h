// Helpers for engine tests (header-only; include from any test in this folder).
//
// Fatal errors without the process ending:
//
//     EXPECT_FATAL(CheckedAlloc(huge), "Memory allocation failure when allocating");
//     std::string text = test_support::FatalTextOf([] { LoadSomething("missing"); });
//
// Both install a handler that throws test_support::FatalErrorThrown carrying FatalError's formatted text,
// run the code, and restore the previous handler. EXPECT_FATAL / ASSERT_FATAL check that a fatal error
// happened and that its text contains the expected part (use "" to accept any text).
//
// Positions from text:
//
//     test_support::SetUpPosition("---------------------------OX------XO---------------------------",
//                                 SQ_BLACK);
//
// 64 characters from a1, b1, ..., h1, a2, ... to h8 ('X' black, 'O' white, '-' empty; LoadBoardText in
// board.h lists the other accepted letters). It loads the board, placed_count and the disc counts,
// computes the position hash for the side to move and empties the undo stack. Draw hash keys first
// (test_support::DrawTestKeys) when a test needs them.
//
// Note: fatal_test.cpp defines __asan_default_options (allocator_may_return_null=1, so an unsatisfiable
// malloc returns null under AddressSanitizer as it does without); add options there, not in a second
// definition, or the engine_tests link fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"

namespace test_support {

// The repository's data folder, where the shipped data files are.
inline std::string DataFolder() {
    const char* source = std::getenv("SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/data/";
}

struct FatalErrorThrown : std::runtime_error {
    explicit FatalErrorThrown(const char* message) : std::runtime_error(message) {}
};

[[noreturn]] inline void ThrowingFatalHandler(const char* message) {
    throw FatalErrorThrown(message);
}

// Installs the throwing handler for its lifetime.
class ScopedThrowingFatalHandler {
public:
    ScopedThrowingFatalHandler() : previous_(SetFatalHandler(&ThrowingFatalHandler)) {}
    ~ScopedThrowingFatalHandler() { SetFatalHandler(previous_); }
    ScopedThrowingFatalHandler(const ScopedThrowingFatalHandler&) = delete;
    ScopedThrowingFatalHandler& operator=(const ScopedThrowingFatalHandler&) = delete;

private:
    FatalHandler previous_;
};

// Runs body with the throwing handler; returns true and the text when FatalError was called.
inline bool CatchFatal(const std::function<void()>& body, std::string* text) {
    ScopedThrowingFatalHandler handler;
    try {
        body();
    } catch (const FatalErrorThrown& error) {
        if (text != nullptr) *text = error.what();
        return true;
    }
    return false;
}

// The text of the fatal error body raised, or "" when it raised none.
inline std::string FatalTextOf(const std::function<void()>& body) {
    std::string text;
    return CatchFatal(body, &text) ? text : std::string();
}

inline ::testing::AssertionResult FatalRaised(const std::function<void()>& body,
                                              const std::string& expected) {
    std::string text;
    if (!CatchFatal(body, &text)) return ::testing::AssertionFailure() << "no FatalError was raised";
    if (text.find(expected) == std::string::npos)
        return ::testing::AssertionFailure()
               << "FatalError text \"" << text << "\" does not contain \"" << expected << "\"";
    return ::testing::AssertionSuccess() << "FatalError: " << text;
}

// Draws hash keys from a fixed seed, so tests that need the position hash are reproducible.
inline void DrawTestKeys(uint32_t seed = 1) {
    SeedRandom(seed);
    DrawHashCodes(DraftClearing::KEEP_DRAFTS);
}

// Loads a 64-character position (see above) with side to move; fails the test for a bad text.
inline void SetUpPosition(const char* text, int side_to_move) {
    ASSERT_EQ(LoadBoardText(text), 1) << "bad position text: " << text;
    ComputePositionHash(side_to_move, pos.board);
    ResetUndoStack();
}

// The board, placed_count, the position hash and the top of the undo stack: what every search and book
// call must leave as it found them.
struct EngineSnapshot {
    int cells[100];
    int placed;
    uint32_t hi, lo;
    int** top;
    static EngineSnapshot Take() {
        EngineSnapshot s;
        std::memcpy(s.cells, pos.board, sizeof s.cells);
        s.placed = pos.placed_count;
        s.hi = pos.hash_hi;
        s.lo = pos.hash_lo;
        s.top = pos.undo_top;
        return s;
    }
    bool operator==(const EngineSnapshot& o) const {
        return std::memcmp(cells, o.cells, sizeof cells) == 0 && placed == o.placed && hi == o.hi &&
               lo == o.lo && top == o.top;
    }
};

inline const char* const START_POSITION = "---------------------------OX------XO---------------------------";

} // namespace test_support

#define EXPECT_FATAL(statement, expected_text)                                                               \
    EXPECT_TRUE(::test_support::FatalRaised([&] { statement; }, expected_text))
#define ASSERT_FATAL(statement, expected_text)                                                               \
    ASSERT_TRUE(::test_support::FatalRaised([&] { statement; }, expected_text))
