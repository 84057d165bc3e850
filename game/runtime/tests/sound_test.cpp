// The sound wrapper over the null device, mixed by hand: slots taken from the top and shared by name with
// a use count, effects on the first idle channel of 1-7, and music that opens once per name, plays at 170,
// pauses in place and stops back to its start.
#include "game/runtime/sound.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wav_file.h"

namespace {

std::vector<uint8_t> ConstantWav(int frames, int16_t value) {
    return BuildWav16(22050, std::vector<int16_t>(static_cast<size_t>(frames), value));
}

int16_t MixOne() {
    int16_t v = 0;
    MixerRender(&v, 1);
    return v;
}

void Mix(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    MixerRender(out.data(), frames);
}

class SoundTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        InitSound();
    }
    void TearDown() override {
        InitSound(); // frees what the test loaded
        RuntimeTest::TearDown();
    }
};

TEST_F(SoundTest, SlotsComeFromTheTopAndAreSharedByNameWithAUseCount) {
    WriteFile("\\main\\sound\\bleep.wav", ConstantWav(10, 100));
    WriteFile("\\main\\sound\\boom.wav", ConstantWav(10, 200));
    EXPECT_EQ(LoadSample("\\main\\sound\\bleep.wav"), 63);
    EXPECT_EQ(LoadSample("\\main\\sound\\boom.wav"), 62);
    // The name is compared exactly; the same name is the same slot.
    EXPECT_EQ(LoadSample("\\main\\sound\\bleep.wav"), 63);
    EXPECT_EQ(sample_uses[63], 2);
    // A script frees its use; the game's use keeps the sample.
    FreeSample(63);
    ASSERT_NE(sample_handles[63], nullptr);
    PlaySample(63, 255);
    EXPECT_TRUE(MixerIsPlaying(1));
    FreeSample(63);
    EXPECT_EQ(sample_handles[63], nullptr);
    EXPECT_EQ(sample_names[63], nullptr);
    EXPECT_FALSE(MixerIsPlaying(1));
    // The freed slot is the highest free one again.
    EXPECT_EQ(LoadSample("\\main\\sound\\bleep.wav"), 63);
    // Slots that hold nothing are ignored.
    FreeSample(NO_SAMPLE);
    FreeSample(5);
    FreeSample(64);
    PlaySample(NO_SAMPLE, 255);
    PlaySample(5, 255);
    EXPECT_FALSE(MixerIsPlaying(1));
}

TEST_F(SoundTest, AFileThatIsNoSoundGetsNoSlot) {
    WriteFile("\\bad.wav", Bytes("not a sound at all"));
    WriteFile("\\good.wav", ConstantWav(10, 1));
    EXPECT_EQ(LoadSample("\\bad.wav"), NO_SAMPLE);
    EXPECT_EQ(LoadSample("\\good.wav"), 63);
    // A missing one ends the game in LoadFile.
    ExpectFatalBox([] { LoadSample("\\none.wav"); }, "Could not find the file\n'\\none.wav'",
                   "File not found");
}

TEST_F(SoundTest, AFullTableGivesNoSample) {
    for (int i = 0; i < SAMPLE_SLOTS; ++i) {
        const std::string name = "\\s" + std::to_string(i) + ".wav";
        WriteFile(name, ConstantWav(2, 1));
        EXPECT_EQ(LoadSample(name.c_str()), SAMPLE_SLOTS - 1 - i);
    }
    WriteFile("\\one_more.wav", ConstantWav(2, 1));
    EXPECT_EQ(LoadSample("\\one_more.wav"), NO_SAMPLE);
    EXPECT_EQ(LoadSample("\\s10.wav"), 53);
}

TEST_F(SoundTest, EffectsTakeTheFirstIdleChannelAndAreDroppedWhenAllAreBusy) {
    WriteFile("\\long.wav", ConstantWav(1000, 1000));
    WriteFile("\\short.wav", ConstantWav(10, 1000));
    const int long_slot = LoadSample("\\long.wav");
    const int short_slot = LoadSample("\\short.wav");
    for (int i = 0; i < 7; ++i) PlaySample(i == 2 ? short_slot : long_slot, 0x100 + 51);
    for (int channel = 1; channel <= 7; ++channel) EXPECT_TRUE(MixerIsPlaying(channel)) << channel;
    EXPECT_EQ(MixerChannelSample(3), sample_handles[short_slot]);
    // Volume takes the low 8 bits: 51 of 255 on each of seven channels.
    EXPECT_EQ(MixOne(), 7 * (1000 * 51) / 255);
    // All busy: dropped, nothing replaced.
    PlaySample(short_slot, 255);
    EXPECT_EQ(MixerChannelSample(1), sample_handles[long_slot]);
    // Channel 3 falls idle first and takes the next effect.
    Mix(20);
    EXPECT_FALSE(MixerIsPlaying(3));
    PlaySample(short_slot, 255);
    EXPECT_EQ(MixerChannelSample(3), sample_handles[short_slot]);
    // Music's channel is never used for effects.
    EXPECT_FALSE(MixerIsPlaying(MUSIC_CHANNEL));
}

TEST_F(SoundTest, MusicOpensOncePerNamePausesInPlaceAndStopsToItsStart) {
    std::vector<int16_t> ramp(200);
    for (int i = 0; i < 200; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(255 * (i + 1));
    WriteFile("\\music\\a.wav", BuildWav16(22050, ramp));
    WriteFile("\\music\\b.wav", ConstantWav(100, -2550));
    OpenMusic("\\music\\a.wav");
    ASSERT_NE(music_stream, nullptr);
    EXPECT_FALSE(MixerIsPlaying(MUSIC_CHANNEL));
    PlayMusic();
    EXPECT_EQ(MixOne(), 1 * 170);
    Mix(9);
    // Opening the same name again, or playing while it plays, does not restart it.
    MixerStream* before = music_stream;
    OpenMusic("\\music\\a.wav");
    PlayMusic();
    EXPECT_EQ(music_stream, before);
    EXPECT_EQ(MixOne(), 11 * 170);
    // Paused, it keeps its place; played again it goes on at volume 170.
    PauseMusic();
    EXPECT_FALSE(MixerIsPlaying(MUSIC_CHANNEL));
    EXPECT_EQ(MixOne(), 0);
    PlayMusic();
    EXPECT_EQ(MixOne(), 12 * 170);
    // Stopped, it starts again from the beginning.
    StopMusic();
    EXPECT_EQ(MixOne(), 0);
    PlayMusic();
    EXPECT_EQ(MixOne(), 1 * 170);
    // Another name closes the old stream before its file goes (ASan would catch a late read).
    OpenMusic("\\music\\b.wav");
    EXPECT_STREQ(music_name, "\\music\\b.wav");
    EXPECT_FALSE(MixerIsPlaying(MUSIC_CHANNEL));
    PlayMusic();
    EXPECT_EQ(MixOne(), -2550 * 170 / 255);
}

TEST_F(SoundTest, MusicThatDoesNotDecodeStaysSilent) {
    WriteFile("\\music\\bad.mp3", std::vector<uint8_t>(5000, 0x33));
    OpenMusic("\\music\\bad.mp3");
    EXPECT_EQ(music_stream, nullptr);
    PlayMusic();
    EXPECT_FALSE(MixerIsPlaying(MUSIC_CHANNEL));
    StopMusic();
    PauseMusic();
}

} // namespace
