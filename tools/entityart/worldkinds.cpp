#include "worldkinds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art
{

namespace
{

const Colour kInk = rgb(0.07, 0.06, 0.09);
const Colour kGlass = rgb(0.16, 0.22, 0.3);
const double kOut = 1.6;  // outline width, px

Colour clampC(Colour c)
{
    return {std::min(1.0, std::max(0.0, c.r)), std::min(1.0, std::max(0.0, c.g)),
            std::min(1.0, std::max(0.0, c.b)), c.a};
}

// The outline colour of a thing of colour k: its own hue, very dark.
Colour ink(Colour k)
{
    return rgb(k.r * 0.25 + 0.03, k.g * 0.25 + 0.03, k.b * 0.25 + 0.04, k.a);
}

bool inRound(double x, double y, double x1, double y1, double x2, double y2, double r)
{
    if (x < x1 || x > x2 || y < y1 || y > y2)
        return false;
    const double qx = std::max({x1 + r - x, 0.0, x - (x2 - r)});
    const double qy = std::max({y1 + r - y, 0.0, y - (y2 - r)});
    return qx * qx + qy * qy <= r * r + 1e-9;
}

bool inPoly(const std::vector<double>& xy, double x, double y)
{
    bool in = false;
    const size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

void bounds(const std::vector<double>& xy, double* x1, double* y1, double* x2, double* y2)
{
    *x1 = *y1 = 1e9;
    *x2 = *y2 = -1e9;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
    {
        *x1 = std::min(*x1, xy[i]);
        *x2 = std::max(*x2, xy[i]);
        *y1 = std::min(*y1, xy[i + 1]);
        *y2 = std::max(*y2, xy[i + 1]);
    }
}

// Light from the upper left: k brightened towards (lx, ly) and darkened away from it, over a
// thing of radius r centred at (cx, cy).
Colour lit(Colour k, double x, double y, double cx, double cy, double r)
{
    const double d = std::hypot(x - (cx - 0.4 * r), y - (cy - 0.45 * r)) / (1.7 * r);
    const double f = 1.22 - 0.55 * std::min(1.0, d);
    return clampC(scale(k, f));
}

// An outlined, shaded ellipse.
void blob(Canvas& c, double x, double y, double rx, double ry, Colour k, double angle = 0.0,
          double out = kOut)
{
    if (out > 0)
        c.ellipse(x, y, rx + out, ry + out, ink(k), angle);
    c.ball(x, y, rx, ry, k, angle);
}

// An outlined polygon shaded from the upper left.
void shape(Canvas& c, const std::vector<double>& xy, Colour k, double out = kOut)
{
    double x1, y1, x2, y2;
    bounds(xy, &x1, &y1, &x2, &y2);
    if (out > 0)
    {
        const size_t n = xy.size() / 2;
        for (size_t i = 0; i < n; ++i)
        {
            const size_t j = (i + 1) % n;
            c.line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], 2 * out, ink(k));
        }
    }
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, r = std::max(x2 - x1, y2 - y1) / 2;
    c.fill(
        x1, y1, x2, y2, [&xy](double px, double py) { return inPoly(xy, px, py); },
        [=](double px, double py) { return lit(k, px, py, cx, cy, r); });
}

// An outlined rounded box, shaded as a rounded top seen from above: lightest along its middle
// (a little above it), darker towards its long sides, a little lighter at the front (+x).
void box(Canvas& c, double x1, double y1, double x2, double y2, Colour k, double rad, double out = kOut)
{
    if (out > 0)
        c.rect(x1 - out, y1 - out, x2 + out, y2 + out, ink(k), rad + out);
    const double cy = (y1 + y2) / 2, hy = (y2 - y1) / 2, cx = (x1 + x2) / 2, hx = (x2 - x1) / 2;
    c.fill(
        x1, y1, x2, y2, [=](double px, double py) { return inRound(px, py, x1, y1, x2, y2, rad); },
        [=](double px, double py)
        {
            const double t = (py - cy) / hy + 0.25, u = (px - cx) / hx;
            return clampC(scale(k, 1.12 - 0.32 * t * t + 0.05 * u));
        });
}

// A glass pane: dark, with a pale streak of reflected sky.
void pane(Canvas& c, const std::vector<double>& xy)
{
    double x1, y1, x2, y2;
    bounds(xy, &x1, &y1, &x2, &y2);
    c.fill(
        x1, y1, x2, y2, [&xy](double px, double py) { return inPoly(xy, px, py); },
        [=](double px, double py)
        {
            const double s = std::fabs(((px - x1) + (py - y1)) / (x2 - x1 + y2 - y1) - 0.35);
            return s < 0.08 ? mix(kGlass, rgb(0.75, 0.85, 0.95), 0.55) : mix(kGlass, rgb(0.3, 0.4, 0.5), 0.3);
        });
}

void legLine(Canvas& c, double x1, double y1, double x2, double y2, double x3, double y3, double width,
             Colour col)
{
    c.line(x1, y1, x2, y2, width, col);
    c.line(x2, y2, x3, y3, width * 0.8, col);
}

// A glint on a glossy surface.
void glint(Canvas& c, double x, double y, double rx, double ry, double angle = -0.5, double a = 0.7)
{
    c.ellipse(x, y, rx, ry, rgb(1, 1, 1, a), angle);
}

}  // namespace

// ----- bugs ---------------------------------------------------------------------------------

void drawMite(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // eight short legs, bristled, splayed from the front half
    for (int i = 0; i < 4; ++i)
        for (int s : {-1, 1})
        {
            const double bx = x + l * (0.25 - 0.2 * i), by = y + s * w * 0.35;
            const double a = s * (0.6 + 0.38 * i) + (i < 2 ? 0 : 0.2 * s);
            const double kx = bx + std::cos(a) * l * 0.38, ky = by + std::sin(a) * w * 0.55;
            legLine(c, bx, by, kx, ky, kx + std::cos(a + s * 0.5) * l * 0.22,
                    ky + std::sin(a + s * 0.5) * w * 0.3, 3.2, ink(k));
        }
    // the round body with fine hairs
    Rng r(31);
    for (int i = 0; i < 22; ++i)
    {
        const double a = r.range(0, 2 * M_PI);
        c.line(x - l * 0.1 + std::cos(a) * l * 0.6, y + std::sin(a) * w * 0.62,
               x - l * 0.1 + std::cos(a) * l * 0.74, y + std::sin(a) * w * 0.76, 1.0, ink(k));
    }
    blob(c, x - l * 0.1, y, l * 0.62, w * 0.62, k);
    // a darker saddle and pale spots on the back
    c.ellipse(x - l * 0.2, y, l * 0.32, w * 0.3, alpha(scale(k, 0.7), 0.8));
    for (int s : {-1, 1})
        c.ellipse(x - l * 0.15, y + s * w * 0.34, l * 0.08, w * 0.07, alpha(mix(k, rgb(1, 1, 1), 0.6), 0.9));
    // the small head with its mouthparts
    blob(c, x + l * 0.58, y, l * 0.17, w * 0.2, scale(k, 0.8));
    for (int s : {-1, 1})
        c.line(x + l * 0.7, y + s * w * 0.08, x + l * 0.86, y + s * w * 0.16, 2.2, ink(k));
    glint(c, x - l * 0.32, y - w * 0.3, l * 0.16, w * 0.09);
}

void drawAnt(Canvas& c, double x, double y, double l, double w, Colour k)
{
    const Colour leg = ink(k);
    // six jointed legs from the middle segment
    for (int i = 0; i < 3; ++i)
        for (int s : {-1, 1})
        {
            const double bx = x + l * (0.1 - 0.12 * i), by = y + s * w * 0.15;
            const double kx = bx + l * (0.25 - 0.28 * i), ky = by + s * w * 0.55;
            legLine(c, bx, by, kx, ky, kx + l * (0.12 - 0.22 * i), ky + s * w * 0.35, 2.6, leg);
        }
    // elbowed antennae
    for (int s : {-1, 1})
        legLine(c, x + l * 0.72, y + s * w * 0.1, x + l * 0.88, y + s * w * 0.42, x + l * 1.0,
                y + s * w * 0.3, 2.0, leg);
    blob(c, x - l * 0.55, y, l * 0.42, w * 0.46, k);  // gaster
    blob(c, x - l * 0.05, y, l * 0.12, w * 0.14, k);  // waist
    blob(c, x + l * 0.2, y, l * 0.22, w * 0.24, k);   // thorax
    blob(c, x + l * 0.62, y, l * 0.2, w * 0.3, k);    // head
    for (int i = 1; i <= 2; ++i)                      // the gaster's bands
        c.fillSolid(
            x - l, y - w, x, y + w,
            [=](double px, double py)
            {
                const double u = (px - (x - l * 0.55)) / (l * 0.42), v = (py - y) / (w * 0.46);
                return u * u + v * v <= 0.95 && std::fabs(u - (0.45 - 0.45 * i)) < 0.05;
            },
            alpha(ink(k), 0.5));
    for (int s : {-1, 1})
        c.line(x + l * 0.78, y + s * w * 0.12, x + l * 0.9, y + s * w * 0.03, 2.4, leg);  // mandibles
    glint(c, x - l * 0.68, y - w * 0.2, l * 0.14, w * 0.09);
    glint(c, x + l * 0.56, y - w * 0.12, l * 0.07, w * 0.05);
}

void drawFly(Canvas& c, double x, double y, double l, double w, Colour k)
{
    for (int i = 0; i < 3; ++i)
        for (int s : {-1, 1})
        {
            const double bx = x + l * (0.2 - 0.15 * i), by = y + s * w * 0.2;
            legLine(c, bx, by, bx + l * (0.2 - 0.2 * i), by + s * w * 0.4, bx + l * (0.15 - 0.3 * i),
                    by + s * w * 0.7, 2.0, ink(k));
        }
    // translucent veined wings, swept back over the body
    for (int s : {-1, 1})
    {
        const double a = s * 2.55, cx = x - l * 0.1 + std::cos(a) * l * 0.42, cy = y + std::sin(a) * w * 0.5;
        c.ellipse(cx, cy, l * 0.5 + 1.2, w * 0.3 + 1.2, rgb(0.2, 0.25, 0.35, 0.6), a);
        c.ellipse(cx, cy, l * 0.5, w * 0.3, rgb(0.85, 0.92, 1.0, 0.55), a);
        for (int v = -1; v <= 1; ++v)
            c.line(x - l * 0.05, y + s * w * 0.1, cx + std::cos(a) * l * 0.4 + v * 4,
                   cy + std::sin(a) * w * 0.2 + v * 5, 1.0, rgb(0.3, 0.35, 0.45, 0.6));
    }
    blob(c, x - l * 0.35, y, l * 0.42, w * 0.36, scale(k, 0.9));  // abdomen
    for (int i = 0; i < 3; ++i)
        c.line(x - l * (0.15 + 0.17 * i), y - w * 0.28, x - l * (0.15 + 0.17 * i), y + w * 0.28, 1.4,
               alpha(ink(k), 0.6));
    blob(c, x + l * 0.12, y, l * 0.3, w * 0.34, k);  // thorax
    c.line(x, y, x + l * 0.28, y, 1.5, alpha(ink(k), 0.5));
    blob(c, x + l * 0.55, y, l * 0.2, w * 0.3, scale(k, 0.85));  // head
    for (int s : {-1, 1})                                        // the big red eyes
    {
        blob(c, x + l * 0.58, y + s * w * 0.22, l * 0.15, w * 0.17, rgb(0.75, 0.12, 0.08), 0, 1.0);
        glint(c, x + l * 0.55, y + s * w * 0.22 - w * 0.06, l * 0.05, w * 0.04);
    }
    glint(c, x + l * 0.04, y - w * 0.18, l * 0.1, w * 0.07);
}

void drawBeetle(Canvas& c, double x, double y, double l, double w, Colour k)
{
    for (int i = 0; i < 3; ++i)
        for (int s : {-1, 1})
        {
            const double bx = x + l * (0.25 - 0.25 * i), by = y + s * w * 0.4;
            legLine(c, bx, by, bx + l * (0.2 - 0.2 * i), by + s * w * 0.42, bx + l * (0.3 - 0.45 * i),
                    by + s * w * 0.62, 3.0, kInk);
        }
    for (int s : {-1, 1})
        legLine(c, x + l * 0.78, y + s * w * 0.12, x + l * 0.92, y + s * w * 0.35, x + l * 0.98,
                y + s * w * 0.55, 2.0, kInk);
    // elytra: two glossy shells meeting along the back
    for (int s : {-1, 1})
        c.fill(
            x - l, y - w, x + l, y + w,
            [=](double px, double py)
            {
                const double u = (px - (x - l * 0.22)) / (l * 0.68), v = (py - y) / (w * 0.72);
                return u * u + v * v <= 1.0 && s * (py - y) >= -0.5;
            },
            [=](double px, double py)
            {
                const double d = std::hypot(px - (x - l * 0.35), py - (y + s * w * 0.3)) / (l * 0.8);
                return clampC(scale(k, 1.3 - 0.7 * std::min(1.0, d)));
            });
    c.fillSolid(
        x - l, y - w, x + l, y + w,
        [=](double px, double py)
        {
            const double u = (px - (x - l * 0.22)) / (l * 0.68), v = (py - y) / (w * 0.72);
            const double d = u * u + v * v;
            return (d <= 1.0 && d >= 0.9) || (d <= 1.0 && std::fabs(py - y) < 0.9);
        },
        ink(k));
    blob(c, x + l * 0.5, y, l * 0.2, w * 0.48, scale(k, 0.8));    // pronotum
    blob(c, x + l * 0.74, y, l * 0.12, w * 0.24, scale(k, 0.6));  // head
    for (int s : {-1, 1})
        glint(c, x - l * 0.3, y + s * w * 0.36 - w * 0.08, l * 0.22, w * 0.07, -0.2, 0.6);
}

namespace
{
void spiderBody(Canvas& c, double x, double y, double l, Colour k, double stepPhase)
{
    for (int i = 0; i < 4; ++i)
        for (int s : {-1, 1})
        {
            const double a = s * (0.55 + i * 0.5) + stepPhase * (i % 2 ? 1 : -1) * s;
            const double bx = x + l * 0.18, by = y;
            const double kx = bx + std::cos(a) * l * 0.55, ky = by + std::sin(a) * l * 0.62;
            const double fa = a + s * (i < 2 ? -0.45 : 0.45);
            legLine(c, bx, by, kx, ky, kx + std::cos(fa) * l * 0.38, ky + std::sin(fa) * l * 0.38, 3.4, kInk);
            c.ellipse(kx, ky, 2.2, 2.2, scale(k, 0.6));  // the knee
        }
    blob(c, x - l * 0.32, y, l * 0.46, l * 0.4, k);  // abdomen
    // its pattern: a dark leaf mark down the back
    c.polygon({x - l * 0.72, y, x - l * 0.45, y - l * 0.14, x - l * 0.12, y - l * 0.06, x - l * 0.02, y,
               x - l * 0.12, y + l * 0.06, x - l * 0.45, y + l * 0.14},
              alpha(rgb(0.35, 0.25, 0.2), 0.75));
    for (int s : {-1, 1})
        for (int i = 0; i < 3; ++i)
            c.ellipse(x - l * (0.55 - 0.15 * i), y + s * l * 0.2, 2.2, 2.2, rgb(0.3, 0.2, 0.15, 0.8));
    blob(c, x + l * 0.25, y, l * 0.24, l * 0.21, scale(k, 0.85));  // cephalothorax
    for (int i = 0; i < 4; ++i)                                    // eyes
        c.ellipse(x + l * 0.42, y - 5.4 + i * 3.6, 1.9, 1.9, rgb(0.55, 0.05, 0.05));
    for (int s : {-1, 1})
        c.line(x + l * 0.45, y + s * 3, x + l * 0.55, y + s * 4.5, 3, rgb(0.3, 0.2, 0.15));  // fangs
    glint(c, x - l * 0.45, y - l * 0.2, l * 0.12, l * 0.06);
}
}  // namespace

void drawSpider(Canvas& c, double x, double y, double l, double, Colour k)
{
    spiderBody(c, x, y, l, k, 0.0);
}

void drawSpiderStep(Canvas& c, double x, double y, double l, double, Colour k)
{
    spiderBody(c, x, y, l, k, 0.2);
}

void drawSpit(Canvas& c, double x, double y, double l, double, Colour k)
{
    c.glow(x, y, l, alpha(k, 0.9));
    blob(c, x, y, l * 0.45, l * 0.4, k, 0, 1.2);
    c.ellipse(x - l * 0.42, y, l * 0.16, l * 0.12, k);
    glint(c, x - l * 0.12, y - l * 0.14, l * 0.14, l * 0.08);
}

// ----- city ---------------------------------------------------------------------------------

namespace
{
// A pigeon from above: tail fan, folded wings with their bars, the neck's sheen and the head.
struct PigeonLook
{
    Colour wing, bar, neck, head, tail;
};

void pigeonAt(Canvas& c, double x, double y, double l, double w, Colour k, const PigeonLook& p)
{
    // the tail, reaching past the wing tips, with its dark end band
    const std::vector<double> tail = {x - l * 0.45, y - w * 0.13, x - l * 0.95, y - w * 0.17, x - l * 0.99, y,
                                      x - l * 0.95, y + w * 0.17, x - l * 0.45, y + w * 0.13};
    shape(c, tail, p.tail);
    c.fillSolid(
        x - l, y - w, x - l * 0.7, y + w,
        [&](double px, double py) { return px < x - l * 0.84 && inPoly(tail, px, py); },
        alpha(ink(p.tail), 0.8));
    // the plump body
    blob(c, x - l * 0.08, y, l * 0.56, w * 0.62, k);
    // the folded wings: two long lobes over the back meeting along the middle, their bars
    // across and the dark primaries at the tips
    for (int s : {-1, 1})
    {
        const double cx = x - l * 0.2, cy = y + s * w * 0.3, rx = l * 0.55, ry = w * 0.3, a = s * 0.12;
        c.ellipse(cx, cy, rx + 1.2, ry + 1.2, ink(p.wing), a);
        c.ball(cx, cy, rx, ry, p.wing, a);
        c.fillSolid(
            cx - rx, cy - ry, cx + rx, cy + ry,
            [=](double px, double py)
            {
                const double u = ((px - cx) * std::cos(a) + (py - cy) * std::sin(a)) / rx;
                const double v = (-(px - cx) * std::sin(a) + (py - cy) * std::cos(a)) / ry;
                return u * u + v * v <= 1.0 && u < -0.55;
            },
            alpha(ink(p.wing), 0.7));
        for (int b = 0; b < 2; ++b)  // the bars, on the outer half of each wing
        {
            const double bx = cx - rx * (0.1 + 0.28 * b);
            c.line(bx, cy + s * ry * 0.2, bx - 2, cy + s * ry * 0.8, 2.4, alpha(p.bar, 0.75));
        }
    }
    // the neck with its green and purple sheen, narrower than the body, then the head
    blob(c, x + l * 0.45, y, l * 0.2, w * 0.32, p.neck, 0, 1.2);
    c.ellipse(x + l * 0.44, y - w * 0.14, l * 0.12, w * 0.11,
              alpha(mix(p.neck, rgb(0.6, 0.3, 0.7), 0.6), 0.8));
    c.ellipse(x + l * 0.44, y + w * 0.14, l * 0.12, w * 0.11,
              alpha(mix(p.neck, rgb(0.2, 0.7, 0.4), 0.6), 0.8));
    blob(c, x + l * 0.7, y, l * 0.18, w * 0.22, p.head);
    shape(c, {x + l * 0.99, y, x + l * 0.84, y - w * 0.07, x + l * 0.84, y + w * 0.07}, rgb(0.3, 0.27, 0.27),
          0.8);
    c.ellipse(x + l * 0.85, y, l * 0.03, w * 0.06, rgb(0.95, 0.93, 0.9));  // the pale cere
    for (int s : {-1, 1})
        c.ellipse(x + l * 0.76, y + s * w * 0.17, 1.6, 1.6, rgb(0.9, 0.45, 0.1));
}
}  // namespace

void drawPigeon(Canvas& c, double x, double y, double l, double w, Colour k)
{
    pigeonAt(c, x, y, l, w, k,
             {scale(k, 0.92), rgb(0.16, 0.18, 0.3), rgb(0.5, 0.66, 0.7), scale(k, 0.86), scale(k, 0.9)});
}

void drawWoodPigeon(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // pinkish grey, a white flash across each wing and a white patch on the neck
    pigeonAt(c, x, y, l, w, k,
             {k, rgb(0.97, 0.97, 0.95), mix(k, rgb(0.6, 0.55, 0.65), 0.4), scale(k, 0.95), scale(k, 0.92)});
    for (int s : {-1, 1})
        c.ellipse(x + l * 0.48, y + s * w * 0.28, l * 0.07, w * 0.06, rgb(0.98, 0.98, 0.96));
}

void drawDove(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // sandy, with the black half collar at the back of the neck
    pigeonAt(c, x, y, l, w, k,
             {mix(k, rgb(0.6, 0.5, 0.4), 0.2), alpha(k, 0.0), k, scale(k, 0.95), scale(k, 0.9)});
    c.fill(
        x, y - w, x + l, y + w,
        [=](double px, double py)
        {
            const double u = (px - (x + l * 0.42)) / (l * 0.25), v = (py - y) / (w * 0.36);
            const double d = u * u + v * v;
            return d <= 1.0 && d >= 0.55 && px < x + l * 0.42;
        },
        [](double, double) { return rgb(0.1, 0.08, 0.08); });
}

void drawDog(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // legs and paws peeking out, a wagging tail, the body, the head with its ears and collar
    for (int sx : {-1, 1})
        for (int s : {-1, 1})
            blob(c, x + sx * l * 0.35 - l * 0.05, y + s * w * 0.6, l * 0.1, w * 0.12, scale(k, 0.8), 0, 1.2);
    c.line(x - l * 0.6, y, x - l * 0.92, y - w * 0.4, 6.5, ink(k));
    c.line(x - l * 0.6, y, x - l * 0.92, y - w * 0.4, 4, k);
    blob(c, x - l * 0.08, y, l * 0.58, w * 0.55, k);
    c.line(x + l * 0.42, y - w * 0.36, x + l * 0.42, y + w * 0.36, 4.5, rgb(0.85, 0.12, 0.12));  // collar
    blob(c, x + l * 0.62, y, l * 0.24, w * 0.38, k);
    blob(c, x + l * 0.88, y, l * 0.12, w * 0.18, mix(k, rgb(0.95, 0.9, 0.8), 0.4), 0, 1.2);  // muzzle
    c.ellipse(x + l * 0.98, y, 3.2, 3.6, kInk);                                              // nose
    for (int s : {-1, 1})
        blob(c, x + l * 0.55, y + s * w * 0.38, l * 0.13, w * 0.17, scale(k, 0.6), s * 0.4, 1.2);  // ears
    glint(c, x - l * 0.25, y - w * 0.3, l * 0.2, w * 0.08, -0.2, 0.3);
}

void drawBicycle(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // from above: the two wheels in line, the frame, the handlebar, and the rider over it
    const Colour tyre = rgb(0.12, 0.12, 0.14);
    c.line(x - l * 0.95, y, x - l * 0.35, y, 5.5, tyre);
    c.line(x + l * 0.35, y, x + l * 0.98, y, 5.5, tyre);
    c.line(x - l * 0.6, y, x + l * 0.7, y, 4, k);                                                // frame
    c.line(x + l * 0.62, y - w * 0.78, x + l * 0.62, y + w * 0.78, 3.2, rgb(0.25, 0.25, 0.28));  // handlebar
    for (int s : {-1, 1})
        c.ellipse(x + l * 0.62, y + s * w * 0.78, 3, 3, kInk);
    // the rider: arms to the bars, shoulders, helmeted head
    for (int s : {-1, 1})
    {
        c.line(x + l * 0.05, y + s * w * 0.55, x + l * 0.6, y + s * w * 0.72, 6.5, ink(rgb(0.9, 0.65, 0.5)));
        c.line(x + l * 0.05, y + s * w * 0.55, x + l * 0.6, y + s * w * 0.72, 4.5, rgb(0.9, 0.65, 0.5));
    }
    blob(c, x - l * 0.05, y, l * 0.28, w * 0.72, rgb(0.9, 0.35, 0.2));  // back and shoulders, a bright jersey
    c.line(x - l * 0.25, y, x + l * 0.12, y, 2, alpha(ink(rgb(0.9, 0.35, 0.2)), 0.5));
    blob(c, x + l * 0.14, y, l * 0.2, w * 0.36, k);  // helmet, the bicycle's colour
    for (int i = -1; i <= 1; ++i)
        c.line(x + l * 0.02, y + i * w * 0.15, x + l * 0.28, y + i * w * 0.12, 1.6, alpha(ink(k), 0.6));
    glint(c, x + l * 0.1, y - w * 0.16, l * 0.07, w * 0.06);
}

namespace
{
// The body of a car seen from above; the roof and lights are drawn by the callers.
void carBody(Canvas& c, double x, double y, double l, double w, Colour k, Colour roof)
{
    for (int sx : {-1, 1})  // wheels peeking out at the sides
        for (int s : {-1, 1})
            c.rect(x + sx * l * 0.55 - l * 0.17, y + s * w * 0.88 - w * 0.12, x + sx * l * 0.55 + l * 0.17,
                   y + s * w * 0.88 + w * 0.12, rgb(0.08, 0.08, 0.09), 3);
    box(c, x - l, y - w * 0.86, x + l, y + w * 0.86, k, w * 0.42);
    // bonnet crease and the boot's edge
    c.line(x + l * 0.55, y - w * 0.45, x + l * 0.92, y - w * 0.35, 1.2, alpha(ink(k), 0.45));
    c.line(x + l * 0.55, y + w * 0.45, x + l * 0.92, y + w * 0.35, 1.2, alpha(ink(k), 0.45));
    // windscreen, roof, rear window and the side windows
    pane(c, {x + l * 0.18, y - w * 0.7, x + l * 0.45, y - w * 0.62, x + l * 0.45, y + w * 0.62, x + l * 0.18,
             y + w * 0.7});
    pane(c, {x - l * 0.6, y - w * 0.64, x - l * 0.45, y - w * 0.7, x - l * 0.45, y + w * 0.7, x - l * 0.6,
             y + w * 0.64});
    for (int s : {-1, 1})
        pane(c, {x - l * 0.42, y + s * w * 0.72, x + l * 0.15, y + s * w * 0.72, x + l * 0.1, y + s * w * 0.8,
                 x - l * 0.38, y + s * w * 0.8});
    box(c, x - l * 0.44, y - w * 0.66, x + l * 0.16, y + w * 0.66, roof, w * 0.2, 1.0);
    for (int s : {-1, 1})
    {
        c.ellipse(x + l * 0.94, y + s * w * 0.58, l * 0.05, w * 0.15, rgb(1.0, 0.97, 0.75));  // headlights
        c.rect(x - l * 0.99, y + s * w * 0.7 - w * 0.16, x - l * 0.93, y + s * w * 0.7, rgb(0.85, 0.1, 0.08),
               1.5);
        c.ellipse(x + l * 0.2, y + s * w * 0.93, l * 0.05, w * 0.08, ink(k));  // mirrors
    }
}
}  // namespace

void drawCar(Canvas& c, double x, double y, double l, double w, Colour k)
{
    carBody(c, x, y, l, w, k, mix(k, rgb(1, 1, 1), 0.08));
    glint(c, x + l * 0.65, y - w * 0.4, l * 0.16, w * 0.07, -0.1, 0.45);
}

void drawPoliceCar(Canvas& c, double x, double y, double l, double w, Colour k)
{
    carBody(c, x, y, l, w, rgb(0.95, 0.96, 0.98), rgb(0.97, 0.98, 1.0));
    // the dark doors and bonnet stripe in the force's colour, the light bar across the roof
    for (int s : {-1, 1})
        c.rect(x - l * 0.35, y + s * w * 0.78 - (s > 0 ? w * 0.08 : 0), x + l * 0.12,
               y + s * w * 0.78 + (s < 0 ? w * 0.08 : 0), k, 2);
    c.rect(x + l * 0.5, y - w * 0.12, x + l * 0.98, y + w * 0.12, k, 2);
    c.rect(x - l * 0.2 - 1.5, y - w * 0.6 - 1.5, x - l * 0.06 + 1.5, y + w * 0.6 + 1.5, kInk, 3);
    c.rect(x - l * 0.2, y - w * 0.6, x - l * 0.06, y, rgb(0.95, 0.15, 0.12), 2);
    c.rect(x - l * 0.2, y, x - l * 0.06, y + w * 0.6, rgb(0.2, 0.4, 1.0), 2);
    glint(c, x - l * 0.15, y - w * 0.4, l * 0.04, w * 0.08, 0, 0.8);
    glint(c, x - l * 0.15, y + w * 0.2, l * 0.04, w * 0.08, 0, 0.8);
}

void drawBus(Canvas& c, double x, double y, double l, double w, Colour k)
{
    for (int sx : {-1, 1})
        for (int s : {-1, 1})
            c.rect(x + sx * l * 0.62 - l * 0.09, y + s * w * 0.9 - w * 0.12, x + sx * l * 0.62 + l * 0.09,
                   y + s * w * 0.9 + w * 0.12, rgb(0.08, 0.08, 0.09), 3);
    box(c, x - l, y - w * 0.9, x + l, y + w * 0.9, k, w * 0.22);
    // a band of side windows along each edge, the windscreen at the front
    for (int s : {-1, 1})
        for (int i = 0; i < 6; ++i)
        {
            const double x1 = x - l * 0.88 + i * l * 0.27;
            pane(c, {x1, y + s * w * 0.68, x1 + l * 0.23, y + s * w * 0.68, x1 + l * 0.23, y + s * w * 0.84,
                     x1, y + s * w * 0.84});
        }
    pane(c, {x + l * 0.88, y - w * 0.8, x + l * 0.98, y - w * 0.7, x + l * 0.98, y + w * 0.7, x + l * 0.88,
             y + w * 0.8});
    // the roof: lighter, with two vents and an air-conditioning housing
    box(c, x - l * 0.9, y - w * 0.6, x + l * 0.84, y + w * 0.6, mix(k, rgb(1, 1, 1), 0.1), 4, 1.0);
    box(c, x - l * 0.35, y - w * 0.38, x + l * 0.1, y + w * 0.38, rgb(0.75, 0.76, 0.78), 3, 1.2);
    for (int i = 0; i < 4; ++i)
        c.line(x - l * 0.3 + i * l * 0.11, y - w * 0.3, x - l * 0.3 + i * l * 0.11, y + w * 0.3, 1.2,
               rgb(0.45, 0.46, 0.5));
    for (double vx : {x + l * 0.45, x - l * 0.7})
        box(c, vx - l * 0.07, y - w * 0.2, vx + l * 0.07, y + w * 0.2, rgb(0.6, 0.62, 0.65), 2, 1.0);
    c.line(x - l * 0.95, y - w * 0.05, x - l * 0.95, y + w * 0.05, 2, kInk);
    for (int s : {-1, 1})
    {
        c.ellipse(x + l * 0.99, y + s * w * 0.62, l * 0.02, w * 0.12, rgb(1.0, 0.97, 0.75));
        c.ellipse(x + l * 0.86, y + s * w * 1.0, l * 0.04, w * 0.07, kInk);  // mirrors
    }
}

void drawHouse(Canvas& c, double x, double y, double l, double, Colour k)
{
    // a pitched roof from above: its ridge along x, the lit slope above it and the shaded one
    // below, rows of tiles, a chimney casting its shadow, and a skylight
    const double x1 = x - l * 0.95, x2 = x + l * 0.95, y1 = y - l * 0.78, y2 = y + l * 0.78;
    c.rect(x1 + 4, y1 + 5, x2 + 4, y2 + 5, rgb(0, 0, 0, 0.3), 4);  // the house's own shadow
    c.rect(x1 - kOut, y1 - kOut, x2 + kOut, y2 + kOut, ink(k), 4);
    for (int s : {-1, 1})
    {
        const double f = s < 0 ? 1.12 : 0.78;
        c.fill(
            x1, s < 0 ? y1 : y, x2, s < 0 ? y : y2,
            [=](double px, double py) { return inRound(px, py, x1, y1, x2, y2, 3) && s * (py - y) >= 0; },
            [=](double px, double py)
            {
                const double t = std::fabs(py - y) / (y2 - y);  // 0 at the ridge, 1 at the eaves
                const double row = std::fmod(std::fabs(py - y), 9.0) < 1.4 ? 0.8 : 1.0;
                const double joint =
                    std::fmod(px - x1 + (static_cast<int>(std::fabs(py - y) / 9.0) % 2) * 6, 12.0) < 1.2
                        ? 0.9
                        : 1.0;
                return clampC(scale(k, f * (1.05 - 0.12 * t) * row * joint));
            });
    }
    c.line(x1, y, x2, y, 4.5, scale(k, 0.55));  // ridge cap
    c.line(x1, y - 1, x2, y - 1, 1.5, clampC(scale(k, 1.3)));
    // chimney
    c.rect(x + l * 0.38 + 5, y - l * 0.62 + 6, x + l * 0.62 + 5, y - l * 0.34 + 6, rgb(0, 0, 0, 0.3), 2);
    box(c, x + l * 0.38, y - l * 0.62, x + l * 0.62, y - l * 0.34, rgb(0.62, 0.35, 0.28), 2, 1.4);
    c.rect(x + l * 0.43, y - l * 0.57, x + l * 0.57, y - l * 0.39, rgb(0.15, 0.12, 0.12), 2);
    // skylight on the shaded slope
    c.rect(x - l * 0.5 - 1.2, y + l * 0.22 - 1.2, x - l * 0.2 + 1.2, y + l * 0.52 + 1.2, kInk, 2);
    pane(c, {x - l * 0.5, y + l * 0.22, x - l * 0.2, y + l * 0.22, x - l * 0.2, y + l * 0.52, x - l * 0.5,
             y + l * 0.52});
}

// ----- sky ----------------------------------------------------------------------------------

void drawBalloon(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // upright, as it rises: the round balloon, its tied knot and the string curling down
    const double cy = y - w * 0.18, rx = l * 0.92, ry = w * 0.74;
    for (int i = 0; i < 12; ++i)
    {
        const double t0 = i / 12.0, t1 = (i + 1) / 12.0;
        c.line(x + std::sin(t0 * 9) * l * 0.12, cy + ry + w * 0.1 + t0 * w * 0.22,
               x + std::sin(t1 * 9) * l * 0.12, cy + ry + w * 0.1 + t1 * w * 0.22, 1.6,
               rgb(0.35, 0.35, 0.38));
    }
    c.polygon({x, cy + ry - 3, x - l * 0.12, cy + ry + w * 0.1, x + l * 0.12, cy + ry + w * 0.1}, ink(k));
    blob(c, x, cy, rx, ry, k);
    c.fill(
        x - rx, cy - ry, x + rx, cy + ry,
        [=](double px, double py)
        {
            const double u = (px - x) / rx, v = (py - cy) / ry;
            return u * u + v * v <= 1.0;
        },
        [=](double px, double py)
        {
            const double d = std::hypot((px - (x + rx * 0.35)) / rx, (py - (cy + ry * 0.4)) / ry);
            return alpha(scale(k, 0.55), std::max(0.0, 0.6 - d) * 0.9);  // the shaded underside
        });
    glint(c, x - rx * 0.38, cy - ry * 0.42, rx * 0.22, ry * 0.12, -0.8, 0.8);
    glint(c, x - rx * 0.55, cy - ry * 0.12, rx * 0.06, ry * 0.05, 0, 0.6);
}

void drawBird(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // spread wings with fingered tips, the body, forked tail, head and beak
    for (int s : {-1, 1})
    {
        const std::vector<double> wing = {x + l * 0.25, y + s * w * 0.12, x + l * 0.05, y + s * w * 0.6,
                                          x - l * 0.18, y + s * w * 1.0,  x - l * 0.32, y + s * w * 0.98,
                                          x - l * 0.3,  y + s * w * 0.55, x - l * 0.22, y + s * w * 0.12};
        shape(c, wing, scale(k, 0.95));
        for (int f = 0; f < 4; ++f)  // the dark flight feathers at the tip
            c.line(x - l * (0.12 + 0.05 * f), y + s * w * (0.62 + 0.08 * f), x - l * (0.2 + 0.04 * f),
                   y + s * w * (0.88 + 0.03 * f), 2.4, alpha(ink(k), 0.75));
        c.line(x + l * 0.12, y + s * w * 0.2, x - l * 0.08, y + s * w * 0.6, 1.2, alpha(ink(k), 0.4));
    }
    shape(c,
          {x - l * 0.45, y - w * 0.08, x - l * 0.95, y - w * 0.22, x - l * 0.8, y, x - l * 0.95, y + w * 0.22,
           x - l * 0.45, y + w * 0.08},
          scale(k, 0.8));
    blob(c, x - l * 0.05, y, l * 0.5, w * 0.2, k);
    blob(c, x + l * 0.52, y, l * 0.18, w * 0.16, scale(k, 0.9));
    c.polygon({x + l * 0.92, y, x + l * 0.68, y - w * 0.06, x + l * 0.68, y + w * 0.06},
              rgb(0.95, 0.55, 0.1));
    for (int s : {-1, 1})
        c.ellipse(x + l * 0.58, y + s * w * 0.09, 1.8, 1.8, kInk);
}

void drawGull(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // long straight wings, grey above with black tips, a white body and a yellow bill
    const Colour mantle = mix(k, rgb(0.55, 0.6, 0.68), 0.45);
    for (int s : {-1, 1})
    {
        const std::vector<double> wing = {x + l * 0.2,  y + s * w * 0.1, x + l * 0.12, y + s * w * 0.55,
                                          x - l * 0.05, y + s * w * 1.0, x - l * 0.2,  y + s * w * 0.98,
                                          x - l * 0.12, y + s * w * 0.5, x - l * 0.18, y + s * w * 0.1};
        shape(c, wing, mantle);
        c.fillSolid(
            x - l, y - w, x + l, y + w,
            [&](double px, double py) { return s * (py - y) > w * 0.78 && inPoly(wing, px, py); }, kInk);
        c.line(x + l * 0.14, y + s * w * 0.15, x + l * 0.06, y + s * w * 0.75, 1.4, alpha(rgb(1, 1, 1), 0.6));
    }
    shape(c,
          {x - l * 0.45, y - w * 0.09, x - l * 0.85, y - w * 0.14, x - l * 0.88, y + w * 0.14, x - l * 0.45,
           y + w * 0.09},
          k);
    blob(c, x - l * 0.05, y, l * 0.5, w * 0.17, k);
    blob(c, x + l * 0.5, y, l * 0.17, w * 0.14, k);
    c.polygon({x + l * 0.92, y, x + l * 0.64, y - w * 0.05, x + l * 0.64, y + w * 0.05},
              rgb(0.98, 0.8, 0.15));
    c.ellipse(x + l * 0.8, y + w * 0.02, 1.6, 1.6, rgb(0.9, 0.2, 0.1));
}

void drawSwallow(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // sickle wings swept back, a deep forked tail, a rust face and a pale breast showing
    for (int s : {-1, 1})
    {
        const std::vector<double> wing = {x + l * 0.25, y + s * w * 0.1,  x + l * 0.1,  y + s * w * 0.55,
                                          x - l * 0.3,  y + s * w * 1.0,  x - l * 0.42, y + s * w * 0.95,
                                          x - l * 0.08, y + s * w * 0.45, x - l * 0.12, y + s * w * 0.1};
        shape(c, wing, k);
        c.line(x + l * 0.12, y + s * w * 0.22, x - l * 0.28, y + s * w * 0.9, 1.2, alpha(rgb(1, 1, 1), 0.3));
    }
    for (int s : {-1, 1})
        shape(c,
              {x - l * 0.4, y + s * w * 0.02, x - l * 0.98, y + s * w * 0.3, x - l * 0.92, y + s * w * 0.34,
               x - l * 0.6, y + s * w * 0.16, x - l * 0.4, y + s * w * 0.12},
              k, 1.2);
    blob(c, x - l * 0.02, y, l * 0.45, w * 0.17, k);
    c.ellipse(x + l * 0.05, y, l * 0.25, w * 0.09, alpha(rgb(0.95, 0.9, 0.8), 0.8));
    blob(c, x + l * 0.48, y, l * 0.15, w * 0.14, k);
    c.ellipse(x + l * 0.6, y, l * 0.07, w * 0.08, rgb(0.75, 0.3, 0.15));
    c.polygon({x + l * 0.78, y, x + l * 0.64, y - w * 0.04, x + l * 0.64, y + w * 0.04}, kInk);
}

void drawCloud(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // puffs, each lit from above with a blue-grey shadow along its lower side; a soft pale
    // rim keeps the cloud's edge clear of the sky
    const double pts[][3] = {{-0.62, 0.18, 0.42}, {-0.28, -0.22, 0.55}, {0.18, -0.3, 0.5},
                             {0.58, 0.05, 0.42},  {0.22, 0.28, 0.5},    {-0.25, 0.3, 0.45}};
    const Colour shadow = rgb(0.62, 0.7, 0.84);
    for (const auto& p : pts)
        c.ellipse(x + p[0] * l, y + p[1] * w * 1.3, p[2] * w * 1.5 + 2.2, p[2] * w * 1.4 + 2.2,
                  rgb(0.45, 0.55, 0.72));
    for (const auto& p : pts)
    {
        const double cx = x + p[0] * l, cy = y + p[1] * w * 1.3, rx = p[2] * w * 1.5, ry = p[2] * w * 1.4;
        c.ellipsePaint(cx, cy, rx, ry,
                       [=](double, double py)
                       {
                           const double t = (py - (cy - ry * 0.4)) / (ry * 1.6);
                           const double e =
                               std::max(0.0, std::min(1.0, t)) * (0.5 + 0.5 * (py > y ? 1.0 : 0.4));
                           return mix(k, shadow, e * e);
                       });
    }
    glint(c, x - l * 0.2, y - w * 0.55, l * 0.2, w * 0.12, -0.1, 0.6);
}

void drawHelicopter(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // skids, tail boom and tail rotor, the cabin with its canopy, and the rotor's blur
    for (int s : {-1, 1})
        c.line(x - l * 0.15, y + s * w * 0.48, x + l * 0.5, y + s * w * 0.48, 3, rgb(0.2, 0.2, 0.22));
    box(c, x - l * 0.95, y - w * 0.09, x - l * 0.05, y + w * 0.09, scale(k, 0.85), 3);
    shape(c,
          {x - l * 0.98, y - w * 0.3, x - l * 0.82, y - w * 0.3, x - l * 0.78, y, x - l * 0.82, y + w * 0.3,
           x - l * 0.98, y + w * 0.3},
          scale(k, 0.8), 1.2);
    c.line(x - l * 0.9, y - w * 0.42, x - l * 0.9, y + w * 0.42, 2.2, alpha(kInk, 0.7));
    blob(c, x + l * 0.2, y, l * 0.45, w * 0.38, k);
    c.fill(
        x, y - w, x + l, y + w,
        [=](double px, double py)
        {
            const double u = (px - (x + l * 0.38)) / (l * 0.27), v = (py - y) / (w * 0.3);
            return u * u + v * v <= 1.0 && px > x + l * 0.3;
        },
        [=](double px, double py)
        {
            const double s = std::fabs((px - x - l * 0.4) / (l * 0.3) - (py - y) / (w * 0.3) * 0.5 + 0.3);
            return s < 0.15 ? rgb(0.8, 0.9, 0.97) : rgb(0.3, 0.45, 0.6);
        });
    c.ellipse(x + l * 0.1, y, l * 0.12, w * 0.14, scale(k, 0.7));  // the rotor's hub housing
    c.ellipse(x + l * 0.1, y, l * 0.85, w * 0.95, rgb(0.1, 0.1, 0.12, 0.14));
    c.ring(x + l * 0.1, y, w * 0.9, w * 0.95, rgb(0.1, 0.1, 0.12, 0.2));
    for (double a : {0.5, 0.5 + M_PI / 2})
    {
        const double dx = std::cos(a) * l * 0.8, dy = std::sin(a) * w * 0.9;
        c.line(x + l * 0.1 - dx, y - dy, x + l * 0.1 + dx, y + dy, 3.5, rgb(0.12, 0.12, 0.14, 0.85));
    }
    c.ellipse(x + l * 0.1, y, 3.5, 3.5, rgb(0.25, 0.25, 0.28));
}

void drawAirship(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // tail fins in a cross, the long envelope with its panel seams, a band and the gondola's
    // shadow on the envelope
    for (int s : {-1, 1})
        shape(c,
              {x - l * 0.6, y + s * w * 0.25, x - l * 0.98, y + s * w * 0.85, x - l * 1.0, y + s * w * 0.3,
               x - l * 0.9, y + s * w * 0.05},
              rgb(0.75, 0.2, 0.18), 1.3);
    blob(c, x, y, l * 0.92, w * 0.62, k);
    for (int i = -2; i <= 2; ++i)
        c.fillSolid(
            x - l, y - w, x + l, y + w,
            [=](double px, double py)
            {
                const double u = (px - x) / (l * 0.92), v = (py - y) / (w * 0.62);
                const double d = u * u + v * v;
                const double seam = i * 0.28 * std::sqrt(std::max(0.0, 1.0 - u * u));
                return d <= 0.97 && std::fabs(v - seam) < 0.03;
            },
            alpha(ink(k), 0.35));
    c.fillSolid(
        x - l, y - w, x + l, y + w,
        [=](double px, double py)
        {
            const double u = (px - x) / (l * 0.92), v = (py - y) / (w * 0.62);
            return u * u + v * v <= 0.98 && std::fabs(u - 0.35) < 0.06;
        },
        rgb(0.75, 0.2, 0.18, 0.9));
    c.line(x - l * 0.9, y - 1, x + l * 0.88, y - 1, 1.2, alpha(rgb(0.5, 0.5, 0.5), 0.3));
    glint(c, x - l * 0.1, y - w * 0.32, l * 0.4, w * 0.08, -0.05, 0.5);
    c.line(x + l * 0.82, y - w * 0.05, x + l * 0.9, y + w * 0.05, 2, kInk);  // the mooring cone
}

void drawPlane(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // swept wings with engines, the tailplane, the fuselage with its cockpit and a stripe
    for (int s : {-1, 1})
    {
        shape(c,
              {x + l * 0.22, y + s * w * 0.12, x - l * 0.25, y + s * w * 1.0, x - l * 0.38, y + s * w * 1.0,
               x - l * 0.12, y + s * w * 0.12},
              scale(k, 0.92));
        box(c, x - l * 0.02, y + s * w * 0.45 - w * 0.07, x + l * 0.2, y + s * w * 0.45 + w * 0.07,
            scale(k, 0.7), 3, 1.2);
        shape(c,
              {x - l * 0.72, y + s * w * 0.08, x - l * 0.92, y + s * w * 0.42, x - l * 0.99, y + s * w * 0.42,
               x - l * 0.9, y + s * w * 0.08},
              scale(k, 0.9), 1.2);
    }
    box(c, x - l * 0.98, y - w * 0.12, x + l * 0.98, y + w * 0.12, k, w * 0.12);
    c.line(x - l * 0.8, y, x + l * 0.7, y, 2.2, rgb(0.85, 0.15, 0.15, 0.9));
    pane(c, {x + l * 0.82, y - w * 0.08, x + l * 0.93, y - w * 0.04, x + l * 0.93, y + w * 0.04, x + l * 0.82,
             y + w * 0.08});
    glint(c, x + l * 0.2, y - w * 0.05, l * 0.3, w * 0.025, 0, 0.45);
}

}  // namespace art
