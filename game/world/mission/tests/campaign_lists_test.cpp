// Campaign lists: episodes with their libraries tried at start-up, sequences in file order, a table of
// refused lines, and the episode step: the whole episode queued, the way back after the last one, and a
// missing library that shows its box and queues nothing of the episode.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/runtime/library_writer.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/tests/world_screen_fixture.h"

namespace {

class CampaignListsTest : public WorldScreenTest {
protected:
    void SetUp() override {
        WorldScreenTest::SetUp();
        run.episode_count = run.sequence_count = run.current_episode = 0;
    }
    void WriteLibrary(const std::string& device_name) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(PackLibrary({{"\\ep\\readme.txt", Bytes("episode")}}, PACK_RAW, PACK_RAW, &bytes, &error))
            << error;
        WriteFile(device_name, bytes);
    }
};

TEST_F(CampaignListsTest, EpisodesOpenTheirLibrariesAndSequencesKeepFileOrder) {
    WriteLibrary("\\ep1.blb");
    WriteText("\\main\\episodes.txt",
              "episode(First steps,\\ep1.blb,\\main\\seq1.txt)\n"
              "junk\n"
              "episode(Later,\\ep2.blb,\\ep2\\seq.txt)\nEND\nepisode(After the end,x,y)\n");
    EXPECT_TRUE(LoadEpisodes());
    ASSERT_EQ(run.episode_count, 2);
    EXPECT_STREQ(run.episodes[0].title, "First steps");
    EXPECT_EQ(run.episodes[0].present, 1);
    EXPECT_STREQ(run.episodes[1].library, "\\ep2.blb");
    EXPECT_EQ(run.episodes[1].present, 0); // tried, not there
    EXPECT_EQ(run.current_episode, 0);

    WriteText("\\main\\seq1.txt",
              "map(\\m1)\nwords between\ncutscene(\\c1\\script.txt)\nmap(\\m2)\nEND\nmap(\\m3)");
    EXPECT_TRUE(LoadSequence("\\main\\seq1.txt"));
    ASSERT_EQ(run.sequence_count, 3);
    EXPECT_EQ(run.sequence_entries[0].is_map, 1);
    EXPECT_STREQ(run.sequence_entries[0].name, "\\m1");
    EXPECT_EQ(run.sequence_entries[1].is_map, 0);
    EXPECT_STREQ(run.sequence_entries[1].name, "\\c1\\script.txt");
    EXPECT_EQ(run.sequence_entries[2].is_map, 1);

    // At most ten episodes and a hundred entries; the rest are ignored.
    std::string many, long_sequence;
    for (int i = 0; i < 12; ++i) many += "episode(E" + std::to_string(i) + ",\\none.blb,\\s.txt)\n";
    for (int i = 0; i < 105; ++i) long_sequence += "map(\\m" + std::to_string(i) + ")\n";
    WriteText("\\main\\episodes.txt", many);
    WriteText("\\s.txt", long_sequence);
    EXPECT_TRUE(LoadEpisodes());
    EXPECT_EQ(run.episode_count, MAX_EPISODES);
    EXPECT_TRUE(LoadSequence("\\s.txt"));
    EXPECT_EQ(run.sequence_count, MAX_SEQUENCE_ENTRIES);
    EXPECT_STREQ(run.sequence_entries[99].name, "\\m99");
}

TEST_F(CampaignListsTest, NamesPastTheirFieldsAreCutAndTheLinesKept) {
    const std::string title40(40, 'T'), name80 = "\\" + std::string(79, 'n');
    const std::string title31(31, 'T'), name63 = name80.substr(0, 63);
    // 1. Every text of an episode line is cut to its field; no line and no episode is lost.
    WriteText("\\main\\episodes.txt", "episode(" + title40 + "," + name80 + "," + name80 + ")\n" +
                                          "episode(" + title31 + ",\\a.blb,\\s.txt)\n");
    ClearRefusal();
    EXPECT_TRUE(LoadEpisodes());
    ASSERT_EQ(run.episode_count, 2);
    EXPECT_EQ(run.episodes[0].title, title31);
    EXPECT_EQ(run.episodes[0].library, name63);
    EXPECT_EQ(run.episodes[0].sequence, name63);
    EXPECT_EQ(run.episodes[1].title, title31); // exactly the field: whole
    EXPECT_STREQ(last_refusal, "\\main\\episodes.txt(1): sequence name cut to 63 characters");
    // 2. Sequence names likewise.
    WriteText("\\seq.txt", "map(" + name80 + ")\ncutscene(" + name63 + ")\n");
    ClearRefusal();
    EXPECT_TRUE(LoadSequence("\\seq.txt"));
    ASSERT_EQ(run.sequence_count, 2);
    EXPECT_EQ(run.sequence_entries[0].name, name63);
    EXPECT_EQ(run.sequence_entries[0].is_map, 1);
    EXPECT_EQ(run.sequence_entries[1].name, name63);
    EXPECT_STREQ(last_refusal, "\\seq.txt(1): map folder cut to 63 characters");
    // 3. A line the text ends inside is the one thing left out.
    const struct {
        const char* file;
        std::string text;
        int kept;
        const char* refusal;
    } cut[] = {
        {"\\main\\episodes.txt", "episode(ok,\\a.blb,\\s.txt)\nepisode(ok,\\a.blb)\n", 1,
         "\\main\\episodes.txt(2): episode needs a title, a library and a sequence"},
        {"\\seq.txt", "map(\\m1)\n\ncutscene", 1, "\\seq.txt(3): cutscene needs a script"},
    };
    for (const auto& c : cut) {
        SCOPED_TRACE(c.text);
        ClearRefusal();
        WriteText(c.file, c.text);
        const bool episodes_file = std::string(c.file) == EPISODES_FILE;
        EXPECT_FALSE(episodes_file ? LoadEpisodes() : LoadSequence(c.file));
        EXPECT_EQ(episodes_file ? run.episode_count : run.sequence_count, c.kept);
        EXPECT_STREQ(last_refusal, c.refusal);
    }
}

TEST_F(CampaignListsTest, AnEpisodeQueuesItsBriefingsMissionsAndCutscenesThenTheNextEpisode) {
    WriteLibrary("\\ep1.blb");
    WriteText("\\main\\episodes.txt", "episode(One,\\ep1.blb,\\s1.txt)\nepisode(Two,\\ep2.blb,\\s2.txt)\n");
    WriteText("\\s1.txt", "map(\\m1)\ncutscene(\\c1.txt)\n");
    ASSERT_TRUE(LoadEpisodes());
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK); // replaced by the episode
    EXPECT_EQ(StartEpisode(0), EPISODE_STARTED);
    EXPECT_EQ(QueueTexts(),
              (std::vector<std::string>{"0:\\main\\menu\\main.script.out.txt",
                                        "0:\\main\\menu\\briefing.script.in.txt", "2:\\m1",
                                        "0:\\main\\menu\\briefing.script.out.txt", "1:\\m1", "3:\\m1",
                                        "0:\\c1.txt", "8:1", "0:\\main\\menu\\main.script.in.txt", "4:-"}));
    EXPECT_EQ(run.current_episode, 0);

    // Past the last episode (or before the first): the title menu comes back, episode 0's sequence loaded.
    for (int n : {2, 7, -1}) {
        EXPECT_EQ(StartEpisode(n), EPISODE_CAMPAIGN_OVER);
        EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"0:\\main\\menu\\main.script.in.txt", "4:-"}));
        EXPECT_EQ(run.current_episode, 0);
        EXPECT_EQ(run.sequence_count, 2);
    }

    // Episode 1's library is still missing: the box names it and nothing of the episode is queued.
    PlatformClearMessageBoxes();
    EXPECT_EQ(StartEpisode(1), EPISODE_LIBRARY_MISSING);
    EXPECT_TRUE(QueueTexts().empty());
    EXPECT_EQ(run.current_episode, 0);
    const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Library not found");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, 0x50040u);
    EXPECT_EQ(boxes[0].text.substr(0, 52), "The library containing your next mission can't be fo");
    EXPECT_NE(boxes[0].text.find("\n\nFile missing: '\\ep2.blb'"), std::string::npos);

    // Installed later, it opens when the episode starts.
    WriteLibrary("\\ep2.blb");
    WriteText("\\s2.txt", "map(\\m9)\n");
    EXPECT_EQ(StartEpisode(1), EPISODE_STARTED);
    EXPECT_EQ(run.episodes[1].present, 1);
    EXPECT_EQ(QueueTexts().size(), 9u);
    EXPECT_EQ(QueueTexts()[6], "8:2");
}

// The first episode's own library missing, empty or damaged (its sequence is inside it): the one box names
// the library, as missing or as damaged, and nothing tries to read the sequence it holds.
TEST_F(CampaignListsTest, AFirstEpisodeWithoutItsLibraryShowsOneBox) {
    WriteText("\\main\\episodes.txt", "episode(One,\\ep1.blb,\\ep1\\sequence.txt)\n");
    std::vector<uint8_t> cut;
    std::string error;
    ASSERT_TRUE(
        PackLibrary({{"\\ep1\\sequence.txt", Bytes("map(\\m1)\n")}}, PACK_RAW, PACK_RAW, &cut, &error));
    cut.resize(40); // the header and part of the directory
    for (const char* library : {"missing", "empty", "damaged"}) {
        SCOPED_TRACE(library);
        std::remove(HostPath("\\ep1.blb").c_str());
        if (std::string(library) == "empty") WriteFile("\\ep1.blb", {});
        if (std::string(library) == "damaged") WriteFile("\\ep1.blb", cut);
        ASSERT_TRUE(LoadEpisodes());
        ASSERT_EQ(run.episodes[0].present, 0);
        PlatformClearMessageBoxes();
        EXPECT_EQ(StartEpisode(0), EPISODE_LIBRARY_MISSING);
        const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        if (std::string(library) == "missing") {
            EXPECT_EQ(boxes[0].caption, "Library not found");
            EXPECT_NE(boxes[0].text.find("File missing: '\\ep1.blb'"), std::string::npos);
        } else {
            EXPECT_EQ(boxes[0].caption + "|" + boxes[0].text,
                      "File damaged|Could not read the library\n'\\ep1.blb'");
        }
        EXPECT_TRUE(QueueTexts().empty());
    }
}

} // namespace
