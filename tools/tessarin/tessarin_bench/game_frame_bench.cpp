// Whole game frames (terrain, fog, entity pass, message line, panel, enemy AI, events, presenting) on the
// demo's second mission filled to each asked number of entities (demo_mission.cpp), and the frame in which
// the enemy sends a wave. Frames take 30 ms of game time each and are timed one by one on the wall clock;
// the frame rate is held at 30 so every frame is drawn (the case that costs most).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/sim/entity.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/view/game_frame.h"
#include "platform/platform.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

constexpr char MISSION[] = "\\main\\missions\\mission2";
constexpr int WARM_UP = 30;

struct Times {
    std::vector<double> us;
    double At(double quantile) {
        if (us.empty()) return 0;
        std::sort(us.begin(), us.end());
        return us[static_cast<size_t>(quantile * static_cast<double>(us.size() - 1))] / 1000;
    }
};

double TimedFrame() {
    PlatformAdvanceClock(30);
    view.fps = 30;
    const BenchClock::time_point start = BenchClock::now();
    RunGameFrame();
    return MicrosecondsSince(start);
}

} // namespace

int RunWholeGameFrames(const std::vector<int>& sizes, int frames, const std::string& staged) {
    if (!OpenDemoData(staged) || !PrepareDemoGame()) return 1;
    for (int size : sizes) {
        if (!StartDemoMission(MISSION, size)) {
            CloseDemoData();
            return 1;
        }
        const int filled = EntityCount();
        Times t;
        int played = 0;
        for (; played < WARM_UP + frames && flow.game_state == STATE_PLAYING; ++played) {
            const double us = TimedFrame();
            if (played >= WARM_UP) t.us.push_back(us);
        }
        std::printf(
            "game frame, demo mission 2 with %d entities (%d after %d frames, all drawn): median %.3f "
            "ms, 95th percentile %.3f ms, worst %.3f ms\n",
            filled, EntityCount(), played, t.At(0.5), t.At(0.95), t.At(1.0));
    }
    CloseDemoData();
    return 0;
}

int RunWaveFrames(int size, int waves, const std::string& staged) {
    if (!OpenDemoData(staged) || !PrepareDemoGame() || !StartDemoMission(MISSION, size)) {
        CloseDemoData();
        return 1;
    }
    const int filled = EntityCount();
    // The first production cycle turns the defenders into a wave and picks its target; then the wave counter
    // is wound up before every measured frame so that the frame sends the wave again.
    Times normal, wave;
    for (int f = 0; f < WARM_UP && flow.game_state == STATE_PLAYING; ++f) normal.us.push_back(TimedFrame());
    int sent = 0;
    for (int w = 0; w < waves && flow.game_state == STATE_PLAYING; ++w) {
        for (const Entity* e = mission.entity_list; e; e = e->next)
            sent += e->attack_mode == ATTACK_MODE_ATTACKING;
        mission.wave_counter = 401;
        mission.attack_counter = 0;
        wave.us.push_back(TimedFrame());
        for (int f = 0; f < 20 && flow.game_state == STATE_PLAYING; ++f) normal.us.push_back(TimedFrame());
    }
    const size_t measured = std::max<size_t>(wave.us.size(), 1);
    std::printf("wave frame, demo mission 2 with %d entities, %zu waves of %zu units each (target %d, %d): "
                "median %.3f ms, worst %.3f ms; other frames median %.3f ms\n",
                filled, wave.us.size(), static_cast<size_t>(sent) / measured, mission.enemy_ai.target_x,
                mission.enemy_ai.target_y, wave.At(0.5), wave.At(1.0), normal.At(0.5));
    CloseDemoData();
    return 0;
}
