// The book at play over a small in-memory book: candidate lists (order, masks, solved positions, draw
// avoidance, the move out of the book), the weighted choice with its tolerance account, the expected
// line, scripted lines and the solved results handed to the transposition table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"

using book_fixture::Add;
using book_fixture::BookTest;
using book_fixture::GoTo;
using book_fixture::Square;

namespace {

struct Listed {
    int move, score, flags;
    bool operator==(const Listed& o) const { return move == o.move && score == o.score && flags == o.flags; }
};

std::vector<Listed> Candidates(int side, int mask) {
    ListBookCandidates(side, mask);
    std::vector<Listed> out;
    for (int i = 0; i < BookCandidateCount(); ++i) {
        BookCandidate c;
        GetBookCandidate(&c, i);
        out.push_back({c.move, c.score, c.flags});
    }
    return out;
}

using Snapshot = test_support::EngineSnapshot;

const int W = BOOK_FLAG_WHITE_MOVES;
const int B = BOOK_FLAG_BLACK_MOVES;

// Position after f5 (White to move) with its three replies, values from Black's point of view.
void AddF5Replies(int f4_white, int d6_white, int f6_white, int child_flags) {
    Add("f5", 0, 0, 0);
    Add("f5f4", child_flags, f4_white, f4_white);
    Add("f5d6", child_flags, d6_white, d6_white);
    Add("f5f6", child_flags, f6_white, f6_white);
}

} // namespace

using BookPlayTest = BookTest;

TEST_F(BookPlayTest, StartPositionListsTheFourFirstMovesAndNeverPicksTheLastOfEqualMoves) {
    Add("", 0, 0, 0);
    Add("f5", 0, 10, 20); // d3, c4, f5 and e6 all lead to this position
    GoTo("");
    const std::vector<Listed> expected = {
        {Square("d3"), 10, W}, {Square("c4"), 10, W}, {Square("f5"), 10, W}, {Square("e6"), 10, W}};
    EXPECT_EQ(Candidates(SQ_BLACK, 0), expected);

    // With no tolerance the equal moves are drawn with weights 2, 1, 1 and 0.
    std::multiset<int> picked;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        SeedRandom(seed);
        Assessment a;
        const Snapshot before = Snapshot::Take();
        picked.insert(PickBookMove(SQ_BLACK, GameUpdate::GAME_MOVE, &a));
        EXPECT_TRUE(Snapshot::Take() == before);
        EXPECT_EQ(a.category, CAT_MIDGAME);
        EXPECT_EQ(a.outcome, OUTCOME_OPEN);
        EXPECT_EQ(a.score, 10);
        EXPECT_EQ(a.book_based, 1);
        EXPECT_EQ(a.depth_reached, 0);
    }
    EXPECT_EQ(picked.count(Square("e6")), 0u);
    EXPECT_GT(picked.count(Square("d3")), 70u);
    EXPECT_GT(picked.count(Square("c4")), 20u);
    EXPECT_GT(picked.count(Square("f5")), 20u);
    EXPECT_EQ(book_play.book_slack_used[SQ_BLACK], 0);
}

TEST_F(BookPlayTest, CandidatesAreSortedStablyAndTwoEqualBestMovesAlwaysGiveTheFirst) {
    AddF5Replies(-50, -50, 30, 0);
    GoTo("f5");
    const std::vector<Listed> expected = {
        {Square("f4"), 50, B}, {Square("d6"), 50, B}, {Square("f6"), -30, B}};
    EXPECT_EQ(Candidates(SQ_WHITE, 0), expected);
    for (uint32_t seed = 0; seed < 50; ++seed) {
        SeedRandom(seed);
        Assessment a;
        EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::GAME_MOVE, &a), Square("f4"));
    }
    // A position the book does not hold lists nothing and picks nothing.
    GoTo("f5f4");
    EXPECT_TRUE(Candidates(SQ_BLACK, 0).empty());
    Assessment untouched{7, 7, 7, 7.0, 7, 7};
    EXPECT_EQ(PickBookMove(SQ_BLACK, GameUpdate::GAME_MOVE, &untouched), -1);
    EXPECT_EQ(untouched.category, 7);
}

TEST_F(BookPlayTest, ToleranceIsSpentAndThenLimitsTheChoice) {
    AddF5Replies(-50, -50, 30, 0);
    GoTo("f5");
    ListBookCandidates(SQ_WHITE, EVERY_BOOK_MOVE);
    SetBookTolerance(100);
    int spent = 0;
    bool took_f6 = false;
    for (uint32_t seed = 0; seed < 300; ++seed) {
        SeedRandom(seed);
        Assessment a;
        const int move = PickBookMove(SQ_WHITE, GameUpdate::GAME_MOVE, &a);
        if (move == Square("f6")) {
            EXPECT_FALSE(took_f6) << "f6 costs 80 of a tolerance of 100: only once";
            took_f6 = true;
            spent += 80;
            EXPECT_EQ(a.score, -30);
        }
        EXPECT_EQ(book_play.book_slack_used[SQ_WHITE], spent);
    }
    EXPECT_TRUE(took_f6);
    // Without update nothing is charged and no tolerance applies.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        SeedRandom(seed);
        Assessment a;
        EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::LOOK_AHEAD, &a), Square("f4"));
    }
    EXPECT_EQ(book_play.book_slack_used[SQ_WHITE], spent);
    ResetBookSlack();
    EXPECT_EQ(book_play.book_slack_used[SQ_WHITE], 0);
}

TEST_F(BookPlayTest, SolvedWinIgnoresToleranceAndChargesNothing) {
    AddF5Replies(-30004, -30004, -30002, BOOK_FLAG_WLD);
    GoTo("f5");
    ListBookCandidates(SQ_WHITE, EVERY_BOOK_MOVE);
    SetBookTolerance(1000);
    for (uint32_t seed = 0; seed < 50; ++seed) {
        SeedRandom(seed);
        Assessment a;
        EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::GAME_MOVE, &a), Square("f4"));
        EXPECT_EQ(a.category, CAT_WLD);
        EXPECT_EQ(a.outcome, OUTCOME_WIN);
        EXPECT_EQ(a.score, 4 * 128);
    }
    EXPECT_EQ(book_play.book_slack_used[SQ_WHITE], 0);
}

TEST_F(BookPlayTest, SolvedPositionsKeepOnlyMovesThatHoldTheResult) {
    // Exactly solved: White loses by 2 whatever it does best; only the child with the same value enters.
    Add("f5", BOOK_FLAG_EXACT | BOOK_FLAG_WLD, 30002, 30002);
    Add("f5f4", BOOK_FLAG_EXACT | BOOK_FLAG_WLD, 30002, 30002);
    Add("f5d6", BOOK_FLAG_EXACT | BOOK_FLAG_WLD, 30004, 30004);
    Add("f5f6", 0, 30002, 30002);
    GoTo("f5");
    const std::vector<Listed> exact = {{Square("f4"), -30002, B | BOOK_FLAG_EXACT | BOOK_FLAG_WLD},
                                       {Square("f6"), -30002, B}};
    EXPECT_EQ(Candidates(SQ_WHITE, 0), exact);
    Assessment a;
    EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::LOOK_AHEAD, &a), Square("f4"));
    EXPECT_EQ(a.category, CAT_EXACT);
    EXPECT_EQ(a.outcome, OUTCOME_LOSS);
    EXPECT_EQ(a.score, -2 * 128);
    // The mask asks for children solved exactly.
    const std::vector<Listed> masked = {exact[0]};
    EXPECT_EQ(Candidates(SQ_WHITE, BOOK_FLAG_EXACT), masked);

    // Solved for win/loss/draw with White winning: moves that would give up the win are dropped.
    ClearBookPositions();
    InitOpeningBook();
    Add("f5", BOOK_FLAG_WLD, -30002, -30002);
    Add("f5f4", BOOK_FLAG_WLD, -30002, -30002);
    Add("f5d6", BOOK_FLAG_WLD, -30010, -30010);
    Add("f5f6", BOOK_FLAG_WLD, 0, 0);
    GoTo("f5");
    const std::vector<Listed> wld = {{Square("d6"), 30010, B | BOOK_FLAG_WLD},
                                     {Square("f4"), 30002, B | BOOK_FLAG_WLD}};
    EXPECT_EQ(Candidates(SQ_WHITE, 0), wld);
    EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::LOOK_AHEAD, &a), Square("d6"));
    EXPECT_EQ(a.score, 10 * 128);

    // A mask that the position's own flags lack lists nothing, however its children are solved.
    EXPECT_TRUE(Candidates(SQ_WHITE, BOOK_FLAG_EXACT).empty());
}

TEST_F(BookPlayTest, DrawsAreAvoidedOnlyFromOpenPositionsAndNotIntoLearnedDraws) {
    Add("f5", 0, 0, 0);
    const int f4 = Add("f5f4", BOOK_FLAG_WLD, 0, 0);
    Add("f5d6", 0, -5, -5);
    GoTo("f5");
    struct Case {
        int mode, keep, learned;
        bool listed;
    } cases[] = {
        {DRAW_NEUTRAL, 0, 0, true},     {DRAW_WHITE_AVOIDS, 0, 0, false}, {DRAW_BLACK_AVOIDS, 0, 0, true},
        {DRAW_BOTH_AVOID, 0, 0, false}, {DRAW_BOTH_AVOID, 1, 1, true},    {DRAW_BOTH_AVOID, 0, 1, false},
        {DRAW_BOTH_AVOID, 1, 0, false},
    };
    for (const Case& test : cases) {
        SetDrawAvoidance(test.mode);
        SetKeepLearnedDraws(test.keep ? Switch::SWITCH_ON : Switch::SWITCH_OFF);
        book.book_positions[f4].flags =
            static_cast<uint16_t>(B | BOOK_FLAG_WLD | (test.learned ? BOOK_FLAG_LEARNED : 0));
        bool listed = false;
        for (const Listed& c : Candidates(SQ_WHITE, 0)) listed |= c.move == Square("f4");
        EXPECT_EQ(listed, test.listed) << test.mode << " " << test.keep << " " << test.learned;
    }
}

TEST_F(BookPlayTest, TheMoveOutOfTheBookIsListedOnlyWithoutMaskAndEndsTheLine) {
    const int p = Add("f5", BOOK_FLAG_WLD, 0, 0);
    Add("f5f4", BOOK_FLAG_WLD, 0, 0);
    GoTo("f5");
    int code1, code2, symmetry;
    BookPositionCode(&code1, &code2, &symmetry);
    book.book_positions[p].alt_move = static_cast<int16_t>(book.symmetry_maps[symmetry][Square("f6")]);
    book.book_positions[p].alt_value = -40;
    SetDrawAvoidance(DRAW_NEUTRAL);

    const std::vector<Listed> listed = {{Square("f6"), 40, CANDIDATE_LEAVES_BOOK}, {Square("f4"), 0, B | 4}};
    EXPECT_EQ(Candidates(SQ_WHITE, 0), listed);
    Assessment a;
    EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::LOOK_AHEAD, &a), Square("f6"));
    EXPECT_EQ(a.category, CAT_MIDGAME);
    EXPECT_EQ(search_state.pv_length[0], 1);
    EXPECT_EQ(search_state.pv[0][0], Square("f6"));
    const std::vector<Listed> masked = {{Square("f4"), 0, B | 4}};
    EXPECT_EQ(Candidates(SQ_WHITE, BOOK_FLAG_WLD), masked);

    // On the images of the position the stored move comes back in their orientation.
    GoTo("d3"); // f5 reflected in the a8-h1 diagonal, which sends f6 to c3
    ASSERT_EQ(Candidates(SQ_WHITE, 0).size(), 2u);
    EXPECT_EQ(Candidates(SQ_WHITE, 0)[0].move, Square("c3"));
    GoTo("c4"); // f5 turned half about the centre
    EXPECT_EQ(Candidates(SQ_WHITE, 0)[0].move, Square("c3"));
    GoTo("e6"); // f5 reflected in the a1-h8 diagonal, which keeps f6
    EXPECT_EQ(Candidates(SQ_WHITE, 0)[0].move, Square("f6"));
}

TEST_F(BookPlayTest, TheChosenMoveIsFollowedByTheLineTheBookExpects) {
    Add("f5", 0, 0, 0);
    Add("f5f4", 0, -50, -50);
    Add("f5d6", 0, -10, -10);
    Add("f5f4e3", 0, 99, 30);
    Add("f5f4f3", 0, -99, -20);
    Add("f5f4e3f6", 0, 99, -40);
    Add("f5f4e3d6", 0, -99, 70);
    GoTo("f5");
    ListBookCandidates(SQ_WHITE, EVERY_BOOK_MOVE);
    const Snapshot before = Snapshot::Take();
    Assessment a;
    ASSERT_EQ(PickBookMove(SQ_WHITE, GameUpdate::LOOK_AHEAD, &a), Square("f4"));
    EXPECT_TRUE(Snapshot::Take() == before);
    // Along the line the choosing side's field (White's) decides for both sides.
    ASSERT_EQ(search_state.pv_length[0], 3);
    EXPECT_EQ(search_state.pv[0][0], Square("f4"));
    EXPECT_EQ(search_state.pv[0][1], Square("e3"));
    EXPECT_EQ(search_state.pv[0][2], Square("f6"));
}

TEST_F(BookPlayTest, ScriptedLinesMatchInAnyOrientation) {
    const char* line = "F5d6C3d3";
    GoTo("f5d6");
    for (uint32_t seed = 0; seed < 8; ++seed) {
        SeedRandom(seed);
        EXPECT_EQ(MatchScriptedOpening(SQ_BLACK, line), Square("c3"));
    }
    EXPECT_EQ(MatchScriptedOpening(SQ_WHITE, line), -1); // not the line's colour to move
    GoTo("d3c5"); // f5 d6 reflected in the a8-h1 diagonal, which sends c3 to f6
    EXPECT_EQ(MatchScriptedOpening(SQ_BLACK, line), Square("f6"));
    GoTo("f5d6c3d3");
    EXPECT_EQ(MatchScriptedOpening(SQ_BLACK, line), -1); // the line is used up
    GoTo("f5f6");
    EXPECT_EQ(MatchScriptedOpening(SQ_BLACK, line), -1); // another position
    GoTo("f5d6");
    EXPECT_EQ(MatchScriptedOpening(SQ_BLACK, "f5d6z9"), -1); // not a square
    EXPECT_EQ(MatchScriptedOpening(SQ_BLACK, "f5d"), -1);    // too short
}

TEST_F(BookPlayTest, SolvedResultsAreStoredForTheSolverFiveFlatPliesDeep) {
    FreeTranspositionTable(); // the table an earlier suite left
    AllocateTranspositionTable(12);
    ClearDrafts();
    const char* line = "f5f4e3f6d3c4";
    for (int n = 0; n <= 6; ++n) {
        const std::string moves(line, 2 * n);
        Add(moves.c_str(), BOOK_FLAG_EXACT | BOOK_FLAG_WLD, 30002, 30002);
    }
    GoTo("");
    const Snapshot before = Snapshot::Take();
    SeedHashFromBook(0, 0);
    EXPECT_TRUE(Snapshot::Take() == before);

    for (int n = 0; n <= 6; ++n) {
        const int side = GoTo(std::string(line, 2 * n).c_str());
        const TableEntry entry = ProbeTransposition(TableSlots::ENDGAME_SLOTS);
        if (n > 4) {
            EXPECT_EQ(entry.draft, 0) << "ply " << n << " is beyond the depth limit";
            continue;
        }
        ASSERT_EQ(entry.draft, 60 - n) << "ply " << n;
        EXPECT_EQ(entry.flags, TT_EXACT | TT_ENDGAME);
        EXPECT_EQ(entry.score, side == SQ_BLACK ? 2 : -2);
        // At the start the four first moves all lead into the book; the last one counts.
        EXPECT_EQ(entry.moves[0], n == 0 ? Square("e6") : Square(line + 2 * n));
        EXPECT_EQ(ProbeTransposition(TableSlots::MIDGAME_SLOTS).draft, 0)
            << "stored with the words exchanged";
    }

    // The empties bound stops the walk: with 58 empties only the root and its children are seeded.
    ClearDrafts();
    GoTo("");
    SeedHashFromBook(58, 0);
    GoTo("f5");
    EXPECT_EQ(ProbeTransposition(TableSlots::ENDGAME_SLOTS).draft, 59);
    GoTo("f5f4");
    EXPECT_EQ(ProbeTransposition(TableSlots::ENDGAME_SLOTS).draft, 0);

    // Win/loss/draw solved: a bound, not an exact value; a position outside the book stores nothing.
    ClearBookPositions();
    InitOpeningBook();
    ClearDrafts();
    Add("f5", BOOK_FLAG_WLD, -30001, -30001);
    Add("f5f4", BOOK_FLAG_WLD, -30003, -30003);
    GoTo("f5");
    SeedHashFromBook(0, 0);
    TableEntry entry = ProbeTransposition(TableSlots::ENDGAME_SLOTS);
    EXPECT_EQ(entry.flags, TT_LOWER | TT_ENDGAME);
    EXPECT_EQ(entry.score, 1);
    EXPECT_EQ(entry.moves[0], Square("f4"));
    GoTo("f5d6");
    SeedHashFromBook(0, 0);
    EXPECT_EQ(ProbeTransposition(TableSlots::ENDGAME_SLOTS).draft, 0);
    FreeTranspositionTable();
}

TEST_F(BookPlayTest, AttachingWorksBeforeTheTranspositionTableExists) {
    // The engine attaches its book first, before the set-up allocates the table.
    FreeTranspositionTable();
    AttachBookFile("book.bin", BookFormat::BINARY_BOOK);
    EXPECT_GT(book.book_position_count, 0);
    EXPECT_EQ(hashing.transposition_table, nullptr);
}

TEST_F(BookPlayTest, ShippedBookAnswersTheStartWithTheFourFirstMoves) {
    // The four first moves lead to one position up to symmetry, so they share its value.
    AttachBookFile("book.bin", BookFormat::BINARY_BOOK);
    GoTo("");
    ListBookCandidates(SQ_BLACK, EVERY_BOOK_MOVE);
    ASSERT_EQ(book_play.book_candidate_count, 4);
    std::vector<int> moves;
    for (int i = 0; i < book_play.book_candidate_count; ++i) {
        moves.push_back(book_play.book_candidates[i].move);
        EXPECT_EQ(book_play.book_candidates[i].score, book_play.book_candidates[0].score);
        EXPECT_NE(book_play.book_candidates[i].flags, CANDIDATE_LEAVES_BOOK);
    }
    const int last = moves[3];
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<int>{Square("d3"), Square("c4"), Square("f5"), Square("e6")}));
    // An even start, as far as the book can tell: well inside a couple of discs.
    EXPECT_LT(std::abs(book_play.book_candidates[0].score), 2 * SCORE_UNIT);
    Assessment assessment{};
    const int picked = PickBookMove(SQ_BLACK, GameUpdate::LOOK_AHEAD, &assessment);
    EXPECT_TRUE(std::binary_search(moves.begin(), moves.end(), picked)) << picked;
    EXPECT_NE(picked, last); // of equal moves the last is never drawn
    EXPECT_EQ(assessment.book_based, 1);
    EXPECT_EQ(assessment.category, CAT_MIDGAME);
    // And the book goes on: White's replies to f5 are in it too.
    GoTo("f5");
    ListBookCandidates(SQ_WHITE, EVERY_BOOK_MOVE);
    EXPECT_GE(book_play.book_candidate_count, 2);
}

TEST_F(BookPlayTest, AttachingSetsTheDefaultsAndAMissingBookIsFatal) {
    SetBookTolerance(5);
    SetDeviationBonus(1, 2, 3.0);
    book_play.book_slack_used[SQ_BLACK] = 9;
    EXPECT_FATAL(AttachBookFile("no-such-book.bin", BookFormat::BINARY_BOOK),
                 "Could not open database file 'no-such-book.bin'");
    EXPECT_EQ(book_play.book_tolerance, 0);
    EXPECT_EQ(book_play.book_slack_used[SQ_BLACK], 0);
    EXPECT_EQ(book_play.deviation_low, 60);
    EXPECT_EQ(book_play.deviation_high, 60);
    EXPECT_EQ(book_play.deviation_bonus, 0.0);
    EXPECT_EQ(book_play.alt_search_depth, 2);
    EXPECT_EQ(book_play.alt_window_high, 128000);
    EXPECT_EQ(book_play.book_batch, 10000000);
}

TEST_F(BookPlayTest, TheChoiceIsWrittenToTheStatusLine) {
    struct Case {
        int f4_value, flags, hint;
        const char* text;
    } cases[] = {
        {-50, 0, 0, "-->   Book      +0.39        f4"},
        {30002, BOOK_FLAG_EXACT, 0, "-->   Book      -2 (exact)   f4"},
        {-30064, BOOK_FLAG_WLD, 33, "-->   Book     +64 (WLD)     {c3} f4"},
    };
    for (const Case& test : cases) {
        ClearBookPositions();
        InitOpeningBook();
        Add("f5", 0, 0, 0);
        Add("f5f4", test.flags, test.f4_value, test.f4_value);
        GoTo("f5");
        ListBookCandidates(SQ_WHITE, EVERY_BOOK_MOVE);
        texts.print_progress = 1;
        search_state.hint_move = test.hint;
        ClearStatusLine();
        Assessment a;
        EXPECT_EQ(PickBookMove(SQ_WHITE, GameUpdate::LOOK_AHEAD, &a), Square("f4"));
        texts.print_progress = 0;
        search_state.hint_move = 0;
        EXPECT_STREQ(texts.status_line, test.text);
    }
}
