// wav-write round trips: the files the command writes load as samples in the game's mixer and, mixed at
// full volume on the null device, give back the synthesised values.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "game/runtime/tests/runtime_fixture.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wav_file.h"
#include "tests/folder_entries.h"
#include "tests/temp_folder.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/wav_write/wav_writer.h"

namespace {

// Each test gets its own temporary folder and a mixer on the null device; TearDown stops the mixer
// and removes the folder.
class WavWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("wav-write");
        ASSERT_FALSE(folder_.empty());
        // Starts the mixer at 22050 Hz, the rate the command writes by default.
        MixerStart(22050, MIXER_DEVICE_NULL);
    }
    void TearDown() override {
        MixerStop();
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }
    // Runs the command with args and returns its exit status.
    int Run(std::vector<std::string> args) { return RunMain(WavWriteMain, "wav-write", args); }
    std::string folder_;
};

TEST_F(WavWriteTest, SixteenBitFilesMixBackToTheSynthesisedValues) {
    const std::vector<std::string> segments = {"tone:440:20:90", "sweep:200:2000:15:50", "noise:10:30:7",
                                               "silence:5", "tone:1000:10:100:square"};
    std::vector<int16_t> expected;
    std::string error;
    ASSERT_TRUE(Synthesize(segments, 22050, 5, &expected, &error)) << error;
    // Each length is lround(ms * 22050 / 1000): 20 ms gives 441, 15 ms gives 330.75 and so 331, 10
    // ms gives 220.5 and so 221, and 5 ms gives 110.25 and so 110.
    EXPECT_EQ(expected.size(), 441u + 331u + 221u + 110u + 221u);
    // 16 bits keeps every bit of each sample; an 8-bit file would keep only the high byte.
    std::vector<std::string> args = {"--bits", "16", folder_ + "/fx.wav"};
    args.insert(args.end(), segments.begin(), segments.end());
    ASSERT_EQ(Run(args), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(folder_ + "/fx.wav", &bytes));
    MixerSample* s = MixerLoadSample(bytes.data(), bytes.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(MixerSampleFrames(s), expected.size());
    MixerPlaySample(1, s);
    std::vector<int16_t> mixed(expected.size());
    // Renders exactly as many frames as were synthesised, so the comparison covers the whole
    // sample and nothing after it.
    MixerRender(mixed.data(), static_cast<int>(mixed.size()));
    EXPECT_EQ(mixed, expected);
    // One frame past its end the channel is idle.
    MixerRender(mixed.data(), 1);
    EXPECT_FALSE(MixerIsPlaying(1));
    MixerFreeSample(s);
}

TEST_F(WavWriteTest, EightBitFilesKeepTheHighByteAndOtherRatesAreKept) {
    std::vector<int16_t> expected;
    std::string error;
    // Fades are off both here and in the command (--fade 0), so both produce the same samples.
    ASSERT_TRUE(Synthesize({"tone:300:50"}, 11025, 0, &expected, &error));
    ASSERT_EQ(Run({"--rate", "11025", "--fade", "0", folder_ + "/lo.wav", "tone:300:50"}), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(folder_ + "/lo.wav", &bytes));
    WavInfo info;
    ASSERT_EQ(ParseWav(bytes.data(), bytes.size(), &info), WAV_OK);
    EXPECT_EQ(info.rate, 11025);
    EXPECT_EQ(info.bits, 8);
    ASSERT_EQ(info.frames, expected.size());
    for (uint32_t i = 0; i < info.frames; ++i)
        ASSERT_EQ(WavMonoFrame(info, i), (expected[i] >> 8) * 256) << i;
}

TEST_F(WavWriteTest, RawPcmIsTakenAsItIs) {
    // Three little-endian 16-bit values: 0x0001, 0x7FFF and 0x8000, read as 1, 32767 and -32768.
    const std::vector<uint8_t> raw = {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80};
    ASSERT_TRUE(WriteWholeFile(folder_ + "/in.pcm", raw));
    std::vector<int16_t> out;
    std::string error;
    // Raw samples come out unchanged even though a 5 ms fade is asked for, since fades apply only
    // to synthesised segments.
    ASSERT_TRUE(Synthesize({"raw:" + folder_ + "/in.pcm"}, 22050, 5, &out, &error));
    EXPECT_EQ(out, (std::vector<int16_t>{1, 32767, -32768}));
}

// The command writes through a temporary file: when the disk (here a file size limit) cuts the write
// short, it fails with exit status 1 and the old file is kept.
TEST_F(WavWriteTest, AFailedWriteKeepsTheOldFile) {
    const std::string path = folder_ + "/fx.wav";
    ASSERT_EQ(Run({path, "tone:440:10"}), 0);
    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(path, &before));
    rlimit saved, small;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    small = saved;
    // The new file does not fit in 1024 bytes: 1000 ms at 22050 Hz in 8 bits is 22050 data bytes.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int status = Run({path, "tone:440:1000"});
    // The limit is restored before any check, so the reads that follow and TearDown are not held
    // to it.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(status, 1);
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(path, &after));
    EXPECT_EQ(after, before);
    // No temporary file is left behind beside fx.wav.
    EXPECT_EQ(folder_entries::FolderEntries(folder_), std::vector<std::string>{"fx.wav"});
}

TEST_F(WavWriteTest, BadSegmentsAreRefused) {
    std::vector<int16_t> out;
    std::string error;
    // In order, these fail on: too few fields, a frequency that is not a number, a frequency above
    // rate / 2 (11025), volume 150, an unknown shape, a sweep with no length, noise with no
    // length, a negative length, an unreadable file, and an unknown kind.
    for (const char* bad : {"tone", "tone:x:10", "tone:20000:10", "tone:440:10:150", "tone:440:10:50:wobble",
                            "sweep:1:2", "noise", "silence:-1", "raw:/nonexistent", "hum:1"}) {
        EXPECT_FALSE(Synthesize({bad}, 22050, 5, &out, &error)) << bad;
    }
    // With no segments and with --bits 12, the usage is refused (2); tone:1 gets past the usage
    // check but fails in Synthesize (1).
    EXPECT_EQ(Run({folder_ + "/x.wav"}), 2);
    EXPECT_EQ(Run({"--bits", "12", folder_ + "/x.wav", "silence:1"}), 2);
    EXPECT_EQ(Run({folder_ + "/x.wav", "tone:1"}), 1);
}

} // namespace
