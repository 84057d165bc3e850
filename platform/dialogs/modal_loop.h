// Inside the layer: what menus, dialogs and the file chooser share. Each is a full-screen window of an
// internal class that runs its own message loop while it is up. Not for the programs.
#pragma once

#include <functional>

#include "platform/dialogs/interface_host.h"
#include "platform/graphics/gdi.h"
#include "platform/system/window_manager.h"

namespace layer {

// A shown, full-screen window of the internal class (registered on first use), owned by the owner (or the
// window in front when there is none); its WM_CREATE carries state in lpCreateParams.
HWND CreateModalWindow(const wchar_t* class_name, WNDPROC procedure, HWND owner, void* state);
// The state a modal window was created with.
void* ModalStateOf(HWND window);

// Runs the window's messages (only its own) until *done is set or the window is gone. Headless, an idle
// loop asks the script (with describe's picture of the surface) for input; false when none came, and the
// caller then closes the surface as cancelled.
bool RunModalLoop(HWND window, const bool* done, const std::function<ModalSurface()>& describe);

// Destroys the window (what it covered is painted again) and forgets its state.
void DestroyModalWindow(HWND window);

// The stylus position a mouse message carries (signed client coordinates).
POINT PointOf(LPARAM lparam);
// Drawing through the window's context (GetDC), and answering WM_PAINT (BeginPaint, which also takes the
// update area away).
void DrawOnWindow(HWND window, const std::function<void(HDC)>& draw);
void PaintWindow(HWND window, const std::function<void(HDC)>& draw);
// A full-screen surface: the caption bar with the title (ending before title_right) over a white body.
constexpr int CAPTION_HEIGHT = 26;
void DrawCaptionedSurface(HDC dc, const wchar_t* title, int title_right);

// Whether a control of a modal surface shows a check mark.
enum class ControlMark { PLAIN, CHECKED };
// The text in UTF-8 and a control for it.
ModalControl ControlOf(const std::wstring& text, const RECT& rect, int id, ControlMark mark);

} // namespace layer
