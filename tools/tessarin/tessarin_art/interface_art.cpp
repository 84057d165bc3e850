// The panel's pictures are laid out where the game draws and hit-tests them: the background paints every
// button in its resting form at the spot where the game later draws that button's active picture, and both
// come from one drawing function, so the pressed form always lands exactly on the resting one. The game
// draws the panel's texts itself (lime for names, sky blue for values) onto the dark glass areas left here.
// Fog tiles clear toward the sides whose neighbours are seen and meet their full neighbours at full fog, so
// tiles join without seams.
#include "tools/tessarin/tessarin_art/interface_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/bitmap_font.h"
#include "tools/tessarin/tessarin_art/sprites.h"

namespace {

const Colour PANEL{46, 54, 66};
const Colour PANEL_LIGHT{92, 106, 124};
const Colour GLASS_DARK{10, 16, 26};
const Colour ACCENT{60, 170, 220};
const Colour ACTIVE{120, 230, 120};
const Colour LABEL{200, 214, 226};
const Colour DANGER{200, 44, 36};

PictureOptions Plain() {
    return PictureOptions{};
}

PictureOptions WithAlpha() {
    PictureOptions o;
    o.alpha = true;
    return o;
}

// A shape on the canvas without any turning.
Placement Screen() {
    return Facing(0, 0, 4, 1);
}

Shape Rect(double x, double y, double w, double h, double round) {
    return Box(Screen(), x + w / 2, y + h / 2, w / 2, h / 2, round);
}

// A raised plate, or a recessed well (light at the lower right rim).
void Plate(Canvas& c, double x, double y, double w, double h, Colour colour, double round) {
    Material m = Solid(colour);
    m.bevel = 2;
    m.shine = 0.15;
    c.Paint(Rect(x, y, w, h, round), m);
}

void Well(Canvas& c, double x, double y, double w, double h, Colour colour, double round) {
    Material m = Solid(colour);
    m.bevel = 1.6;
    m.relief = -1.2;
    m.outline = 0;
    m.shine = 0;
    c.Paint(Rect(x, y, w, h, round), m);
}

void CentredText(Canvas& c, const char* text, double cx, double y, int size, Colour colour, TextFace face) {
    const double w = Canvas::TextWidth(text, size, face);
    c.Text(text, std::floor(cx - w / 2), y, size, colour, face, TextShadow::CAST);
}

// A word set tight in the system face, each glyph on its own columns and one blank after, without the drop
// shadow: the panel's briefing button is 31 pixels wide, one short of "brief" in full cells and its shadow.
bool GlyphColumns(char ch, int* first, int* last) {
    const FaceMetrics m = MetricsOf(FACE_SYSTEM);
    *first = m.advance;
    *last = -1;
    for (int col = 0; col < m.advance; ++col)
        for (int row = 0; row < m.line_height; ++row)
            if (GlyphPixel(FACE_SYSTEM, static_cast<wchar_t>(ch), col, row)) {
                *first = std::min(*first, col);
                *last = std::max(*last, col);
            }
    return *last >= *first;
}

void TightLabel(Canvas& c, const char* text, double cx, double y, Colour colour) {
    int width = -1, first, last;
    for (const char* ch = text; *ch; ++ch) width += GlyphColumns(*ch, &first, &last) ? last - first + 2 : 3;
    double x = std::floor(cx - width / 2.0);
    for (const char* ch = text; *ch; ++ch) {
        if (!GlyphColumns(*ch, &first, &last)) {
            x += 3;
            continue;
        }
        const char one[2] = {*ch, 0};
        c.Text(one, x - first, y, 1, colour, TextFace::SYSTEM, TextShadow::NONE);
        x += last - first + 2;
    }
}

// A button drawn resting or pressed.
enum class ButtonLook { RESTING, ACTIVE };

// A panel or menu button, resting or pressed (lit, sunk by a pixel).
void Button(Canvas& c, double x, double y, double w, double h, const char* label, ButtonLook look,
            TextFace text_face) {
    const bool active = look == ButtonLook::ACTIVE, narrow = text_face == TextFace::NARROW;
    c.Paint(Rect(x, y, w, h, 2), Flat(Colour{8, 10, 14}, 1));
    const Colour face = active ? Mix(PANEL, ACTIVE, 0.45) : PANEL_LIGHT;
    Material m = Solid(face);
    m.bevel = std::min(2.5, h / 4);
    m.relief = active ? -1.0 : 1.3;
    m.outline = 0;
    m.pattern = [y, h, face](double px, double py) {
        (void)px;
        return Scale(face, 1.12 - 0.3 * Clamp01((py - y) / h));
    };
    c.Paint(Rect(x + 0.5, y + 0.5, w - 1, h - 1, 1.5), m);
    if (!label[0]) return;
    const FaceMetrics fm = MetricsOf(narrow ? FACE_NARROW : FACE_SYSTEM);
    // The system face's glyphs fill rows 2-8 of its cell, the narrow face's rows 1-5.
    const double glyph_top = narrow ? 1 : 2, glyph_h = narrow ? 5 : 7;
    (void)fm;
    const double ty = std::floor(y + (h - glyph_h) / 2 - glyph_top + (active ? 1 : 0));
    const Colour ink = active ? Colour{255, 255, 255} : LABEL;
    if (Canvas::TextWidth(label, 1, text_face) + 1 > w - 6) {
        TightLabel(c, label, x + w / 2 + (active ? 0.5 : 0), ty, ink);
        return;
    }
    CentredText(c, label, x + w / 2 + (active ? 0.5 : 0), ty, 1, ink, text_face);
}

Raster ButtonPicture(int w, int h, const char* label, ButtonLook look, TextFace text_face) {
    Canvas c(w, h);
    Button(c, 0, 0, w, h, label, look, text_face);
    return c.Resolve();
}

// Icons.

void IconTile(Canvas& c, Colour tint) {
    Material m = Solid(Mix(Colour{30, 40, 56}, tint, 0.25));
    m.bevel = 2.2;
    m.pattern = [tint](double x, double y) {
        return Mix(Mix(Colour{92, 108, 130}, tint, 0.2), Colour{34, 40, 54}, (x + y) / 40);
    };
    c.Paint(Rect(0, 0, ICON_SIZE, ICON_SIZE, 1.5), m);
}

Raster ModelIcon(const std::string& name, double scale, double dy, int frame) {
    const SpriteModel* model = FindSpriteModel(name);
    Canvas c(ICON_SIZE, ICON_SIZE);
    IconTile(c, Colour{60, 110, 200});
    const int direction = model->rotates && model->sided ? 3 : 4;
    model->draw(c, Facing(ICON_SIZE / 2.0, ICON_SIZE / 2.0 + dy, direction, scale), frame, PlayerColours());
    return c.Resolve();
}

// A green arrow pointing up in the icon's upper right corner, the sign of an upgrade.
void UpArrow(Canvas& c) {
    Material m = Solid(Colour{80, 220, 80});
    m.bevel = 1;
    c.Paint(Polygon(Screen(), {15, 1.5, 19, 6, 16.5, 6, 16.5, 9.5, 13.5, 9.5, 13.5, 6, 11, 6}), m);
}

Raster UpgradeIcon(int kind) {
    Canvas c(ICON_SIZE, ICON_SIZE);
    IconTile(c, Colour{60, 180, 90});
    if (kind == 0) {
        // Health: a red cross on a white shield.
        Material shield = Solid(Colour{230, 232, 236});
        shield.bevel = 2;
        c.Paint(Polygon(Screen(), {3, 4, 13, 4, 13, 11, 8, 17, 3, 11}), shield);
        c.Paint(Rect(7, 5.5, 2, 8, 0.3), Solid(Colour{220, 40, 40}));
        c.Paint(Rect(4.5, 8, 7, 2, 0.3), Solid(Colour{220, 40, 40}));
    } else {
        const SpriteModel* model = FindSpriteModel(kind == 1 ? "gunship" : "tank");
        model->draw(c, Facing(8.5, 11, 3, kind == 1 ? 0.52 : 0.6), 0, PlayerColours());
    }
    UpArrow(c);
    return c.Resolve();
}

PictureSource Single(const std::string& path, Raster r, PictureOptions o) {
    PictureSource p;
    p.path = path;
    p.frames.push_back(std::move(r));
    p.options = o;
    return p;
}

// The panel.

struct ButtonSpot {
    int x, y, w, h;
    const char* label;
};

// Group buttons 1-5 and the group-assign button, at their screen positions.
const ButtonSpot GROUP_BUTTONS[] = {{3, 223, 18, 11, "1"},
                                    {21, 223, 17, 11, "2"},
                                    {39, 223, 17, 11, "3"},
                                    {57, 223, 17, 11, "4"},
                                    {75, 223, 17, 11, "5"}};
const ButtonSpot ASSIGN_BUTTON = {95, 223, 12, 21, "+"};
const ButtonSpot MENU_BUTTON = {0, 307, 36, 13, "menu"};
const ButtonSpot BRIEF_BUTTON = {37, 307, 31, 13, "brief"};

void DrawAssign(Canvas& c, double x, double y, ButtonLook look) {
    Button(c, x, y, ASSIGN_BUTTON.w, ASSIGN_BUTTON.h, "", look, TextFace::NARROW);
    const bool active = look == ButtonLook::ACTIVE;
    // A plus over a small bar: "put into the group".
    const Colour ink = active ? Colour{255, 255, 255} : LABEL;
    c.Paint(Rect(x + 5, y + 4 + (active ? 1 : 0), 2, 8, 0.3), Flat(ink, 1));
    c.Paint(Rect(x + 2, y + 7 + (active ? 1 : 0), 8, 2, 0.3), Flat(ink, 1));
    c.Paint(Rect(x + 2, y + 15 + (active ? 1 : 0), 8, 2, 0.3), Flat(Mix(ink, ACCENT, 0.5), 1));
}

Raster PanelBackground() {
    Canvas c(240, 100);
    // 1. Brushed dark metal.
    c.Fill([](double x, double y, Colour* out, double* a) {
        const double n = Noise(x * 0.08, y * 1.5, 41, 0);
        *out = Scale(PANEL, 0.85 + 0.25 * n - 0.15 * (y / 100));
        *a = 1;
    });
    c.Paint(Rect(0, 0, 240, 2, 0), Flat(PANEL_LIGHT, 1));
    c.Paint(Rect(0, 2, 240, 1, 0), Flat(Colour{20, 24, 30}, 1));
    // 2. The name strip at the top right and the information glass.
    Well(c, 110, 4, 128, 13, GLASS_DARK, 2);
    Well(c, 70, 19, 169, 80, GLASS_DARK, 3);
    c.Fill([](double x, double y, Colour* out, double* a) {
        if (x < 73 || x > 236 || y < 22 || y > 96) return;
        *out = ACCENT;
        *a = (std::fmod(y, 4.0) < 0.5 ? 0.07 : 0) + (std::fmod(x - 73, 20.0) < 0.4 ? 0.05 : 0);
    });
    // 3. The minimap's frame (the map covers the inside) and the power strip beside the buttons.
    Well(c, 0, 17, 67, 68, Colour{6, 8, 12}, 1);
    c.Paint(Rect(64, 17, 1, 67, 0), Flat(ACCENT, 0.5));
    c.Paint(Rect(0, 82, 65, 1, 0), Flat(ACCENT, 0.5));
    // 4. The buttons in their resting forms.
    for (const ButtonSpot& b : GROUP_BUTTONS)
        Button(c, b.x, b.y - 220, b.w, b.h, b.label, ButtonLook::RESTING, TextFace::SYSTEM);
    DrawAssign(c, ASSIGN_BUTTON.x, ASSIGN_BUTTON.y - 220, ButtonLook::RESTING);
    Button(c, MENU_BUTTON.x, MENU_BUTTON.y - 220, MENU_BUTTON.w, MENU_BUTTON.h, MENU_BUTTON.label,
           ButtonLook::RESTING, TextFace::SYSTEM);
    Button(c, BRIEF_BUTTON.x, BRIEF_BUTTON.y - 220, BRIEF_BUTTON.w, BRIEF_BUTTON.h, BRIEF_BUTTON.label,
           ButtonLook::RESTING, TextFace::SYSTEM);
    return c.Resolve();
}

// The production panel: build-list wells at the left, the six queue slots at the right.
Raster ProductionPanel() {
    Canvas c(162, 56);
    Plate(c, 0, 0, 162, 56, Mix(PANEL, GLASS_DARK, 0.4), 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 4; ++col)
            Well(c, 6 + 20 * col - 0.5, 5 + 20 * r - 0.5, 21, 21, GLASS_DARK, 1);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            Well(c, 99 + 21 * col - 0.5, 10 + 23 * r - 0.5, 21, 21, Colour{20, 30, 44}, 1);
    c.Paint(Rect(92, 4, 1, 48, 0), Flat(ACCENT, 0.4));
    c.Text("queue", 99, 2, 1, ACCENT, TextFace::NARROW, TextShadow::NONE);
    return c.Resolve();
}

Raster InfoBox() {
    Canvas c(118, 80);
    Material m = Solid(Mix(PANEL, GLASS_DARK, 0.5));
    m.bevel = 2.5;
    c.Paint(Rect(0, 0, 118, 80, 4), m);
    c.Paint(Rect(3, 3, 112, 74, 3), Flat(Colour{8, 12, 20}, 0.85));
    Well(c, 6, 7, 22, 22, GLASS_DARK, 1);
    c.Paint(Rect(6, 30, 106, 1, 0), Flat(ACCENT, 0.6));
    return c.Resolve();
}

// The two read-outs at the top of the screen.
enum class ReadOutKind { TESSARIN, POWER };

Raster ReadOut(int w, ReadOutKind kind) {
    const bool power = kind == ReadOutKind::POWER;
    Canvas c(w, 13);
    c.Paint(Rect(0, 0, w, 13, 4), Flat(Colour{6, 10, 18}, 0.62));
    c.Paint(Rect(0.5, 0.5, w - 1, 1, 0.5), Flat(ACCENT, 0.3));
    if (power) {
        Material bolt = Solid(Colour{255, 220, 60});
        bolt.bevel = 1;
        bolt.outline = 0.5;
        c.Paint(Polygon(Screen(), {5.5, 1, 1.5, 7, 4.5, 7, 3, 12, 8.5, 5, 5.5, 5, 7.5, 1}), bolt);
    } else {
        Material gem = Solid(Colour{70, 230, 200});
        gem.bevel = 1.2;
        gem.shine = 0.7;
        c.Paint(Polygon(Screen(), {10, 1, 15.5, 5, 10, 12, 4.5, 5}), gem);
        c.Paint(Polygon(Screen(), {17, 4, 20, 6.5, 17, 11, 14.5, 7}), gem);
    }
    return c.Resolve();
}

Raster RallyCross() {
    Canvas c(31, 31);
    const Placement s = Screen();
    c.Paint(Subtract(Circle(s, 15.5, 15.5, 9), Circle(s, 15.5, 15.5, 7)), Glow(Colour{60, 230, 90}, 0.8));
    for (int k = 0; k < 4; ++k) {
        const double a = k * PI / 2;
        const double x0 = 15.5 + std::cos(a) * 4, y0 = 15.5 + std::sin(a) * 4;
        const double x1 = 15.5 + std::cos(a) * 13, y1 = 15.5 + std::sin(a) * 13;
        c.Paint(Capsule(s, x0, y0, x1, y1, 1.6), Flat(Colour{0, 0, 0}, 0.5));
        c.Paint(Capsule(s, x0, y0, x1, y1, 0.8), Flat(Colour{140, 255, 150}, 1));
    }
    c.Paint(Circle(s, 15.5, 15.5, 1.5), Flat(Colour{255, 255, 255}, 1));
    return c.Resolve();
}

// The self-destruct icon lies on the screen's last nine rows: a dark rim all round, the red face and its
// white cross inside, so the whole icon shows above the bottom edge.
Raster SelfDestruct() {
    Canvas c(18, 9);
    c.Paint(Rect(0, 0, 18, 9, 1.5), Flat(Colour{8, 10, 14}, 1));
    c.Paint(Rect(1, 1, 16, 7, 1), Flat(DANGER, 1));
    c.Paint(Rect(2, 1, 14, 1, 0), Flat(Mix(DANGER, Colour{255, 255, 255}, 0.35), 1));
    c.Paint(Rect(2, 7, 14, 1, 0), Flat(Scale(DANGER, 0.65), 1));
    const Placement s = Screen();
    c.Paint(Capsule(s, 7, 2.5, 11, 6.5, 0.7), Flat(Colour{255, 255, 255}, 1));
    c.Paint(Capsule(s, 11, 2.5, 7, 6.5, 0.7), Flat(Colour{255, 255, 255}, 1));
    return c.Resolve();
}

Raster CancelButton() {
    Canvas c(48, 14);
    c.Paint(Rect(0, 0, 48, 14, 2), Flat(Colour{8, 10, 14}, 1));
    Material m = Solid(DANGER);
    m.bevel = 2;
    c.Paint(Rect(0.5, 0.5, 47, 13, 2), m);
    CentredText(c, "cancel", 24, 1, 1, Colour{255, 240, 230}, TextFace::SYSTEM);
    return c.Resolve();
}

// The way a page arrow points.
enum class ArrowWay { PREVIOUS, NEXT };

Raster Arrow(ArrowWay way, ButtonLook look) {
    const bool next = way == ArrowWay::NEXT, active = look == ButtonLook::ACTIVE;
    Canvas c(14, 13);
    Button(c, 0, 0, 14, 13, "", look, TextFace::NARROW);
    const double d = active ? 1 : 0;
    const std::vector<double> right = {4.5, 3 + d, 10, 6.5 + d, 4.5, 10 + d};
    const std::vector<double> left = {9.5, 3 + d, 4, 6.5 + d, 9.5, 10 + d};
    c.Paint(Polygon(Screen(), next ? right : left), Flat(active ? Colour{255, 255, 255} : LABEL, 1));
    return c.Resolve();
}

// The minimap's cover without radar: drifting static with a note.
std::vector<Raster> Unpowered() {
    std::vector<Raster> frames;
    for (int f = 0; f < 4; ++f) {
        Canvas c(64, 64, 1);
        c.Fill([f](double x, double y, Colour* out, double* a) {
            const double n = Hash(static_cast<int>(x), static_cast<int>(y) + 64 * f, 51);
            const double band = 0.5 + 0.5 * std::sin((y + f * 5) * 0.35);
            const double v = 20 + 40 * n * (0.6 + 0.4 * band);
            *out = Colour{v * 0.8, v, v * 0.9};
            *a = 1;
        });
        c.Paint(Rect(8, 26, 48, 11, 1), Flat(Colour{0, 0, 0}, 0.7));
        CentredText(c, "no radar", 32, 28, 1, Colour{230, 80, 60}, TextFace::NARROW);
        frames.push_back(c.Resolve());
    }
    return frames;
}

// Menus.

constexpr int MENU_BUTTON_W = 104, MENU_BUTTON_H = 20;

// A check box's two states.
enum class CheckMark { CLEAR, CHECKED };

Raster CheckBox(CheckMark mark) {
    const bool checked = mark == CheckMark::CHECKED;
    Canvas c(11, 11);
    Well(c, 0, 0, 11, 11, GLASS_DARK, 1.5);
    c.Paint(Rect(0, 0, 11, 11, 1.5), Flat(PANEL_LIGHT, 0.35));
    c.Paint(Rect(1.5, 1.5, 8, 8, 1), Flat(GLASS_DARK, 1));
    if (checked) {
        const Placement s = Screen();
        c.Paint(Capsule(s, 2.8, 5.5, 4.8, 8, 1), Flat(ACTIVE, 1));
        c.Paint(Capsule(s, 4.8, 8, 8.6, 2.6, 1), Flat(ACTIVE, 1));
    }
    return c.Resolve();
}

Raster SaveSlot() {
    Canvas c(54, 50);
    Material m = Solid(PANEL_LIGHT);
    m.bevel = 2;
    c.Paint(Rect(0, 0, 54, 50, 3), m);
    Well(c, 2, 2, 50, 46, GLASS_DARK, 1);
    return c.Resolve();
}

Raster Dialog() {
    Canvas c(150, 100);
    Material m = Solid(PANEL);
    m.bevel = 3;
    m.pattern = [](double x, double y) { return Scale(PANEL, 1.1 - 0.003 * (x + y)); };
    c.Paint(Rect(0, 0, 150, 100, 5), m);
    Well(c, 7, 8, 136, 56, GLASS_DARK, 2);
    c.Paint(Rect(7, 3, 136, 2, 1), Flat(ACCENT, 0.7));
    return c.Resolve();
}

// Scenery shared by the backdrops: a starry sky, a ringed planet, ridges and glowing crystals.
Colour Sky(double x, double y, double height) {
    const double t = y / height;
    Colour c = Mix(Colour{6, 8, 26}, Colour{40, 22, 70}, t * 1.3);
    c = Mix(c, Colour{190, 90, 70}, Smooth(0.55, 0.95, t) * 0.8);
    const double star = Hash(static_cast<int>(x), static_cast<int>(y), 61);
    if (star > 0.992) c = Mix(c, Colour{255, 255, 240}, (star - 0.992) * 125 * (1 - t));
    return c;
}

void Planet(Canvas& c, double cx, double cy, double r) {
    c.Fill([=](double x, double y, Colour* out, double* a) {
        const double dx = (x - cx) / r, dy = (y - cy) / r, d = dx * dx + dy * dy;
        // The ring behind and in front of the ball.
        const double ry = (dy - dx * 0.25) / 0.28, rr = std::sqrt(dx * dx + ry * ry);
        const bool ring = rr > 1.35 && rr < 1.85;
        const bool front = ry > 0;
        if (d < 1 && !(ring && front)) {
            const double z = std::sqrt(1 - d);
            const double light = Clamp01(-dx * 0.6 - dy * 0.5 + z * 0.6);
            const double bands = 0.5 + 0.5 * std::sin(dy * 9 + Noise(x * 0.08, y * 0.3, 71, 0) * 3);
            Colour col = Mix(Colour{150, 110, 80}, Colour{220, 190, 140}, bands);
            *out = Scale(col, 0.12 + 0.95 * light);
            *a = 1;
            return;
        }
        if (ring) {
            const double shade = 0.5 + 0.5 * std::sin(rr * 30);
            *out = Scale(Colour{200, 180, 150}, 0.5 + 0.4 * shade);
            *a = 0.55 + 0.3 * shade;
        }
    });
}

// Layers of ridges toward the bottom, the nearest darkest.
void Ridges(Canvas& c, double horizon, int width, int height) {
    for (int layer = 0; layer < 3; ++layer) {
        const double base = horizon + layer * (height - horizon) * 0.22;
        const Colour col = Mix(Colour{70, 50, 80}, Colour{14, 12, 20}, layer / 2.0);
        c.Fill([=](double x, double y, Colour* out, double* a) {
            const double ridge = base - 18 * Noise(x * 0.025 + layer * 5, layer, 81, 0) -
                                 6 * Noise(x * 0.09, layer + 9, 83, 0);
            if (y < ridge) return;
            *out = Scale(col, 1 - 0.3 * Clamp01((y - ridge) / 60));
            *a = 1;
        });
    }
    (void)width;
}

// A soft round glow that fades to nothing at its radius.
void SoftGlow(Canvas& c, double x, double y, double radius, Colour colour, double strength) {
    Shape s = Circle(Screen(), x, y, radius);
    Material m = Glow(colour, 1);
    m.pattern = [=](double px, double py) {
        const double t = 1 - Clamp01(Len(px - x, py - y) / radius);
        return Scale(colour, strength * t * t);
    };
    c.Paint(s, m);
}

void CrystalGlow(Canvas& c, double x, double y, double size) {
    const Placement s = Screen();
    SoftGlow(c, x, y - size, size * 3, Colour{60, 200, 170}, 0.6);
    for (int k = -1; k <= 1; ++k) {
        const double w = size * (0.5 - 0.1 * std::abs(k)), h = size * (1.6 - 0.5 * std::abs(k));
        const double cx = x + k * size * 0.7;
        Material m = Solid(Colour{80, 235, 205});
        m.bevel = 1.5;
        m.shine = 0.7;
        c.Paint(Polygon(s, {cx - w, y, cx - w, y - h, cx, y - h - w * 1.3, cx + w, y - h, cx + w, y}), m);
    }
}

// Big bevelled letters: the distance to the nearest lit pixel square of the system face, scaled.
void Logo(Canvas& c, const char* text, double x, double y, double px, Colour face) {
    const int n = static_cast<int>(std::strlen(text));
    Shape s;
    s.left = x - 2;
    s.top = y - 2;
    s.right = x + n * 6 * px + 2;
    s.bottom = y + 12 * px + 2;
    s.distance = [=](double sx, double sy) {
        // Outside: the distance to the nearest lit pixel; inside: minus the distance to the nearest unlit
        // one, so the bevel runs along the letters' outlines and not along the pixels' seams.
        const double gx = (sx - x) / px, gy = (sy - y) / px;
        const int cx = static_cast<int>(std::floor(gx)), cy = static_cast<int>(std::floor(gy));
        auto lit = [&](int i, int j) {
            return i >= 0 && j >= 0 && i < n * 6 &&
                   GlyphPixel(FACE_SYSTEM, static_cast<wchar_t>(text[i / 6]), i % 6, j);
        };
        const bool inside = lit(cx, cy);
        double best = 3;
        for (int j = cy - 3; j <= cy + 3; ++j)
            for (int i = cx - 3; i <= cx + 3; ++i) {
                if (lit(i, j) == inside) continue;
                const double qx = std::fabs(gx - i - 0.5) - 0.5, qy = std::fabs(gy - j - 0.5) - 0.5;
                best = std::min(best, Len(std::max(qx, 0.0), std::max(qy, 0.0)));
            }
        return (inside ? -best : best) * px - 0.3 * px;
    };
    c.Paint(Offset(Grow(s, px * 0.3), px * 0.5, px * 0.7), Flat(Colour{0, 0, 0}, 0.6));
    c.Paint(Grow(s, px * 0.45), Glow(Scale(ACCENT, 0.6), 0.5));
    Material m = Solid(face);
    m.bevel = px * 0.55;
    m.shine = 0.9;
    m.outline = 0.9;
    m.pattern = [=](double sx, double sy) {
        (void)sx;
        return Mix(Colour{250, 252, 255}, face, (sy - y - 2 * px) / (7 * px));
    };
    c.Paint(s, m);
}

Raster MainBackdrop() {
    Canvas c(240, 320, 2);
    c.Fill([](double x, double y, Colour* out, double* a) {
        *out = Sky(x, y, 320);
        *a = 1;
    });
    Planet(c, 62, 118, 34);
    Ridges(c, 250, 240, 320);
    for (int k = 0; k < 5; ++k)
        CrystalGlow(c, 20 + k * 47 + 9 * Hash(k, 1, 91), 292 + 14 * Hash(k, 2, 91), 5 + 3 * Hash(k, 3, 91));
    Logo(c, "TESSARIN", 23, 14, 4, Colour{120, 200, 240});
    CentredText(c, "the crystal war", 120, 66, 1, Colour{190, 210, 230}, TextFace::SYSTEM);
    // The column where the title menu's pages stand: the buttons from y 114, the options' rows and the save
    // slots down to their OK button at 168 below the page's top (114, and 100 for the slots).
    c.Paint(Rect(114, 96, 116, 212, 4), Flat(Colour{4, 6, 16}, 0.65));
    c.Paint(Rect(114, 96, 116, 1, 0), Flat(ACCENT, 0.6));
    return c.Resolve();
}

Raster BriefingBackdrop() {
    Canvas c(240, 320, 2);
    c.Fill([](double x, double y, Colour* out, double* a) {
        Colour col = Mix(Colour{6, 14, 26}, Colour{2, 4, 10}, y / 320);
        if (std::fmod(x, 12.0) < 0.5 || std::fmod(y, 12.0) < 0.5) col = Add(col, Colour{0, 24, 30});
        *out = col;
        *a = 1;
    });
    // A hologram of the planet in the left column, text space to its right.
    Planet(c, 28, 40, 16);
    c.Paint(Rect(54, 4, 1, 280, 0), Flat(ACCENT, 0.6));
    c.Paint(Rect(58, 26, 176, 1, 0), Flat(ACCENT, 0.4));
    c.Text("mission", 4, 66, 1, ACCENT, TextFace::NARROW, TextShadow::NONE);
    c.Text("briefing", 4, 74, 1, ACCENT, TextFace::NARROW, TextShadow::NONE);
    // The strip that starts the mission (taps at y 290 and below).
    Button(c, 8, 292, 224, 24, "tap here to start", ButtonLook::RESTING, TextFace::SYSTEM);
    return c.Resolve();
}

Raster IngameBackdrop() {
    Canvas c(240, 320, 2);
    c.Paint(Rect(0, 0, 240, 320, 0), Flat(Colour{2, 4, 10}, 0.55));
    Material m = Solid(PANEL);
    m.bevel = 3;
    m.opacity = 0.92;
    c.Paint(Rect(110, 24, 124, 212, 5), m);
    c.Paint(Rect(114, 28, 116, 204, 3), Flat(GLASS_DARK, 0.9));
    Logo(c, "PAUSED", 8, 40, 2, Colour{120, 200, 240});
    return c.Resolve();
}

// The in-game briefing page: the game writes the mission's name at (60, 10) and its briefing from (60, 50),
// wrapping at the right edge, over the picture the script leaves. A dark glass from x 54 to the right edge
// and down to the hint at the bottom keeps them readable over any map; the left strip says what the page is.
Raster IngameBriefingBackdrop() {
    Canvas c(240, 320, 2);
    c.Paint(Rect(0, 0, 240, 320, 0), Flat(Colour{2, 4, 10}, 0.7));
    Material m = Solid(PANEL);
    m.bevel = 3;
    c.Paint(Rect(54, 4, 184, 294, 5), m);
    c.Paint(Rect(57, 7, 178, 288, 3), Flat(GLASS_DARK, 1));
    c.Paint(Rect(60, 26, 172, 1, 0), Flat(ACCENT, 0.4));
    c.Text("mission", 6, 14, 1, ACCENT, TextFace::NARROW, TextShadow::NONE);
    c.Text("briefing", 6, 22, 1, ACCENT, TextFace::NARROW, TextShadow::NONE);
    c.Text("paused", 6, 40, 1, LABEL, TextFace::NARROW, TextShadow::NONE);
    CentredText(c, "tap to go on", 146, 303, 1, LABEL, TextFace::SYSTEM);
    return c.Resolve();
}

// A landscape with the demo's models on it, drawn large.
Raster Scene(int which) {
    Canvas c(240, 200, 2);
    c.Fill([which](double x, double y, Colour* out, double* a) {
        *out = which == 0 ? Sky(x, y * 0.6, 320) : Sky(x, y + 60, 320);
        *a = 1;
    });
    if (which == 0) {
        // The planet seen from orbit, ships closing in.
        Planet(c, 150, 110, 58);
        const SpriteModel* ship = FindSpriteModel("gunship");
        for (int k = 0; k < 3; ++k)
            ship->draw(c, Facing(40 + k * 30, 150 - k * 34, 3, 1.6 - k * 0.3), 1, PlayerColours());
        return c.Resolve();
    }
    Ridges(c, 120, 240, 200);
    c.Fill([](double x, double y, Colour* out, double* a) {
        if (y < 150) return;
        const double n = Noise(x * 0.1, y * 0.2, 95, 0);
        *out = Mix(Colour{80, 66, 56}, Colour{40, 34, 30}, (y - 150) / 50 + 0.3 * n);
        *a = 1;
    });
    if (which == 1) {
        // Crystal fields under an approaching ship.
        for (int k = 0; k < 6; ++k) CrystalGlow(c, 20 + k * 40, 178 + 10 * Hash(k, 5, 97), 7);
        FindSpriteModel("gunship")->draw(c, Facing(130, 70, 1, 2.2), 1, PlayerColours());
    } else {
        // The base: the command centre, a tank and a harvester at work.
        FindSpriteModel("command")->draw(c, Facing(70, 150, 4, 1.5), 0, PlayerColours());
        FindSpriteModel("r0mineral")->draw(c, Facing(200, 175, 4, 1.4), 1, NeutralColours());
        FindSpriteModel("harvester")->draw(c, Facing(165, 170, 2, 1.5), 3, PlayerColours());
        FindSpriteModel("tank")->draw(c, Facing(130, 185, 3, 1.6), 0, PlayerColours());
        FindSpriteModel("turret")->draw(c, Facing(24, 176, 3, 1.4), 0, PlayerColours());
        FindSpriteModel("gunship")->draw(c, Facing(186, 64, 2, 1.8), 1, PlayerColours());
        FindSpriteModel("gunship")->draw(c, Facing(150, 40, 2, 1.3), 2, PlayerColours());
    }
    return c.Resolve();
}

Raster CreditsBackdrop() {
    Canvas c(240, 320, 2);
    c.Fill([](double x, double y, Colour* out, double* a) {
        Colour col = Sky(x, y * 0.5, 320);
        const double n = Noise(x * 0.02, y * 0.02, 99, 0);
        col = Add(col, Scale(Colour{40, 20, 60}, Smooth(0.5, 0.9, n)));
        *out = col;
        *a = 1;
    });
    // The planet peeks in at the right edge, its ring clear of the column the credits scroll up on the left
    // (x 12 to about 140, the script's text).
    Planet(c, 212, 92, 32);
    return c.Resolve();
}

} // namespace

double FogCover(int frame, double x, double y) {
    const double n = 16.0;
    auto side = [n](double v) { return Smooth(0, n, v); };
    auto corner = [n](double dx, double dy) { return Smooth(0, n, Len(dx, dy)); };
    const double north = side(y), south = side(n - y), west = side(x), east = side(n - x);
    const double se = corner(n - x, n - y), sw = corner(x, n - y), ne = corner(n - x, y), nw = corner(x, y);
    auto near = [](double v) { return Smooth(0, 8, v); };
    switch (frame) {
    case 0:
        return 1;
    case 1:
        return north;
    case 2:
        return south;
    case 3:
        return west;
    case 4:
        return east;
    case 5:
        return se;
    case 6:
        return sw;
    case 7:
        return ne;
    case 8:
        return nw;
    case 9:
        return south * east;
    case 10:
        return south * west;
    case 11:
        return north * east;
    case 12:
        return north * west;
    case 13:
        return near(y) * near(n - y) * near(x) * near(n - x);
    case 14:
        return se * nw;
    case 15:
        return ne * sw;
    default:
        return 1;
    }
}

std::vector<PictureSource> IconPictures() {
    std::vector<PictureSource> icons;
    const struct {
        const char* name;
        double scale, dy;
        int frame;
    } models[] = {{"command", 0.4, 0.5, 0}, {"powerplant", 0.52, 1, 0}, {"factory", 0.44, 1, 0},
                  {"turret", 0.8, 0.5, 0},  {"harvester", 0.78, 0, 0},  {"builder", 1.0, 0, 0},
                  {"trooper", 1.35, 0, 0},  {"tank", 0.74, 0, 0},       {"gunship", 0.7, 0, 1}};
    for (const auto& m : models)
        icons.push_back(Single(std::string("main/icons/") + m.name + ".bbp",
                               ModelIcon(m.name, m.scale, m.dy, m.frame), Plain()));
    const char* upgrades[] = {"upgradehealth", "upgradeair", "upgradeground"};
    for (int k = 0; k < 3; ++k)
        icons.push_back(Single(std::string("main/icons/") + upgrades[k] + ".bbp", UpgradeIcon(k), Plain()));
    return icons;
}

std::vector<PictureSource> FogPictures() {
    std::vector<PictureSource> fog;
    for (int kind = 0; kind < 2; ++kind) {
        PictureSource p;
        p.path = kind == 0 ? "main/interface/fow0.bbp" : "main/interface/fow1.bbp";
        p.options = WithAlpha();
        for (int f = 0; f < FOG_TILES; ++f) {
            Canvas c(16, 16, 4);
            c.Fill([kind, f](double x, double y, Colour* out, double* a) {
                const double cover = FogCover(f, x, y);
                if (kind == 0) {
                    *out = Colour{0, 0, 0};
                    *a = cover;
                } else {
                    // The shroud: a bluish dark veil with a faint cloud that repeats every tile.
                    const double cloud = Noise(x / 4, y / 4, 101, 4);
                    *out = Colour{10 + 14 * cloud, 14 + 16 * cloud, 30 + 20 * cloud};
                    *a = cover * 0.55;
                }
            });
            p.frames.push_back(c.Resolve());
        }
        fog.push_back(p);
    }
    return fog;
}

std::vector<PictureSource> PanelPictures() {
    std::vector<PictureSource> p;
    const std::string dir = "main/interface/";
    p.push_back(Single(dir + "background.bbp", PanelBackground(), Plain()));
    p.push_back(Single(dir + "cross.bbp", RallyCross(), WithAlpha()));
    p.push_back(Single(dir + "resource.bbp", ReadOut(60, ReadOutKind::TESSARIN), WithAlpha()));
    p.push_back(Single(dir + "power.bbp", ReadOut(48, ReadOutKind::POWER), WithAlpha()));
    p.push_back(Single(dir + "panel.build.bbp", ProductionPanel(), Plain()));
    p.push_back(Single(dir + "icon.sd.bbp", SelfDestruct(), Plain()));
    p.push_back(Single(dir + "icon.cancel.bbp", CancelButton(), Plain()));
    p.push_back(Single(dir + "infobox.bbp", InfoBox(), WithAlpha()));
    for (int k = 0; k < 5; ++k) {
        const ButtonSpot& b = GROUP_BUTTONS[k];
        p.push_back(Single(dir + "button.group" + std::to_string(k + 1) + ".active.bbp",
                           ButtonPicture(b.w, b.h, b.label, ButtonLook::ACTIVE, TextFace::SYSTEM), Plain()));
    }
    Canvas assign(ASSIGN_BUTTON.w, ASSIGN_BUTTON.h);
    DrawAssign(assign, 0, 0, ButtonLook::ACTIVE);
    p.push_back(Single(dir + "button.groupassign.active.bbp", assign.Resolve(), Plain()));
    p.push_back(Single(
        dir + "button.menu.active.bbp",
        ButtonPicture(MENU_BUTTON.w, MENU_BUTTON.h, MENU_BUTTON.label, ButtonLook::ACTIVE, TextFace::SYSTEM),
        Plain()));
    p.push_back(Single(dir + "button.next.bbp", Arrow(ArrowWay::NEXT, ButtonLook::RESTING), Plain()));
    p.push_back(Single(dir + "button.next.active.bbp", Arrow(ArrowWay::NEXT, ButtonLook::ACTIVE), Plain()));
    p.push_back(Single(dir + "button.previous.bbp", Arrow(ArrowWay::PREVIOUS, ButtonLook::RESTING), Plain()));
    p.push_back(
        Single(dir + "button.previous.active.bbp", Arrow(ArrowWay::PREVIOUS, ButtonLook::ACTIVE), Plain()));
    PictureSource unpowered;
    unpowered.path = dir + "minimap.unpowered.bbp";
    unpowered.frames = Unpowered();
    unpowered.options.ticks_per_frame = 3;
    unpowered.options.loop_last = 3;
    p.push_back(unpowered);
    p.push_back(Single(dir + "checkbox.bbp", CheckBox(CheckMark::CLEAR), Plain()));
    p.push_back(Single(dir + "checkbox.checked.bbp", CheckBox(CheckMark::CHECKED), Plain()));
    return p;
}

std::vector<PictureSource> MenuPictures() {
    std::vector<PictureSource> p;
    const std::string dir = "main/menu/";
    const struct {
        const char* file;
        const char* label;
    } buttons[] = {
        {"resume", "resume"},       {"new", "new game"},    {"load", "load game"}, {"save", "save game"},
        {"options", "options"},     {"credits", "credits"}, {"quit", "quit"},      {"quitmain", "main menu"},
        {"hibernate", "hibernate"}, {"restart", "restart"}, {"ok", "ok"}};
    for (const auto& b : buttons)
        for (int active = 0; active < 2; ++active)
            p.push_back(Single(dir + "button." + b.file + (active ? ".active" : "") + ".bbp",
                               ButtonPicture(MENU_BUTTON_W, MENU_BUTTON_H, b.label,
                                             active != 0 ? ButtonLook::ACTIVE : ButtonLook::RESTING,
                                             TextFace::SYSTEM),
                               Plain()));
    p.push_back(Single(dir + "savegameslot.bbp", SaveSlot(), Plain()));
    p.push_back(Single(dir + "dialog.bbp", Dialog(), Plain()));
    p.push_back(Single(dir + "main.back.bbp", MainBackdrop(), Plain()));
    p.push_back(Single(dir + "briefing.back.bbp", BriefingBackdrop(), Plain()));
    p.push_back(Single(dir + "ingame.back.bbp", IngameBackdrop(), WithAlpha()));
    p.push_back(Single(dir + "ingame.briefing.back.bbp", IngameBriefingBackdrop(), WithAlpha()));
    return p;
}

std::vector<PictureSource> CutscenePictures() {
    std::vector<PictureSource> p;
    Canvas logo(200, 52, 3);
    Logo(logo, "TESSARIN", 4, 0, 4, Colour{120, 200, 240});
    p.push_back(Single("main/cutscene/title/logo.bbp", logo.Resolve(), WithAlpha()));
    for (int k = 0; k < 3; ++k)
        p.push_back(Single("main/cutscene/intro/intro" + std::to_string(k + 1) + ".bbp", Scene(k), Plain()));
    p.push_back(Single("main/cutscene/credits/credits.back.bbp", CreditsBackdrop(), Plain()));
    return p;
}
