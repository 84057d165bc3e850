// A save file from the fuzzer, through the save reader's checks and, when it passes, into the world, which is
// then emptied again. The types are the demo's list filled by hand (no type file). With FUZZ_SAVE_SEED set to
// a path, the target first writes there the save of a small busy mission made with the game's own writer,
// the seed that scripts/fuzz.sh starts from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "enemy_ai.h"
#include "entity.h"
#include "entity_type.h"
#include "entity_update.h"
#include "flow_state.h"
#include "fog.h"
#include "mission_loader.h"
#include "mission_rules.h"
#include "save_file.h"
#include "selection.h"

namespace {

constexpr int TYPE_COUNT = 24; // the fixed fourteen, then COMMAND ... WRECK
constexpr int COMMAND = 14, FACTORY = 16, TROOPER = 20, TANK = 21, WRECK = 23;

EntityType types[TYPE_COUNT];
ScriptQueue queue = {nullptr};

void FillTypes() {
    for (int i = 0; i < TYPE_COUNT; ++i) {
        types[i].index = i;
        types[i].remains = types[i].dieentity = types[i].particle = -1;
        types[i].layerpos = LAYER_MIDDLE;
        entity_types[i] = &types[i];
    }
    types[COMMAND].isbuilding = types[COMMAND].canbuild = 1;
    types[FACTORY].isbuilding = types[FACTORY].canbuild = 1;
    types[TROOPER].speed = types[TANK].speed = 2;
    types[WRECK].layerpos = LAYER_LOWER;
    for (int u : {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR}) types[u].base_price = types[u].price = 300;
}

void WriteSeed(const char* path) {
    Entity* command = CreateEntity(&entity_list, COMMAND, 200, 600, TakeFriendlyId(), 0);
    Entity* factory = CreateEntity(&entity_list, FACTORY, 330, 600, TakeFriendlyId(), 0);
    Entity* trooper = CreateEntity(&entity_list, TROOPER, 260, 500, TakeFriendlyId(), 0);
    CreateEntity(&entity_list, TANK, 700, 300, TakeEnemyId(), ATTACK_MODE_ATTACKING);
    if (!command || !factory || !trooper) return;
    command->name = "Home";
    EnqueueProduction(factory->production, TROOPER, 100);
    PushWaypoint(&trooper->coarse_path, 300, 300, -1);
    PushWaypoint(&trooper->coarse_path, 280, 420, -1);
    trooper->selected = 1;
    selected_count = 1;
    AssignGroup(1);
    wreck_list = new Wreck{500, 500, WRECK, nullptr};
    AddRebuildEntry(FACTORY, 800, 300);
    AddCondition(&lose_conditions, 0, 0, static_cast<int>(command->id), TRIGGER_DESTROY, ACTION_NONE, nullptr,
                 0, 0, 0, 0, 0, 0);
    AddCondition(&mission_events, 0, 0, 0, TRIGGER_TIME, ACTION_MESSAGE, "Hold the bridge", 10, 0, 0, 0, 0,
                 0);
    AddCondition(&mission_events, 400, 400, 0, TRIGGER_ANYMOVETO, ACTION_SPAWN, nullptr, 0, TANK, 720, 260,
                 SPAWN_ENEMY, ATTACK_MODE_ATTACKING);
    QueuePush(script_queue, QUEUE_SCRIPT, "\\main\\cutscene\\next.txt", false);
    QueuePush(script_queue, QUEUE_MENU, nullptr, false);
    fog_grid[3][4] = FOG_EXPLORED;
    uint16_t thumbnail[THUMBNAIL_PIXELS] = {};
    std::vector<uint8_t> bytes;
    EncodeSaveFile(thumbnail, "\\main\\missions\\mission1", &bytes);
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ResetMissionState();
    QueueClear(script_queue);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FillTypes();
    script_queue = &queue;
    ResetMissionState();
    if (const char* seed = std::getenv("FUZZ_SAVE_SEED")) WriteSeed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SaveContents contents;
    char error[300];
    if (ParseSaveFile(data, size, &contents, error, sizeof error)) {
        ApplySaveContents(contents);
        ResetMissionState();
        QueueClear(script_queue);
    }
    return 0;
}
