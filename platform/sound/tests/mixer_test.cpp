// The sound layer: WAV parsing, resampling, volume and clipping, channels, streams from WAV and MPEG that
// loop and keep their place, freeing while playing, the null and SDL devices, and the game and device
// threads sharing the mixer (this file is also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sound/mixer.h"
#include "platform/sound/wav_file.h"

namespace {

std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    MixerRender(out.data(), frames);
    return out;
}

int Nonzero(const std::vector<int16_t>& v) {
    int n = 0;
    for (int16_t s : v) n += s != 0;
    return n;
}

std::vector<uint8_t> Constant(int rate, int frames, int16_t value) {
    return BuildWav16(rate, std::vector<int16_t>(static_cast<size_t>(frames), value));
}

// MPEG-1 layer I frames, mono, 32 kbit/s at 32 kHz: 48 bytes and 384 samples each. With `tone` the first
// subband carries alternating sample codes, else every allocation is 0 and the frame is silent.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

std::vector<uint8_t> LayerOneFrames(int count, bool tone) {
    std::vector<uint8_t> out;
    for (int f = 0; f < count; ++f) {
        BitWriter w;
        w.Put(0xFFF, 12); // sync
        w.Put(1, 1);      // MPEG-1
        w.Put(3, 2);      // layer I
        w.Put(1, 1);      // no CRC
        w.Put(1, 4);      // 32 kbit/s
        w.Put(2, 2);      // 32000 Hz
        w.Put(0, 2);      // no padding, private bit
        w.Put(3, 2);      // single channel
        w.Put(0, 6);      // mode extension, copyright, original, emphasis
        for (int sb = 0; sb < 32; ++sb) w.Put(tone && sb == 0 ? 3 : 0, 4);
        if (tone) {
            w.Put(8, 6); // scale factor
            for (int s = 0; s < 12; ++s) w.Put(s % 2 ? 0x3 : 0xC, 4);
        }
        std::vector<uint8_t> frame = w.bytes_;
        frame.resize(48, 0);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { MixerStart(22050, MIXER_DEVICE_NULL); }
    void TearDown() override { MixerStop(); }
};

TEST_F(MixerTest, WavFilesAreCheckedChunkByChunk) {
    const std::vector<uint8_t> mono8 = BuildWav(11025, 8, 1, {128, 255, 0});
    const std::vector<uint8_t> stereo16 = BuildWav(44100, 16, 2, {0x10, 0x27, 0x30, 0x75}); // 10000, 30000
    auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // A "LIST" chunk of odd length (with its pad byte) before the format.
    std::vector<uint8_t> extra = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                  'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    extra.insert(extra.end(), mono8.begin() + 12, mono8.end());
    extra[4] = static_cast<uint8_t>(extra.size() - 8);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"8-bit mono", mono8, WAV_OK},
        {"16-bit stereo", stereo16, WAV_OK},
        {"odd chunk before the format", extra, WAV_OK},
        {"not RIFF", with(mono8, 0, 'X'), WAV_NOT_RIFF},
        {"too short", std::vector<uint8_t>(mono8.begin(), mono8.begin() + 8), WAV_NOT_RIFF},
        {"data cut short", std::vector<uint8_t>(mono8.begin(), mono8.end() - 2), WAV_TRUNCATED},
        {"format chunk past the end", with(mono8, 16, 200), WAV_TRUNCATED},
        {"float samples", with(mono8, 20, 3), WAV_UNSUPPORTED},
        {"three channels", with(mono8, 22, 3), WAV_UNSUPPORTED},
        {"12-bit", with(mono8, 34, 12), WAV_UNSUPPORTED},
        {"rate too low", with(with(mono8, 24, 100), 25, 0), WAV_UNSUPPORTED},
        {"data before format", with(with(mono8, 12, 'd'), 13, 'a'), WAV_NO_FORMAT},
        {"no data chunk", with(mono8, 36, 'x'), WAV_NO_DATA},
    };
    for (const auto& c : cases) {
        WavInfo info = {};
        EXPECT_EQ(ParseWav(c.bytes.data(), c.bytes.size(), &info), c.result) << c.what;
    }
    WavInfo info = {};
    ASSERT_EQ(ParseWav(mono8.data(), mono8.size(), &info), WAV_OK);
    EXPECT_EQ(info.frames, 3u);
    EXPECT_EQ(WavMonoFrame(info, 0), 0);
    EXPECT_EQ(WavMonoFrame(info, 1), 127 * 256);
    EXPECT_EQ(WavMonoFrame(info, 2), -128 * 256);
    ASSERT_EQ(ParseWav(stereo16.data(), stereo16.size(), &info), WAV_OK);
    EXPECT_EQ(info.frames, 1u);
    EXPECT_EQ(WavMonoFrame(info, 0), 20000);
    EXPECT_EQ(ParseWav(nullptr, 0, &info), WAV_NOT_RIFF);
}

TEST_F(MixerTest, SamplesAreResampledToTheMixingRateAndThenFallIdle) {
    for (int rate : {11025, 22050, 44100}) {
        SCOPED_TRACE(rate);
        const std::vector<uint8_t> wav = Constant(rate, 100, 1000);
        MixerSample* s = MixerLoadSample(wav.data(), wav.size());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(MixerSampleFrames(s), 100u);
        MixerPlaySample(3, s);
        EXPECT_TRUE(MixerIsPlaying(3));
        EXPECT_EQ(MixerChannelSample(3), s);
        const std::vector<int16_t> out = Render(400);
        const int expected = 100 * 22050 / rate;
        EXPECT_EQ(Nonzero(out), expected);
        EXPECT_EQ(out[0], 1000);
        EXPECT_EQ(out[static_cast<size_t>(expected) - 1], 1000);
        EXPECT_FALSE(MixerIsPlaying(3));
        MixerFreeSample(s);
    }
}

TEST_F(MixerTest, VolumesScaleAndTheSumClips) {
    const std::vector<uint8_t> wav = Constant(22050, 50, 30000);
    MixerSample* s = MixerLoadSample(wav.data(), wav.size());
    MixerPlaySample(1, s);
    MixerSetVolume(1, 100);
    EXPECT_EQ(Render(1)[0], 30000 * 100 / 255);
    MixerSetVolume(1, 255);
    MixerPlaySample(2, s);
    EXPECT_EQ(Render(1)[0], 32767);
    // Out-of-range channels are ignored.
    MixerPlaySample(8, s);
    MixerPlaySample(-1, s);
    EXPECT_FALSE(MixerIsPlaying(8));
    MixerStopChannel(2);
    MixerSetVolume(1, 0);
    EXPECT_EQ(Render(1)[0], 0);
    // Freeing a sample that plays takes it off its channels first.
    MixerSetVolume(1, 255);
    MixerPlaySample(4, s);
    MixerFreeSample(s);
    EXPECT_FALSE(MixerIsPlaying(1));
    EXPECT_FALSE(MixerIsPlaying(4));
    EXPECT_EQ(Nonzero(Render(100)), 0);
}

TEST_F(MixerTest, WavStreamsLoopAndKeepTheirPlaceWhenTakenOff) {
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(100 + i);
    const std::vector<uint8_t> wav = BuildWav16(22050, ramp);
    MixerStream* stream = MixerOpenStream(wav.data(), wav.size());
    ASSERT_NE(stream, nullptr);
    MixerPlayStream(0, stream);
    std::vector<int16_t> out = Render(250);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[99], 199);
    EXPECT_EQ(out[100], 100); // looped
    EXPECT_EQ(out[249], 149);
    EXPECT_TRUE(MixerIsPlaying(0));
    // Taken off its channel it keeps its place; played again it carries on.
    MixerStopChannel(0);
    EXPECT_FALSE(MixerIsPlaying(0));
    EXPECT_EQ(Nonzero(Render(10)), 0);
    MixerPlayStream(0, stream);
    EXPECT_EQ(Render(1)[0], 150);
    // A stream plays on one channel at a time.
    MixerPlayStream(5, stream);
    EXPECT_FALSE(MixerIsPlaying(0));
    EXPECT_EQ(Render(1)[0], 151);
    // Stopped, it starts again from the beginning.
    MixerStopStream(stream);
    EXPECT_FALSE(MixerIsPlaying(5));
    EXPECT_EQ(MixerStreamPosition(stream), 0u);
    MixerPlayStream(0, stream);
    EXPECT_EQ(Render(1)[0], 100);
    // A sample started on the stream's channel replaces it.
    const std::vector<uint8_t> effect = Constant(22050, 10, 7);
    MixerSample* s = MixerLoadSample(effect.data(), effect.size());
    MixerPlaySample(0, s);
    EXPECT_EQ(Render(1)[0], 7);
    MixerFreeSample(s);
    // Closing a playing stream silences it; its memory is not read again.
    MixerPlayStream(0, stream);
    MixerCloseStream(stream);
    EXPECT_FALSE(MixerIsPlaying(0));
    EXPECT_EQ(Nonzero(Render(50)), 0);
}

TEST_F(MixerTest, MpegStreamsDecodeLoopAndResample) {
    const std::vector<uint8_t> tone = LayerOneFrames(10, true);
    MixerStream* stream = MixerOpenStream(tone.data(), tone.size());
    ASSERT_NE(stream, nullptr);
    MixerPlayStream(0, stream);
    // 10 frames of 384 samples at 32 kHz last 2646 output frames at 22050 Hz; the stream loops past them.
    const std::vector<int16_t> out = Render(4000);
    EXPECT_GT(Nonzero(out), 3000);
    EXPECT_TRUE(MixerIsPlaying(0));
    EXPECT_LT(MixerStreamPosition(stream), 3840u);
    MixerCloseStream(stream);

    const std::vector<uint8_t> silence = LayerOneFrames(3, false);
    stream = MixerOpenStream(silence.data(), silence.size());
    ASSERT_NE(stream, nullptr);
    MixerPlayStream(0, stream);
    EXPECT_EQ(Nonzero(Render(2000)), 0);
    EXPECT_TRUE(MixerIsPlaying(0));
    MixerCloseStream(stream);

    // A single frame, which only decodes with the guard bytes libmad needs after it.
    const std::vector<uint8_t> one = LayerOneFrames(1, true);
    stream = MixerOpenStream(one.data(), one.size());
    ASSERT_NE(stream, nullptr);
    MixerCloseStream(stream);
}

TEST_F(MixerTest, DataThatIsNoSoundGivesNoSampleOrStream) {
    const std::vector<uint8_t> garbage(3000, 0x5A);
    EXPECT_EQ(MixerLoadSample(garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(MixerOpenStream(garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(MixerOpenStream(nullptr, 0), nullptr);
    const std::vector<uint8_t> tone = LayerOneFrames(2, true);
    EXPECT_EQ(MixerLoadSample(tone.data(), tone.size()), nullptr); // samples are WAV only
    // A WAV file without frames is a sample that plays nothing, and no stream.
    const std::vector<uint8_t> empty = BuildWav(22050, 16, 1, {});
    MixerSample* s = MixerLoadSample(empty.data(), empty.size());
    ASSERT_NE(s, nullptr);
    MixerPlaySample(1, s);
    EXPECT_FALSE(MixerIsPlaying(1));
    MixerFreeSample(s);
    EXPECT_EQ(MixerOpenStream(empty.data(), empty.size()), nullptr);
    // A damaged WAV is refused even though it begins like one.
    std::vector<uint8_t> cut = Constant(22050, 10, 1);
    cut.resize(cut.size() - 3);
    EXPECT_EQ(MixerOpenStream(cut.data(), cut.size()), nullptr);
    MixerFreeSample(nullptr);
    MixerCloseStream(nullptr);
    MixerStopStream(nullptr);
}

TEST_F(MixerTest, TheSdlDevicePullsOnItsOwnThread) {
    if (!MixerStart(22050, MIXER_DEVICE_SDL)) GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_TRUE(MixerHasDevice());
    const std::vector<uint8_t> wav = Constant(22050, 1100, 500); // 50 ms
    MixerSample* s = MixerLoadSample(wav.data(), wav.size());
    MixerPlaySample(1, s);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (MixerIsPlaying(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(MixerIsPlaying(1));
    MixerFreeSample(s);
    MixerStop();
    EXPECT_FALSE(MixerHasDevice());
}

// The game thread loads, plays, frees, opens and closes while another thread mixes without pause.
TEST(MixerThreadsTest, TheGameThreadAndTheMixerThreadShareOneLock) {
    MixerStart(22050, MIXER_DEVICE_NULL);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<int16_t> block(64);
        while (!done) MixerRender(block.data(), 64);
    });
    const std::vector<uint8_t> wav = Constant(22050, 300, 1000);
    const std::vector<uint8_t> music = LayerOneFrames(4, true);
    const std::vector<uint8_t> wav_music = Constant(11025, 500, -2000);
    for (int i = 0; i < 300; ++i) {
        MixerSample* s = MixerLoadSample(wav.data(), wav.size());
        for (int channel = 1; channel < MIXER_CHANNELS; ++channel) {
            if (!MixerIsPlaying(channel)) {
                MixerPlaySample(channel, s);
                MixerSetVolume(channel, i & 0xFF);
            }
        }
        const std::vector<uint8_t>& bytes = i % 2 ? music : wav_music;
        MixerStream* stream = MixerOpenStream(bytes.data(), bytes.size());
        MixerPlayStream(0, stream);
        std::this_thread::yield();
        if (i % 3 == 0) MixerStopChannel(0);
        if (i % 5 == 0) MixerStopStream(stream);
        MixerCloseStream(stream);
        MixerFreeSample(s);
    }
    done = true;
    device.join();
    for (int channel = 0; channel < MIXER_CHANNELS; ++channel) EXPECT_FALSE(MixerIsPlaying(channel));
}

} // namespace
