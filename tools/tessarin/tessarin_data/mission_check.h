// The mission folders' check: every folder below "\main" and "\custom" that holds a "data.txt" is a mission.
// Its file is read by the game's mission reader (a refusal is a finding with its line), its three maps by the
// game's map decoder at the sizes the game loads them, and then what the game would accept but play wrongly:
// no friendly entity, no win condition (the game counts such a mission won at its first check), ground
// entities, spawns and goals on blocked cells, events and conditions the game skips, messages longer than the
// message line, a folder name longer than the game keeps, the enemy's gatherer and unit types that it could
// never use, near-white ground that the pre-render would take for unpainted, ground drawn otherwise than
// units can walk it (ground_look_check.h), and sides whose Tessarin cannot pay for the enemy's attack force
// (economy_check.h).
// Also ground entities that start on a building's cells (CheckBuildingCells in mission_check.cpp).
#pragma once

#include <string>
#include <vector>

#include "tools/tessarin/tessarin_data/data_check.h"

// The mission folders below the folder's root and in the opened libraries, as device names
// ("\main\missions\mission1"), sorted and each once.
std::vector<std::string> FindMissionFolders(const std::string& host_root);
// Checks one mission folder (a device name) against the type table as it stands.
void CheckMissionFolder(DataFolder& folder, const std::string& mission);
