// A small headless world for the simulation tests: a free 64x64 occupancy grid, flat terrain, and entity
// types made by hand in the fixed slots and a few demo-like slots (no pictures, so every entity has size 0),
// with the entity store, the enemy record and the frame state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "game/world/mission/mission_loader.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/fog.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"

// Slot numbers of the hand-made types. SetUp builds each one through Add, and a test may change
// its fields in types_ before making entities.
enum TestType {
    T_REFINERY = 20, // command building: refines, builds, radar
    T_FACTORY = 21,
    T_HARVESTER = 22,
    T_TANK = 23,
    T_FLYER = 24,
    T_TURRET = 25,
    T_WRECK = 26,
    T_DUALS = 27,
    T_LASER = 28,
};

class WorldTest : public ::testing::Test {
protected:
    // Order matters here. Every fixed slot is first made a plain type with resource 10 that may
    // target anything. Only then do the projectile, animation, mineral, site and upgrade slots get
    // their own values, which a later Add would wipe.
    void SetUp() override {
        ResetMissionState();
        ResetFog();
        GameSeedRandom(1);
        // Every cell starts free and the terrain flat, so no cell is blocked or raised before a
        // test makes its entities.
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        std::memset(terrain.height_map, 0, sizeof terrain.height_map);
        run.settings.explosions = 1;
        run.settings.smoke = 1;
        run.settings.effects = 0;
        run.settings.auto_frameskip = 1;
        view.fps = 30;
        for (int k = 0; k < FIXED_TYPE_SLOTS; ++k) {
            EntityType& t = Add(k, 10);
            t.weapontarget = TARGETALL;
        }
        for (int k : {R0MISSILE, R0BLUELASER, R0REDLASER, R0EMP, R0FIREBALL}) {
            types_[k].speed = 6;
            types_[k].range = 8;
            types_[k].resource = 1;
        }
        for (int k : {R0EXPLOSION0, R0SMOKE1, R0MACHINEGUN, R0MACHINEGUN2}) {
            types_[k].isanim = 1;
            types_[k].resource = 5;
        }
        types_[R0MINERAL].resource = 1000;
        types_[R0MUTATING].isbuilding = 1;
        types_[R0MUTATING].layerpos = LAYER_LOWER;
        for (int k : {UPGRADEHEALTH, UPGRADEAIR, UPGRADEGROUND}) types_[k].level = 1;
        // The tests read resource as full hit points; for example, a completed factory is expected
        // at 400.
        EntityType& refinery = Add(T_REFINERY, 500);
        refinery.isbuilding = refinery.canrefine = refinery.canbuild = refinery.isradar = 1;
        // A negative powerdrain is what a building takes from its side. With power at 0, a
        // finished factory leaves it at -10.
        refinery.powerdrain = -5;
        EntityType& factory = Add(T_FACTORY, 400);
        factory.isbuilding = factory.canbuild = 1;
        factory.powerdrain = -10;
        EntityType& harvester = Add(T_HARVESTER, 200);
        harvester.cangather = 1;
        harvester.speed = 4;
        harvester.range = 20;
        harvester.damage = 50;
        harvester.reloadtime = 1;
        harvester.weapontarget = TARGETALL;
        EntityType& tank = Add(T_TANK, 100);
        tank.canattack = 1;
        tank.speed = 2;
        tank.range = 80;
        tank.damage = 12;
        tank.reloadtime = 3;
        tank.weapontype = WEAPONHOMINGMISSILE;
        tank.weapontarget = TARGETALL;
        // A destroyed tank names an explosion and T_WRECK as its remains. The other types keep the
        // -1 that Add gives both fields.
        tank.dieentity = R0EXPLOSION0;
        tank.remains = T_WRECK;
        tank.cansmoke = 1;
        EntityType& flyer = Add(T_FLYER, 80);
        flyer.flying = flyer.canattack = 1;
        flyer.speed = 5;
        flyer.range = 60;
        flyer.damage = 9;
        flyer.weapontype = WEAPONLASER;
        flyer.weapontarget = TARGETALL;
        EntityType& turret = Add(T_TURRET, 300);
        turret.isbuilding = turret.canattack = 1;
        turret.range = 90;
        turret.damage = 15;
        turret.weapontype = WEAPONMACHINEGUN;
        turret.weapontarget = TARGETGROUND;
        turret.powerdrain = -20;
        Add(T_WRECK, 1).layerpos = LAYER_LOWER;
        EntityType& duals = Add(T_DUALS, 100);
        duals.canattack = 1;
        duals.range = 80;
        duals.damage = 7;
        duals.weapontype = WEAPONDUALMISSILE;
        duals.weapontarget = TARGETALL;
        EntityType& laser = Add(T_LASER, 100);
        laser.canattack = 1;
        laser.range = 80;
        laser.damage = 11;
        laser.weapontype = WEAPONLASER;
        laser.weapontarget = TARGETALL;
        view.frame_start_tick = 0;
        view.draw_frame = 0;
    }
    // entity_types points into types_, which dies with the fixture, so every slot is nulled here
    // after the entity store and the enemy AI record are reset.
    void TearDown() override {
        ResetEntityStore();
        ResetEnemyAi(&mission.enemy_ai);
        for (auto& slot : entity_types) slot = nullptr;
    }
    // Resets the slot to a default type, then sets its index, resource and middle layer. Remains,
    // die entity and particle become -1 rather than 0, since 0 is itself a slot. The slot is then
    // registered in entity_types.
    EntityType& Add(int slot, int resource) {
        EntityType& t = types_[slot];
        t = EntityType();
        t.index = slot;
        t.resource = resource;
        t.layerpos = LAYER_MIDDLE;
        t.remains = t.dieentity = t.particle = -1;
        entity_types[slot] = &t;
        return t;
    }
    // Creates the entity in the mission's list with 0 as the last argument. A null result fails
    // the test, but the null is still returned.
    Entity* Make(int type, int x, int y, uint32_t id) {
        Entity* e = CreateEntity(&mission.entity_list, type, x, y, id, 0);
        EXPECT_NE(e, nullptr);
        return e;
    }
    int Count(int type) const {
        int n = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) n += e->type == type;
        return n;
    }
    // Compares addresses, so this tells whether that very entity is still in the mission's list,
    // not whether a like one exists.
    bool Alive(const Entity* target) const {
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (e == target) return true;
        return false;
    }
    // n passes of the entities' update, with nothing else of a frame (no clock, no AI, no drawing).
    void UpdatePasses(int n) {
        for (int k = 0; k < n; ++k) UpdateEntities();
    }
    // Storage for every type slot; the pointers in entity_types refer here for the life of the
    // test.
    EntityType types_[ENTITY_TYPE_SLOTS];
};
