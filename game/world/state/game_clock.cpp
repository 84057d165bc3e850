// The game's clock over the platform layer's tick count.
#include "game/world/state/game_clock.h"

#include "platform/system/thread_services.h"

uint32_t GameTicks() {
    return static_cast<uint32_t>(GetTickCount());
}
