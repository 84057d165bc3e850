// The game's own random numbers: the handheld C library's rand/srand, 15-bit output (0..32767), which the
// terrain variation, the weapon spread and the AI rely on. One sequence for the whole game, seeded by
// start-up from the tick count and by tests with a fixed value.
#pragma once

#include <cstdint>

#include "game/world/state/run_state.h"

constexpr int GAME_RAND_MAX = 32767;

void GameSeedRandom(uint32_t seed);
// 0 .. GAME_RAND_MAX. Inline: the terrain pre-render draws a million of them per mission.
inline int GameRandom() {
    run.game_random_state = run.game_random_state * 214013u + 2531011u;
    return static_cast<int>((run.game_random_state >> 16) & 0x7FFF);
}
