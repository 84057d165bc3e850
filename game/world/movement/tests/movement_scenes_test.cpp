// Whole orders played on small maps of their own, drawn as text below, with units of the sizes and speeds
// the game's troopers, tanks and harvesters have: the entity pass runs frame after frame (movement, tasks,
// mining) and every frame is judged, the enemy's units as the player's. No ground unit steps onto rock, water
// or into a building; no two of one side stand on one another for longer than a second; members end on their
// own spots; gatherers keep working while their field holds crystals. A failure names the scene, the unit and
// what it was doing.
//
// In the drawings '#' is rock, '~' water (both blocked), '.' free ground, and a letter marks the centre of a
// free cell that the scene places something on or sends something to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/world/movement/movement.h"
#include "game/world/movement/passability.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/sim/entity_type.h"
#include "game/world/tests/map_fixture.h"
#include "game/world/view/entity_update.h"

namespace {

constexpr int A_SECOND = 33;      // frames of 30 ms
constexpr int ON_SPOT = 20;       // pixels, on both axes
constexpr int BESIDE_SPOT = 60;   // pixels, on both axes: the arrival tolerance of a unit ordered alone
constexpr int HARVEST_RANGE = 24; // a harvester's reach, as the game's
constexpr uint32_t ENEMY = 65000; // the first enemy id

class MovementSceneTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // Troopers 20 pixels wide (size 10), tanks and harvesters 30 (size 15) and slow, a refinery 48.
        SetSpriteWidth(UNIT, 20);
        SetSpriteWidth(SLOW, 30);
        SetSpriteWidth(GATHERER, 30);
        SetSpriteWidth(FACTORY, 48);
        SetSpriteWidth(R0MINERAL, 32);
        types_[GATHERER].range = HARVEST_RANGE;
        types_[GATHERER].damage = 10;
        types_[GATHERER].reloadtime = 15;
        types_[GATHERER].weapontarget = TARGETALL;
        types_[FACTORY].canrefine = 1;
        types_[SLOW].resource = 400;
    }

    // Troopers (UNIT) and tanks (SLOW) move as the type file the game ships says: its speeds, read by the
    // game's own parser, replace the fixture's.
    void UseShippedSpeeds() {
        std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/tessarin/main/entity/units.txt",
                         std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        char error[300] = "";
        ASSERT_TRUE(
            ParseEntityTypes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error, sizeof error))
            << error;
        const int trooper = TypeAt(FindEntityType("TROOPER"))->speed,
                  tank = TypeAt(FindEntityType("TANK"))->speed;
        FreeEntityTypes();
        for (int i = 0; i < TEST_TYPES; ++i) entity_types[i] = &types_[i];
        types_[UNIT].speed = trooper;
        types_[SLOW].speed = tank;
    }

    // The map from the drawing; '~' is water, blocked as rock is.
    void Draw(std::vector<std::string> rows) {
        for (std::string& row : rows) std::replace(row.begin(), row.end(), '~', '#');
        DrawMap(rows);
    }

    struct Named {
        std::string name;
        Entity* e;
        int spot_x = 0, spot_y = 0; // its own spot, as its order gave it
    };
    Entity* Place(const std::string& name, int type, char mark, uint32_t id) {
        return PlaceAt(name, type, MarkX(mark), MarkY(mark), id);
    }
    Entity* PlaceAt(const std::string& name, int type, int x, int y, uint32_t id) {
        Entity* e = Create(type, x, y, id);
        units_.push_back({name, e});
        return e;
    }
    Named* Find(const Entity* e) {
        for (Named& n : units_)
            if (n.e == e) return &n;
        return nullptr;
    }
    // What a unit was doing, in words.
    static std::string Describe(const Named& n) {
        const Entity* e = n.e;
        std::ostringstream out;
        out << n.name << " (id " << e->id << ") at (" << e->x << "," << e->y << ")";
        if (e->hit_points <= 0) return out.str() + ", dead";
        const bool resting =
            !e->coarse_path && !e->fine_path && e->x == e->waypoint_x && e->y == e->waypoint_y;
        if (resting)
            out << ", at rest";
        else
            out << ", heading for (" << e->waypoint_x << "," << e->waypoint_y << ")";
        out << ", destination (" << e->dest_x << "," << e->dest_y << "), own spot (" << n.spot_x << ","
            << n.spot_y << ")";
        if (e->stuck_frames) out << ", held up " << e->stuck_frames << " frames";
        if (e->ghost_move)
            out << ", walking a leg through units";
        else if (e->fine_path)
            out << ", walking a planned leg";
        if (e->cangather)
            out << (e->harvesting ? ", sent to mine" : ", not mining") << ", carrying " << e->load;
        return out.str();
    }

    // The members of one group order to the goal, as the selection's order gives it: each gets its spot.
    void Order(const std::vector<Entity*>& members, int x, int y) {
        StartPathBudget();
        GroupOrder group(x, y);
        for (Entity* e : members) {
            OrderGroupMember(&group, e, x, y, 40);
            Named* n = Find(e);
            n->spot_x = e->deferred_x != -1 ? e->deferred_x : e->dest_x;
            n->spot_y = e->deferred_x != -1 ? e->deferred_y : e->dest_y;
        }
    }
    // A gatherer sent to mine the field, as an order tap on the field sends it.
    void SendToMine(Entity* g, const Entity* field) {
        g->harvest_x = field->x;
        g->harvest_y = field->y;
        g->harvesting = 1;
        Order({g}, field->x, field->y);
    }

    // Plays frames of the entity pass, judging each: every named ground unit on free ground, no two of one
    // side on one another longer than a second (a unit walks through one of the other side's only to break a
    // jam). Returns at the first failure.
    void Play(const std::string& scene, int frames) {
        std::map<std::pair<const Entity*, const Entity*>, int> runs;
        for (int f = 0; f < frames; ++f) {
            StartPathBudget();
            UpdateEntities();
            if (after_frame_) after_frame_(f);
            std::map<std::pair<const Entity*, const Entity*>, int> now;
            for (size_t i = 0; i < units_.size(); ++i) {
                const Named& a = units_[i];
                if (a.e->hit_points <= 0) continue;
                ASSERT_TRUE(OnFreeGround(a.e->x, a.e->y))
                    << "scene " << scene << ", frame " << f << ": " << Describe(a)
                    << " stands on rock, water or in a building";
                for (size_t j = i + 1; j < units_.size(); ++j) {
                    const Named& b = units_[j];
                    if (IsEnemyId(a.e->id) != IsEnemyId(b.e->id) || b.e->hit_points <= 0) continue;
                    const int reach = std::max(a.e->size, b.e->size);
                    if (std::abs(a.e->x - b.e->x) >= reach || std::abs(a.e->y - b.e->y) >= reach) continue;
                    const auto key = std::make_pair(a.e, b.e);
                    const int run = now[key] = runs[key] + 1;
                    ASSERT_LE(run, A_SECOND) << "scene " << scene << ", frame " << f << ": " << Describe(a)
                                             << ", and " << Describe(b) << ", stand on one another";
                }
            }
            runs.swap(now);
        }
    }
    void ExpectOnTheirSpots(const std::string& scene, const std::vector<Entity*>& members) {
        ExpectAtRestWithin(scene, members, ON_SPOT, "is not on its spot");
    }
    // Members that arrived may have stepped aside for later ones since (and stay where they stepped to):
    // each ends at rest within a lone unit's arrival tolerance of its own spot.
    void ExpectBesideTheirSpots(const std::string& scene, const std::vector<Entity*>& members) {
        ExpectAtRestWithin(scene, members, BESIDE_SPOT, "stopped short of its spot");
    }
    // Each member at rest within `reach` pixels of its own spot on both axes.
    void ExpectAtRestWithin(const std::string& scene, const std::vector<Entity*>& members, int reach,
                            const char* short_of_it) {
        for (Entity* e : members) {
            const Named& n = *Find(e);
            EXPECT_TRUE(std::abs(e->x - n.spot_x) <= reach && std::abs(e->y - n.spot_y) <= reach)
                << "scene " << scene << ": " << Describe(n) << " " << short_of_it;
            EXPECT_TRUE(!e->coarse_path && !e->fine_path && e->x == e->waypoint_x && e->y == e->waypoint_y)
                << "scene " << scene << ": " << Describe(n) << " still moves";
        }
    }

    std::vector<Named> units_;
    std::function<void(int)> after_frame_;
};

// A one-cell corridor between two rooms: A is in the west room, E in the corridor, G in the east room.
const std::vector<std::string> ONE_CELL_CORRIDOR = {
    "#########################", "#.....#############.....#", "#.A..........E........G.#",
    "#.....#############.....#", "#########################",
};

// A trooper sent through a one-cell corridor that an enemy trooper stands in: it passes the blocker (through
// it, as nothing else breaks the jam) and never leaves the corridor's cells for the rock round it.
TEST_F(MovementSceneTest, OneCellCorridorWithABlocker) {
    Draw(ONE_CELL_CORRIDOR);
    Entity* trooper = Place("trooper", UNIT, 'A', 1);
    Place("enemy blocker", UNIT, 'E', ENEMY);
    Order({trooper}, MarkX('G'), MarkY('G'));
    Play("corridor", 600);
    ExpectOnTheirSpots("corridor", {trooper});
}

// A trooper of the enemy's sent through a one-cell corridor that another of the enemy's stands in at rest:
// the one at rest has no room to step aside to, and an enemy's unit never plans its way again, so before
// this nothing broke the jam (an enemy's wave stood so round one point of its route for the rest of a
// mission). Held up by its own for long, it walks on through the one in its way, in the corridor's cells
// only, and gets to its spot; the one at rest stays where it stands.
TEST_F(MovementSceneTest, AnEnemysUnitHeldUpByItsOwnInACorridorWalksOnThroughIt) {
    Draw(ONE_CELL_CORRIDOR);
    Entity* mover = Place("enemy trooper on its way", UNIT, 'A', ENEMY);
    Entity* resting = Place("enemy trooper at rest", UNIT, 'E', ENEMY + 1);
    Order({mover}, MarkX('G'), MarkY('G'));
    Play("enemy's corridor", 900);
    ExpectOnTheirSpots("enemy's corridor", {mover});
    EXPECT_TRUE(resting->x == MarkX('E') && resting->y == MarkY('E'))
        << "scene enemy's corridor: " << Describe(*Find(resting)) << " was moved";
}

// A trooper hemmed in by enemy troopers (which never step aside), its leg's end straight across a wall from
// it (as when the corner of its route is taken and the leg is sent to a free spot beside it): the leg it
// walks through the units to break the jam goes round the wall (the search round the units finds no way, so
// it searches round the rock alone), never onto it, and it gets there.
TEST_F(MovementSceneTest, ALegThroughACrowdGoesRoundTheRock) {
    Draw({
        "################",
        "#..............#",
        "#.....G........#",
        "#..............#",
        "###########....#",
        "#.....A........#",
        "#..............#",
        "#..............#",
        "################",
    });
    Entity* trooper = Place("trooper", UNIT, 'A', 1);
    trooper->waypoint_x = trooper->dest_x = MarkX('G');
    trooper->waypoint_y = trooper->dest_y = MarkY('G');
    units_.back().spot_x = MarkX('G'), units_.back().spot_y = MarkY('G');
    int k = 0;
    for (int dy : {-20, 0, 20})
        for (int dx : {-20, 0, 20})
            if ((dx || dy) && OnFreeGround(trooper->x + dx, trooper->y + dy)) {
                PlaceAt("enemy trooper " + std::to_string(k + 1), UNIT, trooper->x + dx, trooper->y + dy,
                        ENEMY + k);
                ++k;
            }
    Play("crowd by the rock", 900);
    ExpectOnTheirSpots("crowd by the rock", {trooper});
}

// Two buildings side by side whose blocks of cells meet corner to corner, as a base's factory and a turret
// do: the fine search's diagonal step passes between them at that point. A unit of the enemy's (which never
// plans its leg again when it is held up) stands where such a leg brought it: a pixel left of the point and
// two above it, its waypoint across, where its whole step and both steps along the edges land in one of the
// two blocks; or on the point itself (the corner pixel of the free cell above it) with a leg on to its spot
// at a shallow slope, where every step it rounds to, on one axis, lands in one of them (tanks of a wave
// stood so in mission 3's base, by its power plant and a turret, for the rest of the game). Each kind (a
// harvester, a trooper, a slow tank) comes up to the point and passes it, and ends on its spot beyond (an
// enemy harvester stood so beside its base for the rest of a mission, never mining).
TEST_F(MovementSceneTest, ThePointWhereTwoBuildingsBlocksMeet) {
    const struct {
        const char* name;
        int type;
    } kinds[] = {{"enemy harvester", GATHERER}, {"enemy trooper", UNIT}, {"enemy tank", SLOW}};
    const struct {
        const char* name;
        int x, y;
        bool diagonal_leg; // to (105, 104) first, across the point; else straight to its spot
    } starts[] = {{"beside the point", 95, 94, true}, {"on the point", 95, 95, false}};
    for (const auto& kind : kinds)
        for (const auto& start : starts) {
            ResetEntityStore();
            units_.clear();
            Draw({
                "##############",
                "#............#",
                "#............#",
                "#.....bbb....#",
                "#.....bbb....#",
                "#.....bbb....#",
                "#..bbb.......#",
                "#..bbb.......#",
                "#..bbb....G..#",
                "#............#",
                "##############",
            });
            // The blocks meet at (96, 96): cell (5, 5) is free above it on the left, (6, 6) below it on the
            // right.
            const std::string scene = std::string("blocks' corner, ") + kind.name + " " + start.name;
            Entity* e = PlaceAt(kind.name, kind.type, start.x, start.y, ENEMY);
            if (start.diagonal_leg) {
                e->waypoint_x = 105, e->waypoint_y = 104;
                PushWaypoint(&e->coarse_path, MarkX('G'), MarkY('G'), -1);
            } else {
                e->waypoint_x = MarkX('G'), e->waypoint_y = MarkY('G');
            }
            e->dest_x = units_.back().spot_x = MarkX('G');
            e->dest_y = units_.back().spot_y = MarkY('G');
            Play(scene, 300);
            ExpectOnTheirSpots(scene, {e});
        }
}

// A tank of the enemy's on its way out of its base between two troopers of its garrison at rest, one 21
// pixels to its right, one 21 below and 9 to its left: its step toward its goal (down and right) and both
// slides come within the tank's box of one of them, outside the troopers' own smaller boxes. The trooper
// that holds it up is asked aside (an enemy's unit never plans its leg again, so nothing else frees it) and
// the tank goes on to its spot (a wave's tanks stood so in their base for the rest of a mission).
TEST_F(MovementSceneTest, ATankBetweenTwoTroopersAtRest) {
    Draw(std::vector<std::string>(20, std::string(20, '.')));
    Entity* tank = PlaceAt("enemy tank", SLOW, 120, 100, ENEMY);
    PlaceAt("enemy trooper at its right", UNIT, 141, 101, ENEMY + 1);
    PlaceAt("enemy trooper below it", UNIT, 111, 121, ENEMY + 2);
    Order({tank}, 225, 247);
    Play("between two troopers", 900);
    ExpectOnTheirSpots("between two troopers", {tank});
}

// Two troopers left standing on one another in the middle of a crowd of enemy troopers (which never step
// aside), no free spot within reach round them: one walks out through the crowd to the nearest free spot
// beyond it, on free ground, and the two stand apart within a second.
TEST_F(MovementSceneTest, TwoOnOneAnotherInACrowdPart) {
    Draw(std::vector<std::string>(14, std::string(24, '.')));
    PlaceAt("trooper 1", UNIT, 192, 112, 1);
    PlaceAt("trooper 2", UNIT, 196, 116, 2);
    int k = 0;
    for (int dy = -44; dy <= 44; dy += 22)
        for (int dx = -44; dx <= 44; dx += 22)
            if (dx || dy) {
                PlaceAt("enemy trooper " + std::to_string(k + 1), UNIT, 194 + dx, 114 + dy, ENEMY + k);
                ++k;
            }
    Play("crowd", 300);
    for (const Named& n : units_) EXPECT_TRUE(OnFreeGround(n.e->x, n.e->y)) << Describe(n);
}

// Five (three troopers, two tanks) sent over a river that one ford two cells wide crosses: all cross by the
// ford, none steps into the water, and all end on their spots on the far bank.
TEST_F(MovementSceneTest, RiverWithOneFord) {
    Draw({
        "##########################",
        "#..........~~...........#",
        "#.A........~~...........#",
        "#..B.......~~...........#",
        "#.C........~~.......G...#",
        "#..D....................#",
        "#.E.....................#",
        "#..........~~...........#",
        "#..........~~...........#",
        "#..........~~...........#",
        "##########################",
    });
    const std::vector<Entity*> members = {Place("trooper 1", UNIT, 'A', 1), Place("tank 1", SLOW, 'B', 2),
                                          Place("trooper 2", UNIT, 'C', 3), Place("tank 2", SLOW, 'D', 4),
                                          Place("trooper 3", UNIT, 'E', 5)};
    Order(members, MarkX('G'), MarkY('G'));
    Play("river", 1200);
    ExpectOnTheirSpots("river", members);
    for (Entity* e : members) EXPECT_GT(e->x, 13 * CELL_PIXELS) << Describe(*Find(e)) << " did not cross";
}

// A mixed group of the shipped troopers and tanks (their speeds as the game's type file gives them) ordered
// 600 pixels east over open ground: the last of them arrives within five seconds of the first, so that an
// army sent out together arrives together and none meets the enemy alone.
TEST_F(MovementSceneTest, AMixedGroupOfTheShippedTypesArrivesTogether) {
    UseShippedSpeeds();
    Draw(std::vector<std::string>(16, std::string(48, '.')));
    std::vector<Entity*> members;
    for (int k = 0; k < 8; ++k) {
        const bool tank = k % 2 == 1;
        members.push_back(PlaceAt(std::string(tank ? "tank " : "trooper ") + std::to_string(k / 2 + 1),
                                  tank ? SLOW : UNIT, 48 + 40 * (k / 4), 72 + 36 * (k % 4), 1 + k));
    }
    constexpr int GOAL_X = 68 + 600, GOAL_Y = 126; // 600 pixels east of the group's middle
    Order(members, GOAL_X, GOAL_Y);
    // Arrived: within a lone unit's arrival tolerance of the point it was sent to.
    std::map<const Entity*, int> arrived;
    after_frame_ = [&](int frame) {
        for (Entity* e : members)
            if (!arrived.count(e) && std::abs(e->x - GOAL_X) <= BESIDE_SPOT &&
                std::abs(e->y - GOAL_Y) <= BESIDE_SPOT)
                arrived[e] = frame;
    };
    Play("mixed group", 60 * A_SECOND);
    const Entity *first = nullptr, *last = nullptr;
    for (Entity* e : members) {
        ASSERT_TRUE(arrived.count(e)) << "scene mixed group: " << Describe(*Find(e)) << " never arrived";
        if (!first || arrived[e] < arrived[first]) first = e;
        if (!last || arrived[e] > arrived[last]) last = e;
    }
    EXPECT_LE(arrived[last] - arrived[first], 5 * A_SECOND)
        << "scene mixed group: " << Describe(*Find(first)) << ", arrived at frame " << arrived[first] << "; "
        << Describe(*Find(last)) << ", arrived at frame " << arrived[last];
}

// A base of three buildings close together, a cell or two apart: a group sent from one side of it to the
// other goes round and between them, none into a building, and ends on its spots.
TEST_F(MovementSceneTest, BaseOfThreeBuildings) {
    std::vector<std::string> rows(20, std::string(24, '.'));
    rows[3][2] = 'A', rows[4][3] = 'B', rows[5][2] = 'C', rows[6][3] = 'D';
    rows[15][20] = 'G';
    Draw(rows);
    // The command centre, the power plant and the factory of a base, their boxes 48 pixels wide.
    Create(FACTORY, 10 * CELL_PIXELS, 8 * CELL_PIXELS, 50);
    Create(FACTORY, 14 * CELL_PIXELS, 11 * CELL_PIXELS, 51);
    Create(FACTORY, 9 * CELL_PIXELS, 13 * CELL_PIXELS, 52);
    const std::vector<Entity*> members = {Place("trooper 1", UNIT, 'A', 1), Place("tank", SLOW, 'B', 2),
                                          Place("trooper 2", UNIT, 'C', 3), Place("trooper 3", UNIT, 'D', 4)};
    Order(members, MarkX('G'), MarkY('G'));
    Play("base", 1500);
    ExpectOnTheirSpots("base", members);
}

// Four units east of a building sent to a spot just past its far corner: the building stands between them
// and their spots; each goes round it and ends on its own spot (none stops on the near side).
TEST_F(MovementSceneTest, GoalBehindABuilding) {
    std::vector<std::string> rows(20, std::string(24, '.'));
    rows[4][17] = 'A', rows[5][18] = 'B', rows[6][17] = 'C', rows[5][16] = 'D';
    rows[12][5] = 'G';
    Draw(rows);
    Create(FACTORY, 10 * CELL_PIXELS, 9 * CELL_PIXELS, 50);
    const std::vector<Entity*> members = {Place("trooper 1", UNIT, 'A', 1), Place("tank 1", SLOW, 'B', 2),
                                          Place("trooper 2", UNIT, 'C', 3), Place("tank 2", SLOW, 'D', 4)};
    Order(members, MarkX('G'), MarkY('G'));
    Play("behind a building", 1500);
    ExpectOnTheirSpots("behind a building", members);
}

// Four groups sent one after another, two seconds apart, to one staging point, as a player gathers an army:
// the later groups' members get spots of their own beside those the earlier ones head for or stand on (not
// the same spots again), none stands on another for longer than a second, and all end at their spots or,
// having stepped aside for a later one, beside them; none stops short where it was held up.
TEST_F(MovementSceneTest, GroupsSentOneAfterAnotherToOneStagingPoint) {
    std::vector<std::string> rows(30, std::string(34, '.'));
    const char* starts = "ABCDEFGHIJKLMNOP";
    const int at[16][2] = {{2, 2},  {3, 4},  {2, 6},  {4, 3},  {30, 2},  {31, 4},  {29, 6},  {31, 7},
                           {2, 26}, {4, 27}, {3, 24}, {5, 25}, {30, 26}, {31, 24}, {28, 27}, {30, 22}};
    for (int k = 0; k < 16; ++k) rows[at[k][1]][at[k][0]] = starts[k];
    rows[15][17] = 'Z';
    Draw(rows);
    std::vector<std::vector<Entity*>> groups(4);
    for (int k = 0; k < 16; ++k) {
        const bool tank = k % 4 == 1 || k % 4 == 3;
        groups[k / 4].push_back(Place(std::string(tank ? "tank " : "trooper ") + std::to_string(k + 1),
                                      tank ? SLOW : UNIT, starts[k], 1 + k));
    }
    after_frame_ = [&](int frame) {
        if (frame % (2 * A_SECOND) == 0 && frame / (2 * A_SECOND) < 4)
            Order(groups[frame / (2 * A_SECOND)], MarkX('Z'), MarkY('Z'));
    };
    Play("staging point", 2400);
    for (const std::vector<Entity*>& g : groups) ExpectBesideTheirSpots("staging point", g);
}

// A tank stands on its own spot, on the straight way of a trooper of another order that is sent past it: the
// tank steps aside for it and, once the trooper is past, goes back onto its spot (it does not stay where it
// stepped to, nor step back into the trooper's way while that one is still by).
TEST_F(MovementSceneTest, AUnitThatStepsAsideForAnotherOrderGoesBackToItsSpot) {
    Draw({
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..A......T..................G.",
        "..............................",
        "..............................",
        "..............................",
    });
    Entity* tank = Place("tank", SLOW, 'T', 1);
    Order({tank}, MarkX('T'), MarkY('T'));
    Play("tank on its spot", A_SECOND);
    Entity* trooper = Place("trooper", UNIT, 'A', 2);
    Order({trooper}, MarkX('G'), MarkY('G'));
    bool stepped_aside = false;
    after_frame_ = [&](int) {
        stepped_aside = stepped_aside || std::abs(tank->x - MarkX('T')) > ON_SPOT ||
                        std::abs(tank->y - MarkY('T')) > ON_SPOT;
    };
    Play("trooper past the tank", 30 * A_SECOND);
    EXPECT_TRUE(stepped_aside) << "scene trooper past the tank: " << Describe(*Find(tank))
                               << " never made way (the scene shows nothing)";
    ExpectOnTheirSpots("trooper past the tank", {tank, trooper});
}

// Four gatherers sent one by one, a second apart, to one field beside a refinery, played for two minutes:
// each mines from a spot of its own within reach, unloads and comes back, none stands idle while the field
// holds crystals for more than a second, and together they bring in what four working harvesters do.
TEST_F(MovementSceneTest, CrowdedFieldWithFourGatherers) {
    Draw({
        "##########################",
        "#........................#",
        "#..1.....................#",
        "#..2.....................#",
        "#..3..........F..........#",
        "#..4.....................#",
        "#.....R..................#",
        "#........................#",
        "#........................#",
        "##########################",
    });
    Create(FACTORY, MarkX('R'), MarkY('R'), 50);
    Entity* field = Create(R0MINERAL, MarkX('F'), MarkY('F'), NEUTRAL_ID);
    // More than four can mine in the scene's time, so that what they bring in counts their work.
    field->hit_points = field->max_hit_points = 4 * 8 * 250;
    std::vector<Entity*> gatherers;
    for (char mark : {'1', '2', '3', '4'})
        gatherers.push_back(Place(std::string("harvester ") + mark, GATHERER, mark, 1 + (mark - '1')));
    // The field is deleted once it is used up, so it is looked for by its place each frame, as a gatherer
    // looks for it, and never read through its pointer after the first orders.
    const int field_x = field->x, field_y = field->y;
    auto field_stands = [&] {
        for (const Entity* n = mission.entity_list; n; n = n->next)
            if (n->type == R0MINERAL && n->x == field_x && n->y == field_y && n->hit_points > 0) return true;
        return false;
    };
    std::map<const Entity*, int> idle;
    int longest_idle = 0;
    std::string longest_idle_seen;
    after_frame_ = [&](int frame) {
        const bool has_crystals = field_stands();
        if (frame % A_SECOND == 0 && frame / A_SECOND < 4 && has_crystals)
            SendToMine(gatherers[frame / A_SECOND], field);
        for (Entity* g : gatherers) {
            const bool resting = !g->coarse_path && !g->fine_path && g->x == g->waypoint_x &&
                                 g->y == g->waypoint_y && g->deferred_x == -1;
            const bool mining = std::abs(g->x - field_x) <= HARVEST_RANGE &&
                                std::abs(g->y - field_y) <= HARVEST_RANGE && g->harvesting;
            idle[g] = g->harvest_x != -1 && resting && !mining && has_crystals ? idle[g] + 1 : 0;
            if (idle[g] <= longest_idle) continue;
            longest_idle = idle[g];
            longest_idle_seen = "frame " + std::to_string(frame) + ": " + Describe(*Find(g));
        }
    };
    Play("field", 4000);
    EXPECT_LE(longest_idle, A_SECOND)
        << "scene field, " << longest_idle_seen << ", stood idle beside the field";
    // A load of 250 takes 400 frames of mining, the way there and back some 200 more: five or six loads each.
    EXPECT_GE(mission.player_account.amount, 4 * 5 * 250) << "the four brought in too little";
}

// A harvester with a full load standing idle short of its refinery, out of its reach: its way there was
// planned again to a free spot farther out (the spot by the refinery that it was sent to was taken by then),
// or it was asked aside on the way. The refinery's east and north sides are crowded with troopers at rest.
// Whatever side it stands on, the game sends it on to deliver (to a spot of its own within reach, round the
// crowd) and then back to its field: it never stands idle with its load for more than a second, it brings in
// its load and it mines again.
TEST_F(MovementSceneTest, ALoadedHarvesterShortOfACrowdedRefineryGoesOnToDeliver) {
    const struct {
        const char* where;
        int dx, dy; // from the refinery's centre
    } cases[] = {
        {"80 pixels north of it, beyond the troopers", 0, -80},
        {"80 pixels east of it, behind the troopers", 80, 10},
        {"80 pixels west of it, where no unit stands", -80, 0},
    };
    for (const auto& c : cases) {
        ResetEntityStore();
        ResetMissionState();
        units_.clear();
        Draw({
            "##########################",
            "#........................#",
            "#........................#",
            "#........................#",
            "#........................#",
            "#........................#",
            "#.......R.............F..#",
            "#........................#",
            "#........................#",
            "#........................#",
            "#........................#",
            "#........................#",
            "##########################",
        });
        const std::string scene = std::string("loaded short of the refinery, ") + c.where;
        const Entity* refinery = Create(FACTORY, MarkX('R'), MarkY('R'), 50);
        const Entity* field = Create(R0MINERAL, MarkX('F'), MarkY('F'), NEUTRAL_ID);
        const int rx = refinery->x, ry = refinery->y;
        int k = 0;
        auto trooper = [&](int x, int y) {
            ++k;
            PlaceAt("trooper " + std::to_string(k), UNIT, x, y, 10 + k);
        };
        for (int d = -40; d <= 40; d += 20) {
            trooper(rx + 40, ry + d);
            if (d < 40) trooper(rx + d, ry - 40);
        }
        Entity* h = PlaceAt("harvester", GATHERER, rx + c.dx, ry + c.dy, 1);
        h->harvest_x = field->x;
        h->harvest_y = field->y;
        h->load = GATHERER_FULL_LOAD;
        int idle = 0, longest = 0;
        bool mined_after = false;
        std::string seen;
        after_frame_ = [&](int frame) {
            const bool resting = !h->coarse_path && !h->fine_path && h->x == h->waypoint_x &&
                                 h->y == h->waypoint_y && h->deferred_x == -1;
            idle = resting && !h->harvesting && h->load > 0 ? idle + 1 : 0;
            mined_after = mined_after || (mission.player_account.amount > 0 && h->harvesting && h->load > 0);
            if (idle <= longest) return;
            longest = idle;
            seen = "frame " + std::to_string(frame) + ": " + Describe(*Find(h));
        };
        Play(scene, 30 * A_SECOND);
        EXPECT_LE(longest, A_SECOND) << "scene " << scene << ", " << seen << ", stood idle with its load";
        EXPECT_GE(mission.player_account.amount, GATHERER_FULL_LOAD)
            << "scene " << scene << ": " << Describe(*Find(h)) << " did not deliver its load";
        EXPECT_TRUE(mined_after) << "scene " << scene << ": " << Describe(*Find(h))
                                 << " did not mine again after it delivered";
    }
}

} // namespace
