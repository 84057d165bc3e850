// Firing: a shot turns the shooter toward its target and, by weapon type, puts an effect with immediate
// damage on the target, launches homing projectiles (two of them from the barrels of a dual weapon), or draws
// a laser beam at once. Every entity sound takes its volume from its distance to the camera.
#pragma once

struct Entity;

// One shot from (x0, y0) at (x1, y1); the shooter's reload timer decides whether it fires now.
void FireWeapon(int x0, int y0, int x1, int y1, Entity* shooter, Entity* target);
// A line `width` pixels wide (offset to the right) on the back buffer.
void ThickLine(int x0, int y0, int x1, int y1, int width, int r, int g, int b);
// 0-105 by distance from the camera corner; 0 beyond about 1100 pixels.
int PositionalVolume(int x, int y);
