// The economy check of a mission: whether each side's Tessarin can pay for the enemy's attack force. A
// mission the game plays without a fault can still stall: an enemy that mined out its fields before it could
// buy a wave never attacks, and a player without the Tessarin for an army of a wave's size cannot hold one.
// Both pass every other check and show only after minutes of play.
#pragma once

#include <string>

#include "game/world/mission/mission_file.h"
#include "tools/tessarin/tessarin_data/data_check.h"

// Warnings against the mission file when the enemy cannot pay for the gatherers it hires and its first attack
// force (it never attacks), or for its second force, twice the first (it attacks once), and when the player
// cannot pay for an army of the first force's size, less the soldiers it starts with, at the prices of the
// fighting types of its technology list. A side's Tessarin is its start money and the Tessarin of the fields
// nearest its refineries. Nothing for an enemy that produces nothing. The type table is the one loaded.
void CheckMissionEconomy(DataFolder& folder, const std::string& data_file, const MissionPlan& plan);
