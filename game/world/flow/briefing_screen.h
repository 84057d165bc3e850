// The briefing shown before each mission: the mission's name and briefing text, read from its "data.txt"
// by a reader of its own, over the picture that the briefing script saved, until the player taps the
// bottom of the screen. The reader sets flow.mission_name and flow.mission_briefing, the two texts that the
// loader of a saved game also sets and that the in-game briefing page shows while the mission runs. The
// reader keeps its texts in storage of its own until it reads them again, so a file that lacks one keeps the
// previous text valid whatever file is loaded next.
#pragma once

#include <cstdint>

#include "platform/handheld.h"

class Image;

constexpr int BRIEFING_PATH_LIMIT = 100; // "<folder>\data.txt" at most this many characters
constexpr int BRIEFING_TAP_Y = 290;      // a tap this low or lower ends the briefing

void CreateBriefingImage();
// One tick of the briefing: the backdrop, the texts (read on the first tick) and present.
void DrawBriefing(const char* folder);
// Reads the name and briefing of "<folder>\data.txt" into flow.mission_name and flow.mission_briefing (a text
// the file lacks stays as it was). False (texts untouched) when the path is too long.
bool ParseBriefing(const char* folder);
void BriefingPenUp(HWND window, WPARAM w_param, LPARAM l_param);
