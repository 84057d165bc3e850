// Scripts: the title, the cutscenes, the way into and out of the menus and the briefing are text files that
// declare texts, images and sounds and then list drawing commands. CompileScript turns a file into a flat
// array of command records, expanding the macro commands (fades, moves) into plain records, so that playing
// needs no arithmetic; TickScript plays records on each timer tick until an update or a sleep.
//
// The compiler reads a script as tolerantly as the format allows: a word outside the keywords is skipped by
// itself, numbers are read as atoi reads them (held to MAX_SCRIPT_NUMBER so interpolation cannot overflow;
// a sleep may be as long as an int holds, and a skippable script skips it), items for slots the tables do
// not have are ignored and commands naming such slots play nothing. A script is refused, with its file and
// line, when a section lacks its end word, it has no SCRIPTBEGIN section or it needs more records than the
// table holds: playing it would replay the records of an earlier script or run past the table, so the flow
// goes straight on to its next entry instead. Texts are copied out of the file, so nothing points into a file
// that a later load frees.
#pragma once

#include <cstdint>

#include "game/runtime/image.h"
#include "game/runtime/screen.h"

enum ScriptOpcode {
    OP_UPDATE = 0,    // present, next record, end of the tick
    OP_SLEEP = 1,     // wait duration_ms, then the next record
    OP_CLEAR = 2,     // fill the back buffer with the colour
    OP_PLAYMUSIC = 3, // when the music option is on
    OP_STOPMUSIC = 4,
    OP_PAUSEMUSIC = 5,
    OP_SOUND = 6,    // sound slot `index`, when the effects option is on
    OP_COLOR = 7,    // text colour
    OP_TEXT = 8,     // text slot `index` at (x, y)
    OP_IMAGE = 9,    // image slot `index` at (x, y) with opacity `alpha`, then animate it
    OP_SAVE = 10,    // back buffer -> saved_screen
    OP_RESTORE = 11, // saved_screen -> back buffer
    OP_NOP = 12,
    OP_END = 13,
};

struct ScriptCommand {
    int opcode;
    int r, g, b;
    int index;
    int duration_ms;
    int x, y;
    int alpha;
};

struct ImageRegion {
    int left, top, width, height;
};

constexpr int MAX_SCRIPT_COMMANDS = 10000;
constexpr int MAX_SCRIPT_TEXTS = 100;
constexpr int MAX_SCRIPT_IMAGES = 16;
constexpr int MAX_SCRIPT_SOUNDS = 32;
// Numbers of a script lie within this magnitude (so interpolation cannot overflow).
constexpr int MAX_SCRIPT_NUMBER = 1000000;
constexpr int8_t SCRIPT_SOUND_EMPTY = -2; // NO_SAMPLE (-1) marks a sound that did not load

// The sound slots, every one empty to start.
struct ScriptSoundSlots {
    int8_t slots[MAX_SCRIPT_SOUNDS];
    constexpr ScriptSoundSlots() : slots{} {
        for (int8_t& slot : slots) slot = SCRIPT_SOUND_EMPTY;
    }
    int8_t& operator[](int i) { return slots[i]; }
    int8_t operator[](int i) const { return slots[i]; }
    int8_t* begin() { return slots; }
    int8_t* end() { return slots + MAX_SCRIPT_SOUNDS; }
};

// The script being played: its next record, whether it runs or sleeps and since when, whether a key skips
// it, its text, image and sound slots and the region its images are clipped to. One object, `script`; every
// member starts at its default initialiser, which is what a script starts with, and ResetScript releases what
// the slots own and builds it afresh. The text colour is the flow's (flow.script_text_color): it is kept from
// one script to the next.
struct ScriptPlayer {
    int script_pc = 0; // the next record
    uint8_t script_running = 0;
    uint8_t script_sleeping = 0;
    uint8_t script_can_skip = 1;
    // When the current sleep started (the game's tick counter; differences are taken unsigned, so a wrap of
    // the counter does not stretch a sleep).
    uint32_t sleep_start = 0;
    char* script_texts[MAX_SCRIPT_TEXTS] = {}; // owned copies
    Image* script_images[MAX_SCRIPT_IMAGES] = {};
    ScriptSoundSlots script_sounds;
    ImageRegion image_region = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
};

extern ScriptPlayer script;

// The compiled records and their count: an object of its own, all zero to start, so that its 400 KB stay
// zero-initialised storage. ResetScript builds it afresh with the player.
struct ScriptRecords {
    ScriptCommand script_commands[MAX_SCRIPT_COMMANDS] = {};
    int script_command_count = 0;
};

extern ScriptRecords script_records;

// The last saved picture; the menus and the briefing screen draw on it. It is kept after a script ends and
// for the whole run (zero-initialised storage, reset by nothing).
extern uint16_t saved_screen[SCREEN_WIDTH * SCREEN_HEIGHT];

// Compiles the file and starts it (STATE_SCRIPT); a refused script leaves nothing loaded and selects
// STATE_NEXT. True when the script plays.
bool CompileScript(const char* file_name);
// One timer tick of the script.
void TickScript();
// Ends the script at once and hands over to the next queue entry.
void SkipScript();
// A key or tap during a script: skips it when its settings allow. True when it was skipped.
bool ScriptSkipInput();
// Frees the script's images, texts and sounds and builds the player and its records afresh: nothing is
// loaded or running, and the settings are at their defaults.
void ResetScript();
// Copies saved_screen into the back buffer: the backdrop of the menus and the briefing.
void DrawSavedScreen();
// The value at step k of n from s to e, as the macros record it: s - trunc(k * d) with d = (s - e) / n in
// single precision; n <= 0 gives s.
int InterpolateStep(int s, int e, int n, int k);
