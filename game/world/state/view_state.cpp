// The view's one object, and the one way the player message is written: formatted into the message line and
// cut at its size, so that no caller can write past it.
#include "game/world/state/view_state.h"

#include <cstdarg>
#include <cstdio>

ViewState view;

void SetMessage(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(view.message_text, sizeof view.message_text, format, args);
    va_end(args);
}
