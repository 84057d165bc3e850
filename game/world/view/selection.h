// The player's commands: the key and pen handlers of play only record state (the game frame applies it once
// per drawn frame), selection by tap, rectangle and group, orders to move, attack, harvest or set a rally
// point, and the drag rectangle and edge-scroll signs.
#pragma once

#include <cstdint>

#include "game/world/state/view_state.h"

struct Entity;

constexpr uint32_t OPEN_GROUND_ID = 65001;
// A press in the drag zone becomes a drag when the pen moves after this many milliseconds.
constexpr uint32_t DRAG_AFTER_MS = 200;
constexpr uint16_t TINT_COLOUR = 0x94BF;

// Handlers of play (the flow passes the window message's parameters).
void GameKeyDown(int key);
void GameKeyUp(int key);
void GamePenDown(uint32_t lparam);
void GamePenUp(uint32_t lparam);
void GamePenMove(uint32_t lparam);
bool IsNearLastTap();

// The entity an order at the world point (x, y) goes to: the last in list order whose box holds the point
// (projectiles and effects never count), except that a mineral field under the point wins over a unit of
// the player's standing on it, so that an order on a field that a harvester works sends the selection to
// mine it. Null for open ground.
const Entity* OrderTargetAt(int x, int y);

void SelectAtPen();
void SelectInRectangle(int x0, int y0, int x1, int y1);
void IssueOrder();
// Groups 1 to 5; other numbers do nothing.
void AssignGroup(int group);
void SelectGroup(int group);

void DrawDragRectangle();
void DrawViewFrame();
// The half-blend of a pixel with the tint.
inline uint16_t TintPixel(uint16_t p) {
    return static_cast<uint16_t>(((TINT_COLOUR >> 1) & 0x7BEF) + ((p >> 1) & 0x7BEF));
}
