// What the mission tests share: the demo's type list filled by hand (the fourteen fixed slots, then COMMAND
// to WRECK from slot 14) so no type file is needed, a script queue, a headless clock, and a world reset
// before and after every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/mission/mission_loader.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/view_state.h"
#include "platform/platform.h"

// Values continue from slot 14, just past the fourteen fixed slots, so COMMAND is 14, WRECK is 23
// and DEMO_TYPE_END is 24, which sizes both the name table and the type storage.
enum DemoType {
    COMMAND = 14,
    POWERPLANT,
    FACTORY,
    TURRET,
    HARVESTER,
    BUILDER,
    TROOPER,
    TANK,
    GUNSHIP,
    WRECK,
    DEMO_TYPE_END
};

// Owns the type records and points the global entity_types slots at them for as long as it lives;
// the destructor nulls every slot, so nothing may read those slots after the fixture is gone.
class MissionTypes {
public:
    MissionTypes() {
        static const char* const names[DEMO_TYPE_END] = {
            "R0MISSILE",  "R0MINERAL",     "R0MUTATING", "R0EXPLOSION0",  "R0SMOKE1",     "R0BLUELASER",
            "R0REDLASER", "UPGRADEHEALTH", "UPGRADEAIR", "UPGRADEGROUND", "R0MACHINEGUN", "R0MACHINEGUN2",
            "R0EMP",      "R0FIREBALL",    "COMMAND",    "POWERPLANT",    "FACTORY",      "TURRET",
            "HARVESTER",  "BUILDER",       "TROOPER",    "TANK",          "GUNSHIP",      "WRECK"};
        for (int i = 0; i < DEMO_TYPE_END; ++i) {
            // Both names point at the static literals, so they stay valid beyond this object.
            types_[i].list_name = names[i];
            types_[i].name = names[i];
            types_[i].index = i;
            types_[i].resource = 100;
            types_[i].remains = types_[i].dieentity = types_[i].particle = -1;
            types_[i].layerpos = LAYER_MIDDLE;
        }
        for (int b : {COMMAND, POWERPLANT, FACTORY, TURRET}) types_[b].isbuilding = 1;
        types_[COMMAND].canbuild = types_[FACTORY].canbuild = 1;
        for (int u : {HARVESTER, BUILDER, TROOPER, TANK, GUNSHIP}) types_[u].speed = 2;
        for (int a : {TURRET, TROOPER, TANK, GUNSHIP}) types_[a].canattack = 1;
        types_[GUNSHIP].flying = 1;
        types_[R0MINERAL].resource = 5000;
        types_[R0MINERAL].layerpos = LAYER_LOWER;
        types_[UPGRADEHEALTH].base_price = 300;
        // Clearing every slot first leaves slots from DEMO_TYPE_END onward null, not holding a
        // pointer from an earlier test.
        for (auto*& slot : entity_types) slot = nullptr;
        for (int i = 0; i < DEMO_TYPE_END; ++i) entity_types[i] = &types_[i];
    }
    ~MissionTypes() {
        for (auto*& slot : entity_types) slot = nullptr;
    }
    // No bounds check: i must lie below DEMO_TYPE_END.
    EntityType& operator[](int i) { return types_[i]; }

private:
    EntityType types_[DEMO_TYPE_END];
};

// The queue as "kind:text" entries.
inline std::vector<std::string> QueueTexts(const ScriptQueue& queue) {
    std::vector<std::string> all;
    for (const QueueEntry* e = queue.head; e; e = e->next)
        all.push_back(std::to_string(e->kind) + ":" + (e->text ? e->text : "-"));
    return all;
}

// A world with the demo types, an empty script queue and the clock at 1,000,000 ms; the mission starts now.
class MissionWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock and mission_start_tick both start at 1,000,000, so AdvanceSeconds(5) puts the
        // clock 5000 ms past the mission's start.
        PlatformSetTickCount(1000000);
        flow.script_queue = &queue_;
        Reconstruct(view);
        ResetMissionState();
        mission.mission_start_tick = 1000000;
        flow.game_state = STATE_PLAYING;
        flow.menu_page = MENU_BUTTONS;
    }
    void TearDown() override {
        // The queue is emptied before it is detached from flow, and the state drops to idle, so
        // the next test starts from a clean flow.
        ResetMissionState();
        QueueClear(&queue_);
        flow.script_queue = nullptr;
        flow.game_state = STATE_IDLE;
        flow.menu_page = MENU_BUTTONS;
    }
    std::vector<std::string> Queue() const { return QueueTexts(queue_); }
    void AdvanceSeconds(int s) { PlatformAdvanceClock(static_cast<DWORD>(s) * 1000); }
    Entity* Make(int type, int x, int y, uint32_t id) {
        return CreateEntity(&mission.entity_list, type, x, y, id, 0);
    }

    MissionTypes types_;
    // Starts empty; SetUp hands its address to flow.script_queue and TearDown takes it back.
    ScriptQueue queue_{nullptr};
};
