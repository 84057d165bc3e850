// A save file from the fuzzer, through the save reader's checks and, when it passes, into the world, which
// then runs a few entity passes, AI ticks and event checks on what was loaded before it is emptied again.
// The types are the shipped type file's (no pictures), so that the saves of real play (scripts/fuzz.sh
// seeds the target with the scripted games of every shipped mission) are read as the game reads them. With
// FUZZ_SAVE_SEED set to a path, the target first writes there the save of a small busy mission made with
// the game's own writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/world/mission/mission_loader.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/save/save_file.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/selection.h"
#include "tools/fuzz/shipped_types.h"

namespace {

ScriptQueue queue = {nullptr};

void WriteSeed(const char* path) {
    const int COMMAND = FindEntityType("COMMAND"), FACTORY = FindEntityType("FACTORY");
    const int TROOPER = FindEntityType("TROOPER"), TANK = FindEntityType("ETANK");
    const int WRECK = FindEntityType("WRECK");
    Entity* command = CreateEntity(&mission.entity_list, COMMAND, 200, 600, TakeFriendlyId(), 0);
    Entity* factory = CreateEntity(&mission.entity_list, FACTORY, 330, 600, TakeFriendlyId(), 0);
    Entity* trooper = CreateEntity(&mission.entity_list, TROOPER, 260, 500, TakeFriendlyId(), 0);
    CreateEntity(&mission.entity_list, TANK, 700, 300, TakeEnemyId(), ATTACK_MODE_ATTACKING);
    if (!command || !factory || !trooper) return;
    command->name = "Home";
    EnqueueProduction(factory->production, TROOPER, 100);
    PushWaypoint(&trooper->coarse_path, 300, 300, -1);
    PushWaypoint(&trooper->coarse_path, 280, 420, -1);
    trooper->selected = 1;
    view.selected_count = 1;
    AssignGroup(1);
    mission.wreck_list = new Wreck{500, 500, WRECK, nullptr};
    AddRebuildEntry(FACTORY, 800, 300);
    AddCondition(&mission.lose_conditions, 0, 0, static_cast<int>(command->id), TRIGGER_DESTROY, ACTION_NONE,
                 nullptr, 0, 0, 0, 0, 0, 0);
    AddCondition(&mission.mission_events, 0, 0, 0, TRIGGER_TIME, ACTION_MESSAGE, "Hold the bridge", 10, 0, 0,
                 0, 0, 0);
    AddCondition(&mission.mission_events, 400, 400, 0, TRIGGER_ANYMOVETO, ACTION_SPAWN, nullptr, 0, TANK, 720,
                 260, SPAWN_ENEMY, ATTACK_MODE_ATTACKING);
    QueuePush(flow.script_queue, QUEUE_SCRIPT, "\\main\\cutscene\\next.txt", QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    mission.fog_grid[3][4] = FOG_EXPLORED;
    uint16_t thumbnail[THUMBNAIL_PIXELS] = {};
    std::vector<uint8_t> bytes;
    EncodeSaveFile(thumbnail, "\\main\\missions\\mission1", &bytes);
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ResetMissionState();
    QueueClear(flow.script_queue);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LoadShippedTypes();
    flow.script_queue = &queue;
    ResetMissionState();
    if (const char* seed = std::getenv("FUZZ_SAVE_SEED")) WriteSeed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SaveContents contents;
    char error[300];
    if (ParseSaveFile(data, size, &contents, error, sizeof error)) {
        if (ApplySaveContents(contents))
            for (int frame = 0; frame < 3; ++frame) {
                UpdateEntities();
                TickEnemyAi();
                ProcessEvents();
            }
        ResetMissionState();
        QueueClear(flow.script_queue);
    }
    return 0;
}
