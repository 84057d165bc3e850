// The computer opponent's tick, once a frame: keeps its gatherers working and hires more, builds an attack
// force a unit at a time, sends waves at a random player building, sends defenders where its buildings were
// hit and rebuilds destroyed buildings with builder units. Its settings and memory are enemy_ai.
#pragma once

struct Entity;

// The tick's own counters (the mission reset sets them back).
extern int build_counter, attack_counter, wave_counter, next_unit_type;

void TickEnemyAi();
// The counters as a new mission starts them: the first production cycle runs at the first tick.
void ResetEnemyAiCounters();

// Parts of the tick, for tests.
void ManageGatherers();
void ProductionCycle();
void RebuildStructures();
int FindFactoryTypeFor(int type);
bool QueueAtFactory(int type);
int PlayerStrength();
void PickTarget();
void SendGroup(int x, int y, int mode);
