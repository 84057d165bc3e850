// The mission file "data.txt": the enemy AI's settings, the camera's start, the music, the player's
// technology list, both sides' starting Tessarin, every entity on the map with the conditions attached to it,
// and the events. A file is read in two steps: ParseMissionText reads the whole text into a MissionPlan, and
// only then is the plan applied to the world.
//
// The reader is as tolerant as the file format: words that are not keywords are skipped, numbers are read as
// atoi reads them, type names the list lacks are -1 (ignored in the technology list, never used as an
// index), enemy unit-type indexes outside 0-9 are ignored and incomplete event lines add nothing. Two faults
// refuse the file: an entity block whose `type` names no listed type ("Invalid entityname in map"), and a
// text that ends inside a section (a BEGIN without its END: a cut file, whose lost sections may hold the
// mission's conditions), which is a damaged file. What the reader skipped or read loosely is noted in the
// plan for the data checker.
//
// Numbers are held to what their use carries: Tessarin to 0..ACCOUNT_MAX, hit points to
// 0..HIT_POINTS_MAX, the enemy's counts and period and the countdown's seconds to 0..1,000,000, mappos to
// the world (0..1023), and every other point (entity positions, goals, event points, spawns) to
// MISSION_COORD_MIN..MISSION_COORD_MAX: a point held there lies where it lay, inside the world or more
// than 100 pixels outside it, and entities are clamped into the world where they are made.
//
// Texts of the world (entity names, event messages, the mission's name and briefing) point into the plan's
// copy of the file, which each reader keeps until it reads its next file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/world/rules/fog.h" // radar_always_on, which RADARALWAYSON sets
#include "game/world/rules/mission_rules.h"
#include "game/world/state/tokenizer.h"

enum Side { SIDE_FRIEND = 0, SIDE_ENEMY = 1, SIDE_NEUTRAL = 2 };

constexpr int MISSION_ERROR_SIZE = 400;
constexpr int MAP_COORD_MAX = 1023;
constexpr int MISSION_COORD_MIN = -1024;
constexpr int MISSION_COORD_MAX = 2048;

// The message of a refused file (the first line of the error text).
extern const char MISSION_BAD_TYPE[]; // "Invalid entityname in map"

// Something the reader skipped or read loosely, for the data checker.
struct MissionNote {
    int line;
    std::string text;
};

struct MissionEntity {
    int line;
    int type;
    int side;
    int x, y;
    const char* name; // null: the type's name stays
    bool win_destroy;
    bool win_moveto;
    int win_x, win_y;
    bool lose_destroy;
    bool has_resource;
    int resource;
    int mode; // the attack mode an enemy entity is created with
    bool disabled;
};

struct MissionEvent {
    int line;
    ConditionNode node; // the node's fields as the event adds it (next and fired unused)
};

// A value a section may set; unset values leave the world's as the mission reset made them.
struct MissionSetting {
    bool set = false;
    int value = 0;
};

// What a mission file says, in file order where order matters.
struct MissionPlan {
    std::unique_ptr<Tokenizer> text; // owns every text below
    MissionSetting command_type, gatherer_type, attack_force_size, wanted_gatherers, build_period;
    MissionSetting unit_types[10];
    const char* music = nullptr;
    bool has_mappos = false;
    int mappos_x = 0, mappos_y = 0;
    const char* name = nullptr;
    const char* briefing = nullptr;
    bool radar_always_on = false;
    std::vector<int> tech_items;
    MissionSetting friendly_resource, enemy_resource;
    std::vector<MissionEntity> entities;
    std::vector<MissionEvent> events;
    std::vector<MissionNote> notes;
    int refused_line = 0; // the line of an entity block's unlisted type, which refuses the file
    int cut_line = 0;     // the line of the section the text ends inside: a damaged file
};

// How much of a mission file is read: all of it, or only its briefing part (the MISSIONBEGIN and
// TECHLISTBEGIN sections) where a save file supplies the rest.
enum class MissionRead { BRIEFING_ONLY, WHOLE };

// Reads the text of a mission file called `file_name` (for the messages), as much of it as `read` says
// (BRIEFING_ONLY skips the other sections, though a text that ends inside one is still damaged). False,
// with `error` holding the message and the file and line, for an entity block naming a type that is not
// listed and for a text that ends inside a section (plan->cut_line).
bool ParseMissionText(const uint8_t* data, size_t size, const char* file_name, MissionPlan* plan, char* error,
                      size_t error_size, MissionRead read = MissionRead::WHOLE);

// Applies a plan to the world after the mission reset: the AI's settings, camera, music, technology,
// resources, entities with their conditions, and events. False when memory ran out part way (the caller
// resets the mission state again).
bool ApplyMissionPlan(MissionPlan& plan);

// The whole file for a new mission. An entity block of an unlisted type ends the run: the box "Syntax
// error" with "Invalid entityname in map", the file and line on the debug output (stderr), then QuitGame.
// False after a box when memory ran out, or when the file is damaged (the box "File damaged" names it); the
// world may then hold part of the mission and the caller resets it.
bool ParseMissionFile(const char* file_name);
// Only the briefing part (music, name, briefing with its line breaks and commas, technology list) for a
// saved game, whose save file supplies everything else. False as ParseMissionFile.
bool ParseMissionBriefing(const char* file_name);
// A box of the game (owner main_window) about a mission that cannot be played.
void ShowMissionBox(const char* text, const wchar_t* title);
// The box of a refused mission file (title "Syntax error").
void ShowMissionError(const char* error);
