// The game as the build shipped it into build/tessarin, for the suites that play the shipped campaign: a copy
// of its resource libraries and custom missions, made once per suite in a folder of its own (no loose data
// folder, so every file comes out of a library as a player's copy has it), each case the program started
// with no command line. One fixture, so that the campaign plays and the save plays play the same game; over
// the plain game driver, or over a layer of it (the scripted players' hands: ShippedGame<PlayerHands>).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game_driver.h"
#include "tests/temp_folder.h"

template <class Driver = GameDriverTest> class ShippedGame : public Driver {
public:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        folder_ = MakeTempFolder("tessarin-shipped");
        ASSERT_FALSE(folder_.empty());
        const fs::path shipped = SHIPPED_FOLDER;
        int libraries = 0;
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() == ".blb") {
                fs::copy_file(entry.path(), fs::path(folder_) / entry.path().filename());
                ++libraries;
            }
        ASSERT_GE(libraries, 2) << "main.blb and the episode library";
        ASSERT_FALSE(fs::exists(shipped / "main")) << "a loose main folder would win over main.blb";
        fs::copy(shipped / "custom", fs::path(folder_) / "custom", fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { RemoveTempFolder(folder_); }
    std::string ProgramFolder() const override { return folder_; }
    // Every case starts the program as a player does, with no command line.
    void SetUp() override {
        Driver::SetUp();
        this->Start(L"");
        ASSERT_FALSE(this->ended_) << Driver::LastBox();
    }

    inline static std::string folder_;
};

using ShippedGameTest = ShippedGame<>;
