// Every picture is a function of the pixel position, sampled 4x4 times a pixel and averaged, so edges are
// smooth and the output is the same on every machine (no randomness: the wood's grain and noise come from
// sines and an integer hash). Light falls from the top left: discs have their highlight there and their
// shadow to the lower right, and the squares sit below the frame's inner edge.
#include "tools/othello/ceravik_art/ceravik_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/bitmap_font.h"
#include "platform/graphics/rgb565.h"
#include "tools/common/asset_input/palette.h"

namespace {

// Side in pixels of the whole frame drawing: a 16-pixel border cell at each end plus eight
// 24-pixel squares, 16 + 8 × 24 + 16 = 224, which is also CellStart(9) + CellSize(9) = 208 + 16.
constexpr int BOARD = 224;
// Samples per axis, so each output pixel is the mean of 4 × 4 = 16 calls of the colour function;
// changing it changes every drawn pixel.
constexpr int SAMPLES = 4;

// Channels are kept on a 0 to 255 scale as doubles and may go out of range while mixing or
// scaling; only Pack clamps them.
struct Colour {
    double r, g, b;
};

// Linear blend with t clamped to [0, 1], so callers can pass raw ratios such as d / 2.7 and get a
// at 0, b at 1 and nothing beyond.
Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour a, double f) {
    return Colour{a.r * f, a.g * f, a.b * f};
}

// Rounds each channel to the nearest integer and clamps it to 0..255 before packing as 0x00RRGGBB;
// for example 255 scaled by 1.06 is 270.3 and packs as 255.
uint32_t Pack(Colour c) {
    auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Averages the colour function over SAMPLES x SAMPLES points of each pixel.
RgbPicture Render(int width, int height, const std::function<Colour(double, double)>& at) {
    RgbPicture p;
    p.width = width;
    p.height = height;
    // Pixels are pushed row by row, top row first, which is the layout Crop and Canvas index as y
    // × width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour sum{0, 0, 0};
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    // The sample points sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each
                    // axis, so the colour function works in pixel units and never samples exactly
                    // on a pixel boundary.
                    const Colour c = at(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES);
                    sum = Colour{sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            p.pixels.push_back(Pack(Scale(sum, 1.0 / (SAMPLES * SAMPLES))));
        }
    return p;
}

// A deterministic integer mix of two coordinates, giving a value from 0 to 1 inclusive (the low 16
// bits over 65535); unsigned arithmetic wraps, so any int pair, negatives included, gives a
// defined result.
double Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Squares and discs.

const Colour GREEN{32, 140, 66};
const Colour GREEN_LIGHT{84, 186, 110};
const Colour GREEN_DARK{14, 74, 32};

// The overlay DrawSquare adds to the green: the _LAST kinds are a disc plus the blue last-move
// dot, and CROSS is a red X on an empty square.
enum SquareKind { PLAIN, BLACK_DISC, WHITE_DISC, BLACK_LAST, WHITE_LAST, CROSS };

// On a 24-pixel square centred at 12 this leaves 2.4 pixels of green; the shadow circle, centred
// about (13.06, 13.34) with radius 10.2, reaches about 23.3 and 23.5, so it stays inside the tile.
constexpr double DISC_RADIUS = 9.6;

// The empty square: a soft gradient with a light top-left edge and a dark bottom-right edge (the grid).
Colour Square(double x, double y, double size) {
    // The one-pixel grid edge. The light test runs first, so the top-right and bottom-left corner
    // pixels come out light.
    if (x < 1 || y < 1) return GREEN_LIGHT;
    if (x >= size - 1 || y >= size - 1) return GREEN_DARK;
    // The t value (x + y) / (2 × size) is 0 at the top left and 1 at the bottom right. On a
    // 24-pixel square the centre (12, 12) gives t = 0.5, which is plain GREEN between +6% and −6%.
    return Mix(Scale(GREEN, 1.06), Scale(GREEN, 0.94), (x + y) / (2 * size));
}

enum class DiscColour { BLACK, WHITE };

// A disc of radius r at (cx, cy) over the colour below it: shadow, shading, rim and highlight.
Colour Disc(Colour below, double x, double y, double cx, double cy, double r, DiscColour colour) {
    const bool black = colour == DiscColour::BLACK;
    // The shadow is measured from a point shifted down and to the right of the disc centre, by
    // about 1.06 and 1.34 pixels at radius 9.6.
    const double shadow = std::hypot(x - cx - r * 0.11, y - cy - r * 0.14);
    // The colour below is darkened to 0.58 up to r − 0.6 from the shadow centre, then rises
    // linearly back to 1.0 at r + 0.4, giving a soft edge about one pixel wide.
    if (shadow < r + 0.6) below = Scale(below, 0.58 + 0.42 * std::clamp(shadow - r + 0.6, 0.0, 1.0));
    const double d = std::hypot(x - cx, y - cy);
    // The disc itself has a hard edge per sample; its smooth outline comes from Render averaging
    // 16 samples.
    if (d > r) return below;
    // Distance from a highlight point up and to the left of the centre, over 1.75 r. The farthest
    // disc point is about 1.54 r away, giving 0.88, so the dark end of the mix is never fully
    // reached.
    const double light = std::hypot(x - (cx - r * 0.36), y - (cy - r * 0.40)) / (r * 1.75);
    Colour c = black ? Mix(Colour{104, 104, 110}, Colour{10, 10, 12}, light)
                     : Mix(Colour{255, 255, 253}, Colour{168, 168, 162}, light);
    const double edge = d / r;
    // Rim darkening beyond 84% of the radius, up to 32% at the edge; for example edge 0.92 gives a
    // factor of 0.84.
    if (edge > 0.84) c = Scale(c, 1.0 - 0.32 * (edge - 0.84) / 0.16);
    if (black) {
        const double spot = std::hypot(x - (cx - r * 0.38), y - (cy - r * 0.42));
        // A Gaussian spot measured in pixels, not scaled by r: 45% toward the spot colour at its
        // centre, falling to about 17% at 1.48 pixels. White discs get only the shading mix.
        c = Mix(c, Colour{220, 220, 226}, 0.45 * std::exp(-spot * spot / 2.2));
    }
    return c;
}

// Projects the point onto segment a–b and clamps t, so points beyond the ends measure to the
// nearer endpoint. This needs a ≠ b, or the denominator is zero.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

RgbPicture DrawSquare(SquareKind kind) {
    // The centre of the 24 × 24 square, used for the disc, the dot and the cross.
    const double c = 12.0;
    return Render(24, 24, [&](double x, double y) {
        Colour col = Square(x, y, 24);
        if (kind == BLACK_DISC || kind == BLACK_LAST)
            col = Disc(col, x, y, c, c, DISC_RADIUS, DiscColour::BLACK);
        if (kind == WHITE_DISC || kind == WHITE_LAST)
            col = Disc(col, x, y, c, c, DISC_RADIUS, DiscColour::WHITE);
        if (kind == BLACK_LAST || kind == WHITE_LAST) {
            const double d = std::hypot(x - c, y - c);
            // The last-move dot is drawn over the disc: bright blue at its centre, deeper blue at
            // radius 2.7.
            if (d < 2.7) col = Mix(Colour{110, 160, 255}, Colour{24, 70, 220}, d / 2.7);
        }
        if (kind == CROSS) {
            // Two diagonals from 8.5 to 15.5 on each axis; points within 0.95 of either one are
            // red, so the strokes are about 1.9 pixels wide.
            const double d = std::min(SegmentDistance(x, y, c - 3.5, c - 3.5, c + 3.5, c + 3.5),
                                      SegmentDistance(x, y, c - 3.5, c + 3.5, c + 3.5, c - 3.5));
            if (d < 0.95) col = Colour{228, 36, 30};
        }
        return col;
    });
}

// The frame.

int CellStart(int i) {
    // Cell 0 is the 16-pixel border at 0, and cell i from 1 to 9 starts at 16 + 24 (i − 1): i = 1
    // gives 16, i = 8 gives 184, and i = 9 gives 208, the far border.
    return i == 0 ? 0 : 16 + 24 * (i - 1);
}
int CellSize(int i) {
    // Only the two border cells, 0 and 9, are 16 wide; cells 1 to 8 are the 24-pixel squares.
    return i == 0 || i == 9 ? 16 : 24;
}

// Each frame pixel belongs to the edge nearest to it, so the corners meet in mitres.
enum Edge { TOP, BOTTOM, LEFT, RIGHT };
Edge EdgeOf(double x, double y) {
    // Distances to the four sides, in the Edge enum's order. min_element returns the first
    // minimum, so on a diagonal TOP beats LEFT and BOTTOM beats RIGHT; for example (5, 5) gives
    // {5, 219, 5, 219} and is TOP.
    const double to[4] = {y, BOARD - y, x, BOARD - x};
    return static_cast<Edge>(std::min_element(to, to + 4) - to);
}

Colour Wood(double x, double y) {
    const Edge e = EdgeOf(x, y);
    const bool across = e == LEFT || e == RIGHT;
    // along runs parallel to this pixel's edge and depth across it, so the grain follows each side
    // and turns at the mitres.
    const double along = across ? y : x, depth = across ? x : y;
    const double t =
        depth * 0.9 + 2.2 * std::sin(along * 0.045 + 1.3 * e) + 0.7 * std::sin(along * 0.13 + depth * 0.2);
    const double ring = 0.5 + 0.5 * std::sin(t * 1.7);
    // Cubing the ring value keeps most of the wood light with narrow dark bands, and the 0.85
    // stops short of the full dark colour.
    Colour c = Mix(Colour{206, 150, 90}, Colour{138, 88, 44}, ring * ring * ring * 0.85);
    // The hash takes truncated coordinates, so all 16 samples of a pixel get the same noise, a
    // brightness change of at most ±3.5%.
    const double noise = Hash(static_cast<int>(x), static_cast<int>(y)) - 0.5;
    c = Scale(c, 1.0 + noise * 0.07);
    // Bevels: the outer rim is lit at the top left, the inner rim (down to the squares) at the bottom right.
    const double inner = BOARD - 16;
    if (x < 1 || y < 1) c = Mix(c, Colour{240, 200, 140}, 0.7);
    if (x >= BOARD - 1 || y >= BOARD - 1) c = Scale(c, 0.55);
    // The bevels are drawn only on the border band. The inner area is never cut into a tile, since
    // FrameCell yields only row or column 0 or 9.
    const bool inside = x >= 16 && x < inner && y >= 16 && y < inner;
    if (!inside) {
        // The pixel line at 15 along the top and left sides, within the span of the opening, is
        // darkened as the shaded side of the inner rim.
        if ((e == TOP && y >= 15 && x >= 15 && x < inner + 1) ||
            (e == LEFT && x >= 15 && y >= 15 && y < inner + 1))
            c = Scale(c, 0.6);
        // The matching line at 208 along the bottom and right sides is lightened, so the opening
        // looks sunk below the frame.
        if ((e == BOTTOM && y < inner + 1 && x >= 15 && x < inner + 1) ||
            (e == RIGHT && x < inner + 1 && y >= 15 && y < inner + 1))
            c = Mix(c, Colour{236, 194, 132}, 0.55);
    }
    return c;
}

// The frame's letter or digit covering this point, engraved: dark strokes with a light lower-right edge.
Colour Label(Colour wood, double x, double y) {
    // Tests a point against every label. Letter c starts at x = CellStart(c) + 9, y = 4, and digit
    // c at x = 5, y = CellStart(c) + 8; for example 'A' is at (25, 4) and '1' at (5, 24).
    auto ink = [](double px, double py) {
        const int cx = static_cast<int>(px), cy = static_cast<int>(py);
        for (int c = 1; c <= 8; ++c) {
            // Letters above columns A-H, digits beside rows 1-8 (1 at the top); glyphs drawn twice as bold.
            const int lx = CellStart(c) + 9, ly = 4, dx = 5, dy = CellStart(c) + 8;
            // The second pass shifts the glyph one pixel to the right, which is what makes the
            // strokes two pixels wide.
            for (int w = 0; w < 2; ++w) {
                // The row-band test keeps each label to 7 pixel rows starting at its top y.
                if (cy >= ly && cy < ly + 7 &&
                    GlyphPixel(FACE_SYSTEM, static_cast<wchar_t>('A' + c - 1), cx - lx - w, cy - ly + 2))
                    return true;
                if (cy >= dy && cy < dy + 7 &&
                    GlyphPixel(FACE_SYSTEM, static_cast<wchar_t>('0' + c), cx - dx - w, cy - dy + 2))
                    return true;
            }
        }
        return false;
    };
    // Ink is tested first, so the strokes stay dark. A point whose up-left neighbour is ink gets
    // the light lower-right edge.
    if (ink(x, y)) return Colour{66, 38, 14};
    if (ink(x - 1, y - 1)) return Mix(wood, Colour{242, 204, 146}, 0.6);
    return wood;
}

RgbPicture Frame() {
    // The whole 224 × 224 frame is drawn in one pass, so the grain and the bevels run across cell
    // boundaries.
    return Render(BOARD, BOARD, [](double x, double y) { return Label(Wood(x, y), x, y); });
}

// No bounds check is made, so callers keep the rectangle inside from. Pixels are copied row by
// row.
RgbPicture Crop(const RgbPicture& from, int left, int top, int width, int height) {
    RgbPicture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(from.pixels[static_cast<size_t>(top + y) * from.width + left + x]);
    return p;
}

// Where frame tile k lies on the board, as (row, column) of the 10 x 10 cells.
bool FrameCell(int k, int* row, int* column) {
    // Frame tiles run clockwise from the top-left corner. k = 4 to 13 is the top row from left to
    // right, 14 to 21 the right column going down, and 22 the bottom-right corner. Then 23 to 30
    // is the bottom row from right to left (23 is column 8), 34 the bottom-left corner, and 35 to
    // 42 the left column going up (35 is row 8, 42 is row 1). Any other k returns false.
    if (k == 4)
        *row = 0, *column = 0;
    else if (k >= 5 && k <= 12)
        *row = 0, *column = k - 4;
    else if (k == 13)
        *row = 0, *column = 9;
    else if (k >= 14 && k <= 21)
        *row = k - 13, *column = 9;
    else if (k == 22)
        *row = 9, *column = 9;
    else if (k >= 23 && k <= 30)
        *row = 9, *column = 31 - k;
    else if (k == 34)
        *row = 9, *column = 0;
    else if (k >= 35 && k <= 42)
        *row = 43 - k, *column = 0;
    else
        return false;
    return true;
}

// Standard images: pixel art on a palette canvas.

enum Ink {
    // Index 0, the background every image is drawn on; the canvas is first filled with it.
    KEY,
    BLACK,
    DARK_GREY,
    GREY,
    LIGHT_GREY,
    WHITE,
    NAVY,
    BLUE,
    RED,
    DARK_RED,
    YELLOW,
    OLIVE,
    INK_COUNT
};
// Entries must stay in the Ink enum's order, because Dot stores the enum value itself as the
// palette index.
const uint32_t INKS[INK_COUNT] = {0xFF00FF, 0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF,
                                  0x000080, 0x2050E0, 0xE02020, 0x800000, 0xF0D040, 0x807000};

// A ring drawn whole or only its upper half, and the way the take-back arrows point.
enum class RingPart { WHOLE, UPPER_HALF };
enum class ArrowPoint { LEFT, RIGHT };

struct Canvas {
    IndexedImage image;
    // The x offset of the current 16-pixel slot in the strip. Dot clips to 16 × 16 before adding
    // it, so one image never spills into its neighbour.
    int left = 0; // the image being drawn
    void Dot(int x, int y, Ink ink) {
        if (x < 0 || x >= 16 || y < 0 || y >= 16) return;
        image.indices[static_cast<size_t>(y) * image.width + left + x] = static_cast<uint8_t>(ink);
    }
    void Box(int x0, int y0, int x1, int y1, Ink fill, Ink edge) { // inclusive corners
        // Perimeter pixels take edge and the others take fill; a box one pixel wide or high is all
        // edge.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Dot(x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? edge : fill);
    }
    void Line(int x0, int y0, int x1, int y1, Ink ink) {
        // The step count is the larger axis change, and integer division truncates. For (5, 1) to
        // (9, 9) there are 8 steps, and x goes 5, 5, 6, 6, 7 and so on.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i)
            Dot(x0 + (steps ? (x1 - x0) * i / steps : 0), y0 + (steps ? (y1 - y0) * i / steps : 0), ink);
    }
    void Ring(double cx, double cy, double r0, double r1, Ink ink, RingPart part = RingPart::WHOLE) {
        const bool upper_only = part == RingPart::UPPER_HALF;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // Pixels are tested at their centres (+0.5). UPPER_HALF keeps only rows whose
                // centre lies at or above cy.
                if (d >= r0 && d <= r1 && (!upper_only || y + 0.5 <= cy)) Dot(x, y, ink);
            }
    }
    void Page(int x0, int y0, int x1, int y1) { // a sheet with its top right corner folded
        Box(x0, y0, x1, y1, WHITE, BLACK);
        // Clears a 6-pixel triangle at the top-right corner (i + j < 3 gives 3 + 2 + 1), then
        // closes it with the fold's diagonal.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; i + j < 3; ++j) Dot(x1 - j, y0 + i, KEY);
        Line(x1 - 3, y0, x1, y0 + 3, BLACK);
    }
    void Lens(int cx, int cy) {
        // A ring around the centre of pixel (cx, cy), then a handle of two parallel diagonals, two
        // pixels thick.
        Ring(cx + 0.5, cy + 0.5, 2.5, 3.6, BLACK);
        Line(cx + 3, cy + 3, cx + 6, cy + 6, DARK_GREY);
        Line(cx + 4, cy + 3, cx + 7, cy + 6, DARK_GREY);
    }
    void Arrow(ArrowPoint point) {
        const bool left_pointing = point == ArrowPoint::LEFT;
        // An arc over the top, its end turned down into an arrow head.
        Ring(8.5, 10.0, 3.0, 5.0, NAVY, RingPart::UPPER_HALF);
        const int tip = left_pointing ? 4 : 12;
        // The head is a downward triangle, 7, 5, 3 and 1 pixels wide on rows 10 to 13, centred on
        // the chosen end.
        for (int row = 0; row < 4; ++row)
            for (int x = -3 + row; x <= 3 - row; ++x) Dot(tip + x, 10 + row, NAVY);
    }
};

} // namespace

IndexedImage ToPalettePicture(const RgbPicture& picture, PaletteKey key_colour) {
    // Only in keyed mode is magenta reserved in the palette choice; otherwise no colour is
    // reserved.
    const bool keyed = key_colour == PaletteKey::MAGENTA;
    std::vector<uint16_t> pixels;
    // Each 0x00RRGGBB colour is first reduced to RGB565, so true colours that fall on the same 565
    // value share one palette entry.
    for (uint32_t c : picture.pixels)
        pixels.push_back(Rgb565(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                static_cast<int>(c & 0xFF)));
    const uint16_t key = Rgb565(255, 0, 255);
    const Palette palette = ChoosePalette(pixels, keyed ? key : NO_RESERVED_COLOUR);
    IndexedImage out;
    out.width = picture.width;
    out.height = picture.height;
    for (uint16_t c : palette.colours)
        out.palette.push_back(keyed && c == key ? 0xFF00FFu
                                                : static_cast<uint32_t>(Red8(c)) << 16 |
                                                      static_cast<uint32_t>(Green8(c)) << 8 |
                                                      static_cast<uint32_t>(Blue8(c)));
    // Each pixel's 565 value is looked up in the palette's map of colours to indices.
    for (uint16_t c : pixels) out.indices.push_back(palette.index_of.at(c));
    return out;
}

RgbPicture DrawTile(int k) {
    // Tiles 1 to 3 and 31 to 33 are the squares; all other numbers are looked up as frame cells.
    switch (k) {
    case 1:
        return DrawSquare(BLACK_DISC);
    case 2:
        return DrawSquare(BLACK_LAST);
    case 3:
        return DrawSquare(CROSS);
    case 31:
        return DrawSquare(PLAIN);
    case 32:
        return DrawSquare(WHITE_LAST);
    case 33:
        return DrawSquare(WHITE_DISC);
    default:
        break;
    }
    // The frame is drawn once, on the first frame request, and each later frame tile crops that
    // same picture.
    static const RgbPicture frame = Frame();
    int row = 0, column = 0;
    // A k that is neither a square nor a frame cell, such as 0 or 43, gives an empty 0 × 0
    // picture.
    if (!FrameCell(k, &row, &column)) return RgbPicture{};
    // The column gives x and the row gives y; for example k = 5 is row 0, column 1, the 24 × 16
    // piece at (16, 0).
    return Crop(frame, CellStart(column), CellStart(row), CellSize(column), CellSize(row));
}

RgbPicture DrawIcon32() {
    // A rounded square of board with the four start discs; outside it the key colour, with no blending.
    RgbPicture icon = Render(32, 32, [](double x, double y) {
        // fmod repeats the 16-pixel square in four quadrants, each with a disc of radius 6.2 at 8
        // or 24. The mixed quadrants get black, so the top-left and bottom-right discs are white.
        Colour c = Square(std::fmod(x, 16.0), std::fmod(y, 16.0), 16);
        const double cx = x < 16 ? 8 : 24, cy = y < 16 ? 8 : 24;
        return Disc(c, x, y, cx, cy, 6.2, (x < 16) != (y < 16) ? DiscColour::BLACK : DiscColour::WHITE);
    });
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Distance beyond a central 20 × 20 square. Past 6 it is the key, so the rounded
            // square reaches the icon's edges with corners of radius 6. For example x = 0 on the
            // middle row gives d = 5.5, which is border colour.
            const double dx = std::max(0.0, std::abs(x + 0.5 - 16.0) - 10.0),
                         dy = std::max(0.0, std::abs(y + 0.5 - 16.0) - 10.0);
            const double d = std::hypot(dx, dy);
            uint32_t& p = icon.pixels[static_cast<size_t>(y) * 32 + x];
            // The key pixels are set after Render, unblended, so each is exactly 0xFF00FF and no
            // edge pixel is tinted toward magenta.
            if (d > 6.0)
                p = 0xFF00FF;
            else if (d > 5.0)
                p = Pack(GREEN_DARK);
        }
    return icon;
}

IndexedImage DrawStandardImages() {
    Canvas c;
    // A strip of 14 slots, 16 pixels each, 224 × 16, filled with KEY before drawing.
    c.image.width = 14 * 16;
    c.image.height = 16;
    c.image.palette.assign(INKS, INKS + INK_COUNT);
    c.image.indices.assign(static_cast<size_t>(c.image.width) * 16, KEY);
    // The order must match the list in the header; image i is drawn at x = 16 i.
    const std::function<void(Canvas&)> images[14] = {
        [](Canvas& k) { // cut
            k.Line(5, 1, 9, 9, DARK_GREY), k.Line(10, 1, 6, 9, DARK_GREY);
            k.Ring(5.5, 12.0, 1.5, 2.6, NAVY), k.Ring(10.5, 12.0, 1.5, 2.6, NAVY);
        },
        [](Canvas& k) { k.Page(1, 1, 9, 11), k.Page(6, 4, 14, 14); }, // copy
        [](Canvas& k) {                                               // paste
            k.Box(2, 2, 12, 14, OLIVE, BLACK), k.Box(5, 1, 9, 3, LIGHT_GREY, BLACK), k.Page(7, 6, 14, 14);
        },
        [](Canvas& k) { k.Arrow(ArrowPoint::LEFT); },  // undo
        [](Canvas& k) { k.Arrow(ArrowPoint::RIGHT); }, // redo
        [](Canvas& k) {                                // delete
            // Two passes, offset by one pixel, make each diagonal of the X two pixels wide.
            for (int d = 0; d < 2; ++d) k.Line(3 + d, 3, 12 + d, 12, RED), k.Line(12 + d, 3, 3 + d, 12, RED);
        },
        [](Canvas& k) { k.Page(3, 1, 12, 14); },                                                 // new
        [](Canvas& k) { k.Box(1, 4, 14, 13, YELLOW, BLACK), k.Box(1, 2, 6, 4, YELLOW, BLACK); }, // open
        [](Canvas& k) {                                                                          // save
            k.Box(1, 1, 14, 14, NAVY, BLACK), k.Box(4, 1, 11, 6, WHITE, BLACK),
                k.Box(4, 9, 11, 14, LIGHT_GREY, BLACK);
        },
        [](Canvas& k) { k.Page(1, 1, 10, 14), k.Lens(9, 8); }, // print preview
        [](Canvas& k) {                                        // properties
            k.Page(2, 1, 13, 14);
            // Three text lines, at y = 5, 8 and 11.
            for (int y = 5; y <= 11; y += 3) k.Line(4, y, 10, y, BLUE);
        },
        [](Canvas& k) { // help
            k.Ring(8.0, 6.0, 2.2, 3.6, NAVY, RingPart::UPPER_HALF), k.Line(10, 6, 8, 9, NAVY),
                k.Line(11, 6, 9, 9, NAVY);
            // The question mark's dot, a 2 × 2 block at (7..8, 12..13).
            k.Box(7, 12, 8, 13, NAVY, NAVY);
        },
        [](Canvas& k) { k.Lens(5, 5); },                                                 // find
        [](Canvas& k) { k.Page(1, 1, 9, 12), k.Lens(8, 7), k.Line(11, 1, 14, 1, RED); }, // replace
    };
    for (int i = 0; i < 14; ++i) {
        c.left = 16 * i;
        images[i](c);
    }
    return c.image;
}
