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

// AssessmentText's two forms; FlushStatusLine's rule (write only what was appended since the last flush,
// or the line in any case); the parts of PrintBoard's panel.
enum class TextForm { FULL_TEXT, BRIEF_TEXT };
enum class FlushRule { FLUSH_IF_NEW, FLUSH_ALWAYS };
enum class PanelPart { PART_HIDDEN, PART_SHOWN };

// The texts' state. One object, `texts`, which lives with the process: print_progress (while set the
// move computation and the searches write status and progress text; 0 in this program), the status and
// progress lines with their lengths since the last flush, the last flushed status line, the flush timing
// (ResetTimedOutput starts it for every computation), and the trace's side panel (names, clocks,
// evaluations, the record's length), which only its setters change.
struct TextState {
    int print_progress = 0;
    char status_line[LINE_SIZE] = {};
    int status_length = 0;
    int status_pending = 0;
    char progress_line[LINE_SIZE] = {};
    int progress_length = 0;
    int progress_pending = 0;
    char last_status_line[LINE_SIZE] = {};
    double last_flush_time = 0.0;
    double flush_interval = 1.0;
    double previous_flush_interval = 0.0;
    char* black_name = nullptr; // heap copies (SetPlayerNames), null when none
    char* white_name = nullptr;
    int black_clock = 0; // seconds
    int white_clock = 0;
    double black_evaluation = 0.0;
    double white_evaluation = 0.0;
    int game_record_length = 0;
};

extern TextState texts;

// The game record the trace shows: each side's moves (a square, or -1 for none). One object,
// `game_record`; every new game fills both columns with -1 (the interface's NewGame), and the game-state
// reset makes Black's first entry -1 when White moves first.
struct GameRecordColumns {
    int game_record_black[GAME_RECORD_SIZE] = {};
    int game_record_white[GAME_RECORD_SIZE] = {};
};

extern GameRecordColumns game_record;

// Status and progress lines.
int StatusPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void ClearStatusLine();
void FlushStatusLine(FILE* file, FlushRule force);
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
char* AssessmentText(Assessment assessment, TextForm form);

// The two-character text of a move ("c4"; "--" for a pass or anything that is not a playing square).
void MoveText(int move, char out[3]);

// Trace output.
void PrintMove(FILE* file, int move);
void PrintPV(FILE* file);
void PrintBoard(FILE* file, const int* board, int side_to_move, PanelPart show_record, PanelPart show_clocks,
                PanelPart show_evaluations);
void SetPlayerNames(const char* black, const char* white);
void SetClocks(int black_seconds, int white_seconds);
void SetEvaluations(double black, double white);
void SetGameRecordLength(int length);
