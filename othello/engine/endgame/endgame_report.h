// What the endgame driver writes while it works: the status line of a phase's result (its assessment,
// node count, line, time and speed), and the root's progress line (the window, then each move with its
// value against the window). The texts never reach the player in this program (see text.h).
#pragma once

#include "othello/engine/core/hash.h"
#include "othello/engine/search/search.h"

// The status line of a result: the assessment brief, the nodes, the hint move, the principal variation
// extended from the table by the entries that pv_flags admits and selectivity allows, and the time.
void ReportEndgameStatus(int empties, int side, int selectivity, int pv_flags, const Assessment* assessment);

// The root's progress line: a new root search's window (which empties the line), the window at the head
// of the line, a move, its value ("<v+1", ">v-1" or "=v" against the window it was searched with), and a
// table entry that settled the root.
void StartRootProgress(int alpha, int beta);
void AppendRootWindow();
void AppendRootMove(int move);
void AppendRootValue(int value, int alpha, int beta);
void AppendTableAnswer(const TableEntry& entry);
// The end of a root move's text: its value when it improved the root, a blank, and the line flushed when
// a move after the first took the lead.
void EndRootMove(int value, bool improved, int k, int alpha, int beta);
