// tessarin-bench reload [--reloads N] [FOLDER]: the memory of one process that loads the same save N times
// (100 by default), as a player reloading a slot again and again does. The save is made from demo mission 2
// filled with both armies and played for ten seconds (paths, queues, the enemy's turns), after a quarter of
// the units that leave wrecks were struck down; a few frames are played after every load, so each load
// replaces a world that has moved on. The figures are the process's resident memory after chosen loads; a
// leak shows as growth that does not stop.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/save/save_game.h"
#include "game/world/sim/entity.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/view/game_frame.h"
#include "platform/platform.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

constexpr char MISSION[] = "\\main\\missions\\mission2";
constexpr int ENTITIES = 600;
constexpr int FRAMES_BEFORE_SAVE = 300;
constexpr int FRAMES_AFTER_LOAD = 5;

// Resident memory in MB, from /proc/self/statm; -1 when it cannot be read.
double ResidentMegabytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (read != 2) return -1;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void PlayFrames(int n) {
    for (int k = 0; k < n && flow.game_state == STATE_PLAYING; ++k) {
        PlatformAdvanceClock(30);
        view.fps = 30;
        RunGameFrame();
    }
}

int Wrecks() {
    int n = 0;
    for (const Wreck* w = mission.wreck_list; w; w = w->next) ++n;
    return n;
}

} // namespace

int RunReloadBench(int argc, char** argv) {
    int reloads = 100;
    const char* folder = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reloads") && i + 1 < argc) {
            reloads = std::atoi(argv[++i]);
            if (reloads <= 0) return 2;
        } else if (argv[i][0] != '-' && !folder) {
            folder = argv[i];
        } else {
            return 2;
        }
    }
    const std::string staged = folder ? folder : PlatformProgramFolder() + "/../tessarin-data";
    // 1. A world worth saving.
    if (!OpenDemoData(staged) || !PrepareDemoGame() || !StartDemoMission(MISSION, ENTITIES)) {
        CloseDemoData();
        return 1;
    }
    PlayFrames(FRAMES_BEFORE_SAVE);
    // Losses of the battle: every fourth unit that leaves a wreck falls.
    int k = 0;
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->remains != -1 && !e->isbuilding && k++ % 4 == 0) e->hit_points = 0;
    PlayFrames(2);
    if (flow.game_state != STATE_PLAYING || !WriteSaveFile(1, menu_thumbnail, MISSION)) {
        std::fprintf(stderr, "reload: the mission could not be saved\n");
        CloseDemoData();
        return 1;
    }
    const int saved_entities = EntityCount(), saved_wrecks = Wrecks();
    const double before = ResidentMegabytes();
    // 2. The loads, each followed by a few frames.
    std::vector<double> resident;
    for (int n = 1; n <= reloads; ++n) {
        if (!ReadSaveFile(1)) {
            std::fprintf(stderr, "reload: load %d failed\n", n);
            CloseDemoData();
            return 1;
        }
        flow.game_state = STATE_PLAYING;
        PlayFrames(FRAMES_AFTER_LOAD);
        resident.push_back(ResidentMegabytes());
    }
    CloseDemoData();
    // 3. The figures.
    std::printf("reload: demo mission 2 saved with %d entities and %d wrecks, loaded %d times in one "
                "process, %d frames after each load\n",
                saved_entities, saved_wrecks, reloads, FRAMES_AFTER_LOAD);
    std::printf("resident memory before the first load: %.1f MB\n", before);
    std::vector<int> shown = {1, 2, 5, 10, 25, 50, 75, 100};
    if (reloads > 100) shown.push_back(reloads);
    for (int n : shown)
        if (n <= reloads) std::printf("after load %d: %.1f MB\n", n, resident[static_cast<size_t>(n - 1)]);
    if (reloads >= 10)
        std::printf("growth from load 10 to load %d: %.1f MB\n", reloads, resident.back() - resident[9]);
    return 0;
}
