// The sight check of a mission: the player's fighting types against the longest weapon of the enemy's. The
// fog shows what a unit surely sees only so far (FogSureSight of its view range: the reveal is a circle of
// whole cells), and fire comes from as far as a weapon's range on both axes at once (a square, so from the
// diagonal too), so a fighting type of the player's whose sure sight is less than the range of an enemy
// type of the mission can be shot from the fog.
#pragma once

#include <string>

#include "game/world/mission/mission_file.h"
#include "tools/tessarin/tessarin_data/data_check.h"

// The types the player fields (placed, spawned or on the technology list) against those the enemy fields
// (placed, spawned or made by its AI): a warning against the mission file for each fighting type of the
// player's that the enemy's longest weapon outranges. The type table is the one loaded.
void CheckMissionSight(DataFolder& folder, const std::string& data_file, const MissionPlan& plan);
