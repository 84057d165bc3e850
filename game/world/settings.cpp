// The game's options (skeleton).
#include "settings.h"

GameSettings settings = {};

void LoadSettings() {}
void SaveSettings() {}
