// The game's entry from the shell: StartGame runs once, after the window, the screen and the sound layer
// exist, loads everything the game keeps for the whole run, chooses what runs first (the title sequence, a
// hibernated game or a custom mission named on the command line) and starts the game timer last, so no
// tick runs before every module stands. EndGame is the other end: the shell calls it when the window goes,
// whichever way the run ends.
#pragma once

#include <cstddef>

constexpr char CUSTOM_PREFIX[] = "\\custom\\";
constexpr size_t COMMAND_LINE_LIMIT = 260; // bytes of the narrowed command line
constexpr char HIBERNATION_MESSAGE[] = "game restored from hibernation";
constexpr char LOADING_TEXT[] = "Loading Tessarin...";

void StartGame(const wchar_t* command_line);
// The custom mission folder a command line names, as a new text (delete[]), or null when it names none.
// It must begin with "\custom\" exactly (a desktop shell's "/custom/NAME" is taken as the same, every
// slash turned round), and name a folder: not empty, no "." or ".." part, and short enough for the mission
// folder without being cut.
char* CustomMissionOf(const wchar_t* command_line);
// Stops the music and the mixer and stores the options.
void EndGame();
