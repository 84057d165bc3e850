// The asset tools' picture readers against pictures written here: PNG in every colour type and bit depth
// with every row filter, Netpbm P5/P6/P7, damaged files refused; and palettes, exact or reduced.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/file_write.h"
#include "game/runtime/screen.h"
#include "tests/folder_entries.h"
#include "tests/temp_folder.h"
#include "tools/common/asset_input/asset_files.h"
#include "tools/common/asset_input/palette.h"
#include "tools/common/asset_input/png_writer.h"
#include "tools/common/asset_input/raster.h"

namespace {

// Packs sample values (one per channel) at a bit depth into rows.
std::vector<std::vector<uint8_t>> Pack(const std::vector<std::vector<int>>& samples, int depth) {
    // Each row is (samples x depth + 7) / 8 bytes long; 16-bit samples are stored big-endian.
    std::vector<std::vector<uint8_t>> rows;
    for (const std::vector<int>& line : samples) {
        std::vector<uint8_t> row((line.size() * depth + 7) / 8, 0);
        for (size_t i = 0; i < line.size(); ++i) {
            if (depth == 16) {
                row[2 * i] = static_cast<uint8_t>(line[i] >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(line[i]);
            } else {
                // Samples below 8 bits are packed from the high bits down: at depth 4, sample 1
                // has bit 4 and shift 8 - 4 - 4 = 0, so it fills the low nibble of byte 0.
                const size_t bit = i * depth;
                row[bit / 8] |= static_cast<uint8_t>(line[i] << (8 - depth - bit % 8));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// A failed decode is reported by the expectation, and the test goes on with the raster as it was
// left.
Raster Decode(const std::vector<uint8_t>& bytes) {
    Raster r;
    std::string error;
    EXPECT_TRUE(DecodeRaster(bytes, &r, &error)) << error;
    return r;
}

std::vector<uint8_t> Pixel(const Raster& r, int x, int y) {
    return std::vector<uint8_t>(r.At(x, y), r.At(x, y) + 4);
}

TEST(AssetInputPngReaderTest, EveryFilterRoundTripsAnRgbaPicture) {
    Raster source;
    source.width = 7;
    source.height = 10;
    source.rgba.resize(7 * 10 * 4);
    // i * 37 + i / 5 wraps through many values, so neighbouring bytes and rows differ.
    for (size_t i = 0; i < source.rgba.size(); ++i) source.rgba[i] = static_cast<uint8_t>(i * 37 + i / 5);
    // Each fixed filter in turn, then the cycle that gives row y filter y % 5.
    for (int filter : {0, 1, 2, 3, 4, PNG_FILTER_CYCLE}) {
        const Raster back = Decode(EncodePng(source, filter));
        EXPECT_EQ(back.rgba, source.rgba) << "filter " << filter;
        EXPECT_FALSE(back.grey);
    }
}

TEST(AssetInputPngReaderTest, GreyPaletteAndSixteenBitPictures) {
    // Grey at 1, 2 and 4 bits is scaled to 0-255.
    for (int depth : {1, 2, 4, 8}) {
        const int top = (1 << depth) - 1;
        // A 3x1 grey picture with filter 1, holding black, the top level and half of the top
        // level.
        const Raster r = Decode(EncodePngRows({3, 1, depth, 0, 1, {}, {}}, Pack({{0, top, top / 2}}, depth)));
        EXPECT_TRUE(r.grey);
        EXPECT_EQ(Pixel(r, 1, 0), (std::vector<uint8_t>{255, 255, 255, 255})) << depth;
        // Low depths scale by 255 / top: depth 2 gives 1 * 85 = 85, depth 4 gives 7 * 17 = 119,
        // depth 1 gives 0.
        EXPECT_EQ(r.At(2, 0)[0], (top / 2) * (255 / top)) << depth;
    }
    // Palette at 4 bits with per-entry transparency.
    const std::vector<uint8_t> plte = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // A 3x2 picture of 4-bit indices into three entries; the tRNS body gives entry 0 alpha 255 and
    // entry 1 alpha 0, and entry 2, past that body, reads as opaque.
    Raster r = Decode(
        EncodePngRows({3, 2, 4, 3, PNG_FILTER_CYCLE, plte, {255, 0}}, Pack({{0, 1, 2}, {2, 1, 0}}, 4)));
    EXPECT_EQ(Pixel(r, 0, 0), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(Pixel(r, 1, 0), (std::vector<uint8_t>{40, 50, 60, 0}));
    EXPECT_EQ(Pixel(r, 0, 1), (std::vector<uint8_t>{70, 80, 90, 255}));
    // 16-bit RGB keeps the high bytes; its tRNS key compares whole samples.
    r = Decode(EncodePngRows({2, 1, 16, 2, 4, {}, {0x12, 0x34, 0, 1, 0xFF, 0xFF}},
                             Pack({{0x1234, 1, 0xFFFF, 0x1235, 1, 0xFFFF}}, 16)));
    EXPECT_EQ(Pixel(r, 0, 0), (std::vector<uint8_t>{0x12, 0, 0xFF, 0}));
    EXPECT_EQ(Pixel(r, 1, 0), (std::vector<uint8_t>{0x12, 0, 0xFF, 255}));
    // Grey with alpha, 16-bit.
    r = Decode(EncodePngRows({1, 1, 16, 4, 0, {}, {}}, Pack({{0x8000, 0x4000}}, 16)));
    EXPECT_EQ(Pixel(r, 0, 0), (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x40}));
}

TEST(AssetInputPngReaderTest, DamagedFilesAreRefused) {
    Raster source;
    source.width = 2;
    source.height = 2;
    source.rgba.assign(16, 9);
    // Byte offsets in this file: signature 0-7, IHDR length 8-11, type 12-15, body 16-28 (byte 20
    // lies in the height, byte 28 is the interlace field), CRC 29-32.
    const std::vector<uint8_t> good = EncodePng(source, 0);
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // Cases: the file cut short; a height byte changed so that IHDR's CRC no longer matches;
    // filter type 7; 4 bits with RGB, which PNG does not allow; index 5 into a one-entry palette;
    // one row of data for a 4x4 picture.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"CRC", with(20, 99)},
        {"interlaced",
         [&] {
             // The CRC over the type and body (17 bytes from offset 12) is rewritten, so only the
             // interlace check can refuse the file.
             std::vector<uint8_t> b = with(28, 1);
             const uint32_t crc = crc32(0, &b[12], 17);
             for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
             return b;
         }()},
        {"bad filter", EncodePngRows({1, 1, 8, 0, 7, {}, {}}, {{1}})},
        {"bad depth", EncodePngRows({1, 1, 4, 2, 0, {}, {}}, {{1, 2}})},
        {"palette index past the palette", EncodePngRows({1, 1, 8, 3, 0, {1, 2, 3}, {}}, {{5}})},
        {"too little data", EncodePngRows({4, 4, 8, 0, 0, {}, {}}, {{1, 2, 3, 4}})},
    };
    for (const auto& c : cases) {
        Raster r;
        std::string error;
        EXPECT_FALSE(DecodeRaster(c.bytes, &r, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

std::vector<uint8_t> Text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(AssetInputPnmReaderTest, GreyColourAndPamWithAlpha) {
    // The comment line is skipped in the header.
    std::vector<uint8_t> pgm = Text("P5\n# a comment\n2 1\n255\n");
    pgm.insert(pgm.end(), {7, 200});
    Raster r = Decode(pgm);
    EXPECT_TRUE(r.grey);
    EXPECT_EQ(Pixel(r, 1, 0), (std::vector<uint8_t>{200, 200, 200, 255}));
    // The whole header on one line, separated by blanks; maxval 65535 makes the samples two bytes
    // each: 0xFFFF gives 255, 0x8000 gives 127, 0 gives 0.
    std::vector<uint8_t> ppm = Text("P6 1 1 65535\n");
    ppm.insert(ppm.end(), {0xFF, 0xFF, 0x80, 0x00, 0, 0});
    r = Decode(ppm);
    EXPECT_FALSE(r.grey);
    EXPECT_EQ(Pixel(r, 0, 0), (std::vector<uint8_t>{255, 127, 0, 255}));
    std::vector<uint8_t> pam =
        Text("P7\nWIDTH 1\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
    pam.insert(pam.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    r = Decode(pam);
    EXPECT_EQ(Pixel(r, 0, 1), (std::vector<uint8_t>{5, 6, 7, 8}));
    // Refused in turn: 12 sample bytes needed but 2 given, width 0, DEPTH 5, a PAM header cut off
    // before ENDHDR, and plain P3, which no reader takes.
    const char* refused[] = {"P6 2 2 255\n\x01\x02", "P5 0 1 255\n",
                             "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n....", "P7\nWIDTH 1\n",
                             "P3 1 1 255\n1 2 3"};
    for (const char* text : refused) {
        std::string error;
        EXPECT_FALSE(DecodeRaster(Text(text), &r, &error)) << text;
    }
}

TEST(AssetInputPaletteTest, FewColoursAreKeptExactlyAndTheKeyIsReserved) {
    // The colours come in order of first appearance; the key occurs in the picture, so it keeps
    // its position and no slot is added.
    const std::vector<uint16_t> pixels = {0x1111, 0x2222, 0x1111, COLOR_KEY, 0x3333};
    Palette p = ChoosePalette(pixels, COLOR_KEY);
    EXPECT_TRUE(p.exact);
    EXPECT_EQ(p.colours, (std::vector<uint16_t>{0x1111, 0x2222, COLOR_KEY, 0x3333}));
    EXPECT_EQ(p.index_of.at(0x3333), 3);
    // A reserved key not in the picture still gets its entry.
    p = ChoosePalette({0x1111}, COLOR_KEY);
    EXPECT_EQ(p.colours.size(), 2u);
}

TEST(AssetInputPaletteTest, ManyColoursAreReducedToNearEntriesAndNeverToTheKey) {
    std::vector<uint16_t> pixels;
    // 32 reds by 32 greens, with blue taken from their XOR, give 1024 distinct colours, more than
    // the palette holds, which forces median cut.
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 64; g += 2)
            pixels.push_back(static_cast<uint16_t>(r << 11 | g << 5 | (r ^ g) % 32));
    pixels.push_back(0xF81E); // next to the key
    Palette p = ChoosePalette(pixels, COLOR_KEY);
    EXPECT_FALSE(p.exact);
    EXPECT_LE(p.colours.size(), 256u);
    // In a reduced palette the reserved colour is always entry 0.
    EXPECT_EQ(p.colours[0], COLOR_KEY);
    for (uint16_t c : pixels) {
        const uint16_t chosen = p.colours[p.index_of.at(c)];
        // Only the key itself is the key.
        EXPECT_EQ(chosen == COLOR_KEY, c == COLOR_KEY);
        const int dr = Red8(c) - Red8(chosen), dg = Green8(c) - Green8(chosen), db = Blue8(c) - Blue8(chosen);
        // Each colour lies within a squared 8-bit distance of 48 * 48 of its chosen entry.
        EXPECT_LT(dr * dr + dg * dg + db * db, 48 * 48) << c;
    }
}

// Each test gets a fresh temporary folder, which is removed after it.
class AssetInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("asset-files");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { ASSERT_TRUE(RemoveTempFolder(folder_)); }
    std::string folder_;
};

TEST_F(AssetInputTest, InputsPastTheirLimitAreRefusedWithoutBeingReadWhole) {
    const std::string path = folder_ + "/input";
    ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>(1000, 7)));
    std::vector<uint8_t> bytes;
    std::string error;
    // A limit equal to the size passes; one byte less is refused from the size alone, since this
    // is a regular file.
    EXPECT_TRUE(ReadInputFile(path, 1000, &bytes, &error)) << error;
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_FALSE(ReadInputFile(path, 999, &bytes, &error));
    EXPECT_EQ(error, path + " is larger than 999 bytes");
    // A device that never ends is read only to the limit.
    EXPECT_FALSE(ReadInputFile("/dev/zero", 1 << 20, &bytes, &error));
    EXPECT_EQ(error, "/dev/zero is larger than 1048576 bytes");
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadInputFile(folder_ + "/missing", 10, &bytes, &error));
    EXPECT_EQ(error, "cannot read " + folder_ + "/missing");
}

// A write cut short (here by a file size limit, as by a full disk) keeps the old file and leaves nothing
// else in the folder.
TEST_F(AssetInputTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string path = folder_ + "/out.bin";
    std::ofstream(path) << "old";
    rlimit saved, small;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    small = saved;
    small.rlim_cur = 4096;
    // Only the soft limit is lowered, so it can be raised back afterwards.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteWholeFile(path, std::vector<uint8_t>(100000, 1));
    // Restored before any check, so a failing assertion cannot leave later writes limited.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    // Only the target is left: no temporary file from the failed write remains.
    EXPECT_EQ(folder_entries::FolderEntries(folder_), std::vector<std::string>{"out.bin"});
    EXPECT_TRUE(WriteWholeFile(path, {'n', 'e', 'w'}));
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(folder_entries::FolderEntries(folder_), std::vector<std::string>{"out.bin"});
}

// An interrupt during a write removes the temporary file before the program ends.
TEST_F(AssetInputTest, AnInterruptedWriteLeavesNoTemporary) {
    const std::string path = folder_ + "/out.bin";
    std::ofstream(path) << "old";
    // The interrupt is raised in a child process, so it ends only the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string temporary;
        FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
        // Exit status 2 marks a failed setup and 3 a signal that did not end the child; either one
        // fails the WIFSIGNALED check below.
        if (!file || std::fputs("part of the new file", file) < 0 || std::fflush(file) != 0) _exit(2);
        raise(SIGINT);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(folder_entries::FolderEntries(folder_), std::vector<std::string>{"out.bin"});
}

#if !defined(__has_feature)
// Lets the #if below compile where the preprocessor has no __has_feature.
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || __has_feature(address_sanitizer) ||     \
    __has_feature(thread_sanitizer)
// The DISABLED_ prefix makes Google Test skip the test in a sanitizer build.
#define ALLOCATION_FAILURE_TEST DISABLED_AllocationFailureEndsTheToolWithExitStatusOne
#else
#define ALLOCATION_FAILURE_TEST AllocationFailureEndsTheToolWithExitStatusOne
#endif
// (The sanitizers' allocators refuse such a size their own way, before the handler.)
TEST(AssetInputAssetFilesDeathTest, ALLOCATION_FAILURE_TEST) {
    // 2^62 bytes cannot be allocated, so operator new calls the handler; printing huge[0] uses the
    // vector, so the allocation is kept.
    EXPECT_EXIT(
        {
            ExitOnAllocationFailure("asset-tool");
            std::vector<uint8_t> huge(static_cast<size_t>(1) << 62);
            std::fprintf(stderr, "%d\n", huge[0]);
        },
        ::testing::ExitedWithCode(1), "asset-tool: out of memory");
}

} // namespace
