#!/bin/sh
# The entry points of the README: `run` installs, builds and starts the Othello program CERavik; `tessarin`
# the same for the strategy game Tessarin (further arguments go to it, e.g. '\custom\custom1'); `test`
# installs, builds and runs the whole test suite (CI), then checks the programs again under sanitizers.
#
# `test` builds in each stage only what the stage runs:
#   1. Release (build/): everything, and the whole suite; then the two guides (adding a mission, adding a
#      unit type) followed by their scripts on copies of the tree in their quick form (build-guide/,
#      build-type-guide/: each builds the data and the executables of the guide's tests, and runs those).
#   2. AddressSanitizer and UBSan (build-asan/, clang, a Debug build at -O1: asserts on, quick to compile):
#      the programs' test executables and the programs, and their suite; and the fuzz targets, whose
#      readers it compiles alike. The data the tools make (Tessarin's libraries and stage, the program tests'
#      data set, CERavik's resource table) is taken from build/ (DATA_FROM), so no tool is built or run
#      under the sanitizer; the tools' own tests ran in step 1.
#   3. ThreadSanitizer (build-tsan/, clang, -O1 with line tables): the two executables of the threaded
#      tests, the sound mixer's and the engine worker's (the worker's own tests and the board view's tests
#      of results racing requests), with the same data.
#   4. Each fuzz target of the game's file readers for a fixed number of inputs (scripts/fuzz.sh, on the
#      targets of step 2, the save target seeded with the saves that the save tests of step 1 wrote).
# The three builds and the two CTest runs are the presets of CMakePresets.json (release, asan, tsan); the
# ThreadSanitizer's two executables run by themselves. JOBS sets the number of parallel jobs of the builds,
# of CTest and of the fuzz script (default: the number of processors).
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}
export JOBS
mode=${1:-run}
[ $# -gt 0 ] && shift
# The board view and engine worker tests that run under ThreadSanitizer.
HANDHELD_TSAN_TESTS='EngineWorkerTest*:EngineWorkerHeldWorkerTest*:BoardViewPlayTest.Stress*:BoardViewPlayTest.AnAnswerStopped*:BoardViewPlayTest.UnderABox*'
sh scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j"$JOBS"
case "$mode" in
  run)
    exec build/ceravik/ceravik
    ;;
  tessarin)
    exec build/tessarin/tessarin "$@"
    ;;
  test)
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    release=$(pwd)/build
    rm -rf build/save-seeds
    SAVE_SEED_DIR="$release/save-seeds" ctest --preset release -j"$JOBS"
    sh scripts/try-mission-guide.sh --quick build-guide
    sh scripts/try-type-guide.sh --quick build-type-guide
    cmake --preset asan
    cmake --build --preset asan -j"$JOBS"
    ctest --preset asan -j"$JOBS"
    cmake --preset tsan
    cmake --build --preset tsan -j"$JOBS"
    TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/mixer_thread_tests
    TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/handheld_thread_tests --gtest_filter="$HANDHELD_TSAN_TESTS"
    FUZZ_BUILD=build-asan SAVE_SEEDS="$release/save-seeds" sh scripts/fuzz.sh
    ;;
  *)
    echo "usage: $0 run|tessarin [MISSION]|test" >&2
    exit 2
    ;;
esac
