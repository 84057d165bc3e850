// Weapons: reload, power, each weapon kind's shot and damage, the dual barrels and positional volume.
#include <gtest/gtest.h>

#include "game/world/rules/weapons.h"
#include "game/world/tests/world_fixture.h"

namespace {

class WeaponsTest : public WorldTest {};

TEST_F(WeaponsTest, ReloadCountsDownBeforeEachShot) {
    Entity* s = Make(T_TANK, 100, 100, 1);
    Entity* t = Make(T_TANK, 150, 100, 40000);
    s->weapon_timer = 3;
    // With the timer at 3, three calls only count it down to 0, and none of them makes a missile.
    for (int k = 0; k < 3; ++k) FireWeapon(s->x, s->y, t->x, t->y, s, t);
    EXPECT_EQ(Count(R0MISSILE), 0);
    EXPECT_EQ(s->weapon_timer, 0);
    // Once the timer is 0, the next call fires one missile and restarts the timer at the shooter's
    // reloadtime.
    FireWeapon(s->x, s->y, t->x, t->y, s, t);
    EXPECT_EQ(Count(R0MISSILE), 1);
    EXPECT_EQ(s->weapon_timer, s->reloadtime);
}

TEST_F(WeaponsTest, UnpoweredBuildingsNeitherFireNorTurn) {
    // A negative power balance leaves the turret unpowered, so the shot must neither hurt the
    // target nor turn the turret from facing 4; a balance of 0 already counts as powered.
    mission.player_account.power = -1;
    Entity* s = Make(T_TURRET, 100, 100, 1);
    Entity* t = Make(T_TANK, 100, 150, 40000);
    s->facing = 4;
    const int hp = t->hit_points;
    FireWeapon(s->x, s->y, t->x, t->y, s, t);
    EXPECT_EQ(t->hit_points, hp);
    EXPECT_EQ(s->facing, 4);
    mission.player_account.power = 0;
    FireWeapon(s->x, s->y, t->x, t->y, s, t);
    // The powered turret's 15 damage lands at once, it turns to face the target, and one
    // R0MACHINEGUN entity appears.
    EXPECT_EQ(t->hit_points, hp - 15);
    EXPECT_EQ(s->facing, 0); // south
    EXPECT_EQ(Count(R0MACHINEGUN), 1);
}

TEST_F(WeaponsTest, EachKindHitsWithItsDamage) {
    struct Case {
        int shooter_type;
        int projectiles; // made by the shot
        int projectile_type;
        int projectile_damage;
        int immediate; // taken by the target at once
    } cases[] = {
        {T_TANK, 1, R0MISSILE, 12, 0},
        {T_DUALS, 2, R0MISSILE, 3, 0},
        {T_LASER, 0, -1, 0, 11},
        {T_TURRET, 0, -1, 0, 15},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store so that only this shot's projectiles are counted.
        ResetEntityStore();
        Entity* s = Make(c.shooter_type, 100, 100, 1);
        Entity* t = Make(T_TANK, 160, 100, 40000);
        mission.player_account.power = 0; // the turret is powered
        const int hp = t->hit_points;
        FireWeapon(s->x, s->y, t->x, t->y, s, t);
        // Tank and duals deal nothing at once because their damage rides on projectiles (duals
        // make two of 3 each), while laser (11) and turret (15) hit directly.
        EXPECT_EQ(hp - t->hit_points, c.immediate) << c.shooter_type;
        int made = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (e->id == PROJECTILE_ID) {
                ++made;
                EXPECT_EQ(e->type, c.projectile_type);
                EXPECT_EQ(e->damage, c.projectile_damage);
                // Every projectile is locked onto the target through its target_id and
                // hold_target.
                EXPECT_EQ(e->target_id, t->id);
                EXPECT_EQ(e->hold_target, 1);
            }
        EXPECT_EQ(made, c.projectiles) << c.shooter_type;
    }
}

TEST_F(WeaponsTest, AMissileFliesToItsTargetAndKillsIt) {
    Entity* s = Make(T_TANK, 100, 100, 1);
    Entity* t = Make(T_TANK, 160, 100, 40000);
    // 12 hit points equal one tank missile's damage, so the single missile kills.
    t->hit_points = 12;
    FireWeapon(s->x, s->y, t->x, t->y, s, t);
    // The missile homes, hits, and the target dies leaving its explosion and its wreck.
    for (int k = 0; k < 40 && Alive(t); ++k) UpdateEntities();
    EXPECT_FALSE(Alive(t));
    // Shots at the dead target (some fired in its last pass) vanish within two updates; its own remain.
    ASSERT_NE(mission.wreck_list, nullptr);
    EXPECT_EQ(mission.wreck_list->type, T_WRECK);
    UpdatePasses(2);
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == R0MISSILE) {
            EXPECT_EQ(e->target_id, s->id);
        }
}

TEST_F(WeaponsTest, HitsOnTinyTargetsLandAtTheCentre) {
    Entity* s = Make(T_TURRET, 100, 100, 1);
    Entity* t = Make(T_TANK, 100, 160, 40000);
    mission.player_account.power = 0;
    // With a size-1 target, the machine-gun entity is expected at exactly the target's x.
    t->size = 1;
    FireWeapon(s->x, s->y, t->x, t->y, s, t);
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == R0MACHINEGUN) {
            EXPECT_EQ(e->x, t->x);
        }
}

TEST_F(WeaponsTest, VolumeFallsWithDistanceFromTheCamera) {
    view.camera_x = view.camera_y = 0;
    EXPECT_EQ(PositionalVolume(0, 0), 105);
    EXPECT_EQ(PositionalVolume(1200, 0), 0);
    // Volume is 105 at the camera and 0 by 1200 pixels; at 512 it is 105 - (48640 >> 10) = 105 -
    // 47 = 58.
    EXPECT_EQ(PositionalVolume(512, 0), 105 - ((512 * 95) >> 10));
}

} // namespace
