// The computer opponent's tick, once a frame: keeps its gatherers working and hires more, builds an attack
// force a unit at a time, sends waves at a random player building, sends defenders where its buildings were
// hit and rebuilds destroyed buildings with builder units. Its settings and memory are enemy_ai.
#pragma once

struct Entity;

void TickEnemyAi();

// Parts of the tick, for tests.
void ManageGatherers();
void ProductionCycle();
void RebuildStructures();
int FindFactoryTypeFor(int type);
bool QueueAtFactory(int type);
int PlayerStrength();
void PickTarget();
void SendGroup(int x, int y, int mode);
