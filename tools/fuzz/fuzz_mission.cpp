// A mission file from the fuzzer, through the game's tokeniser and mission reader over the shipped type
// file's names (no pictures), so that the shipped missions (scripts/fuzz.sh's seeds) are read whole; a file
// the reader accepts is applied to a reset world (its music left out: no file of that name exists here) and
// its rules and events are run once, as the game frame would.
#include <cstdint>

#include "game/world/mission/mission_file.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "tools/fuzz/shipped_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool filled = (LoadShippedTypes(), true);
    (void)filled;
    MissionPlan plan;
    char error[MISSION_ERROR_SIZE];
    if (ParseMissionText(data, size, "\\fuzz\\data.txt", &plan, error, sizeof error)) {
        plan.music = nullptr;
        ResetMissionState();
        if (ApplyMissionPlan(plan)) {
            for (const ConditionNode* n = mission.mission_events.head; n; n = n->next)
                if (!ConditionNodeIsSound(*n)) __builtin_trap();
            ProcessEvents();
            CheckLose();
            CheckWin();
        }
        ResetMissionState();
    }
    return 0;
}
