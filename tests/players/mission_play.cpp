// A mission played by a scripted player, with its traces (mission_play.h).
#include "tests/players/mission_play.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/world/sim/entity.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "tests/players/play_trace.h"
#include "tests/players/world_reading.h"

namespace players {

bool MissionPlay::UntilOver(int frames) {
    return hands_.SkipScriptsUntil([this] { return Turn(); }, frames);
}

bool MissionPlay::Turn() {
    if (picture_due_) TakeTracePicture();
    player_.Frame();
    if (flow.game_state == STATE_PLAYING &&
        (hands_.ticks_ - hands_.mission_start_ticks_) % TICKS_PER_SECOND == 0)
        player_.Step();
    const long seconds = hands_.GameSeconds();
    if (Tracing() && seconds / 30 != pictured_at_ / 30) {
        pictured_at_ = seconds;
        AimTracePicture();
    }
    if (Tracing() && seconds / 15 != traced_at_ / 15) {
        traced_at_ = seconds;
        TraceLine();
    }
    return flow.game_state != STATE_PLAYING;
}

void MissionPlay::AimTracePicture() {
    const MissionPlan& plan = player_.Plan();
    long n = 0, sx = 0, sy = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (Soldier(*e) && Distance2(e->x, e->y, plan.staging_x, plan.staging_y) > 130L * 130)
            ++n, sx += e->x, sy += e->y;
    if (!n) return;
    kept_camera_x_ = view.camera_x, kept_camera_y_ = view.camera_y;
    view.camera_x = std::min(std::max(static_cast<int>(sx / n) - 120, 0), CAMERA_MAX_X);
    view.camera_y = std::min(std::max(static_cast<int>(sy / n) - 110, 0), CAMERA_MAX_Y);
    picture_due_ = true;
}

void MissionPlay::TakeTracePicture() {
    Shot(std::string("trace-") + player_.Plan().label + "-" + std::to_string(hands_.GameSeconds()));
    view.camera_x = kept_camera_x_, view.camera_y = kept_camera_y_;
    picture_due_ = false;
}

void MissionPlay::TraceLine() const {
    std::printf("%s t=%lds %s | enemy $%d units %d buildings %d\n", player_.Plan().label,
                hands_.GameSeconds(), player_.Summary().c_str(), mission.enemy_account.amount,
                Count(true, "ETROOPER") + Count(true, "ETANK") + Count(true, "EGUNSHIP"),
                Count(true, "ECOMMAND") + Count(true, "EFACTORY") + Count(true, "ETURRET") +
                    Count(true, "EPOWERPLANT"));
}

} // namespace players
