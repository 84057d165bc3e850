// The engine's own texts: a status line and a progress line built while a search runs and flushed at
// growing intervals, the text of an Assessment, and for a trace file a picture of the board with a side
// panel and the principal variation. Every text is formatted into a fixed buffer and cut, never written
// past it. The console (stdout) is never written to: the handheld has none, and its front end formats its
// own texts from the evaluation records.
#pragma once

#include <cstdio>

#include "othello/engine/search/search.h"

constexpr int LINE_SIZE = 256;
constexpr int ASSESSMENT_TEXT_SIZE = 32;
constexpr int GAME_RECORD_SIZE = 60;

extern int print_progress;

extern char status_line[LINE_SIZE];
extern int status_length;
extern int status_pending;
extern char progress_line[LINE_SIZE];
extern int progress_length;
extern int progress_pending;
extern char last_status_line[LINE_SIZE];
extern double last_flush_time;
extern double flush_interval;
extern double previous_flush_interval;

extern char* black_name;
extern char* white_name;
extern int black_clock;
extern int white_clock;
extern double black_evaluation;
extern double white_evaluation;
extern int game_record_black[GAME_RECORD_SIZE];
extern int game_record_white[GAME_RECORD_SIZE];
extern int game_record_length;

// Status and progress lines.
int StatusPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void ClearStatusLine();
void FlushStatusLine(FILE* file, int force);
const char* LastStatusLine();
int ProgressPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void ClearProgressLine();
void FlushProgressLine(FILE* file);
void ResetTimedOutput();
void FlushTimedOutput();

// Status-line helpers.
void AppendTimeText(double seconds);
void AppendNodeCountText(double count);
void AppendPvText(const int* moves, int count);

// A new ASSESSMENT_TEXT_SIZE-byte text from CheckedAlloc; the caller frees it.
char* AssessmentText(Assessment assessment, int brief);

// The two-character text of a move ("c4"; "--" for a pass or anything that is not a playing square).
void MoveText(int move, char out[3]);

// Trace output.
void PrintMove(FILE* file, int move);
void PrintPV(FILE* file);
void PrintBoard(FILE* file, const int* board, int side_to_move, int show_record, int show_clocks,
                int show_evaluations);
void SetPlayerNames(const char* black, const char* white);
void SetClocks(int black_seconds, int white_seconds);
void SetEvaluations(double black, double white);
void SetGameRecordLength(int length);
