// The briefing shown before each mission: the mission's name and briefing text, read from its "data.txt"
// by a reader of its own, over the picture that the briefing script saved, until the player taps the
// bottom of the screen. The texts are copied into fixed buffers (cut to fit), so they stay valid whatever
// file is loaded next; the in-game briefing page shows the same two texts while the mission runs.
#pragma once

#include <cstdint>

#include "handheld.h"

constexpr int BRIEFING_NAME_SIZE = 128;
constexpr int BRIEFING_TEXT_SIZE = 2048;
constexpr int BRIEFING_PATH_LIMIT = 100; // "<folder>\data.txt" at most this many characters
constexpr int BRIEFING_TAP_Y = 290;      // a tap this low or lower ends the briefing

extern uint8_t briefing_loaded;
extern uint8_t briefing_loading;
// The name and briefing of the last mission file read (a file without them keeps the previous ones).
extern char briefing_name[BRIEFING_NAME_SIZE];
extern char briefing_text[BRIEFING_TEXT_SIZE];

// The backdrop is saved_screen itself (drawn by DrawSavedScreen): nothing to create; kept for start-up.
void CreateBriefingImage();
// One tick of the briefing: the backdrop, the texts (read on the first tick) and present.
void DrawBriefing(const char* folder);
// Reads the name and briefing of "<folder>\data.txt". False (texts untouched) when the path is too long.
bool ParseBriefing(const char* folder);
void BriefingPenUp(HWND window, WPARAM w_param, LPARAM l_param);
