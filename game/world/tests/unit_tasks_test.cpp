// Unit tasks in a small headless world: the whole gathering cycle, a factory queue to its rally point, a
// construction site completing into its building, upgrades by side, and the rules' corner cases.
#include <gtest/gtest.h>

#include "unit_tasks.h"
#include "world_fixture.h"

namespace {

class Tasks : public WorldTest {};

// In these tests ids 40000 and 40001 play for the enemy, whose account gets their credit, and
// small ids play for the player. The loop stops at the first frame the player's account turns
// positive, so the checks below see a single unload: 250 credited and the field's hit points down
// to 750.
TEST_F(Tasks, HarvesterCycleCreditsItsSide) {
    Entity* refinery = Make(T_REFINERY, 200, 200, 1);
    Entity* field = Make(R0MINERAL, 500, 200, 0);
    Entity* h = Make(T_HARVESTER, 240, 240, 2);
    ASSERT_TRUE(NearestFreeField(h));
    EXPECT_EQ(h->harvest_x, field->x);
    h->load = -1; // as after unloading: the next task heads for the field
    int credited_at = -1;
    for (int frame = 0; frame < 2000 && credited_at < 0; ++frame) {
        UpdateEntities();
        if (player_account.amount > 0) credited_at = frame;
    }
    ASSERT_GE(credited_at, 0) << "never unloaded";
    EXPECT_EQ(player_account.amount, 250);
    EXPECT_EQ(field->hit_points, 750);
    EXPECT_EQ(h->load, -1);
    EXPECT_TRUE(Alive(refinery));
    // Back to the field for the next load.
    Frames(3);
    EXPECT_EQ(h->harvesting, 1);
    EXPECT_EQ(h->dest_x, field->x);
}

// The field holds 30 while the harvester strikes for 50, so the load is clamped to the 30 that
// remain and the field ends at 0. Setting weapon_timer to the reload time lets this one combat
// update mine at once.
TEST_F(Tasks, MiningTakesNoMoreThanTheFieldHolds) {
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

// Standing at the refinery with a full load, the harvester keeps its 250 while it has no field
// position to go back to. Once (600, 600) is set, the next update credits the load and marks it
// -1, the emptied state.
TEST_F(Tasks, UnloadsOnlyWithAFieldToGoBackTo) {
    Make(T_REFINERY, 200, 200, 1);
    Entity* h = Make(T_HARVESTER, 210, 210, 2);
    h->load = 250;
    h->harvesting = 0;
    UpdateEntityCombat(h);
    EXPECT_EQ(player_account.amount, 0);
    h->harvest_x = h->harvest_y = 600;
    UpdateEntityCombat(h);
    EXPECT_EQ(player_account.amount, 250);
    EXPECT_EQ(h->load, -1);
}

// Credit follows the harvester's side. Its 100 reaches the enemy account, and the player's account
// stays at 0 even with a player refinery close by.
TEST_F(Tasks, EnemyRefineryCreditsTheEnemyOnly) {
    Make(T_REFINERY, 200, 200, 40000);
    Make(T_REFINERY, 260, 260, 1); // the player's, nearer is not its side's
    Entity* h = Make(T_HARVESTER, 205, 205, 40001);
    h->load = 100;
    h->harvest_x = h->harvest_y = 600;
    UpdateEntityCombat(h);
    EXPECT_EQ(enemy_account.amount, 100);
    EXPECT_EQ(player_account.amount, 0);
}

// With a build time of 300, updates 1 to 301 build nothing and the 302nd spawns the tank. The
// factory took the side's first id, so the tank gets 2. The tank heads to the rally point, the
// first queue slot returns to -1 and the build time to 0.
TEST_F(Tasks, FactoryProducesOnThe302ndUpdateAndWalksToTheRallyPoint) {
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
    for (Entity* e = entity_list; e; e = e->next)
        if (e->type == T_TANK) tank = e;
    EXPECT_EQ(tank->id, 2u); // the side's next id
    EXPECT_EQ(tank->dest_x, 600);
    EXPECT_EQ(f->production->slots[0].type, -1);
    EXPECT_EQ(f->production->build_time, 0);
}

// A zero build time still yields exactly one tank within three updates.
TEST_F(Tasks, NothingIsBuiltInNoTime) {
    Entity* f = Make(T_FACTORY, 400, 400, 1);
    types_[T_TANK].resource = 0;
    EnqueueProduction(f->production, T_TANK, 0);
    for (int k = 0; k < 3; ++k) UpdateEntityTasks(f);
    EXPECT_EQ(Count(T_TANK), 1);
}

// The site sits on cell (19, 19), since 304 / 16 = 19. Within four frames it becomes a factory
// with 400 hit points. The site is then removed with no explosion or wreck, the cell stays a
// building, the factory's -10 drain is charged and the selection passes to the factory.
TEST_F(Tasks, SiteCompletesQuietlyIntoItsBuilding) {
    player_account.power = 0;
    Entity* site = Make(R0MUTATING, 304, 304, 1);
    site->produce_type = T_FACTORY;
    site->max_hit_points = 5;
    site->hit_points = 1;
    site->selected = 1;
    selected_count = 1;
    const int cx = 304 / 16, cy = 304 / 16;
    EXPECT_EQ(occupancy_grid[cy][cx], CELL_BUILDING);
    Frames(4);
    ASSERT_EQ(Count(T_FACTORY), 1);
    Frames(2); // the site leaves
    EXPECT_EQ(Count(R0MUTATING), 0);
    EXPECT_EQ(Count(R0EXPLOSION0), 0);
    EXPECT_EQ(wreck_list, nullptr);
    EXPECT_EQ(occupancy_grid[cy][cx], CELL_BUILDING);
    EXPECT_EQ(player_account.power, -10);
    EXPECT_EQ(selected_count, 1);
    for (Entity* e = entity_list; e; e = e->next)
        if (e->type == T_FACTORY) {
            EXPECT_EQ(e->hit_points, 400);
            EXPECT_EQ(e->selected, 1);
        }
}

// The player's purchases raise the ground level from 1 to 2. Its tank goes from 12 to 13 damage
// and from 100 to 110 hit points, at full health, while the enemy tank and the site's value stay
// put. The enemy purchase moves only enemy_ground_level, and EntityDamage gives the enemy tank's
// new damage.
TEST_F(Tasks, UpgradesHelpTheSideThatBoughtThem) {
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
    // An enemy purchase raises the enemy's level, not the player's.
    SpawnProduct(UPGRADEGROUND, 900, 900, 40001, 0);
    EXPECT_EQ(types_[UPGRADEGROUND].level, 2);
    EXPECT_EQ(enemy_ground_level, 2);
    EXPECT_EQ(theirs->damage, EntityDamage(T_TANK, 40000));
    EXPECT_GT(theirs->damage, their_damage);
}

// With 1 credit, the repair of the damaged factory is refused over 21 updates and its counter
// restarts, never passing 20. With 10 credits, the next 21 updates repair one hit point for one
// credit.
TEST_F(Tasks, RepairCounterStartsOverWhenThePlayerCannotPay) {
    Entity* b = Make(T_FACTORY, 400, 400, 1);
    b->hit_points = 100;
    Entity* h = Make(T_HARVESTER, 410, 410, 2);
    player_account.amount = 1;
    UpdateEntityCombat(h); // takes the building as its target
    ASSERT_EQ(h->target_id, b->id);
    for (int k = 0; k < 21; ++k) UpdateEntityCombat(h);
    EXPECT_EQ(b->hit_points, 100);
    EXPECT_LE(h->repair_timer, 20);
    player_account.amount = 10;
    for (int k = 0; k < 21; ++k) UpdateEntityCombat(h);
    EXPECT_EQ(b->hit_points, 101);
    EXPECT_EQ(player_account.amount, 9);
}

// Nothing lies at the stored (100, 100), so a new field is chosen. (300, 300) is about 141 away
// from the harvester, against about 849 for (800, 800).
TEST_F(Tasks, ExhaustedFieldSendsAnEnemyHarvesterToTheNearestFreeOne) {
    Entity* far_field = Make(R0MINERAL, 800, 800, 0);
    Entity* near_field = Make(R0MINERAL, 300, 300, 0);
    Entity* h = Make(T_HARVESTER, 200, 200, 40000);
    h->harvesting = 1;
    h->harvest_x = h->harvest_y = 100; // nothing lies there any more
    UpdateEntityTasks(h);
    EXPECT_EQ(h->harvest_x, near_field->x);
    EXPECT_NE(h->harvest_x, far_field->x);
}

// Target id 77 names no entity, so the projectile is marked dead with hit points -1.
TEST_F(Tasks, AProjectileWhoseTargetDiedDisappears) {
    Entity* p = Make(R0MISSILE, 100, 100, PROJECTILE_ID);
    p->target_id = 77;
    UpdateEntityCombat(p);
    EXPECT_EQ(p->hit_points, -1);
}

} // namespace
