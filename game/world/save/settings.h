// The game's eleven option bytes, read by every module where its option applies, and their storage as
// one-byte REG_BINARY values under HKEY_LOCAL_MACHINE "SOFTWARE\Brevant\Tessarin". Each value is read as one
// byte whatever its type: the options that are on by default are on unless a byte other than 1 was read, the
// others are on only when the byte 1 was read, and the gamma level is the byte as read (0 when none was).
// `gammaadjust` is stored and read like the other flags.
#pragma once

#include <cstdint>

#include "game/world/state/run_state.h"

// Reads the registry into `settings` and sets the display gamma.
void LoadSettings();
// Writes bytes 1 to 10 of `settings`.
void SaveSettings();
// The display gamma of a level: 1.0, 0.75 or 0.5 for the levels 0, 1 and 2; false for any other level.
bool GammaOfLevel(int level, double* gamma);
