// The rim lighting works from the distance function alone: its gradient, taken by central differences,
// points out of the shape, and within `bevel` pixels of the rim the surface normal leans that way. A fixed
// light from the upper left and a little above gives the lit and the shaded rims; the inside stays at the
// flat level. Samples are painted with hard edges and averaged afterwards, which is the anti-aliasing.
#include "tools/tessarin/tessarin_art/canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/graphics/bitmap_font.h"

// Linear blend with t clamped to 0..1, so t=1.5 gives b. Mix({0,0,0},{200,100,0},0.25) is
// {50,25,0}.
Colour Mix(Colour a, Colour b, double t) {
    t = Clamp01(t);
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Not clamped: channels can pass 255 here; Paint clamps them before blending.
Colour Scale(Colour c, double f) {
    return Colour{c.r * f, c.g * f, c.b * f};
}

Colour Add(Colour a, Colour b) {
    return Colour{a.r + b.r, a.g + b.g, a.b + b.b};
}

double Clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Smoothstep between the edges. With edges 0 and 16, v=8 gives 0.5 and v=4 gives 0.15625.
double Smooth(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Wrapping uint32 multiply-and-xor mixing of the three inputs. The low 16 bits of the result are
// divided by 65535, so the value lies in 0..1 and the same inputs give the same value on every
// machine.
double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Value noise: hashes at the four lattice corners around (x, y), blended bilinearly with
// smoothstep weights taken from the fractional parts.
double Noise(double x, double y, int seed, int period) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) {
        if (period > 0) {
            // C++ % keeps the sign of i, so adding period and taking % again wraps negatives too.
            // With period 4, -1 becomes 3 and 4 becomes 0, so the noise repeats every 4 units.
            i = ((i % period) + period) % period;
            j = ((j % period) + period) % period;
        }
        return Hash(i, j, seed);
    };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// The right vector is forward turned a quarter turn, (-fy, fx). With Facing(cx, cy, 4, 1), forward
// is about (0, -1), so model (1,0) maps to (cx+1, cy) and model (0,-1) to (cx, cy-1), up to
// rounding.
void Placement::ToCanvas(double mx, double my, double* x, double* y) const {
    // Model +x is the right-hand side of the forward direction; model -y is forward.
    const double rx = -forward_y, ry = forward_x;
    *x = cx + scale * (mx * rx - my * forward_x);
    *y = cy + scale * (mx * ry - my * forward_y);
}

// Inverts ToCanvas by projecting the offset onto the right and forward vectors; this holds while
// forward is a unit vector, as Facing makes it.
void Placement::ToModel(double x, double y, double* mx, double* my) const {
    const double dx = (x - cx) / scale, dy = (y - cy) / scale;
    const double rx = -forward_y, ry = forward_x;
    *mx = dx * rx + dy * ry;
    *my = -(dx * forward_x + dy * forward_y);
}

// Direction counts eighths of a turn: 0 gives forward (0,1), 2 gives (1,0) and 4 gives (0,-1), up
// to rounding.
Placement Facing(double cx, double cy, int direction, double scale) {
    Placement p;
    p.cx = cx;
    p.cy = cy;
    p.forward_x = std::sin(direction * PI / 4);
    p.forward_y = std::cos(direction * PI / 4);
    p.scale = scale;
    return p;
}

namespace {

// A shape from a model-space distance, with a box from a model-space bounding radius around a point.
Shape Placed(const Placement& p, double mx, double my, double reach,
             std::function<double(double, double)> model_distance) {
    // The box is a square of half-side reach*scale+2 around the canvas point of the model centre;
    // reach 5 at scale 1.5 gives 9.5.
    double x, y;
    p.ToCanvas(mx, my, &x, &y);
    const double r = reach * p.scale + 2;
    Shape s;
    s.left = x - r;
    s.right = x + r;
    s.top = y - r;
    s.bottom = y + r;
    // Maps each canvas point back into the model, measures there, and multiplies by scale so the
    // distance is in canvas pixels. This stays exact because the mapping is a rotation with
    // uniform scale.
    s.distance = [p, model_distance](double cx, double cy) {
        double u, v;
        p.ToModel(cx, cy, &u, &v);
        return model_distance(u, v) * p.scale;
    };
    return s;
}

} // namespace

Shape Circle(const Placement& p, double mx, double my, double radius) {
    return Placed(p, mx, my, radius, [=](double u, double v) { return Len(u - mx, v - my) - radius; });
}

Shape Ellipse(const Placement& p, double mx, double my, double rx, double ry) {
    // The distance is exact in sign and zero on the boundary, but elsewhere it is approximate,
    // scaled by the smaller radius.
    const double m = std::min(rx, ry);
    return Placed(p, mx, my, std::max(rx, ry),
                  [=](double u, double v) { return (Len((u - mx) / rx, (v - my) / ry) - 1) * m; });
}

Shape Box(const Placement& p, double mx, double my, double half_w, double half_h, double round) {
    return Placed(p, mx, my, Len(half_w, half_h), [=](double u, double v) {
        // Rounded-box distance. For half sizes 4x2, round 1 and point (6,0): qx=3 and qy=-1, so
        // Len(3,0)+0-1 = 2.
        const double qx = std::fabs(u - mx) - half_w + round, qy = std::fabs(v - my) - half_h + round;
        return Len(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - round;
    });
}

Shape Capsule(const Placement& p, double ax, double ay, double bx, double by, double radius) {
    const double reach = Len(bx - ax, by - ay) / 2 + radius;
    return Placed(p, (ax + bx) / 2, (ay + by) / 2, reach, [=](double u, double v) {
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        // The point is projected onto the segment and clamped to its ends; a zero-length segment
        // falls back to a circle around a.
        const double t = len > 0 ? Clamp01(((u - ax) * dx + (v - ay) * dy) / len) : 0;
        return Len(u - ax - t * dx, v - ay - t * dy) - radius;
    });
}

Shape Polygon(const Placement& p, const std::vector<double>& xy) {
    assert(xy.size() >= 6 && xy.size() % 2 == 0);
    double cx = 0, cy = 0, reach = 0;
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        // The box is centred on the vertex average and reaches to the farthest vertex.
        cx += xy[2 * i] / n;
        cy += xy[2 * i + 1] / n;
    }
    for (size_t i = 0; i < n; ++i) reach = std::max(reach, Len(xy[2 * i] - cx, xy[2 * i + 1] - cy));
    return Placed(p, cx, cy, reach, [xy, n](double u, double v) {
        // Distance to the nearest edge, negative inside (crossing count).
        double best = 1e9;
        bool inside = false;
        // j trails i, so the edges are visited as (n-1,0), (0,1), and so on.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            const double ex = xj - xi, ey = yj - yi, len = ex * ex + ey * ey;
            const double t = len > 0 ? Clamp01(((u - xi) * ex + (v - yi) * ey) / len) : 0;
            best = std::min(best, Len(u - xi - t * ex, v - yi - t * ey));
            // Even-odd rule on a ray to the right. The first test skips horizontal edges, so ey is
            // never zero in the division.
            if ((yi > v) != (yj > v) && u < xi + (v - yi) * ex / ey) inside = !inside;
        }
        return inside ? -best : best;
    });
}

Shape Offset(const Shape& s, double dx, double dy) {
    Shape o = s;
    o.left += dx;
    o.right += dx;
    o.top += dy;
    o.bottom += dy;
    auto d = s.distance;
    o.distance = [d, dx, dy](double x, double y) { return d(x - dx, y - dy); };
    return o;
}

// The box grows only when by is positive; when it shrinks the shape, the old box still contains
// it.
Shape Grow(const Shape& s, double by) {
    Shape o = s;
    o.left -= std::max(by, 0.0);
    o.top -= std::max(by, 0.0);
    o.right += std::max(by, 0.0);
    o.bottom += std::max(by, 0.0);
    auto d = s.distance;
    o.distance = [d, by](double x, double y) { return d(x, y) - by; };
    return o;
}

Shape Subtract(const Shape& a, const Shape& b) {
    Shape o = a;
    auto da = a.distance, db = b.distance;
    // Inside a and outside b. The result keeps a's box.
    o.distance = [da, db](double x, double y) { return std::max(da(x, y), -db(x, y)); };
    return o;
}

Material Solid(Colour c) {
    Material m;
    m.colour = c;
    return m;
}

Material Flat(Colour c, double opacity) {
    Material m;
    m.colour = c;
    m.opacity = opacity;
    m.lit = false;
    m.bevel = 0;
    m.outline = 0;
    return m;
}

Material Glow(Colour c, double opacity) {
    Material m = Flat(c, opacity);
    m.additive = true;
    return m;
}

Canvas::Canvas(int width, int height, int samples)
    : width_(width), height_(height), samples_(samples),
      rgba_(static_cast<size_t>(width) * height * samples * samples * 4, 0.0f) {
    assert(width > 0 && height > 0 && samples > 0);
}

void Canvas::Blend(int sx, int sy, Colour c, double a, Blending blending) {
    const bool additive = blending == Blending::ADD;
    // A row of samples is width_*samples_ long.
    float* p = &rgba_[(static_cast<size_t>(sy) * width_ * samples_ + sx) * 4];
    a = Clamp01(a);
    if (additive) {
        // Light adds to what is below; over nothing it covers as much as it is bright, so that a faint
        // glow stays faint over whatever the picture is later drawn on.
        p[0] = static_cast<float>(std::min(255.0, p[0] + c.r * a));
        p[1] = static_cast<float>(std::min(255.0, p[1] + c.g * a));
        p[2] = static_cast<float>(std::min(255.0, p[2] + c.b * a));
        // bright is at least 1/255. Alpha is also raised to at least the largest channel over 255,
        // so the premultiplied colour never exceeds 255*alpha.
        const double bright = std::max({c.r, c.g, c.b, 1.0}) / 255;
        p[3] = static_cast<float>(
            std::max<double>(p[3] + (1 - p[3]) * a * bright, std::max({p[0], p[1], p[2]}) / 255.0));
        return;
    }
    // Premultiplied "over": at a=0.5 over an empty sample, the colour becomes c/2 and the alpha
    // 0.5.
    p[0] = static_cast<float>(c.r * a + p[0] * (1 - a));
    p[1] = static_cast<float>(c.g * a + p[1] * (1 - a));
    p[2] = static_cast<float>(c.b * a + p[2] * (1 - a));
    p[3] = static_cast<float>(a + p[3] * (1 - a));
}

void Canvas::Paint(const Shape& shape, const Material& m) {
    // 1. The samples the shape's box covers.
    const int n = samples_;
    // The box in sample units, one sample past its right and bottom, and clamped to the buffer.
    const int x0 = std::max(0, static_cast<int>(std::floor(shape.left * n)));
    const int y0 = std::max(0, static_cast<int>(std::floor(shape.top * n)));
    const int x1 = std::min(width_ * n, static_cast<int>(std::ceil(shape.right * n)) + 1);
    const int y1 = std::min(height_ * n, static_cast<int>(std::ceil(shape.bottom * n)) + 1);
    // Light from the upper left, a little above the picture.
    const double lx = -0.55, ly = -0.65, lz = 0.52;
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            // The sample's centre in canvas pixels: with n=3, sx=4 gives 1.5.
            const double x = (sx + 0.5) / n, y = (sy + 0.5) / n;
            const double d = shape.distance(x, y);
            // Hard edges: a sample is painted only when its centre lies inside; the averaging in
            // Resolve smooths them.
            if (d > 0) continue;
            // 2. The flat colour.
            Colour c = m.pattern ? m.pattern(x, y) : m.colour;
            if (m.lit) {
                // 3. The rim: the normal leans outward along the distance gradient.
                const double depth = -d;
                double nx = 0, ny = 0, nz = 1;
                if (m.bevel > 0 && depth < m.bevel) {
                    const double e = 0.3;
                    double gx = shape.distance(x + e, y) - shape.distance(x - e, y);
                    double gy = shape.distance(x, y + e) - shape.distance(x, y - e);
                    const double gl = Len(gx, gy);
                    if (gl > 1e-9) {
                        gx /= gl;
                        gy /= gl;
                        // The lean is relief at the rim and fades to 0 at bevel depth; with relief
                        // 1.2, bevel 2 and depth 1, it is 0.6. A negative relief tilts the rim
                        // inward.
                        const double lean = m.relief * (1 - depth / m.bevel);
                        nx = gx * lean;
                        ny = gy * lean;
                        const double len = std::sqrt(nx * nx + ny * ny + 1);
                        nx /= len;
                        ny /= len;
                        nz = 1 / len;
                    }
                }
                const double flat = lz;
                const double diffuse = nx * lx + ny * ly + nz * lz;
                // Relative to the flat top, so flat areas keep their colour.
                double level = 1 + 0.9 * (diffuse - flat);
                // The half vector between the light and the view (0,0,1). Its dot with the normal,
                // raised to the 24th power, gives a tight highlight.
                const double hx = lx, hy = ly, hz = lz + 1, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
                const double spec = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), 24);
                c = Scale(c, std::max(0.25, level));
                // Tilted rim samples get the full highlight and flat tops 0.3 of it.
                c = Add(c, Scale(Colour{255, 250, 235}, m.shine * spec * (nz < 0.999 ? 1 : 0.3)));
                if (m.outline > 0 && depth < m.outline) c = Scale(c, 0.45);
            }
            c = Colour{std::min(255.0, c.r), std::min(255.0, c.g), std::min(255.0, c.b)};
            Blend(sx, sy, c, m.opacity, m.additive ? Blending::ADD : Blending::COVER);
        }
}

// Covers every sample. Samples whose alpha stays at 0 or below are left untouched.
void Canvas::Fill(const std::function<void(double, double, Colour*, double*)>& at) {
    const int n = samples_;
    for (int sy = 0; sy < height_ * n; ++sy)
        for (int sx = 0; sx < width_ * n; ++sx) {
            Colour c{0, 0, 0};
            double a = 0;
            at((sx + 0.5) / n, (sy + 0.5) / n, &c, &a);
            if (a > 0) Blend(sx, sy, c, a, Blending::COVER);
        }
}

int Canvas::TextWidth(const char* text, int size, TextFace face) {
    const FaceMetrics m = MetricsOf(face == TextFace::NARROW ? FACE_NARROW : FACE_SYSTEM);
    int count = 0;
    for (const char* c = text; *c; ++c) ++count;
    // Each character is advance*size wide, minus the trailing blank column of the last one; with
    // advance a, five characters at size 1 give 5a-1.
    return count * m.advance * size - (count > 0 ? size : 0);
}

void Canvas::Text(const char* text, double x, double y, int size, Colour colour, TextFace text_face,
                  TextShadow shadow) {
    const FontFace face = text_face == TextFace::NARROW ? FACE_NARROW : FACE_SYSTEM;
    const FaceMetrics m = MetricsOf(face);
    // Pass 0 paints the shadow in black at 0.7, one font pixel right and down. Pass 1 paints the
    // text over it. Without a shadow, the loop starts at pass 1.
    for (int pass = shadow == TextShadow::CAST ? 0 : 1; pass < 2; ++pass) {
        const Colour c = pass == 0 ? Colour{0, 0, 0} : colour;
        const double off = pass == 0 ? size : 0;
        double cx = x;
        for (const char* ch = text; *ch; ++ch, cx += m.advance * size)
            for (int row = 0; row < m.line_height; ++row)
                for (int col = 0; col < m.advance; ++col) {
                    if (!GlyphPixel(face, static_cast<wchar_t>(*ch), col, row)) continue;
                    const double px = cx + col * size + off, py = y + row * size + off;
                    const int n = samples_;
                    // Each lit font pixel fills a size-by-size square of canvas pixels, which is
                    // size*n samples on a side, clipped to the buffer.
                    for (int sy = static_cast<int>(py * n); sy < static_cast<int>((py + size) * n); ++sy)
                        for (int sx = static_cast<int>(px * n); sx < static_cast<int>((px + size) * n); ++sx)
                            if (sx >= 0 && sy >= 0 && sx < width_ * n && sy < height_ * n)
                                Blend(sx, sy, c, pass == 0 ? 0.7 : 1, Blending::COVER);
                }
    }
}

Raster Canvas::Resolve() const {
    Raster r;
    r.width = width_;
    r.height = height_;
    r.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    const int n = samples_;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    // Sample (x*n+i, y*n+j) in a row of width_*n samples.
                    const float* p = &rgba_[((static_cast<size_t>(y) * n + j) * width_ * n + x * n + i) * 4];
                    for (int k = 0; k < 4; ++k) sum[k] += p[k];
                }
            uint8_t* out = r.At(x, y);
            const double a = sum[3] / (n * n);
            // Straight colour from the premultiplied sums; alpha snapped near the ends so that almost
            // opaque and almost empty pixels cost no translucent pairs.
            for (int k = 0; k < 3; ++k)
                out[k] = a > 0 ? static_cast<uint8_t>(std::clamp(std::lround(sum[k] / sum[3]), 0L, 255L)) : 0;
            const long alpha = std::lround(a * 255);
            // With n=3, 8 of 9 opaque samples give a=0.889, which is 227 and kept; 250 and above
            // become 255, and 6 and below become 0.
            out[3] = static_cast<uint8_t>(alpha >= 250 ? 255 : alpha <= 6 ? 0 : alpha);
        }
    return r;
}
