// A small painter for procedural art: shapes are signed distance functions (negative inside), painted
// back to front onto a supersampled RGBA canvas and averaged down to a Raster, so every edge is smooth and
// every picture is the same on every machine (no randomness, only hashes of positions). A painted shape is
// lit as a bevelled slab: near its rim the surface tilts outward along the distance gradient, and light
// falls from the top left, so shapes read as solid objects at any rotation; an outline darkens the rim.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/common/asset_input/raster.h"

constexpr double PI = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour Mix(Colour a, Colour b, double t);
Colour Scale(Colour c, double f);
Colour Add(Colour a, Colour b);
double Clamp01(double v);
// The length of (x, y); plain arithmetic, for speed (std::hypot guards against overflow we never meet).
inline double Len(double x, double y) {
    return __builtin_sqrt(x * x + y * y);
}
double Smooth(double edge0, double edge1, double v);
// A deterministic value in 0..1 for an integer lattice point.
double Hash(int x, int y, int seed);
// Smooth value noise, repeating every `period` units when period > 0.
double Noise(double x, double y, int seed, int period);

// A shape: its distance function in canvas pixels and a box outside which it is empty.
struct Shape {
    std::function<double(double, double)> distance;
    double left, top, right, bottom;
};

// Where a drawn model sits on the canvas: its centre, its facing (forward is the model's -y) and its scale.
struct Placement {
    double cx = 0, cy = 0;
    double forward_x = 0, forward_y = -1; // unit vector on the screen
    double scale = 1;
    // Canvas point of a model point, and the reverse.
    void ToCanvas(double mx, double my, double* x, double* y) const;
    void ToModel(double x, double y, double* mx, double* my) const;
};

// The screen vector of game direction d (0 south, 2 east, 4 north, 6 west).
Placement Facing(double cx, double cy, int direction, double scale);

// Model-space primitives placed on the canvas (sizes in model units).
Shape Circle(const Placement& p, double mx, double my, double radius);
Shape Ellipse(const Placement& p, double mx, double my, double rx, double ry);
Shape Box(const Placement& p, double mx, double my, double half_w, double half_h, double round);
Shape Capsule(const Placement& p, double ax, double ay, double bx, double by, double radius);
Shape Polygon(const Placement& p, const std::vector<double>& xy); // x0, y0, x1, y1, ...
Shape Offset(const Shape& s, double dx, double dy);               // moved on the canvas
Shape Grow(const Shape& s, double by);                            // dilated (negative: eroded)
Shape Subtract(const Shape& a, const Shape& b);

// How a shape is painted.
// How text is set: the bitmap font's system or narrow face, with or without its drop shadow; and how a
// colour meets the picture under it: covering it, or adding its light.
enum class TextFace { SYSTEM, NARROW };
enum class TextShadow { NONE, CAST };
enum class Blending { COVER, ADD };

struct Material {
    Colour colour{128, 128, 128};
    std::function<Colour(double, double)> pattern; // canvas point -> colour, instead of `colour` when set
    double opacity = 1;
    double bevel = 2;      // pixels of rim that tilt outward (0: flat)
    double relief = 1.2;   // steepness of the rim
    double outline = 0.8;  // pixels of dark rim (0: none)
    double shine = 0.35;   // specular highlight strength
    bool lit = true;       // false: the colour as given (glows, shadows)
    bool additive = false; // add light instead of covering (glows on an effect)
};

Material Solid(Colour c);
Material Flat(Colour c, double opacity);
Material Glow(Colour c, double opacity);

class Canvas {
public:
    Canvas(int width, int height, int samples = 3);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Paint(const Shape& shape, const Material& material);
    // Paints every sample from a function of the canvas point (straight colour and alpha 0-1).
    void Fill(const std::function<void(double, double, Colour*, double*)>& at);
    // Text of the layer's bitmap font, each font pixel a square of `size` canvas pixels.
    void Text(const char* text, double x, double y, int size, Colour colour, TextFace face,
              TextShadow shadow);
    static int TextWidth(const char* text, int size, TextFace face);
    Raster Resolve() const;

private:
    void Blend(int sx, int sy, Colour c, double a, Blending blending);
    int width_, height_, samples_;
    std::vector<float> rgba_; // premultiplied, samples_ x samples_ per pixel
};
