// The opening book at play: attaching "book.bin", listing the legal moves the book knows with their
// values, choosing one of them within the side's tolerance, following a scripted line of moves, and
// handing solved book results to the endgame solver through the transposition table. The candidate list
// and the choice settings are the book at play's state (book_play), which lives with the process.
#pragma once

#include <string>

#include "othello/engine/book/book.h"
#include "othello/engine/search/search.h"

struct Assessment;

struct BookCandidate {
    int move;  // engine square in the actual board's orientation
    int score; // book value from the point of view of the side that moves
    int flags; // flags of the position the move leads to, or CANDIDATE_LEAVES_BOOK
};

constexpr int CANDIDATE_LEAVES_BOOK = 64;
// ListBookCandidates' mask that admits every book move (BOOK_FLAG_EXACT or BOOK_FLAG_WLD admit only the
// moves into positions solved so).
constexpr int EVERY_BOOK_MOVE = 0;
// The two formats AttachBookFile reads.
enum class BookFormat { TEXT_BOOK, BINARY_BOOK };

enum : int { DRAW_NEUTRAL = 0, DRAW_WHITE_AVOIDS = 1, DRAW_BLACK_AVOIDS = 2, DRAW_BOTH_AVOID = 3 };

// The book at play. One object, `book_play`, which lives with the process: the candidate list of the
// last ListBookCandidates; the choice settings (the total score loss each side's random choices may
// accumulate in a game and what each side has spent, indexed by side code; the deviation bonus for
// leaving the book early; draw avoidance; whether learned draws are exempt), which InitOpeningBook and
// every new game set through the setters (before the first new game draw avoidance is DRAW_BOTH_AVOID and
// learned draws are not exempt); the attached file; and the book-building settings, whose tools live with
// book building and whose defaults InitOpeningBook sets.
struct BookPlayState {
    BookCandidate book_candidates[64] = {};
    int book_candidate_count = 0;
    int book_tolerance = 0; // 1/128 disc
    int book_slack_used[3] = {0, 0, 0};
    int deviation_low = 60; // plies (placed_count)
    int deviation_high = 60;
    double deviation_bonus = 0.0; // discs per ply
    int draw_avoidance = DRAW_BOTH_AVOID;
    int keep_learned_draws = 0;
    std::string book_path;
    int book_is_binary = 0;
    int alt_search_depth = 2; // plies
    int alt_window_low = 0;   // 1/128 disc
    int alt_window_high = 128000;
    int value_window_low = 0;
    int value_window_high = 128000;
    int book_batch = 10000000;
};

extern BookPlayState book_play;

void InitOpeningBook();
void AttachBookFile(const char* path, BookFormat format);

void ListBookCandidates(int side, int mask);
int BookCandidateCount();
void GetBookCandidate(BookCandidate* out, int i);
int PickBookMove(int side, GameUpdate update, Assessment* assessment);
// A solved book value (a candidate's score, the mover's point of view) as an engine score (1/128 disc)
// and its outcome: a win or loss carries the book's base, and +-29999 is a draw that one side avoids.
int SolvedBookScore(int value, int* outcome);
int MatchScriptedOpening(int side, const char* line);
void SeedHashFromBook(int empties, int depth);

void SetDeviationBonus(int low, int high, double bonus);
void ResetBookSlack();
void SetBookTolerance(int tolerance);
void SetDrawAvoidance(int mode);
void SetKeepLearnedDraws(Switch flag);
