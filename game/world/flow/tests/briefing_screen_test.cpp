// The briefing screen: the mission's name and briefing over the saved picture (a golden frame), read once
// per showing from the MISSIONBEGIN section only, ended by a tap at the bottom, and the texts kept when the
// next file lacks them or its folder name is too long to read.
#include <gtest/gtest.h>

#include "game/world/flow/briefing_screen.h"
#include "game/world/mission/mission_file.h"
#include "game/world/tests/world_screen_fixture.h"

namespace {

class BriefingScreenTest : public WorldScreenTest {
protected:
    void SetUp() override {
        WorldScreenTest::SetUp();
        flow.briefing_loaded = flow.briefing_loading = 0;
        flow.mission_name = flow.mission_briefing = nullptr;
        CreateBriefingImage();
        for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i)
            saved_screen[i] = MakeRgb565(0, (i / SCREEN_WIDTH) % 256, 60);
    }
    void Tap(int y) { BriefingPenUp(nullptr, 0, MAKELPARAM(120, y)); }
};

TEST_F(BriefingScreenTest, TheMissionTextsShowOverTheSavedPictureUntilATapAtTheBottom) {
    WriteText("\\m1\\data.txt",
              "ENTITYBEGIN\n\tname(Not this)\nENTITYEND\nMISSIONBEGIN\n\tmusic(\\main\\music\\theme.wav)\n"
              "\tname(First contact)\n\tbriefing(Build a base*then\\nattack.)\nMISSIONEND\nEND\n"
              "MISSIONBEGIN name(Past the end) MISSIONEND");
    flow.game_state = STATE_BRIEFING;
    const int frames = FramesShown();
    DrawBriefing("\\m1");
    EXPECT_EQ(FramesShown(), frames + 1);
    EXPECT_STREQ(flow.mission_name, "First contact");
    EXPECT_STREQ(flow.mission_briefing, "Build a base,then \nattack.");
    EXPECT_EQ(flow.briefing_loaded, 1);
    EXPECT_EQ(HashBackBuffer(*screen_), 8398955089561528342ull);
    DumpFrame("briefing");
    // Read once: a changed file is not read again during the same showing.
    WriteText("\\m1\\data.txt", "MISSIONBEGIN name(Changed) MISSIONEND");
    DrawBriefing("\\m1");
    EXPECT_STREQ(flow.mission_name, "First contact");
    Tap(289);
    EXPECT_EQ(flow.game_state, STATE_BRIEFING);
    Tap(290);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(flow.briefing_loaded, 0);
}

TEST_F(BriefingScreenTest, AFileWithoutTheTextsOrAFolderTooLongKeepsThePreviousOnes) {
    WriteText("\\m1\\data.txt", "MISSIONBEGIN,name(One),briefing(Brief one),MISSIONEND");
    WriteText("\\m2\\data.txt", "MISSIONBEGIN,briefing(Brief two),MISSIONEND");
    ASSERT_TRUE(ParseBriefing("\\m1"));
    ASSERT_TRUE(ParseBriefing("\\m2"));
    EXPECT_STREQ(flow.mission_name, "One");
    EXPECT_STREQ(flow.mission_briefing, "Brief two");
    // "<folder>\data.txt" of 101 characters would be cut into another name: refused, nothing read.
    const std::string folder = "\\" + std::string(BRIEFING_PATH_LIMIT - 9, 'f');
    ClearRefusal();
    EXPECT_FALSE(ParseBriefing(folder.c_str()));
    EXPECT_NE(std::string(last_refusal).find("too long"), std::string::npos);
    EXPECT_STREQ(flow.mission_name, "One");
}

} // namespace
