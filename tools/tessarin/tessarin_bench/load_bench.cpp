// tessarin-bench load [RUNS]: start-up to the title's first tick and the load of every demo mission, as
// the program does them over what the build ships into build/tessarin, the program's folder beside the
// tools' (main.blb, the episode library and the loose custom mission, copied into a temporary program
// folder with its own registry file). Each run is a fresh child process, so no run finds the picture cache
// or the libraries warm from an earlier one; within a run the missions load after start-up, as in play.
// Figures are medians of the runs' wall-clock times.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/program/game_shell.h"
#include "game/runtime/library.h"
#include "game/runtime/main_window.h"
#include "game/world/flow/application_flow.h"
#include "game/world/flow/menus.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_scripts.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "platform/platform.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

const char* const MISSIONS[] = {"\\main\\missions\\mission1", "\\main\\missions\\mission2",
                                "\\main\\missions\\mission3", "\\custom\\custom1"};
constexpr int MISSION_COUNT = 4;
// Per run: start-up, SaveSettings alone, then each mission's load.
constexpr int FIGURES = 2 + MISSION_COUNT;

struct RunEnded {};
[[noreturn]] void EndRun(int) {
    throw RunEnded{};
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        DispatchMessageW(&m);
    }
}

// One run in this (child) process; false when the game ended or refused.
bool Run(const std::string& folder, double figures[FIGURES]) {
    PlatformSetEndRunHandler(EndRun);
    try {
        PlatformSetProgramFolder(folder);
        PlatformSetRegistryFile(folder + "/registry.txt");
        PlatformSetTickCount(500000);
        GameSeedRandom(1);
        // 1. Start-up: the window, the shell's start and the game's, up to the first tick of the title.
        BenchClock::time_point start = BenchClock::now();
        if (!CreateGameWindow(nullptr, SW_SHOW)) return false;
        std::wstring line;
        StartGameShell(&line[0]);
        for (int tick = 0; tick < 100; ++tick) {
            PlatformAdvanceClock(GAME_TICK_MS);
            Pump();
            if (flow.game_state == STATE_SCRIPT && !std::strcmp(flow.queue_text, TITLE_SCRIPT)) break;
        }
        figures[0] = MicrosecondsSince(start);
        if (flow.game_state != STATE_SCRIPT) return false;
        // 2. What the settings' store costs of that (start-up writes the options once).
        start = BenchClock::now();
        SaveSettings();
        figures[1] = MicrosecondsSince(start);
        // 3. The missions, with the episode's library open as the campaign opens it.
        if (!OpenLibrary("\\episode1.blb")) return false;
        for (int m = 0; m < MISSION_COUNT; ++m) {
            start = BenchClock::now();
            if (!LoadMission(MISSIONS[m], MissionRead::WHOLE)) return false;
            figures[2 + m] = MicrosecondsSince(start);
        }
    } catch (const RunEnded&) {
        return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2] / 1000;
}

} // namespace

int RunLoadBench(int argc, char** argv) {
    const int runs = argc > 0 ? std::max(1, std::atoi(argv[0])) : 9;
    // The shipped files in a folder of their own.
    const std::string shipped = PlatformProgramFolder() + "/../tessarin";
    char pattern[] = "/tmp/tessarin-bench-load-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    const std::string copy =
        "cp '" + shipped + "'/*.blb '" + folder + "/' && cp -r '" + shipped + "/custom' '" + folder + "/'";
    if (std::system(copy.c_str()) != 0) {
        std::fprintf(stderr, "load: no shipped data in %s (build the data first)\n", shipped.c_str());
        return 1;
    }
    std::vector<double> figures[FIGURES];
    int failed = 0;
    for (int r = 0; r < runs; ++r) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return 1;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_ends[0]);
            double values[FIGURES] = {};
            const bool ok = Run(folder, values);
            const ssize_t written = ok ? write(pipe_ends[1], values, sizeof values) : 0;
            _exit(written == static_cast<ssize_t>(sizeof values) ? 0 : 1);
        }
        close(pipe_ends[1]);
        double values[FIGURES];
        const bool got = read(pipe_ends[0], values, sizeof values) == static_cast<ssize_t>(sizeof values);
        close(pipe_ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed;
            continue;
        }
        for (int k = 0; k < FIGURES; ++k) figures[k].push_back(values[k]);
    }
    const std::string remove = "rm -rf '" + folder + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "load: %s not removed\n", folder.c_str());
    if (figures[0].empty()) {
        std::fprintf(stderr, "load: every run failed\n");
        return 1;
    }
    std::printf("load: medians of %zu fresh processes%s\n", figures[0].size(),
                failed ? " (some runs failed)" : "");
    std::printf("start-up to the title's first tick: %.3f ms (SaveSettings alone: %.3f ms)\n",
                Median(figures[0]), Median(figures[1]));
    for (int m = 0; m < MISSION_COUNT; ++m)
        std::printf("mission load %s: %.3f ms\n", MISSIONS[m], Median(figures[2 + m]));
    return failed ? 1 : 0;
}
