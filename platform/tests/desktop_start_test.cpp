// A desktop start on a machine without a display or a sound card, as a new user meets it: SDL's drivers
// that show nothing ("offscreen", "dummy") serve only a user who asked for them by SDL_VIDEODRIVER, and where
// SDL falls back to one by itself the start ends with one line on stderr; PLATFORM_BACKEND=headless needs no
// display at all. A sound card that is not there is one line, not ALSA's own. SDL's fallback is played by its
// video driver hint, which SDL takes as it takes the environment's variable.
#include <SDL.h>

#include <string>

#include "platform/desktop_program.h"
#include "platform/files/instance_lock.h"
#include "platform/sound/mixer.h"
#include "platform/tests/layer_fixture.h"
#include "tests/environment_setting.h"

namespace {

class DesktopStartTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        PlatformSetInstanceLockFolder(folder_ + "/runtime");
    }
    void TearDown() override {
        PlatformReleaseInstanceLock();
        PlatformSetInstanceLockFolder("");
        SDL_ClearHints();
        LayerTest::TearDown();
    }
};

TEST_F(DesktopStartTest, ADriverThatShowsNothingIsADisplayOnlyWhenTheUserChoseIt) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video here";
    SDL_Quit();
    const std::string refusal = "probe: no display (SDL found none and chose its invisible '%' driver; "
                                "PLATFORM_BACKEND=headless runs without one)\n";
    struct Case {
        const char* chosen;   // SDL_VIDEODRIVER
        const char* fallback; // the driver SDL ends on by itself
        const char* backend;  // PLATFORM_BACKEND
        DesktopStart start;
    } cases[] = {
        {nullptr, "dummy", nullptr, DESKTOP_NO_DISPLAY}, {nullptr, "offscreen", nullptr, DESKTOP_NO_DISPLAY},
        {"dummy", nullptr, nullptr, DESKTOP_RUN},        {"offscreen", nullptr, nullptr, DESKTOP_RUN},
        {nullptr, "offscreen", "headless", DESKTOP_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen ? c.chosen : "-") + " " + (c.fallback ? c.fallback : "-") + " " +
                     (c.backend ? c.backend : "-"));
        const EnvironmentSetting chosen("SDL_VIDEODRIVER", c.chosen);
        const EnvironmentSetting backend("PLATFORM_BACKEND", c.backend);
        if (c.fallback) SDL_SetHint(SDL_HINT_VIDEODRIVER, c.fallback);
        testing::internal::CaptureStderr();
        const DesktopStart start = StartDesktopProgram("probe");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(start, c.start);
        if (start == DESKTOP_NO_DISPLAY) {
            std::string expected = refusal;
            expected.replace(expected.find('%'), 1, c.fallback);
            EXPECT_EQ(said, expected);
            EXPECT_EQ(PlatformActiveBackend(), PLATFORM_HEADLESS);
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(PlatformActiveBackend(), c.backend ? PLATFORM_HEADLESS : PLATFORM_SDL);
            if (!c.backend) {
                EXPECT_EQ(PlatformVideoDriver(), c.chosen);
            }
            EndDesktopProgram();
        }
        SDL_ClearHints();
    }
}

// A root shell on a machine without a desktop: no DISPLAY, no Wayland, no XDG_RUNTIME_DIR. The start says
// so in one line (libwayland's own complaint about the missing folder is not printed), or runs where a
// console display driver starts.
TEST_F(DesktopStartTest, NoDesktopAtAllIsOneLine) {
    const EnvironmentSetting chosen("SDL_VIDEODRIVER", nullptr);
    const EnvironmentSetting backend("PLATFORM_BACKEND", nullptr);
    const EnvironmentSetting display("DISPLAY", nullptr);
    const EnvironmentSetting wayland("WAYLAND_DISPLAY", nullptr);
    const EnvironmentSetting runtime("XDG_RUNTIME_DIR", nullptr);
    testing::internal::CaptureStderr();
    const DesktopStart start = StartDesktopProgram("probe");
    const std::string said = testing::internal::GetCapturedStderr();
    if (start == DESKTOP_RUN) {
        EndDesktopProgram();
        GTEST_SKIP() << "a display started without a desktop: " << PlatformVideoDriver();
    }
    EXPECT_EQ(start, DESKTOP_NO_DISPLAY);
    EXPECT_EQ(said.rfind("probe: no display", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// SDL's ALSA output on a machine without a sound card: one line says there is no sound, and the mixer
// goes on on its null device. Skipped where a card plays.
TEST_F(DesktopStartTest, NoSoundCardIsOneLine) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "alsa", SDL_HINT_OVERRIDE);
    testing::internal::CaptureStderr();
    const bool plays = MixerStart(22050, MIXER_DEVICE_SDL);
    const std::string said = testing::internal::GetCapturedStderr();
    MixerStop();
    if (plays) GTEST_SKIP() << "a sound card plays here";
    EXPECT_EQ(said.rfind("No sound: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_FALSE(MixerHasDevice());
}

} // namespace
