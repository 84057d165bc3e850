// The Tessarin shell played headless inside a test process, for the tests that play the game as a player
// meets it: the window and the start as the program's main makes them, the window's messages pumped one
// 30 ms timer period at a time, and the stylus and the keys injected between. One set of reset rules for
// every run: Start puts the flow, the menus, the script player, the briefing, the mission and the random
// numbers back as a fresh process has them, so a suite may play several runs in one case, and its cases in
// any order in one process. What the game keeps for the whole run (options, pictures and types loaded by
// name) is the same for every run over the suite's folder. A fixture derives from GameDriverTest and names
// the program folder its runs play in (a copy, made once for the suite, of the data set it plays on).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

class GameDriverTest : public ::testing::Test {
protected:
    // Every case: a fresh layer over the program folder with no stored options and no saves, and the end
    // of a run caught (as RunEnded) so that it can be checked.
    void SetUp() override;
    // The window closed and the layer shut down, whatever the case left running.
    void TearDown() override;
    // The folder the runs play in.
    virtual std::string ProgramFolder() const = 0;

    // 1. Runs.
    // A run: the game's state as a fresh process has it, the window and the shell's start with this
    // command line (and the free memory the platform reports, when given). ended_ tells whether the start
    // ended the run.
    void Start(const wchar_t* command_line, int64_t free_memory = -1);
    // The end of a run that did not end by itself, and of the screen its window made.
    void EndRun();

    // 2. Time. Each stops once the run has ended.
    // The window's messages until none waits; the run may end inside.
    void Pump();
    // One game timer period: the clock moves on by it, and what it brings is dispatched. Every step below
    // runs through it, so a fixture that watches each period (what the player earned) overrides it.
    virtual void Tick();
    void Ticks(int n);
    // Ticks until done() holds, at most `limit` of them; whether it holds.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000);
    bool RunUntilState(int state, int limit = 3000);
    // RunUntil for a player who skips every cutscene that lets itself be skipped (by a key).
    bool SkipScriptsUntil(const std::function<bool()>& done, int limit = 3000);

    // 3. Input, each dispatched at once.
    // The stylus down and up at one point of the screen.
    void Tap(int x, int y);
    // A key pressed and let go.
    void Key(int key);

    // 4. The campaign. From the title menu straight into a mission of the episode, as a loaded game would
    // go on: the rest of the queue as the episode has it after that mission's briefing.
    void StartMission(const char* mission);
    // Whether the mission runs.
    static bool Playing(const char* mission);
    // Every entity the win conditions wait for shot down: the next rule check finds the mission won.
    static void DestroyWinTargets();

    // The last message box as "caption|text"; empty when none came.
    static std::string LastBox();

    bool ended_ = false;
    int end_code_ = -1;
    // Timer periods since the case began.
    long ticks_ = 0;

private:
    void Ended(int code);
    EndRunHandler previous_handler_ = nullptr;
};
