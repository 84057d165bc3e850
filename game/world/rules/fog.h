// Fog of war over the 64x64 grid of 16-pixel cells: never seen (black), seen before (shroud) and in sight
// now (clear). Each drawn frame demotes what was in sight, reveals around the player's entities and covers
// the map view with tiles whose soft edges are chosen from the eight neighbouring cells.
#pragma once

#include <cstdint>

#include "game/world/state/mission_state.h"
#include "game/world/state/world_grids.h"

constexpr int FOG_TILE_FRAMES = 16;

// FOG_UNEXPLORED outside the grid.
uint8_t FogAt(int cx, int cy);
// Every cell back to unexplored (the mission reset).
void ResetFog();
// Every cell that is not unexplored becomes explored: the frame's step before RevealFog.
void DemoteFog();
// Sets the cells around the player's entities to visible; only while the frame is drawn.
void RevealFog();
// How far an entity of this view range surely sees, on both axes at once (a square, as a weapon reaches):
// the reveal is a circle of whole cells around the entity's cell, so every point up to this many pixels
// away on both axes is in sight wherever in its cell the entity stands, the diagonal corners too: 16 k for
// the largest k with 2 k^2 < r^2 (r = viewrange / 16), and -1 below 16, which reveals nothing.
int FogSureSight(int viewrange);
// Draws the fog tiles over the map view for the current camera.
void DrawFog();

// Neighbour bits of the tile choice.
enum FogNeighbour {
    FOG_N = 1,
    FOG_S = 2,
    FOG_W = 4,
    FOG_E = 8,
    FOG_NE = 16,
    FOG_SE = 32,
    FOG_NW = 64,
    FOG_SW = 128,
};
// The tile frame for a set of counting neighbours: the shroud's (counting visible neighbours) or the black
// fog's (counting known ones), which differs for a few combinations.
int ShroudFrame(int neighbours);
int BlackFogFrame(int neighbours);
// The player's radar works: it has one and its power balance is not negative.
bool PlayerRadarWorking();
