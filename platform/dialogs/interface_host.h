// Host controls of the layer's modal surfaces (menus, dialogs, the file chooser): what a surface shows, and
// the script that plays its user in headless runs.
//
// A modal surface runs its own message loop. Headless, whenever that loop has nothing left to do it calls
// the script with a description of the surface; the script answers by injecting input (PlatformTapControl,
// PlatformInjectText, PlatformInjectKey). When the script injects nothing (or there is none), the surface
// closes as cancelled, so a test can never hang on a surface it did not expect.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/system/handheld_types.h"

enum ModalKind { MODAL_MENU = 0, MODAL_DIALOG = 1, MODAL_FILE_CHOOSER = 2 };

// Something on a surface (or the menu bar) a user can read or tap, in screen coordinates.
struct ModalControl {
    std::string text;
    RECT rect;
    int id;       // command or control id; 0 when it has none
    bool checked; // a menu item's check mark, or the chooser's selected file
};

struct ModalSurface {
    ModalKind kind;
    std::string title;
    std::vector<ModalControl> controls;
    std::string field; // the file chooser's name field
};

using ModalScript = std::function<void(const ModalSurface&)>;
void PlatformSetModalScript(ModalScript script);
// Taps (down and up) the middle of the first control with this text; false when there is none.
bool PlatformTapControl(const ModalSurface& surface, const std::string& text);

namespace layer {
// The headless script of modal surfaces (PlatformSetModalScript), or an empty one.
ModalScript CurrentModalScript();
// No script (PlatformShutdown).
void ResetModalScript();
} // namespace layer
