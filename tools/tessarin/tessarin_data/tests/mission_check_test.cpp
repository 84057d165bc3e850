// The mission check on a folder written in the test: a table of mission files with the findings each must
// give, the maps read at the game's sizes, and ground entities on blocked cells. The types are the demo's
// list filled by hand, so no type file is needed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/world/tests/map_pictures.h"
#include "game/world/tests/mission_fixture.h"
#include "tests/temp_folder.h"
#include "tools/tessarin/tessarin_data/mission_check.h"

namespace {

// A square map of one index, whose palette entry is the grey `grey_of_index` (every other entry i is grey i).
std::vector<uint8_t> Map(int size, uint8_t index, uint8_t grey_of_index) {
    return MapTga(size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size, index),
                  [=](int i) { return GreyColour(i == index ? grey_of_index : i); });
}

// Ground colours: grass, water, rock.
constexpr uint8_t GRASS = 0, WATER = 1, ROCK = 2;
uint32_t GroundColour(int i) {
    return i == GRASS ? 0x5C8A3A : i == WATER ? 0x3E749C : i == ROCK ? 0x7A7874 : GreyColour(i);
}
// A 512x512 texture whose texel (tx, ty) is drawn in look(tx, ty).
std::vector<uint8_t> Texture(const std::function<uint8_t(int, int)>& look) {
    std::vector<uint8_t> indices(512 * 512);
    for (int ty = 0; ty < 512; ++ty)
        for (int tx = 0; tx < 512; ++tx) indices[static_cast<size_t>(ty) * 512 + tx] = look(tx, ty);
    return MapTga(512, 512, indices, GroundColour);
}

class MissionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempFolder("mission-check");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override { ASSERT_TRUE(RemoveTempFolder(root_)); }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const std::string path = root_ + "/" + relative;
        for (size_t slash = root_.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
            mkdir(path.substr(0, slash).c_str(), 0755);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A mission folder whose ground is passable except the cells of the top row (y < 16), drawn as water
    // there and as grass elsewhere.
    void WriteMission(const std::string& folder, const std::string& data, bool maps = true) {
        Write(folder + "/data.txt", std::vector<uint8_t>(data.begin(), data.end()));
        if (!maps) return;
        Write(folder + "/heightmap.tga", Map(256, 40, 40));
        Write(folder + "/texture.tga", Texture([](int, int ty) { return ty < 8 ? WATER : GRASS; }));
        std::vector<uint8_t> occupancy(64 * 64, 255);
        for (int x = 0; x < 64; ++x) occupancy[x] = 0;
        Write(folder + "/occupancy.tga", MapTga(64, 64, occupancy, GreyColour));
    }
    std::vector<std::string> Findings(const std::string& mission) {
        DataFolder folder(root_);
        CheckMissionFolder(folder, mission);
        std::vector<std::string> all;
        for (const DataFinding& f : folder.Findings())
            all.push_back(std::to_string(f.line) + ": " + (f.warning ? "warning: " : "") + f.text);
        return all;
    }

    MissionTypes types_;
    std::string root_;
};

const std::string BASE =
    "ENTITYBEGIN\ntype(COMMAND)\nside(FRIEND)\npos(200,600)\nENTITYEND\n"
    "ENTITYBEGIN\ntype(TANK)\nside(ENEMY)\npos(700,300)\ncondition(WIN,DESTROY)\nENTITYEND\n";

TEST_F(MissionCheckTest, TableOfMissionsAndTheirFindings) {
    const std::string long_message(320, 'a');
    struct Case {
        std::string data;
        std::vector<std::string> findings;
    } cases[] = {
        {BASE, {}},
        {"ENTITYBEGIN\ntype(TANK)\nside(ENEMY)\npos(700,300)\ncondition(WIN,DESTROY)\nENTITYEND\n",
         {"0: the mission has no friendly entity"}},
        {"ENTITYBEGIN\ntype(COMMAND)\nside(FRIEND)\npos(200,600)\nENTITYEND\n",
         {"0: the mission has no win condition on an entity: the game counts it won at its first check"}},
        {BASE + "ENTITYBEGIN\ntype(DRAGON)\nENTITYEND\n", {"13: Invalid entityname in map"}},
        {BASE + "EVENTSBEGIN\nevent(0,0,0,TIME,MESSAGE)\nEVENTSEND\n",
         {"13: warning: an incomplete event line adds nothing"}},
        {BASE +
             "EVENTSBEGIN\nevent(0,0,0,TIME,SPAWN,w,5,TANK,10,10,FRIEND)\nevent(0,0,0,NEVER,WIN)\n"
             "event(0,0,0,TIME,MESSAGE," +
             long_message + ",5)\nEVENTSEND\n",
         {"13: warning: the event adds nothing: its trigger or action is not one the game knows",
          "14: warning: the event adds nothing: its trigger or action is not one the game knows",
          "15: the message is longer than the message line and is cut to 303 characters"}},
        {BASE + "TECHLISTBEGIN\nitem(NUKE)\nTECHLISTEND\nFRIENDLYRESOURCE( 50)\n",
         {"13: warning: the type 'NUKE' is not listed", "15: warning: ' 50' is read as 50"}},
        {BASE +
             "ENTITYBEGIN\ntype(TROOPER)\nside(FRIEND)\npos(300,8)\ncondition(WIN,MOVETO,500,5)\nENTITYEND\n"
             "ENTITYBEGIN\ntype(GUNSHIP)\npos(400,8)\nENTITYEND\n"
             "EVENTSBEGIN\nevent(9,9,0,ANYMOVETO,SPAWN,w,1,TANK,600,2,ENEMY,ATTACKING)\nEVENTSEND\n",
         {"12: TROOPER at (300, 8) stands on a blocked cell",
          "12: the goal of TROOPER lies on a blocked cell", "23: the spawn of TANK lies on a blocked cell"}},
        {BASE + "ENEMYAIBEGIN\ngatheringentity(TROOPER)\nunittypes(0,WRECK)\nunittypes(1,TANK)\nENEMYAIEND\n",
         {"0: the enemy's gatheringentity TROOPER does not gather",
          "0: no type builds the enemy's unit type WRECK: the enemy never produces it"}},
    };
    types_[FACTORY].buildlist = new BuildListNode{TANK, nullptr};
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "main/missions/m" + std::to_string(n++);
        WriteMission(folder, c.data);
        EXPECT_EQ(Findings("\\main\\missions\\m" + std::to_string(n - 1)), c.findings) << c.data;
    }
    delete types_[FACTORY].buildlist;
    types_[FACTORY].buildlist = nullptr;
    // Every folder with a data.txt below \main and \custom is a mission.
    WriteMission("custom/c1", BASE, false);
    Write("main/other/readme.txt", {'x'});
    const std::vector<std::string> missions = FindMissionFolders(root_);
    ASSERT_EQ(missions.size(), 10u);
    EXPECT_EQ(missions.front(), "\\custom\\c1");
    EXPECT_EQ(missions.back(), "\\main\\missions\\m8");
}

// Ground entities that start on a building's 3x3 block of cells: units, fields and later buildings are
// errors at their own lines; flyers, and entities a cell further off, are not.
TEST_F(MissionCheckTest, EntitiesThatStartOnABuildingsCellsAreErrors) {
    auto block = [](const char* type, int x, int y) {
        return std::string("ENTITYBEGIN\ntype(") + type + ")\npos(" + std::to_string(x) + "," +
               std::to_string(y) + ")\nENTITYEND\n";
    };
    // BASE's command centre at (200, 600) holds the cells 11-13 x 36-38 (x 176-223, y 576-623).
    WriteMission("main/missions/crowded", BASE + block("TROOPER", 223, 623) + block("TROOPER", 224, 600) +
                                              block("GUNSHIP", 200, 600) + block("R0MINERAL", 180, 580) +
                                              block("FACTORY", 185, 620) + block("FACTORY", 400, 400) +
                                              block("TANK", 410, 390));
    EXPECT_EQ(
        Findings("\\main\\missions\\crowded"),
        (std::vector<std::string>{"12: TROOPER at (223, 623) starts on the cells of the COMMAND of line 1",
                                  "24: R0MINERAL at (180, 580) starts on the cells of the COMMAND of line 1",
                                  "28: FACTORY at (185, 620) starts on the cells of the COMMAND of line 1",
                                  "36: TANK at (410, 390) starts on the cells of the FACTORY of line 32"}));
}

// Each side's Tessarin against the enemy's attack force. The enemy buys TANKs (500) and TROOPERs (100) at its
// factory, 300 on average, four to a force; HARVESTERs (400) are hired at a command centre, which takes
// Tessarin in.
TEST_F(MissionCheckTest, EachSidesTessarinMustPayForTheEnemysAttackForce) {
    types_[TANK].price = 500;
    types_[TROOPER].price = 100;
    types_[HARVESTER].price = 400;
    types_[HARVESTER].cangather = 1;
    types_[COMMAND].canrefine = 1;
    BuildListNode trooper{TROOPER, nullptr}, tank{TANK, &trooper}, harvester{HARVESTER, nullptr};
    types_[FACTORY].buildlist = &tank;
    types_[COMMAND].buildlist = &harvester;
    auto block = [](const char* type, const char* side, int x, int y, const std::string& more = "") {
        return std::string("ENTITYBEGIN\ntype(") + type + ")\nside(" + side + ")\npos(" + std::to_string(x) +
               "," + std::to_string(y) + ")\n" + more + "ENTITYEND\n";
    };
    auto field = [&](int x, int y, int tessarin) {
        return block("R0MINERAL", "NEUTRAL", x, y, "resource(" + std::to_string(tessarin) + ")\n");
    };
    const std::string ai = "ENEMYAIBEGIN\nunittypes(0,TANK)\nunittypes(1,TROOPER)\nattackforces(4)\n"
                           "gatheringunits(0)\nENEMYAIEND\n";
    const std::string enemy = BASE + block("COMMAND", "ENEMY", 800, 200) +
                              block("FACTORY", "ENEMY", 700, 150) + block("HARVESTER", "ENEMY", 850, 300);
    const std::string never =
        "0: warning: the enemy's Tessarin (1000 at the start and 0 in the fields nearest its refineries) "
        "cannot "
        "pay for the gatherers it hires (0) and its first attack force (4 units at 300 on average): it never "
        "attacks";
    const struct {
        std::string data;
        std::vector<std::string> findings;
    } cases[] = {
        // An enemy without a factory buys nothing: no attack force to pay for.
        {BASE + block("COMMAND", "ENEMY", 800, 200) + ai + "ENEMYRESOURCE(0)\n", {}},
        {enemy + ai + "ENEMYRESOURCE(1000)\n", {never}},
        // A field by the enemy's command centre pays; the second force (8 units, 2400) is paid from 3600 on.
        {enemy + ai + "ENEMYRESOURCE(1000)\n" + field(760, 260, 2600), {}},
        {enemy + ai + "ENEMYRESOURCE(1000)\n" + field(760, 260, 2000),
         {"0: warning: the enemy's Tessarin (1000 at the start and 2000 in the fields nearest its "
          "refineries) "
          "pays for its first attack force (1200 with its gatherers) but not for the second, twice as large "
          "(8 "
          "units at 300 on average): it attacks once"}},
        // A field nearer the player's command centre is the player's.
        {enemy + ai + "ENEMYRESOURCE(1000)\n" + field(260, 560, 9000), {never}},
        // The gatherers it hires come first; a unit that starts in the force is one fewer to buy.
        {enemy +
             "ENEMYAIBEGIN\nunittypes(0,TANK)\nunittypes(1,TROOPER)\nattackforces(4)\ngatheringunits(3)\n"
             "gatheringentity(HARVESTER)\ncommandentity(COMMAND)\nENEMYAIEND\nENEMYRESOURCE(1600)\n" +
             block("TANK", "ENEMY", 650, 350, "mode(DEFENDING)\n"),
         {"0: warning: the enemy's Tessarin (1600 at the start and 0 in the fields nearest its refineries) "
          "cannot "
          "pay for the gatherers it hires (800) and its first attack force (3 units at 300 on average): it "
          "never "
          "attacks"}},
        // The player's army as large as the force, at its own prices, less the soldiers it has.
        {enemy + ai +
             "ENEMYRESOURCE(9000)\nTECHLISTBEGIN\nitem(TROOPER)\nitem(TANK)\nTECHLISTEND\n"
             "FRIENDLYRESOURCE(500)\n" +
             block("TROOPER", "FRIEND", 300, 500),
         {"0: warning: the player's Tessarin (500 at the start and 0 in the fields nearest its refineries) "
          "cannot "
          "pay for an army as large as the enemy's first attack force (4 units less the 1 it starts with, at "
          "300 "
          "on average: 900)"}},
        {enemy + ai +
             "ENEMYRESOURCE(9000)\nTECHLISTBEGIN\nitem(TROOPER)\nitem(TANK)\nTECHLISTEND\n"
             "FRIENDLYRESOURCE(900)\n" +
             block("TROOPER", "FRIEND", 300, 500),
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "economy" + std::to_string(n++);
        WriteMission("main/missions/" + folder, c.data);
        EXPECT_EQ(Findings("\\main\\missions\\" + folder), c.findings) << c.data;
    }
    types_[FACTORY].buildlist = types_[COMMAND].buildlist = nullptr;
}

TEST_F(MissionCheckTest, MapsMustBeThereAtTheGameSizes) {
    WriteMission("main/missions/a", BASE, false);
    Write("main/missions/a/heightmap.tga", Map(128, 40, 40));
    Write("main/missions/a/texture.tga", Map(512, 3, 255)); // white ground
    Write("main/missions/a/texture.tga", [] {
        std::vector<uint8_t> map = Map(512, 3, 255);
        map[17] = 0x20; // says top-down: read bottom-up all the same
        return map;
    }());
    EXPECT_EQ(Findings("\\main\\missions\\a"),
              (std::vector<std::string>{
                  "0: too short for a 256x256 map as the game reads it",
                  "0: warning: the header does not describe a 512x512 bottom-up colour-mapped map; the game "
                  "reads it as one all the same",
                  "0: the file '\\main\\missions\\a\\occupancy.tga' is missing"}));
    Write("main/missions/a/heightmap.tga", Map(256, 40, 40));
    Write("main/missions/a/texture.tga", Map(512, 3, 255));
    Write("main/missions/a/occupancy.tga", Map(64, 255, 255));
    const std::vector<std::string> found = Findings("\\main\\missions\\a");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], "0: 262144 texels are so near white that the world picture may show holes");
}

// The ground as drawn against the cells units may stand on: a river drawn a cell wider than its blocked
// cells, a blocked cell drawn as grass, a rock drawn on free ground; a soft edge of a quarter of a cell's
// texels passes. Past five cells the rest are counted.
TEST_F(MissionCheckTest, GroundDrawnOtherwiseThanItsCellsIsAnError) {
    WriteMission("main/missions/g", BASE);
    const auto findings = [&] { return Findings("\\main\\missions\\g"); };
    ASSERT_EQ(findings(), std::vector<std::string>{});
    // Cells (10, 20) and (11, 20) wholly water, (12, 20) with a quarter of its texels water.
    Write("main/missions/g/texture.tga", Texture([](int tx, int ty) {
              if (ty == 0 && tx / 8 == 40) return GRASS; // a blocked cell's soft edge
              if (ty < 3 && tx / 8 == 41) return GRASS;
              if (ty < 8) return WATER;
              if (ty / 8 == 20 && tx / 8 >= 10 && tx / 8 <= 11) return WATER;
              if (ty / 8 == 20 && tx / 8 == 12 && tx % 8 < 2) return WATER; // a free cell's soft edge
              if (ty / 8 == 30 && tx / 8 == 30 && ty % 8 >= 2) return ROCK;
              return GRASS;
          }));
    EXPECT_EQ(findings(),
              (std::vector<std::string>{
                  "0: cell (41, 0) at (656, 0) is blocked but 24 of its 64 texels are drawn as open "
                  "ground",
                  "0: cell (10, 20) at (160, 320) is free but 64 of its 64 texels are drawn as water or "
                  "rock",
                  "0: cell (11, 20) at (176, 320) is free but 64 of its 64 texels are drawn as water or "
                  "rock",
                  "0: cell (30, 30) at (480, 480) is free but 48 of its 64 texels are drawn as water or "
                  "rock"}));
    // The whole top row drawn as grass: five cells listed, the other 59 counted.
    Write("main/missions/g/texture.tga", Texture([](int, int) { return GRASS; }));
    const std::vector<std::string> all = findings();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], "0: cell (0, 0) at (0, 0) is blocked but 64 of its 64 texels are drawn as open ground");
    EXPECT_EQ(all[5], "0: 59 more cells are drawn otherwise than the occupancy map has them");
}

} // namespace
