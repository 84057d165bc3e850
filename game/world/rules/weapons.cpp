// Weapons. The barrel offsets of the dual weapons are per facing and were measured on the sprites; the
// missile and laser tables differ only in facing 2. Damage is taken in full ints, never cut to a byte, so an
// upgraded weapon can never heal its target.
#include "game/world/rules/weapons.h"

#include "game/runtime/helpers.h"
#include "game/runtime/screen.h"
#include "game/world/movement/movement.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"

namespace {

// A pixel offset from the launch point, added to it for one barrel of a dual weapon.
struct Offset {
    int x, y;
};
// Indexed by facing (0-7), then by barrel (0 or 1); the first barrel of facing 0 sits 10 pixels
// left of the launch point and the second 8 to the right.
const Offset kMissileBarrels[8][2] = {{{-10, 0}, {8, 0}},     {{-7, -2}, {8, -10}},   {{7, -13}, {7, 2}},
                                      {{-4, -15}, {7, -10}},  {{-11, -10}, {7, -10}}, {{-12, -3}, {-5, -15}},
                                      {{-10, -11}, {-10, 8}}, {{-14, 0}, {-2, 8}}};
const Offset kLaserBarrels[8][2] = {{{-10, 0}, {8, 0}},     {{-7, -2}, {8, -10}},   {{7, -15}, {7, 2}},
                                    {{-4, -15}, {7, -10}},  {{-11, -10}, {7, -10}}, {{-12, -3}, {-5, -15}},
                                    {{-10, -11}, {-10, 8}}, {{-14, 0}, {-2, 8}}};

// The ground height under a world point, on the height map's scale.
int H(int x, int y) {
    return GroundHeight(x, y);
}

// A random point of the target's box for hit effects; a target of size 0 or 1 is hit at its centre.
int Spread(int r, int size) {
    // Example: r = 23, size 20 gives half 10, 23 % 10 = 3, minus 20 / 4 = 5, so the effect lands 2
    // pixels before the centre.
    const int half = size / 2;
    return half > 0 ? r % half - size / 4 : 0;
}

// Maps a homing weapon to the projectile type it launches; -1 for any other weapon, which
// FireWeapon never passes here.
int ProjectileType(int weapon) {
    switch (weapon) {
    case WEAPONHOMINGMISSILE:
        return R0MISSILE;
    case WEAPONHOMINGBLUELASER:
        return R0BLUELASER;
    case WEAPONHOMINGEMP:
        return R0EMP;
    case WEAPONHOMINGFIREBALL:
        return R0FIREBALL;
    case WEAPONHOMINGREDLASER:
        return R0REDLASER;
    default:
        return -1;
    }
}

// Makes a projectile that keeps the target's id and flies toward the aim point (wx, wy) carrying
// the shot's damage; null when creation fails, and the caller then skips it.
Entity* Launch(int type, int x, int y, const Entity& target, int wx, int wy, int damage) {
    Entity* p = CreateEntity(&mission.entity_list, type, x, y, PROJECTILE_ID, 0);
    if (!p) return nullptr;
    p->hold_target = 1;
    p->target_id = target.id;
    p->waypoint_x = wx;
    p->waypoint_y = wy;
    p->damage = damage;
    return p;
}

} // namespace

int PositionalVolume(int x, int y) {
    // Volume falls by 95 per 1024 pixels of distance: 0 pixels gives 105, 1024 gives 10, and about
    // 1132 or more reaches 0 after the clamp.
    const long v = 105 - ((static_cast<long>(Distance(view.camera_x - x, view.camera_y - y)) * 95) >> 10);
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
}

void ThickLine(int x0, int y0, int x1, int y1, int width, int r, int g, int b) {
    if (!main_screen) return;
    const int colour = MakeRgb565(r, g, b);
    // Lines are drawn from x + width - 1 down to x + 0, so the extra width lies to the right of
    // the given line.
    for (int i = width - 1; i >= 0; --i) main_screen->DrawLine(x0 + i, y0, x1 + i, y1, colour);
}

void FireWeapon(int x0, int y0, int x1, int y1, Entity* s, Entity* t) {
    if (!s || !t) return;
    // 1. Unpowered buildings stay silent.
    if (s->isbuilding) {
        // A negative power balance stops the building before its reload timer is counted down, so
        // it does not reload while unpowered.
        if (IsEnemyId(s->id) && mission.enemy_account.power < 0) return;
        if (IsPlayerId(s->id) && mission.player_account.power < 0) return;
    }
    // 2. Heights of the muzzle, the aim point and the hit point.
    const int sy = s->flying ? y0 - 64 : y0 - H(x0, y0) / 4;
    int ty, vy;
    if (t->flying) {
        ty = y1 - 64;
        // For a flying target, vy places the hit effects 64 above the ground height under it,
        // while ty is the aim point the shooter turns toward.
        vy = t->y + H(t->x, t->y) / 4 - 64;
    } else {
        ty = y1 - H(x1, y1) / 4;
        vy = t->y;
    }
    // 3. Reload.
    if (s->weapon_timer != 0) {
        // The timer counts down by one each call and fires only at 0; with reloadtime 3 a shot
        // goes out every fourth call.
        --s->weapon_timer;
        return;
    }
    s->weapon_timer = s->reloadtime;
    // 4. Turn to the target.
    FacingToward(x0, sy, x1, ty, s);
    // 5. The shot.
    Entity* shot = nullptr;
    const int mx = x0 - s->muzzle_x, my = sy - s->muzzle_y;
    switch (s->weapontype) {
    case WEAPONMACHINEGUN:
    case WEAPONMACHINEGUN2:
    case WEAPONHOWITZER: {
        const int r1 = GameRandom(), r2 = GameRandom();
        const int type = s->weapontype == WEAPONMACHINEGUN    ? R0MACHINEGUN
                         : s->weapontype == WEAPONMACHINEGUN2 ? R0MACHINEGUN2
                                                              : R0EXPLOSION0;
        shot = CreateEntity(&mission.entity_list, type, t->x + Spread(r2, t->size), vy + Spread(r1, t->size),
                            NEUTRAL_ID, 0);
        // These weapons deal their damage at once, even when no effect entity could be made.
        t->hit_points -= s->damage;
        if (s->weapontype == WEAPONHOWITZER) {
            // The howitzer plays its explosion sound here; the sound at the end plays as well when
            // its effect was made.
            PlayTypeSound(R0EXPLOSION0, SOUND_MOVE, PositionalVolume(s->x, s->y));
        } else if (shot) {
            shot->facing = s->facing;
        }
        break;
    }
    case WEAPONHOMINGMISSILE:
    case WEAPONHOMINGBLUELASER:
    case WEAPONHOMINGEMP:
    case WEAPONHOMINGFIREBALL:
    case WEAPONHOMINGREDLASER:
        shot = Launch(ProjectileType(s->weapontype), mx, my, *t, x1, ty, s->damage);
        if (shot) {
            if (t->flying) {
                shot->flying = 1;
                shot->y += 64;
            } else {
                shot->y += H(x0, sy) / 4;
            }
            // IndexMoved is told of the projectile after its y was changed.
            IndexMoved(shot);
        }
        break;
    case WEAPONDUALMISSILE:
    case WEAPONDUALLASER: {
        const bool missile = s->weapontype == WEAPONDUALMISSILE;
        const int facing = s->facing & 7;
        const Offset* barrels = missile ? kMissileBarrels[facing] : kLaserBarrels[facing];
        for (int k = 0; k < 2; ++k) {
            Entity* p = Launch(missile ? R0MISSILE : R0REDLASER, mx + barrels[k].x, my + barrels[k].y, *t, x1,
                               ty, s->damage >> 1);
            if (!p) continue;
            if (missile) {
                p->flying = 1;
                p->y += 64;
            } else {
                p->y += H(x0, sy) / 4;
            }
            IndexMoved(p);
            // Only the last projectile launched is kept, so one sound plays for the pair.
            shot = p;
        }
        break;
    }
    case WEAPONLASER:
        // The beam is drawn in screen coordinates, so the camera position is subtracted; shot
        // stays null, so a laser plays no spawn sound.
        ThickLine(x0 - view.camera_x - s->muzzle_x, sy - view.camera_y - s->muzzle_y, x1 - view.camera_x,
                  ty - view.camera_y, 2, 255, 0, 5);
        t->hit_points -= s->damage;
        break;
    default:
        break;
    }
    // 6. The sound of the last shot made.
    if (shot) PlayTypeSound(shot->type, SOUND_SPAWN, PositionalVolume(x0, sy));
}
