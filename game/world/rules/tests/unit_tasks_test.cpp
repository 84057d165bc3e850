// Unit tasks in a small headless world: the whole gathering cycle, a factory queue to its rally point,
// produced buildings and units clear of what stands there, a construction site completing into its building,
// upgrades by side (an enemy purchase raises the enemy's own level), and the rules' corner cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/world/movement/passability.h"
#include "game/world/sim/entity_sprite.h"

#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/tests/world_fixture.h"

namespace {

class UnitTasksTest : public WorldTest {
protected:
    // Gives the type a picture `width` pixels wide: its entities' boxes are half that.
    void SetWidth(int type, int width) {
        sprites_.push_back(std::make_unique<EntitySprite>());
        sprites_.back()->frame_width = width;
        types_[type].sprite = sprites_.back().get();
    }
    // Runs the factory's queue until `n` more entities of `type` stand in the world; returns the last.
    Entity* Produce(Entity* factory, int type, int n) {
        const int before = Count(type);
        for (int k = 0; k < 10000 && Count(type) < before + n; ++k) UpdateEntityTasks(factory);
        Entity* last = nullptr;
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (e->type == type && (!last || e->id > last->id)) last = e;
        return last;
    }
    std::vector<std::unique_ptr<EntitySprite>> sprites_;
};

bool BoxesTouch(const Entity& a, int a_half, const Entity& b, int b_half) {
    return std::abs(a.x - b.x) <= a_half + b_half && std::abs(a.y - b.y) <= a_half + b_half;
}

TEST_F(UnitTasksTest, HarvesterCycleCreditsItsSide) {
    Entity* refinery = Make(T_REFINERY, 200, 200, 1);
    Entity* field = Make(R0MINERAL, 500, 200, 0);
    Entity* h = Make(T_HARVESTER, 240, 240, 2);
    ASSERT_TRUE(NearestFreeField(h));
    EXPECT_EQ(h->harvest_x, field->x);
    h->load = -1; // as after unloading: the next task heads for the field
    int credited_at = -1;
    for (int frame = 0; frame < 2000 && credited_at < 0; ++frame) {
        UpdateEntities();
        if (mission.player_account.amount > 0) credited_at = frame;
    }
    ASSERT_GE(credited_at, 0) << "never unloaded";
    EXPECT_EQ(mission.player_account.amount, 250);
    EXPECT_EQ(field->hit_points, 750);
    EXPECT_EQ(h->load, -1);
    EXPECT_TRUE(Alive(refinery));
    // Back to the field for the next load, to a spot within its reach (its range less a waypoint's reach).
    UpdatePasses(3);
    EXPECT_EQ(h->harvesting, 1);
    EXPECT_LE(std::abs(h->dest_x - field->x), h->range - WAYPOINT_REACH);
    EXPECT_LE(std::abs(h->dest_y - field->y), h->range - WAYPOINT_REACH);
}

TEST_F(UnitTasksTest, MiningTakesNoMoreThanTheFieldHolds) {
    Make(T_REFINERY, 200, 200, 1);
    Entity* field = Make(R0MINERAL, 500, 500, 0);
    field->hit_points = 30;
    Entity* h = Make(T_HARVESTER, 505, 505, 2);
    h->harvest_x = field->x;
    h->harvest_y = field->y;
    h->harvesting = 1;
    h->weapon_timer = h->reloadtime;
    UpdateEntityCombat(h);
    EXPECT_EQ(h->load, 30);
    EXPECT_EQ(field->hit_points, 0);
}

TEST_F(UnitTasksTest, UnloadsOnlyWithAFieldToGoBackTo) {
    Make(T_REFINERY, 200, 200, 1);
    Entity* h = Make(T_HARVESTER, 210, 210, 2);
    h->load = 250;
    h->harvesting = 0;
    UpdateEntityCombat(h);
    EXPECT_EQ(mission.player_account.amount, 0);
    h->harvest_x = h->harvest_y = 600;
    UpdateEntityCombat(h);
    EXPECT_EQ(mission.player_account.amount, 250);
    EXPECT_EQ(h->load, -1);
}

// Ten harvesters sent to a field in a closed box of rock: each searches for a way once, finds none and gives
// the field up, standing where it is; no frame after searches again. Sent to a field they can reach, they
// go back to work.
TEST_F(UnitTasksTest, HarvestersWithNoWayToTheirFieldGiveItUpAndSearchNoMore) {
    Entity* boxed = Make(R0MINERAL, 504, 504, 0);
    for (int c = 29; c <= 33; ++c)
        for (int r = 29; r <= 33; ++r)
            if (c == 29 || c == 33 || r == 29 || r == 33) terrain.occupancy_grid[r][c] = CELL_BLOCKED;
    Entity* open = Make(R0MINERAL, 200, 600, 0);
    std::vector<Entity*> harvesters;
    for (int k = 0; k < 10; ++k) {
        Entity* h = Make(T_HARVESTER, 100 + 30 * k, 100, 2 + k);
        h->harvest_x = boxed->x;
        h->harvest_y = boxed->y;
        h->harvesting = 1;
        harvesters.push_back(h);
    }
    std::vector<int> cells;
    for (int frame = 0; frame < 5; ++frame) {
        StartPathBudget();
        UpdateEntities();
        cells.push_back(PathCellsSpent());
    }
    EXPECT_GT(cells[0], 10 * 100) << "the first frame searched";
    EXPECT_EQ(std::vector<int>(cells.begin() + 1, cells.end()), std::vector<int>(4, 0))
        << "cells searched in the frames after the first";
    for (int k = 0; k < 10; ++k) {
        const Entity* h = harvesters[k];
        EXPECT_EQ(h->x, 100 + 30 * k) << "harvester " << k;
        EXPECT_EQ(h->y, 100) << "harvester " << k;
        EXPECT_TRUE(AtRest(h)) << "harvester " << k;
        EXPECT_EQ(h->harvesting, 0) << "harvester " << k;
        EXPECT_EQ(h->harvest_x, -1) << "harvester " << k;
    }
    // Ordered again, to the open field, the first one mines.
    Entity* h = harvesters[0];
    h->harvest_x = open->x;
    h->harvest_y = open->y;
    h->harvesting = 1;
    for (int frame = 0; frame < 300 && h->load == 0; ++frame) UpdateEntities();
    EXPECT_GT(h->load, 0) << "at (" << h->x << "," << h->y << ")";
}

TEST_F(UnitTasksTest, EnemyRefineryCreditsTheEnemyOnly) {
    Make(T_REFINERY, 200, 200, 40000);
    Make(T_REFINERY, 260, 260, 1); // the player's, nearer is not its side's
    Entity* h = Make(T_HARVESTER, 205, 205, 40001);
    h->load = 100;
    h->harvest_x = h->harvest_y = 600;
    UpdateEntityCombat(h);
    EXPECT_EQ(mission.enemy_account.amount, 100);
    EXPECT_EQ(mission.player_account.amount, 0);
}

TEST_F(UnitTasksTest, FactoryProducesOnThe302ndUpdateAndWalksToTheRallyPoint) {
    Entity* f = Make(T_FACTORY, 400, 400, TakeFriendlyId());
    ASSERT_NE(f->production, nullptr);
    types_[T_TANK].resource = 300; // build time = hit points
    f->rally_x = 600;
    f->rally_y = 400;
    ASSERT_TRUE(EnqueueProduction(f->production, T_TANK, 100));
    for (int k = 0; k < 301; ++k) UpdateEntityTasks(f);
    EXPECT_EQ(Count(T_TANK), 0);
    UpdateEntityTasks(f);
    ASSERT_EQ(Count(T_TANK), 1);
    Entity* tank = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == T_TANK) tank = e;
    EXPECT_EQ(tank->id, 2u); // the side's next id
    EXPECT_EQ(tank->dest_x, 600);
    EXPECT_EQ(f->production->slots[0].type, -1);
    EXPECT_EQ(f->production->build_time, 0);
}

// A building bought at a command centre: the spot 60 up and left of it is taken by a tank, and the second
// building must not land on the first. Each comes up at the nearest spot of the rings around that spot where
// its square touches no building, unit or field and its block of cells is free, and claims that block.
TEST_F(UnitTasksTest, ProducedBuildingsStandClearOfBuildingsAndUnitsAndClaimTheirCells) {
    SetWidth(T_REFINERY, 56);
    SetWidth(T_FACTORY, 40);
    SetWidth(T_TURRET, 24);
    SetWidth(T_TANK, 20);
    for (int t : {T_FACTORY, T_TURRET}) types_[t].radius = 24;
    Entity* command = Make(T_REFINERY, 400, 400, TakeFriendlyId());
    Entity* tank = Make(T_TANK, 340, 340, TakeFriendlyId());
    Entity* field = Make(R0MINERAL, 300, 300, 0);
    SetWidth(R0MINERAL, 20);
    field->size = 10;
    EnqueueProduction(command->production, T_FACTORY, 0);
    EnqueueProduction(command->production, T_TURRET, 0);
    Entity* factory = Produce(command, T_FACTORY, 1);
    Entity* turret = Produce(command, T_TURRET, 1);
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(turret, nullptr);
    // Ring 4 is the first clear of the tank's box (its size 10 + 5 and the square's 24), and the field takes
    // the first four points of its top side. The turret then finds the rest of that side and the right side
    // touching the factory's box (size 20) or the command centre's (28), and takes the bottom side's first.
    EXPECT_EQ(factory->x, 340);
    EXPECT_EQ(factory->y, 300);
    EXPECT_EQ(turret->x, 300);
    EXPECT_EQ(turret->y, 380);
    const Entity* buildings[] = {command, factory, turret};
    for (const Entity* b : {factory, turret}) {
        EXPECT_FALSE(BoxesTouch(*b, 24, *tank, tank->size + 5)) << b->x << "," << b->y;
        EXPECT_FALSE(BoxesTouch(*b, 24, *field, field->size + 5)) << b->x << "," << b->y;
        for (const Entity* other : buildings)
            if (other != b) {
                EXPECT_FALSE(BoxesTouch(*b, 24, *other, other->size)) << b->x << "," << b->y;
            }
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                EXPECT_EQ(OccupancyAt(b->x / 16 + dx, b->y / 16 + dy), CELL_BUILDING);
        EXPECT_EQ(b->waypoint_x, b->x);
    }
    EXPECT_EQ(OccupancyAt(340 / 16, 340 / 16), CELL_FREE); // nothing claims the spot the tank holds
    // A unit made where a building stands is moved off it.
    DeleteEntity(&mission.entity_list, tank);
    Make(T_TURRET, 340, 340, TakeFriendlyId());
    EnqueueProduction(command->production, T_TANK, 0);
    Entity* made = Produce(command, T_TANK, 1);
    ASSERT_NE(made, nullptr);
    for (const Entity* b = mission.entity_list; b; b = b->next)
        if (b->isbuilding) {
            EXPECT_FALSE(BoxesTouch(*made, 0, *b, b->size)) << made->x << "," << made->y;
        }
    EXPECT_EQ(OccupancyAt(made->x / 16, made->y / 16), CELL_FREE);
    // With no free block anywhere the building comes up where it always did.
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    EnqueueProduction(command->production, T_FACTORY, 0);
    Entity* last = Produce(command, T_FACTORY, 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, 340);
    EXPECT_EQ(last->y, 340);
}

TEST_F(UnitTasksTest, NothingIsBuiltInNoTime) {
    Entity* f = Make(T_FACTORY, 400, 400, 1);
    types_[T_TANK].resource = 0;
    EnqueueProduction(f->production, T_TANK, 0);
    for (int k = 0; k < 3; ++k) UpdateEntityTasks(f);
    EXPECT_EQ(Count(T_TANK), 1);
}

TEST_F(UnitTasksTest, SiteCompletesQuietlyIntoItsBuilding) {
    mission.player_account.power = 0;
    Entity* site = Make(R0MUTATING, 304, 304, 1);
    site->produce_type = T_FACTORY;
    site->max_hit_points = 5;
    site->hit_points = 1;
    site->selected = 1;
    view.selected_count = 1;
    const int cx = 304 / 16, cy = 304 / 16;
    EXPECT_EQ(terrain.occupancy_grid[cy][cx], CELL_BUILDING);
    UpdatePasses(4);
    ASSERT_EQ(Count(T_FACTORY), 1);
    UpdatePasses(2); // the site leaves
    EXPECT_EQ(Count(R0MUTATING), 0);
    EXPECT_EQ(Count(R0EXPLOSION0), 0);
    EXPECT_EQ(mission.wreck_list, nullptr);
    EXPECT_EQ(terrain.occupancy_grid[cy][cx], CELL_BUILDING);
    EXPECT_EQ(mission.player_account.power, -10);
    EXPECT_EQ(view.selected_count, 1);
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == T_FACTORY) {
            EXPECT_EQ(e->hit_points, 400);
            EXPECT_EQ(e->selected, 1);
        }
}

// A building that comes up where units stand (the enemy rebuilds where its army waits): a unit at rest on
// its block of cells walks out to free ground and never stands inside it again.
TEST_F(UnitTasksTest, UnitsAtRestWalkOutOfABuildingThatComesUpOnThem) {
    SetWidth(T_TANK, 20);
    Entity* site = Make(R0MUTATING, 304, 304, 40000);
    site->produce_type = T_FACTORY;
    site->max_hit_points = 3;
    site->hit_points = 1;
    Entity* tank = Make(T_TANK, 318, 300, 40001); // on the block's cells, at rest
    UpdatePasses(4);
    ASSERT_EQ(Count(T_FACTORY), 1);
    bool out = false;
    for (int frame = 0; frame < 300; ++frame) {
        UpdatePasses(1);
        if (!out)
            out = !InBuilding(tank->x, tank->y);
        else
            ASSERT_FALSE(InBuilding(tank->x, tank->y))
                << "frame " << frame << " (" << tank->x << "," << tank->y << ")";
    }
    EXPECT_TRUE(out) << "still inside at (" << tank->x << "," << tank->y << ")";
    EXPECT_TRUE(tank->x == tank->waypoint_x && tank->y == tank->waypoint_y && !tank->coarse_path);
}

TEST_F(UnitTasksTest, UpgradesHelpTheSideThatBoughtThem) {
    Entity* mine = Make(T_TANK, 100, 100, 1);
    Entity* theirs = Make(T_TANK, 900, 900, 40000);
    Entity* site = Make(R0MUTATING, 500, 500, 2);
    site->max_hit_points = 300;
    site->hit_points = 10;
    const int their_damage = theirs->damage, their_hp = theirs->max_hit_points;
    SpawnProduct(UPGRADEGROUND, 100, 100, 3, 0);
    SpawnProduct(UPGRADEHEALTH, 100, 100, 4, 0);
    EXPECT_EQ(types_[UPGRADEGROUND].level, 2);
    EXPECT_EQ(mine->damage, 13);
    EXPECT_EQ(mine->max_hit_points, 110);
    EXPECT_EQ(mine->hit_points, 110);
    EXPECT_EQ(theirs->damage, their_damage);
    EXPECT_EQ(theirs->max_hit_points, their_hp);
    EXPECT_EQ(site->max_hit_points, 300); // a site's completion value is left alone
}

// The rule kept for an upgrade the enemy buys: it raises the enemy's own level (enemy_ground_level and its
// two fellows) and strengthens the enemy's entities; the type's level, which is the player's, stays, and
// the player gets no message. (Raising the type's level would let every enemy purchase upgrade the player.)
TEST_F(UnitTasksTest, AnUpgradeTheEnemyBuysRaisesTheEnemysOwnLevelNotThePlayers) {
    Entity* mine = Make(T_TANK, 100, 100, 1);
    Entity* theirs = Make(T_TANK, 900, 900, 40000);
    Entity* factory = Make(T_FACTORY, 800, 800, 40001);
    const int my_damage = mine->damage, their_damage = theirs->damage;
    view.message_text[0] = '\0';
    ASSERT_TRUE(EnqueueProduction(factory->production, UPGRADEGROUND, 30));
    for (int k = 0; k < 100 && factory->production->slots[0].type != -1; ++k) UpdateEntityTasks(factory);
    ASSERT_EQ(factory->production->slots[0].type, -1);
    EXPECT_EQ(mission.enemy_ground_level, 2);
    EXPECT_EQ(types_[UPGRADEGROUND].level, 1);
    EXPECT_STREQ(view.message_text, "");
    EXPECT_EQ(theirs->damage, EntityDamage(T_TANK, 40000));
    EXPECT_GT(theirs->damage, their_damage);
    EXPECT_EQ(mine->damage, my_damage);
}

TEST_F(UnitTasksTest, RepairCounterStartsOverWhenThePlayerCannotPay) {
    Entity* b = Make(T_FACTORY, 400, 400, 1);
    b->hit_points = 100;
    Entity* h = Make(T_HARVESTER, 410, 410, 2);
    mission.player_account.amount = 1;
    UpdateEntityCombat(h); // takes the building as its target
    ASSERT_EQ(h->target_id, b->id);
    for (int k = 0; k < 21; ++k) UpdateEntityCombat(h);
    EXPECT_EQ(b->hit_points, 100);
    EXPECT_LE(h->repair_timer, 20);
    mission.player_account.amount = 10;
    for (int k = 0; k < 21; ++k) UpdateEntityCombat(h);
    EXPECT_EQ(b->hit_points, 101);
    EXPECT_EQ(mission.player_account.amount, 9);
}

TEST_F(UnitTasksTest, ExhaustedFieldSendsAnEnemyHarvesterToTheNearestFreeOne) {
    Entity* far_field = Make(R0MINERAL, 800, 800, 0);
    Entity* near_field = Make(R0MINERAL, 300, 300, 0);
    Entity* h = Make(T_HARVESTER, 200, 200, 40000);
    h->harvesting = 1;
    h->harvest_x = h->harvest_y = 100; // nothing lies there any more
    UpdateEntityTasks(h);
    EXPECT_EQ(h->harvest_x, near_field->x);
    EXPECT_NE(h->harvest_x, far_field->x);
}

// The combat visit. A laser hits at once and leaves no entity, so what a visit did shows in hit points.
// A fighter takes the first hostile within its range in list order (never its own side, a neutral or a
// projectile), fires at it on the next visit and after each reload, and drops it, unless it holds it, once it
// is out of range.
TEST_F(UnitTasksTest, CombatAcquiresTheFirstHostileInRangeFiresAndDropsItOutOfRange) {
    Entity* e = Make(T_LASER, 500, 500, 1);
    e->reloadtime = 2;
    Make(T_TANK, 520, 500, 2);                 // own side
    Make(T_TANK, 510, 510, NEUTRAL_ID);        // neutral
    Make(R0MISSILE, 505, 500, PROJECTILE_ID);  // a projectile
    Make(T_TANK, 700, 500, 40000);             // out of range (80)
    Entity* a = Make(T_TANK, 570, 570, 40001); // in range on both axes
    Entity* b = Make(T_TANK, 440, 560, 40002);
    const Entity* first = nullptr;
    for (const Entity* n = mission.entity_list; n && !first; n = n->next)
        if (n == a || n == b) first = n;
    Entity* other = first == a ? b : a;
    const int full = first->hit_points;
    UpdateEntityCombat(e);
    EXPECT_EQ(e->target_id, first->id);
    EXPECT_EQ(first->hit_points, full); // acquiring is the whole visit
    // Fires, then waits out its reload (two visits), then fires again.
    const int hits[] = {1, 1, 1, 2};
    for (int h : hits) {
        UpdateEntityCombat(e);
        EXPECT_EQ(first->hit_points, full - 11 * h);
    }
    EXPECT_EQ(other->hit_points, full);
    EXPECT_EQ(e->waypoint_x, 500); // without hold_target it does not stop to fire
    // Out of range: the target is dropped at the end of the visit, and the next visit takes the other one.
    Entity* target = const_cast<Entity*>(first);
    target->x = 700;
    e->waypoint_x = 900;
    UpdateEntityCombat(e);
    EXPECT_EQ(e->target_id, 0u);
    UpdateEntityCombat(e);
    EXPECT_EQ(e->target_id, other->id);
    EXPECT_EQ(e->waypoint_x, 900);
}

// hold_target (an ordered attack): the target stays when out of range and the fighter keeps its way; in
// range it stops to fire. Which hits call the enemy's defence to the shooter and which raise the base alert.
TEST_F(UnitTasksTest, CombatHoldsItsTargetAndReportsHitsOnBuildings) {
    const struct {
        int shooter_type;
        uint32_t shooter_id, target_id;
        bool hold;
        bool defend, alert;
    } cases[] = {
        {T_LASER, 1, 40000, false, true, false},          // an enemy building hit: the defence comes
        {T_LASER, 1, 40000, true, true, false},           //
        {T_LASER, 40001, 1, true, false, true},           // a player building hit by an ordered attack: alert
        {T_LASER, 40001, 1, false, false, false},         // by a fighter passing by: no alert
        {T_TURRET, 40001, 1, true, false, false},         // ground weapons never raise the alert
        {T_TURRET, 1, 40000, false, true, false},         // but do call the defence
        {R0MISSILE, PROJECTILE_ID, 1, true, false, true}, // a projectile's hit always alerts
        {R0MISSILE, PROJECTILE_ID, 40000, true, true, false}, //
    };
    for (const auto& c : cases) {
        ResetEntityStore();
        ClearDefendPoint();
        view.alert_timer = 0;
        Entity* b = Make(T_FACTORY, 600, 600, c.target_id);
        Entity* e = Make(c.shooter_type, 300, 300, c.shooter_id);
        mission.player_account.power = mission.enemy_account.power = 100; // turrets fire only when powered
        e->target_id = b->id;
        e->hold_target = c.hold;
        e->damage = 12; // a projectile carries its shooter's damage
        e->waypoint_x = e->waypoint_y = 700;
        const std::string label = std::to_string(c.shooter_type) + " " + std::to_string(c.shooter_id) + "->" +
                                  std::to_string(c.target_id) + (c.hold ? " held" : "");
        UpdateEntityCombat(e); // out of range
        if (c.hold) {
            EXPECT_EQ(e->target_id, b->id) << label;
            EXPECT_EQ(e->hold_target, 1) << label;
            // Still on its way; a projectile homes on the target.
            EXPECT_EQ(e->waypoint_x, c.shooter_id == PROJECTILE_ID ? 600 : 700) << label;
            e->waypoint_x = 700;
        } else {
            EXPECT_EQ(e->target_id, 0u) << label;
            e->target_id = b->id;
        }
        const int before = b->hit_points;
        e->x = e->y = 595;
        UpdateEntityCombat(e);
        EXPECT_LT(b->hit_points, before) << label;
        EXPECT_EQ(mission.enemy_ai.defend_x == 595, c.defend) << label;
        EXPECT_EQ(view.alert_timer == 150, c.alert) << label;
        if (c.shooter_id == PROJECTILE_ID)
            EXPECT_EQ(e->hit_points, -1) << label;
        else
            EXPECT_EQ(e->waypoint_x, c.hold ? 595 : 700) << label; // held: it stops to fire
    }
}

// An ordered attacker stops to fire, but not on a unit of the player's: one that stands on another steps off
// it (it is the one to give way) and fires on from there.
TEST_F(UnitTasksTest, AnOrderedAttackerOnAMateStepsOffItAndFires) {
    SetWidth(T_LASER, 20);
    SetWidth(T_TANK, 20);
    Make(T_TANK, 300, 300, 1); // at rest
    Entity* e = Make(T_TANK, 303, 302, 2);
    Entity* target = Make(T_LASER, 360, 300, 40000);
    target->hit_points = target->max_hit_points = 100000;
    target->canattack = 0; // it does not fire back
    target->weapontarget = -1;
    e->target_id = target->id;
    e->hold_target = 1;
    UpdatePasses(60);
    EXPECT_TRUE(std::abs(e->x - 300) >= 10 || std::abs(e->y - 300) >= 10) << e->x << "," << e->y;
    EXPECT_LT(target->hit_points, 100000);
    EXPECT_EQ(e->target_id, target->id);
}

// Ground-only and air-only weapons see only their kind of target; a held air target out of range is chased.
// A gatherer never fights, whatever its weapon.
TEST_F(UnitTasksTest, GroundAndAirWeaponsTargetTheirKindAndAirWeaponsChase) {
    mission.player_account.power = 100;
    Entity* turret = Make(T_TURRET, 500, 500, 1); // ground only
    mission.player_account.power = 100;
    Entity* flyer = Make(T_FLYER, 520, 500, 40000);
    Entity* tank = Make(T_TANK, 540, 540, 40001);
    const int flyer_full = flyer->hit_points, tank_full = tank->hit_points;
    UpdateEntityCombat(turret);
    EXPECT_EQ(turret->target_id, tank->id);
    Entity* aa = Make(T_LASER, 480, 480, 2);
    aa->weapontarget = TARGETAIR;
    UpdateEntityCombat(aa);
    EXPECT_EQ(aa->target_id, flyer->id);
    UpdateEntityCombat(aa);
    EXPECT_EQ(flyer->hit_points, flyer_full - 11);
    EXPECT_EQ(tank->hit_points, tank_full);
    // Held and out of range: an air weapon chases its target, a ground weapon only keeps it.
    aa->hold_target = turret->hold_target = 1;
    flyer->x = tank->x = 800;
    flyer->y = 300;
    UpdateEntityCombat(aa);
    UpdateEntityCombat(turret);
    EXPECT_EQ(aa->target_id, flyer->id);
    EXPECT_EQ(aa->waypoint_x, 800);
    EXPECT_EQ(aa->waypoint_y, 300);
    EXPECT_EQ(turret->target_id, tank->id);
    EXPECT_EQ(turret->waypoint_x, 500);
    // Not held: both drop their targets.
    aa->hold_target = turret->hold_target = 0;
    UpdateEntityCombat(aa);
    UpdateEntityCombat(turret);
    EXPECT_EQ(aa->target_id, 0u);
    EXPECT_EQ(turret->target_id, 0u);
    // A gatherer beside an enemy tank, with either weapon.
    Entity* h = Make(T_HARVESTER, 795, 540, 3); // within its range (20)
    for (int target : {TARGETALL, TARGETGROUND}) {
        h->weapontarget = target;
        h->target_id = tank->id;
        UpdateEntityCombat(h);
        EXPECT_EQ(h->target_id, 0u) << target;
    }
    EXPECT_EQ(tank->hit_points, tank_full);
}

TEST_F(UnitTasksTest, AProjectileWhoseTargetDiedDisappears) {
    Entity* p = Make(R0MISSILE, 100, 100, PROJECTILE_ID);
    p->target_id = 77;
    UpdateEntityCombat(p);
    EXPECT_EQ(p->hit_points, -1);
}

} // namespace
