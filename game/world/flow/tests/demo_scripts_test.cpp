// The demo's scripts and campaign lists as checked in under data/tessarin: every script the flow names
// compiles and plays to its end in bounded time over placeholder pictures, the menu transitions cannot be
// skipped (their last picture is the menus' backdrop), the title menu drawn over its script's picture, and
// the episode list and its sequences read without a refused line, as the tests' list of the shipped missions
// has them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/world/mission/campaign_lists.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/tests/world_screen_fixture.h"
#include "tests/shipped_missions.h"

namespace {

const char* const FLOW_SCRIPTS[] = {TITLE_SCRIPT,        INTRO_SCRIPT,         CREDITS_SCRIPT,
                                    MAIN_MENU_IN_SCRIPT, MAIN_MENU_OUT_SCRIPT, BRIEFING_IN_SCRIPT,
                                    BRIEFING_OUT_SCRIPT, INGAME_MENU_SCRIPT,   INGAME_BRIEFING_SCRIPT};

class DemoScriptsTest : public WorldScreenTest {
protected:
    // Copies a checked-in file into the program folder and writes placeholders for the pictures and
    // sounds it names.
    std::string Install(const std::string& device_name) {
        std::string host = std::string(TEST_SOURCE_DIR) + "/data/tessarin";
        for (char c : device_name) host += c == '\\' ? '/' : c;
        std::ifstream in(host, std::ios::binary);
        EXPECT_TRUE(in.good()) << host;
        std::stringstream text;
        text << in.rdbuf();
        WriteText(device_name, text.str());
        static const std::regex picture(R"((\\[^,()\t\r\n]+\.bbp))"), sound(R"((\\[^,()\t\r\n]+\.wav))");
        const std::string s = text.str();
        for (std::sregex_iterator i(s.begin(), s.end(), picture), end; i != end; ++i)
            WriteFile((*i)[1], PlaceholderPicture(Side((*i)[1], 0), Side((*i)[1], 1), MakeRgb565(40, 70, 120),
                                                  MakeRgb565(200, 230, 255), Label((*i)[1])));
        for (std::sregex_iterator i(s.begin(), s.end(), sound), end; i != end; ++i) WriteWav((*i)[1]);
        return s;
    }
    // Full-screen backdrops are 240x320; the rest are smaller.
    static int Side(const std::string& name, int axis) {
        const bool full =
            name.find("background") != std::string::npos || name.find(".back.") != std::string::npos ||
            name.find("briefing") != std::string::npos || name.find("ingame") != std::string::npos;
        if (full) return axis ? SCREEN_HEIGHT : SCREEN_WIDTH;
        if (name.find("title.bbp") != std::string::npos) return axis ? 60 : 200;
        if (name.find("planet") != std::string::npos) return 160;
        if (name.find("ship") != std::string::npos) return axis ? 24 : 48;
        return axis ? 80 : 160;
    }
    static std::string Label(const std::string& name) {
        const size_t slash = name.rfind('\\');
        return name.substr(slash + 1, name.size() - slash - 5);
    }
    // Plays the compiled script to its end; the number of ticks it took.
    int PlayToEnd(const std::string& dump_name = "", int dump_frame = -1) {
        int ticks = 0, frame = 0;
        while (script.script_running && ticks < 3000) {
            const int before = FramesShown();
            Tick(TickScript);
            ++ticks;
            if (FramesShown() != before && ++frame == dump_frame) DumpFrame(dump_name);
        }
        return ticks;
    }
};

TEST_F(DemoScriptsTest, EveryScriptOfTheFlowPlaysToItsEnd) {
    for (const char* name : FLOW_SCRIPTS) {
        SCOPED_TRACE(name);
        const std::string text = Install(name);
        ClearRefusal();
        ASSERT_TRUE(CompileScript(name)) << last_refusal;
        // The menu and briefing transitions save the backdrop their screen draws on: never skipped.
        const bool into_screen = text.find("\tsave\nSCRIPTEND") != std::string::npos;
        EXPECT_EQ(script.script_can_skip, into_screen ? 0 : 1);
        const int ticks = PlayToEnd(name == FLOW_SCRIPTS[1] ? "intro_frame" : "", 60);
        EXPECT_LT(ticks, 3000);
        EXPECT_EQ(flow.game_state, STATE_NEXT);
    }
}

TEST_F(DemoScriptsTest, TheTitleMenuDrawsOverThePictureItsScriptSaved) {
    Install("\\main\\menu\\main.script.in.txt");
    WriteMenuPictures();
    LoadMenuImages();
    ASSERT_TRUE(CompileScript("\\main\\menu\\main.script.in.txt"));
    PlayToEnd();
    flow.game_state = STATE_TITLE_MENU;
    DrawTitleMenu();
    DumpFrame("title_menu_demo");
    // The backdrop's top left shows through beside the buttons.
    EXPECT_EQ(At(5, 300), saved_screen[300 * SCREEN_WIDTH + 5]);
    EXPECT_NE(saved_screen[300 * SCREEN_WIDTH + 5], 0);
}

// The game reads the shipped campaign as the tests' list of the shipped missions has it: every episode's
// sequence, in order, without a refused line.
TEST_F(DemoScriptsTest, TheCampaignListsReadWithoutARefusedLine) {
    Install("\\main\\episodes.txt");
    ClearRefusal();
    EXPECT_TRUE(LoadEpisodes()) << last_refusal;
    ASSERT_GE(run.episode_count, 1);
    std::vector<std::string> read, listed;
    for (int e = 0; e < run.episode_count; ++e) {
        const std::string sequence = run.episodes[e].sequence;
        Install(sequence);
        EXPECT_TRUE(LoadSequence(sequence.c_str())) << last_refusal;
        for (int i = 0; i < run.sequence_count; ++i)
            if (run.sequence_entries[i].is_map)
                read.push_back(std::to_string(e) + ":" + run.sequence_entries[i].name);
    }
    for (const ShippedMission& m : ShippedMissions())
        if (m.episode >= 0) listed.push_back(std::to_string(m.episode) + ":" + m.folder);
    EXPECT_GE(listed.size(), 3u);
    EXPECT_EQ(read, listed);
}

} // namespace
