// Message boxes as the handheld shows them: a small window over the program's screen, centred on it,
// drawn by the layer itself into a copy of what the screen shows (so every backend shows the same box, and
// the screen under it comes back as it was). Its caption bar, wrapped text and buttons use the layer's bitmap
// font; the buttons follow the box's type, the first one the default. MessageBoxW never runs the caller's
// message loop, so timer-driven code is not re-entered by a box. The composition (namespace layer) is for
// the backends, which show the picture and take the answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/backend.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// For the host (platform.h): the message boxes shown so far (every backend records them); the headless
// answers are in backend.h.
std::vector<MessageBoxRecord> PlatformMessageBoxes();
// The screen as the last box showed it (the box over what the screen showed then); empty before any box.
std::vector<uint16_t> PlatformMessageBoxPicture();
void PlatformClearMessageBoxes();

namespace layer {

struct BoxButton {
    RECT rect; // screen coordinates, right and bottom exclusive
    int answer;
    std::string label;
};

struct BoxPicture {
    std::vector<uint16_t> pixels; // the 240x320 screen with the box over it, rows packed
    RECT box;                     // where the box lies on the screen
    std::vector<BoxButton> buttons;
    int default_answer; // Return, the start key
    int closed_answer;  // Escape, the window's close button
};

// What the screen shows now: the backend's last frame, else the display's memory once a frame was shown
// through it, else the GDI's screen.
std::vector<uint16_t> ShownScreen();
// The box over the screen's picture (240x320; another size is taken as black).
BoxPicture ComposeMessageBox(const MessageBoxRecord& box, const std::vector<uint16_t>& screen);
// The answer of the button under the screen point, 0 for none.
int BoxAnswerAt(const BoxPicture& picture, int x, int y);
// No boxes recorded, no last picture (PlatformShutdown).
void ResetMessageBoxes();

} // namespace layer
