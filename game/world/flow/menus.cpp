// Menus: one drawing routine per screen (title, in-game, dialog) with the shared options page and slot
// grid, and one tap handler that acts on the page drawn last. The button tables give each page's rows.
#include "game/world/flow/menus.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/runtime/image.h"
#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/runtime/sound.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/mission_file.h"
#include "game/world/save/save_slot_calls.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"

// Every draw and tap routine below reads and writes this one object; each Draw routine sets menu_x
// and menu_y before drawing, and the hit tests that follow use those values.
MenuState menus;

namespace {

// Indexes BUTTON_NAMES and both image arrays. NO_BUTTON marks a row without a button and is never
// used as an index, because DrawButtons and the tap switches skip it.
enum Button {
    BUTTON_RESUME,
    BUTTON_NEW,
    BUTTON_LOAD,
    BUTTON_SAVE,
    BUTTON_OPTIONS,
    BUTTON_CREDITS,
    BUTTON_QUIT,
    BUTTON_QUITMAIN,
    BUTTON_HIBERNATE,
    BUTTON_RESTART,
    BUTTON_COUNT,
    NO_BUTTON = -1,
};

// Each name is built into two file names by LoadMenuImages, e.g. "options" gives
// \main\menu\button.options.bbp and button.options.active.bbp, so the order must follow the Button
// enum.
const char* const BUTTON_NAMES[BUTTON_COUNT] = {"resume",  "new",  "load",     "save",      "options",
                                                "credits", "quit", "quitmain", "hibernate", "restart"};

// The button of each row 1-9 on the two menus' first pages.
const int TITLE_ROWS[10] = {NO_BUTTON,      BUTTON_NEW,  BUTTON_LOAD, BUTTON_OPTIONS, NO_BUTTON,
                            BUTTON_CREDITS, BUTTON_QUIT, NO_BUTTON,   NO_BUTTON,      NO_BUTTON};
// Index 0 is never drawn, since rows start at 1, and holds NO_BUTTON so a row 0 from ButtonRowAt
// does nothing. Row 9 is quit-to-main here, while on the options and slot pages the same row is
// OK.
const int INGAME_ROWS[10] = {NO_BUTTON,        BUTTON_RESUME,  NO_BUTTON, BUTTON_SAVE,
                             BUTTON_LOAD,      BUTTON_OPTIONS, NO_BUTTON, BUTTON_RESTART,
                             BUTTON_HIBERNATE, BUTTON_QUITMAIN};

const char VERSION_TEXT[] = "VER 1.092";
// Indexed by gammalevel 0-2; CycleGamma and LoadMenuImages copy one into menus.gamma_label, which
// option row 4 shows.
const char* const GAMMA_LABELS[3] = {"gamma: off", "gamma: low", "gamma: high"};

// The menus' pictures, loaded once by LoadMenuImages and kept for the run (as the other loaded pictures are).
Image button_images[BUTTON_COUNT];
Image button_active_images[BUTTON_COUNT];
Image checkbox_image, checkbox_checked_image, ok_image, ok_active_image, slot_frame_image, dialog_image;
// The single picture that every slot's thumbnail is read into in turn; LoadMenuImages gives it its
// own pixel buffer.
Image thumbnail_image;

// An option row's label and the byte it toggles (null for the gamma row, headings and gaps).
struct OptionRow {
    const char* label;
    uint8_t* value;
};

// Rows 0, 6 and 10 carry the headings DrawOptions writes, and rows 5 and 9 are gaps, so these give
// null and are neither drawn nor toggled. Row 4 shows a tick while gammaadjust is set, but
// OptionsTap sends its taps to CycleGamma instead.
OptionRow OptionAt(int row) {
    switch (row) {
    case 1:
        return {"explosions", &run.settings.explosions};
    case 2:
        return {"smoke", &run.settings.smoke};
    case 3:
        return {"trajectories", &run.settings.trajectories};
    case 4:
        return {menus.gamma_label, &run.settings.gammaadjust};
    case 7:
        return {"effects", &run.settings.effects};
    case 8:
        return {"music", &run.settings.music};
    case 11:
        return {"use singletap", &run.settings.singletap};
    case 12:
        return {"show intro", &run.settings.showintro};
    default:
        return {nullptr, nullptr};
    }
}

// The cast through int16_t makes a low word of 0x8000 or more negative, e.g. 0xFFF6 gives -10,
// which the hit tests reject as left of or above the column.
int TapX(LPARAM l_param) {
    return static_cast<int16_t>(LOWORD(l_param));
}
int TapY(LPARAM l_param) {
    return static_cast<int16_t>(HIWORD(l_param));
}

// Position is kept in the image itself, so it is set before each draw; the same OK, frame and
// thumbnail images are drawn at several places.
void DrawAt(Image& image, int x, int y) {
    image.SetPosition(x, y);
    image.Draw();
}

// Row 9 of the button column, e.g. menu_y 114 puts it at y 282; it shows the active image while
// the pen is held on that row.
void DrawOkButton() {
    DrawAt(menus.pressed_row == OK_ROW ? ok_active_image : ok_image, menus.menu_x,
           menus.menu_y + BUTTON_ROW_HEIGHT * (OK_ROW - 1));
}

// Clearing slots_drawn makes the next visit to a slot page draw its grid again. The whole column
// is redrawn over the saved picture each tick, so the highlight follows pressed_row.
void DrawButtons(const int rows[10]) {
    menus.slots_drawn = 0;
    DrawSavedScreen();
    for (int row = 1; row <= 9; ++row) {
        const int b = rows[row];
        if (b == NO_BUTTON) continue;
        DrawAt(row == menus.pressed_row ? button_active_images[b] : button_images[b], menus.menu_x,
               menus.menu_y + BUTTON_ROW_HEIGHT * (row - 1));
    }
}

// Options sit in 12-pixel rows counted from menu_y, e.g. row 1 at menu_y 114 is drawn at y 126.
void DrawOptions() {
    Screen& s = *main_screen;
    DrawSavedScreen();
    s.DrawText("graphics", menus.menu_x + 10, menus.menu_y, MENU_HEADING_COLOR);
    s.DrawText("sounds", menus.menu_x + 10, menus.menu_y + OPTION_ROW_HEIGHT * 6, MENU_HEADING_COLOR);
    s.DrawText("miscellaneous", menus.menu_x + 10, menus.menu_y + OPTION_ROW_HEIGHT * 10, MENU_HEADING_COLOR);
    for (int row = 1; row <= 12; ++row) {
        const OptionRow o = OptionAt(row);
        if (!o.label) continue;
        const int y = menus.menu_y + OPTION_ROW_HEIGHT * row;
        DrawAt(checkbox_image, menus.menu_x + 10, y);
        if (*o.value) DrawAt(checkbox_checked_image, menus.menu_x + 10, y); // the tick over the box
        s.DrawText(o.label, menus.menu_x + 24, y + 3, MENU_LABEL_COLOR);
    }
    DrawOkButton();
}

// The grid, with one thumbnail read per slot, is drawn only on the first tick after slots_drawn is
// cleared; later ticks redraw just the OK button over it.
void DrawSlots() {
    if (!menus.slots_drawn) {
        menus.slots_drawn = 1;
        DrawSavedScreen();
        for (int slot = 1; slot <= MENU_SLOTS; ++slot) {
            // Two columns of 56 pixels and rows of 52, e.g. slot 4 gives c 1, s 1 and so sits at
            // menu_x + 56, menu_y + 52.
            const int c = (slot - 1) % 2, s = (slot - 1) / 2;
            const int x = menus.menu_x + 56 * c, y = menus.menu_y + 52 * s;
            DrawAt(slot_frame_image, x, y);
            SlotReadThumbnail(slot, thumbnail_image.GetPixels());
            DrawAt(thumbnail_image, x + 3, y + 3);
            // Every slot but the last gets its number; "auto" is written under the grid instead.
            if (slot < MENU_SLOTS) main_screen->DrawNumber(slot, x + 39, y + 41, MENU_LABEL_COLOR);
        }
        main_screen->DrawText("auto", menus.menu_x + 80, menus.menu_y + 145, MENU_LABEL_COLOR);
    }
    DrawOkButton();
}

// Clears the held action and scroll keys, and sets the start tick so that now minus start equals
// paused_elapsed, e.g. 5000 at tick 90000 gives 85000; the time spent in the menu is not counted.
void Resume() {
    flow.game_state = STATE_PLAYING;
    view.action_key_held = 0;
    view.scroll_up_key = view.scroll_down_key = view.scroll_left_key = view.scroll_right_key = 0;
    mission.mission_start_tick = GetTickCount() - mission.paused_elapsed;
}

// OK saves the settings and goes back to the button page; row 4 is handled before OptionAt so
// gamma cycles rather than toggling gammaadjust directly.
void OptionsTap(int x, int y) {
    if (ButtonRowAt(x, y) == OK_ROW) {
        flow.menu_page = MENU_BUTTONS;
        SaveSettings();
        return;
    }
    const int row = OptionRowAt(x, y);
    if (row == 4) {
        CycleGamma();
        return;
    }
    const OptionRow o = OptionAt(row);
    if (!o.value) return;
    *o.value = *o.value ? 0 : 1;
    // Turning music on or off takes effect at once.
    if (o.value == &run.settings.music) {
        if (run.settings.music)
            PlayMusic();
        else
            StopMusic();
    }
}

// The slot page in use decides whether a tap loads or saves. A failed load keeps the page open; a
// successful load or save returns to play with a message.
void SlotsTap(int x, int y) {
    if (ButtonRowAt(x, y) == OK_ROW) {
        flow.menu_page = MENU_BUTTONS;
        return;
    }
    const int slot = SlotFromTap(x, y);
    if (!slot) return;
    if (flow.menu_page == MENU_LOAD_SLOTS) {
        if (!SlotReadSave(slot)) return;
        flow.menu_page = MENU_BUTTONS;
        SetMessage("savegame #%d loaded", slot);
        flow.game_state = STATE_PLAYING;
        return;
    }
    // Cleared before the write, so the grid is drawn again, with fresh thumbnails, even when the
    // write fails.
    menus.slots_drawn = 0;
    if (!SlotWriteSave(slot, flow.mission_folder)) return;
    SetMessage("game saved in slot %d", slot);
    flow.game_state = STATE_PLAYING;
    flow.menu_page = MENU_BUTTONS;
}

void TitleTap(int x, int y) {
    const int row = ButtonRowAt(x, y);
    // ButtonRowAt has no upper limit, so a tap far below gives a row past 9; this bound keeps the
    // table index in range.
    switch (row >= 0 && row <= 9 ? TITLE_ROWS[row] : NO_BUTTON) {
    case BUTTON_NEW:
        QueueClear(flow.script_queue);
        // A new game empties the queue, puts episode "0" in it and hands control to the flow
        // through STATE_NEXT.
        QueuePush(flow.script_queue, QUEUE_EPISODE, "0", QueueEnd::BACK);
        flow.game_state = STATE_NEXT;
        break;
    case BUTTON_LOAD:
        flow.menu_page = MENU_LOAD_SLOTS;
        break;
    case BUTTON_OPTIONS:
        flow.menu_page = MENU_OPTIONS;
        break;
    case BUTTON_CREDITS:
        // Plays the menu-out script, the credits and the menu-in script, then shows the menu
        // again.
        QueueClear(flow.script_queue);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, MAIN_MENU_OUT_SCRIPT, QueueEnd::BACK);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, CREDITS_SCRIPT, QueueEnd::BACK);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
        QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
        flow.game_state = STATE_NEXT;
        break;
    case BUTTON_QUIT:
        // Clears hibernate and saves the settings before only the menu-out script is queued.
        run.settings.hibernate = 0;
        SaveSettings();
        QueueClear(flow.script_queue);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, MAIN_MENU_OUT_SCRIPT, QueueEnd::BACK);
        flow.game_state = STATE_NEXT;
        break;
    default:
        break;
    }
}

void IngameTap(int x, int y) {
    const int row = ButtonRowAt(x, y);
    switch (row >= 0 && row <= 9 ? INGAME_ROWS[row] : NO_BUTTON) {
    case BUTTON_RESUME:
        Resume();
        break;
    case BUTTON_SAVE:
        flow.menu_page = MENU_SAVE_SLOTS;
        break;
    case BUTTON_LOAD:
        flow.menu_page = MENU_LOAD_SLOTS;
        break;
    case BUTTON_OPTIONS:
        flow.menu_page = MENU_OPTIONS;
        break;
    case BUTTON_RESTART:
        // Pushed at the front in reverse order, so the entries run as briefing-in script,
        // briefing, then mission, ahead of whatever was queued.
        std::snprintf(menus.restart_folder, sizeof menus.restart_folder, "%s", flow.mission_folder);
        QueuePush(flow.script_queue, QUEUE_MISSION, menus.restart_folder, QueueEnd::FRONT);
        QueuePush(flow.script_queue, QUEUE_BRIEFING, menus.restart_folder, QueueEnd::FRONT);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, BRIEFING_IN_SCRIPT, QueueEnd::FRONT);
        flow.game_state = STATE_NEXT;
        break;
    case BUTTON_HIBERNATE:
        // Quits only after the hibernation slot is written and the flag saved; a failed write
        // shows the message and returns to play.
        if (SlotWriteSave(HIBERNATION_SLOT, flow.mission_folder)) {
            run.settings.hibernate = 1;
            SaveSettings();
            QuitGame(0);
        }
        SetMessage("hibernation failed");
        flow.game_state = STATE_PLAYING;
        flow.menu_page = MENU_BUTTONS;
        break;
    case BUTTON_QUITMAIN:
        QueueClear(flow.script_queue);
        QueuePush(flow.script_queue, QUEUE_SCRIPT, MAIN_MENU_IN_SCRIPT, QueueEnd::BACK);
        QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
        flow.menu_page = MENU_BUTTONS;
        flow.game_state = STATE_NEXT;
        break;
    default:
        break;
    }
}

void LoadButton(Image& image, const char* name) {
    image.Load(name, ImageCopy::SHARED);
}

} // namespace

// The column spans menu_x to menu_x + 104. Example: menu_y 114 and y 150 give 36 / 21 + 1 = row 2;
// 0 means off the column.
int ButtonRowAt(int x, int y) {
    const int dx = x - menus.menu_x;
    if (dx < 0 || dx > MENU_HIT_WIDTH || y < menus.menu_y) return 0;
    return (y - menus.menu_y) / BUTTON_ROW_HEIGHT + 1;
}

// Counts from 0 at menu_y, where the heading sits, so y 150 with menu_y 114 gives 36 / 12 = row 3,
// trajectories.
int OptionRowAt(int x, int y) {
    const int dx = x - menus.menu_x;
    if (dx < 0 || dx > MENU_HIT_WIDTH || y < menus.menu_y) return 0;
    return (y - menus.menu_y) / OPTION_ROW_HEIGHT;
}

// Cells are 56 by 52; x menu_x + 60 and y menu_y + 110 give c 1, s 2 and so slot 2*2 + 1 + 1 = 6.
// Outside the grid gives 0.
int SlotFromTap(int x, int y) {
    if (x < menus.menu_x || y < menus.menu_y) return 0;
    const int c = (x - menus.menu_x) / 56, s = (y - menus.menu_y) / 52;
    if (c > 1 || s > 2) return 0;
    return 2 * s + c + 1;
}

void CycleGamma() {
    // A level the cycle does not know (only a changed registry value gives one) steps like "off", so the
    // option can always be changed.
    static const double values[3] = {1.0, 0.75, 0.5};
    // Steps 0 to 1, 1 to 2 and 2 to (3 % 3) = 0; any level above 2 goes to 1.
    const int level = run.settings.gammalevel <= 2 ? (run.settings.gammalevel + 1) % 3 : 1;
    run.settings.gammalevel = static_cast<uint8_t>(level);
    std::snprintf(menus.gamma_label, sizeof menus.gamma_label, "%s", GAMMA_LABELS[level]);
    // gammaadjust mirrors whether the level is on, which is what the tick on row 4 shows.
    run.settings.gammaadjust = level != 0 ? 1 : 0;
    if (!main_screen) return;
    main_screen->SetGamma(values[level]);
    // Any level other than off draws through the gamma blitter; off returns to the plain blitter
    // for the screen's mode.
    main_screen->blitter = level != 0 ? BlitAnyPitchGamma : BlitterForMode(main_screen->blit_mode);
}

void LoadMenuImages() {
    char name[64];
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        std::snprintf(name, sizeof name, "\\main\\menu\\button.%s.bbp", BUTTON_NAMES[b]);
        LoadButton(button_images[b], name);
        std::snprintf(name, sizeof name, "\\main\\menu\\button.%s.active.bbp", BUTTON_NAMES[b]);
        LoadButton(button_active_images[b], name);
    }
    LoadButton(checkbox_image, "\\main\\interface\\checkbox.bbp");
    LoadButton(checkbox_checked_image, "\\main\\interface\\checkbox.checked.bbp");
    LoadButton(ok_image, "\\main\\menu\\button.ok.bbp");
    LoadButton(ok_active_image, "\\main\\menu\\button.ok.active.bbp");
    LoadButton(slot_frame_image, "\\main\\menu\\savegameslot.bbp");
    LoadButton(dialog_image, "\\main\\menu\\dialog.bbp");
    // The one thumbnail picture, refilled for each slot.
    if (!thumbnail_image.GetPixels()) {
        // If this allocation fails, the thumbnail stays without pixels and the next call tries
        // again.
        uint16_t* pixels = new (std::nothrow) uint16_t[SLOT_THUMBNAIL_PIXELS];
        if (pixels) {
            // Filled with the colour key, and the key is turned on, so a thumbnail that is never
            // filled draws nothing over its frame.
            for (int i = 0; i < SLOT_THUMBNAIL_PIXELS; ++i) pixels[i] = COLOR_KEY;
            thumbnail_image.SetSize(SLOT_THUMBNAIL_WIDTH, SLOT_THUMBNAIL_HEIGHT);
            thumbnail_image.AttachPixels(pixels);
            thumbnail_image.SetColorKey(ColorKey::ON);
        }
    }
    // A level other than 0-2 shows as "off": the gamma it leaves is 1.0.
    std::snprintf(menus.gamma_label, sizeof menus.gamma_label, "%s",
                  GAMMA_LABELS[run.settings.gammalevel <= 2 ? run.settings.gammalevel : 0]);
}

void DrawTitleMenu() {
    if (!main_screen) return;
    menus.menu_x = 120;
    // The load page sits 14 pixels higher than the buttons and options; the title menu draws no
    // save page.
    menus.menu_y = flow.menu_page == MENU_LOAD_SLOTS ? 100 : 114;
    if (flow.menu_page == MENU_BUTTONS)
        DrawButtons(TITLE_ROWS);
    else if (flow.menu_page == MENU_OPTIONS)
        DrawOptions();
    else if (flow.menu_page == MENU_LOAD_SLOTS)
        DrawSlots();
    main_screen->DrawText(VERSION_TEXT, 180, 313, MENU_LABEL_COLOR);
    main_screen->Present();
}

void DrawIngameMenu() {
    if (!main_screen) return;
    menus.menu_x = 120;
    menus.menu_y = 35;
    if (flow.menu_page == MENU_BUTTONS) {
        DrawButtons(INGAME_ROWS);
    } else if (flow.menu_page == MENU_OPTIONS) {
        DrawOptions();
    } else if (flow.menu_page == MENU_SAVE_SLOTS || flow.menu_page == MENU_LOAD_SLOTS) {
        DrawSlots();
    } else if (flow.menu_page == MENU_BRIEFING) {
        // The running mission's texts, as its briefing or the load of its save set them.
        if (flow.mission_name) main_screen->DrawText(flow.mission_name, 60, 10, MENU_HEADING_COLOR);
        if (flow.mission_briefing) main_screen->DrawText(flow.mission_briefing, 60, 50, MENU_LABEL_COLOR);
    }
    main_screen->Present();
}

void DrawMessageDialog() {
    if (!main_screen) return;
    // Set to the OK button's own place, so ButtonRowAt row 1 is exactly that button: x 85 to 189,
    // y 147 to 167.
    menus.menu_x = 85;
    menus.menu_y = 147;
    DrawAt(dialog_image, 45, 80);
    main_screen->DrawText(menus.dialog_text, 56, 92, MENU_LABEL_COLOR);
    DrawAt(menus.pressed_row == 1 ? ok_active_image : ok_image, 85, 147);
    main_screen->Present();
}

void MenuPenDown(HWND, WPARAM, LPARAM l_param) {
    // The row under the pen is only highlighted here; nothing acts until the pen is lifted.
    menus.pressed_row = ButtonRowAt(TapX(l_param), TapY(l_param));
}

void MenuPenMove(HWND window, WPARAM w_param, LPARAM l_param) {
    // The highlight follows the pen, so sliding off a row before lifting leaves no row
    // highlighted.
    MenuPenDown(window, w_param, l_param);
}

void MenuTap(HWND, WPARAM, LPARAM l_param) {
    // Lifting the pen always clears the highlight, whatever the tap then does.
    menus.pressed_row = 0;
    const int x = TapX(l_param), y = TapY(l_param);
    // 1. The dialog has one button.
    if (flow.game_state == STATE_DIALOG) {
        if (ButtonRowAt(x, y) == 1) flow.game_state = STATE_NEXT;
        return;
    }
    const bool ingame = flow.game_state == STATE_INGAME_MENU;
    // Taps in any other state are ignored.
    if (!ingame && flow.game_state != STATE_TITLE_MENU) return;
    // 2. The page drawn last.
    switch (flow.menu_page) {
    case MENU_BUTTONS:
        if (ingame)
            IngameTap(x, y);
        else
            TitleTap(x, y);
        break;
    case MENU_OPTIONS:
        OptionsTap(x, y);
        break;
    case MENU_SAVE_SLOTS:
    case MENU_LOAD_SLOTS:
        SlotsTap(x, y);
        break;
    case MENU_BRIEFING:
        // On the in-game briefing page a tap anywhere goes back to play and resets the page to the
        // buttons.
        if (ingame) {
            Resume();
            flow.menu_page = MENU_BUTTONS;
        }
        break;
    default:
        break;
    }
}
