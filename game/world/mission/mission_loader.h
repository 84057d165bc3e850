// Loading a mission folder ("heightmap.tga", "texture.tga", "occupancy.tga" and "data.txt") into the world:
// the mission reset, the terrain grids, the shading, the pre-rendered world and the minimap, then the mission
// file. The loader shows its progress on the screen while it works; a damaged map or mission file shows what
// is wrong and sends the game back to the title menu instead of starting a half-loaded mission.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/world/mission/mission_file.h" // MissionRead

constexpr size_t OCCUPANCY_PICTURE_PIXELS = 64 * 64;
constexpr size_t TEXTURE_PICTURE_PIXELS = 512 * 512;
constexpr int MEMORY_ATTEMPTS = 5; // the fifth failed attempt gives up
constexpr uint32_t MEMORY_RETRY_MS = 2000;

extern const char LOADING_BACKGROUND[]; // "\main\menu\main.back.bbp"
extern const char OUT_OF_MEMORY_TEXT[];

// Loads the mission in `folder` (a name below the program's folder, "\main\missions\mission1"), its
// mission file read as `read` says. True when the
// mission stands. False after a message box: the mission state is reset and the script queue leads back to
// the title menu (game_state STATE_NEXT), so the flow only has to go on with the queue instead of playing.
// When memory for the working pictures stays short after four retries the game quits with a message.
bool LoadMission(const char* folder, MissionRead read);

// Empties the world of everything a mission holds: entities, wrecks, accounts, ids, upgrade levels and
// prices, technology, the enemy's settings, the rule lists, the held input and the mission flags.
void ResetMissionState();

// How the loader gets its two working pictures (pixel count in, null when memory is short); null restores
// the heap. For tests of the retry path.
using MissionBufferAllocator = uint16_t* (*)(size_t pixels);
void SetMissionBufferAllocator(MissionBufferAllocator allocator);
