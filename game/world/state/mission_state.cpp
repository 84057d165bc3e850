// The mission's one object. Its members' initialisers are constant, so it holds them before any code runs.
#include "game/world/state/mission_state.h"

MissionState mission;
MissionTerrain terrain;
