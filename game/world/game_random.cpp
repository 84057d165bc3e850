// The game's random numbers (skeleton).
#include "game/world/game_random.h"

// A linear congruential generator; GameRandom returns state bits 16 to 30, so 0 to 32767.
static uint32_t random_state = 1;

void GameSeedRandom(uint32_t seed) {
    random_state = seed;
}

int GameRandom() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7FFF);
}
