// A mission played by a scripted player, with its traces (mission_play.h).
#include "tests/players/mission_play.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "tests/players/play_trace.h"
#include "tests/players/world_reading.h"

namespace players {

// Turn serves as the stop test, so each frame runs one turn and play ends when it reports the game
// has left the map.
bool MissionPlay::UntilOver(int frames) {
    return hands_.SkipScriptsUntil([this] { return Turn(); }, frames);
}

bool MissionPlay::Turn() {
    // The picture aimed at the last frame is taken before the player looks, and the camera goes
    // back before Frame and Step read the view.
    if (picture_due_) TakeTracePicture();
    holds_.Look();
    player_.Frame();
    // Steps fall on whole seconds counted from the mission's start ticks, and only while the map
    // is shown.
    if (flow.game_state == STATE_PLAYING &&
        (hands_.ticks_ - hands_.mission_start_ticks_) % TICKS_PER_SECOND == 0)
        player_.Step();
    const long seconds = hands_.GameSeconds();
    // Comparing 30-second buckets fires once per boundary crossed: with pictured_at_ 29 and
    // seconds 30 the buckets are 0 and 1.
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
    // Squared distances avoid a root: a soldier counts when more than 130 away from the rally
    // point.
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (Soldier(*e) && Distance2(e->x, e->y, plan.staging_x, plan.staging_y) > 130L * 130)
            ++n, sx += e->x, sy += e->y;
    // With no soldier away, no picture is due and the camera is left alone.
    if (!n) return;
    kept_camera_x_ = view.camera_x, kept_camera_y_ = view.camera_y;
    // The camera's corner is set so the soldiers' mean point lies 120 right and 110 down from it,
    // clamped to the map, e.g. a mean x of 100 gives -20 and then 0.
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
    std::printf("%s t=%lds %s\n", player_.Plan().label, hands_.GameSeconds(),
                StateOfPlay(player_.Summary()).c_str());
}

std::string StateOfPlay(const std::string& player_summary) {
    const EnemyAi& ai = mission.enemy_ai;
    int waiting = 0, attacking = 0, gatherers = 0, buildings = 0, fields = 0;
    long tessarin_left = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        // Fields are counted whoever owns them; the rest of the loop counts only the enemy's
        // entities.
        if (e->type == R0MINERAL && e->hit_points > 0) ++fields, tessarin_left += e->hit_points;
        if (!Theirs(*e)) continue;
        buildings += e->isbuilding;
        gatherers += e->cangather && !e->isbuilding;
        if (!Fighter(*e)) continue;
        waiting += e->attack_mode == ATTACK_MODE_DEFENDING;
        attacking += e->attack_mode == ATTACK_MODE_ATTACKING;
    }
    // With no type found, the line says "nothing" at price 0.
    const EntityType* saving = TypeAt(mission.next_unit_type);
    char line[400];
    std::snprintf(
        line, sizeof line,
        "player: %s | enemy: $%d, %d waiting of a force of %d and %d attacking, saving for %s (%d), "
        "gatherers %d of %d, buildings %d | fields: %ld left in %d",
        player_summary.c_str(), mission.enemy_account.amount, waiting, ai.attack_force_size, attacking,
        saving && saving->list_name ? saving->list_name : "nothing", saving ? saving->price : 0, gatherers,
        ai.wanted_gatherers, buildings, tessarin_left, fields);
    return line;
}

} // namespace players
