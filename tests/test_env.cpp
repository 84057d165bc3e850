// Every test executable starts with the same environment, whoever runs it (ctest, a shell, a debugger, a
// background job): SDL's dummy drivers, so nothing needs a display or a sound card, SOURCE_DIR pointing at
// the repository for tests that compare against checked-in files, and the interrupt, termination and hang-up
// signals at their default actions. A shell ignores SIGINT for a job it starts in the background, and nohup
// SIGHUP; the writers then rightly leave them ignored, and the tests of their clean-up on a signal would see
// no clean-up. Values already set are kept.
#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SOURCE_DIR", TEST_SOURCE_DIR, 0);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, SIG_DFL);
    }
};

const TestEnvironment test_environment;

} // namespace
