// Units are drawn from above (a rotated model, so every facing is the same object turned) with a soft
// ground shadow to the lower right; buildings are drawn obliquely, their roofs raised above a lit front
// wall, and never turn (the turret's gun does). Side colour is put where it reads at a glance: the
// trooper's armour, the tank's turret, the harvester's and builder's bodies, the gunship's fuselage, roof
// bands and lights of the buildings. Effects meant to be added to the screen are light on black, so the
// encoder's premultiplied colours are exactly the light they add.
#include "tools/tessarin/tessarin_art/sprites.h"

#include <cassert>
#include <cmath>

namespace {

// Fixed colours for the parts that are never in a side's colour, shared by the drawing functions
// below.
const Colour STEEL{150, 156, 162};
const Colour DARK_STEEL{78, 84, 92};
const Colour TREAD{46, 46, 44};
const Colour CONCRETE{150, 146, 134};
const Colour GLASS{70, 150, 190};
const Colour HAZARD{230, 190, 40};
const Colour FLASH{255, 236, 150};
const Colour CRYSTAL{70, 230, 200};

// Frame layouts: units 0 idle, 1-2 moving, 3-4 firing or working; buildings 0-1 idle, 2-3 working, 4-5
// the construction site below and past half its completion.
PictureOptions UnitLayout() {
    // Frame 0 is both the start and the end of the loop, so an idle unit holds still. The state
    // table sends entries 0-3 to frames 1-4, matching Moving() and Firing() below, and sends the
    // last four entries to frame 0.
    PictureOptions o;
    o.alpha = true;
    o.eight_directions = true;
    o.ticks_per_frame = 3;
    o.loop_first = 0;
    o.loop_last = 0;
    const int states[PICTURE_STATE_FRAMES] = {1, 2, 3, 4, 0, 0, 0, 0};
    for (int k = 0; k < PICTURE_STATE_FRAMES; ++k) o.state_frames[k] = states[k];
    return o;
}

PictureOptions BuildingLayout() {
    // Starts from the unit layout to keep alpha and eight_directions. It then slows to 8 ticks a
    // frame and loops frames 0-1, so idle buildings blink their lamps. States 0-5 map one-to-one
    // onto the six building frames.
    PictureOptions o = UnitLayout();
    o.ticks_per_frame = 8;
    o.loop_last = 1;
    const int states[PICTURE_STATE_FRAMES] = {0, 1, 2, 3, 4, 5, 0, 0};
    for (int k = 0; k < PICTURE_STATE_FRAMES; ++k) o.state_frames[k] = states[k];
    return o;
}

// An effect that plays all its frames in a loop.
PictureOptions EffectLayout(int frames, int ticks) {
    // The loop covers every frame. The first four state entries alternate between the first and
    // last frame: with 8 frames they run 0, 7, 0, 7, then all the rest are 0.
    PictureOptions o;
    o.alpha = true;
    o.eight_directions = true;
    o.ticks_per_frame = ticks;
    o.loop_first = 0;
    o.loop_last = frames - 1;
    for (int k = 0; k < PICTURE_STATE_FRAMES; ++k) o.state_frames[k] = k < 4 ? (k % 2) * (frames - 1) : 0;
    return o;
}

// Frames 1-2 and 3-4 follow the unit frame layout given above UnitLayout; the buildings reuse 3 as
// their second working frame.
bool Moving(int frame) {
    return frame == 1 || frame == 2;
}
bool Firing(int frame) {
    return frame == 3 || frame == 4;
}

// The placement of a building: never turned.
Placement Upright(const Placement& at) {
    // Keeps the position and scale but sets the forward vector to (0, -1). Every direction then
    // draws the same building.
    Placement p = at;
    p.forward_x = 0;
    p.forward_y = -1;
    return p;
}

void Shadow(Canvas& c, const Placement& at, const Shape& s, double reach) {
    // Shifts the shape down and right by 1.4 and 1.8 times reach, in canvas units scaled by the
    // placement. With reach 1 at scale 1 the shadow sits 1.4 right and 1.8 down, as black at 0.38
    // opacity.
    c.Paint(Offset(s, 1.4 * reach * at.scale, 1.8 * reach * at.scale), Flat(Colour{0, 0, 0}, 0.38));
}

// A muzzle flash: a glow with a white core.
void Flash(Canvas& c, const Placement& at, double mx, double my, double size) {
    // The white core is 45% of the glow's size, so the two stay concentric whatever size is
    // passed.
    c.Paint(Circle(at, mx, my, size), Glow(FLASH, 0.75));
    c.Paint(Circle(at, mx, my, size * 0.45), Glow(Colour{255, 255, 255}, 0.9));
}

// Stripes running across a model's length, moving with `phase` (tank treads).
Material Treads(const Placement& at, double phase) {
    // The pattern works in model coordinates (u, v), so the stripes turn with the unit and run
    // across its length.
    Material m = Solid(TREAD);
    m.bevel = 1.5;
    m.pattern = [at, phase](double x, double y) {
        double u, v;
        at.ToModel(x, y, &u, &v);
        // The +100 keeps fmod's argument positive across the model, so stripes don't flip inside
        // negative v. The period is 3 with a light band 1.3 wide. A phase of 1.5 shifts the
        // stripes half a period; a phase of 3, from frame 2, is a whole period.
        const double s = std::fmod(v + phase + 100, 3.0);
        return s < 1.3 ? Colour{92, 90, 84} : TREAD;
    };
    return m;
}

// A raised block in oblique view: footprint centred at (x, y), roof lifted by h over a shaded front wall.
void Block(Canvas& c, const Placement& at, double x, double y, double hw, double hd, double h, Colour roof,
           Colour wall, double round) {
    // Taller blocks cast longer shadows: with h = 10 the reach is 3.5.
    Shadow(c, at, Box(at, x, y, hw, hd, round), 0.25 * h + 1);
    Material w = Solid(wall);
    w.bevel = 1.2;
    // Shades the wall by model depth. The fraction is 0 at the footprint's back edge (v = y - hd)
    // and 1 at its front (v = y + hd), so the wall darkens from 0.95 to 0.6 toward the front. Rows
    // above the back edge clamp to 0.95.
    w.pattern = [at, y, hd, wall](double px, double py) {
        double u, v;
        at.ToModel(px, py, &u, &v);
        return Scale(wall, 0.95 - 0.35 * Clamp01((v - y + hd) / (2 * hd)));
    };
    // The wall box spans from y - h - hd down to y + hd. The roof, painted after it and spanning y
    // - h ± hd, covers its upper part, leaving a front face exactly h tall. The paint order
    // therefore matters.
    c.Paint(Box(at, x, y - h / 2, hw, hd + h / 2, round), w);
    Material top = Solid(roof);
    top.bevel = 2.2;
    c.Paint(Box(at, x, y - h, hw, hd, round), top);
}

// A vertical cylinder in oblique view, lit from the left.
void Cylinder(Canvas& c, const Placement& at, double x, double y, double r, double h, Colour colour) {
    // The shadow's reach grows with the height: 0.3 * h + 1.
    Shadow(c, at, Circle(at, x, y, r), 0.3 * h + 1);
    Material side = Solid(colour);
    side.bevel = 0.8;
    // t is 0 at the left edge (u = x - r) and 1 at the right, so the side falls quadratically from
    // 1.15 to 0.5 brightness.
    side.pattern = [at, x, r, colour](double px, double py) {
        double u, v;
        at.ToModel(px, py, &u, &v);
        const double t = Clamp01((u - x + r) / (2 * r));
        return Scale(colour, 1.15 - 0.65 * t * t);
    };
    // The capsule from the base to y - h forms the side. The top disc is painted afterwards at y -
    // h, slightly brighter, so it hides the capsule's upper cap.
    c.Paint(Capsule(at, x, y - h, x, y, r), side);
    c.Paint(Circle(at, x, y - h, r), Solid(Scale(colour, 1.1)));
}

// A blinking light.
void Lamp(Canvas& c, const Placement& at, double x, double y, Colour colour, bool on) {
    // An off lamp is the colour at 35%. A lit lamp adds a glow twice the bulb's radius.
    c.Paint(Circle(at, x, y, 1.2), Solid(on ? colour : Scale(colour, 0.35)));
    if (on) c.Paint(Circle(at, x, y, 2.4), Glow(colour, 0.45));
}

// The construction site of a footprint: a slab with hazard posts (stage 0), then girders and scaffolding
// rising from it (stage 1).
void Site(Canvas& c, const Placement& at, double hw, double hd, int stage, bool lamp_on) {
    // Works on its own upright copy, so callers may pass their turned placement. The slab is
    // pushed 15% of hd toward the front.
    const Placement p = Upright(at);
    const double y = hd * 0.15;
    Material slab = Solid(CONCRETE);
    // The noise is read in canvas coordinates, not model ones.
    slab.pattern = [](double px, double py) {
        const double n = Noise(px * 0.5, py * 0.5, 7, 0);
        return Scale(CONCRETE, 0.85 + 0.2 * n);
    };
    Shadow(c, p, Box(p, 0, y, hw, hd, 1), 1);
    c.Paint(Box(p, 0, y, hw, hd, 1), slab);
    // The dug pit with its reinforcement.
    Material pit = Solid(Colour{96, 84, 70});
    pit.relief = -1;
    pit.outline = 0;
    c.Paint(Box(p, 0, y, hw - 3, hd - 3, 1), pit);
    // Rebar every 4 units, stopping short of the pit's edge. With hw = 22 that gives nine bars, at
    // x = -17, -13, ..., 15.
    for (double gx = -hw + 5; gx < hw - 3; gx += 4)
        c.Paint(Box(p, gx, y, 0.3, hd - 4, 0), Flat(Colour{190, 110, 50}, 0.9));
    for (double gy = -hd + 5; gy < hd - 3; gy += 4)
        c.Paint(Box(p, 0, y + gy, hw - 4, 0.3, 0), Flat(Colour{190, 110, 50}, 0.9));
    // Grid lines of the foundation.
    for (int i = -1; i <= 1; ++i) {
        // Three lines each way, at -1/2, 0 and +1/2 of the half extents.
        c.Paint(Box(p, i * hw * 0.5, y, 0.35, hd - 1.5, 0), Flat(Scale(CONCRETE, 0.6), 0.8));
        c.Paint(Box(p, 0, y + i * hd * 0.5, hw - 1.5, 0.35, 0), Flat(Scale(CONCRETE, 0.6), 0.8));
    }
    if (stage == 1) {
        // Girders: posts at the corners and middles, beams across the top.
        const double h = std::min(hw, hd) * 0.8;
        const Colour girder{200, 120, 40};
        // Three posts (left, middle, right) at both the back and the front give six posts, each
        // rising h toward negative y.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; j += 2) {
                const double gx = i * (hw - 2), gy = y + j * (hd - 2);
                c.Paint(Capsule(p, gx, gy, gx, gy - h, 0.9), Solid(girder));
            }
        // For the back and front rows, one beam runs along the post tops and a thinner, darker one
        // at half height.
        for (int j = -1; j <= 1; j += 2) {
            const double gy = y + j * (hd - 2) - h;
            c.Paint(Capsule(p, -(hw - 2), gy, hw - 2, gy, 0.8), Solid(girder));
            c.Paint(Capsule(p, -(hw - 2), gy + h * 0.5, hw - 2, gy + h * 0.5, 0.6),
                    Solid(Scale(girder, 0.8)));
        }
        // Side beams join the back and front post tops along the depth.
        c.Paint(Capsule(p, -(hw - 2), y - (hd - 2) - h, -(hw - 2), y + (hd - 2) - h, 0.8), Solid(girder));
        c.Paint(Capsule(p, hw - 2, y - (hd - 2) - h, hw - 2, y + (hd - 2) - h, 0.8), Solid(girder));
        // Half a wall already clad at the back.
        Block(c, p, -hw * 0.35, y - hd * 0.45, hw * 0.5, hd * 0.35, h * 0.7, STEEL, DARK_STEEL, 1);
    }
    // Hazard posts and a pile of material.
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2) {
            // Diagonal stripes in canvas coordinates, period 2, with +100 keeping fmod positive.
            // One post stands at each of the four slab corners, 3 units tall.
            Material post = Solid(HAZARD);
            post.pattern = [](double px, double py) {
                return std::fmod(px + py + 100, 2.0) < 1 ? HAZARD : Colour{40, 40, 40};
            };
            c.Paint(Capsule(p, i * hw, y + j * hd, i * hw, y + j * hd - 3, 0.9), post);
        }
    // The second, lighter box sits on the back part of the first, forming a two-layer pile.
    c.Paint(Box(p, hw * 0.45, y + hd * 0.45, hw * 0.3, hd * 0.2, 0.8), Solid(Colour{120, 100, 70}));
    c.Paint(Box(p, hw * 0.45, y + hd * 0.3, hw * 0.25, hd * 0.12, 0.8), Solid(Colour{150, 128, 90}));
    // The lamp sits just above the back-left post.
    Lamp(c, p, -hw, y - hd - 3, Colour{255, 170, 30}, lamp_on);
}

// Units.

void DrawTrooper(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    // The legs swing in opposite directions: frame 1 pushes the left foot back by 2 and the right
    // forward, and frame 2 reverses this.
    const double swing = frame == 1 ? 2 : frame == 2 ? -2 : 0;
    Shadow(c, at, Ellipse(at, 0, 0.5, 4.5, 4), 1);
    // Legs and pack go down before the armour so the body covers their upper ends.
    c.Paint(Capsule(at, -2, 0, -2, 3.5 + swing, 1.4), Solid(Scale(side.dark, 0.8)));
    c.Paint(Capsule(at, 2, 0, 2, 3.5 - swing, 1.4), Solid(Scale(side.dark, 0.8)));
    c.Paint(Box(at, 0, 2.6, 2.8, 1.8, 1), Solid(Colour{96, 90, 70}));
    Material armour = Solid(Mix(side.main, side.light, 0.2));
    armour.bevel = 1.8;
    armour.outline = 0.6;
    c.Paint(Ellipse(at, 0, 0, 5, 3.4), armour);
    // Only frame 3 pulls the gun back, and frame 3 also has the larger flash (2.8 against 1.8).
    // Frame 4 reads as the shot dying down.
    const double recoil = frame == 3 ? 0.8 : 0;
    c.Paint(Capsule(at, 2.4, -0.5 + recoil, 2.4, -7 + recoil, 0.9), Solid(DARK_STEEL));
    // The arm and then the helmet are painted over the gun, so the gun seems held under them.
    c.Paint(Capsule(at, -3, 0.5, 1.8, -3, 1.1), Solid(side.dark));
    c.Paint(Circle(at, 0, -0.3, 2.5), Solid(side.light));
    if (Firing(frame)) Flash(c, at, 2.4, -8.5, frame == 3 ? 2.8 : 1.8);
}

void DrawBuilder(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    Shadow(c, at, Box(at, 0, 0, 6.5, 7.5, 2), 1);
    // The treads stay still when idle or working and shift 1.5 or 3 while moving.
    const double roll = Moving(frame) ? frame * 1.5 : 0;
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2) c.Paint(Box(at, i * 5.6, j * 4.8, 1.8, 2.6, 1), Treads(at, roll));
    Material body = Solid(side.main);
    body.bevel = 2;
    c.Paint(Box(at, 0, 0.5, 4.6, 7, 2), body);
    c.Paint(Box(at, 0, -3.6, 3.4, 2, 1), Solid(GLASS));
    c.Paint(Box(at, 0, 3.6, 3.2, 2.2, 0.8), Solid(Colour{210, 170, 50}));
    // The crane arm swings while it works.
    const double a = Firing(frame) ? (frame == 3 ? 0.5 : -0.5) : 0.15;
    const double tx = std::sin(a) * 9, ty = 2 - std::cos(a) * 9;
    c.Paint(Capsule(at, 0, 2.5, tx, ty, 1.1), Solid(HAZARD));
    c.Paint(Circle(at, 0, 2.5, 1.7), Solid(DARK_STEEL));
    // A welding glow at the crane tip, only on the working frames.
    if (Firing(frame)) {
        c.Paint(Circle(at, tx, ty - 1, 2.2), Glow(Colour{140, 200, 255}, 0.7));
        c.Paint(Circle(at, tx, ty - 1, 0.9), Glow(Colour{255, 255, 255}, 0.9));
    }
}

void DrawHarvester(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    Shadow(c, at, Box(at, 0, 0, 9, 10, 2), 1);
    const double roll = Moving(frame) ? frame * 1.5 : 0;
    c.Paint(Box(at, -7.3, 0.5, 2.3, 9.5, 1.5), Treads(at, roll));
    c.Paint(Box(at, 7.3, 0.5, 2.3, 9.5, 1.5), Treads(at, roll));
    Material body = Solid(side.main);
    body.bevel = 2.2;
    c.Paint(Box(at, 0, 0.5, 5.4, 9, 2), body);
    // The hopper at the back, filled with crystals that glitter while it works.
    c.Paint(Box(at, 0, 3.6, 4.2, 4.6, 1.2), Solid(DARK_STEEL));
    Material load = Solid(CRYSTAL);
    load.bevel = 1;
    // The crystal glitter samples noise in model space, shifted 1.7 per frame. The sparkle turns
    // with the unit and changes between frames.
    load.pattern = [at, frame](double x, double y) {
        double u, v;
        at.ToModel(x, y, &u, &v);
        const double n = Noise(u * 0.9 + 3, v * 0.9 + frame * 1.7, 11, 0);
        return Scale(CRYSTAL, 0.55 + 0.7 * n);
    };
    c.Paint(Box(at, 0, 3.8, 3.2, 3.6, 1), load);
    // Cabin at the front left, scoop in front.
    c.Paint(Box(at, -2.6, -5.2, 2.2, 2.2, 0.8), Solid(GLASS));
    Material scoop = Solid(STEEL);
    scoop.pattern = [at, frame](double x, double y) {
        double u, v;
        at.ToModel(x, y, &u, &v);
        // Stripes of period 2 across the scoop. On frames 3 and 4 the offsets are 3 and 4, a half
        // period apart, so the light and dark stripes swap between the two frames.
        return std::fmod(u + 20 + (Firing(frame) ? frame : 0), 2.0) < 1 ? STEEL : DARK_STEEL;
    };
    c.Paint(Polygon(at, {-6, -8.5, 6, -8.5, 7.5, -11.5, -7.5, -11.5}), scoop);
    if (Firing(frame)) {
        for (int k = 0; k < 3; ++k) {
            // Three crystal glows ahead of the scoop, at x = -4, 0 and 4, all shifted right on
            // frame 3 and left on frame 4.
            const double gx = -4 + 4 * k + (frame == 3 ? 1 : -1), gy = -12;
            c.Paint(Circle(at, gx, gy, 1.8), Glow(CRYSTAL, 0.6));
        }
    }
}

void DrawTank(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    Shadow(c, at, Box(at, 0, 0, 9, 11, 2), 1.2);
    const double roll = Moving(frame) ? frame * 1.5 : 0;
    c.Paint(Box(at, -7, 0, 2.6, 11, 1.6), Treads(at, roll));
    c.Paint(Box(at, 7, 0, 2.6, 11, 1.6), Treads(at, roll));
    Material hull = Solid(Colour{112, 120, 104});
    hull.bevel = 2.5;
    c.Paint(Box(at, 0, 0.5, 5, 10, 2.2), hull);
    // A dark strip in the side's colour across the rear of the hull.
    c.Paint(Box(at, 0, 8, 4.2, 1.1, 0.5), Solid(side.dark));
    // The turret in the side's colour with two missile pods.
    const double kick = frame == 3 ? 1 : 0;
    for (int i = -1; i <= 1; i += 2) {
        c.Paint(Box(at, i * 3.6, -4.5 + kick, 1.6, 3.6, 0.8), Solid(DARK_STEEL));
        c.Paint(Circle(at, i * 3.6, -7.6 + kick, 0.9), Solid(Colour{220, 60, 40}));
    }
    Material turret = Solid(side.main);
    turret.bevel = 2.5;
    c.Paint(Circle(at, 0, 1, 5.2), turret);
    c.Paint(Circle(at, 0, 2.6, 1.7), Solid(side.dark));
    // Both pods flash together, larger on frame 3 (2.6) than on frame 4 (1.6).
    if (Firing(frame))
        for (int i = -1; i <= 1; i += 2) Flash(c, at, i * 3.6, -9 + kick, frame == 3 ? 2.6 : 1.6);
}

void DrawGunship(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    // No shadow: the game draws the shadow of flyers on the terrain.
    Material wing = Solid(STEEL);
    wing.bevel = 1.6;
    c.Paint(Polygon(at, {-13, 3, -3, -3, 3, -3, 13, 3, 13, 5.5, 3, 4.5, -3, 4.5, -13, 5.5}), wing);
    c.Paint(Box(at, -11, 4.2, 2, 1.3, 0.5), Solid(side.main));
    c.Paint(Box(at, 11, 4.2, 2, 1.3, 0.5), Solid(side.main));
    // The engines pulse: odd frames (1 and 3) draw a larger, stronger glow.
    const bool bright = frame % 2 == 1;
    for (int i = -1; i <= 1; i += 2) {
        c.Paint(Circle(at, i * 8, 3.8, 2.8), Solid(DARK_STEEL));
        c.Paint(Circle(at, i * 8, 3.8, bright ? 2.2 : 1.6), Glow(Colour{120, 200, 255}, bright ? 0.9 : 0.6));
    }
    Material body = Solid(side.main);
    body.bevel = 2.4;
    c.Paint(Polygon(at, {-2, 10, -3.5, 4, -3.5, -6, -1.2, -12, 1.2, -12, 3.5, -6, 3.5, 4, 2, 10}), body);
    c.Paint(Polygon(at, {-5, 11, 5, 11, 2, 7, -2, 7}), Solid(side.dark));
    c.Paint(Ellipse(at, 0, -5.5, 1.8, 3.2), Solid(GLASS));
    c.Paint(Capsule(at, 0, -11, 0, -13.5, 0.7), Solid(DARK_STEEL));
    // The nose gun's glow is red rather than FLASH, sized 3 on frame 3 and 2 on frame 4.
    if (Firing(frame)) {
        c.Paint(Circle(at, 0, -13.5, frame == 3 ? 3 : 2), Glow(Colour{255, 60, 40}, 0.8));
        c.Paint(Circle(at, 0, -13.5, 1), Glow(Colour{255, 230, 230}, 0.9));
    }
}

// Buildings.

void DrawCommand(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    const Placement p = Upright(at);
    // Frames 4 and 5 become the site, at stage 0 with its lamp on and stage 1 with it off. Site
    // applies Upright itself, so it receives `at`.
    if (frame >= 4) return Site(c, at, 22, 17, frame - 4, frame == 4);
    // A low concrete plinth 3 high, then the main block 10 high on top of it.
    Block(c, p, 0, 8, 25, 16, 3, CONCRETE, Scale(CONCRETE, 0.8), 2);
    Block(c, p, 0, 5, 18, 11, 10, STEEL, DARK_STEEL, 2);
    // Roof: a band of the side's colour, a glass dome and a turning radar dish.
    c.Paint(Box(p, 0, 0, 16, 2, 0.8), Solid(side.main));
    Material dome = Solid(Mix(side.light, GLASS, 0.4));
    dome.bevel = 5;
    dome.relief = 1.6;
    dome.shine = 0.8;
    c.Paint(Circle(p, -8, -8, 5.5), dome);
    // Dish angle per frame: 0 and π/2 for frames 0 and 1, π/4 and 3π/4 for frames 2 and 3. The
    // dish therefore turns faster while working.
    const double a = (frame % 2) * PI / 2 + (frame >= 2 ? PI / 4 : 0);
    c.Paint(Capsule(p, 9, -5, 9, -9, 0.9), Solid(DARK_STEEL));
    // The dish is a bar through (9, -10) with half extents 5·cos a and 2·sin a, a foreshortened
    // turn. At a = π/2 it shrinks to a short upright bar from y -12 to -8.
    c.Paint(Capsule(p, 9 - 5 * std::cos(a), -10 - 2 * std::sin(a), 9 + 5 * std::cos(a), -10 + 2 * std::sin(a),
                    1.6),
            Solid(STEEL));
    // Windows along the front wall and vents on the roof.
    for (int k = -3; k <= 3; ++k)
        if (k != 0 && k != -1 && k != 1)
            c.Paint(Box(p, k * 4.6, 11.5, 1.5, 2, 0.3),
                    Solid(frame % 2 ? Colour{250, 230, 150} : Colour{200, 190, 130}));
    for (int k = 0; k < 3; ++k) c.Paint(Box(p, -2 + k * 4, -8, 1.2, 2.2, 0.4), Solid(DARK_STEEL));
    // The gate in the front wall, lit while the building works; lamps on the corners.
    const bool work = frame == 2 || frame == 3;
    // The gate is 10 wide at the front. The window loop leaves out k = -1, 0 and 1 for it, so the
    // four windows sit at x = ±9.2 and ±13.8.
    c.Paint(Box(p, 0, 12, 5, 3.5, 0.5), Solid(work ? Colour{230, 200, 120} : Colour{40, 44, 50}));
    // Corner lamps are lit on even frames. The hazard lamp over the gate burns only while working.
    for (int i = -1; i <= 1; i += 2) Lamp(c, p, i * 16, -9, side.light, frame % 2 == 0);
    Lamp(c, p, 0, 8.5, HAZARD, work);
}

void DrawPowerPlant(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    const Placement p = Upright(at);
    // Same site mapping as the command centre, with a smaller footprint.
    if (frame >= 4) return Site(c, at, 16, 13, frame - 4, frame == 4);
    Block(c, p, 0, 6, 17, 12, 3, CONCRETE, Scale(CONCRETE, 0.8), 2);
    // A cooling tower with steam.
    Cylinder(c, p, -8, 8, 6, 12, Colour{190, 186, 176});
    // A dark opening on the tower's top, at the cylinder's roof height (8 - 12 = -4).
    c.Paint(Circle(p, -8, -4, 4.2), Solid(Colour{50, 50, 52}));
    for (int k = 0; k < 3; ++k) {
        // Three puffs 3.5 apart, all raised by 2 on odd frames. Higher puffs are larger and
        // fainter, at alpha 0.35, 0.27 and 0.19.
        const double rise = (frame % 2) * 2 + k * 3.5;
        c.Paint(Circle(p, -8 + (k % 2) * 1.5, -6 - rise, 2.6 + k * 0.8),
                Flat(Colour{235, 238, 240}, 0.35 - k * 0.08));
    }
    // The reactor: a drum with a ring in the side's colour around a core that pulses while it works.
    const double pulse = frame == 2 ? 1.0 : frame == 3 ? 0.7 : frame == 1 ? 0.45 : 0.3;
    // The drum's top lands at y = 10 - 7 = 3, where the ring and core are centred.
    Cylinder(c, p, 7, 10, 7, 7, STEEL);
    Material ring = Solid(side.main);
    ring.bevel = 1.5;
    c.Paint(Circle(p, 7, 3, 5.6), ring);
    c.Paint(Circle(p, 7, 3, 3.6), Solid(Scale(side.dark, 0.7)));
    // With pulse 1.0 the core glows at 0.95 and the white centre at 1.0, and the halo reaches
    // radius 9 at alpha 0.18.
    c.Paint(Circle(p, 7, 3, 2.8), Glow(side.light, 0.45 + 0.5 * pulse));
    c.Paint(Circle(p, 7, 3, 1.3), Glow(Colour{255, 255, 255}, 0.6 + 0.4 * pulse));
    c.Paint(Circle(p, 7, 3, 7 + 2 * pulse), Glow(side.main, 0.18 * pulse));
    // A transformer with its cable.
    Block(c, p, 13, 15, 3, 2.2, 3, DARK_STEEL, Scale(DARK_STEEL, 0.7), 0.5);
    c.Paint(Capsule(p, -3, 4, 1.5, 5, 0.8), Solid(side.dark));
    Lamp(c, p, 13, 11.5, HAZARD, frame % 2 == 0);
}

void DrawFactory(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    const Placement p = Upright(at);
    if (frame >= 4) return Site(c, at, 20, 15, frame - 4, frame == 4);
    Block(c, p, 0, 7, 22, 15, 3, CONCRETE, Scale(CONCRETE, 0.8), 2);
    // The hall: a ribbed roof with the side's stripe.
    Shadow(c, p, Box(p, 0, 5, 18, 11, 1), 3);
    // The dark box spans y -15 to 16 and the roof box -15 to 7. The uncovered front wall is
    // therefore 9 units tall.
    c.Paint(Box(p, 0, 5 - 4.5, 18, 11 + 4.5, 1), Solid(DARK_STEEL));
    Material roof = Solid(STEEL);
    // Ribs every 4 units across the roof: 1 unit of highlight, 2 plain, 1 shaded.
    roof.pattern = [](double x, double y) {
        (void)y;
        const double s = std::fmod(x + 100, 4.0);
        return Scale(STEEL, s < 1 ? 1.15 : s < 3 ? 1.0 : 0.75);
    };
    c.Paint(Box(p, 0, -4, 18, 11, 1), roof);
    c.Paint(Box(p, 0, -4, 18, 2, 0.5), Solid(side.main));
    // The gate: shut, or open with welding light while it works.
    const bool work = frame == 2 || frame == 3;
    Material gate = Solid(Colour{60, 64, 70});
    // While working, the gate shows a hot-to-dark gradient repeating every 3 units down, shifted
    // by the frame so the light moves. Shut, it shows horizontal slats of period 2.
    gate.pattern = [work, frame](double x, double y) {
        (void)x;
        if (work) return Mix(Colour{255, 200, 110}, Colour{120, 70, 30}, std::fmod(y + frame, 3.0) / 3);
        return std::fmod(y + 100, 2.0) < 1 ? Colour{70, 74, 80} : Colour{50, 54, 60};
    };
    c.Paint(Box(p, 0, 12, 7, 3.8, 0.5), gate);
    // The two lamps alternate: the left one is lit on even frames, the right one on odd frames.
    for (int i = -1; i <= 1; i += 2) Lamp(c, p, i * 10, 12, HAZARD, (frame % 2 == 0) == (i < 0));
    // Chimneys and their smoke.
    Cylinder(c, p, 12, -10, 2.6, 6, Colour{120, 110, 100});
    Cylinder(c, p, 6, -11, 2.2, 5, Colour{120, 110, 100});
    // The smoke rises 1.5 higher on frame 3 than on frame 2. Each higher puff is larger and
    // fainter.
    if (work)
        for (int k = 0; k < 3; ++k)
            c.Paint(Circle(p, 12 + k, -18 - k * 3 - (frame - 2) * 1.5, 2.2 + k * 0.7),
                    Flat(Colour{110, 110, 112}, 0.5 - k * 0.12));
}

void DrawTurret(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    const Placement p = Upright(at);
    if (frame >= 4) return Site(c, at, 9, 8, frame - 4, frame == 4);
    // Only the concrete base is upright. The gun below keeps `at`'s facing, so it turns with the
    // direction.
    Block(c, p, 0, 5, 9.5, 7, 4, CONCRETE, Scale(CONCRETE, 0.75), 3);
    // The gun turns with the facing.
    Placement gun = at;
    // The gun pivot sits 2 units up the screen, in scaled pixels, over the base.
    gun.cy = at.cy - 2 * at.scale;
    Shadow(c, gun, Circle(gun, 0, 0, 5), 1);
    const double kick = frame == 3 ? 1 : 0;
    for (int i = -1; i <= 1; i += 2)
        c.Paint(Capsule(gun, i * 1.6, -1 + kick, i * 1.6, -9.5 + kick, 1), Solid(DARK_STEEL));
    Material housing = Solid(side.main);
    housing.bevel = 2.4;
    c.Paint(Circle(gun, 0, 0.5, 5), housing);
    c.Paint(Box(gun, 0, 2.2, 2.5, 1.2, 0.5), Solid(side.dark));
    if (Firing(frame)) Flash(c, gun, 0, -10.5 + kick, frame == 3 ? 3 : 2);
}

void DrawConstructionSite(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    // Six frames of the standalone site: frames 3 and 5 show stage 1 and the rest stage 0. The
    // lamp is lit on even frames.
    Site(c, at, 15, 12, frame == 3 || frame == 5 ? 1 : 0, frame % 2 == 0);
}

// Neutral objects.

void Crystal(Canvas& c, const Placement& p, double x, double y, double w, double h, double shade) {
    // Two-tone facets: the left half of the width (t < 0.5) at 1.15 of the shade, the right half
    // at 0.7.
    Material m = Solid(Scale(CRYSTAL, shade));
    m.bevel = 1;
    m.shine = 0.6;
    m.pattern = [p, x, w, shade](double px, double py) {
        double u, v;
        p.ToModel(px, py, &u, &v);
        const double t = (u - x + w) / (2 * w);
        return Scale(CRYSTAL, shade * (t < 0.5 ? 1.15 : 0.7));
    };
    Shadow(c, p, Ellipse(p, x, y, w + 1, w * 0.6), 1);
    // Six points: the bottom corners at y, the shoulders at y - h, the tip 1.2 w above them, and a
    // point 0.6 w below the base.
    c.Paint(Polygon(p, {x - w, y, x - w, y - h, x, y - h - w * 1.2, x + w, y - h, x + w, y, x, y + w * 0.6}),
            m);
}

void DrawMineral(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    const Placement p = Upright(at);
    Material rock = Solid(Colour{112, 100, 86});
    rock.bevel = 3;
    rock.relief = 0.6;
    rock.outline = 0.4;
    rock.pattern = [](double x, double y) {
        return Scale(Colour{112, 100, 86}, 0.8 + 0.35 * Noise(x * 0.6, y * 0.6, 3, 0));
    };
    // Two rock ellipses form the base that the crystals stand on.
    c.Paint(Ellipse(p, 0, 6, 13, 6), rock);
    c.Paint(Ellipse(p, -6, 4, 5, 3.5), rock);
    // Positions, half widths and heights of the six crystals. They are painted in order, so later
    // ones overlap earlier ones.
    const double xs[] = {-7, 5, -1, 9, -3, 2};
    const double ys[] = {4, 5, 1, 8, 9, 10};
    const double ws[] = {2.6, 2.8, 3.2, 2, 2.2, 2.4};
    const double hs[] = {7, 6, 11, 4, 4, 3};
    // Shade rises from 0.85 to 1.1 along the list.
    for (int k = 0; k < 6; ++k) Crystal(c, p, xs[k], ys[k], ws[k], hs[k], 0.85 + 0.05 * k);
    // A glint that moves from crystal to crystal.
    const int k = frame % 4;
    // The glint sits toward the upper left of the chosen crystal's tip.
    const double gx = xs[k] - ws[k] * 0.4, gy = ys[k] - hs[k] - ws[k] * 0.5;
    c.Paint(Circle(p, gx, gy, 2.4), Glow(Colour{200, 255, 245}, 0.55));
    c.Paint(Capsule(p, gx - 3, gy, gx + 3, gy, 0.35), Glow(Colour{255, 255, 255}, 0.8));
    c.Paint(Capsule(p, gx, gy - 3, gx, gy + 3, 0.35), Glow(Colour{255, 255, 255}, 0.8));
}

void DrawWreck(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)frame;
    (void)side;
    const Colour burnt{62, 56, 50};
    // A scorch mark under the wreck, wider than the hull.
    c.Paint(Ellipse(at, 0, 1, 12, 13), Flat(Colour{20, 16, 12}, 0.45));
    Shadow(c, at, Box(at, 0, 0, 8, 10, 2), 1);
    c.Paint(Box(at, -7, 1, 2.4, 10, 1.5), Solid(Colour{40, 38, 36}));
    c.Paint(Box(at, 7.5, -1, 2.4, 8, 1.5), Solid(Colour{40, 38, 36}));
    Material hull = Solid(burnt);
    hull.pattern = [](double x, double y) {
        return Scale(Colour{62, 56, 50}, 0.6 + 0.6 * Noise(x * 0.7, y * 0.7, 5, 0));
    };
    c.Paint(Box(at, 0, 0.5, 5, 9.5, 2), hull);
    c.Paint(Circle(at, 2, 3, 4.5), Solid(Colour{50, 46, 42}));
    c.Paint(Circle(at, 2, 3, 1.6), Solid(Colour{20, 18, 16}));
    c.Paint(Capsule(at, -3, -4, -5.5, -9, 1.2), Solid(Colour{45, 42, 40}));
}

// Projectiles and effects.

void DrawMissile(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    // The flame flickers between lengths 2.2 and 3.2 and trails toward +y, behind the body painted
    // after it.
    const double flame = frame % 2 ? 3.2 : 2.2;
    c.Paint(Capsule(at, 0, 3, 0, 3 + flame * 1.3, 1.5), Glow(Colour{255, 150, 40}, 0.7));
    c.Paint(Capsule(at, 0, 3, 0, 3 + flame * 0.6, 0.7), Glow(Colour{255, 255, 200}, 0.9));
    c.Paint(Polygon(at, {-2.4, 3.5, 2.4, 3.5, 1, 1, -1, 1}), Solid(DARK_STEEL));
    c.Paint(Capsule(at, 0, -3.5, 0, 2.5, 1.2), Solid(Colour{220, 222, 226}));
    c.Paint(Circle(at, 0, -3.6, 1.1), Solid(Colour{220, 50, 40}));
}

void Bolt(Canvas& c, const Placement& at, int frame, Colour colour) {
    // Three layers: a wide half-bright halo, the coloured core, and a white centre 1 shorter at
    // each end. The length flickers between 4.5 and 5.5.
    const double len = frame % 2 ? 5.5 : 4.5;
    c.Paint(Capsule(at, 0, -len, 0, len, 2.6), Glow(Scale(colour, 0.5), 0.7));
    c.Paint(Capsule(at, 0, -len, 0, len, 1.5), Glow(colour, 0.9));
    c.Paint(Capsule(at, 0, -len + 1, 0, len - 1, 0.6), Glow(Colour{255, 255, 255}, 0.9));
}

void DrawBlueLaser(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    Bolt(c, at, frame, Colour{70, 150, 255});
}

void DrawRedLaser(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    Bolt(c, at, frame, Colour{255, 50, 36});
}

// Light on black: a fire cloud whose rim is broken up by noise, with sparks flying out.
void DrawExplosion(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    // t runs from 0 on frame 0 to 1 on frame 7. The radius grows with its square root, from 4.5 to
    // 16.5 times the scale.
    const double t = frame / 7.0;
    const double radius = (4.5 + 12 * std::sqrt(t)) * at.scale;
    const double heat = 1 - t;
    // Beyond the noisy rim the callback returns without setting out or alpha.
    c.Fill([&](double x, double y, Colour* out, double* alpha) {
        const double dx = x - at.cx, dy = y - at.cy, d = Len(dx, dy);
        const double n = Noise(x * 0.35 + frame * 0.7, y * 0.35, 21, 0);
        const double edge = radius * (0.75 + 0.45 * n);
        if (d > edge) return;
        const double k = d / edge; // 0 centre, 1 rim
        // `hot` is high near the centre early on and falls toward the rim and over time. At frame
        // 7, heat is 0, so only noise keeps any colour near the centre. Above 0.5 it also blends
        // toward near-white.
        const double hot = Clamp01(heat * 1.4 - k * 0.8 + 0.2 * n);
        Colour col = Mix(Colour{150, 30, 10}, Colour{255, 150, 40}, hot * 1.6);
        // The brightness then dims toward the rim and with age. Alpha softens over the outer 30%
        // of the edge and fades by a power of 1.15 - t.
        col = Mix(col, Colour{255, 250, 210}, Clamp01(hot * 2 - 1));
        *out = Scale(col, (0.3 + 0.7 * Clamp01(heat * 1.3)) * (1 - 0.6 * k * k));
        *alpha = Smooth(0, edge * 0.3, edge - d) * std::pow(Clamp01(1.15 - t), 1.1);
    });
    // Hash(k, 0, 5) does not depend on the frame, so each of the seven sparks keeps its heading.
    // Only their distance and size change.
    for (int k = 0; k < 7; ++k) {
        const double a = Hash(k, 0, 5) * 2 * PI, speed = 0.7 + 0.5 * Hash(k, 1, 5);
        const double r = (2 + 15 * t * speed);
        // From frame 6 on (6 / 7 ≈ 0.857 > 0.85) no sparks are drawn.
        if (t > 0.85) break;
        c.Paint(Circle(at, std::cos(a) * r, std::sin(a) * r, 1.0 * (1 - t) + 0.5),
                Glow(Colour{255, 210, 120}, 0.9));
    }
}

void DrawSmoke(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    // t runs from 0 to 1 over the six frames. The radius grows from 3 to 7.5 times the scale.
    const double t = frame / 5.0;
    const double radius = (3 + 4.5 * t) * at.scale;
    c.Fill([&](double x, double y, Colour* out, double* alpha) {
        const double d = Len(x - at.cx, y - at.cy);
        // The noise drifts with the frame, so the puff's outline changes as it grows.
        const double n = Noise(x * 0.5 + frame * 0.4, y * 0.5 - frame * 0.6, 31, 0);
        const double edge = radius * (0.8 + 0.35 * n);
        if (d > edge) return;
        // Lighter toward the upper left, where at.cx - x + at.cy - y is positive. Alpha softens
        // over 45% of the radius and fades from 0.9 to 0.15 over the puff's life.
        const double shade = 110 + 70 * n + 40 * Clamp01((at.cx - x + at.cy - y) / radius);
        *out = Colour{shade, shade, shade * 1.02};
        *alpha = Clamp01((edge - d) / (radius * 0.45)) * (0.9 - 0.75 * t);
    });
}

// Bullet hits: sparks thrown back toward the shooter, then dust.
void Sparks(Canvas& c, const Placement& at, int frame, double size, Colour colour) {
    // t is 0, 0.5 and 1 over the three frames. The coloured flash appears only on frames 0 and 1,
    // shrinking from 1.2 to 0.8 of the size.
    const double t = frame / 2.0;
    if (frame < 2) c.Paint(Circle(at, 0, 0, size * (1.2 - 0.4 * frame)), Glow(colour, 0.9));
    c.Paint(Circle(at, 0, 0, size * 0.5 * (1 - t) + 0.3), Glow(Colour{255, 255, 255}, 0.9));
    for (int k = 0; k < 4; ++k) {
        // Four spark angles spread ±1.1 radians around π/2, that is, around model +y. They fly out
        // from 0.8 to 2.4 times the size.
        const double a = (Hash(k, 2, 9) - 0.5) * 2.2 + PI / 2;
        const double r = size * (0.8 + 1.6 * t);
        c.Paint(Circle(at, std::cos(a) * r, std::sin(a) * r, 0.7), Glow(colour, 0.9 - 0.3 * t));
    }
}

void DrawMachineGun(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    Sparks(c, at, frame, 2, Colour{255, 220, 120});
}

void DrawMachineGun2(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    Sparks(c, at, frame, 2.8, Colour{160, 220, 255});
}

void DrawEmp(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    const Colour blue{110, 170, 255};
    c.Paint(Circle(at, 0, 0, 3.2), Glow(Scale(blue, 0.8), 0.8));
    c.Paint(Circle(at, 0, 0, 1.5), Glow(Colour{255, 255, 255}, 0.9));
    // Arcs: jagged spokes that change every frame.
    for (int k = 0; k < 5; ++k) {
        // Five spokes roughly evenly spaced, each made of three 2.2-long segments. Each segment
        // turns by up to ±0.6 radians, with the hash keyed on the frame. The tip can reach at most
        // 6.6 from the centre.
        double a = (k + Hash(k, frame, 13)) * 2 * PI / 5, x = 0, y = 0;
        for (int s = 0; s < 3; ++s) {
            a += (Hash(k, frame * 7 + s, 17) - 0.5) * 1.2;
            const double nx = x + std::cos(a) * 2.2, ny = y + std::sin(a) * 2.2;
            c.Paint(Capsule(at, x, y, nx, ny, 0.45), Glow(Colour{200, 230, 255}, 0.9));
            x = nx;
            y = ny;
        }
    }
}

void DrawFireball(Canvas& c, const Placement& at, int frame, const SideColours& side) {
    (void)side;
    // The trail is drawn farthest first: k = 3 sits at y 5.9 with radius 1.3, k = 1 at y 1.3 with
    // radius 2.7. Each puff wobbles sideways by up to ±0.75 per frame.
    for (int k = 3; k >= 1; --k) {
        const double wobble = (Hash(k, frame, 23) - 0.5) * 1.5;
        c.Paint(Circle(at, wobble, -1 + k * 2.3, 3.4 - k * 0.7), Glow(Colour{200, 70, 20}, 0.5));
    }
    // The core pulses between radii 3.8 and 4.2 on alternate frames.
    c.Paint(Circle(at, 0, -2, 3.8 + (frame % 2) * 0.4), Glow(Colour{255, 130, 30}, 0.85));
    c.Paint(Circle(at, 0, -2.3, 2.2), Glow(Colour{255, 240, 170}, 0.9));
}

SpriteModel Unit(const char* name, int size,
                 void (*draw)(Canvas&, const Placement&, int, const SideColours&)) {
    // Units are square, have five frames, rotate and are sided. The flag before draw is false,
    // since units are not additive.
    return SpriteModel{name, size, size, 5, UnitLayout(), true, true, false, draw};
}

SpriteModel Building(const char* name, int w, int h, Facings facings,
                     void (*draw)(Canvas&, const Placement&, int, const SideColours&)) {
    // Buildings have six frames, covering idle, working and the two site stages. Only TURNING
    // buildings, such as the turret, rotate.
    return SpriteModel{name, w, h, 6, BuildingLayout(), facings == Facings::TURNING, true, false, draw};
}

SpriteModel Effect(const char* name, int size, int frames, int ticks, Facings facings, Blending blending,
                   void (*draw)(Canvas&, const Placement&, int, const SideColours&)) {
    // Effects are never sided. Their additive flag is set only for Blending::ADD, which pairs with
    // the light-on-black drawings.
    return SpriteModel{name,
                       size,
                       size,
                       frames,
                       EffectLayout(frames, ticks),
                       facings == Facings::TURNING,
                       false,
                       blending == Blending::ADD,
                       draw};
}

std::vector<SpriteModel> MakeModels() {
    std::vector<SpriteModel> m;
    // The fixed types.
    m.push_back(Effect("r0missile", 14, 2, 2, Facings::TURNING, Blending::COVER, DrawMissile));
    // The mineral keeps a 32-wide canvas but only 28 rows.
    SpriteModel mineral = Effect("r0mineral", 32, 4, 6, Facings::SAME, Blending::COVER, DrawMineral);
    mineral.height = 28;
    m.push_back(mineral);
    SpriteModel site = Building("r0mutating", 40, 40, Facings::SAME, DrawConstructionSite);
    // Marked not sided; DrawConstructionSite ignores the side's colours anyway.
    site.sided = false;
    m.push_back(site);
    m.push_back(Effect("r0explosion0", 32, 8, 2, Facings::SAME, Blending::ADD, DrawExplosion));
    m.push_back(Effect("r0smoke1", 16, 6, 4, Facings::SAME, Blending::COVER, DrawSmoke));
    m.push_back(Effect("r0bluelaser", 14, 2, 2, Facings::TURNING, Blending::ADD, DrawBlueLaser));
    m.push_back(Effect("r0redlaser", 14, 2, 2, Facings::TURNING, Blending::ADD, DrawRedLaser));
    m.push_back(Effect("r0machinegun", 10, 3, 2, Facings::TURNING, Blending::ADD, DrawMachineGun));
    m.push_back(Effect("r0machinegun2", 12, 3, 2, Facings::TURNING, Blending::ADD, DrawMachineGun2));
    m.push_back(Effect("r0emp", 16, 4, 2, Facings::SAME, Blending::ADD, DrawEmp));
    m.push_back(Effect("r0fireball", 16, 4, 2, Facings::TURNING, Blending::ADD, DrawFireball));
    // The demo's own types.
    m.push_back(Building("command", 56, 56, Facings::SAME, DrawCommand));
    m.push_back(Building("powerplant", 40, 40, Facings::SAME, DrawPowerPlant));
    m.push_back(Building("factory", 48, 48, Facings::SAME, DrawFactory));
    m.push_back(Building("turret", 24, 26, Facings::TURNING, DrawTurret));
    m.push_back(Unit("harvester", 30, DrawHarvester));
    m.push_back(Unit("builder", 22, DrawBuilder));
    m.push_back(Unit("trooper", 20, DrawTrooper));
    m.push_back(Unit("tank", 30, DrawTank));
    m.push_back(Unit("gunship", 30, DrawGunship));
    // A single frame, drawn in every facing.
    SpriteModel wreck = Effect("wreck", 28, 1, 1, Facings::TURNING, Blending::COVER, DrawWreck);
    m.push_back(wreck);
    return m;
}

} // namespace

SideColours PlayerColours() {
    // Each triple runs from a mid tone to a lighter and a darker one.
    return SideColours{Colour{56, 128, 236}, Colour{150, 200, 255}, Colour{24, 54, 128}};
}

SideColours EnemyColours() {
    return SideColours{Colour{214, 52, 40}, Colour{255, 160, 130}, Colour{110, 20, 16}};
}

SideColours NeutralColours() {
    return SideColours{Colour{150, 150, 150}, Colour{210, 210, 210}, Colour{80, 80, 80}};
}

const std::vector<SpriteModel>& SpriteModels() {
    // Built once, on the first call; C++ guarantees the initialisation runs once even under
    // concurrent calls. References and pointers into it stay valid for the rest of the program.
    static const std::vector<SpriteModel> models = MakeModels();
    return models;
}

const SpriteModel* FindSpriteModel(const std::string& name) {
    // A linear search that returns the first model with the name, or nullptr when none matches.
    for (const SpriteModel& m : SpriteModels())
        if (m.name == name) return &m;
    return nullptr;
}

std::vector<Raster> RenderSprite(const SpriteModel& model, const SideColours& side) {
    // 1. One drawing per frame for models that do not turn, else one per facing and frame.
    std::vector<Raster> upright;
    // Models that do not rotate are drawn once per frame, at direction index 4 and scale 1.
    if (!model.rotates)
        for (int f = 0; f < model.frames; ++f) {
            Canvas c(model.width, model.height);
            model.draw(c, Facing(model.width / 2.0, model.height / 2.0, 4, 1), f, side);
            upright.push_back(c.Resolve());
        }
    // 2. Direction-major.
    std::vector<Raster> frames;
    // Output is direction-major: frame f of direction d is at index d * frames + f. Direction 2,
    // frame 3 of a five-frame model is index 13.
    for (int d = 0; d < PICTURE_DIRECTIONS; ++d)
        for (int f = 0; f < model.frames; ++f) {
            if (!model.rotates) {
                // Upright models reuse their single drawing in every direction.
                frames.push_back(upright[f]);
                continue;
            }
            Canvas c(model.width, model.height);
            model.draw(c, Facing(model.width / 2.0, model.height / 2.0, d, 1), f, side);
            frames.push_back(c.Resolve());
        }
    // An assert, so the size is checked only in builds without NDEBUG.
    assert(static_cast<int>(frames.size()) == PICTURE_DIRECTIONS * model.frames);
    return frames;
}
