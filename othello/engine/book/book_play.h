// The opening book at play: attaching "book.bin", listing the legal moves the book knows with their
// values, choosing one of them within the side's tolerance, following a scripted line of moves, and
// handing solved book results to the endgame solver through the transposition table. The candidate list
// and the choice settings are engine globals, like the rest of the engine's state.
#pragma once

#include <string>

#include "othello/engine/book/book.h"

struct Assessment;

struct BookCandidate {
    int move;  // engine square in the actual board's orientation
    int score; // book value from the point of view of the side that moves
    int flags; // flags of the position the move leads to, or CANDIDATE_LEAVES_BOOK
};

constexpr int CANDIDATE_LEAVES_BOOK = 64;

enum : int { DRAW_NEUTRAL = 0, DRAW_WHITE_AVOIDS = 1, DRAW_BLACK_AVOIDS = 2, DRAW_BOTH_AVOID = 3 };

extern BookCandidate book_candidates[64];
extern int book_candidate_count;

// Choice settings.
extern int book_tolerance;
extern int book_slack_used[3]; // indexed by side code 0 or 2
extern int deviation_low;
extern int deviation_high;
extern double deviation_bonus;
extern int draw_avoidance;
extern int keep_learned_draws;
extern std::string book_path;
extern int book_is_binary;

// Book-building settings (their tools live with book building; the defaults are set here).
extern int alt_search_depth;
extern int alt_window_low;
extern int alt_window_high;
extern int value_window_low;
extern int value_window_high;
extern int book_batch;

void InitOpeningBook();
void AttachBookFile(const char* path, int binary);

void ListBookCandidates(int side, int mask);
int BookCandidateCount();
void GetBookCandidate(BookCandidate* out, int i);
int PickBookMove(int side, int update, Assessment* assessment);
// A solved book value (a candidate's score, the mover's point of view) as an engine score (1/128 disc)
// and its outcome: a win or loss carries the book's base, and +-29999 is a draw that one side avoids.
int SolvedBookScore(int value, int* outcome);
int MatchScriptedOpening(int side, const char* line);
void SeedHashFromBook(int empties, int depth);

void SetDeviationBonus(int low, int high, double bonus);
void ResetBookSlack();
void SetBookTolerance(int tolerance);
void SetDrawAvoidance(int mode);
void SetKeepLearnedDraws(int flag);
