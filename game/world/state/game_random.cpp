// The game's random numbers (skeleton).
#include "game/world/state/game_random.h"

void GameSeedRandom(uint32_t seed) {
    run.game_random_state = seed;
}
