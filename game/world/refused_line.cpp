// One format for every refused line, bounded to its buffer.
#include "game/world/refused_line.h"

#include <cstdio>

#include "game/runtime/helpers.h"
#include "platform/handheld.h"

char last_refusal[REFUSAL_TEXT_SIZE] = "";

void ReportRefusedLine(const char* file, int line, const char* reason) {
    // A null file or reason prints as empty text; the %.150s and %.80s precisions cap each part,
    // and snprintf cuts the whole line to the buffer.
    std::snprintf(last_refusal, sizeof last_refusal, "%.150s(%d): %.80s", file ? file : "", line,
                  reason ? reason : "");
    // The two extra bytes leave room for the newline after a refusal that fills its buffer.
    char text[REFUSAL_TEXT_SIZE + 2];
    std::snprintf(text, sizeof text, "%s\n", last_refusal);
    wchar_t* wide = ToWide(text);
    if (wide) OutputDebugStringW(wide);
    delete[] wide;
}

void ClearRefusal() {
    last_refusal[0] = '\0';
}
