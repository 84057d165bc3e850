// The run's one object. Its members' initialisers are constant, so it holds them before any code runs.
#include "game/world/state/run_state.h"

RunState run;
