// The campaign: a list of episodes, each with its own resource library (so an episode can be installed
// later) and a sequence file naming, in order, the missions and cutscenes it plays. The episode list is read
// once at start-up; a sequence when its episode starts. Both files are parsed and freed at once: every text
// is copied into a fixed field and cut to fit it (31 and 63 characters); a cut is reported with the file and
// line, and the line is kept.
#pragma once

#include "game/runtime/library.h"
#include "game/world/state/run_state.h"

constexpr int LIBRARY_MESSAGE_SIZE = 1000;

extern const char EPISODES_FILE[];

// Reads "\main\episodes.txt" (`episode` title library sequence lines up to END), then opens every episode's
// library in list order and keeps the result in `present`; current_episode := 0. Lines past the tenth
// episode are ignored. False when the text ended inside a line (the lines before it are kept).
bool LoadEpisodes();
// Replaces the sequence with the file's `map` folder and `cutscene` script lines, in file order (at most
// 100). False when the text ended inside a line (the lines before it are kept).
bool LoadSequence(const char* file_name);

enum EpisodeStart {
    EPISODE_STARTED = 0,         // the queue holds the whole episode
    EPISODE_CAMPAIGN_OVER = 1,   // past the last episode: the queue holds the main-menu script and the menu
    EPISODE_LIBRARY_MISSING = 2, // the box was shown and the queue emptied: the caller ends the run
};
// The flow's step for a QUEUE_EPISODE entry of number n: fills script_queue with the episode's briefings,
// missions and cutscenes (or the way back to the title menu), or, when its library still does not open,
// shows its box (ShowLibraryBox). The queue's texts point at literals, sequence_entries and
// episode_number_text, which stay until the next episode step. A number below 0 counts as past the end.
int StartEpisode(int n);
// Whether the AUTO slot holds the game that came this far (auto_slot_current), for the box to tell of it.
enum class AutoSlot { NOT_SAVED, GAME_SAVED };
inline AutoSlot AutoSlotOf(bool auto_slot_current) {
    return auto_slot_current ? AutoSlot::GAME_SAVED : AutoSlot::NOT_SAVED;
}
// The text of the "Library not found" box for a library name, bounded to `size`. It tells of the game saved
// in the AUTO slot only when `saved` is GAME_SAVED.
void FormatLibraryMessage(const char* library, AutoSlot saved, char* out, int size);
// The box of an episode library that does not open: "Library not found" (FormatLibraryMessage) when it is
// not there, "File damaged" with "Could not read the library\n'<name>'" when it is there but cannot be read.
void ShowLibraryBox(const char* library, LibraryOpening how, AutoSlot saved);
// Tries again every episode library that is not open (as starting its episode does); the first that still
// does not open, with how it failed in *how, or null when every one is open.
const Episode* RetryEpisodeLibraries(LibraryOpening* how);
