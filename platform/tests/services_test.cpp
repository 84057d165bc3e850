// Contract tests of the display, files, memory status and device texts.
#include <sys/stat.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <vector>

#include "platform/tests/layer_fixture.h"

namespace {

using ServicesTest = LayerTest;

// The expected properties describe 16-bit pixels two bytes apart and rows 480 bytes apart, which
// is 240 pixels times 2 bytes. Opening the display a second time still returns 1.
TEST_F(ServicesTest, DisplayIsA240x320DramBufferShownOnEveryEndDraw) {
    const GXDisplayProperties p = GXGetDisplayProperties();
    EXPECT_EQ(p.cxWidth, 240u);
    EXPECT_EQ(p.cyHeight, 320u);
    EXPECT_EQ(p.cbxPitch, 2);
    EXPECT_EQ(p.cbyPitch, 480);
    EXPECT_EQ(p.cBPP, 16);
    EXPECT_EQ(GXIsDisplayDRAMBuffer(), 1);
    EXPECT_EQ(GXBeginDraw(), nullptr); // not open yet
    EXPECT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
    EXPECT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
    EXPECT_EQ(GXOpenInput(), 1);
    auto* frame = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(frame, nullptr);
    // A row is 480 bytes, which is 240 uint16_t values, so pixel (3, 7) sits at 7 * 240 + 3 = 1683
    // values from the origin.
    frame[7 * 240 + 3] = 0xF81F;
    EXPECT_EQ(GXEndDraw(), 1);
    EXPECT_EQ(PlatformDisplayPixel(3, 7), 0xF81F);
    ASSERT_NE(GXBeginDraw(), nullptr);
    GXEndDraw();
    // Each of the two GXEndDraw calls made while open and not suspended counts as one frame shown.
    EXPECT_EQ(PlatformDisplayState().frames_shown, 2);
    // Suspended, the display hands out nothing and shows nothing.
    GXSuspend();
    EXPECT_EQ(GXBeginDraw(), nullptr);
    EXPECT_EQ(GXEndDraw(), 0);
    GXResume();
    EXPECT_NE(GXBeginDraw(), nullptr);
    // Closing twice (as the quit path and the shell both do) is harmless.
    EXPECT_EQ(GXCloseInput(), 1);
    EXPECT_EQ(GXCloseInput(), 1);
    EXPECT_EQ(GXCloseDisplay(), 1);
    EXPECT_EQ(GXCloseDisplay(), 1);
    const PlatformDisplayCounters c = PlatformDisplayState();
    EXPECT_FALSE(c.display_open);
    EXPECT_FALSE(c.input_open);
    EXPECT_EQ(GXBeginDraw(), nullptr);
    // A viewport can be set with the display closed, and the counters keep its top and height.
    GXSetViewport(158, 1, 0, 0);
    EXPECT_EQ(PlatformDisplayState().viewport_top, 158);
    EXPECT_EQ(PlatformDisplayState().viewport_height, 1);
}

TEST_F(ServicesTest, DisplayLayoutsAddressEveryPixelInsideTheFrameMemory) {
    // Each pair is an x and a y pitch in bytes. Halved, they step through uint16_t values, and a
    // negative pitch runs backwards from the origin. For example, {-640, 2} puts pixel (239, 0) at
    // 239 * -320 = -76480 values from the origin.
    const struct { int x_pitch, y_pitch; } layouts[] = {{2, 480}, {2, 512}, {-640, 2}, {4, 960}, {2, -480}};
    for (const auto& l : layouts) {
        // With the last argument false, the display reports no DRAM buffer, as the next check
        // expects.
        PlatformSetDisplayLayout(l.x_pitch, l.y_pitch, false);
        GXOpenDisplay(nullptr, 0);
        EXPECT_EQ(GXIsDisplayDRAMBuffer(), 0);
        auto* origin = static_cast<uint16_t*>(GXBeginDraw());
        ASSERT_NE(origin, nullptr);
        // The step equals the last index, so only the four corners are written. Each corner gets
        // its own value, e.g. (239, 319) gets 239 * 100 + 319 + 1 = 24220.
        for (int y = 0; y < 320; y += 319)
            for (int x = 0; x < 240; x += 239)
                origin[x * (l.x_pitch / 2) + y * (l.y_pitch / 2)] = static_cast<uint16_t>(x * 100 + y + 1);
        // Reading back by coordinates passes only when the host addresses the memory with the same
        // pitches the writes used.
        for (int y = 0; y < 320; y += 319)
            for (int x = 0; x < 240; x += 239)
                EXPECT_EQ(PlatformDisplayPixel(x, y), x * 100 + y + 1) << l.x_pitch << " " << l.y_pitch;
    }
}

TEST_F(ServicesTest, EndDrawShowsTheViewportsRowsOfTheMemoryInEveryLayout) {
    const struct { int x_pitch, y_pitch; } layouts[] = {{2, 480}, {2, 512}, {-640, 2}, {4, 960}, {2, -480}};
    for (const auto& l : layouts) {
        PlatformShutdown(); // a fresh display: no viewport set, nothing shown yet
        PlatformSetDisplayLayout(l.x_pitch, l.y_pitch, true);
        GXOpenDisplay(nullptr, 0);
        // Every pixel gets x + 240 * y + salt, cut to 16 bits. The salt tells apart the frames
        // drawn under each viewport.
        auto paint = [&](int salt) {
            auto* origin = static_cast<uint16_t*>(GXBeginDraw());
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 240; ++x)
                    origin[x * (l.x_pitch / 2) + y * (l.y_pitch / 2)] =
                        static_cast<uint16_t>(x + 240 * y + salt);
        };
        // A row counts as shown for a salt only when all 240 of its shown pixels carry that salt's
        // values. This reads what GXEndDraw put on screen, not the frame memory.
        auto shown_rows = [&](int salt) {
            std::vector<int> rows;
            for (int y = 0; y < 320; ++y) {
                bool all = true;
                for (int x = 0; x < 240; ++x)
                    all = all && PlatformShownPixel(x, y) == static_cast<uint16_t>(x + 240 * y + salt);
                if (all) rows.push_back(y);
            }
            return rows;
        };
        // Before any viewport every row is shown.
        paint(1);
        GXEndDraw();
        EXPECT_EQ(shown_rows(1).size(), 320u) << l.x_pitch << " " << l.y_pitch;
        // One row while the pre-render draws its progress bar; the rest stays as shown.
        GXSetViewport(158, 1, 0, 0);
        paint(2);
        GXEndDraw();
        EXPECT_EQ(shown_rows(2), std::vector<int>{158});
        // Only row 158 took the new frame, so the other 319 rows still show the first one.
        EXPECT_EQ(shown_rows(1).size(), 319u);
        // A viewport past the bottom shows the rows down to it.
        GXSetViewport(310, 50, 0, 0);
        paint(3);
        GXEndDraw();
        // Top 310 plus height 50 reaches 360, past the 320 rows, so only rows 310 to 319 are
        // shown: 10 rows.
        EXPECT_EQ(shown_rows(3).size(), 10u);
        EXPECT_EQ(shown_rows(3).front(), 310);
        GXSetViewport(0, 320, 0, 0);
        paint(4);
        GXEndDraw();
        EXPECT_EQ(shown_rows(4).size(), 320u);
    }
}

TEST_F(ServicesTest, DefaultKeysAreTheArrowsAndTheFourApplicationButtons) {
    const GXKeyList k = GXGetDefaultKeys(GX_NORMALKEYS);
    EXPECT_EQ(k.vkUp, VK_UP);
    EXPECT_EQ(k.vkDown, VK_DOWN);
    EXPECT_EQ(k.vkLeft, VK_LEFT);
    EXPECT_EQ(k.vkRight, VK_RIGHT);
    EXPECT_EQ(k.vkA, VK_APP1);
    EXPECT_EQ(k.vkB, VK_APP2);
    EXPECT_EQ(k.vkC, VK_APP3);
    EXPECT_EQ(k.vkStart, VK_APP4);
}

// The temporary stream creates or truncates the file and closes it at the end of the statement.
void WriteFile(const std::string& path, const char* text) {
    std::ofstream(path) << text;
}

TEST_F(ServicesTest, DeviceNamesMapIntoTheProgramFolderWithoutRegardToCase) {
    mkdir((folder_ + "/Main").c_str(), 0777);
    mkdir((folder_ + "/Main/Entity").c_str(), 0777);
    WriteFile(folder_ + "/Main/Entity/Units.txt", "units");
    WriteFile(folder_ + "/main.blb", "lower");
    WriteFile(folder_ + "/MAIN.BLB", "upper");
    // Each part of the device path matches a host entry whatever its case, and the host's spelling
    // comes back.
    EXPECT_EQ(DeviceToHostPath("\\MAIN\\ENTITY\\UNITS.TXT"), folder_ + "/Main/Entity/Units.txt");
    EXPECT_EQ(DeviceToHostPath(L"\\main\\entity\\units.txt"), folder_ + "/Main/Entity/Units.txt");
    EXPECT_EQ(DeviceToHostPath("\\main.blb"), folder_ + "/main.blb"); // the exact spelling wins
    // In byte order, uppercase letters sort before lowercase, so "MAIN.BLB" comes before
    // "main.blb".
    EXPECT_EQ(DeviceToHostPath("\\Main.Blb"), folder_ + "/MAIN.BLB"); // else the first in byte order
    // A path that does not exist yet keeps the spelling it was given, so a file can be created
    // there.
    EXPECT_EQ(DeviceToHostPath("\\savegames\\Save1.sav"), folder_ + "/savegames/Save1.sav");
    EXPECT_EQ(DeviceToHostPath("\\"), folder_);
    // A ".." or "." part yields an empty path, so no name can step outside the program folder.
    EXPECT_EQ(DeviceToHostPath("\\..\\etc\\passwd"), "");
    EXPECT_EQ(DeviceToHostPath("\\main\\.\\x"), "");

    FILE* f = OpenDeviceFile("\\main\\entity\\UNITS.txt", "rb");
    ASSERT_NE(f, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 5, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(text, "units");
    EXPECT_EQ(OpenDeviceFile("\\main\\entity", "rb"), nullptr); // a folder is not a file
    EXPECT_EQ(OpenDeviceFile("\\missing.txt", "rb"), nullptr);
}

TEST_F(ServicesTest, DeleteFileRemovesOnlyFilesAndCreateDirectoryOneFolder) {
    WriteFile(folder_ + "/~error.txt", "x");
    // Deletion matches without regard to case. The second call finds nothing and reports
    // ERROR_FILE_NOT_FOUND.
    EXPECT_TRUE(DeleteFileW(L"\\~ERROR.TXT"));
    EXPECT_FALSE(DeleteFileW(L"\\~error.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(CreateDirectoryW(L"\\savegames", nullptr));
    // A folder that exists under another case counts as existing.
    EXPECT_FALSE(CreateDirectoryW(L"\\SaveGames", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only one level is made: a missing parent fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryW(L"\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // DeleteFileW refuses a folder, and the stat below shows the folder is still there.
    EXPECT_FALSE(DeleteFileW(L"\\savegames"));
    struct stat st;
    EXPECT_EQ(stat((folder_ + "/savegames").c_str(), &st), 0);
}

TEST_F(ServicesTest, ModuleFileNameIsTheProgramInTheDeviceRoot) {
    PlatformSetModuleName("tessarin");
    wchar_t name[260];
    // The result is the length without the terminator: "\tessarin" is 9 characters.
    EXPECT_EQ(GetModuleFileNameW(nullptr, name, 260), 9u);
    EXPECT_STREQ(name, L"\\tessarin");
    wchar_t small[4];
    // A buffer too small gets the name cut to 3 characters plus the terminator, and the call
    // returns the buffer size, 4.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_STREQ(small, L"\\te");
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
}

TEST_F(ServicesTest, FreeMemorySaturatesToThirtyTwoBits) {
    MEMORYSTATUS m;
    GlobalMemoryStatus(&m);
    EXPECT_GT(m.dwAvailPhys, 0u);
    EXPECT_EQ(m.dwLength, sizeof m);
    const struct {
        int64_t bytes;
        DWORD reported;
    } cases[] = {
        {8500000, 8500000u}, {8500001, 8500001u}, {0xFFFFFFFFll, 0xFFFFFFFFu}, {5ll << 30, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        PlatformSetAvailableMemory(c.bytes);
        GlobalMemoryStatus(&m);
        EXPECT_EQ(m.dwAvailPhys, c.reported) << c.bytes;
    }
}

TEST_F(ServicesTest, OemTextNamesThisPlatform) {
    wchar_t text[255] = {};
    // The size is in bytes, 255 wide characters. An 8-byte buffer is refused, and so is any other
    // action code.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_STREQ(text, PLATFORM_OEM_TEXT);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, 8, text, 0)); // too small
    EXPECT_FALSE(SystemParametersInfoW(1, sizeof text, text, 0));
}

} // namespace
