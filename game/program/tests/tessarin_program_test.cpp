// The game as a player meets it, headless, on a small data set that the build makes once with the project's
// tools (program_test_data.h): the pictures and sounds of make-tessarin-art, the checked-in scripts, type
// file and missions, the maps of tessarin-map and an episode library of one mission and the credits packed
// like blbtool packs; the suite works on a copy of it.
// The shell's window and start run in the test, and the test pumps the window's messages one 30 ms tick
// at a time, so every step of the flow can be looked at; golden hashes of the back buffer are taken at
// each stop (DUMP_DIR=folder writes them as PNG files to look at). The program itself runs as a child for
// what only the whole process shows: its exit code, its output and the one-copy lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/program/game_shell.h"
#include "game/runtime/library_writer.h"
#include "game/runtime/main_window.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/runtime/tests/screen_fixture.h"
#include "game/world/flow/application_flow.h"
#include "game/world/flow/menus.h"
#include "game/world/flow/script_player.h"
#include "game/world/flow/start_up.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/mission/mission_file.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/save/save_game.h"
#include "game/world/save/save_slot_calls.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/game_frame.h"
#include "platform/files/file_services.h"
#include "platform/files/instance_lock.h"
#include "platform/system/wide_text.h"
#include "tests/game_driver.h"
#include "tests/screen_png.h"
#include "tests/temp_folder.h"
#include "tools/common/asset_input/asset_files.h"
#include "tools/common/asset_input/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Points of the screens the test taps.
constexpr int TITLE_NEW_Y = 124, TITLE_QUIT_Y = 229, MENU_COLUMN_X = 170;
constexpr int DIALOG_OK_X = 130, DIALOG_OK_Y = 157;
constexpr int PANEL_MENU_X = 15, PANEL_MENU_Y = 313, PANEL_BRIEFING_X = 52;
constexpr int INGAME_HIBERNATE_Y = 192;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(WriteWholeFile(path.string(), bytes)) << path;
}

class TessarinProgramTest : public GameDriverTest {
protected:
    // 1. A copy of the data set the build made, once for the suite.
    static void SetUpTestSuite() {
        folder_ = MakeTempFolder("tessarin-program");
        ASSERT_FALSE(folder_.empty());
        ASSERT_TRUE(fs::exists(fs::path(PROGRAM_TEST_DATA) / "episode1.blb"))
            << "the build makes the data set " << PROGRAM_TEST_DATA;
        std::error_code failed;
        fs::copy(PROGRAM_TEST_DATA, folder_, fs::copy_options::recursive, failed);
        ASSERT_FALSE(failed) << failed.message();
    }
    static void TearDownTestSuite() { RemoveTempFolder(folder_); }
    std::string ProgramFolder() const override { return folder_; }

    // The demo's custom mission from the command line, past its briefing into play.
    bool PlayCustomMission() {
        Start(L"\\custom\\custom1");
        if (!RunUntilState(STATE_BRIEFING)) return false;
        Tap(120, 300);
        return RunUntilState(STATE_PLAYING);
    }
    // A new run from the title menu's new game up to the first briefing.
    bool NewGameToBriefing() {
        Start(L"");
        Key(VK_RETURN);
        if (!RunUntilState(STATE_TITLE_MENU)) return false;
        Tick();
        Tap(MENU_COLUMN_X, TITLE_NEW_Y);
        return RunUntilState(STATE_BRIEFING);
    }
    // A panel button held and let go, as a finger does.
    void PanelButton(int x) {
        PlatformInjectPen(PEN_DOWN, x, PANEL_MENU_Y);
        Ticks(2);
        PlatformInjectPen(PEN_UP, x, PANEL_MENU_Y);
    }
    // Hibernation from the in-game menu, which ends the run.
    void Hibernate() {
        PanelButton(PANEL_MENU_X);
        ASSERT_TRUE(RunUntilState(STATE_INGAME_MENU, 200));
        Tick();
        Tap(MENU_COLUMN_X, INGAME_HIBERNATE_Y);
        ASSERT_TRUE(ended_) << view.message_text;
    }
    static std::vector<std::string> QueueTexts() {
        std::vector<std::string> all;
        for (const QueueEntry* e = flow.script_queue ? flow.script_queue->head : nullptr; e; e = e->next)
            all.push_back(std::to_string(e->kind) + ":" + (e->text ? e->text : "-"));
        return all;
    }
    // The back buffer's hash, and a PNG of it under DUMP_DIR.
    static uint64_t Shot(const std::string& name) {
        DumpRgb565Png(main_screen->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name);
        return HashBackBuffer(*main_screen);
    }
    // The registry's stored option, or -1.
    static int StoredOption(const char* name) {
        std::ifstream in(folder_ + "/registry.txt");
        std::string line;
        const std::string key = std::string("\"") + name + "\"=3:";
        while (std::getline(in, line))
            if (line.compare(0, key.size(), key) == 0) return std::stoi(line.substr(key.size()), nullptr, 16);
        return -1;
    }

    static std::string folder_;
};

std::string TessarinProgramTest::folder_;

TEST_F(TessarinProgramTest, PlaysFromTheTitleThroughAWonEpisodeBackToTheTitleAndQuits) {
    // 1. The start: the loading text and the title sequence queued.
    Start(L"");
    ASSERT_FALSE(ended_) << LastBox();
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    EXPECT_EQ(QueueTexts(),
              (std::vector<std::string>{std::string("0:") + TITLE_SCRIPT, std::string("0:") + INTRO_SCRIPT,
                                        std::string("0:") + MAIN_MENU_IN_SCRIPT, "4:-"}));
    EXPECT_EQ(Shot("01-loading"), 11951320981447593859ull);
    // 2. The title cutscene, then its skip and the intro's.
    ASSERT_TRUE(RunUntil(
        [] { return flow.game_state == STATE_SCRIPT && !std::strcmp(flow.queue_text, TITLE_SCRIPT); }));
    Ticks(40);
    EXPECT_EQ(Shot("02-title"), 15164100247992836077ull);
    Key(VK_RETURN);
    ASSERT_TRUE(RunUntil(
        [] { return flow.game_state == STATE_SCRIPT && !std::strcmp(flow.queue_text, INTRO_SCRIPT); }));
    Tap(120, 160);
    // 3. The title menu after its script.
    ASSERT_TRUE(RunUntilState(STATE_TITLE_MENU));
    Tick();
    EXPECT_EQ(Shot("03-menu"), 1111158524279591104ull);
    // 4. New game: the whole episode queued, then its briefing.
    Tap(MENU_COLUMN_X, TITLE_NEW_Y);
    Tick();
    Tick();
    EXPECT_EQ(run.current_episode, 0);
    ASSERT_TRUE(RunUntilState(STATE_BRIEFING));
    EXPECT_STREQ(flow.mission_folder, "\\main\\missions\\mission1");
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{
                                std::string("0:") + BRIEFING_OUT_SCRIPT, "1:\\main\\missions\\mission1",
                                "3:\\main\\missions\\mission1", std::string("0:") + CREDITS_SCRIPT, "8:1",
                                std::string("0:") + MAIN_MENU_IN_SCRIPT, "4:-"}));
    Ticks(2);
    EXPECT_EQ(Shot("04-briefing"), 17064052993244883338ull);
    // 5. The mission: the entry stays at the head through loading and goes when play starts.
    Tap(120, 300);
    ASSERT_TRUE(RunUntilState(STATE_LOADING));
    EXPECT_EQ(QueueTexts().front(), "5:\\main\\missions\\mission1");
    ASSERT_TRUE(RunUntilState(STATE_PLAYING));
    EXPECT_EQ(QueueTexts().front(), "3:\\main\\missions\\mission1");
    Ticks(10);
    EXPECT_EQ(Shot("05-mission"), 2554501932646484815ull);
    // 6. Won by destroying the targets: the message first, then the next entry of the sequence.
    DestroyWinTargets();
    ASSERT_TRUE(RunUntilState(STATE_DIALOG, 1000));
    EXPECT_STREQ(menus.dialog_text, FRAME_WON_TEXT);
    Tick();
    EXPECT_EQ(Shot("06-won"), 10313236482979773849ull);
    Tap(DIALOG_OK_X, DIALOG_OK_Y);
    ASSERT_TRUE(RunUntil(
        [] { return flow.game_state == STATE_SCRIPT && !std::strcmp(flow.queue_text, CREDITS_SCRIPT); }));
    EXPECT_EQ(flow.mission_folder[0], '\0');
    Ticks(30);
    EXPECT_EQ(Shot("07-credits"), 15088121472131553795ull);
    // 7. The end of the episode: past the last one, the title menu again.
    Key(VK_RETURN);
    ASSERT_TRUE(RunUntilState(STATE_TITLE_MENU));
    EXPECT_EQ(run.current_episode, 0);
    Tick();
    EXPECT_EQ(Shot("08-menu-again"), 1111158524279591104ull);
    // 8. Quit: the way out of the menu, then the empty queue ends the run in order, options stored.
    Tap(MENU_COLUMN_X, TITLE_QUIT_Y);
    ASSERT_TRUE(RunUntil([this] { return ended_; }));
    EXPECT_EQ(end_code_, 0);
    EXPECT_EQ(Shot("09-end"), HashPixels(std::vector<uint16_t>(SCREEN_WIDTH * SCREEN_HEIGHT, 0).data(),
                                         SCREEN_WIDTH * SCREEN_HEIGHT));
    EXPECT_FALSE(PlatformDisplayState().display_open);
    EXPECT_EQ(StoredOption("showintro"), 1);
    EXPECT_TRUE(PlatformMessageBoxes().empty()) << LastBox();
}

TEST_F(TessarinProgramTest, HibernatesInPlayAndResumesThereOnceAtTheNextStart) {
    // 1. A custom mission played, then hibernated from the in-game menu: the run ends in order.
    ASSERT_TRUE(PlayCustomMission());
    Ticks(4);
    Hibernate();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(end_code_, 0);
    EXPECT_EQ(StoredOption("hibernate"), 1);
    // 2. The next start is in play with the message, and has cleared the flag.
    Start(L"");
    ASSERT_FALSE(ended_) << LastBox();
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    EXPECT_STREQ(view.message_text, HIBERNATION_MESSAGE);
    EXPECT_STREQ(flow.mission_folder, "\\custom\\custom1");
    EXPECT_EQ(StoredOption("hibernate"), 0);
    Ticks(3);
    EXPECT_EQ(Shot("10-restored"), 7650293922160418262ull);
    // 3. The one after shows the title again.
    Start(L"");
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    ASSERT_FALSE(QueueTexts().empty());
    EXPECT_EQ(QueueTexts().front(), std::string("0:") + TITLE_SCRIPT);
}

// The in-game briefing page shows the running mission's texts, however it came to run: loaded from a slot
// after another mission's briefing, or restored from hibernation by a start that showed no briefing.
TEST_F(TessarinProgramTest, TheInGameBriefingShowsTheMissionOfALoadedOrRestoredGame) {
    // 1. The custom mission's texts as its briefing shows them, and a save of it in slot 2.
    Start(L"\\custom\\custom1");
    ASSERT_TRUE(RunUntilState(STATE_BRIEFING));
    Tick();
    ASSERT_TRUE(flow.mission_name && flow.mission_briefing);
    const std::string name = flow.mission_name, briefing = flow.mission_briefing;
    Tap(120, 300);
    ASSERT_TRUE(RunUntilState(STATE_PLAYING));
    Ticks(4);
    ASSERT_TRUE(SlotWriteSave(2, flow.mission_folder));
    // 2. Another run: mission 1's briefing seen last, then the save loaded as the load page loads it.
    ASSERT_TRUE(NewGameToBriefing());
    Tick();
    ASSERT_TRUE(flow.mission_name);
    EXPECT_NE(flow.mission_name, name);
    Tap(120, 300);
    ASSERT_TRUE(RunUntilState(STATE_PLAYING));
    ASSERT_TRUE(SlotReadSave(2));
    flow.game_state = STATE_PLAYING;
    Ticks(2);
    // 3. The page, opened from the panel's briefing button.
    auto open_briefing = [this] {
        PanelButton(PANEL_BRIEFING_X);
        return RunUntil(
            [] { return flow.game_state == STATE_INGAME_MENU && flow.menu_page == MENU_BRIEFING; }, 300);
    };
    ASSERT_TRUE(open_briefing());
    Tick();
    EXPECT_STREQ(flow.mission_name, name.c_str());
    EXPECT_STREQ(flow.mission_briefing, briefing.c_str());
    const uint64_t page = Shot("11-briefing-loaded");
    EXPECT_EQ(page, 11194636167032489218ull);
    // What the page draws is that text: another name changes the page.
    flow.mission_name = "Another mission";
    Tick();
    EXPECT_NE(HashBackBuffer(*main_screen), page);
    flow.mission_name = name.c_str();
    // 4. Hibernated from the mission, restored by a fresh start (which has read no briefing).
    Tap(120, 160); // any tap resumes
    ASSERT_EQ(flow.game_state, STATE_PLAYING);
    Hibernate();
    ASSERT_FALSE(HasFatalFailure());
    flow.mission_name = flow.mission_briefing = nullptr; // as a new process has them
    Start(L"");
    ASSERT_EQ(flow.game_state, STATE_PLAYING);
    ASSERT_TRUE(open_briefing());
    Tick();
    EXPECT_STREQ(flow.mission_name, name.c_str());
    EXPECT_STREQ(flow.mission_briefing, briefing.c_str());
    EXPECT_EQ(Shot("12-briefing-restored"), 640996810370394775ull);
}

TEST_F(TessarinProgramTest, HibernationWithoutItsSaveFallsBackToTheTitle) {
    Start(L"");
    run.settings.hibernate = 1;
    SaveSettings();
    ASSERT_FALSE(fs::exists(folder_ + "/savegames/save7.sav"));
    Start(L"\\custom\\custom1");
    EXPECT_EQ(flow.game_state, STATE_NEXT);
    ASSERT_FALSE(QueueTexts().empty());
    EXPECT_EQ(QueueTexts().front(), std::string("0:") + TITLE_SCRIPT);
    EXPECT_EQ(StoredOption("hibernate"), 0);
}

TEST_F(TessarinProgramTest, TheCommandLineNamesACustomMissionOnlyInItsOwnForm) {
    struct Case {
        const wchar_t* line;
        const char* folder; // null: refused
    };
    const Case cases[] = {
        {L"\\custom\\custom1", "\\custom\\custom1"},
        {L"/custom/custom1", "\\custom\\custom1"},
        {L"\\custom\\custom1\\", "\\custom\\custom1"},
        {L"\\custom\\set\\two", "\\custom\\set\\two"},
        {L"\\Custom\\custom1", nullptr},
        {L"custom\\custom1", nullptr},
        {L"/Custom/custom1", nullptr},
        {L"\\custom\\", nullptr},
        {L"\\custom\\..\\main\\missions\\mission1", nullptr},
        {L"/custom/./custom1", nullptr},
        {L"\\custom\\caf\u00e9", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        char* folder = CustomMissionOf(c.line);
        if (c.folder)
            EXPECT_STREQ(folder, c.folder) << Utf8FromWide(c.line);
        else
            EXPECT_EQ(folder, nullptr) << Utf8FromWide(c.line) << " -> " << folder;
        delete[] folder;
    }
    const std::wstring too_long = L"\\custom\\" + std::wstring(MISSION_FOLDER_SIZE, L'a');
    EXPECT_EQ(CustomMissionOf(too_long.c_str()), nullptr);
    // The accepted form replaces the title sequence; a refused one leaves it.
    Start(L"/custom/custom1");
    const std::string folder = "\\custom\\custom1";
    EXPECT_EQ(QueueTexts(),
              (std::vector<std::string>{std::string("0:") + BRIEFING_IN_SCRIPT, "2:" + folder,
                                        std::string("0:") + BRIEFING_OUT_SCRIPT, "1:" + folder, "3:" + folder,
                                        std::string("0:") + MAIN_MENU_IN_SCRIPT, "4:-"}));
    Start(L"\\Custom\\custom1");
    ASSERT_FALSE(QueueTexts().empty());
    EXPECT_EQ(QueueTexts().front(), std::string("0:") + TITLE_SCRIPT);
}

TEST_F(TessarinProgramTest, AMissingFileEndsTheRunWithTheBoxNamingIt) {
    Start(L"\\custom\\nosuch");
    ASSERT_TRUE(RunUntil([this] { return ended_; }, 200));
    EXPECT_NE(end_code_, 0);
    EXPECT_EQ(LastBox(), "File not found|Could not find the file\n'\\custom\\nosuch\\data.txt'");
    EXPECT_EQ(flow.game_state, STATE_IDLE);
    EXPECT_EQ(StoredOption("music"), 1); // the options were stored on the way out
}

TEST_F(TessarinProgramTest, ARefusedTypeFileEndsTheStartWithItsBoxAndStatusOne) {
    // The shipped type file without its fixed type R0EMP: the title must not come up over an empty table.
    const std::string path = folder_ + "/main/entity/units.txt";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    const std::string shipped = text.str();
    std::string refused = shipped;
    const size_t at = refused.find("item(R0EMP)");
    ASSERT_NE(at, std::string::npos);
    refused.replace(at, 11, "item(R0EMX)");
    WriteBytes(path, Bytes(refused));
    Start(L"");
    WriteBytes(path, Bytes(shipped));
    ASSERT_TRUE(ended_);
    EXPECT_EQ(end_code_, 1);
    EXPECT_EQ(LastBox().substr(0, 67),
              "File damaged|Could not read the file\n'\\main\\entity\\units.txt'\nline ");
    EXPECT_NE(LastBox().find("the fixed type 'R0EMP' is not in the type list"), std::string::npos);
    EXPECT_EQ(flow.game_state, STATE_IDLE);
    EXPECT_EQ(PlatformMessageBoxes().size(), 1u);
}

// A main library that is there but damaged (cut, garbage, a wrong header, a directory that does not
// inflate) is refused and lists nothing: with every file loose beside it (as here) the game plays, and a
// file then found nowhere ends the run with one box that names the library.
TEST_F(TessarinProgramTest, LooseFilesServeBesideADamagedMainLibraryWhichAFileFoundNowhereNames) {
    const std::string library = folder_ + "/main.blb";
    ASSERT_FALSE(fs::exists(library));
    struct Remove {
        std::string path;
        ~Remove() { fs::remove(path); }
    } remove{library};
    std::vector<uint8_t> packed;
    std::string error;
    ASSERT_TRUE(PackLibrary({{"\\main\\episodes.txt", Bytes("episode(One,\\episode1.blb,\\s.txt)\nEND\n")},
                             {"\\main\\readme.txt", Bytes("Tessarin")}},
                            PACK_ZLIB, PACK_ZLIB, &packed, &error))
        << error;
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + 30), garbage(packed.size()), header = packed,
                                                                                           directory = packed;
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    header[0] = 'b';
    for (size_t i = 24; i < 34; ++i) directory[i] ^= 0x5A;
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } cases[] = {{"cut", cut}, {"garbage", garbage}, {"header", header}, {"directory", directory}};
    const std::string list = folder_ + "/main/episodes.txt";
    struct Restore {
        std::string list, kept;
        ~Restore() { fs::rename(kept, list); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(library, c.bytes);
        PlatformClearMessageBoxes();
        ASSERT_TRUE(NewGameToBriefing()) << LastBox();
        Tap(120, 300);
        ASSERT_TRUE(RunUntilState(STATE_PLAYING)) << LastBox();
        EXPECT_TRUE(PlatformMessageBoxes().empty()) << LastBox();
        // A file the game needs, not loose: the box names the library that may have held it.
        const Restore restore{list, list + ".kept"};
        fs::rename(list, restore.kept);
        PlatformClearMessageBoxes();
        Start(L"");
        ASSERT_TRUE(ended_);
        EXPECT_EQ(end_code_, 1);
        ASSERT_EQ(PlatformMessageBoxes().size(), 1u) << LastBox();
        EXPECT_EQ(LastBox(), "File damaged|Could not read the library\n'\\main.blb'");
    }
    // Sound, it is read (its members give way to the loose files of the same names).
    WriteBytes(library, packed);
    Start(L"");
    EXPECT_FALSE(ended_) << LastBox();
}

// The episode's library missing, empty or damaged: new game ends the run with its one box, which names it as
// missing or as damaged.
TEST_F(TessarinProgramTest, AMissingEpisodeLibraryEndsTheRunWithItsBoxAtNewGame) {
    const std::string library = folder_ + "/episode1.blb";
    std::vector<uint8_t> shipped;
    ASSERT_TRUE(ReadWholeFile(library, &shipped));
    struct Restore {
        std::string path;
        const std::vector<uint8_t>& bytes;
        ~Restore() { WriteWholeFile(path, bytes); }
    } restore{library, shipped};
    std::vector<uint8_t> damaged = shipped;
    damaged.resize(40); // the header and part of the directory
    for (const char* variant : {"missing", "empty", "damaged"}) {
        SCOPED_TRACE(variant);
        fs::remove(library);
        if (std::string(variant) == "empty") WriteBytes(library, {});
        if (std::string(variant) == "damaged") WriteBytes(library, damaged);
        Start(L"");
        ASSERT_FALSE(ended_) << LastBox();
        Key(VK_RETURN);
        ASSERT_TRUE(RunUntilState(STATE_TITLE_MENU));
        Tick();
        PlatformClearMessageBoxes();
        Tap(MENU_COLUMN_X, TITLE_NEW_Y);
        RunUntil([this] { return ended_; }, 20);
        ASSERT_TRUE(ended_);
        EXPECT_NE(end_code_, 0);
        char text[LIBRARY_MESSAGE_SIZE];
        FormatLibraryMessage("\\episode1.blb", AutoSlot::NOT_SAVED, text, sizeof text); // none saved yet
        const auto boxes = PlatformMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << LastBox();
        // There but unreadable (an empty file is no library either), it says it is damaged.
        const std::string expected = std::string(variant) == "missing"
                                         ? std::string("Library not found|") + text
                                         : "File damaged|Could not read the library\n'\\episode1.blb'";
        EXPECT_EQ(boxes.front().caption + "|" + boxes.front().text, expected);
        EXPECT_NE(std::string(text).find("File missing: '\\episode1.blb'"), std::string::npos);
        EXPECT_EQ(std::string(text).find("AUTO"), std::string::npos);
    }
}

// After a won mission the automatic save stands in slot 6, and only then does the box of a missing next
// episode say so; with no episode at all, new game says why it leads back to the title menu.
TEST_F(TessarinProgramTest, TheBoxesOfTheCampaignTellWhatHappened) {
    const std::string list = folder_ + "/main/episodes.txt";
    struct Restore {
        std::string list, shipped;
        ~Restore() { fs::rename(shipped, list); }
    } restore{list, list + ".shipped"};
    fs::rename(list, restore.shipped);
    std::ofstream(list) << "episode(One,\\episode1.blb,\\episode1\\sequence.txt)\n"
                           "episode(Two,\\episode2.blb,\\episode2\\sequence.txt)\nEND\n";
    // 1. The episode played to its end: won, the credits, then the next episode's library is missing.
    ASSERT_TRUE(NewGameToBriefing());
    Tap(120, 300);
    ASSERT_TRUE(RunUntilState(STATE_PLAYING));
    DestroyWinTargets();
    ASSERT_TRUE(RunUntilState(STATE_DIALOG, 1000));
    EXPECT_TRUE(fs::exists(folder_ + "/savegames/save6.sav"));
    Tick();
    Tap(DIALOG_OK_X, DIALOG_OK_Y);
    ASSERT_TRUE(RunUntil(
        [] { return flow.game_state == STATE_SCRIPT && !std::strcmp(flow.queue_text, CREDITS_SCRIPT); }));
    Key(VK_RETURN);
    RunUntil([this] { return ended_; }, 200);
    ASSERT_TRUE(ended_);
    EXPECT_NE(end_code_, 0);
    char text[LIBRARY_MESSAGE_SIZE];
    FormatLibraryMessage("\\episode2.blb", AutoSlot::GAME_SAVED, text, sizeof text);
    EXPECT_EQ(LastBox(), std::string("Library not found|") + text);
    EXPECT_NE(std::string(text).find("Your game has been saved in the AUTO savegame-slot."),
              std::string::npos);
    // 2. A list without episodes: new game shows its box and the title menu again.
    std::ofstream(list) << "No episodes here.\nEND\n";
    Start(L"");
    Key(VK_RETURN);
    ASSERT_TRUE(RunUntilState(STATE_TITLE_MENU));
    Tick();
    PlatformClearMessageBoxes();
    // The box lies over the title menu the game showed, centred on the window; the menu shows around it.
    const std::vector<uint16_t> menu(main_screen->back_buffer,
                                     main_screen->back_buffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    std::vector<uint16_t> boxed;
    PlatformSetMessageBoxObserver([&](const MessageBoxRecord&) { boxed = PlatformMessageBoxPicture(); });
    Tap(MENU_COLUMN_X, TITLE_NEW_Y);
    ASSERT_TRUE(RunUntil([] { return flow.game_state == STATE_TITLE_MENU; }, 1000));
    PlatformSetMessageBoxObserver(nullptr);
    EXPECT_FALSE(ended_);
    EXPECT_EQ(LastBox(), std::string("New game|") + NO_EPISODES_TEXT);
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    ASSERT_EQ(boxed.size(), menu.size());
    DumpRgb565Png(boxed.data(), SCREEN_WIDTH, SCREEN_HEIGHT, "13-box-over-menu");
    const RECT r = PlatformMessageBoxes().front().rect;
    EXPECT_LE(std::abs(r.left + r.right - SCREEN_WIDTH), 1);
    EXPECT_LE(std::abs(r.top + r.bottom - SCREEN_HEIGHT), 1);
    int around = 0, changed = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            around += !inside;
            changed += !inside && boxed[y * SCREEN_WIDTH + x] != menu[y * SCREEN_WIDTH + x];
        }
    EXPECT_GT(around, SCREEN_WIDTH * SCREEN_HEIGHT / 2);
    EXPECT_EQ(changed, 0) << "pixels of the menu around the box that differ";
    EXPECT_EQ(HashPixels(boxed.data(), boxed.size()), 2932277496775489645ull);
}

TEST_F(TessarinProgramTest, TooLittleMemoryRefusesTheStartBeforeTheGame) {
    for (const int64_t free_bytes : {8500000ll, 8500001ll}) {
        fs::remove(folder_ + "/registry.txt");
        Start(L"", free_bytes);
        if (free_bytes == 8500000) {
            ASSERT_TRUE(ended_);
            EXPECT_EQ(end_code_, 0);
            EXPECT_EQ(LastBox(),
                      "Error|Not enough program memory, please free up about 8.5 megabytes and try again");
            // Neither the sound layer nor the game started: no options were read, so none were stored.
            EXPECT_FALSE(fs::exists(folder_ + "/registry.txt"));
        } else {
            EXPECT_FALSE(ended_) << LastBox();
            EXPECT_EQ(flow.game_state, STATE_NEXT);
        }
    }
}

TEST_F(TessarinProgramTest, FocusLossStopsTheFlowAndTheMissionClock) {
    ASSERT_TRUE(PlayCustomMission());
    Ticks(40);
    const uint32_t seconds = MissionSeconds();
    const uint64_t picture = HashBackBuffer(*main_screen);
    const int frames = PlatformDisplayState().frames_shown;
    // 1. Away for a minute: nothing runs, the display is suspended.
    PlatformInjectFocus(Focus::LOST);
    Ticks(2000);
    EXPECT_TRUE(PlatformDisplayState().suspended);
    EXPECT_EQ(PlatformDisplayState().frames_shown, frames);
    EXPECT_EQ(HashBackBuffer(*main_screen), picture);
    EXPECT_EQ(flow.game_state, STATE_PLAYING);
    // 2. Back: play goes on, and the mission clock has not counted the time away.
    PlatformInjectFocus(Focus::GAINED);
    Ticks(2);
    EXPECT_FALSE(PlatformDisplayState().suspended);
    EXPECT_GT(PlatformDisplayState().frames_shown, frames);
    EXPECT_LE(MissionSeconds(), seconds + 1);
}

TEST_F(TessarinProgramTest, TicksCoalesceAndNoBoxRunsAStepInsideAnother) {
    Start(L"");
    Key(VK_RETURN);
    ASSERT_TRUE(RunUntilState(STATE_TITLE_MENU));
    Tick();
    // 1. Three seconds late: one step, not a hundred.
    int frames = PlatformDisplayState().frames_shown;
    PlatformAdvanceClock(3000);
    Pump();
    EXPECT_EQ(PlatformDisplayState().frames_shown, frames + 1);
    // 2. A tick delivered while a box is up does nothing.
    int inside = -1;
    PlatformSetMessageBoxObserver([&](const MessageBoxRecord&) {
        const int before = PlatformDisplayState().frames_shown;
        SendMessageW(main_window, WM_TIMER, GAME_TIMER_ID, 0);
        inside = PlatformDisplayState().frames_shown - before;
    });
    fs::rename(folder_ + "/episode1.blb", folder_ + "/episode1.away");
    run.episodes[0].present = 0;
    Tap(MENU_COLUMN_X, TITLE_NEW_Y);
    RunUntil([this] { return ended_; }, 20);
    fs::rename(folder_ + "/episode1.away", folder_ + "/episode1.blb");
    PlatformSetMessageBoxObserver(nullptr);
    EXPECT_TRUE(ended_);
    EXPECT_EQ(inside, 0);
}

// The program itself, as a child process over the data set.
int RunProgram(const std::string& folder, const std::string& argument, std::string* output) {
    const std::string copy = folder + "/tessarin";
    fs::copy_file(TESSARIN_PROGRAM, copy, fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + folder + "' && XDG_CONFIG_HOME='" + folder +
                                "/config' XDG_RUNTIME_DIR='" + folder +
                                "/run' PLATFORM_BACKEND=headless ./tessarin " + argument + " 2>&1";
    fs::create_directories(folder + "/run");
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    output->clear();
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) *output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    fs::remove(copy);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TessarinProgramTest, TheProgramEndsNonZeroAfterAFatalBoxAndRunsOnce) {
    std::string output;
    EXPECT_EQ(RunProgram(folder_, "/custom/nosuch", &output), 1);
    EXPECT_NE(output.find("File not found: Could not find the file\n'\\custom\\nosuch\\data.txt'"),
              std::string::npos)
        << output;
    // 2. A copy that runs holds the lock: the new one ends at once.
    setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
    PlatformSetInstanceLockFolder(folder_ + "/run");
    ASSERT_EQ(PlatformAcquireInstanceLock("tessarin"), INSTANCE_LOCK_HELD);
    EXPECT_EQ(RunProgram(folder_, "/custom/nosuch", &output), 0);
    EXPECT_NE(output.find("already running"), std::string::npos) << output;
    PlatformReleaseInstanceLock();
}

} // namespace
