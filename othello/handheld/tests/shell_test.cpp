// The program as a user meets it, headless: the shell's window with its menu bar and view, moves played by
// taps, games saved and loaded through the menu and the file chooser across two runs, the about box, the
// two ways out, a second start, and loading files that must not replace the game in play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/game_db/game_db.h"
#include "othello/handheld/app_shell.h"
#include "othello/handheld/sgf_game.h"
#include "platform/platform.h"
#include "resources/ceravik/ceravik_resources.h"
#include "tests/folder_entries.h"
#include "tests/message_pump.h"
#include "tests/screen_dump.h"
#include "tests/temp_folder.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("shell-test");
        ASSERT_FALSE(folder_.empty());
        // The engine's data files, for a view that starts its engine.
        for (const char* name : {"book.bin", "coeffs2.bin"})
            symlink((std::string(TEST_SOURCE_DIR) + "/data/" + name).c_str(), (folder_ + "/" + name).c_str());
        Start();
    }
    void TearDown() override {
        End();
        PlatformShutdown();
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }

    // A run of the program: a fresh layer over the same folder and registry, and the shell's window.
    void Start() {
        End();
        PlatformShutdown();
        PlatformSetProgramFolder(folder_);
        PlatformSetRegistryFile(folder_ + "/registry.txt");
        PlatformUseResources(&ceravik_resources);
        ASSERT_TRUE(CreateBoardWindow(nullptr, SW_SHOW));
        window_ = FindWindowW(L"CERAVIK", L"CE Ravik 1.0");
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(main_view, nullptr);
        ASSERT_NE(menu_bar, nullptr);
        accelerators_ = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(ACCELERATORS_PROGRAM));
        ASSERT_NE(accelerators_, nullptr);
        Pump();
    }
    // The end of a run that did not quit by itself: the window goes as it goes at the end of the loop.
    void End() {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        window_ = nullptr;
    }
    // The program's message loop for as long as something is waiting; false once it has quit.
    bool Pump() { return message_pump::DispatchWaiting(nullptr, accelerators_); }
    static void TapAt(int x, int y) {
        PlatformInjectPen(PEN_DOWN, x, y);
        PlatformInjectPen(PEN_UP, x, y);
    }
    // A tap on the middle of square (x, y).
    void TapSquare(int x, int y) {
        TapAt(main_view->board_origin + 16 + 24 * x + 12, main_view->board_origin + 16 + 24 * y + 12);
        Pump();
    }
    // The Game menu's item, with the chooser it opens played by the script.
    void FromGameMenu(const std::string& menu_item, const std::function<void(const ModalSurface&)>& chooser) {
        PlatformSetModalScript([=](const ModalSurface& s) {
            if (s.kind == MODAL_MENU)
                PlatformTapControl(s, menu_item);
            else if (s.kind == MODAL_FILE_CHOOSER)
                chooser(s);
        });
        for (const ModalControl& c : PlatformMenuBarButtons(menu_bar))
            if (c.text == "Game") TapAt((c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2);
        Pump();
        PlatformSetModalScript(nullptr);
    }
    void Choose(const std::string& menu_item, const std::wstring& file_name) {
        FromGameMenu(menu_item, [=](const ModalSurface& s) {
            if (!s.field.empty()) return;
            PlatformInjectText(file_name);
            PlatformTapControl(s, "OK");
        });
    }
    // Pumps until done holds (the engine answers on its own thread), for at most a few seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void Command(int command) {
        PostMessageW(window_, WM_COMMAND, static_cast<WPARAM>(command), 0);
        Pump();
    }
    // The key with Ctrl held, handled while Ctrl is still down.
    bool CtrlKey(int key) {
        PlatformInjectKey(VK_CONTROL, true);
        PlatformInjectKey(key, true);
        const bool running = Pump();
        PlatformInjectKey(key, false);
        PlatformInjectKey(VK_CONTROL, false);
        return Pump() && running;
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& b : PlatformMessageBoxes()) texts.push_back(b.caption + ": " + b.text);
        return texts;
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    }
    // The view's game as text: the moves with their colours, the board and the side to move.
    static std::string GameText() {
        std::string text;
        for (int i = 0; i < main_view->moves.count; ++i) {
            const MoveRecord& m = main_view->moves.entries[i];
            text += std::string(1, m.color) + char('a' + m.x) + char('1' + m.y) + " ";
        }
        text += "/";
        for (int i = 0; i < 64; ++i) text += char('0' + main_view->grid[i]);
        return text + "/" + std::to_string(main_view->side_to_move) + "/" +
               std::to_string(main_view->game_over);
    }

    std::string folder_;
    HWND window_ = nullptr;
    HACCEL accelerators_ = nullptr;
};

TEST_F(ShellTest, AGamePlayedByTapsIsSavedAndLoadedBackInTheNextRun) {
    const int squares[][2] = {{5, 4}, {3, 5}, {2, 2}, {3, 2}, {2, 3}}; // f5 d6 c3 d3 c4
    for (const auto& s : squares) TapSquare(s[0], s[1]);
    TapSquare(0, 0); // not a legal move: nothing happens
    TapAt(3, 3);     // left of the board
    ASSERT_EQ(main_view->moves.count, 5);
    const std::string played = GameText();
    EXPECT_EQ(played.substr(0, 20), "Bf5 Wd6 Bc3 Wd3 Bc4 ");
    const uint64_t screen = PlatformScreenHash();
    if (const char* dir = std::getenv("DUMP_DIR"))
        PlatformWriteScreenPicture(std::string(dir) + "/shell.ppm");

    Choose("Save...", L"opening");
    std::ifstream saved(folder_ + "/opening.SGF");
    ASSERT_TRUE(saved.good());
    Command(COMMAND_EXIT);
    EXPECT_EQ(main_view, nullptr);
    EXPECT_FALSE(IsWindow(window_));

    Start();
    EXPECT_EQ(main_view->moves.count, 0);
    Choose("Load...", L"opening");
    EXPECT_EQ(GameText(), played);
    EXPECT_EQ(PlatformScreenHash(), screen);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    TapSquare(5, 3); // f4 for White: play goes on
    EXPECT_EQ(main_view->moves.count, 6);
}

TEST_F(ShellTest, AGameAgainstTheEngineIsSavedAndLoadedBackInTheNextRun) {
    Command(COMMAND_PLAYS_WHITE);
    Command(COMMAND_FIRST_LEVEL); // level 1: quick answers
    TapSquare(5, 4);              // f5
    ASSERT_TRUE(PumpUntil([] { return main_view->moves.count == 2; })) << "no answer from the engine";
    EXPECT_EQ(main_view->moves.entries[1].color, 'W');
    ASSERT_TRUE(PumpUntil([] { return main_view->human_may_move == 1; }));
    const std::string played = GameText();
    Choose("Save...", L"against");
    Command(COMMAND_EXIT);
    ASSERT_EQ(main_view, nullptr);

    Start();
    EXPECT_EQ(main_view->function_setting.current, COMMAND_PLAYS_WHITE);
    Choose("Load...", L"against");
    EXPECT_EQ(GameText(), played);
    EXPECT_EQ(main_view->human_may_move, 1); // Black, the player, is to move
    EXPECT_TRUE(Boxes().empty());
}

// The program's folder as the build leaves it (build/ceravik) is CERavik's own: the chooser, which opens on
// the program's folder, shows no folder there and, with every file shown, only the program, its engine's
// data files and what the program itself writes (games, the SGF reader's log).
TEST_F(ShellTest, TheChooserInTheBuiltProgramFolderListsOnlyTheProgramsOwnFiles) {
    PlatformSetProgramFolder(CERAVIK_PROGRAM_DIR);
    std::vector<std::string> listed;
    std::string type;
    FromGameMenu("Load...", [&](const ModalSurface& s) {
        type = s.controls.front().text;
        if (type != "Type: All Files") {
            PlatformTapControl(s, type); // the next file type
            return;
        }
        listed.clear();
        for (const ModalControl& c : s.controls)
            if (c.text != type && c.text != "Up" && c.text != "Down" && c.text != "OK" && c.text != "Cancel")
                listed.push_back(c.text);
        PlatformTapControl(s, "Cancel");
    });
    ASSERT_EQ(type, "Type: All Files");
    int data_files = 0;
    for (const std::string& name : listed) {
        const std::string ending = name.size() > 4 ? name.substr(name.size() - 4) : "";
        const bool game = ending == ".sgf" || ending == ".SGF";
        EXPECT_TRUE(name == "ceravik" || name == "book.bin" || name == "coeffs2.bin" || name == "debug.log" ||
                    game)
            << name << " is not CERavik's";
        data_files += name == "book.bin" || name == "coeffs2.bin";
    }
    EXPECT_EQ(data_files, 2) << "the engine's data files lie in the program's folder";
    EXPECT_EQ(main_view->moves.count, 0);
}

TEST_F(ShellTest, ASecondStartOnlyBringsTheFirstToTheFront) {
    HWND first = window_;
    BoardView* view = main_view;
    EXPECT_FALSE(CreateBoardWindow(nullptr, SW_SHOW));
    EXPECT_EQ(FindWindowW(L"CERAVIK", L"CE Ravik 1.0"), first);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(main_view, view);
    EXPECT_TRUE(IsWindow(first));
}

TEST_F(ShellTest, TheAboutBoxOpensWithCtrlAAndClosesWithDone) {
    std::vector<std::string> titles;
    PlatformSetModalScript([&](const ModalSurface& s) {
        titles.push_back(s.title);
        PlatformTapControl(s, "OK");
    });
    EXPECT_TRUE(CtrlKey('A'));
    EXPECT_EQ(titles, std::vector<std::string>{"About CERavik"});
    EXPECT_TRUE(IsWindow(window_));
    Command(COMMAND_ABOUT);
    EXPECT_EQ(titles.size(), 2u);
}

TEST_F(ShellTest, CtrlQAndGameExitBothEndTheRunAndKeepTheSettings) {
    for (const bool by_key : {true, false}) {
        const int level = by_key ? 40025 : 40031;
        Command(level);
        EXPECT_EQ(main_view->level_setting.current, level);
        ASSERT_NE(main_view->level_setting.menu, nullptr);
        Command(COMMAND_X_MARKS);
        EXPECT_EQ(main_view->x_marks_setting.current, 0);
        if (by_key) {
            EXPECT_FALSE(CtrlKey('Q')); // the loop ends
        } else {
            PostMessageW(window_, WM_COMMAND, COMMAND_EXIT, 0);
            EXPECT_FALSE(Pump());
        }
        EXPECT_FALSE(IsWindow(window_));
        EXPECT_EQ(main_view, nullptr);
        Start();
        EXPECT_EQ(main_view->level_setting.current, level);
        EXPECT_EQ(main_view->x_marks_setting.current, 0);
        Command(COMMAND_X_MARKS); // back on for the next round
    }
}

TEST_F(ShellTest, AFailedSaveSaysSoWithThePath) {
    TapSquare(5, 4);
    mkdir((folder_ + "/taken.SGF").c_str(), 0777); // a folder where the file would go
    PlatformScriptMessageBoxAnswers({IDYES});      // replace it? yes
    Choose("Save...", L"taken");
    const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Failed to save: \\taken.SGF");
    EXPECT_EQ(boxes.back().caption, "Error");
    EXPECT_EQ(boxes.back().type, MB_ICONWARNING);
    EXPECT_EQ(boxes.back().owner, window_);
}

// A file name may take the folder's whole 255 bytes (the temporary file's name is cut to fit beside it);
// a longer one fails with the same message as any failed save.
TEST_F(ShellTest, SaveNamesUpToTheFolderLimitAreSavedAndLongerOnesSaySo) {
    TapSquare(5, 4);
    const struct {
        size_t typed; // characters typed; ".SGF" is added
        bool saved;
    } cases[] = {{247, true}, {251, true}, {252, false}, {255, false}};
    for (const auto& c : cases) {
        const std::wstring name(c.typed, L'n');
        PlatformClearMessageBoxes();
        Choose("Save...", name);
        const std::string host_name = std::string(c.typed, 'n') + ".SGF";
        EXPECT_EQ(std::ifstream(folder_ + "/" + host_name).good(), c.saved) << c.typed;
        if (c.saved) {
            EXPECT_TRUE(Boxes().empty()) << c.typed;
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Failed to save: \\" + host_name}) << c.typed;
        }
        EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/" + host_name).empty()) << c.typed;
    }
}

// The folder of a death test's child run, which ends in exit(): removed then.
std::string child_folder;
void RemoveChildFolder() {
    if (!RemoveTempFolder(child_folder)) std::fputs("folder left\n", stderr);
}

// The engine fails on its worker thread (an empty book.bin beside the program): the window thread shows the
// "Fatal Error" box and the run ends with status 1, however far the window thread has got by then. The run
// goes in a child process; the headless box script writes each box to stderr there.
TEST(ShellFatalErrorTest, TheWorkersFatalErrorShowsItsBoxAndEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = MakeTempFolder("shell-fatal");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder + "/book.bin").close();
    symlink((std::string(TEST_SOURCE_DIR) + "/data/coeffs2.bin").c_str(), (folder + "/coeffs2.bin").c_str());
    for (int round = 0; round < 3; ++round) {
        EXPECT_EXIT(
            {
                child_folder = folder; // the child's own: it runs the test from its start
                std::atexit(RemoveChildFolder);
                PlatformShutdown();
                PlatformSetProgramFolder(folder);
                PlatformSetRegistryFile(folder + "/registry.txt");
                PlatformUseResources(&ceravik_resources);
                PlatformSetMessageBoxObserver([](const MessageBoxRecord& box) {
                    std::fprintf(stderr, "[box %s: %s]\n", box.caption.c_str(), box.text.c_str());
                });
                RavikWinMain(nullptr, nullptr, nullptr, SW_SHOW);
                std::fprintf(stderr, "the run went on\n");
                std::_Exit(7);
            },
            ::testing::ExitedWithCode(1),
            "\\[box Fatal Error: Book file ends before its last record '.*book.bin'");
    }
    ASSERT_TRUE(RemoveTempFolder(folder));
}

// A finished game from random legal moves (some of them after a pass).
MoveList RandomFinishedGame(unsigned seed, int* passes) {
    std::mt19937 random(seed);
    GameReplay replay;
    StartGameReplay(&replay);
    MoveList moves{};
    *passes = 0;
    while (!ReplayGameOver(replay)) {
        std::vector<int> legal;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                GameReplay copy = replay;
                const int result = PlayReplayMove(&copy, 10 * (y + 1) + x + 1);
                if (result == MOVE_PLAYED || result == MOVE_AFTER_PASS) legal.push_back(8 * y + x);
            }
        const int pick = legal[random() % legal.size()];
        if (PlayReplayMove(&replay, 10 * (pick / 8 + 1) + pick % 8 + 1) == MOVE_AFTER_PASS) ++*passes;
        moves.entries[moves.count++] = MoveRecord{uint8_t(pick % 8), uint8_t(pick / 8), 'B'};
    }
    return moves;
}

TEST_F(ShellTest, AFinishedGameLoadsWithItsEndAndItsPasses) {
    int passes = 0;
    unsigned seed = 0;
    MoveList game;
    do game = RandomFinishedGame(++seed, &passes);
    while (passes == 0);
    ASSERT_TRUE(WriteSgfFile(game, L"\\finished.sgf"));
    TapSquare(5, 4);
    EXPECT_TRUE(LoadGame(main_view, L"\\finished.sgf"));
    EXPECT_EQ(main_view->moves.count, game.count);
    EXPECT_EQ(main_view->game_over, 1);
    EXPECT_EQ(main_view->human_may_move, 0);
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].caption, "Game Over");
    // The colours come from the replay: after a pass the same colour moves twice.
    int repeats = 0;
    for (int i = 1; i < main_view->moves.count; ++i)
        repeats += main_view->moves.entries[i].color == main_view->moves.entries[i - 1].color;
    EXPECT_EQ(repeats, passes);
    const int before = main_view->moves.count;
    TapSquare(0, 0);
    EXPECT_EQ(main_view->moves.count, before);
}

// A finished game loaded through the file chooser: its "Game Over" box lies over the board and the menu
// bar drawn again, not over what the chooser left on the screen (its name field, OK and Cancel).
TEST_F(ShellTest, TheGameOverBoxOfALoadedGameLiesOverTheWindowDrawnAgain) {
    int passes = 0;
    ASSERT_TRUE(WriteSgfFile(RandomFinishedGame(1, &passes), L"\\finished.sgf"));
    std::vector<uint16_t> boxed;
    PlatformSetMessageBoxObserver([&](const MessageBoxRecord&) { boxed = PlatformMessageBoxPicture(); });
    Choose("Load...", L"finished.sgf");
    PlatformSetMessageBoxObserver(nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].substr(0, 10), "Game Over:");
    ASSERT_EQ(boxed.size(), 240u * 320u);
    DumpRgb565(boxed.data(), 240, 320, "game-over-after-chooser");
    // What the window shows once the box is gone and every paint is done: around the box, the same.
    Pump();
    const std::vector<uint16_t> window = PlatformScreenPixels();
    const RECT r = PlatformMessageBoxes()[0].rect;
    int around = 0, changed = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) continue;
            ++around;
            changed += boxed[y * 240 + x] != window[y * 240 + x];
        }
    EXPECT_GT(around, 240 * 320 / 2);
    EXPECT_EQ(changed, 0) << "pixels around the box that are not the window's";
}

TEST_F(ShellTest, AFileThatDoesNotReplayLeavesTheGameInPlayWithOneMessage) {
    struct Case {
        const char* name;
        std::string text;
        std::string box; // empty: the file loads
        int moves;
    };
    const std::vector<Case> cases = {
        {"missing", "", "Error: \\missing.sgf: File Not Found.", 0},
        {"square off the board", "(;B[f5];W[i6];B[j9])", "Error: SGF File Corrupt.", 0},
        {"digit missing", "(;B[f5];W[d])", "Error: SGF File Corrupt.", 0},
        {"occupied square", "(;B[f5];W[f5])", "Error: \\case.sgf: The loaded game is invalid.", 0},
        {"move that turns nothing", "(;B[f5];W[a1])", "Error: \\case.sgf: The loaded game is invalid.", 0},
        {"binary garbage", std::string("(;B[\xff\x00\x01]\x80\x81", 10), "Error: SGF File Corrupt.", 0},
        {"huge nesting", std::string(50000, '('), "", 0},
        {"truncated", "(;GM[2]FF[4];B[f5];W[d6];B[c", "Error: SGF File Corrupt.", 0},
        {"empty file", "", "Error: SGF File Corrupt.", 0},
        {"no game tree", "this is not a game", "Error: SGF File Corrupt.", 0},
        {"UTF-16",
         std::string("\xFF\xFE(\0;\0B\0[\0f\0"
                     "5\0]\0)\0",
                     18),
         "Error: SGF File Corrupt.", 0},
        {"byte-order mark before the tree", "\xEF\xBB\xBF(;B[f5];W[d6])", "Error: SGF File Corrupt.", 0},
        {"cut after a move", "(;GM[2]FF[4];B[f5];W[d6]", "", 2},
        {"other programs' properties, passes as tt",
         "(;GM[2]FF[4]PB[Black]PW[White]C[first \\] "
         "note]KM[0];B[f5]C[ok];W[d6]TL[1.5];B[c3](;W[d3])(;W[e3]))",
         "", 4},
    };
    for (const Case& c : cases) {
        Start();
        TapSquare(5, 4);
        TapSquare(5, 5); // f5 f6
        const std::string before = GameText();
        if (std::string(c.name) != "missing") Write("case.sgf", c.text);
        PlatformClearMessageBoxes();
        const bool loaded =
            LoadGame(main_view, std::string(c.name) == "missing" ? L"\\missing.sgf" : L"\\case.sgf");
        EXPECT_EQ(loaded, c.box.empty()) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(Boxes().empty()) << c.name;
            EXPECT_EQ(main_view->moves.count, c.moves) << c.name;
            EXPECT_EQ(main_view->game_over, 0) << c.name;
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.name;
            EXPECT_EQ(GameText(), before) << c.name;
        }
        std::remove((folder_ + "/case.sgf").c_str());
    }
}

} // namespace
