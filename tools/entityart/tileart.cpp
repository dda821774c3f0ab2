// The worlds' tiles. Each world has its own sheet "tiles<world>.png", 512 x 512, four cells of
// 254 px at a pitch of 256 (the grid "cellgridpadded" declares), each inside a one-pixel border
// that repeats the opposite edge of the cell, so a tile drawn at a fractional position blends
// only with its own wrapped edge and the layers show no seams:
//   cell 0  the ground: opaque and seamless, its own hue, value and texture per world;
//   cell 1  ground detail (pebbles, cracks, veins, crumbs, markings...), mostly transparent,
//           laid in a layer under the entities;
//   cell 2  props over the entities (overhanging leaves, shadows of buildings, cloud edges...),
//           mostly transparent, sparse, kept to the edges and corners of the cell;
//   cell 3  the world's extra: the second frame of the fish tank's water, grass tufts on the
//           lawn, a wisp of cloud in the sky, the ants' nest, a plate, the city's fountain and the
//           last light at the end (landmarks, see below); empty elsewhere.
// The landmarks the levels' ideas name have sheets of their own laid out the same way
// (kLandmarkSheets): the table's saucer, runner, platter and mat; the city's roads and its park and
// bus stop; the leaf's web, pebbles, twig and burrow; the lawn's furrows, hedges, pond, flower bed
// and mouse hole; space's glows, halos, discs and dust lanes; the sky's vapour trails, updrafts and
// cloud shadows.
// A level loads only its own world's sheet (1 MiB of texture instead of a shared 4 MiB one).
// Every shape that crosses a cell edge is drawn again one tile away, so every cell wraps.
#include "tileart.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

namespace art
{

const char* const kTileWorlds[12] = {"soil", "bacteria", "blood", "amoeba", "bugs",  "table",
                                     "fish", "grass",    "city",  "sky",    "space", "end"};
const char* const kLandmarkSheets[8] = {"tablemarks", "cityroads",   "citypark",   "bugsmarks",
                                        "grassmarks", "grassgarden", "spacemarks", "skymarks"};
const char* const kSpaceLooks[11] = {"spaceorbits",      "spaceorbitsaurora", "spacemoons",
                                     "spacemoonsdust",   "spacestars",        "spacestarsblue",
                                     "spacenebulae",     "spacenebulaeteal",  "spacegalaxies",
                                     "spacegalaxiesweb", "spacemoonsswirl"};
const char* const kWorldLooks[5] = {"bugsspring", "bugsrose", "bugsorchid", "fishweed", "fishdeep"};

namespace
{

const int P = kGroundTile;
const double kPi = 3.14159265358979323846;

// Smooth noise in about -1..1 that wraps round the tile: random values on a lattice of
// `grid` x `grid` points across the tile, blended with a smooth step, over three octaves (each
// twice as fine and half as strong as the one before).
double pnoise(double x, double y, uint32_t seed, int grid = 3)
{
    double sum = 0.0, amp = 1.0, total = 0.0;
    for (int octave = 0; octave < 3; ++octave, grid *= 2, amp *= 0.5)
    {
        const double u = x / P * grid, v = y / P * grid;
        const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
        const double fu = u - i, fv = v - j;
        auto at = [&](int a, int b)
        {
            a = ((a % grid) + grid) % grid;
            b = ((b % grid) + grid) % grid;
            uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^
                         (seed + static_cast<uint32_t>(octave) * 83492791u) * 2654435761u;
            h = (h ^ (h >> 15)) * 2246822519u;
            h ^= h >> 13;
            return h / 2147483648.0 - 1.0;
        };
        const double su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
        const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * su;
        const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * su;
        sum += amp * (top + (bottom - top) * sv);
        total += amp;
    }
    return sum / total * 1.7;
}

// A fixed value in 0..1 for one pixel (grain that needs no wrapping: it is per pixel).
double hash01(int x, int y, uint32_t seed)
{
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return h / 4294967296.0;
}

// Calls draw at (x, y) and at its copies one tile away that reach into the tile.
void wrapped(double x, double y, double reach, const std::function<void(double, double)>& draw)
{
    for (int dx : {-P, 0, P})
        for (int dy : {-P, 0, P})
        {
            const double px = x + dx, py = y + dy;
            if (px + reach < 0 || px - reach > P || py + reach < 0 || py - reach > P)
                continue;
            draw(px, py);
        }
}

Colour lerp(Colour a, Colour b, double t)
{
    return mix(a, b, std::max(0.0, std::min(1.0, t)));
}

Colour shade(Colour c, double k)
{
    return {std::min(1.0, c.r * k), std::min(1.0, c.g * k), std::min(1.0, c.b * k), c.a};
}

// Ground tiles wrap: a shape drawn across an edge comes back in at the opposite one. Detail
// and props tiles are laid sparsely, flipped and turned, next to empty cells, so their shapes
// stay inside the cell instead: whatever crossed an edge would show cut off there.

// A point at least `margin` inside every edge.
double spot(Rng& r, double margin)
{
    return r.range(margin, P - margin);
}

// A wandering line of up to n steps (cracks, strands, twigs, roots), ending where it would
// come within `margin` of an edge.
void wander(Canvas& t, Rng& r, double x, double y, double angle, int steps, double step, double turn,
            double width, Colour c, double margin = 4)
{
    for (int i = 0; i < steps; ++i)
    {
        const double nx = x + std::cos(angle) * step, ny = y + std::sin(angle) * step;
        const double m = margin + width;
        if (nx < m || ny < m || nx > P - m || ny > P - m)
            break;
        t.line(x, y, nx, ny, width, c);
        x = nx;
        y = ny;
        angle += r.range(-turn, turn);
    }
}

// A leaf with a midrib, from its base at (x, y) along angle.
void leaf(Canvas& t, double x, double y, double angle, double length, double width, Colour c)
{
    const double cx = x + std::cos(angle) * length / 2, cy = y + std::sin(angle) * length / 2;
    t.ellipse(cx, cy, length / 2, width / 2, c, angle);
    t.line(cx - std::cos(angle) * length * 0.45, cy - std::sin(angle) * length * 0.45,
           cx + std::cos(angle) * length * 0.45, cy + std::sin(angle) * length * 0.45, 1.2, shade(c, 0.7));
}

// Lays a layer drawn whole (strokes that overlap, a crown of leaves...) over t at an opacity,
// so that whatever overlaps within the layer shows no darker joints.
void lay(Canvas& t, const Canvas& layer, double opacity)
{
    t.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const Colour c = layer.at(static_cast<int>(x), static_cast<int>(y));
                   return alpha(c, c.a * opacity);
               });
}

// A point in the band `margin` to `margin` + 28 px inside one of the edges: props keep the
// middle of the cell clear.
void edgePoint(Rng& r, double* x, double* y, double margin)
{
    const double along = r.range(margin, P - margin), off = r.range(margin, margin + 28);
    const double k = r.next();
    if (k < 0.25)
    {
        *x = along;
        *y = off;
    }
    else if (k < 0.5)
    {
        *x = along;
        *y = P - off;
    }
    else if (k < 0.75)
    {
        *x = off;
        *y = along;
    }
    else
    {
        *x = P - off;
        *y = along;
    }
}

// ----- space's looks ---------------------------------------------------------------------------
// Space's levels come in groups (the orbits, the moons, the stars, the nebulae, the galaxies),
// each with two looks that take turns level by level. A group's two looks share a motif (the
// planet's airglow and aurora, ring dust, crowded stars, veils of gas, far galaxies) and differ
// in colour and in the character of the ground, so that no two levels in a row look alike.
// Nothing in them is drawn like a thing of space's levels: no moon, no star with rays, no
// round dark hole, no spiral; only stars too small to eat, dust, haze and gas.

// How far a sparse tile's paint may reach: nothing within 3 px of the cell's edge, fading in over
// the next 6 px (see SparseTilesKeepTheirShapesInsideTheCell).
double edgeFade(double x, double y)
{
    return std::max(0.0, std::min(1.0, (std::min({x, y, P - x, P - y}) - 3.0) / 6.0));
}

// A soft streak of light or dust along a gentle curve: centred on (x, y), `length` long along
// `angle`, bowed sideways by `bend` at its middle, about `width` thick, fading towards its ends.
// In a sparse tile it fades out before the cell's edge; in a ground it wraps.
void wisp(Canvas& t, double x, double y, double angle, double length, double width, double bend, Colour c,
          bool wraps = false)
{
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double reach = length / 2 + std::fabs(bend) + 3 * width;
    auto draw = [&](double cx, double cy)
    {
        t.fill(
            cx - reach, cy - reach, cx + reach, cy + reach, [](double, double) { return true; },
            [=](double px, double py)
            {
                const double dx = px - cx, dy = py - cy;
                const double u = (dx * ca + dy * sa) / length + 0.5;  // 0 .. 1 along
                if (u <= 0 || u >= 1)
                    return rgb(0, 0, 0, 0);
                const double v = (-dx * sa + dy * ca) - bend * 4 * u * (1 - u);
                const double k = std::exp(-v * v / (width * width)) * std::pow(std::sin(kPi * u), 1.5);
                return alpha(c, k * (wraps ? 1.0 : edgeFade(px, py)));
            });
    };
    if (wraps)
        wrapped(x, y, reach, draw);
    else
        draw(x, y);
}

// n stars too small to eat, of radius smin .. smax, white to `tint`, wrapping round the tile.
void starField(Canvas& g, Rng& r, int n, double smin, double smax, Colour tint)
{
    for (int i = 0; i < n; ++i)
    {
        const double x = r.range(0, P), y = r.range(0, P), s = r.range(smin, smax);
        const Colour c = alpha(mix(rgb(1, 1, 1), tint, r.next()), r.range(0.5, 1.0));
        wrapped(x, y, 6, [&](double px, double py) { g.ellipse(px, py, s, s, c); });
    }
}

// A fold of an aurora's curtain: a hem `width` wide centred on (x, y), waving a little, with rays
// rising from it up to `height`, brightest at the hem and fading upwards and towards its ends.
void auroraFold(Canvas& t, double x, double y, double width, double height, uint32_t seed, Colour c)
{
    t.fill(
        x - width / 2, y - height - 12, x + width / 2, y + 12, [](double, double) { return true; },
        [=](double px, double py)
        {
            const double u = (px - x) / width + 0.5;  // 0 .. 1 across
            if (u <= 0 || u >= 1)
                return rgb(0, 0, 0, 0);
            const double hem = y + 8 * std::sin(2 * kPi * u * 1.3 + seed % 7);
            const double up = (hem - py) / height;  // 0 at the hem, 1 at the top
            if (up < -0.06 || up > 1)
                return rgb(0, 0, 0, 0);
            const double rise = up < 0 ? 1 + up / 0.06 : std::exp(-3.0 * up);
            const double rays = 0.45 + 0.55 * std::max(0.0, pnoise(u * P, up * 20, seed, 8));
            return alpha(c, rise * rays * std::pow(std::sin(kPi * u), 1.2) * edgeFade(px, py));
        });
}

// Smooth noise whose lattice is bent out of line by another noise (so its shapes keep to no
// grid), stretched `k` times across the direction `dir` (0 along x, 1 along the diagonal x = y,
// 2 along y; k = 1: not stretched): haze in streaks, or in filaments as 1 - |noise|. It wraps
// round the tile.
double warped(double x, double y, uint32_t seed, int grid, double bend, int k = 1, int dir = 0)
{
    auto wrap = [](double v) { return v - P * std::floor(v / P); };
    x += bend * pnoise(x, y, seed + 101, 2);
    y += bend * pnoise(x, y, seed + 102, 2);
    if (dir == 0)
        return pnoise(wrap(x), wrap(k * y), seed, grid);
    if (dir == 2)
        return pnoise(wrap(k * x), wrap(y), seed, grid);
    return pnoise(wrap(x + y), wrap(k * (x - y)), seed, grid);
}

Canvas spaceGround(int look)
{
    Canvas g(P, P);
    const uint32_t seed = 700 + look * 23;
    Rng r(seed);
    auto grain = [&](double x, double y, double k)
    { return 1.0 + k * (hash01(static_cast<int>(x), static_cast<int>(y), seed) - 0.5); };
    switch (look)
    {
    case 0:  // the orbits, by night: deep navy over the planet, long streaks of its blue airglow
    {
        const Colour base = rgb(0.012, 0.045, 0.17), air = rgb(0.08, 0.18, 0.42);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double s = std::max(0.0, warped(x, y, seed, 2, 25, 2, 0));
                       const double haze = 0.5 + 0.5 * pnoise(x, y, seed + 1, 3);
                       return shade(lerp(base, air, 0.6 * s * s + 0.14 * haze), grain(x, y, 0.08));
                   });
        starField(g, r, 45, 0.5, 1.2, rgb(0.75, 0.85, 1.0));
        break;
    }
    case 1:  // the orbits, under the aurora: green-black, curtains of green light hanging in rays
    {
        const Colour base = rgb(0.004, 0.075, 0.055), aurora = rgb(0.12, 0.56, 0.30);
        double cx[4];
        for (int i = 0; i < 4; ++i)
            cx[i] = (i + r.range(0.1, 0.9)) * P / 4;
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       double light = 0;
                       for (int i = 0; i < 4; ++i)
                       {
                           // each curtain folds from side to side as it hangs
                           double d = x - (cx[i] + 45 * pnoise(cx[i], y, seed + 11 + i, 2));
                           d -= P * std::round(d / P);
                           // a curtain: bright at its lower hem, fading upwards, broken along its length
                           const double along =
                               std::max(0.0, pnoise(x, y, seed + 3 + i, 2)) * (i % 2 ? 0.7 : 1.0);
                           light += std::exp(-d * d / 60.0) * along +
                                    0.5 * std::exp(-std::pow(d - 6, 2) / 400.0) * along;
                       }
                       const double rays = 0.6 + 0.4 * warped(x, y, seed + 7, 3, 10, 6, 2);
                       const double t = std::min(1.0, 0.55 * light * rays);
                       return shade(lerp(base, aurora, t), grain(x, y, 0.08));
                   });
        starField(g, r, 40, 0.5, 1.1, rgb(0.8, 1.0, 0.9));
        break;
    }
    case 2:  // the moons: dusky slate blue, lit by a planet out of sight, soft clouds of fine dust
    {
        const Colour base = rgb(0.015, 0.07, 0.095), dust = rgb(0.05, 0.16, 0.2);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = pnoise(x, y, seed, 2);
                       return shade(lerp(base, dust, 0.5 + 0.5 * n), grain(x, y, 0.08));
                   });
        starField(g, r, 60, 0.5, 1.2, rgb(0.75, 0.85, 1.0));
        break;
    }
    case 3:  // the moons, in the sun's dust: dark plum, lit by slanting streaks of rosy dust and
             // motes of it glinting
    {
        const Colour base = rgb(0.105, 0.025, 0.085), dust = rgb(0.26, 0.10, 0.17);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double s = std::max(0.0, warped(x, y, seed, 2, 30, 2, 1));
                       const double n = 0.5 + 0.5 * pnoise(x, y, seed + 2, 4);
                       return shade(lerp(base, dust, 0.7 * s * s + 0.15 * n), grain(x, y, 0.1));
                   });
        for (int i = 0; i < 260; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P), a = r.range(0.15, 0.4);
            wrapped(x, y, 2,
                    [&](double px, double py) { g.ellipse(px, py, 0.6, 0.6, rgb(1.0, 0.75, 0.6, a)); });
        }
        starField(g, r, 30, 0.5, 1.1, rgb(1.0, 0.85, 0.8));
        break;
    }
    case 4:  // the stars: a warm dark crowded with stars, glowing dust in knots
    {
        const Colour base = rgb(0.06, 0.03, 0.03), dust = rgb(0.2, 0.11, 0.08);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = pnoise(x, y, seed, 2), m = pnoise(x, y, seed + 6, 3);
                       const double t = 0.35 + 0.45 * n + 0.3 * std::max(0.0, m);
                       return shade(lerp(base, dust, t), grain(x, y, 0.08));
                   });
        starField(g, r, 140, 0.5, 1.5, rgb(1.0, 0.85, 0.6));
        break;
    }
    case 5:  // the stars, a blue star cloud: cold and thick with small stars, cut by dark lanes
    {
        const Colour base = rgb(0.01, 0.06, 0.15), cloud = rgb(0.04, 0.15, 0.28),
                     lane = rgb(0.005, 0.01, 0.03);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = 0.5 + 0.5 * pnoise(x, y, seed, 3);
                       Colour c = lerp(base, cloud, n);
                       const double ridge = std::fabs(warped(x, y, seed + 4, 3, 25));  // dark where near 0
                       c = lerp(c, lane, 0.8 * std::exp(-ridge * ridge / 0.015) * (0.4 + 0.6 * n));
                       return shade(c, grain(x, y, 0.1));
                   });
        starField(g, r, 320, 0.4, 1.0, rgb(0.7, 0.8, 1.0));
        break;
    }
    case 6:  // the nebulae: deep indigo, veils of glowing gas in violet and blue
    {
        const Colour base = rgb(0.05, 0.025, 0.14), veil = rgb(0.26, 0.05, 0.26);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = pnoise(x, y, seed, 2), m = pnoise(x, y, seed + 6, 3);
                       Colour c = lerp(base, veil, std::max(0.0, n) * 0.9 + 0.25 * std::max(0.0, m));
                       c = lerp(c, rgb(0.08, 0.14, 0.36), 0.6 * std::max(0.0, -m));
                       return shade(c, grain(x, y, 0.08));
                   });
        starField(g, r, 60, 0.5, 1.2, rgb(0.9, 0.85, 1.0));
        break;
    }
    case 7:  // the nebulae, in teal: near black, the gas drawn out in fine bright filaments
    {
        const Colour base = rgb(0.0, 0.08, 0.075), glow = rgb(0.02, 0.18, 0.15),
                     strand = rgb(0.14, 0.52, 0.44);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = 0.5 + 0.5 * pnoise(x, y, seed, 2);
                       Colour c = lerp(base, glow, n);
                       const double f =
                           1.0 - std::fabs(warped(x, y, seed + 5, 3, 45));  // ridges where near 1
                       c = lerp(c, strand, std::pow(f, 18) * (0.2 + 0.8 * n));
                       return shade(c, grain(x, y, 0.08));
                   });
        starField(g, r, 50, 0.5, 1.1, rgb(0.8, 1.0, 1.0));
        break;
    }
    case 8:  // the galaxies: the deep field in indigo, far galaxies as tiny smudges of light
    {
        const Colour base = rgb(0.025, 0.035, 0.10), glow = rgb(0.05, 0.07, 0.17);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = pnoise(x, y, seed, 2);
                       return shade(lerp(base, glow, 0.5 + 0.5 * n), grain(x, y, 0.08));
                   });
        starField(g, r, 40, 0.5, 1.2, rgb(0.9, 0.85, 1.0));
        for (int i = 0; i < 26; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P), s = r.range(2.0, 4.5), a = r.range(0, kPi);
            const Colour c = r.next() < 0.5 ? rgb(0.85, 0.8, 1.0) : rgb(1.0, 0.85, 0.65);
            wrapped(x, y, 12,
                    [&](double px, double py)
                    {
                        g.ellipse(px, py, s, s * 0.4, alpha(c, 0.3), a);
                        g.ellipse(px, py, s * 0.35, s * 0.2, alpha(c, 0.7), a);
                    });
        }
        break;
    }
    case 10:  // the moons by a black hole: near black, the dust drawn into fine arcs that wind round
              // eddies, dull bronze where it lies thickest
    {
        const Colour base = rgb(0.025, 0.03, 0.01), dust = rgb(0.38, 0.37, 0.06);
        double ex[3], ey[3], turn[3];
        for (int i = 0; i < 3; ++i)
        {
            ex[i] = r.range(0, P);
            ey[i] = r.range(0, P);
            turn[i] = r.next() < 0.5 ? -1.0 : 1.0;
        }
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       // each eddy and its copies a tile away, so the arcs run on across every edge
                       double t = 0;
                       for (int i = 0; i < 3; ++i)
                           for (int kx = -1; kx <= 1; ++kx)
                               for (int ky = -1; ky <= 1; ++ky)
                               {
                                   const double dx = x - ex[i] - kx * P, dy = y - ey[i] - ky * P,
                                                d = std::hypot(dx, dy);
                                   if (d > 200)
                                       continue;
                                   const double arc =
                                       0.5 + 0.5 * std::sin(d / 8.0 + turn[i] * 2 * std::atan2(dy, dx) +
                                                            2.0 * pnoise(x, y, seed + i, 3));
                                   // the eddy's eye is dark, swept clear
                                   t += std::pow(arc, 4) * std::exp(-d / 85.0) *
                                        (1 - std::exp(-d * d / 900.0));
                               }
                       const double n = 0.5 + 0.5 * pnoise(x, y, seed + 5, 2);
                       return shade(lerp(base, dust, std::min(1.0, 0.55 * t + 0.1 * n)), grain(x, y, 0.1));
                   });
        starField(g, r, 35, 0.5, 1.1, rgb(1.0, 0.8, 0.65));
        break;
    }
    case 9:  // the galaxies, the cosmic web: warm black, faint threads of gold between knots
    {
        const Colour base = rgb(0.07, 0.04, 0.015), thread = rgb(0.30, 0.20, 0.07);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double f = 1.0 - std::fabs(warped(x, y, seed, 3, 40));
                       const double knot = std::max(0.0, pnoise(x, y, seed + 3, 3));
                       const double t = std::pow(f, 10) * (0.35 + 0.65 * knot) + 0.08 * (0.5 + 0.5 * knot);
                       return shade(lerp(base, thread, t), grain(x, y, 0.1));
                   });
        starField(g, r, 25, 0.5, 1.0, rgb(1.0, 0.9, 0.7));
        for (int i = 0; i < 18; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P), s = r.range(1.5, 3.5), a = r.range(0, kPi);
            wrapped(x, y, 8,
                    [&](double px, double py)
                    {
                        g.ellipse(px, py, s, s * 0.45, rgb(1.0, 0.82, 0.55, 0.3), a);
                        g.ellipse(px, py, s * 0.3, s * 0.2, rgb(1.0, 0.9, 0.7, 0.7), a);
                    });
        }
        break;
    }
    default: break;
    }
    return g;
}

// Ground detail of space's looks: texture near the ground's own colours, under the entities.
Canvas spaceDetail(int look)
{
    Canvas t(P, P);
    Rng r(1100 + look * 37);
    const double x = r.range(80, P - 80), y = r.range(80, P - 80), a = r.range(0, kPi);
    switch (look)
    {
    case 0:  // orbits: an arc of fine dust strung round the planet, catching the light
    {
        const double rx = r.range(70, 90), ry = r.range(22, 34), a0 = r.range(0, 2 * kPi);
        for (int i = 0; i < 70; ++i)
        {
            const double u = a0 + r.range(0, 2.0), s = r.range(0.5, 1.1);
            const double px = x + std::cos(u) * rx * std::cos(a) - std::sin(u) * ry * std::sin(a);
            const double py = y + std::cos(u) * rx * std::sin(a) + std::sin(u) * ry * std::cos(a);
            t.ellipse(px + r.range(-2, 2), py + r.range(-2, 2), s, s,
                      rgb(0.7, 0.8, 1.0, 0.35 + 0.4 * r.next()));
        }
        wisp(t, x, y, a, 150, 5, 20, rgb(0.25, 0.35, 0.7, 0.18));
        break;
    }
    case 1:  // aurora: a small fold of a far curtain, its rays rising from a bright hem
        auroraFold(t, x, y + 30, 110, 70, 1100 + look, rgb(0.25, 0.85, 0.5, 0.35));
        break;
    case 2:  // moons: a drift of fine dust, pale specks in a faint cloud
        wisp(t, x, y, a, 120, 16, 10, rgb(0.15, 0.3, 0.38, 0.25));
        for (int i = 0; i < 40; ++i)
        {
            const double d = r.range(-55, 55), s = r.range(0.5, 1.0);
            t.ellipse(x + std::cos(a) * d + r.range(-10, 10), y + std::sin(a) * d + r.range(-10, 10), s, s,
                      rgb(0.75, 0.85, 0.95, 0.5));
        }
        break;
    case 3:  // moons in dust: a brighter slanting streak of it, with motes
        wisp(t, x, y, kPi / 4 + r.range(-0.2, 0.2), 170, 8, 12, rgb(0.5, 0.25, 0.25, 0.25));
        for (int i = 0; i < 30; ++i)
            t.ellipse(spot(r, 10), spot(r, 10), 0.7, 0.7, rgb(1.0, 0.8, 0.65, 0.5));
        break;
    case 10:  // by the black hole: a curl of bronze dust wound tight, with motes drawn after it
    {
        const double turn = r.next() < 0.5 ? -1.0 : 1.0;
        for (int i = 0; i < 90; ++i)
        {
            const double u = i / 90.0, rad = 12 + 60 * u, ang = a + turn * u * 2.4 * kPi, s = 0.5 + 0.8 * u;
            t.ellipse(x + std::cos(ang) * rad, y + std::sin(ang) * rad, s, s,
                      rgb(0.85, 0.5, 0.3, 0.2 + 0.35 * (1 - u)));
        }
        for (int i = 0; i < 24; ++i)
            t.ellipse(spot(r, 10), spot(r, 10), 0.7, 0.7, rgb(1.0, 0.75, 0.55, 0.45));
        break;
    }
    case 4:  // stars: a tight crowd of small stars in its own faint glow
    case 5:
    {
        const Colour c = look == 4 ? rgb(1.0, 0.8, 0.55) : rgb(0.7, 0.8, 1.0);
        t.glow(x, y, 46, alpha(c, 0.14));
        for (int i = 0; i < 45; ++i)
        {
            const double u = r.range(0, 2 * kPi), d = std::pow(r.next(), 1.6) * 44, s = r.range(0.5, 1.2);
            t.ellipse(x + std::cos(u) * d, y + std::sin(u) * d, s, s, alpha(mix(c, rgb(1, 1, 1), 0.5), 0.85));
        }
        break;
    }
    case 6:  // nebulae: a thin veil of gas drawn out, pink along blue
        wisp(t, x, y, a, 160, 14, 25, rgb(0.3, 0.4, 0.95, 0.16));
        wisp(t, x + 8, y + 4, a + 0.1, 120, 7, 18, rgb(1.0, 0.4, 0.75, 0.18));
        for (int i = 0; i < 10; ++i)
            t.ellipse(spot(r, 6), spot(r, 6), 0.8, 0.8, rgb(1, 0.9, 1, 0.7));
        break;
    case 7:  // teal nebulae: two fine filaments crossing
        wisp(t, x, y, a, 170, 2.5, 30, rgb(0.3, 0.9, 0.85, 0.3));
        wisp(t, x, y, a + 1.1, 110, 2.0, -18, rgb(0.3, 0.9, 0.85, 0.25));
        break;
    case 8:  // galaxies: a faint thread of the far field, its galaxies strung along it
    case 9:
    {
        const Colour c = look == 8 ? rgb(0.55, 0.6, 1.0) : rgb(1.0, 0.8, 0.45);
        wisp(t, x, y, a, 170, 9, 20, alpha(c, 0.12));
        for (int i = 0; i < 9; ++i)
        {
            const double d = r.range(-70, 70), s = r.range(1.2, 2.6);
            const double px = x + std::cos(a) * d, py = y + std::sin(a) * d;
            t.ellipse(px + r.range(-4, 4), py + r.range(-4, 4), s, s * 0.45, alpha(c, 0.5), r.range(0, kPi));
        }
        break;
    }
    default: break;
    }
    return t;
}

// Props of space's looks: haze, gas and dust passing before the field, see-through, in the band
// along the cell's edges.
Canvas spaceProps(int look)
{
    Canvas t(P, P);
    Rng r(1500 + look * 41);
    double x = 0, y = 0;
    edgePoint(r, &x, &y, 34);
    const double along = std::atan2(y - P / 2.0, x - P / 2.0) + kPi / 2;  // along the nearest edge
    switch (look)
    {
    case 0:  // orbits: a veil of airglow drifting past
        wisp(t, x, y, along + r.range(-0.2, 0.2), 190, 14, 14, rgb(0.35, 0.5, 1.0, 0.22));
        break;
    case 1:  // aurora: the hem of a near curtain passing over, a veil of green rays
        auroraFold(t, x, std::min(P - 16.0, y + 40), 150, 90, 1500 + look, rgb(0.3, 1.0, 0.55, 0.22));
        break;
    case 2:  // moons: an arc of a far planet's ring catching the light
    {
        const double cx = r.range(100, 154), cy = r.range(100, 154), a0 = r.range(0, 2 * kPi);
        t.fill(
            6, 6, P - 6, P - 6,
            [=](double px, double py)
            {
                const double u = (px - cx) / 95.0, v = (py - cy) / 38.0, d = std::sqrt(u * u + v * v);
                double a = std::atan2(v, u) - a0;
                a -= 2 * kPi * std::floor(a / (2 * kPi));
                return d > 0.9 && d < 1.0 && a < 2.2;
            },
            [=](double px, double py)
            {
                double a = std::atan2((py - cy) / 38.0, (px - cx) / 95.0) - a0;
                a -= 2 * kPi * std::floor(a / (2 * kPi));
                return rgb(0.7, 0.8, 0.9, 0.35 * std::sin(a / 2.2 * kPi));
            });
        break;
    }
    case 3:  // moons in dust: a slant of sunlit dust passing near
        wisp(t, x, y, along + r.range(-0.3, 0.3), 180, 18, 20, rgb(1.0, 0.6, 0.5, 0.18));
        break;
    case 10:  // by the black hole: a dark arc of dust passing near, bent round it
        wisp(t, x, y, along + r.range(-0.3, 0.3), 190, 14, 30, rgb(0.05, 0.01, 0.0, 0.4));
        break;
    case 4:  // stars: a lane of dark dust drifting across
        wisp(t, x, y, along + r.range(-0.3, 0.3), 200, 12, 24, rgb(0.03, 0.01, 0.0, 0.45));
        break;
    case 5:  // blue stars: a wisp of blue haze lit by them
        wisp(t, x, y, along + r.range(-0.3, 0.3), 180, 16, -16, rgb(0.5, 0.65, 1.0, 0.2));
        break;
    case 6:  // nebulae: a long dark filament of dust across the gas
        wisp(t, x, y, along + r.range(-0.3, 0.3), 210, 8, 26, rgb(0.02, 0.0, 0.05, 0.5));
        wisp(t, x, y, along + r.range(-0.3, 0.3), 150, 14, 14, rgb(0.02, 0.0, 0.05, 0.25));
        break;
    case 7:  // teal nebulae: a bright filament passing near
        wisp(t, x, y, along + r.range(-0.3, 0.3), 200, 3.5, 22, rgb(0.4, 1.0, 0.9, 0.3));
        wisp(t, x, y, along + r.range(-0.3, 0.3), 140, 12, 12, rgb(0.2, 0.7, 0.7, 0.12));
        break;
    case 8:  // galaxies: a faint strand of the far field's light
    case 9:
        wisp(t, x, y, along + r.range(-0.3, 0.3), 200, 10, 18,
             look == 8 ? rgb(0.55, 0.6, 1.0, 0.16) : rgb(1.0, 0.8, 0.45, 0.16));
        break;
    default: break;
    }
    return t;
}

// ----- the sky ----------------------------------------------------------------------------------
// The sky's clouds come in three kinds a player must tell apart at a glance: the clouds to eat
// are things (entityart: a body with an outline, lit tops and a shaded base); everything the
// tiles paint is background, soft and without an edge: haze in the ground, thin streaks of
// cirrus far off under the traffic, and mist drifting over it.

// The ground: clear blue with fine streaks of haze drawn out along the wind. Nothing in it is
// larger than a sixth of the tile or stronger than a faint tint, so the repeat of the tile
// never shows.
Canvas skyGround()
{
    Canvas g(P, P);
    const uint32_t seed = 653;
    const Colour base = rgb(0.31, 0.63, 0.9), haze = rgb(0.66, 0.82, 0.97);
    g.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const double streak = warped(x, y, seed, 6, 14, 3, 0);
                   const double grain = pnoise(x, y, seed + 4, 12);
                   return shade(lerp(base, haze, 0.1 + 0.045 * streak), 1.0 + 0.01 * grain);
               });
    return g;
}

// Ground detail under the entities: thin streaks of high cirrus, far off, faint and flat.
Canvas skyDetail()
{
    Canvas t(P, P);
    Rng r(9 * 31 + 7);
    for (int i = 0; i < 3; ++i)
    {
        const double x = r.range(80, P - 80), y = r.range(40, P - 40), a = r.range(-0.25, 0.1);
        for (int k = 0; k < 3; ++k)  // a few strands side by side, each a little offset
            wisp(t, x + r.range(-14, 14), y + k * r.range(5, 8), a + r.range(-0.05, 0.05), r.range(90, 140),
                 r.range(1.6, 3.0), r.range(-8, 8), rgb(0.92, 0.96, 1.0, 0.28));
    }
    return t;
}

// Props over the entities: mist drifting past near the edges, soft all through, its brightest
// still see-through.
Canvas skyProps()
{
    Canvas t(P, P);
    Rng r(9 * 31 + 11);
    for (int i = 0; i < 2; ++i)
    {
        // one bank along the top of the cell, one along the bottom, clear of its ends
        const double x = r.range(100, P - 100), y = i == 0 ? r.range(36, 62) : r.range(P - 62, P - 36);
        const double a = r.range(-0.1, 0.1);
        for (int k = 0; k < 3; ++k)
            wisp(t, x + r.range(-12, 12), y + r.range(-5, 5), a, r.range(100, 130), r.range(6, 10),
                 r.range(-5, 5), rgb(1, 1, 1, 0.2));
    }
    return t;
}

// The sky's extra tile, over the entities: a band of mist across the middle of the cell.
Canvas cloudWisp()
{
    Canvas t(P, P);
    Rng r(91);
    for (int i = 0; i < 5; ++i)
        wisp(t, r.range(110, 145), r.range(105, 150), r.range(-0.12, 0.12), r.range(150, 200), r.range(8, 14),
             r.range(-10, 10), rgb(1, 1, 1, 0.2));
    return t;
}

// ----- grounds ---------------------------------------------------------------------------

// A drop of dew: a clear lens of radius s at (cx, cy), its shadow to the lower right, its rim, and
// the highlight at its upper left.
void dewDrop(Canvas& t, double cx, double cy, double s, Colour shadow, Colour body, Colour rim)
{
    t.ellipse(cx + s * 0.25, cy + s * 0.3, s, s, shadow);
    t.ellipse(cx, cy, s, s, body);
    t.ring(cx, cy, s - 0.8, s, rim);
    t.ellipse(cx - s * 0.35, cy - s * 0.4, s * 0.3, s * 0.2, rgb(1, 1, 0.95, 0.8), -0.6);
}

// A broad leaf seen close up: the small cushioned cells of its surface, each a little raised,
// pale veinlets between them, its colour wandering from `green` to `gold`, and raised veins
// branching across (a shadow in `dark`, a ridge in `pale`, a crest in `light`).
void leafSurface(Canvas& g, uint32_t seed, Colour green, Colour gold, Colour pale, Colour dark, Colour light)
{
    Rng r(seed);
    std::vector<double> cells;
    for (int i = 0; i < 260; ++i)
    {
        cells.push_back(r.range(0, P));
        cells.push_back(r.range(0, P));
    }
    g.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   // the nearest two cell centres, round the wrap
                   double d1 = 1e9, d2 = 1e9, ox = 0, oy = 0;
                   for (size_t i = 0; i < cells.size(); i += 2)
                   {
                       double dx = x - cells[i], dy = y - cells[i + 1];
                       dx -= P * std::round(dx / P);
                       dy -= P * std::round(dy / P);
                       const double d = dx * dx + dy * dy;
                       if (d < d1)
                       {
                           d2 = d1;
                           d1 = d;
                           ox = dx;
                           oy = dy;
                       }
                       else if (d < d2)
                           d2 = d;
                   }
                   d1 = std::sqrt(d1);
                   d2 = std::sqrt(d2);
                   const double edge = (d2 - d1) / 2;  // how far inside its cell
                   // each cell is a cushion lit from the upper left
                   const double lit = -(ox + oy) / (d1 + 4.0) * std::min(1.0, edge / 4.0);
                   const double veinlet = std::exp(-edge * edge / 0.6);
                   const double t = 0.5 + 0.3 * pnoise(x, y, seed + 1, 3) + 0.2 * pnoise(x, y, seed + 2, 6);
                   Colour c = lerp(green, gold, t);
                   c = lerp(c, pale, 0.28 * veinlet);
                   const double grain = hash01(static_cast<int>(x), static_cast<int>(y), seed) - 0.5;
                   return shade(c, 1.0 + 0.035 * lit - 0.04 * std::exp(-edge * edge / 4.0) + 0.025 * grain);
               });
    // veins: two branching systems, each a vein with side veins off it, all tapering and
    // raised: a soft shadow on the lower right, a pale ridge, a light crest (each drawn whole
    // on a layer of its own, then laid on see-through, so the strokes show no joints)
    Canvas shadow(P, P), ridge(P, P), crest(P, P);
    auto vein = [&](double x, double y, double a, int steps, double w, double step)
    {
        std::vector<double> path;
        for (int k = 0; k < steps; ++k)
        {
            path.push_back(x);
            path.push_back(y);
            path.push_back(w);
            x += std::cos(a) * step;
            y += std::sin(a) * step;
            a += r.range(-0.12, 0.12);
            w = std::max(0.7, w * 0.94);
        }
        for (size_t k = 0; k + 5 < path.size(); k += 3)
        {
            const double x1 = path[k], y1 = path[k + 1], x2 = path[k + 3], y2 = path[k + 4], wk = path[k + 2];
            wrapped(x1, y1, step + 12,
                    [&](double px, double py)
                    {
                        const double ex = px + x2 - x1, ey = py + y2 - y1;
                        shadow.line(px + 1.3, py + 1.5, ex + 1.3, ey + 1.5, wk + 2.2, dark);
                        ridge.line(px, py, ex, ey, wk + 1.2, pale);
                        crest.line(px - 0.3, py - 0.3, ex - 0.3, ey - 0.3, wk * 0.4, light);
                    });
        }
        return path;
    };
    for (int sys = 0; sys < 2; ++sys)
    {
        const double a = r.range(0, 2 * kPi);
        const std::vector<double> main = vein(r.range(0, P), r.range(0, P), a, 24, 4.2, 9);
        for (int side = 0; side < 4; ++side)
        {
            const size_t at = 3 * static_cast<size_t>(3 + side * 4 + static_cast<int>(r.range(0, 3)));
            const double turn = (side % 2 ? 1 : -1) * r.range(0.6, 0.9);
            vein(main[at], main[at + 1], a + turn, static_cast<int>(r.range(7, 12)), main[at + 2] * 0.6, 8);
        }
    }
    lay(g, shadow, 0.14);
    lay(g, ridge, 0.32);
    lay(g, crest, 0.3);
}

// The tank's water in `base` with moving light (the frames at phase 0 and pi).
void tankWater(Canvas& g, Colour base, double gleam, double phase)
{
    g.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const double u = x / P * 2 * kPi, v = y / P * 2 * kPi;
                   const double w = std::sin(u * 2 + std::sin(v * 2 + phase) * 1.3) *
                                    std::sin(v * 3 + std::cos(u + phase) * 1.1);
                   const double k = 1.0 + gleam * w * w;
                   return rgb(std::min(1.0, base.r * k), std::min(1.0, base.g * k),
                              std::min(1.0, base.b * k + 0.04 * w));
               });
}

Canvas ground(int world, double phase = 0.0)
{
    Canvas g(P, P);
    const uint32_t seed = 500 + world * 17;
    switch (world)
    {
    case 0:  // soil: warm brown earth, coarse grains and clods
    {
        const Colour base = rgb(0.53, 0.35, 0.16);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double h = hash01(static_cast<int>(x), static_cast<int>(y), seed);
                       double k = 1.0 + 0.05 * pnoise(x, y, seed, 4) + 0.05 * pnoise(x, y, seed + 5, 9);
                       k *= h < 0.12 ? 0.78 : (h > 0.94 ? 1.22 : 1.0);
                       return shade(base, k);
                   });
        Rng r(seed);
        for (int i = 0; i < 160; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P), s = r.range(1.5, 4.5);
            const Colour c = r.next() < 0.5 ? rgb(0.36, 0.22, 0.10, 0.45) : rgb(0.66, 0.47, 0.25, 0.4);
            const double a = r.range(0, 3);
            wrapped(x, y, s, [&](double px, double py) { g.ellipse(px, py, s, s * 0.8, c, a); });
        }
        break;
    }
    case 1:  // bacteria: a dish of amber agar, glossy, with faint slow mottling
    {
        const Colour base = rgb(0.90, 0.52, 0.18);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double k =
                           1.0 + 0.04 * pnoise(x, y, seed, 3) + 0.035 * pnoise(x, y, seed + 1, 9);
                       return shade(base, k);
                   });
        break;
    }
    case 2:  // blood: dark maroon plasma with soft clouds
    {
        const Colour base = rgb(0.38, 0.07, 0.11);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = pnoise(x, y, seed, 3);
                       const double k = 1.0 + 0.06 * n + 0.05 * pnoise(x, y, seed + 2, 8);
                       return shade(base, k);
                   });
        break;
    }
    case 3:  // amoeba: teal pond water with a faint ripple of light
    {
        const Colour base = rgb(0.0, 0.50, 0.49);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double w = std::sin(2 * kPi * (2 * x + y) / P + 2.0 * pnoise(x, y, seed, 2));
                       const double k = 1.0 + 0.06 * w * w + 0.06 * pnoise(x, y, seed + 3, 4);
                       return shade(base, k);
                   });
        break;
    }
    case 4:  // bugs: a broad leaf seen close up, turning from green to gold
        leafSurface(g, seed, rgb(0.49, 0.56, 0.13), rgb(0.71, 0.60, 0.13), rgb(0.78, 0.74, 0.38),
                    rgb(0.28, 0.26, 0.02), rgb(0.95, 0.92, 0.62));
        break;
    case 5:  // table: a plain linen cloth, a faint woven check, the soft folds of the cloth
    {
        const Colour linen = rgb(0.98, 0.88, 0.58), check = rgb(0.95, 0.82, 0.5);
        auto band = [](double v)
        {
            const double s = std::sin(2 * kPi * v * 4 / P);
            return std::max(0.0, std::min(1.0, 0.5 + 1.5 * s));
        };
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double t = 0.22 * (band(x) + band(y));
                       const double weave =
                           ((static_cast<int>(x) + static_cast<int>(y)) % 2 ? 0.985 : 1.0) *
                           (0.99 + 0.02 * hash01(static_cast<int>(x), static_cast<int>(y), seed));
                       const double fold = 0.035 * pnoise(x, y, seed + 3, 2);
                       return shade(lerp(linen, check, t), weave * (1.0 + fold));
                   });
        break;
    }
    case 6:  // fish: the tank's blue water with moving light (two frames: phase 0 and pi)
    {
        tankWater(g, rgb(0.02, 0.28, 0.58), 0.09, phase);
        break;
    }
    case 7:  // grass: a bright lawn of short blades
    {
        const Colour base = rgb(0.30, 0.60, 0.20);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y) { return shade(base, 1.0 + 0.04 * pnoise(x, y, seed, 3)); });
        Rng r(seed);
        for (int i = 0; i < 420; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P), len = r.range(5, 12);
            const double a = -kPi / 2 + r.range(-0.6, 0.6);
            const Colour c = r.next() < 0.5 ? rgb(0.18, 0.42, 0.12, 0.55) : rgb(0.45, 0.75, 0.30, 0.5);
            wrapped(x, y, len + 2,
                    [&](double px, double py)
                    { g.line(px, py, px + std::cos(a) * len, py + std::sin(a) * len, 1.4, c); });
        }
        break;
    }
    case 8:  // city: a square laid with stone slabs in courses, each bevelled and of its own tone
    {
        const Colour base = rgb(0.37, 0.365, 0.355);
        const double slab = P / 4.0;
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const int row = static_cast<int>(y / slab);
                       const double xs = x + (row % 2) * slab / 2;
                       const int col = static_cast<int>(std::floor(xs / slab)) % 4;
                       const double fx = xs - std::floor(xs / slab) * slab, fy = y - row * slab;
                       const double tone = 0.93 + 0.14 * hash01(col, row, seed);
                       const double h = hash01(static_cast<int>(x), static_cast<int>(y), seed + 1);
                       double k = tone * (1.0 + 0.03 * pnoise(x, y, seed, 4) + 0.07 * (h - 0.5));
                       const double edge = std::min({fx, fy, slab - fx, slab - fy});
                       if (edge < 1.6)
                           k = 0.7;  // the joint
                       else if (fx < 4.5 || fy < 4.5)
                           k *= 1.1;  // the lit bevel
                       else if (slab - fx < 4.5 || slab - fy < 4.5)
                           k *= 0.87;  // the shaded bevel
                       return shade(base, k);
                   });
        break;
    }
    case 9:  // sky: clear blue with fine streaks of haze
        g = skyGround();
        break;
    case 10:  // space: black, with stars bright enough to see at once
    case 11:  // the end: the last glow of everything, dark plum lanes between veils of rose light
    {
        const bool end = world == 11;
        const Colour base = end ? rgb(0.30, 0.03, 0.30) : rgb(0.02, 0.02, 0.05);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       const double n = pnoise(x, y, seed, 2);
                       if (!end)
                           return shade(base, 1.0 + 0.3 * n);
                       // veils drawn out in streaks, the dark lanes between them, a rose sheen on the crests
                       const double veil = 0.5 + 0.5 * warped(x, y, seed + 1, 2, 35, 2, 1);
                       const double lane = std::exp(-std::pow(warped(x, y, seed + 2, 3, 30), 2) / 0.02);
                       Colour c = lerp(rgb(0.28, 0.03, 0.3), rgb(0.6, 0.08, 0.54), veil);
                       c = lerp(c, rgb(0.1, 0.0, 0.12), 0.55 * lane);
                       c = lerp(c, rgb(0.85, 0.35, 0.65), 0.35 * std::pow(veil, 6));
                       return shade(
                           c, 1.0 + 0.06 * (hash01(static_cast<int>(x), static_cast<int>(y), seed) - 0.5));
                   });
        Rng r(seed);
        const int stars = end ? 45 : 70;
        for (int i = 0; i < stars; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P), s = r.range(0.5, 1.3);
            const Colour tint = r.next() < 0.5 ? rgb(0.7, 0.8, 1.0) : rgb(1.0, 0.9, 0.7);
            const Colour c = alpha(mix(rgb(1, 1, 1), tint, r.next()), r.range(0.55, 1.0));
            wrapped(x, y, 6, [&](double px, double py) { g.ellipse(px, py, s, s, c); });
        }
        for (int i = 0; i < 5; ++i)
        {
            const double x = r.range(0, P), y = r.range(0, P);
            wrapped(x, y, 8,
                    [&](double px, double py)
                    {
                        g.glow(px, py, 6, rgb(0.8, 0.85, 1.0, 0.5));
                        g.ellipse(px, py, 1.4, 1.4, rgb(1, 1, 1));
                    });
        }
        break;
    }
    default: break;
    }
    return g;
}

// ----- ground detail (under the entities) -------------------------------------------------
// Texture, not things: near the ground's own hue and lightness, so no detail is ever taken for
// something to eat. Every shape stays inside the cell (see gWrapShapes).

Canvas detail(int world)
{
    Canvas t(P, P);
    Rng r(900 + world * 31);
    switch (world)
    {
    case 0:  // soil: flat stones of the earth's own colours, and cracks
        for (int i = 0; i < 5; ++i)
            wander(t, r, spot(r, 30), spot(r, 30), r.range(0, 2 * kPi), 9, 7, 0.7, 1.4,
                   rgb(0.25, 0.15, 0.06, 0.55));
        for (int i = 0; i < 10; ++i)
        {
            const double x = spot(r, 14), y = spot(r, 14), s = r.range(3, 8), a = r.range(0, 3);
            const Colour c = mix(rgb(0.62, 0.45, 0.26), rgb(0.44, 0.29, 0.13), r.next());
            t.ellipse(x + 1.2, y + 1.2, s, s * 0.7, rgb(0.2, 0.12, 0.04, 0.35), a);
            t.ellipse(x, y, s, s * 0.7, alpha(c, 0.9), a);
        }
        break;
    case 1:  // bacteria: faint colony rings and streaks in the agar
        for (int i = 0; i < 4; ++i)
        {
            const double s = r.range(10, 24), x = spot(r, s + 3), y = spot(r, s + 3);
            t.ring(x, y, s - 1.5, s, rgb(0.6, 0.3, 0.05, 0.22));
        }
        for (int i = 0; i < 5; ++i)
            wander(t, r, spot(r, 20), spot(r, 20), r.range(0, 2 * kPi), 8, 9, 0.15, 1.0,
                   rgb(1.0, 0.8, 0.5, 0.25));
        break;
    case 2:  // blood: fibrin strands and darker vessels
        for (int i = 0; i < 6; ++i)
            wander(t, r, spot(r, 20), spot(r, 20), r.range(0, 2 * kPi), 14, 8, 0.35, 1.3,
                   rgb(0.7, 0.3, 0.3, 0.35));
        for (int i = 0; i < 3; ++i)
            wander(t, r, spot(r, 20), spot(r, 20), r.range(0, 2 * kPi), 12, 9, 0.25, 3.0,
                   rgb(0.22, 0.02, 0.04, 0.45));
        break;
    case 3:  // pond: strings of algae beads
        for (int i = 0; i < 5; ++i)
        {
            double x = spot(r, 20), y = spot(r, 20), a = r.range(0, 2 * kPi);
            for (int j = 0; j < 10 && x > 6 && y > 6 && x < P - 6 && y < P - 6; ++j)
            {
                t.ellipse(x, y, 3.2, 2.6, rgb(0.15, 0.55, 0.35, 0.5), a);
                x += std::cos(a) * 6;
                y += std::sin(a) * 6;
                a += r.range(-0.3, 0.3);
            }
        }
        break;
    case 4:  // leaf: the pale winding tunnel of a leaf miner, dew drops, brown leaf spots
    {
        // the tunnel widens as its maker grew, a dark thread of frass along its middle
        Canvas tunnel(P, P), frass(P, P);
        double x = spot(r, 60), y = spot(r, 60), a = r.range(0, 2 * kPi), w = 1.2;
        for (int k = 0; k < 40; ++k)
        {
            const double nx = x + std::cos(a) * 5, ny = y + std::sin(a) * 5;
            if (nx < 14 || ny < 14 || nx > P - 14 || ny > P - 14)
                break;
            tunnel.line(x, y, nx, ny, w, rgb(0.90, 0.86, 0.58));
            if (k % 2)
                frass.ellipse(x + r.range(-0.15, 0.15) * w, y + r.range(-0.15, 0.15) * w, 0.7, 0.7,
                              rgb(0.35, 0.28, 0.08));
            x = nx;
            y = ny;
            a += r.range(-0.5, 0.5);
            w = std::min(7.0, w + 0.16);
        }
        lay(t, tunnel, 0.6);
        lay(t, frass, 0.5);
        for (int i = 0; i < 3; ++i)  // dew: clear lenses, lit at the upper left
        {
            const double s = r.range(4, 8), cx = spot(r, s + 4), cy = spot(r, s + 4);
            dewDrop(t, cx, cy, s, rgb(0.25, 0.25, 0.0, 0.18), rgb(0.80, 0.85, 0.45, 0.35),
                    rgb(0.45, 0.45, 0.1, 0.35));
        }
        for (int i = 0; i < 4; ++i)  // leaf spots: a brown heart in a yellow halo
        {
            const double s = r.range(2.5, 5), cx = spot(r, s + 6), cy = spot(r, s + 6);
            t.glow(cx, cy, s * 2.6, rgb(0.90, 0.76, 0.18, 0.6));
            t.ellipse(cx, cy, s, s * 0.85, rgb(0.62, 0.46, 0.14, 0.45), r.range(0, 3));
            t.ring(cx, cy, s * 0.75, s, rgb(0.42, 0.30, 0.08, 0.3));
        }
        break;
    }
    case 5:  // table: a tea stain ring and a few specks on the cloth
    {
        const double x = spot(r, 40), y = spot(r, 40);
        t.ring(x, y, 30, 34, rgb(0.55, 0.35, 0.1, 0.2));
        for (int i = 0; i < 10; ++i)
        {
            const double s = r.range(0.8, 1.6);
            t.ellipse(spot(r, 4), spot(r, 4), s, s, rgb(0.55, 0.35, 0.12, 0.4));
        }
        break;
    }
    case 6:  // tank floor: sand and gravel
        for (int i = 0; i < 16; ++i)
        {
            const double s = r.range(2, 5), x = spot(r, s + 2), y = spot(r, s + 2);
            t.ellipse(x, y, s, s * 0.8, alpha(mix(rgb(0.35, 0.45, 0.6), rgb(0.2, 0.35, 0.6), r.next()), 0.7));
        }
        break;
    case 7:  // lawn: clover leaves and daisies
        for (int i = 0; i < 4; ++i)
        {
            const double x = spot(r, 12), y = spot(r, 12);
            for (int k = 0; k < 3; ++k)
            {
                const double a = k * 2 * kPi / 3;
                t.ellipse(x + std::cos(a) * 4.5, y + std::sin(a) * 4.5, 4.5, 4.5,
                          rgb(0.22, 0.50, 0.16, 0.85));
            }
        }
        for (int i = 0; i < 3; ++i)
        {
            const double x = spot(r, 9), y = spot(r, 9);
            for (int k = 0; k < 8; ++k)
            {
                const double a = k * kPi / 4;
                t.ellipse(x + std::cos(a) * 3.5, y + std::sin(a) * 3.5, 2.6, 1.2, rgb(0.98, 0.98, 0.95, 0.9),
                          a);
            }
            t.ellipse(x, y, 1.8, 1.8, rgb(0.98, 0.8, 0.2));
        }
        break;
    case 8:  // city: a drain grate, a manhole cover, a cracked slab, a puddle and fallen leaves
    {
        {
            const double x = r.range(40, 100), y = r.range(40, 100);  // manhole cover
            t.ellipse(x + 1.5, y + 1.5, 17, 17, rgb(0.05, 0.05, 0.06, 0.5));
            t.ellipse(x, y, 16, 16, rgb(0.2, 0.2, 0.21, 0.95));
            t.ring(x, y, 12, 14, rgb(0.42, 0.42, 0.43, 0.9));
            for (int k = -2; k <= 2; ++k)
                t.line(x - 9, y + k * 4, x + 9, y + k * 4, 1.2, rgb(0.38, 0.38, 0.4, 0.9));
        }
        {
            const double x = r.range(150, 200), y = r.range(150, 200);  // drain grate
            t.rect(x - 14, y - 9, x + 14, y + 9, rgb(0.12, 0.12, 0.13, 0.9), 2);
            for (int k = 0; k < 6; ++k)
                t.rect(x - 12 + k * 4.4, y - 7, x - 10 + k * 4.4, y + 7, rgb(0.03, 0.03, 0.04, 0.95), 0.5);
        }
        {
            const double x = r.range(150, 200), y = r.range(40, 90), s = 20;  // puddle
            t.ellipse(x, y, s, s * 0.6, rgb(0.25, 0.3, 0.38, 0.55), 0.3);
            t.ellipse(x - 6, y - 3, s * 0.4, s * 0.12, rgb(0.8, 0.85, 0.95, 0.35), 0.3);
        }
        for (int i = 0; i < 2; ++i)
            wander(t, r, spot(r, 30), spot(r, 30), r.range(0, 2 * kPi), 8, 7, 0.8, 1.3,
                   rgb(0.1, 0.1, 0.11, 0.7));
        for (int i = 0; i < 6; ++i)  // leaves blown in from the trees
        {
            const double x = spot(r, 12), y = spot(r, 12), a = r.range(0, 2 * kPi);
            const Colour c = mix(rgb(0.75, 0.5, 0.15), rgb(0.55, 0.3, 0.1), r.next());
            leaf(t, x, y, a, 14, 7, alpha(c, 0.9));
        }
        for (int i = 0; i < 8; ++i)  // old chewing gum
        {
            const double s = r.range(1.5, 2.8);
            t.ellipse(spot(r, 5), spot(r, 5), s, s * 0.9, rgb(0.45, 0.45, 0.44, 0.8));
        }
        break;
    }
    case 9:  // sky: thin streaks of cirrus far off
        t = skyDetail();
        break;
    case 10:  // space and the end: more stars and a faint wisp of dust
    case 11:
        for (int i = 0; i < 30; ++i)
        {
            const double s = r.range(0.6, 1.5);
            t.ellipse(spot(r, 3), spot(r, 3), s, s, rgb(1, 1, 1, r.range(0.6, 1.0)));
        }
        for (int i = 0; i < 3; ++i)
            t.glow(spot(r, 40), spot(r, 40), 38,
                   world == 10 ? rgb(0.35, 0.45, 0.9, 0.10) : rgb(0.8, 0.3, 0.8, 0.12));
        break;
    default: break;
    }
    return t;
}

// ----- props (over the entities) ----------------------------------------------------------
// Sparse and mostly see-through, in a band along the edges, so they never hide much of the
// middle of a cell (or the things passing under them). Every shape stays inside the cell.

Canvas props(int world)
{
    Canvas t(P, P);
    Rng r(1300 + world * 29);
    double x = 0, y = 0;
    switch (world)
    {
    case 0:  // soil: roots reaching in along the edges
        for (int i = 0; i < 3; ++i)
        {
            edgePoint(r, &x, &y, 6);
            wander(t, r, x, y, r.range(0, 2 * kPi), 7, 8, 0.5, 4.0, rgb(0.18, 0.11, 0.05, 0.85), 6);
        }
        break;
    case 1:  // bacteria: out-of-focus motes drifting above the dish
    case 2:  // blood: blurred cells floating above the view
        for (int i = 0; i < 3; ++i)
        {
            const double s = r.range(16, 28);
            edgePoint(r, &x, &y, s + 2);
            t.glow(x, y, s, world == 1 ? rgb(0.45, 0.2, 0.0, 0.45) : rgb(0.15, 0.0, 0.02, 0.55));
        }
        break;
    case 3:  // pond: shadows of duckweed on the surface
        for (int i = 0; i < 3; ++i)
        {
            const double s = r.range(16, 26);
            edgePoint(r, &x, &y, s + 2);
            t.ellipse(x, y, s, s * 0.8, rgb(0.0, 0.15, 0.1, 0.35), r.range(0, 3));
        }
        break;
    case 7:  // lawn: leaves of a bush overhanging
    case 6:  // tank: waterweed leaves
        for (int i = 0; i < 3; ++i)
        {
            edgePoint(r, &x, &y, 50);
            const double a = r.range(0, 2 * kPi);
            const Colour c = world == 7 ? rgb(0.15, 0.38, 0.12, 0.85) : rgb(0.20, 0.55, 0.30, 0.7);
            t.ellipse(x + std::cos(a) * 24 + 3, y + std::sin(a) * 24 + 4, 24, 10, rgb(0, 0, 0, 0.18), a);
            leaf(t, x, y, a, 48, world == 6 ? 12 : 20, c);
        }
        if (world == 6)
            for (int i = 0; i < 4; ++i)
            {
                const double s = r.range(2, 5);
                edgePoint(r, &x, &y, s + 2);
                t.ring(x, y, s - 0.8, s, rgb(0.85, 0.95, 1.0, 0.7));
                t.ellipse(x - s * 0.3, y - s * 0.3, s * 0.25, s * 0.25, rgb(1, 1, 1, 0.8));
            }
        break;
    case 4:  // bugs: the shade of a leaf near the eye, out of focus, and a thread of silk strung
             // with dew across a corner
    {
        // a leaf out of focus, near the eye: a soft-edged shade
        edgePoint(r, &x, &y, 40);
        const double a =
            std::atan2(y - P / 2.0, x - P / 2.0) + kPi / 2 + r.range(-0.4, 0.4);  // along the edge
        const double rx = 62, ry = 22;
        t.ellipsePaint(
            x, y, rx, ry,
            [=](double px, double py)
            {
                const double dx = px - x, dy = py - y;
                const double u = (dx * std::cos(a) + dy * std::sin(a)) / rx,
                             v = (-dx * std::sin(a) + dy * std::cos(a)) / ry;
                const double d = std::sqrt(u * u + v * v), edge = std::min(1.0, (1.0 - d) / 0.45);
                const double rib = std::exp(-v * v / 0.004);  // the midrib, a little paler
                return rgb(0.12 + 0.08 * rib, 0.20 + 0.08 * rib, 0.02, 0.42 * edge * edge * (3 - 2 * edge));
            },
            a);
        // silk across a corner, beaded with dew
        const int corner = static_cast<int>(r.range(0, 4)) % 4;
        const double cx = corner % 2 ? P - 8 : 8, cy = corner / 2 ? P - 8 : 8;
        const double x1 = cx, y1 = cy + (corner / 2 ? -70 : 70), x2 = cx + (corner % 2 ? -80 : 80), y2 = cy;
        t.line(x1, y1, x2, y2, 0.8, rgb(0.95, 0.95, 0.9, 0.55));
        for (int k = 1; k < 9; ++k)
        {
            const double u = k / 9.0 + r.range(-0.03, 0.03), s = r.range(0.8, 1.6);
            t.ellipse(x1 + (x2 - x1) * u, y1 + (y2 - y1) * u, s, s, rgb(1, 1, 0.95, 0.8));
        }
        break;
    }
    case 5:  // table: the soft shadow of a plate's rim in a corner
        t.fill(
            8, 8, 110, 110, [](double px, double py) { return px < 110 && py < 110; },
            [](double px, double py)
            {
                const double d = std::hypot(px - 110, py - 110), a = std::atan2(py - 110, px - 110);
                const double along = std::sin((a + kPi) * 2);  // 0 at the arc's ends, 1 mid-way
                const double band = std::max(0.0, 1.0 - std::fabs(d - 80) / 12);
                return rgb(0.3, 0.2, 0.05, 0.25 * band * std::max(0.0, along));
            });
        break;
    case 8:  // city: a street tree's crown (no shadow of a building: laid sparsely over the squares, a
             // dark patch with straight sides read as a hole in the picture)
    {
        const double cx = 185, cy = 180;
        for (int k = 0; k < 9; ++k)  // the crown's shadow, then its clumps of leaves
        {
            const double a = k * 2 * kPi / 9, rr = k == 8 ? 0 : 26;
            t.ellipse(cx + std::cos(a) * rr + 8, cy + std::sin(a) * rr + 10, 22, 22, rgb(0, 0, 0, 0.12));
        }
        // the crown is drawn whole, then laid over at three quarters, so that whatever passes
        // under it still shows through the leaves
        Canvas crown(P, P);
        for (int k = 0; k < 9; ++k)
        {
            const double a = k * 2 * kPi / 9 + 0.3, rr = k == 8 ? 0 : 24 + r.range(-4, 4);
            const double px = cx + std::cos(a) * rr, py = cy + std::sin(a) * rr;
            crown.ellipse(px, py, 21, 21, rgb(0.08, 0.2, 0.08));
            crown.ball(px, py, 19.5, 19.5, rgb(0.22, 0.46, 0.18));
            for (int m = 0; m < 4; ++m)
                crown.ellipse(px + r.range(-10, 8), py + r.range(-10, 8), 4, 3, rgb(0.36, 0.62, 0.26, 0.6),
                              r.range(0, 3));
        }
        t.paintBox(0, 0, P, P,
                   [&](double px, double py)
                   {
                       const Colour c = crown.at(static_cast<int>(px), static_cast<int>(py));
                       return alpha(c, c.a * 0.75);
                   });
        break;
    }
    case 9:  // sky: mist drifting past
        t = skyProps();
        break;
    case 10:  // space and the end: a veil of faint gas drifting past, near an edge (no star with
    case 11:  // rays: one would be taken for a star to eat)
    {
        edgePoint(r, &x, &y, 34);
        const double along = std::atan2(y - P / 2.0, x - P / 2.0) + kPi / 2;
        wisp(t, x, y, along + r.range(-0.3, 0.3), 190, 14, 16,
             world == 10 ? rgb(0.55, 0.65, 1.0, 0.18) : rgb(1.0, 0.6, 0.95, 0.2));
        break;
    }
    default: break;
    }
    return t;
}

// Tufts of grass, drawn over the lawn's creatures.
Canvas grassTuft()
{
    Canvas t(P, P);
    Rng r(77);
    for (int tuft = 0; tuft < 3; ++tuft)
    {
        const double bx = r.range(50, 200), by = r.range(80, 220);
        for (int i = 0; i < 9; ++i)
        {
            const double a = -kPi / 2 + r.range(-0.7, 0.7);
            const double len = r.range(30, 60);
            t.line(bx + r.range(-10, 10), by, bx + std::cos(a) * len, by + std::sin(a) * len, 3,
                   rgb(0.2, r.range(0.45, 0.65), 0.15, 0.95));
        }
    }
    return t;
}

// ----- landmarks: the places the levels' ideas name ---------------------------------------------
// Laid in a layer of their own under the entities, where the level's emitters run: the table's
// plates, saucers, runners, platter and mats; the city's roads (with kerbs and pavements), its
// fountain, park lawns and paths and bus stops; the lawn's furrows, hedges, pond, flower beds and
// mouse hole; the ants' nest, webs, pebbles, twigs and burrows on the leaf; the last light at the
// end. Pieces that join their neighbours (roads, paths, runners, furrows, hedges, the pond and the
// platter) run to the middles of the cell's edges, so that laid side by side, flipped or turned by
// a right angle they make one road, one hedge, one pond; the others stay inside the cell.

// The edges of the cell a joining piece reaches (its arms), as bits.
const int kWest = 1, kEast = 2, kNorth = 4, kSouth = 8;

double segmentDistance(double x, double y, double x1, double y1, double x2, double y2)
{
    const double vx = x2 - x1, vy = y2 - y1, len2 = vx * vx + vy * vy;
    const double t = len2 > 0 ? std::max(0.0, std::min(1.0, ((x - x1) * vx + (y - y1) * vy) / len2)) : 0.0;
    return std::hypot(x - x1 - vx * t, y - y1 - vy * t);
}

// How far (x, y) lies from the centre line of a piece with these arms, and how far along that line
// (for markings): a straight line across the cell, a quarter circle round the corner between two
// arms at right angles (a bend), or arms meeting at the centre (a junction or an end).
double armDistance(double x, double y, int arms, double* along = nullptr)
{
    const double c = P / 2.0;
    const bool bend = arms == (kWest | kSouth) || arms == (kWest | kNorth) || arms == (kEast | kSouth) ||
                      arms == (kEast | kNorth);
    if (bend)
    {
        const double cx = (arms & kEast) ? P : 0, cy = (arms & kSouth) ? P : 0;
        if (along)
            *along = c * std::atan2(std::fabs(y - cy), std::fabs(x - cx));
        return std::fabs(std::hypot(x - cx, y - cy) - c);
    }
    double d = 1e9;
    if (arms & kWest)
        d = std::min(d, segmentDistance(x, y, 0, c, c, c));
    if (arms & kEast)
        d = std::min(d, segmentDistance(x, y, c, c, P, c));
    if (arms & kNorth)
        d = std::min(d, segmentDistance(x, y, c, 0, c, c));
    if (arms & kSouth)
        d = std::min(d, segmentDistance(x, y, c, c, c, P));
    if (along)
        *along = (arms & (kWest | kEast)) ? x : y;
    return d;
}

// Paving slabs, six to a tile each way (so that they run on across tiles), each a little
// different in tone, with darker joints.
Colour paving(double x, double y, Colour base, uint32_t seed)
{
    const double slab = P / 6.0;
    const int i = static_cast<int>(x / slab), j = static_cast<int>(y / slab);
    const double fx = x - i * slab, fy = y - j * slab;
    const double tone = 0.94 + 0.1 * hash01(i, j, seed) + 0.03 * pnoise(x, y, seed, 6);
    const double joint = std::min({fx, fy, slab - fx, slab - fy}) < 1.2 ? 0.72 : 1.0;
    return shade(base, tone * joint);
}

// A street: an asphalt carriageway 150 wide along the centre line with a dashed white line down
// its middle, a kerb of pale stone on either side and paving slabs beyond. arms: where it leads;
// stop: a bus stop's yellow bay on the lower lane and its shelter on the pavement below.
Canvas road(int arms, bool stop = false)
{
    Canvas t(P, P);
    const uint32_t seed = 2100 + static_cast<uint32_t>(arms);
    const bool straight = arms == (kWest | kEast) || arms == (kNorth | kSouth);
    const bool bend = !straight && (arms == (kWest | kSouth) || arms == (kWest | kNorth) ||
                                    arms == (kEast | kSouth) || arms == (kEast | kNorth));
    t.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   double along = 0;
                   const double d = armDistance(x, y, arms, &along);
                   // the pavement in the square's own stone (so that the pigeons and the goo read on it as on
                   // the square), a kerb of paler stone
                   if (d > 81)
                       return paving(x, y, rgb(0.37, 0.365, 0.355), seed);
                   if (d > 75)
                       return shade(rgb(0.6, 0.59, 0.56), 1.0 - 0.25 * (d - 75) / 6);
                   Colour c =
                       shade(rgb(0.24, 0.24, 0.26),
                             1.0 + 0.08 * pnoise(x, y, seed, 8) +
                                 0.08 * (hash01(static_cast<int>(x), static_cast<int>(y), seed) - 0.5));
                   if (d > 69)
                       c = shade(c, 0.8);  // the gutter
                   // the dashed line down the middle (none in a junction)
                   const double period = P / 4.0, a = along - period * std::floor(along / period);
                   if ((straight || bend) && d < 2.5 && a > 10 && a < period / 2 + 10)
                       c = rgb(0.92, 0.92, 0.88);
                   if (stop && y > 138 && y < 196 && x > 34 && x < P - 34)
                   {
                       const double e = std::min({x - 34, P - 34 - x, y - 138, 196 - y});
                       const bool zig = std::fabs(std::fmod(x - 34 + (y - 138), 28.0) - 14) < 1.6;
                       if (e < 3 || (zig && (y < 146 || y > 188)))
                           c = rgb(0.92, 0.78, 0.15);
                   }
                   return c;
               });
    if (stop)
    {
        // the shelter on the pavement: its shadow, the glass and the roof's edge, the sign
        t.rect(74, 214, 190, 248, rgb(0.0, 0.0, 0.0, 0.25), 3);
        t.rect(68, 208, 184, 242, rgb(0.55, 0.7, 0.78, 0.85), 3);
        t.rect(68, 208, 184, 214, rgb(0.2, 0.22, 0.25), 2);
        t.ellipse(200, 226, 9, 9, rgb(0.1, 0.3, 0.7));
        t.ellipse(200, 226, 5, 5, rgb(0.95, 0.85, 0.2));
    }
    return t;
}

// A round fountain in the square: a stone rim, its basin of water rippling out from the jet.
Canvas fountain()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    t.ellipse(c + 6, c + 8, 110, 110, rgb(0.0, 0.0, 0.0, 0.25));
    t.ellipsePaint(c, c, 108, 108,
                   [=](double x, double y)
                   {
                       const double d = std::hypot(x - c, y - c);
                       if (d > 94)  // the rim, lit from the upper left
                           return shade(rgb(0.78, 0.75, 0.70), 1.0 - 0.15 * ((x - c) + (y - c)) / 108);
                       const double ripple = 0.5 + 0.5 * std::sin(d / 7.0);
                       return mix(rgb(0.16, 0.42, 0.56), rgb(0.36, 0.64, 0.76),
                                  0.35 * ripple + 0.2 * (1 - d / 94));
                   });
    t.ring(c, c, 93, 95, rgb(0.35, 0.33, 0.3, 0.8));
    for (int k = 0; k < 24; ++k)  // spray falling back round the jet
    {
        const double a = k * 2 * kPi / 24, r = 30 + 8 * std::sin(k * 2.3);
        t.ellipse(c + std::cos(a) * r, c + std::sin(a) * r, 2.2, 2.2, rgb(0.9, 0.96, 1.0, 0.7));
    }
    t.ellipse(c, c, 20, 20, rgb(0.72, 0.70, 0.66));
    t.glow(c, c, 16, rgb(1, 1, 1, 0.8));
    return t;
}

// A park's lawn, mown in stripes that run on across tiles; with `arms`, a gravel path along them.
Canvas lawn(int arms)
{
    Canvas t(P, P);
    const uint32_t seed = 2300 + static_cast<uint32_t>(arms);
    t.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const double stripe = std::sin(2 * kPi * 4 * x / P) > 0 ? 1.04 : 0.96;
                   Colour c = shade(rgb(0.34, 0.58, 0.22), stripe * (1.0 + 0.06 * pnoise(x, y, seed, 6)));
                   if (hash01(static_cast<int>(x), static_cast<int>(y), seed) > 0.996)
                       c = rgb(0.95, 0.95, 0.9);  // a daisy
                   if (arms)
                   {
                       const double d = armDistance(x, y, arms);
                       const double edge = d - 34 - 3 * pnoise(x, y, seed + 1, 8);
                       if (edge < 0)
                       {
                           const double grain = hash01(static_cast<int>(x), static_cast<int>(y), seed + 2);
                           c = shade(rgb(0.46, 0.34, 0.28), 0.92 + 0.16 * grain);
                       }
                       else if (edge < 3)
                           c = shade(c, 0.8);
                   }
                   return c;
               });
    return t;
}

// A white plate (radius r) with a blue line round its rim, on the cloth; a saucer is a small one
// with the ring where its cup stands.
Canvas plate(double r, bool saucer)
{
    Canvas t(P, P);
    const double c = P / 2.0;
    t.ellipse(c + 6, c + 8, r + 2, r + 2, rgb(0.35, 0.25, 0.1, 0.25));
    t.ellipsePaint(c, c, r, r,
                   [=](double x, double y)
                   {
                       const double d = std::hypot(x - c, y - c) / r;
                       const double lit = -((x - c) + (y - c)) / (2 * r);
                       double k = d > 0.72 ? 0.95 + 0.08 * lit : 1.0 - 0.03 * lit;  // the rim slopes
                       if (d > 0.7 && d < 0.74)
                           k *= 0.9;  // the step down into the well
                       Colour col = shade(rgb(0.97, 0.96, 0.93), k);
                       if (d > 0.86 && d < 0.9)
                           col = rgb(0.25, 0.38, 0.72);
                       if (saucer && d > 0.36 && d < 0.41)
                           col = shade(col, 0.88);
                       return col;
                   });
    t.ring(c, c, r - 1.2, r, rgb(0.6, 0.58, 0.55, 0.8));
    return t;
}

// A cloth runner laid across the table: deep red, woven, with two gold stripes near each edge.
Canvas runner()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    t.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const double d = std::fabs(y - c);
                   if (d > 78)
                       return d < 84 ? rgb(0.3, 0.2, 0.08, 0.25) : rgb(0, 0, 0, 0);  // its shadow
                   const double weave = (static_cast<int>(x / 2) + static_cast<int>(y / 2)) % 2 ? 0.96 : 1.04;
                   Colour col = shade(rgb(0.62, 0.14, 0.13), weave * (1.0 + 0.04 * pnoise(x, y, 2400, 6)));
                   if ((d > 58 && d < 62) || (d > 66 && d < 68))
                       col = rgb(0.88, 0.70, 0.25);
                   if (d > 74)
                       col = shade(col, 0.85);
                   return col;
               });
    return t;
}

// A quarter of the great platter in the middle of the banquet (its centre at the cell's lower right
// corner; four of them, flipped, make the whole): porcelain with a gilt rim.
Canvas platterQuarter()
{
    Canvas t(P, P);
    const double r = 236;
    t.fill(
        0, 0, P, P, [=](double x, double y) { return std::hypot(x - P - 8, y - P - 10) < r + 2; },
        [](double, double) { return rgb(0.35, 0.25, 0.1, 0.25); });
    t.fill(
        0, 0, P, P, [=](double x, double y) { return std::hypot(x - P, y - P) < r; },
        [=](double x, double y)
        {
            const double d = std::hypot(x - P, y - P) / r;
            Colour col = shade(rgb(0.97, 0.96, 0.93), d > 0.85 ? 0.95 : 1.0);
            if (d > 0.93 && d < 0.97)
                col = rgb(0.85, 0.68, 0.25);
            if (d > 0.83 && d < 0.85)
                col = shade(col, 0.9);
            return col;
        });
    return t;
}

// A woven straw mat where a fork lies.
Canvas mat()
{
    Canvas t(P, P);
    t.rect(38, 70, 230, 198, rgb(0.3, 0.2, 0.05, 0.25), 14);
    t.fill(
        30, 62, 224, 192,
        [](double x, double y)
        {
            const double qx = std::max({44 - x, 0.0, x - 210}), qy = std::max({76 - y, 0.0, y - 178});
            return qx * qx + qy * qy <= 14 * 14;
        },
        [](double x, double y)
        {
            const double weave = std::sin(x * 0.9) * std::sin(y * 0.9) > 0 ? 1.05 : 0.92;
            const double edge = std::min({x - 30, 224 - x, y - 62, 192 - y});
            return shade(rgb(0.84, 0.70, 0.42), weave * (edge < 8 ? 0.82 : 1.0));
        });
    return t;
}

// The ants' nest: a mound of soil grains, lit from the upper left, round its dark entrance, with
// the paths worn pale by the ants leading out.
Canvas antNest()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    Rng r(2600);
    t.ellipse(c + 8, c + 10, 108, 100, rgb(0.2, 0.15, 0.0, 0.3));
    t.ellipsePaint(c, c, 106, 98,
                   [=](double x, double y)
                   {
                       const double dx = (x - c) / 106, dy = (y - c) / 98, d = std::hypot(dx, dy);
                       const double lit = 1.0 - 0.35 * (dx + dy) * d;
                       const double grain = hash01(static_cast<int>(x), static_cast<int>(y), 2601);
                       return shade(rgb(0.55, 0.38, 0.2), lit * (0.9 + 0.2 * grain) * (1.0 + 0.1 * (1 - d)));
                   });
    for (int i = 0; i < 220; ++i)
    {
        const double a = r.range(0, 2 * kPi), d = std::sqrt(r.next()) * 96, s = r.range(1.5, 3.2);
        const Colour g = r.next() < 0.5 ? rgb(0.68, 0.5, 0.3) : rgb(0.4, 0.27, 0.13);
        t.ellipse(c + std::cos(a) * d, c + std::sin(a) * d * 0.92, s, s * 0.8, g, r.range(0, 3));
    }
    for (int k = 0; k < 5; ++k)
    {
        const double a = k * 2 * kPi / 5 + 0.4;
        t.line(c + std::cos(a) * 24, c + std::sin(a) * 24, c + std::cos(a) * 96, c + std::sin(a) * 90, 7,
               rgb(0.75, 0.6, 0.4, 0.35));
    }
    t.ellipse(c + 2, c + 3, 19, 16, rgb(0.28, 0.17, 0.08));
    t.ellipse(c, c, 14, 11, rgb(0.06, 0.03, 0.01));
    return t;
}

// An orb web strung in a corner of the leaf, where a spider drops in.
Canvas web()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    const Colour silk = rgb(0.96, 0.96, 0.92, 0.6);
    for (int k = 0; k < 14; ++k)
    {
        const double a = k * 2 * kPi / 14 + 0.1 * std::sin(k * 1.7);
        t.line(c, c, c + std::cos(a) * 110, c + std::sin(a) * 104, 1.1, silk);
    }
    for (double rr = 14; rr < 104; rr += 9 + rr * 0.06)
        for (int k = 0; k < 14; ++k)
        {
            const double a1 = k * 2 * kPi / 14 + 0.1 * std::sin(k * 1.7),
                         a2 = (k + 1) * 2 * kPi / 14 + 0.1 * std::sin((k + 1) * 1.7);
            t.line(c + std::cos(a1) * rr, c + std::sin(a1) * rr * 0.95, c + std::cos(a2) * rr,
                   c + std::sin(a2) * rr * 0.95, 0.9, silk);
        }
    for (int k = 0; k < 16; ++k)  // dew on the threads
    {
        const double a = k * 2.4, rr = 20 + 5.5 * k;
        t.ellipse(c + std::cos(a) * rr, c + std::sin(a) * rr * 0.95, 1.6, 1.6, rgb(1, 1, 1, 0.85));
    }
    return t;
}

// Pebbles lying on the leaf beside a trail, each lit from the upper left with its shadow.
Canvas pebbles()
{
    Canvas t(P, P);
    Rng r(2700);
    for (int i = 0; i < 6; ++i)
    {
        const double s = r.range(12, 24), x = r.range(50, P - 50), y = r.range(50, P - 50), a = r.range(0, 3);
        const Colour c = mix(rgb(0.62, 0.6, 0.55), rgb(0.45, 0.42, 0.38), r.next());
        t.ellipse(x + 4, y + 5, s, s * 0.75, rgb(0.15, 0.12, 0.0, 0.35), a);
        t.ball(x, y, s, s * 0.75, c, a);
    }
    return t;
}

// A fallen twig across the leaf.
Canvas twig()
{
    Canvas t(P, P);
    t.line(54, 196, 206, 64, 9, rgb(0.15, 0.1, 0.0, 0.3));
    t.line(48, 188, 200, 58, 8, rgb(0.45, 0.3, 0.15));
    t.line(48, 186, 200, 56, 3, rgb(0.6, 0.45, 0.25));
    t.line(120, 126, 150, 170, 5, rgb(0.45, 0.3, 0.15));
    leaf(t, 150, 170, 1.1, 40, 18, rgb(0.55, 0.42, 0.12));
    return t;
}

// A burrow: a dark hole with the soil thrown up round it.
Canvas burrow()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    Rng r(2800);
    for (int i = 0; i < 70; ++i)
    {
        const double a = r.range(0, 2 * kPi), d = r.range(22, 46), s = r.range(1.5, 3.5);
        t.ellipse(c + std::cos(a) * d, c + std::sin(a) * d * 0.85, s, s, rgb(0.5, 0.35, 0.18, 0.9));
    }
    t.ellipse(c + 2, c + 3, 24, 20, rgb(0.3, 0.2, 0.08));
    t.ellipse(c, c, 18, 15, rgb(0.05, 0.03, 0.0));
    return t;
}

// Ploughed earth in a band across the lawn, four ridges along it; with `end`, the band ends
// rounded a little way in from the cell's left edge.
Canvas furrows(bool end)
{
    Canvas t(P, P);
    const double c = P / 2.0;
    t.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const double half = 84 + 4 * pnoise(x, 0, 2900, 4);
                   double d = std::fabs(y - c) - half;
                   if (end && x < 40 + half)
                       d = std::max(d, std::hypot(x - 40 - half, y - c) - half);
                   if (d > 5)
                       return rgb(0, 0, 0, 0);
                   const double ridge = std::sin((y - c) / (2 * half) * 4 * kPi * 1.0);
                   const double clod = hash01(static_cast<int>(x / 3), static_cast<int>(y / 3), 2901);
                   Colour col = shade(rgb(0.46, 0.31, 0.17), 1.0 + 0.22 * ridge + 0.1 * (clod - 0.5));
                   if (d > 0)
                       col = alpha(rgb(0.22, 0.3, 0.1), 0.6 * (1 - d / 5));  // grass over the edge
                   return col;
               });
    return t;
}

// A clipped hedge along the lawn, its top lit, a shadow on the grass below; arms as a road's (a
// straight run, a bend, or an end rounded off).
Canvas hedge(int arms)
{
    Canvas t(P, P);
    t.paintBox(0, 0, P, P,
               [&](double x, double y)
               {
                   const double d = armDistance(x, y, arms) - 52 - 6 * pnoise(x, y, 3000, 6);
                   if (d > 14)
                       return rgb(0, 0, 0, 0);
                   if (d > 0)
                       return rgb(0.05, 0.15, 0.03, 0.4 * (1 - d / 14));  // its shadow
                   const double leaves = 0.5 + 0.5 * pnoise(x, y, 3001, 12);
                   const double depth = std::min(1.0, -d / 40);
                   return shade(mix(rgb(0.1, 0.3, 0.08), rgb(0.24, 0.5, 0.15), 0.5 * leaves + 0.5 * depth),
                                0.85 + 0.3 * leaves);
               });
    return t;
}

// Half a pond (its middle on the cell's right edge; a flipped copy makes the other half): dark
// water with a muddy bank and reeds along it.
Canvas pondHalf()
{
    Canvas t(P, P);
    const double cx = P, cy = P / 2.0, rx = 226, ry = 104;
    t.fill(
        0, 0, P, P, [=](double x, double y) { return std::hypot((x - cx) / rx, (y - cy) / ry) < 1.0; },
        [=](double x, double y)
        {
            const double d = std::hypot((x - cx) / rx, (y - cy) / ry);
            if (d > 0.9)
                return shade(rgb(0.42, 0.34, 0.2), 1.0 - 0.6 * (d - 0.9));  // the bank
            const double ripple = 0.5 + 0.5 * std::sin((x + 2 * y) * 0.08 + 3 * pnoise(x, y, 3100, 3));
            return mix(rgb(0.08, 0.28, 0.3), rgb(0.2, 0.45, 0.45), 0.25 * ripple + 0.3 * d);
        });
    Rng r(3101);
    for (int i = 0; i < 26; ++i)  // reeds round the far end
    {
        const double a = r.range(0.6 * kPi, 1.4 * kPi), d = r.range(0.88, 1.02);
        const double x = cx + std::cos(a) * rx * d, y = cy + std::sin(a) * ry * d;
        if (x < 8 || x > P - 12 || y < 8 || y > P - 8)
            continue;
        t.line(x, y, x + r.range(-4, 4), y - r.range(14, 26), 2.2, rgb(0.25, 0.42, 0.12));
        if (r.next() < 0.4)
            t.ellipse(x, y - 20, 2.2, 5, rgb(0.4, 0.25, 0.1));
    }
    return t;
}

// A flower bed the snails creep round: dug soil inside a stone edging, rows of flowers.
Canvas flowerBed()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    t.ellipse(c + 5, c + 6, 104, 68, rgb(0, 0, 0, 0.2));
    t.ellipse(c, c, 104, 68, rgb(0.72, 0.68, 0.6));
    t.ellipsePaint(c, c, 96, 60,
                   [=](double x, double y)
                   {
                       const double grain = hash01(static_cast<int>(x), static_cast<int>(y), 3200);
                       return shade(rgb(0.4, 0.27, 0.15), 0.9 + 0.2 * grain);
                   });
    const Colour flowers[3] = {rgb(0.9, 0.2, 0.25), rgb(0.98, 0.85, 0.2), rgb(0.65, 0.35, 0.85)};
    for (int row = -2; row <= 2; ++row)
        for (int k = -4; k <= 4; ++k)
        {
            const double x = c + k * 19 + (row % 2) * 9, y = c + row * 21;
            if (std::hypot((x - c) / 88, (y - c) / 52) > 1)
                continue;
            const Colour f = flowers[(row + 2 + k + 4) % 3];
            for (int p = 0; p < 5; ++p)
                t.ellipse(x + std::cos(p * 1.256) * 3.5, y + std::sin(p * 1.256) * 3.5, 3, 3, f);
            t.ellipse(x, y, 2, 2, rgb(1.0, 0.95, 0.6));
        }
    return t;
}

// The mice's hole in the bank: a mound of earth round a dark opening.
Canvas mouseHole()
{
    Canvas t(P, P);
    const double c = P / 2.0;
    t.ellipse(c + 5, c + 6, 58, 44, rgb(0, 0, 0, 0.2));
    t.ellipsePaint(c, c, 56, 42,
                   [=](double x, double y)
                   {
                       const double lit = 1.0 - 0.3 * ((x - c) / 56 + (y - c) / 42);
                       const double grain = hash01(static_cast<int>(x), static_cast<int>(y), 3300);
                       return shade(rgb(0.5, 0.36, 0.2), lit * (0.9 + 0.2 * grain));
                   });
    t.ellipse(c + 3, c + 4, 24, 18, rgb(0.25, 0.16, 0.06));
    t.ellipse(c, c + 2, 19, 14, rgb(0.04, 0.02, 0.0));
    return t;
}

// A cell painted whole, pixel by pixel (lights, haze and trails that fade out within it).
Canvas painted(const Paint& paint)
{
    Canvas t(P, P);
    t.paintBox(0, 0, P, P, paint);
    return t;
}

// A light drawn as a quarter round the cell's lower right corner (four of them, flipped, make
// the whole), given its colour at a distance d from the centre and an angle a round it, and faded
// out before the cell's far edges, where the field's own ground goes on.
Canvas quarterLight(const std::function<Colour(double, double)>& light)
{
    return painted(
        [&](double x, double y)
        {
            const Colour c = light(std::hypot(P - x, P - y), std::atan2(P - y, P - x));
            return alpha(c, std::min(1.0, std::min(x, y) / 40.0));
        });
}

// The last light, in a quarter (its centre at the cell's lower right corner; four flipped make the
// whole): a ring of light round a glowing core, rays reaching out, where the last things circle.
Canvas lastLightQuarter()
{
    return quarterLight(
        [](double d, double a)
        {
            const double core = std::exp(-d * d / (2 * 70.0 * 70.0));
            const double ring = std::exp(-std::pow(d - 200, 2) / (2 * 14.0 * 14.0));
            const double rays = std::pow(0.5 + 0.5 * std::cos(a * 24), 6) * std::exp(-d / 260) * 0.6;
            const double k = std::min(1.0, 0.55 * core + 0.7 * ring + rays);
            return rgb(1.0, 0.78 + 0.2 * core, 0.55 + 0.4 * core, k * 0.75);
        });
}

// Space's landmarks, drawn in white and grey and laid tinted (a sun yellow, a planet's airglow
// blue, the gas round a black hole violet): no edge, no core and no rays, so that none is taken
// for a star or a planet to eat. A soft glow inside one cell (under a spark's heap, a newborn
// star); a great halo in a quarter (its centre at the cell's lower right corner, four flipped make
// the whole: the light of a sun or a planet at the middle of its orbits); the glowing disc round a
// black hole, in a quarter too; a lane of faint dust running west-east (a belt, a comet's road).
Canvas spaceGlow()
{
    const double c = P / 2.0;
    return painted(
        [&](double x, double y)
        {
            const double d = std::hypot(x - c, y - c) / 118;
            return rgb(1, 1, 1, d < 1 ? 0.38 * std::pow(1 - d, 1.6) : 0.0);
        });
}

Canvas spaceHaloQuarter(bool disc)
{
    return quarterLight(
        [disc](double d, double a)
        {
            if (!disc)
                return rgb(
                    1, 1, 1,
                    std::min(1.0, 0.42 * std::exp(-d * d / (2 * 110.0 * 110.0)) + 0.12 * std::exp(-d / 140)));
            const double ring = std::exp(-std::pow((d - 130) / 55.0, 2));
            const double edge = std::exp(-std::pow((d - 82) / 8.0, 2));
            const double swirl = 0.75 + 0.25 * std::sin(a * 9 + d / 14);
            return rgb(1, 1, 1, std::min(1.0, 0.5 * ring * swirl + 0.45 * edge));
        });
}

Canvas dustLane()
{
    const double c = P / 2.0;
    return painted(
        [&](double x, double y)
        {
            const double half = 70 + 12 * pnoise(x, 0, 3400, 3);
            const double v = (y - c) / half;
            const double k = std::exp(-v * v * 2.2) * (0.55 + 0.45 * pnoise(x, y, 3401, 6));
            const double fade = std::min(1.0, std::min(y, P - y) / 30.0);
            return rgb(1, 1, 1, std::max(0.0, 0.3 * k) * fade);
        });
}

// The sky's landmarks, seen from above the traffic: the vapour trails the aeroplanes leave along
// their lanes (two thin lines running west-east), the column of warm air rising in an updraft
// (soft streaks running north-south, a balloon's way up) and the shadow of a storm cloud on the
// fields below.
Canvas contrail()
{
    const double c = P / 2.0;
    return painted(
        [&](double x, double y)
        {
            const double wave = 3 * std::sin(2 * kPi * x / P);
            double k = 0;
            for (double off : {-9.0, 9.0})
            {
                const double d = y - c - wave - off;
                k += std::exp(-d * d / 10.0);
            }
            k += 0.35 * std::exp(-std::pow(y - c - wave, 2) / 500.0);  // spreading a little
            return rgb(1, 1, 1, std::min(1.0, k) * 0.45);
        });
}

Canvas updraft()
{
    const double c = P / 2.0;
    return painted(
        [&](double x, double y)
        {
            const double sway = 10 * std::sin(2 * kPi * y / P);
            const double d = (x - c - sway) / 70.0;
            const double streaks = 0.55 + 0.45 * std::sin((x - sway) * 0.35 + 3 * pnoise(x, y, 3500, 3));
            const double rise = 0.6 + 0.4 * std::sin(2 * kPi * 3 * y / P);
            return rgb(1, 0.98, 0.92, 0.22 * std::exp(-d * d) * streaks * rise);
        });
}

Canvas cloudShadow()
{
    const double c = P / 2.0;
    return painted(
        [&](double x, double y)
        {
            const double d = std::hypot((x - c) / 100.0, (y - c) / 70.0) + 0.25 * pnoise(x, y, 3600, 3);
            return rgb(0.05, 0.1, 0.2, d < 1 ? 0.3 * std::pow(1 - d, 0.7) * edgeFade(x, y) : 0.0);
        });
}

// ----- the leaf's and the tank's looks -----------------------------------------------------------
// The leaf's levels and the tank's each lie on a ground of their own (kWorldLooks), so that a
// screenshot tells them apart: a young spring leaf, a rose's petal and an orchid's beside the
// world's own turning leaf; a weedy green tank and a dark deep one with rocks beside the world's
// clear blue water. Each keeps the calm of its world's ground (low contrast, no shape of a thing to
// eat) and the same layout: ground, detail under the entities, props over them; the tanks' water
// moves in two frames (cell 3 the second), as the world's does.

Canvas lookGround(int look, double phase = 0.0)
{
    Canvas g(P, P);
    const uint32_t seed = 7100 + static_cast<uint32_t>(look) * 23;
    Rng r(seed);
    switch (look)
    {
    case 0:  // spring: a young leaf, fresh light green, its veins pale and soft
        leafSurface(g, seed, rgb(0.76, 0.84, 0.18), rgb(0.92, 0.90, 0.28), rgb(0.95, 0.96, 0.60),
                    rgb(0.18, 0.32, 0.02), rgb(0.96, 1.0, 0.78));
        break;
    case 1:  // rose: a rose petal seen close up, fine veins fanning out from its base, a soft
             // sheen across it
    case 2:  // orchid: an orchid's petal, the same in its own colour
    {
        const Colour petal = look == 1 ? rgb(0.78, 0.42, 0.54) : rgb(0.70, 0.42, 0.68),
                     blush = look == 1 ? rgb(0.84, 0.50, 0.60) : rgb(0.78, 0.50, 0.74);
        g.paintBox(0, 0, P, P,
                   [&](double x, double y)
                   {
                       // veins run lengthwise, bending a little; the sheen is a broad soft swell
                       const double vein = std::sin(2 * kPi * (x * 14 / P) + 3.0 * pnoise(x, y, seed, 2));
                       const double sheen = pnoise(x, y, seed + 1, 2);
                       const double h = hash01(static_cast<int>(x), static_cast<int>(y), seed);
                       const Colour c = lerp(petal, blush, 0.5 + 0.5 * sheen);
                       return shade(c, 1.0 - 0.035 * std::pow(0.5 + 0.5 * vein, 4) + 0.02 * (h - 0.5));
                   });
        break;
    }
    case 3:  // weed: green water, light moving through it, shadows of weed swaying below
        tankWater(g, rgb(0.0, 0.36, 0.52), 0.07, phase);
        lay(
            g,
            [&]
            {
                Canvas s(P, P);
                s.paintBox(0, 0, P, P,
                           [&](double x, double y)
                           {
                               const double n = warped(x, y, seed + 5, 3, 30, 3, 2);
                               return rgb(0.0, 0.16, 0.10, 0.15 * std::max(0.0, n));
                           });
                return s;
            }(),
            1.0);
        break;
    case 4:  // deep: dark indigo water far from the lamp, a faint light moving in it
        tankWater(g, rgb(0.06, 0.18, 0.52), 0.14, phase);
        break;
    default: break;
    }
    return g;
}

Canvas lookDetail(int look)
{
    Canvas t(P, P);
    Rng r(7400 + static_cast<uint32_t>(look) * 37);
    switch (look)
    {
    case 0:  // spring: dew drops, clear lenses lit at the upper left (faint: a green bead would
             // be taken for a beetle's spit)
        for (int i = 0; i < 4; ++i)
        {
            const double s = r.range(4, 8), cx = spot(r, s + 6), cy = spot(r, s + 6);
            dewDrop(t, cx, cy, s, rgb(0.10, 0.25, 0.0, 0.12), rgb(0.95, 1.0, 0.80, 0.18),
                    rgb(0.40, 0.50, 0.10, 0.25));
        }
        break;
    case 1:  // the petals: soft creases where the petal folds, and two drops of dew
    case 2:
    {
        const Colour crease = look == 1 ? rgb(0.62, 0.30, 0.40, 0.3) : rgb(0.52, 0.28, 0.52, 0.3),
                     dew = look == 1 ? rgb(0.95, 0.78, 0.84, 0.35) : rgb(0.92, 0.78, 0.92, 0.35);
        for (int i = 0; i < 3; ++i)
            wander(t, r, spot(r, 40), spot(r, 40), kPi / 2 + r.range(-0.3, 0.3), 12, 8, 0.1, 2.5, crease);
        for (int i = 0; i < 2; ++i)
        {
            const double s = r.range(5, 9), cx = spot(r, s + 6), cy = spot(r, s + 6);
            dewDrop(t, cx, cy, s, rgb(0.35, 0.2, 0.3, 0.18), dew, crease);
        }
        break;
    }
    case 3:  // weed: ribbons of weed rising from the bottom, swaying, each drawn whole and laid on
             // see-through (no darker joints)
    {
        Canvas weed(P, P);
        for (int i = 0; i < 6; ++i)
        {
            double x = spot(r, 30), y = r.range(P * 0.6, P - 14);
            const double sway = r.range(0.5, 1.2), phase = r.range(0, 6), w0 = r.range(5, 8);
            const Colour c = r.next() < 0.5 ? rgb(0.16, 0.50, 0.24) : rgb(0.24, 0.56, 0.18);
            for (int k = 0; k < 26; ++k)
            {
                const double nx = x + std::sin(k * sway * 0.5 + phase) * 3.5, ny = y - 6;
                if (ny < 14 || nx < 12 || nx > P - 12)
                    break;
                weed.line(x, y, nx, ny, std::max(1.5, w0 - k * 0.2), c);
                x = nx;
                y = ny;
            }
        }
        lay(t, weed, 0.6);
        break;
    }
    case 4:  // deep: rocks on the bottom, grey-blue, flat, lit dimly from above, half sunk in silt
        for (int i = 0; i < 4; ++i)
        {
            const double s = r.range(12, 22), x = spot(r, s + 10), y = spot(r, s + 10), a = r.range(0, 3);
            t.glow(x + 2, y + 4, s * 1.3, rgb(0.01, 0.02, 0.10, 0.35));
            t.ball(x, y, s, s * 0.65, rgb(0.22, 0.27, 0.46, 0.6), a);
            for (int k = 0; k < 3; ++k)  // pebbles beside it
            {
                const double pa = r.range(0, 2 * kPi), pr = s * r.range(1.1, 1.5), ps = r.range(2, 4);
                t.ellipse(x + std::cos(pa) * pr, y + std::sin(pa) * pr * 0.7, ps, ps * 0.7,
                          rgb(0.24, 0.28, 0.46, 0.5), pa);
            }
        }
        break;
    default: break;
    }
    return t;
}

Canvas lookProps(int look)
{
    Canvas t(P, P);
    Rng r(7700 + static_cast<uint32_t>(look) * 41);
    double x = 0, y = 0;
    switch (look)
    {
    case 0:  // spring: a young blade of grass near the eye, out of focus
    case 1:  // the petals: the edge of the next petal, near the eye, out of focus
    case 2:
    {
        edgePoint(r, &x, &y, 40);
        const double a = std::atan2(y - P / 2.0, x - P / 2.0) + kPi / 2 + r.range(-0.4, 0.4);
        const double rx = 62, ry = 20;
        const Colour c = look == 0   ? rgb(0.20, 0.42, 0.05)
                         : look == 1 ? rgb(0.95, 0.78, 0.84)
                                     : rgb(0.92, 0.76, 0.92);
        t.ellipsePaint(
            x, y, rx, ry,
            [=](double px, double py)
            {
                const double dx = px - x, dy = py - y;
                const double u = (dx * std::cos(a) + dy * std::sin(a)) / rx,
                             v = (-dx * std::sin(a) + dy * std::cos(a)) / ry;
                const double d = std::sqrt(u * u + v * v), edge = std::min(1.0, (1.0 - d) / 0.45);
                return alpha(c, (look == 0 ? 0.42 : 0.26) * edge * edge * (3 - 2 * edge) * edgeFade(px, py));
            },
            a);
        break;
    }
    case 3:  // weed: long leaves of waterweed reaching in from the edges
    case 4:  // deep: bubbles rising past the glass
        if (look == 3)
            for (int i = 0; i < 5; ++i)
            {
                edgePoint(r, &x, &y, 50);
                const double a = r.range(0, 2 * kPi);
                leaf(t, x, y, a, 46, 10, rgb(0.12, 0.45, 0.18, 0.75));
            }
        for (int i = 0; i < (look == 3 ? 3 : 7); ++i)
        {
            const double s = r.range(2, 5);
            edgePoint(r, &x, &y, s + 4);
            t.ring(x, y, s - 0.8, s, rgb(0.80, 0.90, 1.0, 0.6));
            t.ellipse(x - s * 0.3, y - s * 0.3, s * 0.25, s * 0.25, rgb(1, 1, 1, 0.7));
        }
        break;
    default: break;
    }
    return t;
}

// ----- the light and the ways ------------------------------------------------------------------
// A level is seen in a light of its own: the colour its tiles are laid in and, for some lights,
// the air between the eye and the field. What of it lies evenly over the whole field (a haze of
// colour, the grey of a storm, a low sun's light running across each column) is drawn into the
// pictures it lies over, in the levels' own light sheets (see makeTileSheets), and so are a
// storm's streaks of falling rain, scattered alike over every tile: kRainPieces pieces within
// kRainWide x kRainHigh px, each a soft streak drawn down the wind that fades out inside the piece.
Canvas rainPiece(int piece)
{
    Canvas t(kRainWide, kRainHigh);
    Rng r(4100 + static_cast<uint32_t>(piece) * 7);
    // a streak from its top (x, y), `length` long, leaning with the wind by `lean` px a px down
    const double length = r.range(24, 36), lean = r.range(0.04, 0.08), width = r.range(0.8, 1.3);
    const double x = r.range(4.5, kRainWide - 4.5 - lean * length), y = r.range(4, kRainHigh - 4 - length);
    const double strength = r.range(0.6, 0.9);
    t.fill(
        x - 4, y, x + lean * length + 4, y + length,
        [=](double, double py) { return py >= y && py <= y + length; },
        [=](double px, double py)
        {
            const double along = (py - y) / length, across = std::fabs(px - (x + lean * (py - y)));
            const double k = std::sin(kPi * along) * std::exp(-across * across / (2 * width * width));
            return rgb(1, 1, 1, strength * k);
        });
    return t;
}

// The ways walkers keep to, drawn where they run in a layer of their own on a fine grid (the
// ants' trail over the leaf, wet and dark in a storm; the bright filaments of the cosmic web):
// small square pieces, each an even wash with a little grain whose strength runs between the
// strengths at its four corners (kWayLevels steps from none to full), so that pieces laid by the
// way's distance from the grid's corners join into one smooth band, full along the way and fading
// out to either side, with no edge at the cells' borders. Piece nw + n ne + n^2 sw + n^3 se (n =
// kWayLevels) has those strengths at its corners (0 none .. n - 1 full); the full piece has
// kWayFullLooks - 1 more looks after the others (grain lies where it falls, and a trail's core is
// many pieces long). The wash stays under half alpha, a see-through band.
const int kWayLevels = 5;
const int kWayCorners = kWayLevels * kWayLevels * kWayLevels * kWayLevels, kWayFullLooks = 4;

// The wash's strength (0 .. 1) at (u, v) of a piece (0 .. 1 across and down).
double wayWash(int piece, double u, double v)
{
    auto level = [](int k) { return static_cast<double>(k) / (kWayLevels - 1); };
    const double nw = level(piece % kWayLevels), ne = level(piece / kWayLevels % kWayLevels),
                 sw = level(piece / (kWayLevels * kWayLevels) % kWayLevels),
                 se = level(piece / (kWayLevels * kWayLevels * kWayLevels) % kWayLevels);
    return (nw * (1 - u) + ne * u) * (1 - v) + (sw * (1 - u) + se * u) * v;
}

// A way's piece: its wash painted pixel by pixel from the wash's strength k there and a grain n
// (-0.5 .. 0.5), and on the full piece `specks` specks of `speck`, `lo` to `hi` px across, `margin`
// px or more inside the cell's edges.
Canvas wayPiece(int piece, int size, uint32_t seed, const std::function<Colour(double, double)>& wash,
                int specks, Colour speck, double lo, double hi, double margin)
{
    Canvas t(size, size);
    t.paintBox(0, 0, size, size,
               [&](double x, double y)
               {
                   return wash(wayWash(piece, x / size, y / size),
                               hash01(static_cast<int>(x), static_cast<int>(y), seed) - 0.5);
               });
    if (piece != kWayCorners - 1)
        return t;
    Rng r(seed);
    for (int i = 0; i < specks; ++i)
    {
        const double x = r.range(margin, size - margin), y = r.range(margin, size - margin),
                     s = r.range(lo, hi);
        t.ellipse(x, y, s, s * r.range(0.7, 1.0), speck, r.range(0, kPi));
    }
    return t;
}

// An ant trail's piece: a film of soil and dust that the feet have carried onto the leaf, with
// grains of soil where the trail is full.
Canvas antTrailPiece(int piece, int look, int size)
{
    return wayPiece(
        piece, size, 4200 + static_cast<uint32_t>(piece * 5 + look),
        [](double k, double n)
        { return rgb(0.6 + 0.08 * n, 0.48 + 0.08 * n, 0.3, std::max(0.0, 0.42 * k + 0.08 * n * k)); },
        1 + look % 3, rgb(0.3, 0.2, 0.1, 0.85), 0.9, 1.5, 3.5);
}

// The trail in the rain: the soil the feet carried, soaked dark, and a wet sheen along it where
// it is full.
Canvas wetTrailPiece(int piece, int look, int size)
{
    return wayPiece(
        piece, size, 4250 + static_cast<uint32_t>(piece * 5 + look),
        [](double k, double n)
        { return rgb(0.17 + 0.04 * n, 0.11 + 0.03 * n, 0.06, std::max(0.0, 0.55 * k + 0.08 * n * k)); },
        1 + look % 3, rgb(0.55, 0.5, 0.42, 0.7), 0.7, 1.2, 3.5);
}

// A filament's piece: glowing gas, with now and then a star too small to eat caught in it where
// the filament is full.
Canvas filamentPiece(int piece, int look, int size)
{
    return wayPiece(
        piece, size, 4300 + static_cast<uint32_t>(piece * 5 + look),
        [](double k, double n)
        { return rgb(0.82 + 0.06 * n, 0.78 + 0.06 * n, 1.0, std::max(0.0, 0.4 * k * k + 0.05 * n * k)); },
        look % 2 == 0 ? 1 : 0, rgb(1, 1, 1, 0.95), 0.7, 1.1, 4);
}

// Copies a tile into cell `cell` of a sheet with its one-pixel wrapped border: the cells of the
// padded grid, each the tile's width and height and 2 px more, row by row (a 512 x 512 sheet of
// world tiles holds two in a row).
void putWrapped(Canvas& sheet, int cell, const Canvas& t)
{
    const int w = t.width(), h = t.height(), perRow = sheet.width() / (w + 2);
    const int ox = (cell % perRow) * (w + 2), oy = (cell / perRow) * (h + 2);
    for (int y = 0; y < h + 2; ++y)
        for (int x = 0; x < w + 2; ++x)
            sheet.put(ox + x, oy + y, t.at((x - 1 + w) % w, (y - 1 + h) % h));
}

// The ways' styles: the sheet's pieces' size and how each is painted (piece, look, size).
struct WayStyle
{
    const char* name;
    int size;
    Canvas (*piece)(int, int, int);
};
const WayStyle kWayStyles[] = {{"anttrail", kAntTrailPiece, antTrailPiece},
                               {"anttrailwet", kAntTrailPiece, wetTrailPiece},
                               {"filament", kFilamentPiece, filamentPiece}};

// A way's piece by its name as the levels lay it: the number of the piece by its corners, and
// for another look of the full piece a letter after it ("624b" the full piece's second look).
// False for a name that names no piece.
bool wayPieceOf(const std::string& name, int* piece, int* look)
{
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 4 || name.size() > digits + 1)
        return false;
    *piece = std::atoi(name.substr(0, digits).c_str());
    *look = digits < name.size() ? name[digits] - 'a' : 0;
    if (*piece < 0 || *piece >= kWayCorners || *look < 0 || *look >= kWayFullLooks)
        return false;
    return *look == 0 || *piece == kWayCorners - 1;
}

// A sheet of a way's small square pieces, the ones named, each in a cell of the padded grid with its
// one-pixel wrapped border, row by row.
Canvas waySheet(const WayStyle& style, int sheetWidth, int sheetHeight,
                const std::vector<std::pair<int, int>>& pieces)
{
    Canvas sheet(sheetWidth, sheetHeight);
    for (size_t cell = 0; cell < pieces.size(); ++cell)
        putWrapped(sheet, static_cast<int>(cell),
                   style.piece(pieces[cell].first, pieces[cell].second, style.size));
    return sheet;
}

}  // namespace

Canvas groundTile(int world)
{
    return ground(world);
}

namespace
{

// A sheet as it is saved, 8 bits a channel, for the lights' sheets drawn from it.
struct Saved
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Saved asSaved(const Canvas& c)
{
    Saved s{c.width(), c.height(), std::vector<uint8_t>(static_cast<size_t>(c.width()) * c.height() * 4)};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
        {
            const Colour p = c.at(x, y);
            uint8_t* d = &s.rgba[(static_cast<size_t>(y) * c.width() + x) * 4];
            int k = 0;
            for (double v : {p.r, p.g, p.b, p.a})
                d[k++] = static_cast<uint8_t>(std::lround(std::max(0.0, std::min(1.0, v)) * 255.0));
        }
    return s;
}

// One step of a light's recipe: its pixels from a box of a sheet drawn before, in the light.
struct LitBox
{
    std::string from;
    int x1 = 0, y1 = 0, w = 0, h = 0;  // the box in the sheet drawn before
    int x = 0, y = 0;                  // where it goes
    // the light's colour at the west (top) edge of a 254 px tile and at its east (bottom) edge,
    // running evenly across it (down it)
    double r = 1, g = 1, b = 1, r2 = 1, g2 = 1, b2 = 1;
    bool down = false;
    double ar = 0, ag = 0, ab = 0, aa = 0;  // the air over it
    // the rain: its streaks' colour and alpha, how many fall on a tile and where (the seed), and
    // how the tile is laid (mirrored, then turned counter-clockwise by a multiple of 90 degrees)
    bool rain = false;
    double rr = 0, rg = 0, rb = 0, ra = 0;
    int streaks = 0, seed = 0, angle = 0;
    bool flipX = false, flipY = false;
};

// A storm's streaks as they fall on every tile of a level's grid alike: `streaks` of the rain's
// pieces scattered by the seed over a tile, each wrapping round it, white, their alpha laid over
// one another.
Canvas rainOverATile(int streaks, int seed)
{
    Canvas t(P, P);
    Rng r(5200 + static_cast<uint32_t>(seed) * 13);
    for (int i = 0; i < streaks; ++i)
    {
        const Canvas piece = rainPiece(static_cast<int>(r.next() * kRainPieces));
        const int x = static_cast<int>(r.next() * P), y = static_cast<int>(r.next() * P);
        for (int py = 0; py < piece.height(); ++py)
            for (int px = 0; px < piece.width(); ++px)
            {
                const double a = piece.at(px, py).a, under = t.at((x + px) % P, (y + py) % P).a;
                if (a > 0)
                    t.put((x + px) % P, (y + py) % P, rgb(1, 1, 1, a + under * (1 - a)));
            }
    }
    return t;
}

// Where the pixel (x, y) of a tile's picture shows in its cell on the field when the tile is laid
// mirrored (flipX, flipY) and turned counter-clockwise by `angle` (a multiple of 90 degrees)
// about its middle: mirrored, then turned a quarter at a time.
void laidAt(int x, int y, bool flipX, bool flipY, int angle, int* u, int* v)
{
    if (flipX)
        x = P - 1 - x;
    if (flipY)
        y = P - 1 - y;
    for (int k = 0; k < (angle / 90) % 4; ++k)
    {
        const int was = x;
        x = y;
        y = P - 1 - was;
    }
    *u = x;
    *v = y;
}

// The pixels of `box`, each as the tile would show laid in the light's colour under the air:
// the colour times the light there, then the air laid over it, then in the rain the streak that
// falls on that pixel where the tile is laid; the alpha as it was. A tile's light runs across it
// from its first pixel to its last, and its border repeats the opposite edge, light, rain and
// all, as every padded cell's does.
void paintLit(Canvas& out, const Saved& from, const LitBox& box)
{
    static std::map<std::pair<int, int>, Canvas> rains;  // by streaks and seed, each drawn once
    const Canvas* rain = nullptr;
    if (box.rain)
    {
        const auto key = std::make_pair(box.streaks, box.seed);
        auto found = rains.find(key);
        if (found == rains.end())
            found = rains.emplace(key, rainOverATile(box.streaks, box.seed)).first;
        rain = &found->second;
    }
    for (int dy = 0; dy < box.h; ++dy)
        for (int dx = 0; dx < box.w; ++dx)
        {
            const int sx = box.x1 + dx, sy = box.y1 + dy;
            if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height)
                continue;
            const int along = ((box.down ? dy : dx) - 1 + P) % P;
            const double t = (along + 0.5) / P;
            const double r = box.r + (box.r2 - box.r) * t, g = box.g + (box.g2 - box.g) * t,
                         b = box.b + (box.b2 - box.b) * t;
            const uint8_t* p = &from.rgba[(static_cast<size_t>(sy) * from.width + sx) * 4];
            Colour c = rgb(p[0] / 255.0 * r * (1 - box.aa) + box.ar * box.aa,
                           p[1] / 255.0 * g * (1 - box.aa) + box.ag * box.aa,
                           p[2] / 255.0 * b * (1 - box.aa) + box.ab * box.aa, p[3] / 255.0);
            if (rain)
            {
                int u = 0, v = 0;
                laidAt((dx - 1 + P) % P, (dy - 1 + P) % P, box.flipX, box.flipY, box.angle, &u, &v);
                const double k = rain->at(u, v).a * box.ra;
                c = rgb(c.r * (1 - k) + box.rr * k, c.g * (1 - k) + box.rg * k, c.b * (1 - k) + box.rb * k,
                        c.a);
            }
            out.put(box.x + dx, box.y + dy, c);
        }
}

}  // namespace

bool makeTileSheets(const std::function<void(const Canvas&, const std::string&)>& saveSheet,
                    const std::vector<std::string>& recipes, std::string* error)
{
    // The recipes: the ways' sheets, and the lights', for which every sheet named "tiles..." that a
    // line draws from is kept as saved.
    struct LitSheet
    {
        int width = 512, height = 512;
        std::vector<LitBox> boxes;
    };
    std::map<std::string, LitSheet> lit;
    std::map<std::string, Saved> kept;
    // The ways' sheets: each with its style, size, pieces and whether it is saved.
    struct WaySheet
    {
        std::string name;
        const WayStyle* style = nullptr;
        int width = 0, height = 0;
        std::vector<std::pair<int, int>> pieces;
        bool saved = true;
    };
    std::vector<WaySheet> ways;
    for (const std::string& line : recipes)
    {
        std::istringstream in(line);
        std::string what, name;
        if (!(in >> what) || what[0] == '#')
            continue;
        if (what == "way" || what == "source")
        {
            WaySheet way;
            std::string style;
            way.saved = what == "way";
            bool read = static_cast<bool>(in >> way.name >> style >> way.width >> way.height);
            for (const WayStyle& w : kWayStyles)
                if (style == w.name)
                    way.style = &w;
            read = read && way.style && way.width > 0 && way.height > 0 && way.width <= 4096 &&
                   way.height <= 4096;
            const int perRow = read ? way.width / (way.style->size + 2) : 0;
            for (std::string piece; read && in >> piece;)
            {
                int corners = 0, look = 0;
                read = wayPieceOf(piece, &corners, &look);
                way.pieces.emplace_back(corners, look);
            }
            const int cells = static_cast<int>(way.pieces.size());
            if (!read || perRow <= 0 || cells == 0 ||
                (cells + perRow - 1) / perRow * (way.style->size + 2) > way.height)
            {
                *error = "a way's line not understood: " + line;
                return false;
            }
            ways.push_back(way);
            continue;
        }
        LitBox box;
        int width = 0, height = 0, cell = 0, fromCell = 0;
        std::string along;
        bool read = false;
        if (what == "cell" && in >> name >> width >> height >> cell >> box.from >> fromCell >> along >>
                                  box.r >> box.g >> box.b >> box.r2 >> box.g2 >> box.b2)
        {
            // a 254 px tile of a sheet laid out as a world's: cells of 256 px with their borders,
            // two to a row in the sheet drawn from, as many as fit in a row of the light's sheet
            const int perRow = width / 256;
            box.x1 = (fromCell % 2) * 256;
            box.y1 = (fromCell / 2) * 256;
            box.w = box.h = 256;
            box.x = perRow > 0 ? (cell % perRow) * 256 : 0;
            box.y = perRow > 0 ? (cell / perRow) * 256 : 0;
            box.down = along == "y";
            read = perRow > 0 && cell >= 0 && box.x + 256 <= width && box.y + 256 <= height &&
                   fromCell >= 0 && fromCell < 4 && (along == "x" || along == "y");
            LitSheet& sheet = lit[name];
            sheet.width = width;
            sheet.height = height;
        }
        else if (what == "sheet" && in >> name >> box.from >> box.r >> box.g >> box.b)
        {
            box.w = box.h = -1;  // the whole sheet, in one light
            box.r2 = box.r;
            box.g2 = box.g;
            box.b2 = box.b;
            read = true;
            lit[name];
        }
        read = read && static_cast<bool>(in >> box.ar >> box.ag >> box.ab >> box.aa);
        std::string more;
        if (read && what == "cell" && in >> more)
        {
            int flipX = 0, flipY = 0;
            box.rain = more == "rain";
            read = box.rain && in >> box.rr >> box.rg >> box.rb >> box.ra >> box.streaks >> box.seed >>
                                   flipX >> flipY >> box.angle;
            read = read && box.streaks >= 0 && box.streaks <= 10000 && box.angle >= 0 &&
                   box.angle % 90 == 0 && box.angle < 360;
            box.flipX = flipX != 0;
            box.flipY = flipY != 0;
        }
        if (!read)
        {
            *error = "a light's line not understood: " + line;
            return false;
        }
        lit[name].boxes.push_back(box);
        kept[box.from];
    }
    auto keep = [&](const Canvas& c, const std::string& name)
    {
        auto k = kept.find(name);
        if (k != kept.end())
            k->second = asSaved(c);
    };
    auto save = [&](const Canvas& c, const std::string& name)
    {
        saveSheet(c, name);
        keep(c, name);
    };

    for (int w = 0; w < 12; ++w)
    {
        Canvas sheet(512, 512);
        putWrapped(sheet, 0, ground(w));
        putWrapped(sheet, 1, detail(w));
        putWrapped(sheet, 2, props(w));
        if (w == 6)
            putWrapped(sheet, 3, ground(w, kPi));
        else if (w == 7)
            putWrapped(sheet, 3, grassTuft());
        else if (w == 9)
            putWrapped(sheet, 3, cloudWisp());
        else if (w == 4)
            putWrapped(sheet, 3, antNest());
        else if (w == 5)
            putWrapped(sheet, 3, plate(110, false));
        else if (w == 8)
            putWrapped(sheet, 3, fountain());
        else if (w == 11)
            putWrapped(sheet, 3, lastLightQuarter());
        save(sheet, std::string("tiles") + kTileWorlds[w]);
    }
    // the landmarks' own sheets, four cells each (kLandmarkSheets)
    const std::vector<Canvas> marks[8] = {
        {plate(70, true), runner(), platterQuarter(), mat()},
        {road(kWest | kEast), road(kWest | kSouth), road(kWest | kEast | kSouth),
         road(kWest | kEast | kNorth | kSouth)},
        {lawn(0), lawn(kWest | kEast), lawn(kWest | kSouth), road(kWest | kEast, true)},
        {web(), pebbles(), twig(), burrow()},
        {furrows(false), furrows(true), hedge(kWest | kEast), hedge(kEast)},
        {pondHalf(), hedge(kWest | kSouth), flowerBed(), mouseHole()},
        {spaceGlow(), spaceHaloQuarter(false), spaceHaloQuarter(true), dustLane()},
        {contrail(), updraft(), cloudShadow(), Canvas(P, P)},
    };
    for (int m = 0; m < 8; ++m)
    {
        Canvas sheet(512, 512);
        for (int cell = 0; cell < 4; ++cell)
            putWrapped(sheet, cell, marks[m][static_cast<size_t>(cell)]);
        save(sheet, std::string("tiles") + kLandmarkSheets[m]);
    }
    for (const WaySheet& way : ways)
    {
        const Canvas sheet = waySheet(*way.style, way.width, way.height, way.pieces);
        if (way.saved)
            save(sheet, way.name);
        else
            keep(sheet, way.name);
    }
    for (int look = 0; look < 11; ++look)
    {
        Canvas sheet(512, 512);
        putWrapped(sheet, 0, spaceGround(look));
        putWrapped(sheet, 1, spaceDetail(look));
        putWrapped(sheet, 2, spaceProps(look));
        save(sheet, std::string("tiles") + kSpaceLooks[look]);
    }
    for (int look = 0; look < 5; ++look)
    {
        Canvas sheet(512, 512);
        putWrapped(sheet, 0, lookGround(look));
        putWrapped(sheet, 1, lookDetail(look));
        putWrapped(sheet, 2, lookProps(look));
        if (look >= 3)  // the tanks' water moves, as the world's does
            putWrapped(sheet, 3, lookGround(look, kPi));
        save(sheet, std::string("tiles") + kWorldLooks[look]);
    }
    for (auto& sheet : lit)
    {
        for (const LitBox& box : sheet.second.boxes)
        {
            const Saved& from = kept[box.from];
            if (from.width == 0)
            {
                *error =
                    "the light's sheet " + sheet.first + " is drawn from " + box.from + ", which is no sheet";
                return false;
            }
            if (box.w < 0)
            {
                sheet.second.width = from.width;
                sheet.second.height = from.height;
            }
        }
        Canvas out(sheet.second.width, sheet.second.height);
        for (LitBox box : sheet.second.boxes)
        {
            const Saved& from = kept[box.from];
            if (box.w < 0)
            {
                box.w = from.width;
                box.h = from.height;
            }
            paintLit(out, from, box);
        }
        saveSheet(out, sheet.first);
    }
    return true;
}

}  // namespace art
