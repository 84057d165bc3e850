// What outlives a mission: the options, the campaign (its episodes, the sequence of the episode being
// played and the progress through it), whether the automatic slot holds the game in progress, the game's one
// random sequence (seeded at start-up from the tick count, by tests with a fixed value, never by a mission)
// and the bleep the frame plays. One object, `run`, constant-initialised with what a new process has; no
// mission reset touches it. (The entity types, the loaded pictures and the surfaces over the grids also
// live for the whole run, each with the code that loads it.)
#pragma once

#include <cstdint>

constexpr int MAX_EPISODES = 10;
constexpr int MAX_SEQUENCE_ENTRIES = 100;
constexpr int EPISODE_TITLE_SIZE = 32;
constexpr int EPISODE_NAME_SIZE = 64; // library and sequence file names
constexpr int SEQUENCE_NAME_SIZE = 64;
constexpr int EPISODE_NUMBER_TEXT_SIZE = 8;

// The game's eleven option bytes (settings.h stores them).
struct GameSettings {
    uint8_t auto_frameskip; // never stored
    uint8_t smoke;
    uint8_t explosions;
    uint8_t trajectories;
    uint8_t effects;
    uint8_t music;
    uint8_t hibernate;
    uint8_t singletap;
    uint8_t showintro;
    uint8_t gammaadjust;
    uint8_t gammalevel; // 0, 1 or 2 (any other stored level leaves the gamma table alone)
};
static_assert(sizeof(GameSettings) == 11, "the options are eleven bytes");

struct Episode {
    char title[EPISODE_TITLE_SIZE];
    char library[EPISODE_NAME_SIZE];  // as OpenLibrary takes it
    char sequence[EPISODE_NAME_SIZE]; // read through LoadFile
    unsigned char present;            // the library is open
};

struct SequenceEntry {
    int is_map; // 1 a mission folder, 0 a cutscene script
    char name[SEQUENCE_NAME_SIZE];
};

struct RunState {
    // The options as the program starts with them, before the registry is read.
    GameSettings settings = {1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};
    // The campaign: the episodes, the sequence of the current one, and the decimal number of the next
    // episode (the text of the entry that closes an episode).
    Episode episodes[MAX_EPISODES] = {};
    int episode_count = 0;
    int current_episode = 0;
    SequenceEntry sequence_entries[MAX_SEQUENCE_ENTRIES] = {};
    int sequence_count = 0;
    char episode_number_text[EPISODE_NUMBER_TEXT_SIZE] = "0";
    // True while the AUTO slot holds the game in progress: set when a save into slot 6 succeeds (the
    // automatic save of a won mission, or the player's own), cleared when a mission starts, a saved game is
    // loaded or the title menu comes back. The "Library not found" box tells of a saved game only then.
    bool auto_slot_current = false;
    // The random sequence's state (the C library's first state until seeded).
    uint32_t game_random_state = 1;
    // The frame's bleep (NO_SAMPLE until start-up loads it).
    int bleep_sample = -1;
};

extern RunState run;
