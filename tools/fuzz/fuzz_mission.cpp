// A mission file from the fuzzer, through the game's tokeniser and mission reader over the demo's type names;
// a file the reader accepts is applied to a reset world (its music left out: no file of that name exists
// here) and its rules and events are run once, as the game frame would.
#include <cstdint>

#include "entity.h"
#include "entity_type.h"
#include "mission_file.h"
#include "mission_loader.h"
#include "mission_rules.h"

namespace {

const char* const TYPE_NAMES[] = {
    "R0MISSILE",  "R0MINERAL",     "R0MUTATING", "R0EXPLOSION0",  "R0SMOKE1",     "R0BLUELASER",
    "R0REDLASER", "UPGRADEHEALTH", "UPGRADEAIR", "UPGRADEGROUND", "R0MACHINEGUN", "R0MACHINEGUN2",
    "R0EMP",      "R0FIREBALL",    "COMMAND",    "POWERPLANT",    "FACTORY",      "TURRET",
    "HARVESTER",  "BUILDER",       "TROOPER",    "TANK",          "GUNSHIP",      "WRECK"};
constexpr int TYPE_COUNT = sizeof TYPE_NAMES / sizeof TYPE_NAMES[0];
EntityType types[TYPE_COUNT];

void FillTypes() {
    for (int i = 0; i < TYPE_COUNT; ++i) {
        types[i].list_name = TYPE_NAMES[i];
        types[i].index = i;
        types[i].resource = 100;
        types[i].isbuilding = i >= 14 && i <= 17;
        types[i].flying = i == 22;
        entity_types[i] = &types[i];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool filled = (FillTypes(), true);
    (void)filled;
    MissionPlan plan;
    char error[MISSION_ERROR_SIZE];
    if (ParseMissionText(data, size, "\\fuzz\\data.txt", &plan, error, sizeof error)) {
        plan.music = nullptr;
        ResetMissionState();
        if (ApplyMissionPlan(plan)) {
            for (const ConditionNode* n = mission_events.head; n; n = n->next)
                if (!ConditionNodeIsSound(*n)) __builtin_trap();
            ProcessEvents();
            CheckLose();
            CheckWin();
        }
        ResetMissionState();
    }
    return 0;
}
