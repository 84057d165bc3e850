// Bookkeeping shared by every search: the per-ply move-order lists and ordering scores, the triangular
// principal-variation table with the operations that complete and extend it, the Assessment record in
// which searches report, the published current assessment and the hint move of a look-ahead analysis.
// It lives in one structure, search_state: the engine searches one position at a time on one thread.
#pragma once

// What an Assessment's value means.
enum : int {
    CAT_MIDGAME = 0,     // midgame search value
    CAT_EXACT = 1,       // exact final disc margin
    CAT_WLD = 2,         // win/loss/draw solve
    CAT_SELECTIVE = 3,   // endgame result at a confidence below 100%
    CAT_FORCED = 4,      // the only legal move
    CAT_PASS = 5,        // no legal move
    CAT_FIXED = 6,       // taken without a search (book, opening tree, scripted line)
    CAT_INTERRUPTED = 7, // stopped before any result
    CAT_UNSET = 8,       // no evaluation yet
};

// Outcome from the point of view of the side the assessment is for.
enum : int { OUTCOME_WIN = 0, OUTCOME_DRAW = 1, OUTCOME_LOSS = 2, OUTCOME_OPEN = 3 };

struct Assessment {
    int category;
    int outcome;
    int score; // 1/128 disc; for CAT_EXACT the final margin * 128
    double certainty;
    int depth_reached;
    int book_based;
};

// The two-valued arguments the searches and the move computation share, by name:
// whether a pass is allowed at a node (0 right after a pass, so that two passes in a row end the game);
enum PassRule : int { AFTER_PASS = 0, PASS_ALLOWED = 1 };
// whether a computation is a move of the game (it clears and sums the counters, charges the book
// tolerance, records solved sides and iteration scores) or a look ahead (an analysis, a solve's book
// check);
enum GameUpdate : int { LOOK_AHEAD = 0, GAME_MOVE = 1 };
// whether the opening book and the opening tree are consulted;
enum BookUse : int { NO_BOOK = 0, USE_BOOK = 1 };
// whether an assessment's value came from the opening book;
enum BookBased : int { NOT_FROM_BOOK = 0, FROM_BOOK = 1 };
// and a switch turned off or on by its setter (SetTimeChecks, SetBudgetChecks, SetNoiseEnabled, ...).
enum Switch : int { SWITCH_OFF = 0, SWITCH_ON = 1 };

constexpr int PV_SIZE = 64;
// A completed line: every real move fills a square (at most 60) and at most one pass precedes each.
constexpr int COMPLETED_PV_SIZE = 2 * PV_SIZE;

extern const int SQUARE_ORDER[60];
// What the searches share: which plies' move-order lists were prepared since the last reset, the ordering
// scores by ply and square, the principal-variation table with the completed line, the published
// assessment and whether it is turned to the other side, and the hint move of a look-ahead analysis. One
// object, `search_state`; every member starts at its default initialiser, and the engine set-up and every
// new game build it afresh with the move order (InitMoveOrder). The searches rewrite the rest as they go.
struct SearchSupport {
    int order_prepared[61] = {};
    int move_scores[61][100] = {};
    // Row k holds, from position k on, the best line found from ply k of the current search.
    int pv[PV_SIZE][PV_SIZE] = {};
    int pv_length[PV_SIZE] = {};
    // Row 0 with every pass made explicit (PASS_MOVE), for the text output.
    int completed_pv[COMPLETED_PV_SIZE] = {};
    int completed_pv_length = 0;
    Assessment current_assessment = {};
    int assessment_negate = 0;
    int hint_move = 0; // 0 when none
};

extern SearchSupport search_state;

// Move order.
void ResetMoveOrder();
void InitMoveOrder();
void PrepareMoveOrder(int ply);
void PromoteMove(int position);
void CompactMoveOrder(int ply);
void SortMovesByScore(int count);
int SelectBestMove(int index, int count);
int MoveToFront(int move, int count);

// Principal variation.
void GetPv(int* moves, int* count);
void SetPv(const int* moves, int count);
void ClearPv();
// Row ply := move followed by the line of row ply + 1 (a node that found a new best move).
void AdoptChildLine(int ply, int move);
void FillPvToEnd(int side);
void ExtendPvFromTable(int side, int reverse, int flag_mask, int max_selectivity);

// Assessments.
int TerminalScore(int side);
// TerminalScore of a finished game in which the side to move has own discs and the other side opp.
int TerminalScoreOf(int own, int opp);
Assessment* MakeAssessment(Assessment* out, int category, int outcome, int score, double certainty,
                           int depth_reached, int book_based);
void SetCurrentAssessment(const Assessment* assessment);
void GetCurrentAssessment(Assessment* out);
void SetAssessmentNegate(int flag);
double AssessmentValue(int category, int outcome, int score, double certainty);

// Hint move.
void SetHintMove(int move);
void ClearHintMove();
int GetHintMove();
