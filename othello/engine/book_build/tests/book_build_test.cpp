// Book building: minimax over crafted book children (wins proved by one child, losses only when every
// legal move is covered, no sentinels stored, draws seen through draw avoidance, a leaving move that
// entered the book), whole-book runs that leave no walk flag, adding games (a finished game, one that
// stopped early, a cutoff solved exactly against a brute-force solver, learning with solves and
// searches along the game, refused move lists), leaving-move searches against a plain negamax, and the
// expected line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/book_build/book_build.h"
#include "othello/engine/book_build/book_learn.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/book_build/tests/book_build_fixture.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/score.h"
#include "othello/engine/endgame/tests/endgame_reference.h"
#include "othello/engine/eval/eval.h"
#include "othello/engine/search/abort.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/tests/test_support.h"

using namespace book_build_fixture;
using book_fixture::Add;
using book_fixture::GoTo;
using book_fixture::Square;

namespace {

// Both solved flags together; the tests mask a record's flags with it to read whether it is
// exactly solved, solved win/loss/draw only, or unsolved.
const int EXACT = BOOK_FLAG_EXACT | BOOK_FLAG_WLD;

// A 60-move tournament game (WTHOR 2000), Black loses by 8.
const char* const TOURNAMENT_GAME = "f5f6e6f4g5d6e7g4f3h5e3d3h3h4h6d7c4g6c3g2g3f2e2c5d2d1b6b5h1h2e1c1c2f7a6a5"
                                    "a4b4g1b3a3b2c8d8c7c6a1b8e8g8a8f8h8f1b1a2"
                                    "g7a7b7h7";

// Minimax of the position after moves, with the walk flag set on it alone.
BookValues MinimaxAt(const char* moves, int record) {
    GoTo(moves);
    // Only the record under test carries the walk flag, so MinimaxBookNode values this node from
    // its children as they stand, and the tests can check afterwards that the flag was taken off
    // again.
    book.book_positions[record].flags |= BOOK_FLAG_MARK;
    return MinimaxBookNode(record);
}

// Gives record (the board stands at it) the leaving move square with value.
void SetLeavingMove(int record, const char* square, int value) {
    int code1, code2, symmetry;
    // BookPositionCode reports the symmetry under which the current board matches its stored
    // record; the square is mapped through that symmetry so alt_move is kept in the record's
    // orientation, and inverse_maps brings it back.
    BookPositionCode(&code1, &code2, &symmetry);
    book.book_positions[record].alt_move = static_cast<int16_t>(book.symmetry_maps[symmetry][Square(square)]);
    book.book_positions[record].alt_value = static_cast<int16_t>(value);
}

// The exact result of the board for side, by brute force.
int ReferenceResult(int side) {
    // Brute-force bitboards of the current board: own holds side's discs and opp the other side's,
    // and every cell that is neither stays out of both as empty.
    uint64_t own = 0, opp = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) {
            const int cell = pos.board[SquareOf(r, c)];
            const uint64_t bit = endgame_reference::Bit(endgame_reference::BitOfSquare(SquareOf(r, c)));
            if (cell == side) own |= bit;
            if (cell == OpponentOf(side)) opp |= bit;
        }
    // The result is for side, the owner of own; callers flip its sign for White to get Black's
    // point of view, as book values use.
    return endgame_reference::Solve(own, opp);
}

// Plain fixed-depth negamax over the leaf values the midgame search uses; a pass costs no depth.
int Negamax(int depth, int side, bool after_pass) {
    // Depth counts plies; at zero the static leaf value for side is returned, the same scoring the
    // midgame search uses.
    if (depth == 0) return LeafScore(side);
    int moves[64];
    const int count = CollectLegalMoves(side, moves);
    // With no move, a second pass in a row ends the game with its terminal score; otherwise the
    // opponent moves at the same depth, so a pass costs no ply.
    if (count == 0) return after_pass ? TerminalScore(side) : -Negamax(depth, OpponentOf(side), true);
    // -SCORE_SENTINEL starts below any real value, so the first move searched always replaces it.
    int best = -SCORE_SENTINEL;
    for (int i = 0; i < count; ++i) {
        // The unhashed apply and retract leave the board and hash as they were, so the caller's
        // position is untouched after the loop.
        ApplyMoveUnhashed(side, moves[i]);
        best = std::max(best, -Negamax(depth - 1, OpponentOf(side), false));
        RetractMoveUnhashed(side, moves[i]);
    }
    return best;
}

// The value of one given move for side at the given depth, with that move counted as the first
// ply; it matches what one root move scores inside Negamax.
int ValueOfMove(int side, int move, int depth) {
    ApplyMoveUnhashed(side, move);
    const int value = -Negamax(depth - 1, OpponentOf(side), false);
    RetractMoveUnhashed(side, move);
    return value;
}

// Empty subclasses of the shared fixture; each gives its group of tests its own suite name and the
// same fresh book and settings.
class BookBuildMinimaxTest : public BookBuildTest {};
class BookBuildAddGameTest : public BookBuildTest {};
class BookBuildAltMoveTest : public BookBuildTest {};

} // namespace

// The table pins both mappings: a solved value keeps the sign of its margin and reads 30000 plus
// the margin, capped at 30064 (90 gives 30064), with 0 staying 0; an unsolved value always stays
// inside plus or minus 29999, e.g. 30004 comes out as 29004 and 32000 as 29064.
TEST(BookBuildBookValueTest, SolvedAndUnsolvedValuesStayInTheirRanges) {
    struct Case {
        int in, solved, unsolved;
    };
    const Case cases[] = {
        {0, 0, 0},
        {5, 30005, 5},
        {-5, -30005, -5},
        {64, 30064, 64},
        {90, 30064, 90},
        {-90, -30064, -90},
        {30004, 30064, 29004},
        {-30010, -30064, -29010},
        {29999, 30064, 29999},
        {-29999, -30064, -29999},
        {9999, 30064, 9998},
        {32000, 30064, 29064},
        {-32000, -30064, -29064},
        {29500, 30064, 29064},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SolvedBookValue(c.in), c.solved) << c.in;
        EXPECT_EQ(UnsolvedBookValue(c.in), c.unsolved) << c.in;
    }
}

// After f5 White has d6, f4 and f6. Values are Black's point of view; White chooses the least.
TEST_F(BookBuildMinimaxTest, WhiteToMoveAfterF5) {
    const int W = 0; // side flags come from Add
    struct Child {
        const char* moves;
        // The same number is given to the child as both its Black value and its White value.
        int value; // both fields
        int flags;
        bool present;
    };
    struct Case {
        const char* name;
        Child children[3];
        // BOOK_NO_VALUE here means no leaving move is set on the parent (see the check before
        // SetLeavingMove below).
        int alt_value; // on f4 when given (9999: none)
        int expect_black, expect_white;
        int expect_flags; // solved flags expected on the parent
    };
    // Traces: in case 1 White takes the least of 30010, 30004 and 30006, and the parent gets only
    // the win/loss/draw flag because f6 is not exact; in case 2 f4 is absent, so the least covered
    // value 30006 comes back unsolved as 29006; in case 3 one White win of -30008 proves the
    // parent solved even with f6 absent; in case 4 the leaving move's -200 undercuts 300 and 500.
    const Case cases[] = {
        {"every reply loses for White: solved, the smallest margin",
         {{"f5d6", 30010, EXACT, true}, {"f5f4", 30004, EXACT, true}, {"f5f6", 30006, BOOK_FLAG_WLD, true}},
         BOOK_NO_VALUE,
         30004,
         30004,
         BOOK_FLAG_WLD},
        {"a reply outside the book was never searched: no loss proved",
         {{"f5d6", 30010, EXACT, true}, {"f5f4", 30004, EXACT, false}, {"f5f6", 30006, EXACT, true}},
         BOOK_NO_VALUE,
         29006,
         29006,
         0},
        {"one reply wins for White: solved",
         {{"f5d6", -30008, EXACT, true}, {"f5f4", 300, W, true}, {"f5f6", 0, 0, false}},
         BOOK_NO_VALUE,
         -30008,
         -30008,
         BOOK_FLAG_WLD},
        {"a searched leaving move below the children's values",
         {{"f5d6", 300, W, true}, {"f5f4", 0, 0, false}, {"f5f6", 500, W, true}},
         -200,
         -200,
         -200,
         0},
        {"no children and no leaving move: no value",
         {{"f5d6", 0, 0, false}, {"f5f4", 0, 0, false}, {"f5f6", 0, 0, false}},
         BOOK_NO_VALUE,
         BOOK_NO_VALUE,
         BOOK_NO_VALUE,
         0},
        {"children without values count as moves not covered",
         {{"f5d6", 30010, EXACT, true}, {"f5f4", BOOK_NO_VALUE, 0, true}, {"f5f6", 30006, EXACT, true}},
         BOOK_NO_VALUE,
         29006,
         29006,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty book, so children from an earlier case cannot take part
        // in this minimax.
        ClearBookPositions();
        InitOpeningBook();
        const int parent = Add("f5", 0, BOOK_NO_VALUE, BOOK_NO_VALUE);
        for (const Child& child : c.children)
            if (child.present) Add(child.moves, child.flags, child.value, child.value);
        // SetLeavingMove needs the board standing at the parent, hence the GoTo just before it.
        if (c.alt_value != BOOK_NO_VALUE) {
            GoTo("f5");
            SetLeavingMove(parent, "f4", c.alt_value);
        }
        const BookValues values = MinimaxAt("f5", parent);
        EXPECT_EQ(values.black, c.expect_black);
        EXPECT_EQ(values.white, c.expect_white);
        // The value returned must also be the one written into the parent's record.
        EXPECT_EQ(book.book_positions[parent].black_value, c.expect_black);
        EXPECT_EQ(book.book_positions[parent].flags & EXACT, c.expect_flags);
        EXPECT_FALSE(book.book_positions[parent].flags & BOOK_FLAG_MARK);
    }
}

// Only the parent's view of the draw moves with the avoidance setting; the child's stored value
// stays 0 in every case, and a learned draw counts as 0 because the fixture keeps learned draws
// on.
TEST_F(BookBuildMinimaxTest, SolvedDrawsAreSeenThroughDrawAvoidanceAndStoredAsDraws) {
    struct Case {
        int avoidance, learned;
        int black, white; // the parent's values: White to move takes the lesser of the draw and 100
    };
    const Case cases[] = {
        {DRAW_NEUTRAL, 0, 0, 0},
        {DRAW_BOTH_AVOID, 0, -29999, 100},
        {DRAW_WHITE_AVOIDS, 0, 100, 100},
        {DRAW_BLACK_AVOIDS, 0, -29999, -29999},
        {DRAW_BOTH_AVOID, BOOK_FLAG_LEARNED, 0, 0}, // a learned draw is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avoidance);
        ClearBookPositions();
        InitOpeningBook();
        SetDrawAvoidance(c.avoidance);
        const int parent = Add("f5", 0, BOOK_NO_VALUE, BOOK_NO_VALUE);
        const int draw = Add("f5d6", EXACT | c.learned, 0, 0);
        GoTo("f5");
        SetLeavingMove(parent, "f4", 100);
        const BookValues values = MinimaxAt("f5", parent);
        EXPECT_EQ(values.black, c.black);
        EXPECT_EQ(values.white, c.white);
        EXPECT_EQ(book.book_positions[draw].black_value, 0);
        // The parent is never solved: its leaving move f4 and the replies outside the book are not
        // covered by a solved child.
        EXPECT_EQ(book.book_positions[parent].flags & EXACT, 0);
    }
}

// A leaving move whose square now leads to a book child is dropped by minimax; here f4 has a child
// valued 40.
TEST_F(BookBuildMinimaxTest, LeavingMoveThatEnteredTheBookIsForgotten) {
    const int parent = Add("f5", 0, BOOK_NO_VALUE, BOOK_NO_VALUE);
    Add("f5f4", 0, 40, 40);
    GoTo("f5");
    SetLeavingMove(parent, "f4", 50);
    MinimaxAt("f5", parent);
    EXPECT_EQ(book.book_positions[parent].alt_move, ALT_MOVE_NONE);
    EXPECT_EQ(book.book_positions[parent].alt_value, BOOK_NO_VALUE);
    // A leaving move that still leaves the book stays.
    GoTo("f5");
    SetLeavingMove(parent, "f6", 50);
    MinimaxAt("f5", parent);
    EXPECT_EQ(book.book_positions[parent].alt_value, 50);
    // White to move takes the lesser of the child's 40 and the leaving move's 50.
    EXPECT_EQ(book.book_positions[parent].black_value, 40);
}

// The solved f5 does not stop the walk: the unsolved f5d6 below it is still valued from its
// leaving move, while f5 keeps its solved 30002 and hands it up to the start.
TEST_F(BookBuildMinimaxTest, WholeBookRunWalksThroughSolvedPositionsAndLeavesNoFlag) {
    const int start = Add("", 0, BOOK_NO_VALUE, BOOK_NO_VALUE);
    const int f5 = Add("f5", BOOK_FLAG_WLD, 30002, 30002);
    const int deep = Add("f5d6", 0, BOOK_NO_VALUE, BOOK_NO_VALUE);
    GoTo("f5d6");
    SetLeavingMove(deep, "c3", 300);
    // A position no walk reaches keeps its values and loses no flag it should not have.
    const int lone = Add("f5d6c3d3", BOOK_FLAG_LEARNED, 7, 7);
    MinimaxBook();
    EXPECT_EQ(book.book_positions[deep].black_value, 300); // reached through the solved f5
    EXPECT_EQ(book.book_positions[f5].black_value, 30002);
    EXPECT_EQ(book.book_positions[start].black_value, 30002);
    EXPECT_TRUE(book.book_positions[start].flags & BOOK_FLAG_WLD); // Black's f5 wins
    EXPECT_EQ(book.book_positions[lone].black_value, 7);
    // After a whole-book run no record, reached or not, may still carry the walk flag.
    for (int i = 0; i < book.book_position_count; ++i)
        EXPECT_FALSE(book.book_positions[i].flags & BOOK_FLAG_MARK) << i;
}

TEST_F(BookBuildAddGameTest, FinishedGameIsExactAndGameStoppedEarlyIsNot) {
    // Nine moves give ten positions including the start; the final one has White wiped out, so it
    // is stored solved at SolvedBookValue(64).
    AddGame(WIPEOUT_GAME, 0, GameValuing::ENTER_ONLY);
    ASSERT_EQ(book.book_position_count, 10);
    const int last = RecordAfter(WIPEOUT_GAME);
    EXPECT_EQ(book.book_positions[last].black_value, 30064);
    // The low two flag bits hold the side to move; a finished game has neither bit set.
    EXPECT_EQ(book.book_positions[last].flags & (EXACT | 3), EXACT); // no side to move
    EXPECT_EQ(book.book_positions[RecordAfter("")].flags & 3, BOOK_FLAG_BLACK_MOVES);
    EXPECT_EQ(book.book_positions[RecordAfter("d3")].flags & 3, BOOK_FLAG_WHITE_MOVES);

    // Six moves of a game that went on: the last position has 54 empties and no value.
    SetFinalSolveEmpties(20);
    // With solving at 20 empties, the last position of these six moves (54 empties) is entered
    // without a value.
    AddGame("f5d6c3d3c4f4", 0, GameValuing::ENTER_ONLY);
    const int stopped = RecordAfter("f5d6c3d3c4f4");
    EXPECT_EQ(book.book_positions[stopped].flags & EXACT, 0);
    EXPECT_EQ(book.book_positions[stopped].black_value, BOOK_NO_VALUE);
    EXPECT_EQ(book.book_positions[stopped].flags & 3, BOOK_FLAG_BLACK_MOVES);
}

TEST_F(BookBuildAddGameTest, CutoffPositionIsSolvedExactly) {
    // Cutoff 10 keeps the positions down to 10 empties: the start and the next 50 moves, so 51
    // records.
    AddGame(TOURNAMENT_GAME, 10, GameValuing::ENTER_ONLY);
    EXPECT_EQ(book.book_position_count, 51);
    // Two characters a move, so 100 characters are the first 50 moves, the position at the cutoff.
    const std::string prefix(TOURNAMENT_GAME, 100);
    const int last = RecordAfter(prefix);
    ASSERT_GE(last, 0);
    const int side = BookSideToMove(book.book_positions[last]);
    // The brute-force result is for the side to move; the sign flip gives Black's point of view as
    // the record stores it.
    const int expected = ReferenceResult(side) * (side == SQ_BLACK ? 1 : -1);
    EXPECT_EQ(book.book_positions[last].black_value, SolvedBookValue(expected));
    EXPECT_EQ(book.book_positions[last].flags & EXACT, EXACT);
    // Nothing else was valued: import does not value the game back.
    EXPECT_EQ(book.book_positions[RecordAfter("f5")].black_value, BOOK_NO_VALUE);
}

TEST_F(BookBuildAddGameTest, LearningValuesTheGameBackAndAddsNothingTheSecondTime) {
    const std::vector<int> squares = Squares(TOURNAMENT_GAME);
    book_play.book_path = TemporaryPath("learned.bin");
    book_play.book_is_binary = 1;
    // With these arguments, the asserts below expect positions after 48 or more moves (12 empties
    // or fewer) to be exact, those after 46 or 47 moves to be solved at least win/loss/draw, and
    // earlier ones to carry a leaving-move search or a not-found mark.
    AddGameToBookFile(60, squares.data(), 10, 2, 12, 14);
    ASSERT_EQ(book.book_position_count, 51);
    const std::string game(TOURNAMENT_GAME);
    // placed runs from 0 to 50, one check for each of the 51 records.
    for (int placed = 0; placed <= 50; ++placed) {
        const BookPosition& p = book.book_positions[RecordAfter(game.substr(0, 2 * placed))];
        SCOPED_TRACE(placed);
        if (placed >= 48)
            EXPECT_EQ(p.flags & EXACT, EXACT);
        else if (placed >= 46)
            EXPECT_TRUE(p.flags & BOOK_FLAG_WLD);
        else
            EXPECT_TRUE(p.alt_value != BOOK_NO_VALUE || p.alt_move == ALT_MOVE_NOT_FOUND);
        EXPECT_NE(p.black_value, BOOK_NO_VALUE);
        // Every value, solved or not, stays within the solved cap of 30064.
        EXPECT_LT(std::abs(p.black_value), 30065);
        EXPECT_FALSE(p.flags & BOOK_FLAG_MARK);
    }
    // The solves along the game agree with brute force.
    for (int placed : {48, 49}) {
        const BookPosition& p = book.book_positions[RecordAfter(game.substr(0, 2 * placed))];
        const int side = BookSideToMove(p);
        EXPECT_EQ(p.black_value, SolvedBookValue(ReferenceResult(side) * (side == SQ_BLACK ? 1 : -1)))
            << placed;
    }

    // The second import of the same game enters no new record, and the unchanged search count
    // shows no leaving move was searched again.
    const int searched = book_run.alt_evaluated;
    AddGameToBookFile(60, squares.data(), 10, 2, 12, 14);
    EXPECT_EQ(book.book_position_count, 51);
    EXPECT_EQ(book_run.alt_evaluated,
              searched); // every stored search was deep enough and still leaves the book
    // The book file was written after each game.
    const int count = book.book_position_count;
    // Reading the written file back gives the same number of records, so the file was saved during
    // the import; the temporary file is then removed.
    ReadBookBinary(book_play.book_path.c_str());
    EXPECT_EQ(book.book_position_count, count);
    std::remove(book_play.book_path.c_str());
}

// Each refused list ends the program before any record is entered, so the count stays at the start
// and f5 positions; the message carries the square without its sign.
TEST_F(BookBuildAddGameTest, BadMoveListsAreRefusedBeforeTheBookChanges) {
    AddGame("f5", 0, GameValuing::ENTER_ONLY);
    struct Case {
        const char* name;
        std::vector<int> moves;
        const char* message;
    };
    const Case cases[] = {
        {"White's move signed as Black's", {56, 64}, "Invalid move generated: 64"},
        {"Black's move signed as White's", {-56}, "Invalid move generated: 56"},
        {"an illegal square", {56, -11}, "Invalid move generated: 11"},
        {"no square", {56, 0}, "Invalid move generated: 0"},
        {"outside the board", {56, -99}, "Invalid move generated: 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FATAL(AddGameToBook(static_cast<int>(c.moves.size()), c.moves.data(), 0, 0, 0,
                                   GameValuing::ENTER_ONLY, LearnedMark::NOT_LEARNED),
                     c.message);
        EXPECT_EQ(book.book_position_count, 2);
    }
    // 61 moves is more than a game can hold, refused by its count alone.
    std::vector<int> long_list(61, 56);
    EXPECT_FATAL(
        AddGameToBook(61, long_list.data(), 0, 0, 0, GameValuing::ENTER_ONLY, LearnedMark::NOT_LEARNED),
        "Invalid number of moves");
}

TEST_F(BookBuildAddGameTest, LearnedGameIsMarkedAndWrittenToTheAttachedBook) {
    book_play.book_path = TemporaryPath("learn-game.bin");
    book_play.book_is_binary = 1;
    ClearLearnMoves();
    const std::vector<int> squares = Squares("f5d6c3d3c4f4");
    for (size_t i = 0; i < squares.size(); ++i) SetLearnMove(static_cast<int>(i), squares[i]);
    SetLearnParameters(2, 30);
    // An unfinished game of six moves is not learnable here, while the same moves as a complete
    // game are.
    ASSERT_FALSE(GameIsLearnable(GameEnd::GAME_UNFINISHED, 6));
    ASSERT_TRUE(GameIsLearnable(GameEnd::GAME_COMPLETE, 6));
    LearnGame(6, LearnedMark::LEARNED);
    // LearnGame signs the stored moves by their movers, so White's second move becomes negative.
    EXPECT_EQ(learning.learn_moves[1], -Square("d6")); // White's moves signed
    // Six moves give seven positions, all entered from the learned game.
    ASSERT_EQ(book.book_position_count, 7);
    for (int i = 0; i < book.book_position_count; ++i) {
        EXPECT_TRUE(book.book_positions[i].flags & BOOK_FLAG_LEARNED);
        EXPECT_NE(book.book_positions[i].black_value, BOOK_NO_VALUE); // searched, never solved
        EXPECT_FALSE(book.book_positions[i].flags & EXACT);
    }
    ReadBookBinary(book_play.book_path.c_str());
    EXPECT_EQ(book.book_position_count, 7);
    std::remove(book_play.book_path.c_str());
    // A square that is no move of the side to move ends the program.
    SetLearnMove(2, Square("a1"));
    // a1 is no move for the side to move at the third move; the message carries a1's square
    // number.
    EXPECT_FATAL(LearnGame(6, LearnedMark::LEARNED), "Invalid move generated: 11");
}

// In these cases a game is learnable when its first min(count, 60 - cutoff) moves are set and,
// unless it is complete, it reaches 60 - cutoff moves: 39 moves fall short of 40 when unfinished,
// and 59 of 60 are not enough at cutoff 0.
TEST(BookBuildLearnableTest, KnownMovesUpToTheCutoff) {
    struct Case {
        int cutoff, complete, count, known; // the first `known` moves are set
        bool learnable;
    };
    const Case cases[] = {
        {20, 0, 40, 40, true},  {20, 0, 39, 39, false}, {20, 1, 39, 39, true},
        {20, 1, 39, 38, false}, {20, 0, 60, 40, true},  {0, 0, 60, 59, false},
    };
    for (const Case& c : cases) {
        ClearLearnMoves();
        SetLearnParameters(4, c.cutoff);
        for (int i = 0; i < c.known; ++i) SetLearnMove(i, 11 + i);
        EXPECT_EQ(GameIsLearnable(c.complete ? GameEnd::GAME_COMPLETE : GameEnd::GAME_UNFINISHED, c.count),
                  c.learnable)
            << c.cutoff << " " << c.complete << " " << c.count << " " << c.known;
    }
}

TEST_F(BookBuildAltMoveTest, SearchAgreesWithPlainNegamax) {
    // A fixed seed makes the random positions the same on every run.
    std::mt19937 rng(11);
    polling.search_aborted =
        1; // a stop left over from an earlier computation: the book walk's set-up clears it
    for (int trial = 0; trial < 6; ++trial) {
        PrepareBookWalk();
        int side = SQ_BLACK;
        // Random play of 20 to 25 plies from the start; a side without a move stops the play early
        // instead of passing.
        for (int ply = 0; ply < 20 + trial; ++ply) {
            int moves[64];
            const int count = CollectLegalMoves(side, moves);
            if (count == 0) break;
            ApplyMove(side, moves[rng() % count], HashUpdate::HASH_UPDATED);
            side = OpponentOf(side);
        }
        int moves[64];
        const int count = CollectLegalMoves(side, moves);
        // A position where the side to move has no move gives nothing to search and the trial is
        // skipped.
        if (count == 0) continue;
        const int depth = 2 + trial % 2;
        int value;
        const int best = SearchAltMove(depth, Selection::FULL_WIDTH, side, moves, count, &value);
        int best_value = -SCORE_SENTINEL;
        for (int i = 0; i < count; ++i) best_value = std::max(best_value, ValueOfMove(side, moves[i], depth));
        // The chosen move must score the best negamax value at the searched depth, though a tie
        // may pick any of the best.
        EXPECT_EQ(ValueOfMove(side, best, depth), best_value) << "trial " << trial;
        // The reported value is the mean of the best move's values at depth and depth + 1, with
        // integer division truncating toward zero.
        EXPECT_EQ(value, (best_value + ValueOfMove(side, best, depth + 1)) / 2) << "trial " << trial;
        // The search also leaves its chosen move at the front of the list.
        EXPECT_EQ(moves[0], best);
    }
}

TEST_F(BookBuildAltMoveTest, WholeBookRunSearchesEveryUnsolvedPositionOnceWithinTheBatch) {
    // With no final solving only the wiped-out game's last position is exact, so every other
    // record takes a leaving-move search.
    SetFinalSolveEmpties(0);
    for (const char* game : {"f5d6c3d3c4", "f5f6e6f4", "f5f4e3f6d3", WIPEOUT_GAME})
        AddGame(game, 0, GameValuing::ENTER_ONLY);
    // A batch of 3 lets the first run search three records; the second run with a larger batch
    // searches the rest.
    SetBookBatch(3);
    EvaluateAltMoves();
    EXPECT_EQ(book_run.alt_evaluated, 3);
    SetBookBatch(1000);
    EvaluateAltMoves();
    int searched = 0;
    for (int i = 0; i < book.book_position_count; ++i) {
        const BookPosition& p = book.book_positions[i];
        EXPECT_FALSE(p.flags & BOOK_FLAG_MARK);
        if (p.flags & BOOK_FLAG_EXACT) continue;
        EXPECT_TRUE(p.alt_value != BOOK_NO_VALUE || p.alt_move == ALT_MOVE_NOT_FOUND) << i;
        // Each searched record keeps the fixture's search depth of 2.
        EXPECT_EQ(BookDepth(i), 2);
        searched += p.alt_value != BOOK_NO_VALUE;
    }
    // The count of the second run plus the first run's 3 equals the records holding a value, so
    // each was searched once.
    EXPECT_EQ(book_run.alt_evaluated + 3, searched);
    EXPECT_EQ(EvaluateMissingAltMoves(), 0);
    // Each leaving move comes back onto the board as a legal move out of the book.
    const int record = RecordAfter("f5d6c3");
    const BookPosition& p = book.book_positions[record];
    int code1, code2, symmetry;
    BookPositionCode(&code1, &code2, &symmetry);
    // The stored leaving move is in the record's orientation; inverse_maps turns it back onto the
    // board as it stands.
    const int move = book.inverse_maps[symmetry][p.alt_move];
    const int side = BookSideToMove(p);
    ASSERT_TRUE(ValidateMove(move, side));
    ApplyMove(side, move, HashUpdate::HASH_UPDATED);
    // The leaving move, played, reaches a position with no book record.
    EXPECT_LT(LookUpBookPosition(&symmetry), 0);
}

TEST_F(BookBuildAltMoveTest, ShardsSearchTheirOwnRecordsAndTogetherMatchOneRun) {
    SetFinalSolveEmpties(0);
    for (const char* game : {"f5d6c3d3c4", "f5f6e6f4", "f5f4e3f6d3", "e6f6f5f4e3"})
        AddGame(game, 0, GameValuing::ENTER_ONLY);
    const std::vector<BookPosition> imported(book.book_positions,
                                             book.book_positions + book.book_position_count);
    auto run = [&](int index, int count) {
        // Every run starts from the same imported records, so shards see the same input as the
        // single run.
        std::copy(imported.begin(), imported.end(), book.book_positions);
        SetBookShard(index, count);
        EvaluateAltMoves();
        return std::vector<BookPosition>(book.book_positions, book.book_positions + book.book_position_count);
    };
    const std::vector<BookPosition> whole = run(0, 1);
    std::vector<std::vector<BookPosition>> shards;
    for (int k = 0; k < 3; ++k) shards.push_back(run(k, 3));
    for (size_t i = 0; i < imported.size(); ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            const BookPosition& p = shards[k][i];
            // Record i belongs to shard i % 3; a shard must leave every other record exactly as
            // imported.
            if (static_cast<int>(i % 3) != k) {
                EXPECT_EQ(p.alt_move, imported[i].alt_move); // another shard's record is left alone
                EXPECT_EQ(p.flags, imported[i].flags);
                continue;
            }
            EXPECT_EQ(p.alt_move, whole[i].alt_move);
            EXPECT_EQ(p.alt_value, whole[i].alt_value);
            EXPECT_EQ(p.flags, whole[i].flags);
        }
    }
}

// The start and f5 agree on 30004 for Black, and White at f5 takes the lesser child, the solved
// f6, so the line ends at that record.
TEST_F(BookBuildAltMoveTest, ExpectedLineFollowsTheValueToASolvedPosition) {
    Add("", 0, 30004, 30004);
    Add("f5", 0, 30004, 500);
    Add("f5d6", 0, 30010, 30010);
    const int solved = Add("f5f6", BOOK_FLAG_WLD, 30004, 30004);
    int line[64], length = 0;
    EXPECT_EQ(FollowBookLine(SQ_BLACK, line, &length), solved);
    ASSERT_EQ(length, 2);
    // The line is given from the start as played, d3 being the first legal move whose position
    // matches the f5 record under a symmetry.
    EXPECT_EQ(line[0], Square("d3")); // the first legal move into the f5 position
    EXPECT_EQ(line[1], Square("c3")); // f6 seen from d3
    // With White's values the line reaches no solved position, and the call gives -1.
    EXPECT_EQ(FollowBookLine(SQ_WHITE, line, &length), -1);
}
