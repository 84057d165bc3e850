// The game's eleven option bytes, read by every module where its option applies, and their storage as
// one-byte REG_BINARY values under HKEY_LOCAL_MACHINE "SOFTWARE\Brevant\Tessarin". A stored value that is
// missing, not one REG_BINARY byte, or outside its option's range (0-1, the gamma level 0-2) gives the
// option's default; `gammaadjust` always follows the level (1 exactly when the level is not 0).
#pragma once

#include <cstdint>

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
    uint8_t gammalevel; // 0, 1 or 2
};
static_assert(sizeof(GameSettings) == 11, "the options are eleven bytes");

extern GameSettings settings;

// Reads the registry into `settings` and sets the display gamma.
void LoadSettings();
// Writes bytes 1 to 10 of `settings`.
void SaveSettings();
// The display gamma of a level: 1.0, 0.75 or 0.5 (1.0 for any other level).
double GammaOfLevel(int level);
