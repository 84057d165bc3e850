// The game's text readers (scripts, campaign lists, briefings) refuse what they cannot play with the file's
// name and the line of the offending token, so a bad data file is found at once instead of showing up as a
// wrong picture later. The text goes to the debugger output and stays in last_refusal until the next one.
#pragma once

constexpr int REFUSAL_TEXT_SIZE = 256;

extern char last_refusal[REFUSAL_TEXT_SIZE];

// "<file>(<line>): <reason>" on the debugger output and in last_refusal, cut to fit.
void ReportRefusedLine(const char* file, int line, const char* reason);
// Empties last_refusal (tests, and readers before a new file).
void ClearRefusal();
