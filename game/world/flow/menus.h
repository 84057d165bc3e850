// The title menu, the in-game menu and the message dialog: drawn once per timer tick over the picture the
// preceding script saved, and answering the stylus. Buttons sit in a column of 21-pixel rows, options in
// 12-pixel rows, save slots in a grid of two columns and three rows. menu_x and menu_y are set by whichever
// screen was drawn last, so a tap is always tested against what the player sees.
#pragma once

#include <cstdint>

#include "game/world/state/mission_state.h"
#include "platform/handheld.h"

constexpr int DIALOG_TEXT_SIZE = 304;
constexpr int GAMMA_LABEL_SIZE = 16;
constexpr int BUTTON_ROW_HEIGHT = 21;
constexpr int OPTION_ROW_HEIGHT = 12;
constexpr int MENU_HIT_WIDTH = 104; // a tap up to this far right of menu_x hits the column
constexpr int OK_ROW = 9;           // the OK button of the options and slot pages
constexpr uint16_t MENU_LABEL_COLOR = 0x1D3B;
constexpr uint16_t MENU_HEADING_COLOR = 0xFFFF;

// What the menus hold for the run: the place of the column the screen drawn last put up (a tap is tested
// against it), the row held down, whether the slot grid is drawn, the gamma row's label, the message dialog's
// text and the folder a restart queues. One object, `menus`, constant-initialised with what a new process
// has; it outlives every mission (a restart's queue entries point at its folder through the mission reset),
// and the run's start builds it afresh with the flow.
struct MenuState {
    int menu_x = 120, menu_y = 114; // the menus' place until one is drawn
    int pressed_row = 0;
    uint8_t slots_drawn = 0;
    char gamma_label[GAMMA_LABEL_SIZE] = "gamma: off";
    // The message dialog's text, set by the flow from a QUEUE_MESSAGE entry.
    char dialog_text[DIALOG_TEXT_SIZE] = "";
    // The folder a restart queues: the queue entries point here, not at mission_folder, which the flow
    // rewrites.
    char restart_folder[MISSION_FOLDER_SIZE] = "";
};

extern MenuState menus;

// Loads every menu picture (shared, once) and picks the gamma label from the settings.
void LoadMenuImages();
void DrawTitleMenu();
void DrawIngameMenu();
void DrawMessageDialog();
void MenuPenDown(HWND window, WPARAM w_param, LPARAM l_param);
void MenuPenMove(HWND window, WPARAM w_param, LPARAM l_param);
void MenuTap(HWND window, WPARAM w_param, LPARAM l_param);

// Hit grids, in the current menu_x, menu_y: button row 1.. (0 none), option row, slot 1-6 (0 none).
int ButtonRowAt(int x, int y);
int OptionRowAt(int x, int y);
int SlotFromTap(int x, int y);
// The options page's gamma step: off, low, high, off; sets the gamma, the label and the blitter.
void CycleGamma();
