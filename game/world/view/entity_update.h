// The one pass over the entity list that every game frame makes: movement, deferred orders within the frame
// budget, tasks and combat, drawing what the player can see, particles and smoke, and the removal of the dead
// with their effects, sounds, wrecks and bookkeeping.
#pragma once

#include <cstdint>

struct Entity;

void UpdateEntities();
// Called with each entity as the pass comes to it, when set. The benches and tests make the pass cost time
// on the game clock with it (what a slow machine's pass costs), which must not change the game. Returns the
// hook it replaces.
using EntityPassHook = void (*)(const Entity* e);
EntityPassHook SetEntityPassHook(EntityPassHook hook);
void ClampToWorld(Entity* e);
void DeathEffect(Entity* e);
bool SmokeWanted(const Entity* e);
void EmitSmoke(Entity* e);
// The fog test of the entity pass: the player sees this entity now.
bool EntityVisible(const Entity* e);
