// The sight check on mission texts read by the game's reader: a warning for each fighting type of the
// player's (placed, spawned, on the technology list) that the enemy's longest weapon (placed, spawned or
// made by its AI) outranges through the fog, and none where the player sees far enough. The types are the
// demo's list filled by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/world/tests/mission_fixture.h"
#include "game/world/view/tests/staged_data.h"
#include "tools/tessarin/tessarin_data/data_check.h"
#include "tools/tessarin/tessarin_data/sight_check.h"

namespace {

class SightCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TANK fires from 120; TROOPER from 70 and sees 100 (64 surely on both axes), GUNSHIP sees 192 (128
        // surely); TURRET fires from 110.
        types_[TANK].range = 120;
        types_[TANK].viewrange = 144;
        types_[TROOPER].range = 70;
        types_[TROOPER].viewrange = 100;
        types_[GUNSHIP].range = 100;
        types_[GUNSHIP].viewrange = 192;
        types_[TURRET].range = 110;
        types_[TURRET].viewrange = 150;
    }
    std::vector<std::string> Warnings(const std::string& text) {
        MissionPlan plan;
        char error[300];
        EXPECT_TRUE(ParseMissionText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "m.txt",
                                     &plan, error, sizeof error))
            << error;
        DataFolder folder("/nonexistent");
        CheckMissionSight(folder, "\\m\\data.txt", plan);
        std::vector<std::string> all;
        for (const DataFinding& f : folder.Findings()) {
            EXPECT_TRUE(f.warning);
            all.push_back(f.text);
        }
        return all;
    }
    static std::string Entity(const char* type, const char* side) {
        return std::string("ENTITYBEGIN\ntype(") + type + ")\nside(" + side + ")\npos(300,300)\nENTITYEND\n";
    }

    MissionTypes types_;
};

TEST_F(SightCheckTest, TheEnemysLongestWeaponAgainstWhatThePlayersFightersSee) {
    const std::string trooper_outranged = "the player's TROOPER sees 64 pixels on both axes through the fog "
                                          "(viewrange 100), the enemy's TANK fires from 120 on both axes: "
                                          "it can be shot from the fog (a viewrange of 192 sees that far)";
    const struct {
        std::string text;
        std::vector<std::string> warnings;
    } cases[] = {
        // Placed on both sides.
        {Entity("TROOPER", "FRIEND") + Entity("TANK", "ENEMY"), {trooper_outranged}},
        // Far-sighted enough, or nothing of the enemy's fires; a view that sees the range along the axes but
        // not on the diagonal is not enough.
        {Entity("GUNSHIP", "FRIEND") + Entity("TANK", "ENEMY"), {}},
        {Entity("TANK", "FRIEND") + Entity("TANK", "ENEMY"),
         {"the player's TANK sees 96 pixels on both axes through the fog (viewrange 144), the enemy's TANK "
          "fires from 120 on both axes: it can be shot from the fog (a viewrange of 192 sees that far)"}},
        {Entity("TROOPER", "FRIEND") + Entity("HARVESTER", "ENEMY"), {}},
        // The turret (110) is outranged only by what the trooper misses.
        {Entity("TROOPER", "FRIEND") + Entity("TURRET", "ENEMY"),
         {"the player's TROOPER sees 64 pixels on both axes through the fog (viewrange 100), the enemy's "
          "TURRET fires from 110 on both axes: it can be shot from the fog (a viewrange of 160 sees that "
          "far)"}},
        // What the player can buy, and what the enemy's AI makes or its events spawn.
        {"TECHLISTBEGIN\nitem(TROOPER)\nTECHLISTEND\nENEMYAIBEGIN\nunittypes(0,TANK)\nENEMYAIEND\n",
         {trooper_outranged}},
        {"EVENTSBEGIN\nevent(300,300,0,ANYMOVETO,SPAWN,w,1,TROOPER,100,100,FRIEND)\n"
         "event(300,300,0,ANYMOVETO,SPAWN,w,1,TANK,100,100,ENEMY,ATTACKING)\nEVENTSEND\n",
         {trooper_outranged}},
        // A type counts for the side that fields it only.
        {Entity("TROOPER", "ENEMY") + Entity("TANK", "FRIEND"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Warnings(c.text), c.warnings) << c.text;
}

// The shipped missions as the build stages them, with the shipped type file: no fighting type of the
// player's can be shot from the fog by a weapon the enemy fields there, on the diagonal either.
TEST(ShippedSightTest, NoFighterOfThePlayersCanBeShotFromTheFog) {
    std::vector<uint8_t> bytes;
    DataFolder staged(StagedDataFolder());
    ASSERT_TRUE(staged.Read("\\main\\missions\\mission2\\data.txt", "test", 0, &bytes))
        << "the build's staged data?";
    for (const DataFinding& f : CheckDataFolder(StagedDataFolder()))
        EXPECT_EQ(f.text.find("shot from the fog"), std::string::npos) << f.file << ": " << f.text;
}

} // namespace
