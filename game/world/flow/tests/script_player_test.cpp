// Scripts played headless frame by frame: golden back-buffer hashes at chosen frames of a text transition,
// an image move, an alpha fade and a save and restore; the records the macros expand to (including the
// choices for n = 0 and for an end value the interpolation misses); sleeps and skipping; sounds and the
// effects option; the tolerant reading of words, numbers and slots; and the scripts still refused, each
// reported with its file and line.
#include <gtest/gtest.h>

#include <map>

#include "game/world/tests/world_screen_fixture.h"

namespace {

class ScriptPlayerTest : public WorldScreenTest {
protected:
    void SetUp() override {
        WorldScreenTest::SetUp();
        WriteFile("\\t\\box.bbp", PlaceholderPicture(40, 30, MakeRgb565(200, 40, 40), 0xFFFF, "BOX"));
        WriteFile("\\t\\dot.bbp", PlaceholderPicture(20, 20, MakeRgb565(40, 200, 40), 0, ""));
    }
    // Compiles the script text written as \t\s.txt.
    bool Compile(const std::string& text) {
        WriteText("\\t\\s.txt", text);
        return CompileScript("\\t\\s.txt");
    }
    // Ticks until the next present (or the end); false when the script ended first.
    bool NextFrame() {
        const int before = FramesShown();
        for (int i = 0; i < 1000 && script.script_running; ++i) {
            Tick(TickScript);
            if (FramesShown() != before) return true;
        }
        return false;
    }
    std::vector<int> Opcodes() const {
        std::vector<int> ops;
        for (int i = 0; i < script_records.script_command_count; ++i)
            ops.push_back(script_records.script_commands[i].opcode);
        return ops;
    }
};

TEST_F(ScriptPlayerTest, FramesOfTransitionsMovesFadesAndTheSavedScreenMatchTheirGoldenHashes) {
    ASSERT_TRUE(Compile("TEXTBEGIN\nitem(0,HELLO*WORLD\\nSECOND LINE)\nTEXTEND\n"
                        "IMAGEBEGIN\nitem(0,\\t\\box.bbp)\nitem(1,\\t\\dot.bbp)\nIMAGEEND\n"
                        "SCRIPTBEGIN\nclear(0,0,64)\n"
                        "texttransition(0,20,20,255,255,255,0,0,0,10)\n" // frames 1-11
                        "imagemove(0,0,100,200,250,4)\n"                 // 12-16
                        "imagetransition(1,100,60,0,100,2)\n"            // 17-19
                        "imagealpha(1,150,60,50)\nupdate\n"              // 20
                        "restore\nupdate\n"                              // 21
                        "sleep(500)\nblank\nupdate\n"                    // 22
                        "SCRIPTEND\nEND\n"));
    EXPECT_EQ(flow.game_state, STATE_SCRIPT);
    EXPECT_STREQ(script.script_texts[0], "HELLO,WORLD \nSECOND LINE");
    const std::map<int, uint64_t> golden = {{1, 11515955981690592545ull},  {6, 12351593190188936983ull},
                                            {11, 13387762136700865499ull}, {14, 10363650284737028523ull},
                                            {19, 7752963717405921075ull},  {20, 6530995926669132315ull}};
    std::map<int, uint64_t> hashes;
    for (int frame = 1; frame <= 21; ++frame) {
        ASSERT_TRUE(NextFrame()) << frame;
        hashes[frame] = HashBackBuffer(*screen_);
        if (frame == 6) DumpFrame("script_text_transition");
        if (frame == 20) DumpFrame("script_alpha");
    }
    for (const auto& g : golden) EXPECT_EQ(hashes[g.first], g.second) << "frame " << g.first;
    // The restore brings back the picture the fade saved: the last frame of the move.
    EXPECT_EQ(hashes[21], hashes[16]);
    EXPECT_NE(hashes[12], hashes[16]);
    // The sleep holds the picture for half a second before the blank frame.
    const DWORD before = GetTickCount();
    ASSERT_TRUE(NextFrame());
    EXPECT_GE(GetTickCount() - before, 500u);
    EXPECT_LE(GetTickCount() - before, 560u);
    EXPECT_EQ(screen_->back_buffer[0], 0);
    // The end record hands over to the next queue entry and frees the script's slots.
    for (int i = 0; i < 5 && script.script_running; ++i) Tick(TickScript);
    EXPECT_EQ(script.script_running, 0);
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(script.script_images[0], nullptr);
    EXPECT_EQ(script.script_texts[0], nullptr);
}

TEST_F(ScriptPlayerTest, MacrosExpandToOneFramePerStepFromTheStartValue) {
    ASSERT_TRUE(Compile("TEXTBEGIN,item(0,A),TEXTEND\nSCRIPTBEGIN\n"
                        "texttransition(0,1,2,255,255,255,0,0,0,10)\nSCRIPTEND"));
    ASSERT_EQ(script_records.script_command_count, 34); // 11 frames of colour, text, update, then the end
    EXPECT_EQ(script_records.script_commands[0].opcode, OP_COLOR);
    EXPECT_EQ(script_records.script_commands[0].r, 255);
    EXPECT_EQ(script_records.script_commands[30].opcode, OP_COLOR);
    EXPECT_EQ(script_records.script_commands[30].g, 0);
    EXPECT_EQ(script_records.script_commands[31].opcode, OP_TEXT);
    EXPECT_EQ(script_records.script_commands[32].opcode, OP_UPDATE);
    EXPECT_EQ(script_records.script_commands[33].opcode, OP_END);

    ASSERT_TRUE(Compile("IMAGEBEGIN,item(3,\\t\\dot.bbp),IMAGEEND,SCRIPTBEGIN,imagemove(3,0,0,9,9,-1),"
                        "texttransition(0,0,0,1,1,1,2,2,2,-1),SCRIPTEND"));
    EXPECT_EQ(Opcodes(), (std::vector<int>{OP_SAVE, OP_END})); // n below 0: the save only, no text frames

    // n = 0: the interpolation would divide by zero; the one frame is at the start value.
    ASSERT_TRUE(Compile("TEXTBEGIN,item(0,A),TEXTEND,SCRIPTBEGIN,textmove(0,7,8,90,90,0),SCRIPTEND"));
    EXPECT_EQ(Opcodes(), (std::vector<int>{OP_SAVE, OP_RESTORE, OP_TEXT, OP_UPDATE, OP_END}));
    EXPECT_EQ(script_records.script_commands[2].x, 7);
    EXPECT_EQ(script_records.script_commands[2].y, 8);

    // Values follow s - trunc(k * d) in single precision; the last step may stop one short of the end.
    ASSERT_TRUE(Compile("IMAGEBEGIN,item(0,\\t\\dot.bbp),IMAGEEND,SCRIPTBEGIN,imagetransition(0,5,5,0,63,11),"
                        "SCRIPTEND"));
    EXPECT_EQ(script_records.script_commands[2].alpha, 0);
    EXPECT_EQ(script_records.script_commands[3 * 11 + 2].alpha, 62);
    EXPECT_EQ(InterpolateStep(255, 0, 10, 5), 128);
    EXPECT_EQ(InterpolateStep(3, 9, 0, 0), 3);
}

TEST_F(ScriptPlayerTest, KeysAndTapsSkipOnlyWhereTheSettingsAllow) {
    const struct {
        const char* settings;
        bool skips;
    } cases[] = {{"", true},
                 {"SETTINGSBEGIN,canskip(1),SETTINGSEND,", true},
                 {"SETTINGSBEGIN,canskip(0),SETTINGSEND,", false},
                 {"SETTINGSBEGIN,canskip(2),SETTINGSEND,", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_TRUE(
            Compile(std::string(c.settings) + "SCRIPTBEGIN,blank,update,sleep(2000),update,SCRIPTEND"));
        ASSERT_TRUE(NextFrame());
        Tick(TickScript); // now in the sleep
        EXPECT_EQ(script.script_sleeping, 1);
        EXPECT_EQ(ScriptSkipInput(), c.skips);
        EXPECT_EQ(flow.game_state, c.skips ? STATE_NEXT : STATE_SCRIPT);
        EXPECT_EQ(script.script_running, c.skips ? 0 : 1);
        if (c.skips) {
            EXPECT_EQ(script.script_sleeping, 0);
        }
    }
    // A skipped script plays nothing more.
    const int frames = FramesShown();
    Tick(TickScript);
    ASSERT_TRUE(Compile("SCRIPTBEGIN,sleep(100),update,SCRIPTEND"));
    SkipScript();
    for (int i = 0; i < 10; ++i) Tick(TickScript);
    EXPECT_EQ(FramesShown(), frames);
}

TEST_F(ScriptPlayerTest, SoundsLoadOnlyWithEffectsOnAndEveryLoadedSoundIsFreed) {
    WriteWav("\\t\\a.wav");
    WriteWav("\\t\\b.wav");
    const std::string text = "SOUNDBEGIN,item(0,\\t\\a.wav),item(2,\\t\\b.wav),SOUNDEND,"
                             "SCRIPTBEGIN,sound(2),update,SCRIPTEND";
    run.settings.effects = 0;
    ASSERT_TRUE(Compile(text));
    EXPECT_EQ(script.script_sounds[0], SCRIPT_SOUND_EMPTY);
    for (int uses : sample_uses) EXPECT_EQ(uses, 0);
    ASSERT_TRUE(NextFrame()); // the sound command plays nothing
    run.settings.effects = 1;
    ASSERT_TRUE(Compile(text));
    ASSERT_GE(script.script_sounds[0], 0);
    ASSERT_GE(script.script_sounds[2], 0);
    const int a = script.script_sounds[0], b = script.script_sounds[2];
    EXPECT_EQ(sample_uses[a], 1);
    // A gap between the slots does not keep the second sound loaded after the script.
    SkipScript();
    EXPECT_EQ(sample_uses[a], 0);
    EXPECT_EQ(sample_uses[b], 0);
}

TEST_F(ScriptPlayerTest, ScriptsThatWouldReplayOldRecordsAreRefusedWithTheirLineAndTheFlowGoesOn) {
    const struct {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"TEXTBEGIN,item(0,A),TEXTEND\nSETTINGSBEGIN,canskip(1)",
         "\\t\\s.txt(2): SETTINGSBEGIN without SETTINGSEND"},
        {"TEXTBEGIN\nitem(0,A)\nTEXTEND\n", "\\t\\s.txt(3): no SCRIPTBEGIN section"},
        {"SCRIPTBEGIN\nupdate\n", "\\t\\s.txt(2): SCRIPTBEGIN without SCRIPTEND"},
        {"TEXTBEGIN\nitem(0,A)\n", "\\t\\s.txt(2): section without its end word"},
        {"SCRIPTBEGIN\ntext(0,5", "\\t\\s.txt(2): the file ends inside a section"},
        {"SCRIPTBEGIN\ntexttransition(0,0,0,0,0,0,9,9,9,4000)\nSCRIPTEND",
         "\\t\\s.txt(2): too many script records"},
        {"IMAGEBEGIN\nitem(0,\\t\\bad.bbp)\nIMAGEEND,SCRIPTBEGIN,SCRIPTEND", "\\t\\s.txt(2): damaged image"},
    };
    WriteText("\\t\\bad.bbp", "not a picture");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClearRefusal();
        flow.game_state = STATE_SCRIPT;
        EXPECT_FALSE(Compile(c.text));
        EXPECT_STREQ(last_refusal, c.refusal);
        EXPECT_EQ(flow.game_state, STATE_NEXT);
        EXPECT_EQ(script.script_running, 0);
        EXPECT_EQ(script_records.script_command_count, 0);
        for (Image* image : script.script_images) EXPECT_EQ(image, nullptr);
        for (char* text : script.script_texts) EXPECT_EQ(text, nullptr);
        Tick(TickScript); // nothing plays
        EXPECT_EQ(flow.game_state, STATE_NEXT);
    }
}

// What the tolerant compiler makes of words, numbers and slots: the records, as opcode:index,x,y,duration.
TEST_F(ScriptPlayerTest, WordsNumbersAndSlotsAreReadAsTheFormatReadsThem) {
    auto records = [] {
        std::vector<std::string> out;
        for (int i = 0; i < script_records.script_command_count; ++i) {
            const ScriptCommand& c = script_records.script_commands[i];
            out.push_back(std::to_string(c.opcode) + ":" + std::to_string(c.index) + "," +
                          std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                          std::to_string(c.duration_ms));
        }
        return out;
    };
    const struct {
        const char* text;
        std::vector<std::string> records;
    } cases[] = {
        // An unknown command is skipped by itself; the words after it are read as commands again.
        {"SCRIPTBEGIN\nupdate\nfadeout(3)\nupdate\nSCRIPTEND", {"0:0,0,0,0", "0:0,0,0,0", "13:0,0,0,0"}},
        // Numbers as atoi reads them.
        {"SCRIPTBEGIN\nsleep(1O0)\nsleep( 7)\nsleep(x)\nSCRIPTEND",
         {"1:0,0,0,1", "1:0,0,0,7", "1:0,0,0,0", "13:0,0,0,0"}},
        // A sleep of any length (a negative one is over at once); other numbers held to a million.
        {"SCRIPTBEGIN\nsleep(600000)\nsleep(99999999999)\nsleep(-5)\ntext(3,2000000,-2147483648)\nSCRIPTEND",
         {"1:0,0,0,600000", "1:0,0,0,2147483647", "1:0,0,0,-5", "8:3,1000000,-1000000,0", "13:0,0,0,0"}},
        // Slots outside the tables are kept as written and play nothing.
        {"SCRIPTBEGIN\nimage(-1,0,0)\nsound(40)\ntext(100,1,2)\nSCRIPTEND",
         {"9:-1,0,0,0", "6:40,0,0,0", "8:100,1,2,0", "13:0,0,0,0"}},
        // Items for such slots are ignored.
        {"IMAGEBEGIN\nitem(16,\\t\\dot.bbp)\nIMAGEEND,TEXTBEGIN,item(100,A),item(-1,B),TEXTEND,"
         "SOUNDBEGIN,item(32,\\t\\a.wav),SOUNDEND,SCRIPTBEGIN,SCRIPTEND",
         {"13:0,0,0,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClearRefusal();
        ASSERT_TRUE(Compile(c.text)) << last_refusal;
        EXPECT_EQ(records(), c.records);
        for (Image* image : script.script_images) EXPECT_EQ(image, nullptr);
        for (char* text : script.script_texts) EXPECT_EQ(text, nullptr);
        // Played to its end (a long sleep skipped) without touching a slot it does not have.
        for (int i = 0; i < 50 && script.script_running; ++i) {
            Tick(TickScript);
            if (script.script_sleeping) SkipScript();
        }
        EXPECT_EQ(script.script_running, 0);
    }
    // Words outside the keywords at the top and inside declarations are skipped, as before.
    EXPECT_TRUE(Compile("a comment,TEXTBEGIN,note,item(0,A),TEXTEND,SCRIPTBEGIN,update,SCRIPTEND,trailing"));
}

TEST_F(ScriptPlayerTest, ALongSleepWaitsUntilSkippedWhereTheScriptAllowsIt) {
    ASSERT_TRUE(Compile("SCRIPTBEGIN\nsleep(2147483647)\nupdate\nSCRIPTEND"));
    Tick(TickScript);
    ASSERT_EQ(script.script_sleeping, 1);
    PlatformAdvanceClock(3600 * 1000); // an hour: still asleep
    Tick(TickScript);
    EXPECT_EQ(script.script_sleeping, 1);
    EXPECT_TRUE(ScriptSkipInput());
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    // With canskip other than 1 the sleep holds.
    ASSERT_TRUE(Compile("SETTINGSBEGIN,canskip( 0),SETTINGSEND,SCRIPTBEGIN\nsleep(2147483647)\nSCRIPTEND"));
    Tick(TickScript);
    EXPECT_FALSE(ScriptSkipInput());
    EXPECT_EQ(script.script_running, 1);
}

TEST_F(ScriptPlayerTest, VolatileImagesArePrivateCopiesAndTheRegionClipsEveryImage) {
    WriteFile("\\t\\private.bbp", PlaceholderPicture(40, 30, MakeRgb565(200, 40, 40), 0xFFFF, "BOX"));
    ASSERT_TRUE(Compile("ISVOLATILE,IMAGEBEGIN,item(0,\\t\\private.bbp),IMAGEEND,"
                        "SETTINGSBEGIN,imageregion(10,10,20,15),SETTINGSEND,"
                        "SCRIPTBEGIN,image(0,0,0),update,SCRIPTEND"));
    ASSERT_NE(script.script_images[0], nullptr);
    EXPECT_EQ(script.script_images[0]->owns_data, 1);
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(Changed(0), 20 * 15); // only the region is drawn
    EXPECT_NE(At(10, 10), 0);
    EXPECT_EQ(At(9, 10), 0);
    EXPECT_EQ(At(30, 10), 0);
    EXPECT_EQ(script.image_region.width, 20);
    SkipScript();
    EXPECT_EQ(script.image_region.width, SCREEN_WIDTH); // back to the whole screen for the next script
}

} // namespace
