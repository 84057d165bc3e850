// Entity drawing works on the sprite's frame encoding directly (not through Image::Draw) because every pixel
// needs its own world position: the terrain row map hides ground units behind hills, the shade map darkens
// them, and a flyer's shadow falls on the ground below each of its pixels. One walker serves both encodings:
// run-encoded frames with alpha, and plain index frames with an optional colour key.
#include "game/world/view/entity_drawing.h"

#include <algorithm>
#include <cstdint>

#include "game/runtime/screen.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/run_state.h"
#include "game/world/state/world_grids.h"

namespace {

int FloorHalf(int v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// The ground height of a world point (a quarter of the height map), clamped to the world.
int Ground(int x, int y) {
    return GroundHeight(x, y) / 4;
}

int WorldClamp(int v) {
    return std::clamp(v, 0, WORLD_SIZE - 1);
}
int Sample(int x, int y) {
    return SampleHeight(WorldClamp(x), WorldClamp(y));
}
int RowAt(int wx, int wy) {
    return TerrainRowAt(FloorHalf(wx), FloorHalf(wy));
}
int ShadeAtWorld(int wx, int wy) {
    return ShadeAt(FloorHalf(wx), FloorHalf(wy));
}

// 8-bit channels of an RGB565 colour, as the drawing has always taken them.
struct Channels {
    int r, g, b;
};
Channels Split(uint16_t c) {
    return {(c >> 8) & 0xF8, (c >> 3) & 0xFC, (c & 0x1F) << 3};
}

// Calls run(c, r, indices, alphas, n) for every run of n pixel pairs of the frame that lie in one row r from
// column c and are not control pairs: alphas[k] is 0 opaque, 1-254 translucent (inverted as the image keeps
// it), and alphas is null for a plain frame, whose colour-keyed pixels the caller skips. A run per row keeps
// the per-pixel work in one tight loop and the per-row lookups out of it.
template <typename Run> void WalkFrame(const EntitySprite& s, const ImageFrame& frame, Run run) {
    const int fw = s.frame_width, fh = s.frame_height;
    if (fw <= 0 || fh <= 0 || !s.palette) return;
    const long total = static_cast<long>(fw) * fh;
    if (frame.alpha) {
        long p = 0;
        uint32_t k = 0;
        while (k < frame.length && p < total) {
            const uint8_t index = frame.indices[k];
            if (frame.alpha[k] == ALPHA_CONTROL) {
                if (index == INDEX_END) break;
                p += index;
                ++k;
                continue;
            }
            // Up to the next control pair, the row's end, the frame's end or the data's end.
            const int c = static_cast<int>(p % fw), r = static_cast<int>(p / fw);
            const long room = std::min<long>(fw - c, total - p);
            long n = 0;
            while (n < room && k + n < frame.length && frame.alpha[k + n] != ALPHA_CONTROL) ++n;
            run(c, r, frame.indices + k, frame.alpha + k, static_cast<int>(n));
            k += static_cast<uint32_t>(n);
            p += n;
        }
        return;
    }
    const long held = std::min<long>(total, frame.length);
    for (long p = 0; p < held; p += fw)
        run(0, static_cast<int>(p / fw), frame.indices + p, nullptr,
            static_cast<int>(std::min<long>(fw, held - p)));
}

// The texel column or row of a world coordinate (halved toward minus infinity), clamped to the maps.
int TexelIndex(int world) {
    return std::clamp(world >> 1, 0, TEXEL_CELLS - 1);
}

// The palette colour over a background: opaque, or added to stored_alpha/256 of the background per channel
// (wrapping at 256, as the format's translucent pairs have always been mixed).
uint16_t Mix(Channels s, uint16_t background, uint8_t stored_alpha) {
    if (stored_alpha == 0) return MakeRgb565(s.r, s.g, s.b);
    const Channels d = Split(background);
    return MakeRgb565((s.r + d.r * stored_alpha / 256) & 0xFF, (s.g + d.g * stored_alpha / 256) & 0xFF,
                      (s.b + d.b * stored_alpha / 256) & 0xFF);
}

Channels Darken(Channels c, int d) {
    if (d <= 0) return c;
    return {std::max(0, c.r - d), std::max(0, c.g - d), std::max(0, c.b - d)};
}

bool InsideView(int x, int y) {
    return x > 0 && x < VIEW_WIDTH && y > 0 && y < VIEW_HEIGHT;
}

// 1. The selected player unit's movement lines.
void DrawMovementLines(const Entity& e, int vx, int vy) {
    if (!run.settings.trajectories || !e.selected || e.id < 1 || e.id > 31999) return;
    if (e.x == e.prev_x && e.y == e.prev_y) return;
    int first, other;
    if (e.target_id != 0 && e.hold_target) {
        first = 0xF800;
        other = 0x8180;
    } else if (e.harvesting == 1) {
        first = other = 0x3A3C;
    } else {
        first = 0x04A0;
        other = 0x8410;
    }
    auto line = [&](int x0, int y0, int x1, int y1, int colour) {
        main_screen->DrawBlendLine(x0 - vx, y0 - vy, x1 - vx, y1 - vy, colour);
    };
    const int ex = e.x, ey = e.y - e.z;
    if (!e.coarse_path) {
        if (!e.flying) {
            line(ex, ey, e.dest_x, e.dest_y - Ground(e.dest_x, e.dest_y), first);
            return;
        }
        const int ry = std::min(e.y - e.z + 64, WORLD_SIZE - 1);
        const int gy = e.y - e.z + 64 - Ground(e.x, ry);
        line(ex, ey, e.x, gy, other);
        int end_y = e.dest_y - 64 - vy;
        if (end_y <= -1030) end_y = VIEW_HEIGHT;
        main_screen->DrawBlendLine(e.x - vx, gy - vy, e.dest_x - vx, end_y, first);
        return;
    }
    const Waypoint* p = e.coarse_path;
    int k = 0;
    for (const Waypoint* w = p; w; w = w->next) ++k;
    int i = 1;
    for (const Waypoint* w = p; w && w->next; w = w->next, ++i) {
        if (i > k - 1) break;
        const Waypoint* n = w->next;
        if (i == k - 1) {
            line(w->x, w->y - Ground(w->x, w->y), e.dest_x, e.dest_y - Ground(e.dest_x, e.dest_y), other);
            break;
        }
        line(w->x, w->y - Ground(w->x, w->y), n->x, n->y - Ground(n->x, n->y), other);
    }
    line(ex, ey, p->x, p->y - Ground(p->x, p->y), first);
}

// 3. The animation range by activity.
void ChooseAnimation(EntitySprite& s, Entity& e) {
    const uint8_t* st = s.state_frames;
    if (e.id == 0) {
        s.SetLoopRange(s.file_loop_first, s.file_loop_last);
        return;
    }
    if (e.anim->c && e.anim->a > st[SPRITE_WORK_LAST]) {
        e.anim->c = 0;
        e.anim->a = 0;
    }
    if (e.type == R0MUTATING) {
        const int half = e.max_hit_points >= 0 ? e.max_hit_points / 2 : -((1 - e.max_hit_points) / 2);
        const int f = e.hit_points < half ? st[SPRITE_SITE_LOW] : st[SPRITE_SITE_HIGH];
        s.SetLoopRange(f, f);
        e.facing = 0;
    } else if ((e.harvesting && e.load > 0) || (e.target_id != 0 && e.weapon_timer == e.reloadtime)) {
        e.anim->c = 1;
        if (!e.cangather) e.anim->a = st[SPRITE_WORK_FIRST];
        s.SetLoopRange(st[SPRITE_WORK_FIRST], st[SPRITE_WORK_LAST]);
    } else if ((e.x == e.dest_x && e.y == e.dest_y) || (e.x == e.prev_x && e.y == e.prev_y)) {
        s.SetLoopRange(s.file_loop_first, s.file_loop_last);
    } else {
        s.SetLoopRange(st[SPRITE_MOVE_FIRST], st[SPRITE_MOVE_LAST]);
    }
}

} // namespace

namespace {

// Step 7: the height the entity is drawn at: its lift when it has one, 64 for a flyer (never shaded),
// else the terrain's under its top left corner.
int DrawnHeight(EntitySprite& s, const Entity& e, int left, int top) {
    if (e.lift != -1) return e.lift;
    if (e.flying) {
        s.shaded = 0;
        return 64;
    }
    return Sample(left, top);
}

// Step 8: the frame's pixels at screen (sx, sy) raised by z. A ground unit's pixel shows inside the view
// where no nearer terrain lies in front of it; a flyer's wherever it is in view, with (unless it is fire)
// its shadow on the ground below each pixel. Fire adds its colour; other pixels are shaded and mixed.
void DrawFramePixels(const EntitySprite& s, const Entity& e, const ImageFrame& frame, int left, int top,
                     int sx, int sy, int z, bool fire) {
    uint16_t* back = main_screen->back_buffer;
    const int limit =
        top + s.frame_height; // a ground unit's pixel shows where the terrain in front lies behind it
    HeightRow ground(0, 0, 0);
    WalkFrame(s, frame, [&](int c0, int r, const uint8_t* indices, const uint8_t* alphas, int n) {
        // The row's lookups.
        const int py = sy + r - z;
        const bool row_in_view = py > 0 && py < VIEW_HEIGHT;
        const uint16_t* terrain_row = terrain.terrain_row_map[TexelIndex(top + r - z)];
        const uint8_t* shade_row = terrain.shade_map[TexelIndex(top + r)];
        uint16_t* back_row = row_in_view ? back + py * SCREEN_WIDTH : nullptr;
        const bool keyed = !alphas && s.color_keyed;
        // The sprite's own pixel k over the back buffer's d: added for fire, else shaded and mixed.
        auto paint = [&](uint16_t& d, int k, int tx) {
            const uint8_t pal = indices[k], a = alphas ? alphas[k] : 0;
            if (fire) {
                const Channels sc = Split(s.palette[pal]), dc = Split(d);
                d = MakeRgb565(clamp_table[dc.r + sc.r], clamp_table[dc.g + sc.g], clamp_table[dc.b + sc.b]);
            } else if (!s.shaded && a == 0) {
                d = s.palette[pal]; // the colour split and packed again is itself
            } else {
                Channels sc = Split(s.palette[pal]);
                if (s.shaded) sc = Darken(sc, 2 * shade_row[tx]);
                d = Mix(sc, d, a);
            }
        };
        if (!e.flying) {
            // On the ground: inside the view and where no nearer terrain lies in front.
            if (!row_in_view) return;
            const int first = std::max(0, 1 - sx - c0), end = std::min(n, VIEW_WIDTH - sx - c0);
            for (int k = first; k < end; ++k) {
                if (keyed && s.palette[indices[k]] == COLOR_KEY) continue;
                const int tx = TexelIndex(left + c0 + k);
                if (terrain_row[tx] < limit) paint(back_row[sx + c0 + k], k, tx);
            }
            return;
        }
        // A flyer: its pixel where it is in view, and (unless it is fire) its shadow on the ground below,
        // wherever that falls.
        ground.Fill(top + r, left + c0, left + c0 + n - 1);
        for (int k = 0; k < n; ++k) {
            if (keyed && s.palette[indices[k]] == COLOR_KEY) continue;
            const int c = c0 + k, px = sx + c, tx = TexelIndex(left + c);
            if (row_in_view && px > 0 && px < VIEW_WIDTH) paint(back_row[px], k, tx);
            if (fire) continue;
            const int h = ground.At(left + c);
            const int qy = sy + r - h;
            if (InsideView(px, qy) && terrain.terrain_row_map[TexelIndex(top + r - h)][tx] < limit) {
                uint16_t& d = back[qy * SCREEN_WIDTH + px];
                const Channels dc = Split(d);
                d = MakeRgb565(std::max(0, dc.r - 20), std::max(0, dc.g - 20), std::max(0, dc.b - 20));
            }
        }
    });
}

// Step 9: the health bar of a selected entity, above its drawn top: grey, with the share of hit points
// left over it from red to green.
void DrawHealthBar(const Entity& e, int sx, int sy, int z, int fw) {
    if (!e.selected || e.max_hit_points <= 0) return;
    const long p = static_cast<long>(e.hit_points) * 100 / e.max_hit_points;
    const int length = static_cast<int>(fw * p / 100);
    const int level = static_cast<int>(std::clamp<long>(p * 255 / 100, 0, 255));
    const int y = sy - z - 2;
    main_screen->DrawHLine(sx, y, fw, 0x94B2);
    if (length > 0) main_screen->DrawHLine(sx, y, std::min(length, fw), MakeRgb565(255 - level, level, 0));
}

} // namespace

void DrawEntity(EntitySprite& s) {
    Entity* ep = s.entity;
    if (!ep || !main_screen) return;
    Entity& e = *ep;
    const int fw = s.frame_width, fh = s.frame_height;
    const int left = e.x - FloorHalf(fw);
    const int top = e.y - FloorHalf(fh);
    const int sx = left - s.view_x, sy = top - s.view_y;
    DrawMovementLines(e, s.view_x, s.view_y);
    // 2. Off the view (with 64 rows to spare for raised entities).
    if (sx < -fw || sx > fw + 240 || sy < -fh || sy > fh + 284) return;
    if (!e.anim) return;
    ChooseAnimation(s, e);
    // 4. The entity's own animation counters.
    s.current_frame = e.anim->a;
    s.tick_count = e.anim->b;
    s.Animate();
    e.anim->a = s.current_frame;
    e.anim->b = s.tick_count;
    // 5, 6. The frame by facing; effects are never shaded.
    const int index = s.eight_directions ? s.frame_count * e.facing + s.current_frame : s.current_frame;
    if (e.isanim) s.shaded = 0;
    // 7. Drawn height.
    const int z = DrawnHeight(s, e, left, top);
    e.z = z;
    // 8. The pixels.
    const ImageFrame* frame = s.FrameAt(index);
    const EntityType* type = TypeAt(e.type);
    const bool fire = type && type->isfireeffect;
    if (frame) DrawFramePixels(s, e, *frame, left, top, sx, sy, z, fire);
    // 9. Health bar of a selected entity.
    DrawHealthBar(e, sx, sy, z, fw);
}

void ImprintWreck(EntitySprite& s) {
    const Entity* ep = s.entity;
    if (!ep) return;
    const Entity& e = *ep;
    const int fw = s.frame_width, fh = s.frame_height;
    const int left = e.x - FloorHalf(fw);
    int top = e.y - FloorHalf(fh);
    // 1, 2. A flyer falls to the ground; the height at the corner sinks the picture.
    if (e.flying) top += Sample(e.x, e.y) - 64;
    const int h = Sample(left, top);
    const ImageFrame* frame = s.FrameAt(0);
    if (!frame) return;
    // 3, 4. Frame 0, shaded, over the terrain picture.
    WalkFrame(s, *frame, [&](int c0, int r, const uint8_t* indices, const uint8_t* alphas, int n) {
        for (int k = 0; k < n; ++k) {
            const uint8_t pal = indices[k];
            if (!alphas && s.color_keyed && s.palette[pal] == COLOR_KEY) continue;
            const uint8_t a = alphas ? alphas[k] : 0;
            const int c = c0 + k;
            const int wx = left + c, wy = top + r - h;
            if (wx <= 0 || wx >= WORLD_SIZE || wy <= 0 || wy >= WORLD_SIZE) continue;
            if (!e.flying && RowAt(wx, wy) >= top + fh) continue;
            const Channels sc = Darken(Split(s.palette[pal]), 2 * ShadeAtWorld(left + c, top + r));
            uint16_t& d = terrain.world_image[wy * WORLD_SIZE + wx];
            d = Mix(sc, d, a);
        }
    });
}
