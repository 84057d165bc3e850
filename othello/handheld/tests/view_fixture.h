// A fresh headless layer with the program's resources, a temporary program folder and registry, and the
// program's window as the shell leaves it (240 x 294 above the menu bar, grey background), for tests that
// draw a board view or load its settings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "othello/handheld/board_drawing.h"
#include "platform/platform.h"
#include "resources/ceravik/ceravik_resources.h"
#include "tests/temp_folder.h"

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformShutdown();
        folder_ = MakeTempFolder("view-test");
        ASSERT_FALSE(folder_.empty());
        PlatformSetProgramFolder(folder_);
        PlatformSetRegistryFile(folder_ + "/registry.txt");
        PlatformUseResources(&ceravik_resources);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = GetStockObject(GRAY_BRUSH);
        wc.lpszClassName = L"CERAVIK";
        ASSERT_NE(RegisterClassW(&wc), 0);
        window_ = CreateWindowExW(0, L"CERAVIK", L"CE Ravik 1.0", WS_VISIBLE, 0, 0, 240, 294, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        PAINTSTRUCT ps; // the first paint erases the window to its grey
        EndPaint(window_, (BeginPaint(window_, &ps), &ps));
    }
    void TearDown() override {
        PlatformShutdown();
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }

    // A menu setting's value in the registry; false when the key or the value is not there.
    static bool Stored(const wchar_t* name, DWORD* value) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        DWORD type = 0, size = 4;
        const LONG status =
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
    static void LoadTiles(BoardView& view) {
        for (int k = 1; k <= TILE_COUNT; ++k) {
            view.tile_bitmaps[k - 1] = LoadBitmapW(nullptr, MAKEINTRESOURCEW(122 + k));
            ASSERT_NE(view.tile_bitmaps[k - 1], nullptr) << k;
        }
    }

    // 64 characters a1, b1, ..., h1, a2, ... ('X' black, 'O' white, anything else empty).
    static void SetPosition(BoardView& view, const char* cells, int side) {
        for (int i = 0; i < 64; ++i)
            view.grid[GridIndex(i % 8, i / 8)] = cells[i] == 'X'   ? CELL_BLACK
                                                 : cells[i] == 'O' ? CELL_WHITE
                                                                   : CELL_EMPTY;
        view.side_to_move = side;
    }

    static void Play(BoardView& view, int x, int y, char color) {
        view.moves.entries[view.moves.count++] =
            MoveRecord{static_cast<uint8_t>(x), static_cast<uint8_t>(y), color};
    }

    // Paints through the window and, when DUMP_DIR is set, keeps the picture.
    void Paint(const BoardView& view, const std::string& name) {
        RepaintView(view, window_);
        if (const char* dir = std::getenv("DUMP_DIR"))
            PlatformWriteScreenPicture(std::string(dir) + "/" + name + ".ppm");
    }

    // The message of a painted picture whose hash is not the recorded one: which picture, the hash it has
    // now, and how to see it (the test run again with DUMP_DIR keeps it as NAME.ppm).
    static std::string PictureChanged(const std::string& name, uint64_t recorded) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        char hashes[80];
        std::snprintf(hashes, sizeof hashes, "0x%016llx, recorded 0x%016llx",
                      static_cast<unsigned long long>(PlatformScreenHash()),
                      static_cast<unsigned long long>(recorded));
        return "the painted picture '" + name + "' changed: its hash is " + hashes +
               ". See it with DUMP_DIR=DIR " +
               "build/tests/handheld_tests --gtest_filter=" + test->test_suite_name() + "." + test->name() +
               " (DIR/" + name + ".ppm); if the change is meant, record the new hash in the test";
    }

    std::string folder_;
    HWND window_ = nullptr;
};

constexpr const char* START_POSITION = "---------------------------OX------XO---------------------------";
