// Host controls of the layer's painting, menus and dialogs: which resources the program carries, the screen
// the GDI paints (for golden hashes and pictures), the menu bar's buttons, and the script that plays the
// user of a modal surface (menu, dialog, file chooser) in headless runs.
//
// A modal surface runs its own message loop. Headless, whenever that loop has nothing left to do it calls
// the script with a description of the surface; the script answers by injecting input (PlatformTapControl,
// PlatformInjectText, PlatformInjectKey). When the script injects nothing (or there is none), the surface
// closes as cancelled, so a test can never hang on a surface it did not expect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/handheld_types.h"

struct ResourceTable;

// The program's resource table; null removes it.
void PlatformUseResources(const ResourceTable* table);

// The 240x320 RGB565 screen of the GDI, rows packed.
std::vector<uint16_t> PlatformScreenPixels();
// FNV-1a (64 bits) over the screen's pixels, each as two bytes, low byte first.
uint64_t PlatformScreenHash();
// Writes the screen as a binary PPM picture; false when the file cannot be written.
bool PlatformWriteScreenPicture(const std::string& host_path);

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
// The buttons of a menu bar made by SHCreateMenuBar.
std::vector<ModalControl> PlatformMenuBarButtons(HWND menu_bar);
