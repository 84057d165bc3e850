// The game's random numbers (skeleton).
#include "game/world/state/game_random.h"

uint32_t game_random_state = 1;

void GameSeedRandom(uint32_t seed) {
    game_random_state = seed;
}
