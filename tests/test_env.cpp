// Every test executable starts with the same environment, whoever runs it (ctest, a shell, a debugger):
// SDL's dummy drivers, so nothing needs a display or a sound card, and SOURCE_DIR pointing at the
// repository for tests that compare against checked-in files. Values already set are kept.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SOURCE_DIR", TEST_SOURCE_DIR, 0);
    }
};

const TestEnvironment test_environment;

} // namespace
