// The shipped missions as the game loads them (tests/shipped_missions.h): for every one, tessarin-map's three
// maps from its description and its own data.txt from the source tree go into a program folder of the
// test's own, and the mission loads headless with a friendly entity, a win and a lose condition, events,
// every world pixel painted, and the grid as its occupancy map says (or taken by a building). A mission whose
// map has fords is crossed only there: the game's path search finds its way from the command centre the
// player keeps to every building the player must destroy over each ford, and none with the fords closed;
// and a mission whose texts speak of fords has them on its map. What the texts promise is read against the
// mission's plan: the briefing names what wins and every kind of fighter the enemy fields, no text names a
// kind of fighter the mission has none of, waves come only from an enemy that gathers attacks, and turrets
// said to stand by the fords stand there.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/world/mission/mission_file.h"
#include "game/world/movement/pathfinding.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/sim/entity.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/mission_folder_fixture.h"
#include "game/world/view/terrain_render.h"
#include "tests/shipped_missions.h"
#include "tools/tessarin/tessarin_map/terrain_maker.h"

namespace {

std::string SourceText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoMissionsTest : public MissionFolderTest {
protected:
    // The mission's folder with the maps the build makes from its description, and its data.txt.
    void WriteMissionFolder(const ShippedMission& mission, MapDescription* description, MapTerrain* made) {
        std::string error;
        ASSERT_TRUE(ParseMapDescription(SourceText(mission.source + "/map.txt"), description, &error))
            << mission.label << ": " << error;
        *made = MakeTerrain(*description);
        MapFiles files;
        ASSERT_TRUE(EncodeMapFiles(*made, &files, &error)) << mission.label << ": " << error;
        WriteFile(mission.folder + "\\heightmap.tga", files.heightmap);
        WriteFile(mission.folder + "\\texture.tga", files.texture);
        WriteFile(mission.folder + "\\occupancy.tga", files.occupancy);
        const std::string data_path = mission.source + "/data.txt";
        const std::string data = SourceText(data_path);
        ASSERT_FALSE(data.empty()) << data_path;
        WriteFile(mission.folder + "\\data.txt", Bytes(data));
    }
};

// The enemy's variants of the demo types (ECOMMAND ... EGUNSHIP), which the missions place for the enemy: the
// player's records under the variant names, in the slots after the demo types.
struct EnemyVariants {
    static constexpr int COUNT = GUNSHIP - COMMAND + 1;
    EnemyVariants() {
        for (int i = 0; i < COUNT; ++i) {
            names_[i] = std::string("E") + entity_types[COMMAND + i]->list_name;
            records_[i] = *entity_types[COMMAND + i];
            records_[i].list_name = names_[i].c_str();
            records_[i].index = DEMO_TYPE_END + i;
            entity_types[DEMO_TYPE_END + i] = &records_[i];
        }
    }
    ~EnemyVariants() {
        for (int i = 0; i < COUNT; ++i) entity_types[DEMO_TYPE_END + i] = nullptr;
    }
    std::string names_[COUNT];
    EntityType records_[COUNT];
};

TEST_F(DemoMissionsTest, EachLoadsOnTheMapsTheToolMakes) {
    const EnemyVariants variants;
    for (const ShippedMission& mission : ShippedMissions()) {
        const std::string& name = mission.label;
        const std::string& folder = mission.folder;
        // 1. The maps, as the build makes them.
        MapDescription description;
        MapTerrain terrain;
        WriteMissionFolder(mission, &description, &terrain);
        ASSERT_FALSE(HasFatalFailure());
        // 2. The mission in the game.
        PlatformClearMessageBoxes();
        ASSERT_TRUE(LoadMission(folder.c_str(), MissionRead::WHOLE)) << name;
        EXPECT_TRUE(PlatformMessageBoxes().empty()) << name;
        EXPECT_NE(FindEntityById(1), nullptr) << name;
        EXPECT_NE(::mission.win_conditions.head, nullptr) << name;
        EXPECT_NE(::mission.lose_conditions.head, nullptr) << name;
        EXPECT_NE(::mission.mission_events.head, nullptr) << name;
        for (uint16_t p : ::terrain.world_image) ASSERT_NE(p, UNPAINTED) << name;
        for (int cy = 0; cy < GRID_CELLS; ++cy)
            for (int cx = 0; cx < GRID_CELLS; ++cx) {
                const uint8_t c = ::terrain.occupancy_grid[cy][cx];
                if (terrain.blocked[cy * GRID_CELLS + cx])
                    ASSERT_EQ(c, CELL_BLOCKED) << name << " " << cx << "," << cy;
                else
                    ASSERT_TRUE(c == CELL_FREE || c == CELL_BUILDING) << name << " " << cx << "," << cy;
            }
    }
}

// The cell nearest the entity where a coarse search can start or end: free, and its corner in no building's
// box (the game, too, sends a unit ordered onto a building to the free ground beside it).
PathPoint OpenCellBy(const Entity& e) {
    for (int ring = 0; ring < 8; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const int cx = e.x / CELL_PIXELS + dx, cy = e.y / CELL_PIXELS + dy;
                bool in_building = OccupancyAt(cx, cy) != CELL_FREE;
                for (const Entity* b = ::mission.entity_list; b && !in_building; b = b->next)
                    in_building = b->isbuilding && std::abs(CELL_PIXELS * cx - b->x) <= b->size &&
                                  std::abs(CELL_PIXELS * cy - b->y) <= b->size;
                if (!in_building) return {cx, cy};
            }
    return {-1, -1};
}

// The game's coarse search between two cells over the occupancy grid, the cells of the closed fords (every
// cell that a ford's outline may reach) blocked.
bool GroundPath(Entity* walker, PathPoint from, PathPoint to, const std::vector<MapFeature>& closed,
                int depth) {
    std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
    for (const MapFeature& f : closed)
        for (int cy = 0; cy < GRID_CELLS; ++cy)
            for (int cx = 0; cx < GRID_CELLS; ++cx) {
                const double reach = f.radius + MapWobble(f.radius) + CELL_PIXELS;
                if (std::hypot(CELL_PIXELS * cx + 8 - f.x1, CELL_PIXELS * cy + 8 - f.y1) < reach)
                    path_grid[cy][cx] = CELL_BLOCKED;
            }
    PathPoint first;
    const bool found = CoarseSearch(from, to, walker, depth, &first);
    ClearWaypoints(&walker->coarse_path);
    return found;
}

// Whether a mission file's texts (its name, briefing and messages) name a ford.
bool SpeaksOfFords(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("ford") != std::string::npos;
}

TEST_F(DemoMissionsTest, AMapWithFordsIsCrossedOnlyThere) {
    const EnemyVariants variants;
    int with_fords = 0;
    for (const ShippedMission& mission : ShippedMissions()) {
        MapDescription description;
        MapTerrain made;
        WriteMissionFolder(mission, &description, &made);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<MapFeature> fords;
        for (const MapFeature& f : description.features)
            if (f.kind == FEATURE_FORD) fords.push_back(f);
        if (fords.empty()) {
            // Nor may its texts promise any: a briefing that sends the player to fords the map lacks
            // misleads.
            EXPECT_FALSE(SpeaksOfFords(SourceText(mission.source + "/data.txt")))
                << mission.label << ": its texts speak of fords, its map has none";
            continue;
        }
        ++with_fords;
        ASSERT_TRUE(LoadMission(mission.folder.c_str(), MissionRead::WHOLE)) << mission.label;
        ASSERT_NE(::mission.lose_conditions.head, nullptr) << mission.label;
        Entity* home = FindEntityById(static_cast<uint32_t>(::mission.lose_conditions.head->subject));
        ASSERT_NE(home, nullptr) << mission.label;
        const PathPoint start = OpenCellBy(*home);
        ASSERT_GE(start.x, 0) << mission.label;
        for (const ConditionNode* n = ::mission.win_conditions.head; n; n = n->next) {
            const Entity* target = FindEntityById(static_cast<uint32_t>(n->subject));
            ASSERT_NE(target, nullptr) << mission.label;
            SCOPED_TRACE(mission.label + " to the target at " + std::to_string(target->x) + "," +
                         std::to_string(target->y));
            const PathPoint goal = OpenCellBy(*target);
            ASSERT_GE(goal.x, 0);
            // Each ford alone is a way there, at the depth the game's units plan with.
            for (size_t k = 0; k < fords.size(); ++k) {
                std::vector<MapFeature> others = fords;
                others.erase(others.begin() + static_cast<long>(k));
                EXPECT_TRUE(GroundPath(home, start, goal, others, COARSE_DEPTH))
                    << "over the ford of line " << fords[k].line;
            }
            // With every ford closed, no search finds a way, however deep.
            EXPECT_FALSE(GroundPath(home, start, goal, fords, GRID_CELLS * GRID_CELLS));
        }
    }
    EXPECT_GT(with_fords, 0) << "no shipped map has a ford";
}

// The words a mission's texts use for the kinds they promise: what the player must destroy and what it
// fights. A type's kind is its name without the enemy's leading "E".
struct KindWord {
    const char* kind;
    const char* word;
};
const KindWord TARGET_WORDS[] = {{"COMMAND", "command centre"},
                                 {"FACTORY", "factory"},
                                 {"POWERPLANT", "power plant"},
                                 {"TURRET", "turret"}};
const KindWord FIGHTER_WORDS[] = {
    {"TROOPER", "trooper"}, {"TANK", "tank"}, {"GUNSHIP", "gunship"}, {"TURRET", "turret"}};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* WordFor(const KindWord (&words)[4], const std::string& kind) {
    for (const KindWord& w : words)
        if (kind == w.kind) return w.word;
    return nullptr;
}

// What a mission's plan holds, by kind, and what its texts say.
struct MissionPromises {
    std::string briefing;              // lower case
    std::vector<std::string> messages; // lower case
    std::set<std::string> enemy_fields, anyone_fields, to_destroy;
    bool enemy_gathers_attacks = false;
    std::vector<std::pair<int, int>> own_turrets;

    std::string AllTexts() const {
        std::string all = briefing;
        for (const std::string& m : messages) all += "\n" + m;
        return all;
    }
};

std::string KindOf(int type) {
    const EntityType* t = TypeAt(type);
    if (!t || !t->list_name) return "";
    const std::string name = t->list_name;
    return name.size() > 1 && name[0] == 'E' && type >= DEMO_TYPE_END ? name.substr(1) : name;
}

bool Enemys(int type) {
    return type >= DEMO_TYPE_END;
}

MissionPromises ReadPromises(const MissionPlan& plan) {
    MissionPromises p;
    p.briefing = Lower(plan.briefing ? plan.briefing : "");
    for (const MissionEvent& ev : plan.events)
        if (ev.node.message) p.messages.push_back(Lower(ev.node.message));
    const auto fielded = [&p](int type) {
        if (Enemys(type)) p.enemy_fields.insert(KindOf(type));
        p.anyone_fields.insert(KindOf(type));
    };
    bool enemy_builds = false;
    for (const MissionEntity& e : plan.entities) {
        fielded(e.type);
        if (e.win_destroy) p.to_destroy.insert(KindOf(e.type));
        if (KindOf(e.type) == "TURRET" && !Enemys(e.type)) p.own_turrets.push_back({e.x, e.y});
        enemy_builds |= Enemys(e.type) && TypeAt(e.type) && TypeAt(e.type)->canbuild;
    }
    bool enemy_unit_types = false;
    for (const MissionSetting& u : plan.unit_types)
        if (u.set && u.value >= 0) {
            fielded(u.value);
            enemy_unit_types = true;
        }
    for (const MissionEvent& ev : plan.events)
        if (ev.node.action == ACTION_SPAWN) fielded(ev.node.p1);
    for (int t : plan.tech_items) p.anyone_fields.insert(KindOf(t));
    p.enemy_gathers_attacks =
        enemy_builds && enemy_unit_types && (!plan.attack_force_size.set || plan.attack_force_size.value > 0);
    return p;
}

// The sentences of a text (ended by '.', '!', '?', ':' or a line break).
std::vector<std::string> Sentences(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '.' || c == '!' || c == '?' || c == ':' || c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST_F(DemoMissionsTest, EachTextPromisesOnlyWhatItsMissionHolds) {
    const EnemyVariants variants;
    for (const ShippedMission& mission : ShippedMissions()) {
        SCOPED_TRACE(mission.label);
        const std::string source = SourceText(mission.source + "/data.txt");
        MissionPlan plan;
        char error[MISSION_ERROR_SIZE];
        ASSERT_TRUE(ParseMissionText(reinterpret_cast<const uint8_t*>(source.data()), source.size(),
                                     "data.txt", &plan, error, sizeof error))
            << error;
        MapDescription description;
        std::string map_error;
        ASSERT_TRUE(ParseMapDescription(SourceText(mission.source + "/map.txt"), &description, &map_error));
        const MissionPromises p = ReadPromises(plan);
        const std::string all = p.AllTexts();
        // 1. The briefing says what wins and what the enemy fights with.
        for (const std::string& kind : p.to_destroy) {
            const char* word = WordFor(TARGET_WORDS, kind);
            if (word) {
                EXPECT_TRUE(p.briefing.find(word) != std::string::npos)
                    << "the briefing does not say that the " << word << " must be destroyed";
            }
        }
        for (const std::string& kind : p.enemy_fields) {
            const char* word = WordFor(FIGHTER_WORDS, kind);
            if (word) {
                EXPECT_TRUE(p.briefing.find(word) != std::string::npos)
                    << "the enemy fields " << kind << " and the briefing does not name it";
            }
        }
        // 2. No text names a fighter the mission has none of.
        for (const KindWord& w : FIGHTER_WORDS)
            if (all.find(w.word) != std::string::npos) {
                EXPECT_TRUE(p.anyone_fields.count(w.kind))
                    << "the texts speak of a " << w.word << ", the mission has none";
            }
        // 3. Waves come from an enemy that builds and gathers its attacks.
        if (all.find("wave") != std::string::npos) {
            EXPECT_TRUE(p.enemy_gathers_attacks) << "the texts promise waves, the enemy gathers no attacks";
        }
        // 4. Turrets said to stand by the fords (in one sentence) stand within 160 pixels of every ford.
        for (const std::string& sentence : Sentences(all)) {
            if (sentence.find("turret") == std::string::npos || sentence.find("ford") == std::string::npos)
                continue;
            for (const MapFeature& f : description.features) {
                if (f.kind != FEATURE_FORD) continue;
                bool near = false;
                for (const auto& t : p.own_turrets) near |= std::hypot(t.first - f.x1, t.second - f.y1) < 160;
                EXPECT_TRUE(near) << "\"" << sentence << "\": no turret of the player's by the ford of line "
                                  << f.line;
            }
        }
    }
}

} // namespace
