#include "worldkinds.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
        x1, y1, x2, y2, [&xy](double px, double py) { return polygonHas(xy, px, py); },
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
void pane(Canvas& c, const std::vector<double>& xy, Colour glass = kGlass)
{
    double x1, y1, x2, y2;
    bounds(xy, &x1, &y1, &x2, &y2);
    c.fill(
        x1, y1, x2, y2, [&xy](double px, double py) { return polygonHas(xy, px, py); },
        [=](double px, double py)
        {
            const double s = std::fabs(((px - x1) + (py - y1)) / (x2 - x1 + y2 - y1) - 0.35);
            return s < 0.08 ? mix(glass, rgb(0.75, 0.85, 0.95), 0.55) : mix(glass, rgb(0.3, 0.4, 0.5), 0.3);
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

// A leaf-shaped outline (a folded wing, a feather, a fin) from (x0, y0) to (x1, y1): it swells
// to `outer` on the side `side` (+1: to the left of the direction of travel in screen space,
// that is towards +y for a shape pointing -x) and to `inner` on the other, and tapers to a
// point at (x1, y1). The rounder end is at (x0, y0).
std::vector<double> leaf(double x0, double y0, double x1, double y1, double outer, double inner, int side)
{
    const int n = 16;
    const double len = std::hypot(x1 - x0, y1 - y0), nx = -(y1 - y0) / len * side,
                 ny = (x1 - x0) / len * side;
    std::vector<double> xy;
    for (int i = 0; i <= n; ++i)
    {
        const double t = static_cast<double>(i) / n,
                     off = outer * std::pow(std::sin(M_PI * (0.06 + 0.94 * std::pow(t, 0.75))), 0.45);
        xy.push_back(x0 + (x1 - x0) * t - nx * off);
        xy.push_back(y0 + (y1 - y0) * t - ny * off);
    }
    for (int i = n; i >= 0; --i)
    {
        const double t = static_cast<double>(i) / n, off = inner * std::sin(M_PI * (0.08 + 0.92 * t));
        xy.push_back(x0 + (x1 - x0) * t + nx * off);
        xy.push_back(y0 + (y1 - y0) * t + ny * off);
    }
    return xy;
}

// An egg-shaped outline centred at (x, y), pointing +x: `front` and `back` are its reach along
// x, `half` its half width at the middle; `taper` (0..1) narrows the back end.
std::vector<double> egg(double x, double y, double front, double back, double half, double taper)
{
    std::vector<double> xy;
    for (int i = 0; i < 40; ++i)
    {
        const double a = 2 * M_PI * i / 40, u = std::cos(a);
        xy.push_back(x + u * (u > 0 ? front : back));
        xy.push_back(y + std::sin(a) * half * (u > 0 ? 1.0 : 1.0 + taper * u));
    }
    return xy;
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
            const double fx = kx + std::cos(fa) * l * 0.38, fy = ky + std::sin(fa) * l * 0.38;
            legLine(c, bx, by, kx, ky, fx, fy, 4.4, ink(k));
            legLine(c, bx, by, kx, ky, fx, fy, 3.2, k);
            for (double t : {0.45, 0.8})  // dark bands
            {
                c.ellipse(bx + (kx - bx) * t, by + (ky - by) * t, 1.8, 1.8, rgb(0.3, 0.22, 0.18));
                c.ellipse(kx + (fx - kx) * t, ky + (fy - ky) * t, 1.6, 1.6, rgb(0.3, 0.22, 0.18));
            }
            c.ellipse(kx, ky, 2.4, 2.4, scale(k, 0.6));  // the knee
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

// ----- table --------------------------------------------------------------------------------

void drawTeacup(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a cup of tea on its saucer, from above: the white saucer with its coloured band and gold
    // line, the cup's shadow on it, the cup's coloured wall, its white lip and the inner wall
    // falling away to the tea, the window's light on the tea, and the handle reaching out past
    // the saucer's rim to the right
    const double cx = x - l * 0.24, r = w * 0.97, cr = w * 0.64;
    const Colour china = rgb(0.98, 0.97, 0.95), gold = rgb(0.85, 0.66, 0.2);
    c.ellipse(cx + 3, y + 4, r, r, rgb(0, 0, 0, 0.22));  // the saucer's shadow on the cloth
    blob(c, cx, y, r, r, china);
    c.ring(cx, y, r * 0.8, r * 0.93, k);
    c.ring(cx, y, r * 0.75, r * 0.78, gold);
    c.ellipse(cx + 5, y + 6, cr, cr, rgb(0.2, 0.2, 0.3, 0.3));  // the cup's shadow on the saucer
    // the handle: a loop in the cup's colour, the saucer and cloth showing through it
    const double hx = x + l * 0.5, hrx = l * 0.3, hry = w * 0.3;
    auto loop = [=](double px, double py, double grow)
    {
        const double u = (px - hx) / (hrx + grow), v = (py - y) / (hry + grow);
        const double iu = (px - (hx + hrx * 0.1)) / (hrx * 0.58 - grow), iv = (py - y) / (hry * 0.5 - grow);
        return u * u + v * v <= 1.0 && iu * iu + iv * iv > 1.0 && px > cx;
    };
    c.fillSolid(
        hx - hrx - 3, y - hry - 3, hx + hrx + 3, y + hry + 3,
        [=](double px, double py) { return loop(px, py, 1.6); }, ink(k));
    c.fill(
        hx - hrx, y - hry, hx + hrx, y + hry, [=](double px, double py) { return loop(px, py, 0.0); },
        [=](double px, double py) { return lit(k, px, py, hx, y, hry); });
    c.line(hx - hrx * 0.3, y - hry * 0.75, hx + hrx * 0.5, y - hry * 0.65, 1.4, alpha(rgb(1, 1, 1), 0.55));
    // the cup: its coloured wall, white lip and the inner wall down to the tea
    blob(c, cx, y, cr, cr, k);
    c.ring(cx, y, cr * 0.8, cr * 0.9, china);
    c.ring(cx, y, cr * 0.88, cr * 0.91, gold);
    c.ellipsePaint(cx, y, cr * 0.8, cr * 0.8,
                   [=](double px, double py)
                   {
                       // the inner wall: in shade on the side towards the light, lit across from it
                       const double t = ((px - cx) + (py - y)) / (cr * 1.6);
                       return mix(rgb(0.72, 0.72, 0.78), china, 0.5 + 0.5 * t);
                   });
    c.ellipsePaint(cx, y, cr * 0.6, cr * 0.6,
                   [=](double px, double py)
                   {
                       const double t = std::hypot(px - (cx + cr * 0.15), py - (y + cr * 0.15)) / (cr * 0.7);
                       return mix(rgb(0.62, 0.32, 0.1), rgb(0.36, 0.16, 0.05), std::min(1.0, t));
                   });
    glint(c, cx - cr * 0.15, y - cr * 0.22, cr * 0.2, cr * 0.07, -0.7, 0.65);
    glint(c, cx + cr * 0.52, y - cr * 0.52, cr * 0.07, cr * 0.06, 0, 0.85);
}

void drawFork(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a table fork, tines forward: the broad rounded end of the handle with an engraved line,
    // the slim neck, the shoulders spreading to four pointed tines with clear gaps between
    // them; polished steel, a bright streak along its lit side and a dark one along the other
    std::vector<double> outline;
    // along the upper edge from the handle's end to the first tine, then back along the lower
    const double half[][2] = {{-0.98, 0.0}, {-0.97, 0.3}, {-0.92, 0.42}, {-0.8, 0.44}, {-0.5, 0.34},
                              {-0.2, 0.2},  {0.08, 0.18}, {0.2, 0.3},    {0.3, 0.62},  {0.36, 0.88}};
    for (const auto& p : half)
    {
        outline.push_back(x + l * p[0]);
        outline.push_back(y - w * p[1]);
    }
    // the four tines, each out to its point and back, the gaps between them reaching in to the head
    const double tw = 0.3, gap = (1.76 - 4 * tw) / 3;  // tine width and gap, in w, across 1.76 w
    for (int i = 0; i < 4; ++i)
    {
        const double top = -0.88 + i * (tw + gap), bottom = top + tw;
        if (i > 0)
        {
            outline.push_back(x + l * 0.44);
            outline.push_back(y + w * top);
        }
        outline.push_back(x + l * 0.93);
        outline.push_back(y + w * top);
        outline.push_back(x + l * 0.99);
        outline.push_back(y + w * (top + bottom) / 2);
        outline.push_back(x + l * 0.93);
        outline.push_back(y + w * bottom);
        if (i < 3)
        {
            outline.push_back(x + l * 0.44);
            outline.push_back(y + w * bottom);
        }
    }
    for (int i = static_cast<int>(sizeof(half) / sizeof(half[0])) - 1; i >= 0; --i)
    {
        outline.push_back(x + l * half[i][0]);
        outline.push_back(y + w * half[i][1]);
    }
    const Colour handle = rgb(0.52, 0.06, 0.05);
    const double handleEnd = x - l * 0.22;
    const Colour edge = ink(k);
    for (size_t i = 0; i < outline.size(); i += 2)
    {
        const size_t j = (i + 2) % outline.size();
        c.line(outline[i], outline[i + 1], outline[j], outline[j + 1], 2.4, edge);
    }
    double x1, y1, x2, y2;
    bounds(outline, &x1, &y1, &x2, &y2);
    c.fill(
        x1, y1, x2, y2, [&](double px, double py) { return polygonHas(outline, px, py); },
        [=](double px, double py)
        {
            // steel: bright along the upper side, dark along the lower, banded as polished
            // metal reflects the room; the handle is red bakelite, lit along its upper side
            const double v = (py - y) / w;
            if (px < handleEnd)
                return clampC(scale(handle, 1.25 - 0.5 * (v + 0.5)));
            const double band = 0.5 + 0.5 * std::cos(v * 5.2 + 0.9);
            return clampC(scale(mix(k, rgb(1, 1, 1), 0.25 * band), 1.25 - 0.45 * (v + 0.5)));
        });
    c.line(x - l * 0.9, y - w * 0.2, x - l * 0.3, y - w * 0.1, 1.4,
           rgb(1, 1, 1, 0.45));  // the handle's shine
    c.line(x + l * 0.5, y - w * 0.72, x + l * 0.9, y - w * 0.72, 1.2, rgb(1, 1, 1, 0.75));  // a tine's shine
    // the steel collar where the handle meets the neck, and the handle's two rivets
    c.line(handleEnd, y - w * 0.24, handleEnd, y + w * 0.24, 2.4, mix(k, rgb(1, 1, 1), 0.3));
    for (double rx : {x - l * 0.75, x - l * 0.45})
        c.ellipse(rx, y + w * 0.02, 2.0, 2.0, mix(k, rgb(1, 1, 1), 0.4));
}

namespace
{
// A closed outline round (x, y): radius r at angle a times (1 + wobble(a)).
std::vector<double> roundish(double x, double y, double rx, double ry,
                             const std::function<double(double)>& wobble)
{
    std::vector<double> xy;
    for (int i = 0; i < 72; ++i)
    {
        const double a = 2 * M_PI * i / 72, k = 1.0 + wobble(a);
        xy.push_back(x + std::cos(a) * rx * k);
        xy.push_back(y + std::sin(a) * ry * k);
    }
    return xy;
}
}  // namespace

void drawCrumb(Canvas& c, double x, double y, double l, double, Colour k)
{
    // a crumb of cake: an uneven chunk, its brown crust along one side, the crumb inside paler
    // and full of little holes
    Rng r(37);
    std::vector<double> chunk;
    for (int i = 0; i < 11; ++i)
    {
        const double a = 2 * M_PI * i / 11 + r.range(-0.12, 0.12), rr = l * r.range(0.74, 0.95);
        chunk.push_back(x + std::cos(a) * rr);
        chunk.push_back(y + std::sin(a) * rr);
    }
    const Colour inside = mix(k, rgb(0.98, 0.86, 0.6), 0.28);
    shape(c, chunk, inside, 1.7);
    c.fillSolid(
        x - l, y - l, x + l, y + l,
        [&](double px, double py)
        { return polygonHas(chunk, px, py) && (px - x) * 0.5 + (py - y) > l * 0.3; },
        alpha(scale(k, 0.85), 0.95));  // the crust
    for (int i = 0; i < 14; ++i)       // the holes
    {
        const double hx = x + r.range(-0.55, 0.5) * l, hy = y + r.range(-0.6, 0.2) * l,
                     hr = r.range(1.5, 3.5);
        if (polygonHas(chunk, hx, hy))
        {
            c.ellipse(hx, hy, hr, hr * 0.8, alpha(scale(k, 0.6), 0.7), r.range(0, 3));
            c.ellipse(hx - hr * 0.3, hy - hr * 0.3, hr * 0.5, hr * 0.4, alpha(scale(inside, 1.1), 0.6));
        }
    }
    glint(c, x - l * 0.35, y - l * 0.4, l * 0.16, l * 0.07, -0.6, 0.45);
}

void drawPea(Canvas& c, double x, double y, double l, double, Colour k)
{
    // a garden pea: not quite round, dented where it pressed on its neighbours in the pod,
    // glossy, lit back from the table along its lower edge, with the pale scar where it hung
    const double r = l * 0.9;
    const std::vector<double> pea = roundish(
        x, y, r, r, [](double a) { return 0.018 * std::sin(3 * a + 0.4) + 0.012 * std::sin(5 * a + 2); });
    shape(c, pea, k, 1.8);
    c.ellipse(x + r * 0.3, y + r * 0.28, r * 0.34, r * 0.2, alpha(scale(k, 0.78), 0.35), 0.7);
    c.ellipse(x - r * 0.38, y + r * 0.18, r * 0.2, r * 0.3, alpha(scale(k, 0.8), 0.3), -0.3);
    c.fillSolid(
        x - r * 1.1, y - r * 1.1, x + r * 1.1, y + r * 1.1,
        [&](double px, double py) {
            return polygonHas(pea, px, py) && std::hypot(px - x, py - y) > r * 0.8 &&
                   (px - x) + (py - y) > r * 0.7;
        },
        alpha(mix(k, rgb(1.0, 1.0, 0.7), 0.45), 0.55));
    blob(c, x + r * 0.5, y - r * 0.08, r * 0.17, r * 0.1, mix(k, rgb(0.96, 0.93, 0.72), 0.65), 1.1, 1.0);
    c.line(x + r * 0.47, y - r * 0.16, x + r * 0.53, y, 1.3, alpha(ink(k), 0.8));
    glint(c, x - r * 0.36, y - r * 0.4, r * 0.24, r * 0.12, -0.6, 0.75);
    glint(c, x - r * 0.1, y - r * 0.6, r * 0.05, r * 0.04, 0, 0.8);
}

void drawGrape(Canvas& c, double x, double y, double l, double, Colour k)
{
    // a grape: an oval berry dusted with its pale bloom, the light glowing through its far
    // side, with the stub of its stalk on the little cap it grew on
    const double rx = l * 0.74, ry = l * 0.84, cy = y + l * 0.1;
    const Colour wood = rgb(0.5, 0.38, 0.2), cap = rgb(0.46, 0.56, 0.24);
    c.ellipse(x, cy, rx + 1.8, ry + 1.8, ink(k));
    c.ellipsePaint(x, cy, rx, ry,
                   [=](double px, double py)
                   {
                       // lit from the upper left, the light through the berry glowing low on the right
                       const Colour body = lit(k, px, py, x, cy, std::max(rx, ry));
                       const double g = std::max(
                           0.0,
                           1.0 - std::hypot((px - (x + rx * 0.35)) / rx, (py - (cy + ry * 0.45)) / ry) / 0.6);
                       return clampC(mix(body, mix(k, rgb(1.0, 0.45, 0.75), 0.45), 0.6 * g));
                   });
    Rng r(29);
    for (int i = 0; i < 60; ++i)  // the bloom
    {
        const double a = r.range(0, 2 * M_PI), d = std::sqrt(r.next()) * 0.9;
        const double bx = x + std::cos(a) * rx * d, by = cy + std::sin(a) * ry * d;
        if ((bx - x) / rx + (by - cy) / ry < 0.4)
            c.ellipse(bx, by, r.range(1.0, 2.4), r.range(0.8, 1.8), rgb(0.86, 0.86, 0.95, 0.3),
                      r.range(0, 3));
    }
    c.ellipse(x - rx * 0.05, cy - ry * 0.2, rx * 0.6, ry * 0.5, rgb(0.85, 0.85, 0.95, 0.12));
    // the cap and the stalk's stub
    blob(c, x, cy - ry * 0.93, rx * 0.26, ry * 0.1, cap, 0, 1.2);
    c.line(x, cy - ry * 0.95, x + rx * 0.12, cy - ry * 1.18, 5.0, ink(wood));
    c.line(x, cy - ry * 0.95, x + rx * 0.12, cy - ry * 1.18, 3.2, wood);
    glint(c, x - rx * 0.4, cy - ry * 0.32, rx * 0.1, ry * 0.14, -0.3, 0.85);
    glint(c, x - rx * 0.5, cy + ry * 0.05, rx * 0.04, ry * 0.08, 0, 0.5);
}

void drawCookie(Canvas& c, double x, double y, double l, double, Colour k)
{
    // an iced biscuit: the golden biscuit with its bumpy edge browned in the oven, the icing
    // poured on top in its own colour, glossy, with sprinkles scattered over it
    const double r = l * 0.94;
    const Colour biscuit = rgb(0.88, 0.64, 0.3), baked = rgb(0.64, 0.4, 0.16);
    const std::vector<double> edge =
        roundish(x, y, r, r, [](double a) { return 0.025 * std::sin(7 * a) + 0.018 * std::sin(12 * a + 1); });
    shape(c, edge, biscuit, 1.8);
    c.fillSolid(
        x - r * 1.1, y - r * 1.1, x + r * 1.1, y + r * 1.1,
        [&](double px, double py)
        { return polygonHas(edge, px, py) && std::hypot(px - x, py - y) > r * 0.8; },
        alpha(baked, 0.45));
    Rng rc(53);
    for (int i = 0; i < 14; ++i)  // cracks and pits in the baked rim
    {
        const double a = rc.range(0, 2 * M_PI), d = rc.range(0.8, 0.9) * r;
        c.ellipse(x + std::cos(a) * d, y + std::sin(a) * d, rc.range(1.2, 2.4), rc.range(0.8, 1.6),
                  alpha(ink(baked), 0.45), a);
    }
    // the icing, a little uneven at its edge, its shadow on the biscuit below right
    const std::vector<double> icing =
        roundish(x, y, r * 0.72, r * 0.72,
                 [](double a) { return 0.05 * std::sin(5 * a + 1) + 0.03 * std::sin(9 * a); });
    std::vector<double> shadow;
    for (size_t i = 0; i < icing.size(); i += 2)
    {
        shadow.push_back(icing[i] + 2.5);
        shadow.push_back(icing[i + 1] + 3);
    }
    c.polygon(shadow, alpha(baked, 0.5));
    shape(c, icing, k, 1.2);
    c.fillSolid(
        x - r, y - r, x + r, y + r,
        [&](double px, double py)
        {
            return polygonHas(icing, px, py) && std::hypot(px - x, py - y) > r * 0.6 &&
                   (px - x) + (py - y) < -r * 0.5;
        },
        alpha(rgb(1, 1, 1), 0.3));
    const Colour sprinkles[] = {rgb(0.98, 0.98, 0.96), rgb(0.98, 0.85, 0.2), rgb(0.25, 0.55, 0.95),
                                rgb(0.35, 0.75, 0.35), rgb(0.4, 0.22, 0.12)};
    Rng rs(47);
    for (int i = 0; i < 22; ++i)
    {
        const double a = rs.range(0, 2 * M_PI), d = std::sqrt(rs.next()) * r * 0.56, s = rs.range(0, 3);
        const double sx = x + std::cos(a) * d, sy = y + std::sin(a) * d, len = r * 0.07;
        const Colour col = sprinkles[i % 5];
        c.line(sx - std::cos(s) * len, sy - std::sin(s) * len, sx + std::cos(s) * len, sy + std::sin(s) * len,
               4.2, ink(col));
        c.line(sx - std::cos(s) * len, sy - std::sin(s) * len, sx + std::cos(s) * len, sy + std::sin(s) * len,
               2.8, col);
    }
    glint(c, x - r * 0.32, y - r * 0.36, r * 0.2, r * 0.08, -0.7, 0.7);
}

// ----- fish tank ----------------------------------------------------------------------------

namespace
{
// A fish's body from above, facing +x: the snout `front` ahead of (x, y), the root of the tail
// `back` behind it, `half` the half width at its widest, `widest` of the way from the snout to
// the tail's root, `root` the half width there. The body bends sideways by `bend` px at the
// tail's root, as a swimming fish does (the bend grows with the square of the distance back
// from (x, y)). `blunt` squares off the snout (1 round, more: broader, as a pike's bill).
struct FishShape
{
    double x, y, front, back, half, widest, root, bend, blunt;

    // How far along the body x lies: 0 at the snout, 1 at the tail's root.
    double along(double px) const { return (x + front - px) / (front + back); }
    double tailX() const { return x - back; }
    // The midline at x.
    double mid(double px) const
    {
        const double t = std::max(0.0, (x - px) / back);
        return y + bend * t * t;
    }
    // The midline's angle at the tail's root (radians, 0 pointing +x).
    double tailAngle() const { return std::atan2(2.0 * bend / back, 1.0); }
    double halfAt(double u) const
    {
        if (u <= 0.0)
            return 0.0;
        if (u >= 1.0)
            return root;
        if (u < widest)
        {
            const double t = (widest - u) / widest;
            return half * std::pow(1.0 - std::pow(t, 2.0 * blunt), 0.5 / blunt);
        }
        const double t = (u - widest) / (1.0 - widest);
        return root + (half - root) * std::pow(std::cos(t * M_PI / 2), 1.3);
    }
    bool inside(double px, double py) const
    {
        const double u = along(px);
        return u >= 0.0 && u <= 1.0 && std::fabs(py - mid(px)) <= halfAt(u);
    }
    // Across the body at (px, py): -1 on the upper edge, 0 on the midline, 1 on the lower.
    double across(double px, double py) const
    {
        const double h = halfAt(along(px));
        return h > 0 ? (py - mid(px)) / h : 0.0;
    }
    std::vector<double> outline() const
    {
        std::vector<double> xy;
        const int n = 40;
        for (int side : {-1, 1})
            for (int j = 0; j <= n; ++j)
            {
                const int i = side < 0 ? j : n - j;
                const double u = 0.5 - 0.5 * std::cos(M_PI * i / n), px = x + front - u * (front + back);
                xy.push_back(px);
                xy.push_back(mid(px) + side * halfAt(u));
            }
        return xy;
    }
};

// Points given relative to (ox, oy) along -x, turned by angle a about it (a tail fin that
// follows the body's bend).
std::vector<double> turned(const std::vector<double>& rel, double ox, double oy, double a)
{
    std::vector<double> xy;
    const double ca = std::cos(a), sa = std::sin(a);
    for (size_t i = 0; i + 1 < rel.size(); i += 2)
    {
        xy.push_back(ox + rel[i] * ca - rel[i + 1] * sa);
        xy.push_back(oy + rel[i] * sa + rel[i + 1] * ca);
    }
    return xy;
}

// A fin: a thin membrane in its own colour, a little see-through, outlined, with rays spreading
// from its base at (bx, by) to its outer edge.
void fin(Canvas& c, const std::vector<double>& xy, double bx, double by, Colour k, double opacity = 0.88)
{
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        c.line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], 1.6, alpha(ink(k), 0.85));
    }
    double x1, y1, x2, y2;
    bounds(xy, &x1, &y1, &x2, &y2);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, r = std::max(x2 - x1, y2 - y1) / 2;
    c.fill(
        x1, y1, x2, y2, [&xy](double px, double py) { return polygonHas(xy, px, py); },
        [=](double px, double py) { return alpha(lit(k, px, py, cx, cy, r), opacity); });
    for (size_t i = 1; i + 1 < n; i += 2)
        c.line(bx, by, bx + (xy[2 * i] - bx) * 0.9, by + (xy[2 * i + 1] - by) * 0.9, 0.9,
               alpha(ink(k), 0.35));
}

// The body: its outline, the back darker along the midline and the flanks paler towards the
// edges, lit from the upper left; scales as fine arcs.
void fishBody(Canvas& c, const FishShape& f, Colour back, Colour flank, double scaleSize)
{
    const std::vector<double> xy = f.outline();
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        c.line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], 2 * kOut, ink(back));
    }
    double x1, y1, x2, y2;
    bounds(xy, &x1, &y1, &x2, &y2);
    c.fill(
        x1, y1, x2, y2, [&](double px, double py) { return f.inside(px, py); },
        [&](double px, double py)
        {
            const double v = f.across(px, py), u = f.along(px);
            const Colour col = mix(back, flank, std::pow(std::min(1.0, std::fabs(v)), 1.8));
            return clampC(scale(col, 1.1 - 0.16 * v - 0.12 * u));
        });
    // scales: the rear edge of each, in staggered rows along the body
    c.fillSolid(
        x1, y1, x2, y2,
        [&](double px, double py)
        {
            const double u = f.along(px);
            if (u < 0.3 || u > 0.97 || !f.inside(px, py))
                return false;
            const double sy = (py - f.mid(px)) / scaleSize, row = std::floor(sy + 0.5);
            const double sx = (px - f.x) / scaleSize + (static_cast<int>(row) % 2 ? 0.5 : 0.0);
            const double cx = std::floor(sx + 0.5), dx = sx - cx, dy = sy - row;
            const double d = std::hypot(dx, dy);
            return dx < 0.05 && d > 0.42 && d < 0.56;
        },
        alpha(ink(back), 0.28));
}

// An eye on the side of the head: a ring of its colour, the black pupil and a glint.
void fishEye(Canvas& c, double x, double y, double r, Colour iris)
{
    c.ellipse(x, y, r + 1.2, r + 1.2, kInk);
    c.ellipse(x, y, r, r, iris);
    c.ellipse(x + r * 0.15, y, r * 0.6, r * 0.6, rgb(0.03, 0.03, 0.05));
    c.ellipse(x - r * 0.2, y - r * 0.3, r * 0.26, r * 0.26, rgb(1, 1, 1, 0.95));
}

// A fish's forked tail fin at the root of its body, following its bend: lobes `length` long,
// spreading `spread` to each side.
void forkedTail(Canvas& c, const FishShape& f, double length, double spread, Colour k)
{
    const double tx = f.tailX(), ty = f.mid(tx), a = f.tailAngle() + M_PI;
    const std::vector<double> rel = {-2,
                                     -f.root * 1.1,
                                     length * 0.55,
                                     -spread * 0.75,
                                     length,
                                     -spread,
                                     length * 0.92,
                                     -spread * 0.55,
                                     length * 0.55,
                                     0,
                                     length * 0.92,
                                     spread * 0.55,
                                     length,
                                     spread,
                                     length * 0.55,
                                     spread * 0.75,
                                     -2,
                                     f.root * 1.1};
    fin(c, turned(rel, tx, ty, a), tx, ty, k);
}
// Where the paired fins of a fish drawn round (x, y) reach, each side of it: the pelvic fins
// from the body's edge at `pelvicAt` (in w) a fifth of its length behind the middle, reaching `pelvicBack` (in l) back
// and `pelvicOut` (in w) out; the pectoral fins from behind the head at `pectoralAt` (in w) back
// to `pectoralTip` (in l, ahead of the middle) and `pectoralOut` out, `pectoralWidth` and
// `pectoralInner` wide on either side of their line (in w), and how opaque they are.
struct FinSpread
{
    double pelvicAt, pelvicBack, pelvicOut, pectoralAt, pectoralTip, pectoralOut, pectoralWidth,
        pectoralInner, pectoralOpacity;
};

void pairedFins(Canvas& c, const FishShape& f, double x, double y, double l, double w, const FinSpread& g,
                Colour k)
{
    const double px = x - l * 0.2;
    for (int s : {-1, 1})
    {
        fin(c,
            leaf(px, f.mid(px) + s * w * g.pelvicAt, px - l * g.pelvicBack, f.mid(px) + s * w * g.pelvicOut,
                 w * 0.14, w * 0.05, -s),
            px, f.mid(px) + s * w * g.pelvicAt, k);
        fin(c,
            leaf(x + l * 0.4, y + s * w * g.pectoralAt, x + l * g.pectoralTip, y + s * w * g.pectoralOut,
                 w * g.pectoralWidth, w * g.pectoralInner, -s),
            x + l * 0.4, y + s * w * g.pectoralAt, k, g.pectoralOpacity);
    }
}
}  // namespace

void drawMinnow(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a minnow from above, swimming: a slim olive back with its dorsal fin, silvery flanks with
    // a row of dark blotches, fins spread at its sides, a forked tail following the body's
    // bend, big eyes on the sides of its blunt head
    const Colour back = mix(scale(k, 0.75), rgb(0.3, 0.38, 0.42), 0.4),
                 flank = mix(k, rgb(0.97, 0.98, 1.0), 0.6), finK = mix(k, rgb(0.95, 0.8, 0.65), 0.35);
    const FishShape f{x + l * 0.04, y, l * 0.92, l * 0.6, w * 0.5, 0.3, w * 0.12, w * 0.1, 1.0};
    forkedTail(c, f, l * 0.42, w * 0.8, finK);
    pairedFins(c, f, x, y, l, w, {0.25, 0.2, 0.62, 0.32, 0.14, 0.95, 0.24, 0.1, 0.8}, finK);
    fishBody(c, f, back, flank, w * 0.16);
    // the dark blotches along each flank and the dark line down the back
    for (int s : {-1, 1})
        for (int i = 0; i < 6; ++i)
        {
            const double bx = x - l * (0.45 - 0.15 * i), u = f.along(bx);
            c.ellipse(bx, f.mid(bx) + s * f.halfAt(u) * 0.66, l * 0.05, f.halfAt(u) * 0.14,
                      alpha(ink(back), 0.55));
        }
    for (int i = 0; i < 12; ++i)
    {
        const double x0 = x + l * (0.5 - 0.09 * i), x1 = x0 - l * 0.09;
        c.line(x0, f.mid(x0), x1, f.mid(x1), 2.2, alpha(ink(back), 0.45));
    }
    // the dorsal fin: folded along the back, its rays across it
    for (int i = 0; i < 7; ++i)
    {
        const double fx = x - l * (0.02 + 0.05 * i);
        c.line(fx + l * 0.02, f.mid(fx) - w * 0.07, fx - l * 0.03, f.mid(fx) + w * 0.07, 1.6,
               alpha(mix(back, finK, 0.5), 0.9));
    }
    // the gill covers, the eyes, the nostrils and a shine along the back
    for (int s : {-1, 1})
    {
        const double gx = x + l * 0.42;
        c.line(gx, y + s * w * 0.42, gx + l * 0.07, y + s * w * 0.14, 1.4, alpha(ink(back), 0.6));
        fishEye(c, x + l * 0.64, y + s * w * 0.3, w * 0.12, rgb(0.95, 0.82, 0.45));
        c.ellipse(x + l * 0.86, y + s * w * 0.1, 1.1, 1.1, alpha(kInk, 0.7));
    }
    glint(c, x + l * 0.2, y - w * 0.22, l * 0.22, w * 0.05, -0.05, 0.55);
}

namespace
{
void pikeAt(Canvas& c, double x, double y, double l, double w, Colour k, bool jawsOpen)
{
    // a pike from above, lurking: long and narrow, its broad flat bill, the eyes high on the
    // head, the dorsal fin far back by the tail, olive green with rows of pale spots, orange
    // fins spotted dark; with its jaws open they gape wide, lined with teeth
    const Colour back = mix(scale(k, 0.7), rgb(0.12, 0.2, 0.1), 0.3),
                 flank = mix(k, rgb(0.8, 0.82, 0.45), 0.4), finK = rgb(0.82, 0.46, 0.2),
                 spot = rgb(0.93, 0.9, 0.6);
    const FishShape f{x + l * 0.06, y,  l * (jawsOpen ? 0.66 : 0.9), l * 0.66, w * 0.5, 0.42, w * 0.14,
                      w * 0.12,     1.6};
    forkedTail(c, f, l * 0.3, w * 0.72, finK);
    pairedFins(c, f, x, y, l, w, {0.22, 0.16, 0.6, 0.3, 0.2, 0.78, 0.16, 0.05, 0.88}, finK);
    if (jawsOpen)
        for (int s : {-1, 1})
        {
            // the two jaws, spread apart, with the red mouth and its teeth between them
            const std::vector<double> jaw =
                leaf(x + l * 0.62, y + s * w * 0.12, x + l * 1.0, y + s * w * 0.5, w * 0.14, w * 0.1, s);
            shape(c, jaw, mix(back, flank, 0.4));
            for (int i = 0; i < 5; ++i)
            {
                const double t = 0.2 + 0.15 * i, tx = x + l * (0.62 + 0.38 * t),
                             ty = y + s * w * (0.12 + 0.38 * t);
                c.polygon({tx - 2.5, ty - s * 1.0, tx + 2.5, ty - s * 1.0, tx, ty - s * 6.0},
                          rgb(0.98, 0.97, 0.9));
            }
        }
    if (jawsOpen)
        c.polygon({x + l * 0.56, y, x + l * 0.96, y - w * 0.36, x + l * 0.98, y + w * 0.36},
                  rgb(0.45, 0.08, 0.08));
    fishBody(c, f, back, flank, w * 0.13);
    // the pale spots in rows along the body, and faint bars across it
    Rng r(71);
    for (int i = 0; i < 26; ++i)
    {
        const double u = r.range(0.3, 0.94), px = f.x + f.front - u * (f.front + f.back),
                     v = r.range(-0.8, 0.8);
        c.ellipse(px, f.mid(px) + v * f.halfAt(u), l * 0.035, w * 0.045, alpha(spot, 0.75),
                  r.range(-0.4, 0.4));
    }
    // the dorsal fin far back on the back, spotted
    const double dx = x - l * 0.45;
    const std::vector<double> dorsal =
        leaf(dx + l * 0.16, f.mid(dx + l * 0.16), dx - l * 0.16, f.mid(dx - l * 0.16), w * 0.1, w * 0.1, 1);
    fin(c, dorsal, dx + l * 0.16, f.mid(dx + l * 0.16), finK, 0.95);
    for (int i = 0; i < 3; ++i)
        c.ellipse(dx + l * (0.08 - 0.08 * i), f.mid(dx) + w * 0.02, 1.4, 1.4, alpha(kInk, 0.6));
    // the bill: its mouth line along each side, the pores; the gill covers; the eyes on top
    for (int s : {-1, 1})
    {
        if (!jawsOpen)
            c.line(x + l * 0.94, y + s * w * 0.04, x + l * 0.52, y + s * w * 0.26, 1.3,
                   alpha(ink(back), 0.7));
        for (int i = 0; i < 3; ++i)
            c.ellipse(x + l * (0.66 - 0.06 * i), y + s * w * 0.1, 1.0, 1.0, alpha(kInk, 0.6));
        c.line(x + l * 0.3, y + s * w * 0.38, x + l * 0.36, y + s * w * 0.12, 1.4, alpha(ink(back), 0.6));
        fishEye(c, x + l * 0.46, y + s * w * 0.17, w * 0.085, rgb(0.98, 0.8, 0.25));
    }
    glint(c, x + l * 0.1, y - w * 0.2, l * 0.25, w * 0.04, -0.03, 0.5);
}
}  // namespace

void drawPike(Canvas& c, double x, double y, double l, double w, Colour k)
{
    pikeAt(c, x, y, l, w, k, false);
}

void drawPikeBite(Canvas& c, double x, double y, double l, double w, Colour k)
{
    pikeAt(c, x, y, l, w, k, true);
}

void drawShrimp(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a shrimp from above: the long antennae sweeping back along its sides, the eyes on their
    // stalks, the spiked rostrum; the smooth carapace with its walking legs showing at the
    // sides, the six banded segments of the tail and its fan spread at the end
    const Colour dark = mix(scale(k, 0.55), rgb(0.55, 0.08, 0.08), 0.5),
                 pale = mix(k, rgb(1, 0.96, 0.9), 0.55), leg = mix(k, dark, 0.4);
    for (int s : {-1, 1})
    {
        // antennae: forward from the head, then bowed back along the side
        double px = x + l * 0.62, py = y + s * w * 0.1;
        for (int i = 1; i <= 16; ++i)
        {
            const double t = i / 16.0;
            const double nx = x + l * (0.62 + 0.3 * std::sin(M_PI * t) - 0.95 * t * t),
                         ny = y + s * w * (0.1 + 0.78 * std::sin(M_PI * 0.5 * t));
            c.line(px, py, nx, ny, 1.8 - 0.7 * t, ink(k));
            px = nx;
            py = ny;
        }
        // the short inner feelers
        legLine(c, x + l * 0.66, y + s * w * 0.05, x + l * 0.88, y + s * w * 0.1, x + l * 0.98,
                y + s * w * 0.2, 1.6, ink(k));
        // five walking legs from under the carapace
        for (int i = 0; i < 5; ++i)
        {
            const double bx = x + l * (0.42 - 0.1 * i), by = y + s * w * 0.3;
            legLine(c, bx, by, bx + l * 0.05, by + s * w * 0.32, bx - l * 0.03, by + s * w * 0.5, 1.7, leg);
        }
        // swimmerets under the tail
        for (int i = 0; i < 4; ++i)
        {
            const double bx = x - l * (0.08 + 0.12 * i);
            c.line(bx, y + s * w * 0.2, bx - l * 0.06, y + s * w * 0.42, 2.2, alpha(leg, 0.9));
        }
        // the tail fan: the outer and inner paddles
        fin(c, leaf(x - l * 0.7, y + s * w * 0.06, x - l * 0.99, y + s * w * 0.5, w * 0.11, w * 0.06, s),
            x - l * 0.7, y + s * w * 0.06, k, 0.92);
        fin(c, leaf(x - l * 0.7, y + s * w * 0.03, x - l * 1.0, y + s * w * 0.22, w * 0.09, w * 0.04, s),
            x - l * 0.7, y + s * w * 0.03, k, 0.92);
    }
    shape(c,
          {x - l * 0.68, y - w * 0.08, x - l * 0.97, y - w * 0.02, x - l * 0.97, y + w * 0.02, x - l * 0.68,
           y + w * 0.08},
          pale, 1.2);  // the telson
    // the six segments, rear first, each overlapping the one behind it
    for (int i = 5; i >= 0; --i)
    {
        const double sx = x - l * (0.04 + 0.115 * i), hw = w * (0.36 - 0.035 * i), hl = l * 0.085;
        blob(c, sx, y, hl, hw, k);
        c.fillSolid(
            sx - hl, y - hw, sx + hl, y + hw,
            [=](double px, double py)
            {
                const double u = (px - sx) / hl, v = (py - y) / hw;
                return u * u + v * v <= 1.0 && u < -0.45;
            },
            alpha(dark, 0.75));  // the band at its rear edge
        c.ellipse(sx + hl * 0.1, y - hw * 0.45, hl * 0.45, hw * 0.12, alpha(pale, 0.7));
    }
    // the carapace, its groove and the dark line of the gut showing through
    shape(c, egg(x + l * 0.26, y, l * 0.32, l * 0.26, w * 0.4, 0.2), k);
    c.line(x + l * 0.44, y - w * 0.3, x + l * 0.36, y + w * 0.3, 1.2, alpha(dark, 0.5));
    c.line(x - l * 0.6, y, x + l * 0.38, y, 1.6, alpha(dark, 0.45));
    Rng r(83);
    for (int i = 0; i < 9; ++i)  // red freckles
        c.ellipse(x + r.range(-0.55, 0.5) * l, y + r.range(-0.22, 0.22) * w, 1.2, 1.2, alpha(dark, 0.7));
    glint(c, x + l * 0.2, y - w * 0.18, l * 0.12, w * 0.05, -0.1, 0.7);
    // the rostrum, serrated along its top, and the stalked eyes
    shape(c,
          {x + l * 0.5, y - w * 0.06, x + l * 0.6, y - w * 0.1, x + l * 0.64, y - w * 0.05, x + l * 0.7,
           y - w * 0.08, x + l * 0.74, y - w * 0.03, x + l * 0.86, y, x + l * 0.5, y + w * 0.06},
          pale, 1.1);
    for (int s : {-1, 1})
    {
        c.line(x + l * 0.5, y + s * w * 0.12, x + l * 0.6, y + s * w * 0.3, 3.0, ink(k));
        c.line(x + l * 0.5, y + s * w * 0.12, x + l * 0.6, y + s * w * 0.3, 1.6, pale);
        blob(c, x + l * 0.61, y + s * w * 0.32, w * 0.1, w * 0.1, rgb(0.08, 0.06, 0.06), 0, 1.0);
        glint(c, x + l * 0.595, y + s * w * 0.32 - w * 0.04, w * 0.035, w * 0.03, 0, 0.9);
    }
}

void drawJellyfish(Canvas& c, double x, double y, double l, double, Colour k)
{
    // a jellyfish from above, drifting: its see-through bell with a scalloped rim fringed with
    // fine tentacles, the canals running out from the middle, four rings glowing through it,
    // and its frilled mouth arms trailing behind
    const double bx = x + l * 0.26, by = y, r = l * 0.66;
    const Colour deep = mix(k, rgb(0.42, 0.16, 0.58), 0.5), pale = mix(k, rgb(1, 1, 1), 0.6);
    for (int i = 0; i < 28; ++i)  // the tentacles, streaming back from the rim
    {
        const double a = 2 * M_PI * i / 28, sx = bx + std::cos(a) * r * 0.96,
                     sy = by + std::sin(a) * r * 0.96;
        const double trail = 0.5 + 0.5 * std::max(0.0, -std::cos(a));
        c.line(sx, sy, sx + std::cos(a) * r * 0.12 - r * 0.42 * trail, sy + std::sin(a) * r * 0.22, 1.3,
               alpha(deep, 0.75));
    }
    for (int arm = 0; arm < 4; ++arm)  // the mouth arms: frilled ribbons, waving
    {
        const double oy = (arm - 1.5) * r * 0.26;
        for (int i = 29; i >= 0; --i)
        {
            const double t = i / 29.0, px = bx - r * 0.1 - t * (bx - r * 0.1 - (x - l * 0.96)),
                         py = by + oy * (1 + 0.6 * t) + std::sin(t * 8 + arm * 1.7) * r * 0.1,
                         s = 1 - 0.55 * t;
            blob(c, px, py, r * 0.1 * s + 1.5, r * 0.07 * s + 1.2, mix(k, deep, 0.35 + 0.3 * t), 0.3 * arm,
                 1.0);
        }
    }
    // the bell: sixteen lobes round its rim
    std::vector<double> rim;
    for (int i = 0; i < 96; ++i)
    {
        const double a = 2 * M_PI * i / 96, rr = r * (0.94 + 0.06 * std::fabs(std::cos(a * 8)));
        rim.push_back(bx + std::cos(a) * rr);
        rim.push_back(by + std::sin(a) * rr);
    }
    for (size_t i = 0; i < rim.size(); i += 2)
    {
        const size_t j = (i + 2) % rim.size();
        c.line(rim[i], rim[i + 1], rim[j], rim[j + 1], 2.2, ink(k));
    }
    c.fill(
        bx - r, by - r, bx + r, by + r, [&rim](double px, double py) { return polygonHas(rim, px, py); },
        [=](double px, double py)
        {
            const double d = std::hypot(px - bx, py - by) / r;
            const Colour col = mix(pale, k, std::min(1.0, d * 1.1));
            return alpha(lit(col, px, py, bx, by, r), 0.88);
        });
    c.ring(bx, by, r * 0.8, r * 0.86, alpha(deep, 0.35));  // the ring canal
    for (int i = 0; i < 16; ++i)                           // the radial canals
    {
        const double a = 2 * M_PI * (i + 0.5) / 16;
        c.line(bx + std::cos(a) * r * 0.3, by + std::sin(a) * r * 0.3, bx + std::cos(a) * r * 0.82,
               by + std::sin(a) * r * 0.82, 1.0, alpha(deep, 0.4));
    }
    for (int i = 0; i < 4; ++i)  // four horseshoes round the middle
    {
        const double a = M_PI / 4 + i * M_PI / 2, gx = bx + std::cos(a) * r * 0.3,
                     gy = by + std::sin(a) * r * 0.3;
        c.fillSolid(
            gx - r * 0.2, gy - r * 0.2, gx + r * 0.2, gy + r * 0.2,
            [=](double px, double py)
            {
                const double d = std::hypot(px - gx, py - gy);
                const double facing = ((px - gx) * std::cos(a) + (py - gy) * std::sin(a)) / std::max(d, 1e-9);
                return d >= r * 0.09 && d <= r * 0.17 && facing > -0.6;
            },
            alpha(deep, 0.85));
    }
    c.ellipse(bx, by, r * 0.08, r * 0.08, alpha(pale, 0.9));
    glint(c, bx - r * 0.35, by - r * 0.42, r * 0.22, r * 0.08, -0.7, 0.7);
}

// ----- grass --------------------------------------------------------------------------------

void drawFrog(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a poison frog from above, sitting: the long hind legs folded at its sides with their
    // webbed feet, the front legs with round toe pads, the broad head with its bulging eyes,
    // black spots on the back and legs
    const Colour leg = scale(k, 0.85), spot = rgb(0.05, 0.05, 0.1);
    for (int s : {-1, 1})
    {
        // hind leg: thigh forward from the hip, shin back along it, the foot's long toes
        const double hx = x - l * 0.35, hy = y + s * w * 0.32, kx = x + l * 0.05, ky = y + s * w * 0.78,
                     ax = x - l * 0.5, ay = y + s * w * 0.86;
        for (int t = 0; t < 4; ++t)
        {
            const double a = M_PI + s * (0.1 + 0.28 * t);
            const double tx = ax + std::cos(a) * l * 0.4, ty = ay + std::sin(a) * w * 0.3;
            c.line(ax, ay, tx, ty, 4.2, ink(k));
            c.line(ax, ay, tx, ty, 2.4, leg);
            blob(c, tx, ty, 2.6, 2.6, leg, 0, 1.0);
        }
        c.line(kx, ky, ax, ay, 12, ink(k));
        c.line(kx, ky, ax, ay, 9, leg);
        c.line(hx, hy, kx, ky, 15, ink(k));
        c.line(hx, hy, kx, ky, 12, k);
        c.ellipse(x - l * 0.15, y + s * w * 0.6, 2.6, 2.6, spot);
        c.ellipse(x - l * 0.3, y + s * w * 0.83, 2.2, 2.2, spot);
        // front leg to the hand and its four padded fingers
        const double fx = x + l * 0.55, fy = y + s * w * 0.72;
        c.line(x + l * 0.3, y + s * w * 0.35, fx, fy, 8, ink(k));
        c.line(x + l * 0.3, y + s * w * 0.35, fx, fy, 5.5, leg);
        for (int t = 0; t < 4; ++t)
        {
            const double a = s * (0.2 + 0.45 * t) - (s > 0 ? 0 : 0);
            const double tx = fx + std::cos(a) * l * 0.16, ty = fy + std::sin(a) * w * 0.16;
            c.line(fx, fy, tx, ty, 2.2, ink(k));
            blob(c, tx, ty, 2.4, 2.4, leg, 0, 1.0);
        }
    }
    // the body: broad at the head, round at the rump
    shape(c, egg(x - l * 0.02, y, l * 0.62, l * 0.5, w * 0.56, 0.25), k, 1.8);
    Rng r(61);
    for (int i = 0; i < 9; ++i)
    {
        const double sx = x + r.range(-0.45, 0.25) * l, sy = y + r.range(-0.36, 0.36) * w,
                     sr = r.range(2.2, 4.2);
        c.ellipse(sx, sy, sr * 1.2, sr, spot, r.range(0, 3));
    }
    glint(c, x - l * 0.2, y - w * 0.25, l * 0.2, w * 0.07, -0.3, 0.45);
    // the eyes, bulging on top of the head, black with a shine, and the nostrils
    for (int s : {-1, 1})
    {
        blob(c, x + l * 0.33, y + s * w * 0.3, l * 0.15, w * 0.17, k, 0, 1.5);
        c.ellipse(x + l * 0.35, y + s * w * 0.31, l * 0.1, w * 0.12, spot);
        c.ellipse(x + l * 0.32, y + s * w * 0.27, 1.8, 1.8, rgb(1, 1, 1, 0.9));
        c.ellipse(x + l * 0.56, y + s * w * 0.07, 1.2, 1.2, alpha(spot, 0.8));
    }
}

void drawSeed(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a sunflower seed, its point forward: a plump teardrop striped lengthwise in dark and
    // pale, a ridge along its middle catching the light
    auto halfAt = [=](double px)
    {
        const double u = (px - x) / (l * 0.95);  // -1 at the round end, 1 at the point
        if (std::fabs(u) >= 1.0)
            return 0.0;
        return w * 0.86 * std::sqrt(1.0 - u * u) * (1.0 - 0.38 * std::max(0.0, u)) *
               (1.0 + 0.12 * std::min(0.0, u));
    };
    std::vector<double> seed;
    for (int side : {-1, 1})
        for (int i = 0; i <= 40; ++i)
        {
            const double t = side < 0 ? i / 40.0 : 1.0 - i / 40.0, px = x - l * 0.95 + t * l * 1.9;
            seed.push_back(px);
            seed.push_back(y + side * halfAt(px));
        }
    shape(c, seed, mix(k, rgb(0.96, 0.9, 0.72), 0.45), 1.7);
    const Colour stripe = mix(scale(k, 0.45), rgb(0.2, 0.15, 0.1), 0.3);
    c.fillSolid(
        x - l, y - w, x + l, y + w,
        [&](double px, double py)
        {
            const double h = halfAt(px);
            if (h <= 0 || !polygonHas(seed, px, py))
                return false;
            const double v = std::fabs(py - y) / h;
            return (v > 0.26 && v < 0.36) || (v > 0.6 && v < 0.72);
        },
        alpha(stripe, 0.75));
    c.line(x - l * 0.8, y, x + l * 0.75, y, 1.6, alpha(mix(k, rgb(1, 1, 0.9), 0.5), 0.8));
    glint(c, x - l * 0.25, y - w * 0.3, l * 0.28, w * 0.07, -0.08, 0.6);
}

// ----- city ---------------------------------------------------------------------------------

namespace
{
// A pigeon from above, walking: the fanned tail with its dark end band, the plump body, the
// folded wings with their bars and dark primaries crossing over the tail, the neck's sheen, the
// small head with its beak and pale cere, and the coral toes peeking out in front. The parts
// are drawn bold so the silhouette (fan, teardrop, small head) still reads at 20 px.
struct PigeonLook
{
    Colour body, wing, bar, primaries, neckA, neckB, head, tail, band;
    bool bars;  // two dark bars across each wing (the rock pigeon's mark)
};

void pigeonAt(Canvas& c, double x, double y, double l, double w, const PigeonLook& p)
{
    // toes: three short coral toes each side, in front of the body
    const Colour toe = rgb(0.9, 0.45, 0.45);
    for (int s : {-1, 1})
        for (int t = -1; t <= 1; ++t)
        {
            const double bx = x + l * 0.26, by = y + s * w * 0.34;
            c.line(bx, by, bx + l * (0.16 - 0.03 * std::abs(t)), by + s * w * 0.1 + t * w * 0.09, 3.4,
                   ink(toe));
            c.line(bx, by, bx + l * (0.16 - 0.03 * std::abs(t)), by + s * w * 0.1 + t * w * 0.09, 1.8, toe);
        }
    // the tail: a fan of feathers from under the body, its end rounded
    std::vector<double> tail = {x - l * 0.38, y - w * 0.16};
    for (int i = 0; i <= 8; ++i)
    {
        const double a = -0.42 + 0.84 * i / 8.0;
        tail.push_back(x - l * 0.38 - std::cos(a) * l * 0.6);
        tail.push_back(y + std::sin(a) * w * 0.98);
    }
    tail.push_back(x - l * 0.38);
    tail.push_back(y + w * 0.16);
    shape(c, tail, p.tail);
    c.fillSolid(
        x - l, y - w, x - l * 0.6, y + w,
        [&](double px, double py) {
            return std::hypot((px - (x - l * 0.38)) / l, (py - y) / w * 0.62) > 0.57 &&
                   polygonHas(tail, px, py);
        },
        p.band);
    for (int i = 1; i < 6; ++i)  // the feathers' shafts
    {
        const double a = -0.36 + 0.72 * i / 6.0;
        c.line(x - l * 0.5, y + std::sin(a) * w * 0.3, x - l * 0.38 - std::cos(a) * l * 0.55,
               y + std::sin(a) * w * 0.88, 1.0, alpha(ink(p.tail), 0.45));
    }
    // the body: a teardrop, broad at the shoulders
    const std::vector<double> body = egg(x + l * 0.04, y, l * 0.44, l * 0.6, w * 0.6, 0.35);
    shape(c, body, p.body);
    // the folded wings, meeting along the back, their tips crossed over the tail
    for (int s : {-1, 1})
    {
        const std::vector<double> wing =
            leaf(x + l * 0.3, y + s * w * 0.16, x - l * 0.82, y - s * w * 0.03, w * 0.5, w * 0.06, s);
        shape(c, wing, p.wing, 0.9);
        // the primaries darken towards the tip, past a line slanting back from the wing's edge
        c.fill(
            x - l, y - w, x - l * 0.2, y + w, [&](double px, double py) { return polygonHas(wing, px, py); },
            [&](double px, double py)
            {
                const double d = (x - l * 0.4 - s * (py - y) * 0.45 * l / w) - px;  // px past the line
                return alpha(p.primaries, std::max(0.0, std::min(0.75, d / (l * 0.12))));
            });
        if (p.bars)
            for (int b = 0; b < 2; ++b)
            {
                const double bx = x - l * (0.05 + 0.17 * b);
                c.fillSolid(
                    bx - l * 0.2, y - w, bx + l * 0.2, y + w,
                    [&](double px, double py)
                    {
                        const double along = px - (bx - (py - y) * s * 0.25);
                        return std::fabs(along) < l * 0.024 && s * (py - y) > w * 0.2 &&
                               polygonHas(wing, px, py);
                    },
                    p.bar);
            }
        // the light catching the wing's upper edge
        c.line(x + l * 0.18, y + s * w * 0.4, x - l * 0.1, y + s * w * 0.52, 1.4, alpha(rgb(1, 1, 1), 0.35));
    }
    // the neck, the head's colour, with its green and purple sheen on either side
    blob(c, x + l * 0.38, y, l * 0.2, w * 0.32, p.head, 0, 1.3);
    for (int s : {-1, 1})
    {
        c.ellipse(x + l * 0.34, y + s * w * 0.16, l * 0.14, w * 0.12, alpha(p.neckB, 0.85), s * 0.7);
        c.ellipse(x + l * 0.39, y + s * w * 0.15, l * 0.11, w * 0.11, alpha(p.neckA, 0.9), s * 0.7);
    }
    // the small round head, the beak with its pale cere, the orange eyes
    blob(c, x + l * 0.6, y, l * 0.19, w * 0.25, p.head, 0, 1.4);
    glint(c, x + l * 0.56, y - w * 0.08, l * 0.06, w * 0.05, -0.3, 0.45);
    shape(c, {x + l * 0.98, y, x + l * 0.74, y - w * 0.08, x + l * 0.74, y + w * 0.08}, rgb(0.28, 0.25, 0.26),
          0.9);
    c.ellipse(x + l * 0.77, y, l * 0.035, w * 0.065, rgb(0.96, 0.95, 0.92));
    for (int s : {-1, 1})
    {
        c.ellipse(x + l * 0.63, y + s * w * 0.15, 2.4, 2.4, rgb(0.95, 0.5, 0.1));
        c.ellipse(x + l * 0.64, y + s * w * 0.15, 1.1, 1.1, kInk);
    }
}
}  // namespace

void drawPigeon(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // the city's rock pigeon: blue-grey, two black bars on each wing, a green and purple neck
    pigeonAt(c, x, y, l, w,
             {mix(k, rgb(1, 1, 1), 0.1), mix(k, rgb(1, 1, 1), 0.35), rgb(0.08, 0.08, 0.12), scale(k, 0.8),
              rgb(0.3, 0.78, 0.5), rgb(0.68, 0.4, 0.82), scale(k, 0.9), k, rgb(0.16, 0.16, 0.24), true});
}

void drawWoodPigeon(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // larger-looking and mauve-grey, without bars: a white flash along each wing's bend and a
    // white patch on each side of the neck
    pigeonAt(c, x, y, l, w,
             {k, mix(k, rgb(0.92, 0.86, 0.9), 0.3), k, scale(k, 0.8), mix(k, rgb(0.4, 0.7, 0.55), 0.5),
              mix(k, rgb(0.6, 0.4, 0.7), 0.4), mix(k, rgb(0.7, 0.72, 0.82), 0.35), scale(k, 0.9),
              mix(k, rgb(0.22, 0.2, 0.26), 0.6), false});
    for (int s : {-1, 1})
    {
        c.line(x + l * 0.2, y + s * w * 0.44, x - l * 0.22, y + s * w * 0.54, 3.8, alpha(ink(k), 0.7));
        c.line(x + l * 0.2, y + s * w * 0.44, x - l * 0.22, y + s * w * 0.54, 3.0, rgb(0.98, 0.98, 0.97));
        c.ellipse(x + l * 0.38, y + s * w * 0.24, l * 0.07, w * 0.07, rgb(0.98, 0.98, 0.96));
    }
}

void drawDove(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // sandy buff and slimmer-looking, no bars, dark primaries, the tail tipped white, and the
    // black half collar at the back of the neck
    pigeonAt(c, x, y, l, w,
             {k, mix(k, rgb(0.7, 0.6, 0.5), 0.25), k, mix(k, rgb(0.3, 0.26, 0.24), 0.35),
              mix(k, rgb(0.85, 0.75, 0.75), 0.4), mix(k, rgb(0.85, 0.75, 0.75), 0.4),
              mix(k, rgb(0.72, 0.68, 0.66), 0.3), mix(k, rgb(0.6, 0.55, 0.5), 0.3), rgb(0.98, 0.97, 0.94),
              false});
    c.fill(
        x, y - w, x + l, y + w,
        [=](double px, double py)
        {
            const double u = (px - (x + l * 0.36)) / (l * 0.2), v = (py - y) / (w * 0.33);
            const double d = u * u + v * v;
            return d <= 1.15 && d >= 0.55 && px < x + l * 0.4;
        },
        [](double, double) { return rgb(0.1, 0.08, 0.08); });
}

void drawDog(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a terrier trotting, from above: legs mid-stride, a tail curling up to one side, the long
    // white body with a tan patch, the collar and its tag, the head with a pale muzzle, black
    // nose and tan floppy ears
    const Colour pale = mix(k, rgb(0.97, 0.92, 0.82), 0.55), saddle = rgb(0.8, 0.52, 0.26);
    const double legs[4][4] = {// shoulder or hip x, side, paw x, paw side offset (in w)
                               {0.3, -1, 0.5, 0.46},
                               {0.3, 1, 0.36, 0.5},
                               {-0.45, -1, -0.72, 0.42},
                               {-0.45, 1, -0.6, 0.48}};
    for (const auto& g : legs)
    {
        const double bx = x + l * g[0], by = y + g[1] * w * 0.3, px = x + l * g[2], py = y + g[1] * w * g[3];
        c.line(bx, by, px, py, 9, ink(k));
        c.line(bx, by, px, py, 6.5, scale(k, 0.95));
        blob(c, px, py, l * 0.065, w * 0.1, pale, 0, 1.2);  // the paw
    }
    // the tail: a curve from the rump out to one side, thick at its root, its tip pale
    for (int i = 0; i < 10; ++i)
    {
        const double t0 = i / 10.0, t1 = (i + 1) / 10.0;
        auto px = [&](double t) { return x - l * (0.6 + 0.36 * t - 0.08 * t * t); };
        auto py = [&](double t) { return y - w * (0.55 * t * t + 0.08 * t); };
        const double width = 8.5 - 4 * t0;
        c.line(px(t0), py(t0), px(t1), py(t1), width + 2.6, ink(k));
    }
    for (int i = 0; i < 10; ++i)
    {
        const double t0 = i / 10.0, t1 = (i + 1) / 10.0;
        auto px = [&](double t) { return x - l * (0.6 + 0.36 * t - 0.08 * t * t); };
        auto py = [&](double t) { return y - w * (0.55 * t * t + 0.08 * t); };
        c.line(px(t0), py(t0), px(t1), py(t1), 8.5 - 4 * t0, t0 > 0.7 ? pale : k);
    }
    // the body, its saddle and the fur's sheen along the spine
    shape(c, egg(x - l * 0.08, y, l * 0.52, l * 0.58, w * 0.5, 0.2), k);
    c.fill(
        x - l * 0.6, y - w * 0.5, x + l * 0.3, y + w * 0.5,
        [=](double px, double py)
        {
            const double u = (px - (x - l * 0.3)) / (l * 0.2), v = (py - (y + w * 0.05)) / (w * 0.27);
            return u * u + v * v <= 1.0;
        },
        [=](double px, double py) { return lit(saddle, px, py, x - l * 0.3, y, l * 0.22); });
    c.line(x - l * 0.5, y - w * 0.06, x + l * 0.1, y - w * 0.08, 1.6, alpha(mix(k, rgb(1, 1, 1), 0.4), 0.5));
    // the collar with its gold tag, the head, ears, muzzle, nose and eyes
    c.line(x + l * 0.42, y - w * 0.34, x + l * 0.42, y + w * 0.34, 5.5, ink(rgb(0.85, 0.12, 0.12)));
    c.line(x + l * 0.42, y - w * 0.32, x + l * 0.42, y + w * 0.32, 3.8, rgb(0.9, 0.15, 0.12));
    blob(c, x + l * 0.62, y, l * 0.24, w * 0.38, k, 0, 1.5);
    blob(c, x + l * 0.86, y, l * 0.14, w * 0.2, pale, 0, 1.3);
    c.ellipse(x + l * 0.97, y, l * 0.045, w * 0.09, kInk);
    glint(c, x + l * 0.96, y - w * 0.03, 1.2, 1.0, 0, 0.7);
    for (int s : {-1, 1})
    {
        blob(c, x + l * 0.56, y + s * w * 0.42, l * 0.18, w * 0.15, mix(saddle, k, 0.4), s * 0.3,
             1.3);  // ears
        c.ellipse(x + l * 0.74, y + s * w * 0.15, 1.9, 1.9, kInk);
    }
    c.ellipse(x + l * 0.45, y + w * 0.34, 2.2, 2.2, rgb(0.95, 0.8, 0.25));  // the tag
}

void drawBicycle(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a town bicycle from above with its rider: the tyres showing at both ends under mudguards
    // in the frame's colour, a wicker basket of flowers on the front carrier, a green bag on
    // the rear rack, the handlebar and its grips; the rider's back in a bright jacket, the arms
    // reaching to the grips and a helmet in the bicycle's colour
    const Colour tyre = rgb(0.14, 0.14, 0.16), jacket = rgb(0.92, 0.2, 0.22), skin = rgb(0.93, 0.72, 0.56),
                 wicker = rgb(0.86, 0.66, 0.36), bag = rgb(0.2, 0.78, 0.58),
                 guard = mix(k, rgb(1, 1, 1), 0.3);
    for (int sx : {-1, 1})
    {
        c.line(x + sx * l * 0.36, y, x + sx * l * 0.98, y, 7, tyre);
        box(c, std::min(x + sx * l * 0.44, x + sx * l * 0.88), y - 3.0,
            std::max(x + sx * l * 0.44, x + sx * l * 0.88), y + 3.0, guard, 3.0, 1.2);
    }
    c.line(x - l * 0.5, y, x + l * 0.62, y, 6.5, ink(k));  // the frame
    c.line(x - l * 0.5, y, x + l * 0.62, y, 4.5, k);
    // the bag on the rear rack, its two straps
    box(c, x - l * 0.72, y - w * 0.34, x - l * 0.42, y + w * 0.34, bag, 3);
    for (double sx : {x - l * 0.64, x - l * 0.5})
        c.line(sx, y - w * 0.34, sx, y + w * 0.34, 1.8, alpha(ink(bag), 0.7));
    // the basket, woven, with flowers in it
    box(c, x + l * 0.64, y - w * 0.42, x + l * 0.88, y + w * 0.42, wicker, 3);
    for (int i = 1; i < 4; ++i)
        c.line(x + l * (0.64 + 0.06 * i), y - w * 0.38, x + l * (0.64 + 0.06 * i), y + w * 0.38, 1.0,
               alpha(ink(wicker), 0.5));
    for (int i = -2; i <= 2; ++i)
        c.line(x + l * 0.66, y + i * w * 0.15, x + l * 0.86, y + i * w * 0.15, 1.0, alpha(ink(wicker), 0.4));
    const Colour petals[] = {rgb(0.95, 0.2, 0.3), rgb(1.0, 0.95, 0.95), rgb(0.7, 0.35, 0.95)};
    for (int i = 0; i < 3; ++i)
    {
        const double fx = x + l * (0.71 + 0.055 * i), fy = y + (i - 1) * w * 0.2;
        c.ellipse(fx - 2, fy + 3, 4.5, 2.2, rgb(0.3, 0.6, 0.25), 0.6);  // a leaf
        blob(c, fx, fy, 3.6, 3.6, petals[i], 0, 1.0);
        c.ellipse(fx, fy, 1.3, 1.3, rgb(1.0, 0.85, 0.2));
    }
    // the handlebar and its grips
    c.line(x + l * 0.6, y - w * 0.8, x + l * 0.6, y + w * 0.8, 4.2, kInk);
    c.line(x + l * 0.6, y - w * 0.78, x + l * 0.6, y + w * 0.78, 2.4, rgb(0.7, 0.72, 0.75));
    for (int s : {-1, 1})
        blob(c, x + l * 0.6, y + s * w * 0.8, 2.6, 3.6, rgb(0.15, 0.15, 0.17), 0, 1.0);
    // the rider: the arms, sleeves and hands, the back and shoulders, the helmet
    for (int s : {-1, 1})
    {
        c.line(x + l * 0.05, y + s * w * 0.5, x + l * 0.57, y + s * w * 0.76, 7.5, ink(skin));
        c.line(x + l * 0.05, y + s * w * 0.5, x + l * 0.57, y + s * w * 0.76, 5.5, skin);
        c.line(x + l * 0.02, y + s * w * 0.5, x + l * 0.3, y + s * w * 0.63, 8.5, ink(jacket));
        c.line(x + l * 0.02, y + s * w * 0.5, x + l * 0.3, y + s * w * 0.63, 6.5, jacket);
    }
    blob(c, x - l * 0.08, y, l * 0.27, w * 0.7, jacket);
    c.line(x - l * 0.3, y, x + l * 0.1, y, 1.8, alpha(ink(jacket), 0.5));  // the jacket's seam
    glint(c, x - l * 0.16, y - w * 0.35, l * 0.1, w * 0.08, -0.3, 0.4);
    blob(c, x + l * 0.16, y, l * 0.19, w * 0.36, k);  // the helmet
    for (int i = -1; i <= 1; ++i)
        c.line(x + l * 0.04, y + i * w * 0.15, x + l * 0.29, y + i * w * 0.12, 1.6, alpha(ink(k), 0.6));
    glint(c, x + l * 0.12, y - w * 0.16, l * 0.07, w * 0.06);
}

namespace
{
// The body of a car seen from above; the roof and lights are drawn by the callers.
void carBody(Canvas& c, double x, double y, double l, double w, Colour k, Colour roof, Colour glass = kGlass)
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
    pane(c,
         {x + l * 0.18, y - w * 0.7, x + l * 0.45, y - w * 0.62, x + l * 0.45, y + w * 0.62, x + l * 0.18,
          y + w * 0.7},
         glass);
    pane(c,
         {x - l * 0.6, y - w * 0.64, x - l * 0.45, y - w * 0.7, x - l * 0.45, y + w * 0.7, x - l * 0.6,
          y + w * 0.64},
         glass);
    for (int s : {-1, 1})
        pane(c,
             {x - l * 0.42, y + s * w * 0.72, x + l * 0.15, y + s * w * 0.72, x + l * 0.1, y + s * w * 0.8,
              x - l * 0.38, y + s * w * 0.8},
             glass);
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
    // a white patrol car: bands of bright checks across the bonnet and the boot, the doors in
    // the force's blue, and the wide light bar across the roof, red one side, blue the other
    carBody(c, x, y, l, w, rgb(0.96, 0.97, 0.99), rgb(0.98, 0.98, 1.0), rgb(0.45, 0.58, 0.74));
    const Colour blue = mix(k, rgb(0.1, 0.4, 1.0), 0.6), yellow = rgb(1.0, 0.86, 0.1);
    for (int s : {-1, 1})
        c.rect(x - l * 0.38, y + s * w * 0.78 - (s > 0 ? w * 0.08 : 0), x + l * 0.12,
               y + s * w * 0.78 + (s < 0 ? w * 0.08 : 0), blue, 2);
    for (double bx : {x + l * 0.5, x - l * 0.86})  // the two bands of checks, two rows each
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 6; ++i)
            {
                const double cy = y - w * 0.72 + i * w * 0.24, cx = bx + row * l * 0.12;
                c.rect(cx, cy, cx + l * 0.12, cy + w * 0.24, (i + row) % 2 ? blue : yellow);
            }
    c.rect(x - l * 0.24 - 1.6, y - w * 0.7 - 1.6, x - l * 0.04 + 1.6, y + w * 0.7 + 1.6, kInk, 3);
    c.rect(x - l * 0.24, y - w * 0.7, x - l * 0.04, y - w * 0.08, rgb(1.0, 0.16, 0.12), 2);
    c.rect(x - l * 0.24, y + w * 0.08, x - l * 0.04, y + w * 0.7, rgb(0.2, 0.45, 1.0), 2);
    c.rect(x - l * 0.22, y - w * 0.08, x - l * 0.06, y + w * 0.08, rgb(0.92, 0.92, 0.95), 1);
    glint(c, x - l * 0.16, y - w * 0.45, l * 0.05, w * 0.12, 0, 0.8);
    glint(c, x - l * 0.16, y + w * 0.3, l * 0.05, w * 0.12, 0, 0.8);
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

namespace
{
// A row of rounded feather tips along the trailing edge of a wing, from (x0, y0) to (x1, y1):
// the outline's points, each tip bulging `depth` towards -x.
void scallops(std::vector<double>& xy, double x0, double y0, double x1, double y1, int n, double depth)
{
    for (int i = 0; i <= n * 4; ++i)
    {
        const double t = static_cast<double>(i) / (n * 4), bump = std::fabs(std::sin(M_PI * t * n));
        xy.push_back(x0 + (x1 - x0) * t - depth * bump);
        xy.push_back(y0 + (y1 - y0) * t);
    }
}

// One long feather from its base at (bx, by), pointing along angle a: outlined, shaded, with a
// paler shaft.
void feather(Canvas& c, double bx, double by, double a, double len, double half, Colour k, double out = 1.1)
{
    const double cx = bx + std::cos(a) * len * 0.5, cy = by + std::sin(a) * len * 0.5;
    blob(c, cx, cy, len * 0.5, half, k, a, out);
    c.line(bx + std::cos(a) * len * 0.1, by + std::sin(a) * len * 0.1, bx + std::cos(a) * len * 0.8,
           by + std::sin(a) * len * 0.8, 0.9, alpha(mix(k, rgb(1, 1, 1), 0.45), 0.6));
}
}  // namespace

void drawBird(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a kestrel-like bird gliding, seen from above: broad rounded wings with the flight
    // feathers spread like fingers at their tips and a scalloped trailing edge, rufous coverts
    // with dark spots, a long fanned tail with its black band and pale tip, a blue-grey head
    // with a short hooked yellow beak. Nothing about it is straight or metal: a bird, not a plane.
    const Colour dark = mix(scale(k, 0.35), rgb(0.1, 0.08, 0.08), 0.4),
                 head = mix(k, rgb(0.5, 0.56, 0.66), 0.7);
    // the tail: a fan of feathers under the body
    std::vector<double> tail = {x - l * 0.3, y - w * 0.12};
    for (int i = 0; i <= 10; ++i)
    {
        const double a = -0.5 + i / 10.0;
        const double r = l * 0.55 * (1.0 - 0.04 * std::fabs(std::sin(M_PI * i / 2.0)));
        tail.push_back(x - l * 0.32 - std::cos(a) * r);
        tail.push_back(y + std::sin(a) * w * 0.85);
    }
    tail.push_back(x - l * 0.3);
    tail.push_back(y + w * 0.12);
    shape(c, tail, mix(k, head, 0.35));
    c.fillSolid(
        x - l, y - w, x - l * 0.6, y + w,
        [&](double px, double py)
        {
            const double d = std::hypot((px - (x - l * 0.32)) / l, (py - y) / w * 0.6);
            return d > 0.43 && d < 0.5 && polygonHas(tail, px, py);
        },
        dark);
    for (int i = 1; i < 6; ++i)
    {
        const double a = -0.42 + 0.84 * i / 6.0;
        c.line(x - l * 0.42, y + std::sin(a) * w * 0.2, x - l * 0.32 - std::cos(a) * l * 0.51,
               y + std::sin(a) * w * 0.8, 0.9, alpha(ink(k), 0.4));
    }
    for (int s : {-1, 1})
    {
        // the fingers: five primaries fanned from the hand, reaching the wing tip
        for (int i = 0; i < 5; ++i)
        {
            const double bx = x + l * (0.2 - 0.07 * i), by = y + s * w * (0.6 + 0.01 * i);
            const double a = s * (1.36 + 0.2 * i);
            feather(c, bx, by, a, w * (0.44 - 0.02 * i), w * 0.08, i < 3 ? dark : mix(dark, k, 0.4));
        }
        // the arm: from the shoulder out to the wrist and back, its trailing edge scalloped
        std::vector<double> arm = {x + l * 0.22, y + s * w * 0.1,  x + l * 0.38, y + s * w * 0.3,
                                   x + l * 0.4,  y + s * w * 0.55, x + l * 0.3,  y + s * w * 0.76};
        scallops(arm, x + l * 0.0, y + s * w * 0.8, x - l * 0.34, y + s * w * 0.12, 6, l * 0.05);
        c.fill(
            x - l * 0.3, y - w, x + l * 0.35, y + w,
            [&](double px, double py) { return polygonHas(arm, px, py); },
            [&](double px, double py)
            {
                // darker secondaries along the trailing edge, rufous coverts in front
                const double edge = (x - l * 0.1 - px) + s * (py - y) * 0.3 * l / w;
                return edge > 0 ? mix(k, dark, 0.7) : lit(k, px, py, x, y, w);
            });
        for (size_t i = 0; i + 3 < arm.size(); i += 2)
            c.line(arm[i], arm[i + 1], arm[i + 2], arm[i + 3], 1.5, ink(k));
        c.line(arm[arm.size() - 2], arm[arm.size() - 1], arm[0], arm[1], 1.5, ink(k));
        Rng r(s > 0 ? 41 : 43);
        for (int i = 0; i < 7; ++i)  // the coverts' dark spots
        {
            const double t = r.range(0.2, 0.85), u = r.range(0.25, 0.8);
            c.ellipse(x + l * (0.24 - 0.24 * u), y + s * w * (0.14 + 0.5 * t), 1.8, 1.8, alpha(dark, 0.8));
        }
        c.line(x + l * 0.26, y + s * w * 0.22, x + l * 0.27, y + s * w * 0.58, 1.4,
               alpha(rgb(1, 1, 1), 0.45));
    }
    // the body, the head, the hooked beak and the dark eye stripes
    shape(c, egg(x + l * 0.05, y, l * 0.36, l * 0.48, w * 0.24, 0.5), mix(k, rgb(0.85, 0.7, 0.55), 0.15));
    for (int i = 0; i < 4; ++i)  // the back's streaks
        c.line(x - l * (0.3 - 0.14 * i), y - w * 0.04, x - l * (0.22 - 0.14 * i), y + w * 0.04, 1.6,
               alpha(dark, 0.6));
    blob(c, x + l * 0.5, y, l * 0.16, w * 0.2, head, 0, 1.4);
    shape(c,
          {x + l * 0.62, y - w * 0.08, x + l * 0.8, y - w * 0.02, x + l * 0.76, y + w * 0.04, x + l * 0.62,
           y + w * 0.08},
          rgb(0.98, 0.78, 0.2), 1.0);
    for (int s : {-1, 1})
    {
        c.ellipse(x + l * 0.56, y + s * w * 0.12, 2.2, 2.2, kInk);
        c.line(x + l * 0.52, y + s * w * 0.16, x + l * 0.48, y + s * w * 0.22, 1.4, alpha(kInk, 0.7));
    }
    glint(c, x + l * 0.45, y - w * 0.08, l * 0.05, w * 0.04, -0.3, 0.5);
}

void drawGull(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a gull gliding: long narrow wings bent at the wrist, pale grey above with black tips and
    // white spots in them, a white trailing edge; a white body, head and short square tail,
    // a yellow bill with its red spot
    const Colour mantle = mix(k, rgb(0.55, 0.6, 0.68), 0.45);
    shape(c,
          {x - l * 0.3, y - w * 0.12, x - l * 0.74, y - w * 0.19, x - l * 0.8, y - w * 0.1, x - l * 0.82, y,
           x - l * 0.8, y + w * 0.1, x - l * 0.74, y + w * 0.19, x - l * 0.3, y + w * 0.12},
          k);
    for (int s : {-1, 1})
    {
        // arm forward to the wrist, hand swept back to a point
        const std::vector<double> wing = {x + l * 0.15, y + s * w * 0.08, x + l * 0.3,  y + s * w * 0.5,
                                          x + l * 0.2,  y + s * w * 0.72, x - l * 0.1,  y + s * w * 0.92,
                                          x - l * 0.45, y + s * w * 0.99, x - l * 0.2,  y + s * w * 0.78,
                                          x - l * 0.05, y + s * w * 0.5,  x - l * 0.15, y + s * w * 0.1};
        shape(c, wing, mantle);
        // the black hand, with two white mirrors
        c.fillSolid(
            x - l, y - w, x + l, y + w,
            [&](double px, double py)
            { return s * (py - y) > w * 0.74 + (px - x) * 0.3 * w / l && polygonHas(wing, px, py); },
            rgb(0.1, 0.1, 0.12));
        for (int m = 0; m < 2; ++m)
            c.ellipse(x - l * (0.18 + 0.12 * m), y + s * w * (0.9 - 0.02 * m), l * 0.035, w * 0.035,
                      rgb(0.98, 0.98, 0.98));
        // the white trailing edge of the arm
        c.line(x - l * 0.13, y + s * w * 0.14, x - l * 0.07, y + s * w * 0.52, 2.2, rgb(0.98, 0.98, 0.99));
        c.line(x + l * 0.22, y + s * w * 0.18, x + l * 0.26, y + s * w * 0.52, 1.4, alpha(rgb(1, 1, 1), 0.6));
    }
    blob(c, x - l * 0.02, y, l * 0.4, w * 0.17, k);
    blob(c, x + l * 0.45, y, l * 0.15, w * 0.15, k, 0, 1.4);
    shape(c,
          {x + l * 0.56, y - w * 0.05, x + l * 0.82, y - w * 0.03, x + l * 0.84, y + w * 0.02, x + l * 0.56,
           y + w * 0.05},
          rgb(0.98, 0.8, 0.15), 1.0);
    c.ellipse(x + l * 0.76, y + w * 0.03, 1.6, 1.6, rgb(0.9, 0.2, 0.1));
    for (int s : {-1, 1})
        c.ellipse(x + l * 0.5, y + s * w * 0.1, 1.7, 1.7, kInk);
}

void drawSwallow(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a swallow: slim sickle wings swept far back, a deep forked tail with long streamers,
    // glossy dark blue above, a rust-red face and a pale band showing at the tail
    for (int s : {-1, 1})
    {
        // the streamers, the fork between them
        shape(c,
              {x - l * 0.3, y + s * w * 0.02, x - l * 0.62, y + s * w * 0.16, x - l * 0.98, y + s * w * 0.34,
               x - l * 0.96, y + s * w * 0.38, x - l * 0.6, y + s * w * 0.24, x - l * 0.32, y + s * w * 0.16},
              k, 1.2);
        for (int i = 0; i < 3; ++i)  // the white spots across the tail
            c.ellipse(x - l * (0.42 + 0.06 * i), y + s * w * (0.1 + 0.025 * i), l * 0.02, w * 0.025,
                      rgb(0.96, 0.96, 0.94));
    }
    for (int s : {-1, 1})
    {
        // a sickle: the leading edge bowed forward, the trailing edge hollowed, both meeting
        // in a fine point far out and back
        std::vector<double> wing;
        const double tx = x - l * 0.4, ty = y + s * w * 1.0;
        for (int i = 0; i <= 12; ++i)
        {
            const double t = i / 12.0, u = 1 - t;  // quadratic curves through a control point
            wing.push_back(u * u * (x + l * 0.16) + 2 * u * t * (x + l * 0.22) + t * t * tx);
            wing.push_back(u * u * (y + s * w * 0.08) + 2 * u * t * (y + s * w * 0.75) + t * t * ty);
        }
        for (int i = 12; i >= 0; --i)
        {
            const double t = i / 12.0, u = 1 - t;
            wing.push_back(u * u * (x - l * 0.12) + 2 * u * t * (x - l * 0.06) + t * t * tx);
            wing.push_back(u * u * (y + s * w * 0.08) + 2 * u * t * (y + s * w * 0.55) + t * t * ty);
        }
        shape(c, wing, k);
        c.line(x + l * 0.12, y + s * w * 0.3, x - l * 0.1, y + s * w * 0.78, 1.4, alpha(rgb(1, 1, 1), 0.35));
        c.line(x + l * 0.0, y + s * w * 0.2, x - l * 0.2, y + s * w * 0.8, 1.0, alpha(ink(k), 0.6));
    }
    blob(c, x, y, l * 0.36, w * 0.15, k);
    glint(c, x - l * 0.05, y - w * 0.06, l * 0.15, w * 0.03, 0, 0.4);
    blob(c, x + l * 0.38, y, l * 0.13, w * 0.13, k, 0, 1.3);
    c.ellipse(x + l * 0.48, y, l * 0.06, w * 0.08, rgb(0.78, 0.3, 0.15));  // the rust forehead
    c.polygon({x + l * 0.62, y, x + l * 0.5, y - w * 0.035, x + l * 0.5, y + w * 0.035}, kInk);
    for (int s : {-1, 1})
        c.ellipse(x + l * 0.42, y + s * w * 0.08, 1.4, 1.4, rgb(0.9, 0.9, 0.9));
}

void drawCloud(Canvas& c, double x, double y, double l, double w, Colour k)
{
    // a fair-weather cloud to eat, a thing like any other: a heap of round puffs inside a clear
    // outline, their tops lit white, a crease where each puff swells in front of the next, and
    // the flat base in blue-grey shade (the sky's painted clouds and mist have no edge at all)
    struct Puff
    {
        double x, y, r;
    };
    const Puff puffs[] = {{-0.74, 0.22, 0.3},  {-0.5, 0.02, 0.44}, {-0.18, -0.26, 0.56}, {0.22, -0.34, 0.54},
                          {0.56, -0.08, 0.44}, {0.78, 0.2, 0.3},   {0.32, 0.18, 0.46},   {-0.12, 0.2, 0.5}};
    const double base = y + w * 0.6;
    const Colour shadow = mix(k, rgb(0.5, 0.6, 0.8), 0.55), edge = rgb(0.28, 0.36, 0.55);
    auto at = [&](const Puff& p, double* px, double* py, double* pr)
    {
        *px = x + p.x * l;
        *py = y + p.y * w * 1.2;
        *pr = p.r * w * 1.25;
    };
    auto inside = [&](double px, double py, double grow)
    {
        if (py > base + grow)
            return false;
        for (const Puff& p : puffs)
        {
            double cx, cy, r;
            at(p, &cx, &cy, &r);
            if (std::hypot(px - cx, py - cy) <= r + grow)
                return true;
        }
        return false;
    };
    c.fillSolid(
        x - l, y - w * 1.1, x + l, base + 3, [&](double px, double py) { return inside(px, py, 2.2); }, edge);
    for (const Puff& p : puffs)
    {
        double cx, cy, r;
        at(p, &cx, &cy, &r);
        c.fill(
            cx - r, cy - r, cx + r, std::min(cy + r, base),
            [&](double px, double py) { return py <= base && std::hypot(px - cx, py - cy) <= r; },
            [&](double px, double py)
            {
                // lit from above and a little from the left: white at the top of each puff,
                // shading down to the base and a touch towards the right
                const double top = (py - (cy - r)) / (2 * r), low = (py - (y - w)) / (base - (y - w));
                const double t =
                    std::max(0.0, std::min(1.0, 0.55 * top + 0.6 * low - 0.25 + 0.08 * (px - cx) / r));
                return mix(rgb(1, 1, 1), mix(k, shadow, t), std::min(1.0, 0.35 + t));
            });
        // the crease along the puff's lower edge, where it swells out in front
        c.fillSolid(
            cx - r, cy, cx + r, std::min(cy + r, base),
            [&](double px, double py)
            {
                const double d = std::hypot(px - cx, py - cy);
                return py <= base - 1 && py > cy + r * 0.2 && d > r * 0.9 && d <= r && inside(px, py + 3, 0);
            },
            alpha(shadow, 0.9));
    }
    // the flat base in shade
    c.fillSolid(
        x - l, base - w * 0.22, x + l, base, [&](double px, double py) { return inside(px, py, 0); },
        alpha(shadow, 0.75));
    glint(c, x - l * 0.22, y - w * 0.55, l * 0.16, w * 0.1, -0.15, 0.7);
    glint(c, x + l * 0.2, y - w * 0.68, l * 0.12, w * 0.08, -0.1, 0.6);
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
    c.line(x - l * 0.8, y, x + l * 0.7, y, 2.2, rgb(0.97, 0.97, 0.98, 0.9));
    pane(c, {x + l * 0.82, y - w * 0.08, x + l * 0.93, y - w * 0.04, x + l * 0.93, y + w * 0.04, x + l * 0.82,
             y + w * 0.08});
    glint(c, x + l * 0.2, y - w * 0.05, l * 0.3, w * 0.025, 0, 0.45);
}

}  // namespace art
