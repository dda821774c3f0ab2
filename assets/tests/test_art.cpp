// The built pictures as a player sees them:
// - no stray pixels: around every cell of every sheet the padding is clear, so nothing of a
//   neighbouring cell shows beside a sprite, a tip picture or a gallery entry;
// - every world's ground differs from every other world's at a glance;
// - where a world has several looks (space), two levels in a row never lie on looks alike;
// - every kind of thing that appears in a world's levels, and the goo, stands out from each of
//   that world's grounds;
// - a tip names and pictures only what its level has, its picture the thing its title names, and
//   no picture serves more than two tips; the endurance mode's first level explains the mode;
// - things shaped alike are told apart at a glance (food birds and the aeroplane, one kind's
//   several looks), the fork shows its tines and the fish their fins at play size;
// - no picture of a thing the goo can eat wears a warning ring;
// - the sky's clouds to eat have a body and an outline, its painted clouds are haze, and its
//   ground shows no repeat.
// Everything is read from the level files and the definitions, so the checks follow whatever
// the levels place where.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "artfiles.h"
#include "foundation/stringtable.h"

namespace
{
using namespace arttest;

// ----- colour ---------------------------------------------------------------------------------

struct Rgb
{
    double r = 0, g = 0, b = 0;
};

struct Lab
{
    double L = 0, a = 0, b = 0;
};

double Linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour (0 black .. 1 white).
double Luminance(const Rgb& c)
{
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

// CIE L*a*b* (D65 white) of an sRGB colour.
Lab ToLab(const Rgb& c)
{
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// CIE 1976 colour difference: about 2.3 is the smallest difference an eye notices.
double DeltaE(const Lab& p, const Lab& q)
{
    return std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// Luminance contrast ratio, 1 (none) to 21 (black on white).
double ContrastRatio(const Rgb& p, const Rgb& q)
{
    const double a = Luminance(p) + 0.05, b = Luminance(q) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// A block of a picture averaged, weighting colour by alpha. Returns the mean alpha.
double BlockMean(const Picture& pic, int x1, int y1, int x2, int y2, Rgb* out)
{
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x, ++n)
        {
            const uint8_t* p = pic.at(x, y);
            const double al = p[3] / 255.0;
            r += p[0] / 255.0 * al;
            g += p[1] / 255.0 * al;
            b += p[2] / 255.0 * al;
            a += al;
        }
    if (a > 0)
        *out = {r / a, g / a, b / a};
    return n ? a / n : 0.0;
}

// ----- the ground and the things on it ----------------------------------------------------------

// A ground as a set of colours: the means of 8 x 8 blocks, and the mean of all.
struct Ground
{
    std::vector<Lab> samples;
    Rgb mean;
    Lab meanLab;
};

// light: the colour a level lays the ground in (its time of day, its weather).
Ground ReadGround(const Picture& pic, const Rect& r, const Rgb& light = {1, 1, 1})
{
    Ground g;
    const int step = 8;
    double sr = 0, sg = 0, sb = 0;
    int n = 0;
    for (int y = r.y1; y + step <= r.y2; y += step)
        for (int x = r.x1; x + step <= r.x2; x += step)
        {
            Rgb c;
            BlockMean(pic, x, y, x + step, y + step, &c);
            c = {c.r * light.r, c.g * light.g, c.b * light.b};
            g.samples.push_back(ToLab(c));
            sr += c.r;
            sg += c.g;
            sb += c.b;
            ++n;
        }
    g.mean = {sr / n, sg / n, sb / n};
    g.meanLab = ToLab(g.mean);
    return g;
}

// What is measured of one kind on one ground. A sprite is looked at as it shows small on
// screen (4 x 4 blocks of its cell averaged, 32 blocks across a 128 px cell); a block is part of
// its silhouette when it is at least half opaque, and it stands out when its colour, laid over
// the ground, differs by at least kStandOut from nine in ten of the ground's own colours.
struct Legibility
{
    double share = 0;      // of the silhouette's blocks that stand out
    double meanDelta = 0;  // colour difference of the silhouette's mean colour from the ground's
    double ratio = 1;      // luminance contrast of those two
};

// A colour difference seen at a glance, not on inspection: thirteen just-noticeable
// differences. Set where it sorts the old art as players did: it marks every pairing they
// could not read (green cocci on pale agar, pale diatoms on pond green, pale crumbs on a tan
// table, grey goo and pigeons on grey asphalt, white clouds on a busy white sky) and the two
// pairs of worlds they took for one (bugs and lawn, soil and tabletop), and passes what they
// read without trouble.
const double kStandOut = 30.0;
// Half of a thing's silhouette must stand out for its shape to read against the ground.
const double kMinShare = 0.5;
// A level's light may change how the things on its ground look, but it does not take the colour
// a kind of food's body is painted in into the ground's: where their difference falls below
// kStandOut, the light keeps at least this share of the difference the world's own ground shows
// in daylight (a helicopter painted green is not to vanish on a sky lit green).
const double kKeptInLight = 0.4;

Legibility Measure(const Picture& pic, const Rect& cell, const Rgb& tint, double tintAlpha, const Ground& g)
{
    Legibility out;
    const int step = 4;
    int inside = 0, standing = 0;
    double sr = 0, sg = 0, sb = 0;
    for (int y = cell.y1; y + step <= cell.y2; y += step)
        for (int x = cell.x1; x + step <= cell.x2; x += step)
        {
            Rgb c;
            const double a = BlockMean(pic, x, y, x + step, y + step, &c) * tintAlpha;
            if (a < 0.5)
                continue;
            ++inside;
            const Rgb over{c.r * tint.r * a + g.mean.r * (1 - a), c.g * tint.g * a + g.mean.g * (1 - a),
                           c.b * tint.b * a + g.mean.b * (1 - a)};
            sr += over.r;
            sg += over.g;
            sb += over.b;
            const Lab lab = ToLab(over);
            size_t far = 0;
            for (const Lab& s : g.samples)
                if (DeltaE(lab, s) >= kStandOut)
                    ++far;
            if (far * 10 >= g.samples.size() * 9)
                ++standing;
        }
    if (inside == 0)
        return out;
    out.share = static_cast<double>(standing) / inside;
    const Rgb mean{sr / inside, sg / inside, sb / inside};
    out.meanDelta = DeltaE(ToLab(mean), g.meanLab);
    out.ratio = ContrastRatio(mean, g.mean);
    return out;
}

struct KindPicture
{
    CellRef cell;
    Rgb tint{1, 1, 1};
    double alpha = 1;
    bool threat = false;  // it eats or hurts the goo
    Rgb own{1, 1, 1};     // its own colour: the one its meals' sparks and its flash show
};

class ArtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        maps = ReadImageMaps();
        ASSERT_FALSE(maps.empty());
        frames = ReadFirstFrames();
        Doc t = LoadXml(contenttest::SourceAssets() + "graphics/tiledefs.xml");
        ASSERT_NE(t.root, nullptr);
        for (TXmlNode* d : Children(t.root, "tiledef"))
            tiles[Attr(d, "name")] =
                PictureOf(Attr(d, "imagemap"), IntAttr(d, "cell", 0), Attr(d, "animationdef"));
        Doc e = LoadXml(contenttest::SourceAssets() + "graphics/entitydefs.xml");
        ASSERT_NE(e.root, nullptr);
        for (TXmlNode* d : Children(e.root, "entitydef"))
        {
            KindPicture k;
            k.cell = PictureOf(Attr(d, "imagemap"), IntAttr(d, "imagemapcell", 0), Attr(d, "animationdef"));
            k.tint = {NumAttr(d, "r", 1), NumAttr(d, "g", 1), NumAttr(d, "b", 1)};
            k.alpha = NumAttr(d, "a", 1);
            k.own = {NumAttr(d, "effectr", 1), NumAttr(d, "effectg", 1), NumAttr(d, "effectb", 1)};
            for (TXmlNode* r : Children(d, "reaction"))
            {
                const std::string effect = Attr(r, "effect");
                if (Attr(r, "entitydef") == "greygoo" &&
                    (effect == "eat" || effect == "damage" || effect == "damagedestroyself"))
                    k.threat = true;
            }
            kinds[Attr(d, "name")] = k;
        }
    }

    // The picture of an image map's cell, or of an animation's first frame when one is named.
    CellRef PictureOf(const std::string& map, int cell, const std::string& animation)
    {
        if (!map.empty())
            return Cell(maps, map, cell);
        auto it = frames.find(animation);
        return it == frames.end() ? CellRef() : Cell(maps, it->second.first, it->second.second);
    }

    // The levels, each with its ground: the opaque tile it lays most under the entities (its
    // ground detail is mostly clear and lies over the ground).
    std::vector<struct LevelCast> Levels();

    // The pictures the tiles are cut from (the worlds' sheets and their looks').
    std::vector<std::string> TileSheets() const
    {
        std::set<std::string> files;
        for (const auto& t : tiles)
            if (!t.second.file.empty())
                files.insert(t.second.file);
        return std::vector<std::string>(files.begin(), files.end());
    }

    std::map<std::string, ImageMap> maps;
    std::map<std::string, std::pair<std::string, int>> frames;
    std::map<std::string, CellRef> tiles;
    std::map<std::string, KindPicture> kinds;
    Pictures pictures;
};

// Every level file with the tiles of its layers under the entities (how often each is used)
// and the kinds it brings on (its emitters, and the goo). Its ground is filled in by
// ArtTest::Levels.
// A tile as a layer lays it: which, mirrored how, turned by how much (degrees counter-clockwise on
// the screen, a right angle taking east to north) and in what colour (the level's light). A tile
// of a level's own light sheet ("<tile>@<level>") is the picture of another tile drawn in the
// level's light under its air, laid in white: `base` is the tile it is drawn from and `light` the
// colour it is drawn in (for any other tile, the tile itself and the colour it is laid in).
struct LaidTile
{
    std::string name, base;
    bool flipX = false, flipY = false;
    int angle = 0;
    Rgb colour{1, 1, 1};
    Rgb light{1, 1, 1};
    double alpha = 1;
};

struct TileLayerGrid
{
    int wide = 0, high = 0;
    int tileWidth = 0, tileHeight = 0;
    bool onTop = false;
    std::vector<LaidTile> cells;  // row by row; an empty cell has no name
};

struct LevelCast
{
    std::string file, ground;      // the ground: the tile its pictures are drawn from
    double width = 0, height = 0;  // the field
    Rgb groundColour{1, 1, 1};     // the colour the ground is drawn in: the level's light
    // the tiles laid on the field's grid under and over the entities (by the tiles their pictures
    // are drawn from), and how often
    std::map<std::string, int> below, above;
    std::set<std::string> kinds;
    std::set<std::string> specials;  // the kinds to be found, in a level won by finding them
    std::vector<TileLayerGrid> layers;
    // the paths its walkers follow, each a list of cubic Bezier pieces (x1 y1 coefx1 coefy1 x2 y2
    // coefx2 coefy2, from the field's middle), once each
    std::set<std::vector<std::array<double, 8>>> paths;
};

// The light each tile of the levels' light sheets is drawn in, by its name: the recipes
// tools/levelgen writes for tools/entityart (sheets.txt: a cell of a sheet in a light running
// from one colour to another, the mean of the two; a sheet of a way's pieces in one light), read
// through the tiles that name those cells.
std::map<std::string, Rgb> ReadLitLights()
{
    std::map<std::pair<std::string, int>, Rgb> cells;  // (light sheet, cell) -> light
    std::map<std::string, Rgb> sheets;                 // a way's light sheet -> light
    std::istringstream in(
        contenttest::ReadText(contenttest::SourceAssets() + "../tools/levelgen/sheets.txt"));
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string what, sheet, from, along;
        int width = 0, height = 0, cell = 0, fromCell = 0;
        Rgb a, b;
        if (!(words >> what))
            continue;
        if (what == "cell" && words >> sheet >> width >> height >> cell >> from >> fromCell >> along >> a.r >>
                                  a.g >> a.b >> b.r >> b.g >> b.b)
            cells[{sheet, cell}] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
        else if (what == "sheet" && words >> sheet >> from >> a.r >> a.g >> a.b)
            sheets[sheet] = a;
    }
    std::map<std::string, Rgb> out;
    Doc t = LoadXml(contenttest::SourceAssets() + "graphics/tiledefs.xml");
    if (!t.root)
        return out;
    for (TXmlNode* d : Children(t.root, "tiledef"))
    {
        const std::string map = Attr(d, "imagemap");
        auto c = cells.find({map, IntAttr(d, "cell", 0)});
        if (c != cells.end())
            out[Attr(d, "name")] = c->second;
        else if (sheets.count(map))
            out[Attr(d, "name")] = sheets[map];
    }
    return out;
}

std::vector<LevelCast> ReadLevels()
{
    std::vector<LevelCast> out;
    const std::map<std::string, Rgb> litLights = ReadLitLights();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(contenttest::SourceAssets() + "levels"))
        if (e.path().extension() == ".xml" && e.path().filename() != "medaltimes.xml")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files)
    {
        Doc d = LoadXml(path.string());
        if (!d.root)
            continue;
        LevelCast level;
        level.file = path.filename().string();
        level.width = NumAttr(d.root, "width", 0);
        level.height = NumAttr(d.root, "height", 0);
        level.kinds.insert("greygoo");
        const bool findSpecials = std::atoi(Attr(d.root, "numspecialentities").c_str()) > 0;
        for (TXmlNode* e : Children(d.root, "emitter"))
        {
            level.kinds.insert(Attr(e, "entitydef"));
            if (findSpecials && Attr(e, "special") == "true")
                level.specials.insert(Attr(e, "entitydef"));
            for (TXmlNode* c : Children(e, "controller"))
            {
                std::vector<std::array<double, 8>> path;
                for (TXmlNode* p : Children(c, "pair"))
                    path.push_back({NumAttr(p, "x1", 0), NumAttr(p, "y1", 0), NumAttr(p, "coefx1", 0),
                                    NumAttr(p, "coefy1", 0), NumAttr(p, "x2", 0), NumAttr(p, "y2", 0),
                                    NumAttr(p, "coefx2", 0), NumAttr(p, "coefy2", 0)});
                if (Attr(c, "type") == "pathfollow" && !path.empty())
                    level.paths.insert(path);
            }
        }
        for (TXmlNode* layers : Children(d.root, "tilelayers"))
            for (TXmlNode* layer : Children(layers, "tilelayer"))
            {
                TileLayerGrid grid;
                grid.wide = IntAttr(layer, "tileswide", 0);
                grid.high = IntAttr(layer, "tileshigh", 0);
                grid.tileWidth = IntAttr(layer, "tilewidth", 0);
                grid.tileHeight = IntAttr(layer, "tileheight", 0);
                grid.onTop = Attr(layer, "ontop") == "true";
                // what lies on the field's own grid (the ground's), the light's air apart, is
                // counted; the ways on their fine grids are not
                const bool counted = level.layers.empty() || grid.tileWidth == level.layers[0].tileWidth;
                for (TXmlNode* t : Children(layer, "tile"))
                {
                    LaidTile laid;
                    if (!Attr(t, "name").empty() && Attr(t, "name") != "null")
                    {
                        laid.name = Attr(t, "name");
                        laid.base = contenttest::BaseTile(laid.name);
                        if (counted)
                            ++(grid.onTop ? level.above : level.below)[laid.base];
                    }
                    laid.flipX = Attr(t, "flipx") == "true";
                    laid.flipY = Attr(t, "flipy") == "true";
                    laid.angle = ((static_cast<int>(NumAttr(t, "angle", 0)) % 360) + 360) % 360;
                    laid.colour = {NumAttr(t, "r", 1), NumAttr(t, "g", 1), NumAttr(t, "b", 1)};
                    laid.light = laid.colour;
                    auto lit = litLights.find(laid.name);
                    if (lit != litLights.end())
                        laid.light = {laid.colour.r * lit->second.r, laid.colour.g * lit->second.g,
                                      laid.colour.b * lit->second.b};
                    laid.alpha = NumAttr(t, "a", 1);
                    grid.cells.push_back(laid);
                }
                level.layers.push_back(grid);
            }
        out.push_back(level);
    }
    return out;
}

std::vector<LevelCast> ArtTest::Levels()
{
    std::vector<LevelCast> levels = ReadLevels();
    for (LevelCast& l : levels)
    {
        int best = 0;
        for (const auto& t : l.below)
        {
            auto it = tiles.find(t.first);
            if (it == tiles.end() || it->second.file.empty() || t.second <= best)
                continue;  // (the ground's pictures in the level's light are drawn from it)
            const arttest::Picture* pic = pictures.get(it->second.file);
            if (!pic)
                continue;
            Rgb unused;
            const Rect& r = it->second.rect;
            if (BlockMean(*pic, r.x1, r.y1, r.x2, r.y2, &unused) < 0.95)
                continue;
            best = t.second;
            l.ground = t.first;
        }
        for (const TileLayerGrid& layer : l.layers)
            for (const LaidTile& t : layer.cells)
                if (!layer.onTop && t.base == l.ground)
                {
                    l.groundColour = t.light;
                    break;
                }
    }
    return levels;
}

// Image maps whose cells are meant to touch their edges: the window frames, buttons, check
// boxes and scroll arrows are cut in slices that meet their neighbours on screen, and the
// mouse pointers have their tip on the picture's corner pixel.
const std::set<std::string> kEdgeToEdge = {"button",     "gui",       "checkbox",   "arrows",
                                           "mousearrow", "mousehand", "mousecarret"};

TEST_F(ArtTest, EveryCellIsSurroundedByClearPadding)
{
    std::set<CellRef> seen;
    int checked = 0;
    for (const auto& m : maps)
    {
        if (kEdgeToEdge.count(m.first))
            continue;
        const Picture* pic = pictures.get(m.second.file);
        ASSERT_NE(pic, nullptr) << m.second.file << ".png";
        for (size_t i = 0; i < m.second.cells.size(); ++i)
        {
            const Rect r = m.second.cells[i];
            if (!seen.insert({m.second.file, r}).second)
                continue;
            ++checked;
            ASSERT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= pic->width && r.y2 <= pic->height && r.x1 < r.x2 &&
                        r.y1 < r.y2)
                << m.first << " cell " << i;
            int stray = 0;
            int firstX = -1, firstY = -1;
            auto flag = [&](int x, int y)
            {
                if (stray++ == 0)
                {
                    firstX = x;
                    firstY = y;
                }
            };
            if (m.second.padded)
            {
                // The border outside a padded cell repeats the cell's opposite edge (the tiles
                // wrap), so it holds nothing but the cell's own pixels.
                const int w = r.x2 - r.x1, h = r.y2 - r.y1;
                for (int y = r.y1 - 1; y <= r.y2; ++y)
                    for (int x = r.x1 - 1; x <= r.x2; ++x)
                    {
                        if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2)
                            continue;
                        if (x < 0 || y < 0 || x >= pic->width || y >= pic->height)
                            continue;
                        const int sx = r.x1 + ((x - r.x1) % w + w) % w, sy = r.y1 + ((y - r.y1) % h + h) % h;
                        if (!std::equal(pic->at(x, y), pic->at(x, y) + 4, pic->at(sx, sy)))
                            flag(x, y);
                    }
            }
            else
            {
                // A sprite cell keeps its outermost ring of pixels fully clear.
                for (int y = r.y1; y < r.y2; ++y)
                    for (int x = r.x1; x < r.x2; ++x)
                        if ((x == r.x1 || x == r.x2 - 1 || y == r.y1 || y == r.y2 - 1) &&
                            pic->at(x, y)[3] != 0)
                            flag(x, y);
            }
            EXPECT_EQ(stray, 0) << m.first << " (" << m.second.file << ".png) cell " << i << " at " << r.x1
                                << "," << r.y1 << ": " << stray
                                << " stray pixels in its padding, the first at " << firstX << "," << firstY;
        }
    }
    EXPECT_GT(checked, 100);
}

// The alpha of a tile as a layer lays it, at (x, y) of its cell: mirrored, then turned (a quarter
// turn counter-clockwise takes the picture's (x, y) to (y, n - 1 - x); only square pictures are
// turned).
double LaidAlpha(const Picture& pic, const Rect& r, const LaidTile& t, int x, int y)
{
    const int w = r.x2 - r.x1, h = r.y2 - r.y1;
    int u = x, v = y;
    for (int k = 0; k < t.angle / 90; ++k)
    {
        const int was = u;
        u = w - 1 - v;
        v = was;
    }
    if (t.flipX)
        u = w - 1 - u;
    if (t.flipY)
        v = h - 1 - v;
    return pic.at(r.x1 + u, r.y1 + v)[3] / 255.0;
}

// One side of a laid tile, its alpha along it: 0 west, 1 east, 2 north, 3 south, read from the
// top or the left; `depth` pixels in from the side.
std::vector<double> Side(const Picture& pic, const Rect& r, const LaidTile& t, int side, int depth = 0)
{
    const int w = r.x2 - r.x1, h = r.y2 - r.y1, n = side < 2 ? h : w;
    std::vector<double> out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        const int x = side == 0 ? depth : (side == 1 ? w - 1 - depth : k);
        const int y = side == 2 ? depth : (side == 3 ? h - 1 - depth : k);
        out[static_cast<size_t>(k)] = LaidAlpha(pic, r, t, x, y);
    }
    return out;
}

// The largest piece of a way laid on a fine grid of its own; the field's own tiles are far larger.
const int kWayPieceMax = 64;

TEST_F(ArtTest, SparseTilesKeepTheirShapesInsideTheCell)
{
    // A mostly clear tile (ground detail, props, tufts...) is laid sparsely, flipped or turned,
    // beside empty cells: a shape that crossed its edge would show cut off along a straight
    // line. Its outer two pixels all round are clear, but for a landmark's arm: a shape that
    // crosses the middle of a side to run on into the next cell (a hedge, the pond's other half),
    // which the levels lay beside the piece it runs on into (JoiningLandmarksMeetTheirNeighbours).
    // The pieces of a way on its fine grid (an ant trail, a filament) are made to run on across
    // every side into the pieces beside them (WaysRunOnWithoutASeam checks them as laid).
    int sparse = 0;
    for (const auto& t : tiles)
    {
        const CellRef& c = t.second;
        ASSERT_FALSE(c.file.empty()) << t.first;
        const arttest::Picture* pic = pictures.get(c.file);
        ASSERT_NE(pic, nullptr) << c.file;
        if (c.rect.x2 - c.rect.x1 <= kWayPieceMax)
            continue;
        long clear = 0, all = 0;
        for (int y = c.rect.y1; y < c.rect.y2; ++y)
            for (int x = c.rect.x1; x < c.rect.x2; ++x, ++all)
                clear += pic->at(x, y)[3] == 0;
        if (clear * 2 < all)
            continue;  // a ground: opaque, and it wraps
        ++sparse;
        int cut = 0;
        const int n = c.rect.x2 - c.rect.x1;
        for (int side = 0; side < 4; ++side)
        {
            std::vector<int> painted;
            for (int depth = 0; depth < 2; ++depth)
            {
                const std::vector<double> a = Side(*pic, c.rect, LaidTile{}, side, depth);
                for (int k = 0; k < n; ++k)
                    if (a[static_cast<size_t>(k)] > 0)
                        painted.push_back(k);
            }
            const bool arm = !painted.empty() &&
                             *std::min_element(painted.begin(), painted.end()) >= 0.15 * n &&
                             *std::max_element(painted.begin(), painted.end()) < 0.85 * n;
            if (!arm)
                cut += static_cast<int>(painted.size());
        }
        EXPECT_EQ(cut, 0) << t.first << ": " << cut << " pixels on the cell's edge would show cut off";
    }
    EXPECT_GE(sparse, 24);
}

// The world a ground belongs to: the shortest of the tile sheets' names that its own begins with
// ("tilesspacemoons" and "tilesspacestars" are two of the looks of "tilesspace").
std::string WorldOf(const std::string& sheet, const std::vector<std::string>& sheets)
{
    std::string world = sheet;
    for (const std::string& s : sheets)
        if (s.size() < world.size() && sheet.compare(0, s.size(), s) == 0)
            world = s;
    return world;
}

TEST_F(ArtTest, EveryWorldsGroundDiffersFromEveryOther)
{
    // Two worlds' grounds differ in their overall colour by a difference seen at a glance, so
    // that a screenshot tells the worlds apart by the ground alone. A world may have several
    // looks (space's groups of levels): each is as far from every other world's grounds (how
    // far its looks are from each other: ConsecutiveLevelsNeverLookAlike).
    const double kApart = kStandOut;
    std::map<CellRef, std::string> grounds;
    for (const LevelCast& l : Levels())
    {
        ASSERT_FALSE(l.ground.empty()) << l.file << " has no ground layer";
        ASSERT_TRUE(tiles.count(l.ground)) << l.file << ": unknown tile " << l.ground;
        grounds.emplace(tiles[l.ground], l.ground);
    }
    ASSERT_GE(grounds.size(), 12u);
    struct Look
    {
        std::string name, sheet;
        Ground ground;
    };
    std::vector<Look> g;
    const std::vector<std::string> sheets = TileSheets();
    for (const auto& c : grounds)
    {
        const arttest::Picture* pic = pictures.get(c.first.file);
        ASSERT_NE(pic, nullptr) << c.first.file;
        g.push_back({c.second, c.first.file, ReadGround(*pic, c.first.rect)});
    }
    std::printf("Ground colours (L* a* b*) and the nearest ground of another world (of the same one):\n");
    for (size_t i = 0; i < g.size(); ++i)
    {
        double nearest = 1e9, nearestSister = 1e9;
        std::string other, sister;
        for (size_t j = 0; j < g.size(); ++j)
        {
            if (j == i)
                continue;
            const double d = DeltaE(g[i].ground.meanLab, g[j].ground.meanLab);
            if (WorldOf(g[i].sheet, sheets) == WorldOf(g[j].sheet, sheets))
            {
                if (d < nearestSister)
                {
                    nearestSister = d;
                    sister = g[j].name;
                }
            }
            else if (d < nearest)
            {
                nearest = d;
                other = g[j].name;
            }
        }
        const Lab& m = g[i].ground.meanLab;
        std::printf("  %-20s %5.1f %6.1f %6.1f   nearest %-20s dE %5.1f", g[i].name.c_str(), m.L, m.a, m.b,
                    other.c_str(), nearest);
        if (!sister.empty())
            std::printf("   (%s dE %5.1f)", sister.c_str(), nearestSister);
        std::printf("\n");
        EXPECT_GE(nearest, kApart) << g[i].name << " looks like " << other;
    }
}

// What a level is seen to lie on: its ground, the ground detail it scatters under the entities
// and the props it lays over them (each the tile it uses most of its kind).
struct LevelLook
{
    std::string file, ground, detail, props;
};

TEST_F(ArtTest, ConsecutiveLevelsNeverLookAlike)
{
    // Two levels played one after the other lie on the same ground only where their world has
    // a single look. Where it has several (space's groups of levels each take turns between
    // two; the leaf's levels lie on a spring leaf, a rose's petal and an orchid's between the
    // world's own leaf, the tank's on weedy and deep water after the world's own), the looks of two levels in a row differ in their overall colour by a difference
    // plain at a glance, half the one between worlds, and their ground detail and props are
    // different pictures; the end of a world and the start of the next differ as worlds do.
    const double kApartInRow = kStandOut / 2;
    std::map<std::string, LevelLook> looks;
    for (const LevelCast& l : Levels())
    {
        ASSERT_FALSE(l.ground.empty()) << l.file << " has no ground layer";
        LevelLook look{l.file, l.ground, "", ""};
        int most = 0;
        for (const auto& t : l.below)
            if (t.first != l.ground && t.second > most)
            {
                most = t.second;
                look.detail = t.first;
            }
        most = 0;
        for (const auto& t : l.above)
            if (t.second > most)
            {
                most = t.second;
                look.props = t.first;
            }
        looks[l.file] = look;
    }
    // the campaign in the order of play (the endurance levels stand apart)
    std::vector<std::pair<int, std::string>> order;
    for (const auto& row : contenttest::ReadPlan())
        if (row.second.world != "endurance")
            order.emplace_back(row.second.order, row.first);
    std::sort(order.begin(), order.end());
    ASSERT_GE(order.size(), 60u);

    const std::vector<std::string> sheets = TileSheets();
    std::map<std::string, std::set<std::string>> worldLooks;  // world sheet -> the grounds laid in it
    for (const auto& l : looks)
        worldLooks[WorldOf(tiles[l.second.ground].file, sheets)].insert(l.second.ground);
    auto meanLab = [&](const std::string& tile)
    {
        const CellRef& c = tiles[tile];
        const arttest::Picture* pic = pictures.get(c.file);
        return pic ? ReadGround(*pic, c.rect).meanLab : Lab{};
    };
    auto samePicture = [&](const std::string& a, const std::string& b)
    {
        if (a.empty() || b.empty())
            return a == b;
        const CellRef &ca = tiles[a], &cb = tiles[b];
        const arttest::Picture *pa = pictures.get(ca.file), *pb = pictures.get(cb.file);
        if (!pa || !pb || ca.rect.x2 - ca.rect.x1 != cb.rect.x2 - cb.rect.x1 ||
            ca.rect.y2 - ca.rect.y1 != cb.rect.y2 - cb.rect.y1)
            return false;
        for (int y = 0; y < ca.rect.y2 - ca.rect.y1; ++y)
            for (int x = 0; x < ca.rect.x2 - ca.rect.x1; ++x)
                if (!std::equal(pa->at(ca.rect.x1 + x, ca.rect.y1 + y),
                                pa->at(ca.rect.x1 + x, ca.rect.y1 + y) + 4,
                                pb->at(cb.rect.x1 + x, cb.rect.y1 + y)))
                    return false;
        return true;
    };

    std::printf("Levels in a row whose grounds may differ (across worlds, and within a world of several "
                "looks), and the colour difference dE of their grounds (needed: %.0f):\n",
                kApartInRow);
    int pairs = 0, inWorld = 0;
    double lowest = 1e9;
    for (size_t i = 0; i + 1 < order.size(); ++i)
    {
        ASSERT_TRUE(looks.count(order[i].second)) << order[i].second;
        ASSERT_TRUE(looks.count(order[i + 1].second)) << order[i + 1].second;
        const LevelLook &a = looks[order[i].second], &b = looks[order[i + 1].second];
        const std::string wa = WorldOf(tiles[a.ground].file, sheets),
                          wb = WorldOf(tiles[b.ground].file, sheets);
        if (wa == wb && worldLooks[wa].size() < 2)
            continue;  // a world of a single look
        ++pairs;
        inWorld += wa == wb;
        const double d = DeltaE(meanLab(a.ground), meanLab(b.ground));
        lowest = std::min(lowest, d);
        std::printf("  %-16s %-22s %-16s %-22s dE %5.1f\n", a.file.c_str(), a.ground.c_str(), b.file.c_str(),
                    b.ground.c_str(), d);
        EXPECT_NE(a.ground, b.ground) << a.file << " and " << b.file << " lie on the same ground";
        EXPECT_GE(d, kApartInRow) << a.file << " (" << a.ground << ") looks like " << b.file << " ("
                                  << b.ground << ")";
        EXPECT_FALSE(samePicture(a.detail, b.detail))
            << a.file << " and " << b.file << " scatter the same ground detail " << a.detail;
        EXPECT_FALSE(samePicture(a.props, b.props))
            << a.file << " and " << b.file << " lay the same props " << a.props;
    }
    std::printf("  lowest dE %.1f\n", lowest);
    EXPECT_GE(pairs, inWorld);
    EXPECT_GE(inWorld, 24)
        << "space's, the leaf's and the tank's levels follow each other on looks of their own";
}

TEST_F(ArtTest, JoiningLandmarksMeetTheirNeighbours)
{
    // A landmark that runs on into the next cell (a hedge, the furrows, a runner, the other half of
    // the pond or the quarters of the platter) is laid beside the piece it runs on into, or at the
    // field's edge: wherever one crosses a side of its cell, the tile across that side carries it on
    // along the same stretch, so that no shape ends cut off along a straight line.
    int joins = 0;
    for (const LevelCast& l : ReadLevels())
        for (size_t li = 1; li < l.layers.size(); ++li)
        {
            const TileLayerGrid& g = l.layers[li];
            if (g.onTop)
                continue;
            auto at = [&](int x, int y) -> const LaidTile*
            {
                if (x < 0 || y < 0 || x >= g.wide || y >= g.high)
                    return nullptr;
                return &g.cells[static_cast<size_t>(y * g.wide + x)];
            };
            for (int y = 0; y < g.high; ++y)
                for (int x = 0; x < g.wide; ++x)
                {
                    const LaidTile& t = *at(x, y);
                    if (t.name.empty() || !tiles.count(t.name))
                        continue;
                    const CellRef& c = tiles[t.name];
                    const Picture* pic = pictures.get(c.file);
                    ASSERT_NE(pic, nullptr) << c.file;
                    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1}, opposite[4] = {1, 0, 3, 2};
                    for (int side = 0; side < 4; ++side)
                    {
                        const std::vector<double> a = Side(*pic, c.rect, t, side);
                        const long painted =
                            std::count_if(a.begin(), a.end(), [](double v) { return v > 0.5; });
                        if (painted == 0 || painted == static_cast<long>(a.size()))
                            continue;  // clear, or a whole side (a ground meets whatever lies beside it)
                        if (x + dx[side] < 0 || y + dy[side] < 0 || x + dx[side] >= g.wide ||
                            y + dy[side] >= g.high)
                            continue;  // it runs on off the field
                        ++joins;
                        const LaidTile& n = *at(x + dx[side], y + dy[side]);
                        ASSERT_FALSE(n.name.empty()) << l.file << ": " << t.name << " at " << x << "," << y
                                                     << " runs into an empty cell";
                        const CellRef& nc = tiles[n.name];
                        const Picture* npic = pictures.get(nc.file);
                        ASSERT_NE(npic, nullptr) << nc.file;
                        const std::vector<double> b = Side(*npic, nc.rect, n, opposite[side]);
                        long missed = 0;
                        for (size_t k = 0; k < a.size(); ++k)
                        {
                            if (a[k] <= 0.5)
                                continue;
                            double best = 0;
                            for (size_t j = k >= 3 ? k - 3 : 0; j < std::min(b.size(), k + 4); ++j)
                                best = std::max(best, b[j]);
                            missed += best < 0.25;
                        }
                        EXPECT_LE(missed * 20, painted)
                            << l.file << ": " << t.name << " at " << x << "," << y << " runs on into "
                            << n.name << ", which does not carry it on (" << missed << " of " << painted
                            << " pixels)";
                    }
                }
        }
    EXPECT_GT(joins, 20);
}

// ----- the field as a player sees it -------------------------------------------------------------

// The colour and alpha of a tile as a layer lays it, at (x, y) of its cell (in pixels from the
// cell's top-left corner): the picture mirrored, then turned about its middle, in the colour and
// alpha the layer gives it; clear outside the picture (a picture smaller than its cell).
double LaidColour(const Picture& pic, const Rect& r, const LaidTile& t, double x, double y, Rgb* out)
{
    const int w = r.x2 - r.x1, h = r.y2 - r.y1;
    double u = x, v = y;
    if (t.angle % 90 == 0 && w == h)
    {
        for (int k = 0; k < t.angle / 90; ++k)
        {
            const double was = u;
            u = w - v;
            v = was;
        }
    }
    else if (t.angle != 0)
    {
        // a turn counter-clockwise on the screen, undone about the picture's middle
        const double a = t.angle * 3.14159265358979323846 / 180.0, cx = u - w / 2.0, cy = v - h / 2.0;
        u = w / 2.0 + cx * std::cos(a) - cy * std::sin(a);
        v = h / 2.0 + cx * std::sin(a) + cy * std::cos(a);
    }
    if (t.flipX)
        u = w - u;
    if (t.flipY)
        v = h - v;
    const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
    if (iu < 0 || iv < 0 || iu >= w || iv >= h)
        return 0.0;
    const uint8_t* p = pic.at(r.x1 + iu, r.y1 + iv);
    *out = {p[0] / 255.0 * t.colour.r, p[1] / 255.0 * t.colour.g, p[2] / 255.0 * t.colour.b};
    return p[3] / 255.0 * t.alpha;
}

// A level's field as the game lays it under the entities: every layer that is not on top, in
// file order, tile by tile, each in the colour and alpha its layer gives it, over black. One
// pixel stands for kShotStep x kShotStep units of the field (the mean of four samples in it).
const int kShotStep = 8;

struct FieldShot
{
    int width = 0, height = 0;
    std::vector<Rgb> px;     // row by row
    std::vector<bool> bare;  // the ground alone shows there, under the light's air at most
};

FieldShot ShootField(const LevelCast& l, const std::map<std::string, CellRef>& tiles, Pictures& pictures)
{
    FieldShot shot;
    shot.width = static_cast<int>(l.width) / kShotStep;
    shot.height = static_cast<int>(l.height) / kShotStep;
    shot.px.assign(static_cast<size_t>(shot.width) * shot.height, Rgb{});
    shot.bare.assign(shot.px.size(), true);
    struct Layer
    {
        const TileLayerGrid* grid;
        std::vector<const Picture*> pics;  // each cell's picture, or null
        std::vector<Rect> rects;
    };
    std::vector<Layer> layers;
    for (const TileLayerGrid& g : l.layers)
    {
        if (g.onTop || g.tileWidth <= 0 || g.tileHeight <= 0)
            continue;
        Layer layer{&g, {}, {}};
        for (const LaidTile& t : g.cells)
        {
            auto it = t.name.empty() ? tiles.end() : tiles.find(t.name);
            const Picture* pic = it == tiles.end() ? nullptr : pictures.get(it->second.file);
            layer.pics.push_back(pic);
            layer.rects.push_back(pic ? it->second.rect : Rect{});
        }
        layers.push_back(layer);
    }
    for (int py = 0; py < shot.height; ++py)
        for (int px = 0; px < shot.width; ++px)
        {
            Rgb sum;
            bool bare = true;
            for (int s = 0; s < 4; ++s)
            {
                const double x = px * kShotStep + 2 + 4 * (s % 2), y = py * kShotStep + 2 + 4 * (s / 2);
                Rgb c;
                for (const Layer& layer : layers)
                {
                    const TileLayerGrid& g = *layer.grid;
                    const int col = static_cast<int>(x) / g.tileWidth,
                              row = static_cast<int>(y) / g.tileHeight;
                    if (col >= g.wide || row >= g.high)
                        continue;
                    const size_t i = static_cast<size_t>(row) * g.wide + col;
                    if (i >= layer.pics.size() || !layer.pics[i])
                        continue;
                    Rgb t;
                    const double a = LaidColour(*layer.pics[i], layer.rects[i], g.cells[i],
                                                x - col * g.tileWidth, y - row * g.tileHeight, &t);
                    c = {c.r + (t.r - c.r) * a, c.g + (t.g - c.g) * a, c.b + (t.b - c.b) * a};
                    bare = bare && (&layer == &layers.front() || a <= 0.0);
                }
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
            }
            shot.px[static_cast<size_t>(py) * shot.width + px] = sum;
            shot.bare[static_cast<size_t>(py) * shot.width + px] = bare;
        }
    return shot;
}

// Writes a field's picture as a PNG (for looking at by hand).
bool SaveShot(const FieldShot& shot, const std::string& path)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(shot.px.size() * 4);
    for (const Rgb& c : shot.px)
        for (double v : {c.r, c.g, c.b, 1.0})
            rgba.push_back(static_cast<uint8_t>(std::lround(std::min(1.0, std::max(0.0, v)) * 255)));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(shot.width);
    image.height = static_cast<png_uint_32>(shot.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The pictures of a world's levels side by side in the order given, each scaled to `height`
// pixels high, a white gap between them (for looking at a world's levels together).
FieldShot SideBySide(const std::vector<const FieldShot*>& shots, int height)
{
    FieldShot sheet;
    sheet.height = height;
    std::vector<int> widths;
    for (const FieldShot* s : shots)
    {
        widths.push_back(s->height ? s->width * height / s->height : 0);
        sheet.width += widths.back() + 8;
    }
    sheet.px.assign(static_cast<size_t>(sheet.width) * height, Rgb{1, 1, 1});
    int left = 0;
    for (size_t k = 0; k < shots.size(); ++k)
    {
        const FieldShot& s = *shots[k];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < widths[k]; ++x)
                sheet.px[static_cast<size_t>(y) * sheet.width + left + x] =
                    s.px[static_cast<size_t>(y * s.height / height) * s.width + x * s.width / widths[k]];
        left += widths[k] + 8;
    }
    return sheet;
}

// What a field shows at a glance: its overall colour, and the colours it shows anywhere (its
// pixels' colours in cells of L* a* b* kPaletteBin wide, with how many pixels fall in each).
const double kPaletteBin = 5.0;

// What a field shows at a glance: its overall colour, and the colours it shows anywhere (its
// pixels' colours in cells of L* a* b* kPaletteBin wide, with how many pixels fall in each).
struct FieldLook
{
    Lab mean;
    std::map<std::tuple<int, int, int>, int> palette;
    int pixels = 0;
};

FieldLook LookOf(const FieldShot& shot)
{
    FieldLook look;
    Rgb sum;
    for (const Rgb& c : shot.px)
    {
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        const Lab lab = ToLab(c);
        ++look.palette[std::make_tuple(static_cast<int>(std::floor(lab.L / kPaletteBin)),
                                       static_cast<int>(std::floor(lab.a / kPaletteBin)),
                                       static_cast<int>(std::floor(lab.b / kPaletteBin)))];
    }
    look.pixels = static_cast<int>(shot.px.size());
    const double n = std::max(1, look.pixels);
    look.mean = ToLab({sum.r / n, sum.g / n, sum.b / n});
    return look;
}

// The share of a field's picture in colours that the other never shows: no pixel of the other is
// within `apart` of them (a landmark of its own, a part of the field in a light of its own).
double OwnColours(const FieldLook& a, const FieldLook& b, double apart)
{
    const int reach = static_cast<int>(std::ceil(apart / kPaletteBin));
    long own = 0;
    for (const auto& bin : a.palette)
    {
        bool seen = false;
        for (int dl = -reach; dl <= reach && !seen; ++dl)
            for (int da = -reach; da <= reach && !seen; ++da)
                for (int db = -reach; db <= reach && !seen; ++db)
                {
                    if ((dl * dl + da * da + db * db) * kPaletteBin * kPaletteBin > apart * apart)
                        continue;
                    seen = b.palette.count(std::make_tuple(std::get<0>(bin.first) + dl,
                                                           std::get<1>(bin.first) + da,
                                                           std::get<2>(bin.first) + db)) > 0;
                }
        if (!seen)
            own += bin.second;
    }
    return a.pixels ? static_cast<double>(own) / a.pixels : 0.0;
}

// How far one field's ground is from being another's in a light of its own: over the places where
// both show their ground alone (from their top-left corners, where both lay their first tile), the
// share of the second's variation in colour (its sum of squares about its mean, over the three
// channels) that no change of colour taken to the first accounts for. The change is a gain and an
// offset per channel, fitted by least squares: a light, a veil or a storm's grey over the whole
// field is such a change, so the same ground in another light leaves next to nothing unexplained,
// however far apart the two lights are; another ground leaves most of it. -1 where the two grounds
// show together in too few places to tell.
double GroundUnexplained(const FieldShot& a, const FieldShot& b)
{
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    std::vector<std::pair<const Rgb*, const Rgb*>> both;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = static_cast<size_t>(y) * a.width + x, j = static_cast<size_t>(y) * b.width + x;
            if (a.bare[i] && b.bare[j])
                both.emplace_back(&a.px[i], &b.px[j]);
        }
    if (both.size() < 200)
        return -1.0;
    double residual = 0, total = 0;
    for (int c = 0; c < 3; ++c)
    {
        auto channel = [c](const Rgb& p) { return c == 0 ? p.r : (c == 1 ? p.g : p.b); };
        double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        for (const auto& p : both)
        {
            const double u = channel(*p.first), v = channel(*p.second);
            sx += u;
            sy += v;
            sxx += u * u;
            sxy += u * v;
            syy += v * v;
        }
        const double n = static_cast<double>(both.size()), varA = sxx - sx * sx / n, varB = syy - sy * sy / n,
                     cov = sxy - sx * sy / n;
        total += varB;
        residual += varA > 1e-12 ? varB - cov * cov / varA : varB;
    }
    return total > 1e-12 ? residual / total : 0.0;
}

// A place a level lays on its ground under the entities: a landmark, by the tile its picture is
// drawn from and the colour the field shows where it lies (the mean of its cells in the field's
// picture) with the field's overall colour taken out (the difference between the two: a white
// plate on a yellow cloth is that in any light, a faint lane of dust a little lighter than the
// night round it), or a way on its fine grid, by its style (its pieces' names without the piece);
// not the ground or its detail.
struct Place
{
    std::string kind;
    Lab colour;
    bool coloured = false;
};

std::vector<Place> PlacesOf(const LevelCast& l, const FieldShot& shot, const Lab& field)
{
    std::vector<Place> places;
    std::set<std::string> seen;
    std::map<std::string, std::pair<Rgb, int>>
        landmarks;  // kind -> the sum of its cells' pixels, and how many
    for (size_t i = 1; i < l.layers.size(); ++i)
    {
        const TileLayerGrid& g = l.layers[i];
        for (size_t cell = 0; cell < g.cells.size(); ++cell)
        {
            const LaidTile& t = g.cells[cell];
            if (g.onTop || t.name.empty() || t.base.compare(0, 6, "detail") == 0 ||
                t.base.compare(0, 6, "ground") == 0 || g.wide <= 0)
                continue;
            if (g.tileWidth < l.layers[0].tileWidth)
            {
                const std::string style = t.base.substr(0, t.base.find_first_of("0123456789"));
                if (seen.insert(style).second)
                    places.push_back({style, {}, false});
                continue;
            }
            const int cx = static_cast<int>(cell) % g.wide, cy = static_cast<int>(cell) / g.wide;
            auto& sum = landmarks[t.base];
            for (int y = cy * g.tileHeight / kShotStep;
                 y < std::min(shot.height, (cy + 1) * g.tileHeight / kShotStep); ++y)
                for (int x = cx * g.tileWidth / kShotStep;
                     x < std::min(shot.width, (cx + 1) * g.tileWidth / kShotStep); ++x)
                {
                    const Rgb& p = shot.px[static_cast<size_t>(y) * shot.width + x];
                    sum.first = {sum.first.r + p.r, sum.first.g + p.g, sum.first.b + p.b};
                    ++sum.second;
                }
        }
    }
    for (const auto& m : landmarks)
    {
        const double n = std::max(1, m.second.second);
        const Lab laid = ToLab({m.second.first.r / n, m.second.first.g / n, m.second.first.b / n});
        places.push_back({m.first, {laid.L - field.L, laid.a - field.a, laid.b - field.b}, true});
    }
    return places;
}

// Whether two levels lay the same places: each place of either is laid by the other too, of the
// same kind and, for a landmark, in a colour within `apart` as laid.
bool SamePlaces(const std::vector<Place>& a, const std::vector<Place>& b, double apart)
{
    auto within = [apart](const std::vector<Place>& from, const std::vector<Place>& in)
    {
        for (const Place& p : from)
            if (std::none_of(in.begin(), in.end(),
                             [&](const Place& q) {
                                 return q.kind == p.kind &&
                                        (!p.coloured || !q.coloured || DeltaE(p.colour, q.colour) < apart);
                             }))
                return false;
        return true;
    };
    return within(a, b) && within(b, a);
}

TEST_F(ArtTest, LevelsOfAWorldEachLookTheirOwnAsLaid)
{
    // The levels of a world told apart on the pictures a player sees, not on the design table:
    // each level's field is drawn as the game lays its tiles under the entities (the ground, the
    // landmarks, the ways, the ground detail, in the level's light and air), and any two of a
    // world's pictures differ at a glance: in their overall colour (the light, or the ground), or
    // in a part of the field of some size shown in colours the other never shows (a landmark of
    // its own). And a light is not all that tells them apart: where neither shows colours of its
    // own, one's ground is not the other's in another light (GroundUnexplained), or they lay
    // places of their own (another kind, or one that shows otherwise against its field, the
    // field's overall colour taken out). With QF_FIELD_SHOTS=<folder>, each level's picture is
    // written there as <level>.png.
    const double kApartInWorld = 10.0;
    const double kOwnShare = 0.1;
    // a ground whose variation another ground in a light of its own leaves half unexplained is
    // another ground; a place whose colour against its field is three just-noticeable differences
    // from the other's shows otherwise
    const double kOtherGround = 0.5, kOtherPlace = kStandOut / 4;
    const char* folder = std::getenv("QF_FIELD_SHOTS");
    const std::map<std::string, contenttest::PlanRow> plan = contenttest::ReadPlan();
    struct Seen
    {
        std::string file;
        FieldLook look;
        int order;
        std::shared_ptr<FieldShot> shot;
        std::vector<Place> places;
    };
    std::map<std::string, std::vector<Seen>> worlds;
    std::map<std::string, std::vector<std::pair<int, FieldShot>>> shots;  // world -> its levels' pictures
    for (const LevelCast& l : ReadLevels())
    {
        auto row = plan.find(l.file);
        if (row == plan.end() || row->second.world == "endurance")
            continue;
        const auto held = std::make_shared<FieldShot>(ShootField(l, tiles, pictures));
        const FieldShot& shot = *held;
        ASSERT_GT(shot.px.size(), 0u) << l.file;
        const FieldLook look = LookOf(shot);
        worlds[row->second.world].push_back(
            {l.file, look, row->second.order, held, PlacesOf(l, shot, look.mean)});
        if (folder)
        {
            EXPECT_TRUE(
                SaveShot(shot, std::string(folder) + "/" + l.file.substr(0, l.file.size() - 4) + ".png"));
            shots[row->second.world].emplace_back(row->second.order, shot);
        }
    }
    for (auto& w : shots)
    {
        std::sort(w.second.begin(), w.second.end(),
                  [](const std::pair<int, FieldShot>& a, const std::pair<int, FieldShot>& b)
                  { return a.first < b.first; });
        std::vector<const FieldShot*> row;
        for (const auto& s : w.second)
            row.push_back(&s.second);
        EXPECT_TRUE(SaveShot(SideBySide(row, 160), std::string(folder) + "/world-" + w.first + ".png"));
    }
    int pairs = 0;
    for (const auto& w : worlds)
    {
        std::printf("  %s\n", w.first.c_str());
        for (size_t i = 0; i < w.second.size(); ++i)
            for (size_t j = i + 1; j < w.second.size(); ++j)
            {
                const Seen &a = w.second[i], &b = w.second[j];
                ++pairs;
                const double d = DeltaE(a.look.mean, b.look.mean);
                const double own = std::max(OwnColours(a.look, b.look, kStandOut / 2),
                                            OwnColours(b.look, a.look, kStandOut / 2));
                const double ground =
                    std::max(GroundUnexplained(*a.shot, *b.shot), GroundUnexplained(*b.shot, *a.shot));
                const bool samePlaces = SamePlaces(a.places, b.places, kOtherPlace);
                const bool tinted = own < kOwnShare && ground >= 0 && ground < kOtherGround && samePlaces;
                std::printf("    %-12s %-12s dE %5.1f  own colours %4.2f  ground unexplained %5.2f  %s%s\n",
                            a.file.c_str(), b.file.c_str(), d, own, ground,
                            samePlaces ? "same places" : "places of their own",
                            (d < kApartInWorld && own < kOwnShare) || tinted ? "  <- alike" : "");
                EXPECT_TRUE(d >= kApartInWorld || own >= kOwnShare)
                    << a.file << " and " << b.file << " look alike as laid: overall colours " << d
                    << " apart, and no more than " << own << " of either shows colours the other does not";
                EXPECT_FALSE(tinted) << a.file << " and " << b.file
                                     << " differ only in their light: one's ground is "
                                     << "the other's in another light (" << ground
                                     << " of it unexplained), they "
                                     << "lay the same places, and no more than " << own
                                     << " of either shows colours the other does not";
            }
    }
    EXPECT_GE(pairs, 100);
}

TEST_F(ArtTest, WaysRunOnWithoutASeam)
{
    // A way drawn on a fine grid of its own (the ants' trail, a filament of the cosmic web) is
    // one band: along every side two cells share, the alpha of the pieces laid on either side
    // (nothing, for an empty cell) is the same but for a little grain, so that no cell's square
    // shows, in the band or at its edge.
    int borders = 0;
    for (const LevelCast& l : ReadLevels())
        for (const TileLayerGrid& g : l.layers)
        {
            if (g.onTop || g.tileWidth <= 0 || l.layers.empty() || g.tileWidth >= l.layers[0].tileWidth)
                continue;
            auto piece = [&](int x, int y, const Picture** pic, Rect* r) -> const LaidTile*
            {
                const LaidTile& t = g.cells[static_cast<size_t>(y) * g.wide + x];
                if (t.name.empty())
                    return nullptr;
                const CellRef& c = tiles[t.name];
                *pic = pictures.get(c.file);
                *r = c.rect;
                return *pic ? &t : nullptr;
            };
            for (int y = 0; y < g.high; ++y)
                for (int x = 0; x < g.wide; ++x)
                    for (int side = 0; side < 2; ++side)  // east, south
                    {
                        const int nx = x + (side == 0), ny = y + (side == 1);
                        if (nx >= g.wide || ny >= g.high)
                            continue;  // it runs on off the field
                        const Picture *pa = nullptr, *pb = nullptr;
                        Rect ra, rb;
                        const LaidTile* a = piece(x, y, &pa, &ra);
                        const LaidTile* b = piece(nx, ny, &pb, &rb);
                        if (!a && !b)
                            continue;
                        ++borders;
                        const int n = side == 0 ? g.tileHeight : g.tileWidth;
                        double sum = 0, worst = 0;
                        for (int k = 0; k < n; ++k)
                        {
                            Rgb unused;
                            // the last pixels of this cell and the first of the next, across the side
                            const double ax = side == 0 ? g.tileWidth - 0.5 : k + 0.5,
                                         ay = side == 0 ? k + 0.5 : g.tileHeight - 0.5;
                            const double bx = side == 0 ? 0.5 : k + 0.5, by = side == 0 ? k + 0.5 : 0.5;
                            const double va = a ? LaidColour(*pa, ra, *a, ax, ay, &unused) : 0.0;
                            const double vb = b ? LaidColour(*pb, rb, *b, bx, by, &unused) : 0.0;
                            sum += std::fabs(va - vb);
                            worst = std::max(worst, std::fabs(va - vb));
                        }
                        EXPECT_LE(sum / n, 0.05)
                            << l.file << ": the way's cells " << x << "," << y << " and " << nx << "," << ny
                            << " meet along a seam (mean step " << sum / n << ")";
                        EXPECT_LE(worst, 0.12)
                            << l.file << ": the way's cells " << x << "," << y << " and " << nx << "," << ny
                            << " meet along a seam (step up to " << worst << ")";
                    }
        }
    EXPECT_GT(borders, 1000);
}

// Points along a path every `step` units or so, in the field's own coordinates (from its top-left
// corner), each with the unit normal there.
struct PathPoint
{
    double x, y, nx, ny;
};

std::vector<PathPoint> AlongPath(const std::vector<std::array<double, 8>>& path, double width, double height,
                                 double step)
{
    std::vector<PathPoint> out;
    for (const auto& p : path)
    {
        const double ax = p[0], ay = p[1], bx = p[4], by = p[5];
        const double cx = ax + p[2], cy = ay + p[3], dx = bx + p[6], dy = by + p[7];
        const int n = std::max(4, static_cast<int>(std::hypot(bx - ax, by - ay) / step));
        for (int k = 0; k < n; ++k)
        {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            const double x = ax * u * u * u + 3 * cx * u * u * t + 3 * dx * u * t * t + bx * t * t * t;
            const double y = ay * u * u * u + 3 * cy * u * u * t + 3 * dy * u * t * t + by * t * t * t;
            const double tx = 3 * u * u * (cx - ax) + 6 * u * t * (dx - cx) + 3 * t * t * (bx - dx);
            const double ty = 3 * u * u * (cy - ay) + 6 * u * t * (dy - cy) + 3 * t * t * (by - dy);
            const double len = std::hypot(tx, ty);
            if (len > 0)
                out.push_back({x + width / 2, y + height / 2, -ty / len, tx / len});
        }
    }
    return out;
}

TEST_F(ArtTest, WaysRunAsOneSmoothBandAlongTheirWalkers)
{
    // A way is one smooth band along the curve its walkers follow, not a run of the fine grid's
    // squares with a step at every cell: across the band, at nine in ten of the curve's points on
    // it, the band is as wide (where it is at least half its strength there) as at the others to
    // within a quarter of its width, and its middle lies on the curve to within a tenth of it.
    // Measured at points every 8 units along each walker's path that keeps to a way, away from the
    // field's edges and from the other ways (where two bands make one).
    const double kOut = 90, kStep = 8;
    int measured = 0;
    std::printf("Ways along their walkers' paths: the band's width at half strength (median, and the "
                "widths within which 90%% of the points lie) and how far its middle strays from the path:\n");
    for (const LevelCast& l : ReadLevels())
        for (const TileLayerGrid& g : l.layers)
        {
            if (g.onTop || g.tileWidth <= 0 || l.layers.empty() || g.tileWidth >= l.layers[0].tileWidth ||
                std::all_of(g.cells.begin(), g.cells.end(), [](const LaidTile& t) { return t.name.empty(); }))
                continue;
            auto alphaAt = [&](double x, double y)
            {
                const int col = static_cast<int>(std::floor(x / g.tileWidth)),
                          row = static_cast<int>(std::floor(y / g.tileHeight));
                if (x < 0 || y < 0 || col >= g.wide || row >= g.high)
                    return 0.0;
                const LaidTile& t = g.cells[static_cast<size_t>(row) * g.wide + col];
                auto it = t.name.empty() ? tiles.end() : tiles.find(t.name);
                const Picture* pic = it == tiles.end() ? nullptr : pictures.get(it->second.file);
                Rgb unused;
                return pic ? LaidColour(*pic, it->second.rect, t, x - col * g.tileWidth,
                                        y - row * g.tileHeight, &unused)
                           : 0.0;
            };
            // the paths, once each (walkers going both ways along one way follow it from either end)
            std::vector<std::vector<PathPoint>> all;
            for (const auto& path : l.paths)
            {
                std::vector<PathPoint> points = AlongPath(path, l.width, l.height, kStep);
                auto on = [&](const std::vector<PathPoint>& other)
                {
                    return std::all_of(points.begin(), points.end(),
                                       [&](const PathPoint& p)
                                       {
                                           return std::any_of(
                                               other.begin(), other.end(),
                                               [&](const PathPoint& q)
                                               { return std::hypot(q.x - p.x, q.y - p.y) < kStep; });
                                       });
                };
                if (std::none_of(all.begin(), all.end(), on))
                    all.push_back(std::move(points));
            }
            auto inside = [&](const PathPoint& p)
            { return p.x >= kOut && p.y >= kOut && p.x <= l.width - kOut && p.y <= l.height - kOut; };
            // the band's strength across it at p, every unit from -kOut to kOut along the normal, each
            // the mean over a few units round it (the grains in a trail are not its edge)
            auto across = [&](const PathPoint& p)
            {
                std::vector<double> a;
                for (double o = -kOut; o <= kOut; o += 1)
                {
                    double sum = 0;
                    for (int u = -3; u <= 3; ++u)
                        for (int v = -3; v <= 3; v += 3)
                            sum += alphaAt(p.x + (o + u) * p.nx + v * p.ny, p.y + (o + u) * p.ny - v * p.nx);
                    a.push_back(sum / 21);
                }
                return a;
            };
            // the paths that keep to this way: on its band at three in four of their points on the field
            std::vector<const std::vector<PathPoint>*> ways;
            for (const auto& points : all)
            {
                int in = 0, on = 0;
                for (const PathPoint& p : points)
                    if (inside(p))
                    {
                        ++in;
                        on += alphaAt(p.x, p.y) >= 0.05;
                    }
                if (in >= 20 && on >= in * 3 / 4)
                    ways.push_back(&points);
            }
            std::vector<double> widths, strays;
            for (const std::vector<PathPoint>* points : ways)
                for (const PathPoint& p : *points)
                {
                    // away from the field's edges and from the other ways (where they cross or run side
                    // by side two bands make one)
                    if (!inside(p) ||
                        std::any_of(ways.begin(), ways.end(),
                                    [&](const std::vector<PathPoint>* other)
                                    {
                                        return other != points &&
                                               std::any_of(
                                                   other->begin(), other->end(),
                                                   [&](const PathPoint& q)
                                                   { return std::hypot(q.x - p.x, q.y - p.y) < 2 * kOut; });
                                    }))
                        continue;
                    const std::vector<double> a = across(p);
                    const size_t mid = a.size() / 2;
                    const double top = *std::max_element(a.begin() + mid - 8, a.begin() + mid + 9);
                    // the run at half strength round the middle
                    size_t lo = mid, hi = mid;
                    while (lo > 0 && a[lo - 1] >= top / 2)
                        --lo;
                    while (hi + 1 < a.size() && a[hi + 1] >= top / 2)
                        ++hi;
                    if (top < 0.05 || lo == 0 || hi + 1 == a.size() || a[mid] < top / 2)
                        continue;
                    widths.push_back(static_cast<double>(hi - lo + 1));
                    strays.push_back(std::fabs((lo + hi) / 2.0 - mid));
                }
            if (widths.size() < 20)
                continue;
            auto at = [](std::vector<double> v, double q)
            {
                std::sort(v.begin(), v.end());
                return v[static_cast<size_t>(q * (v.size() - 1))];
            };
            const double median = at(widths, 0.5), low = at(widths, 0.05), high = at(widths, 0.95),
                         stray = at(strays, 0.95);
            ++measured;
            std::printf(
                "  %-12s %-10s width %5.1f (%5.1f .. %5.1f)  middle within %4.1f\n", l.file.c_str(),
                contenttest::BaseTile(
                    g.cells[std::distance(g.cells.begin(),
                                          std::find_if(g.cells.begin(), g.cells.end(),
                                                       [](const LaidTile& t) { return !t.name.empty(); }))]
                        .name)
                    .c_str(),
                median, low, high, stray);
            EXPECT_LE(high - low, 0.25 * median) << l.file << ": the way's band runs " << low << " to "
                                                 << high << " wide along its walkers' path";
            EXPECT_LE(stray, 0.1 * median)
                << l.file << ": the way's band strays " << stray << " from its walkers' path";
        }
    EXPECT_GE(measured, 4);
}

TEST_F(ArtTest, LevelsOfAWorldEachLookTheirOwn)
{
    // Two levels of one world are told apart at a glance: they lie on different grounds, or the
    // grounds in their lights (the time of day, the weather) differ by a colour difference plain at
    // a glance, or they lay different landmarks (a ring road and a park, the furrows and the pond; a
    // planet's blue glow and a star's golden one).
    const double kApartInWorld = 10.0;
    struct Look
    {
        std::string file, ground;
        Lab lab;
        std::set<std::string> landmarks;
    };
    std::map<std::string, std::vector<Look>> worlds;
    const std::map<std::string, contenttest::PlanRow> plan = contenttest::ReadPlan();
    for (const LevelCast& l : Levels())
    {
        auto row = plan.find(l.file);
        if (row == plan.end() || row->second.world == "endurance")
            continue;
        ASSERT_FALSE(l.ground.empty()) << l.file;
        const CellRef& c = tiles[l.ground];
        const Picture* pic = pictures.get(c.file);
        ASSERT_NE(pic, nullptr) << c.file;
        Look look{l.file, l.ground, ReadGround(*pic, c.rect, l.groundColour).meanLab, {}};
        // a landmark by its picture and the colour it is laid in, the light apart (a planet's blue
        // glow is not a sun's golden one)
        for (size_t i = 1; i < l.layers.size(); ++i)
            for (const LaidTile& m : l.layers[i].cells)
                if (!l.layers[i].onTop && !m.name.empty() && m.base != l.ground &&
                    m.base.compare(0, 6, "detail") != 0 && m.base.compare(0, 6, "ground") != 0)
                {
                    char colour[48];
                    std::snprintf(colour, sizeof colour, " in %.1f,%.1f,%.1f", m.light.r / l.groundColour.r,
                                  m.light.g / l.groundColour.g, m.light.b / l.groundColour.b);
                    look.landmarks.insert(m.base + (std::string(colour) == " in 1.0,1.0,1.0" ? "" : colour));
                }
        worlds[row->second.world].push_back(look);
    }
    int pairs = 0;
    for (const auto& w : worlds)
    {
        std::printf("  %s\n", w.first.c_str());
        for (const Look& a : w.second)
        {
            std::string marks;
            for (const std::string& m : a.landmarks)
                marks += " " + m;
            std::printf("    %-12s %-20s L* a* b* %5.1f %6.1f %6.1f  landmarks:%s\n", a.file.c_str(),
                        a.ground.c_str(), a.lab.L, a.lab.a, a.lab.b, marks.empty() ? " none" : marks.c_str());
        }
        for (size_t i = 0; i < w.second.size(); ++i)
            for (size_t j = i + 1; j < w.second.size(); ++j)
            {
                const Look &a = w.second[i], &b = w.second[j];
                ++pairs;
                const double d = DeltaE(a.lab, b.lab);
                EXPECT_TRUE(a.ground != b.ground || d >= kApartInWorld || a.landmarks != b.landmarks)
                    << a.file << " and " << b.file << " look alike: the same ground in lights " << d
                    << " apart, the same landmarks";
            }
    }
    EXPECT_GE(pairs, 100);
}

// The colour a thing's body is painted in: of its opaque pixels in a colour (not the grey of its
// ink, glass, tyres or blades), the ones in the commonest colour (in cells of a sixteenth of each
// channel), their mean. False for a thing painted in greys alone.
bool PaintedBody(const Picture& pic, const Rect& cell, const Rgb& tint, Rgb* body)
{
    std::map<std::tuple<int, int, int>, std::pair<Rgb, int>> painted;
    for (int y = cell.y1; y < cell.y2; ++y)
        for (int x = cell.x1; x < cell.x2; ++x)
        {
            const uint8_t* p = pic.at(x, y);
            const Rgb c{p[0] / 255.0 * tint.r, p[1] / 255.0 * tint.g, p[2] / 255.0 * tint.b};
            const Lab lab = ToLab(c);
            if (p[3] < 250 || std::hypot(lab.a, lab.b) < 15)
                continue;
            auto& bin = painted[std::make_tuple(p[0] / 16, p[1] / 16, p[2] / 16)];
            bin.first = {bin.first.r + c.r, bin.first.g + c.g, bin.first.b + c.b};
            ++bin.second;
        }
    if (painted.empty())
        return false;
    const auto most =
        std::max_element(painted.begin(), painted.end(),
                         [](const auto& a, const auto& b) { return a.second.second < b.second.second; });
    *body = {most->second.first.r / most->second.second, most->second.first.g / most->second.second,
             most->second.first.b / most->second.second};
    return true;
}

TEST_F(ArtTest, EverythingInAWorldStandsOutFromItsGround)
{
    // Every kind that any of a world's levels brings on stands out from each of the world's
    // grounds: where a world has several looks (space), from every one of them, whichever
    // levels lie on it now. And the light a level lays its ground in keeps the colour of each kind
    // of food apart from it (kKeptInLight).
    const std::vector<LevelCast> levels = Levels();
    const std::vector<std::string> sheets = TileSheets();
    std::map<std::string, std::set<std::string>> worldKinds;  // world sheet -> kinds in its levels
    for (const LevelCast& l : levels)
    {
        ASSERT_FALSE(l.ground.empty()) << l.file << " has no ground layer";
        worldKinds[WorldOf(tiles[l.ground].file, sheets)].insert(l.kinds.begin(), l.kinds.end());
    }
    // Each ground as a level lays it, in the level's light (the time of day, the weather, the air
    // over the field, drawn into its tiles), with the kinds to be seen on it: on a world's ground,
    // all the world's kinds; on an opaque landmark a level lays under them (a street, a park's
    // lawn), that level's.
    struct Laid
    {
        std::string tile;
        Rgb light;
        bool operator<(const Laid& o) const
        {
            return std::tie(tile, light.r, light.g, light.b) <
                   std::tie(o.tile, o.light.r, o.light.g, o.light.b);
        }
    };
    std::map<Laid, std::set<std::string>> worlds;
    for (const LevelCast& l : levels)
    {
        const std::set<std::string>& all = worldKinds[WorldOf(tiles[l.ground].file, sheets)];
        const TileLayerGrid& g0 = l.layers.at(0);
        for (size_t cell = 0; cell < g0.cells.size(); ++cell)
            if (g0.cells[cell].base == l.ground)
                worlds[{g0.cells[cell].name, g0.cells[cell].colour}].insert(all.begin(), all.end());
        for (size_t i = 1; i < l.layers.size(); ++i)
            for (size_t cell = 0; cell < l.layers[i].cells.size(); ++cell)
            {
                const LaidTile& t = l.layers[i].cells[cell];
                if (l.layers[i].onTop || l.layers[i].tileWidth != g0.tileWidth || t.name.empty() ||
                    !tiles.count(t.name) || t.base == l.ground)
                    continue;
                const CellRef& c = tiles[t.name];
                const arttest::Picture* pic = pictures.get(c.file);
                Rgb unused;
                if (pic && BlockMean(*pic, c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, &unused) >= 0.95)
                    worlds[{t.name, t.colour}].insert(l.kinds.begin(), l.kinds.end());
            }
    }
    std::printf(
        "Legibility on each ground: share of the silhouette standing out (dE >= %.0f from 90%% of the "
        "ground), mean colour difference dE, luminance contrast ratio. Needed: share >= %.2f.\n",
        kStandOut, kMinShare);
    int measured = 0;
    for (const auto& w : worlds)
    {
        ASSERT_TRUE(tiles.count(w.first.tile)) << w.first.tile;
        const CellRef& gc = tiles[w.first.tile];
        const arttest::Picture* gp = pictures.get(gc.file);
        ASSERT_NE(gp, nullptr) << gc.file;
        const Ground ground = ReadGround(*gp, gc.rect, w.first.light);
        // the same ground in daylight: the tile it is drawn from, in no light, under no air
        const CellRef& pc = tiles[contenttest::BaseTile(w.first.tile)];
        const arttest::Picture* pp = pictures.get(pc.file);
        const Ground plain = pp ? ReadGround(*pp, pc.rect) : ground;
        const std::string where =
            w.first.tile + (w.first.light.r == 1 && w.first.light.g == 1 && w.first.light.b == 1
                                ? std::string()
                                : " in light " + std::to_string(w.first.light.r).substr(0, 4) + "," +
                                      std::to_string(w.first.light.g).substr(0, 4) + "," +
                                      std::to_string(w.first.light.b).substr(0, 4));
        std::printf("  %s\n", where.c_str());
        for (const std::string& kind : w.second)
        {
            ASSERT_TRUE(kinds.count(kind)) << where << ": unknown kind " << kind;
            const KindPicture& k = kinds[kind];
            ASSERT_FALSE(k.cell.file.empty()) << kind << " has no picture";
            const arttest::Picture* kp = pictures.get(k.cell.file);
            ASSERT_NE(kp, nullptr) << k.cell.file;
            const Legibility l = Measure(*kp, k.cell.rect, k.tint, k.alpha, ground);
            ++measured;
            Rgb body;
            const bool coloured = !k.threat && PaintedBody(*kp, k.cell.rect, k.tint, &body);
            const double bodyDelta = coloured ? DeltaE(ToLab(body), ground.meanLab) : 0,
                         daylight = coloured ? DeltaE(ToLab(body), plain.meanLab) : 0;
            const bool drowned = coloured && bodyDelta < kStandOut && bodyDelta < kKeptInLight * daylight;
            std::printf("    %-14s share %4.2f  dE %5.1f  ratio %4.2f", kind.c_str(), l.share, l.meanDelta,
                        l.ratio);
            if (coloured)
                std::printf("  body dE %5.1f (%5.1f in daylight) ratio %4.2f", bodyDelta, daylight,
                            ContrastRatio(body, ground.mean));
            std::printf("%s%s\n", l.share < kMinShare ? "  <- hard to see" : "",
                        drowned ? "  <- in the light's colour" : "");
            EXPECT_GE(l.share, kMinShare) << kind << " on " << where << " (mean dE " << l.meanDelta
                                          << ", contrast ratio " << l.ratio << ")";
            EXPECT_FALSE(drowned) << kind << " on " << where
                                  << ": the light takes the colour its body is painted in "
                                  << "to within " << bodyDelta << " of the ground's (" << daylight
                                  << " in daylight), contrast ratio " << ContrastRatio(body, ground.mean);
        }
    }
    EXPECT_GT(measured, 60);
}

// The mean colour of a sprite's silhouette (its blocks at least half opaque, as above).
Rgb SilhouetteColour(const arttest::Picture& pic, const Rect& cell, const Rgb& tint)
{
    const int step = 4;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = cell.y1; y + step <= cell.y2; y += step)
        for (int x = cell.x1; x + step <= cell.x2; x += step)
        {
            Rgb c;
            if (BlockMean(pic, x, y, x + step, y + step, &c) < 0.5)
                continue;
            r += c.r * tint.r;
            g += c.g * tint.g;
            b += c.b * tint.b;
            ++n;
        }
    return n ? Rgb{r / n, g / n, b / n} : Rgb{};
}

TEST_F(ArtTest, ThreatsLookUnlikeTheFoodBesideThem)
{
    // In every world, each thing that eats or hurts the goo differs at a glance from each thing
    // the goo eats there, so that a player never steers into a predator taken for a meal.
    std::map<std::string, std::set<std::string>> worlds;
    for (const LevelCast& l : Levels())
        worlds[l.ground].insert(l.kinds.begin(), l.kinds.end());
    int pairs = 0;
    for (const auto& w : worlds)
        for (const std::string& threat : w.second)
        {
            if (!kinds.count(threat) || !kinds[threat].threat)
                continue;
            const KindPicture& t = kinds[threat];
            const arttest::Picture* tp = pictures.get(t.cell.file);
            ASSERT_NE(tp, nullptr) << t.cell.file;
            const Lab tl = ToLab(SilhouetteColour(*tp, t.cell.rect, t.tint));
            for (const std::string& food : w.second)
            {
                if (food == "greygoo" || !kinds.count(food) || kinds[food].threat)
                    continue;
                const KindPicture& f = kinds[food];
                const arttest::Picture* fp = pictures.get(f.cell.file);
                ASSERT_NE(fp, nullptr) << f.cell.file;
                const double d = DeltaE(tl, ToLab(SilhouetteColour(*fp, f.cell.rect, f.tint)));
                ++pairs;
                EXPECT_GE(d, kStandOut) << "on " << w.first << " the " << threat << " looks like the " << food
                                        << " (dE " << d << ")";
            }
        }
    EXPECT_GT(pairs, 20);
}

// ----- look-alikes ----------------------------------------------------------------------------

// A sprite's outline as it shows small: its solid blocks (4 x 4 pixels at least three quarters
// opaque, so a threat's faint warning halo is no part of it) sampled on a grid laid over the
// outline's own bounding box, so that two outlines compare whatever their size on screen.
const int kOutlineGrid = 16;

std::vector<bool> OutlineOf(const Picture& pic, const Rect& cell)
{
    const int step = 4, bw = (cell.x2 - cell.x1) / step, bh = (cell.y2 - cell.y1) / step;
    std::vector<bool> solid(static_cast<size_t>(bw * bh), false);
    int x1 = bw, y1 = bh, x2 = -1, y2 = -1;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
        {
            Rgb unused;
            const int px = cell.x1 + bx * step, py = cell.y1 + by * step;
            if (BlockMean(pic, px, py, px + step, py + step, &unused) < 0.75)
                continue;
            solid[static_cast<size_t>(by * bw + bx)] = true;
            x1 = std::min(x1, bx);
            y1 = std::min(y1, by);
            x2 = std::max(x2, bx);
            y2 = std::max(y2, by);
        }
    std::vector<bool> out(kOutlineGrid * kOutlineGrid, false);
    if (x2 < 0)
        return out;
    for (int gy = 0; gy < kOutlineGrid; ++gy)
        for (int gx = 0; gx < kOutlineGrid; ++gx)
        {
            const int bx = x1 + static_cast<int>((gx + 0.5) * (x2 - x1 + 1) / kOutlineGrid);
            const int by = y1 + static_cast<int>((gy + 0.5) * (y2 - y1 + 1) / kOutlineGrid);
            out[static_cast<size_t>(gy * kOutlineGrid + gx)] = solid[static_cast<size_t>(by * bw + bx)];
        }
    return out;
}

// How much two outlines cover the same places: shared cells over the cells of either (0 nothing
// in common, 1 the same outline).
double Overlap(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<double>(both) / either : 0.0;
}

// Outlines that share less than this are different shapes at a glance (a bird spreading
// fingered wings over a fanned tail, an aeroplane's straight wings on a long fuselage); more
// than kKinOutline, the same body drawn in another colour (a pigeon and a dove).
const double kUnlikeOutline = 0.6;
const double kKinOutline = 0.75;
// A fish's outline over the oval of its bounding box: at most this overlap (a body with fins
// spread and a forked tail), where an oval body with a tail stuck on overlaps about 0.8.
const double kFishInOval = 0.7;
// Kin tell themselves apart by colour alone: four times the smallest difference an eye notices.
const double kKinColour = 10.0;

TEST_F(ArtTest, LookAlikesAreToldApartAtAGlance)
{
    // The other looks of the kinds that fill a screen are cells of their world's sheet after its
    // kinds and second frames; they are found here by cell until they are kinds of their own.
    const std::map<std::string, std::pair<std::string, int>> looks = {
        {"orangemite", {"entitiesbugs", 7}},   {"blackmite", {"entitiesbugs", 8}},
        {"blackant", {"entitiesbugs", 9}},     {"woodpigeon", {"entitiescity", 7}},
        {"dove", {"entitiescity", 8}},         {"bluecar", {"entitiescity", 9}},
        {"greencar", {"entitiescity", 10}},    {"blueballoon", {"entitiessky", 6}},
        {"yellowballoon", {"entitiessky", 7}}, {"greenballoon", {"entitiessky", 8}},
        {"gull", {"entitiessky", 9}},          {"swallow", {"entitiessky", 10}}};
    auto find = [&](const std::string& name)
    {
        if (kinds.count(name))
            return kinds[name].cell;
        auto it = looks.find(name);
        return it == looks.end() ? CellRef() : Cell(maps, it->second.first, it->second.second);
    };
    enum Relation
    {
        Unlike,    // different colours and different outlines: food beside a threat shaped alike
        Distinct,  // different colours, whatever their outlines: a world's several birds
        Kin,       // one outline, told apart by colour: one kind's other looks
    };
    const struct
    {
        const char *a, *b;
        Relation relation;
    } cases[] = {
        // the sky's birds, food, fly beside the aeroplane, which eats the goo
        {"bird", "plane", Unlike},
        {"gull", "plane", Unlike},
        {"swallow", "plane", Unlike},
        // and are three birds, not one in three colours
        {"bird", "gull", Distinct},
        {"bird", "swallow", Distinct},
        {"gull", "swallow", Distinct},
        // the other looks of the kinds that fill a screen: kin of the kind, each its own
        {"pigeon", "woodpigeon", Kin},
        {"pigeon", "dove", Kin},
        {"woodpigeon", "dove", Kin},
        {"car", "bluecar", Kin},
        {"car", "greencar", Kin},
        {"bluecar", "greencar", Kin},
        {"balloon", "blueballoon", Kin},
        {"blueballoon", "yellowballoon", Kin},
        {"yellowballoon", "greenballoon", Kin},
        {"mite", "orangemite", Kin},
        {"mite", "blackmite", Kin},
        {"orangemite", "blackmite", Kin},
        {"ant", "blackant", Kin},
    };
    for (const auto& c : cases)
    {
        const CellRef a = find(c.a), b = find(c.b);
        ASSERT_FALSE(a.file.empty()) << c.a;
        ASSERT_FALSE(b.file.empty()) << c.b;
        const Picture* pa = pictures.get(a.file);
        const Picture* pb = pictures.get(b.file);
        ASSERT_NE(pa, nullptr) << a.file;
        ASSERT_NE(pb, nullptr) << b.file;
        const double colour = DeltaE(ToLab(SilhouetteColour(*pa, a.rect, {1, 1, 1})),
                                     ToLab(SilhouetteColour(*pb, b.rect, {1, 1, 1})));
        const double overlap = Overlap(OutlineOf(*pa, a.rect), OutlineOf(*pb, b.rect));
        std::printf("  %-14s %-14s colour dE %5.1f  outlines overlap %4.2f\n", c.a, c.b, colour, overlap);
        switch (c.relation)
        {
        case Unlike:
            EXPECT_GE(colour, kStandOut) << "the " << c.a << " has the colour of the " << c.b;
            EXPECT_LE(overlap, kUnlikeOutline) << "the " << c.a << " has the shape of the " << c.b;
            break;
        case Distinct:
            EXPECT_GE(colour, kStandOut) << "the " << c.a << " has the colour of the " << c.b;
            break;
        case Kin:
            EXPECT_GE(colour, kKinColour) << "the " << c.a << " and the " << c.b << " look the same";
            EXPECT_GE(overlap, kKinOutline) << "the " << c.a << " is not shaped as its kin the " << c.b;
            break;
        }
    }
}

TEST_F(ArtTest, FishShowTheirFinsAndTailsAtPlaySize)
{
    // A fish reads as a fish, not a balloon, by the fins and the forked tail that break its
    // outline: seen small, its outline covers the oval laid over its own bounding box no
    // more than kFishInOval (an oval body with a tail stuck on covers it far more).
    std::vector<bool> oval(kOutlineGrid * kOutlineGrid);
    for (int gy = 0; gy < kOutlineGrid; ++gy)
        for (int gx = 0; gx < kOutlineGrid; ++gx)
        {
            const double u = (gx + 0.5) / kOutlineGrid * 2 - 1, v = (gy + 0.5) / kOutlineGrid * 2 - 1;
            oval[static_cast<size_t>(gy * kOutlineGrid + gx)] = u * u + v * v <= 1.0;
        }
    for (const char* fish : {"minnow", "pike", "shrimp"})
    {
        ASSERT_TRUE(kinds.count(fish)) << fish;
        const CellRef& cell = kinds[fish].cell;
        const Picture* pic = pictures.get(cell.file);
        ASSERT_NE(pic, nullptr) << cell.file;
        const double overlap = Overlap(OutlineOf(*pic, cell.rect), oval);
        std::printf("  %-8s outline overlaps an oval %4.2f\n", fish, overlap);
        EXPECT_LE(overlap, kFishInOval) << "the " << fish << " is shaped as an oval, a balloon with a tail";
    }
}

// ----- the sky's clouds -----------------------------------------------------------------------------

// The mean colour of each 32 px square of a tile, as CIE L*a*b*.
std::vector<Lab> PatchColours(const Picture& pic, const Rect& r)
{
    std::vector<Lab> out;
    const int step = 32;
    for (int y = r.y1; y + step <= r.y2; y += step)
        for (int x = r.x1; x + step <= r.x2; x += step)
        {
            Rgb c;
            BlockMean(pic, x, y, x + step, y + step, &c);
            out.push_back(ToLab(c));
        }
    return out;
}

// A ground laid tile by tile shows its repeat when something in it is large and distinct enough
// to be seen again one tile on: a patch of 32 px whose colour differs from the tile's own by
// more than this (about two just-noticeable differences) is such a thing.
const double kPatchInAClearSky = 5.0;
// See-through: the most opaque pixel of a tile of haze or mist.
const double kHazeOpacity = 0.5;

TEST_F(ArtTest, TheSkysCloudsToEatStandApartFromItsPaintedOnes)
{
    // In the sky a player tells a cloud to eat from the painted ones at a glance. The cloud to
    // eat is a thing like any other: a solid body in a darker outline. Everything the sky's
    // levels paint is background: the ground a clear sky without a patch that would show its
    // repeat, the tiles laid over it and over the things see-through haze and mist.
    const std::vector<LevelCast> levels = Levels();
    std::set<std::string> grounds, painted;
    for (const LevelCast& l : levels)
        if (l.file.compare(0, 3, "sky") == 0)
        {
            grounds.insert(l.ground);
            for (const auto* layer : {&l.below, &l.above})
                for (const auto& t : *layer)
                    if (t.first != l.ground)
                        painted.insert(t.first);
        }
    ASSERT_FALSE(grounds.empty()) << "no level of the sky";
    for (const std::string& g : grounds)
    {
        const CellRef& cell = tiles[g];
        const Picture* pic = pictures.get(cell.file);
        ASSERT_NE(pic, nullptr) << cell.file;
        Rgb mean;
        BlockMean(*pic, cell.rect.x1, cell.rect.y1, cell.rect.x2, cell.rect.y2, &mean);
        double most = 0;
        for (const Lab& patch : PatchColours(*pic, cell.rect))
            most = std::max(most, DeltaE(patch, ToLab(mean)));
        std::printf("  %-12s patches differ from the ground by up to dE %4.1f\n", g.c_str(), most);
        EXPECT_LE(most, kPatchInAClearSky) << "the sky's ground " << g << " shows its repeat";
    }
    for (const std::string& t : painted)
    {
        const CellRef& cell = tiles[t];
        const Picture* pic = pictures.get(cell.file);
        ASSERT_NE(pic, nullptr) << cell.file;
        int opaque = 0;
        for (int y = cell.rect.y1; y < cell.rect.y2; ++y)
            for (int x = cell.rect.x1; x < cell.rect.x2; ++x)
                opaque = std::max(opaque, static_cast<int>(pic->at(x, y)[3]));
        std::printf("  %-12s at most %3.0f%% opaque\n", t.c_str(), opaque / 2.55);
        EXPECT_LE(opaque / 255.0, kHazeOpacity)
            << "the sky's painted " << t << " has a body, as a cloud to eat has";
    }
    // the cloud to eat: solid, its edge darker than its body
    ASSERT_TRUE(kinds.count("cloud"));
    const CellRef& cloud = kinds["cloud"].cell;
    const Picture* pic = pictures.get(cloud.file);
    ASSERT_NE(pic, nullptr) << cloud.file;
    auto solid = [&](int x, int y)
    {
        return x >= cloud.rect.x1 && y >= cloud.rect.y1 && x < cloud.rect.x2 && y < cloud.rect.y2 &&
               pic->at(x, y)[3] >= 191;
    };
    auto lightness = [&](int x, int y)
    {
        const uint8_t* p = pic->at(x, y);
        return ToLab({p[0] / 255.0, p[1] / 255.0, p[2] / 255.0}).L;
    };
    double edge = 0, body = 0;
    int edges = 0, bodies = 0;
    for (int y = cloud.rect.y1; y < cloud.rect.y2; ++y)
        for (int x = cloud.rect.x1; x < cloud.rect.x2; ++x)
        {
            if (!solid(x, y))
                continue;
            bool rim = false, deep = true;
            for (int d = -4; d <= 4; ++d)
            {
                const bool out = !solid(x + d, y) || !solid(x, y + d);
                rim = rim || (out && std::abs(d) == 1);
                deep = deep && !out;
            }
            if (rim)
                edge += lightness(x, y), ++edges;
            else if (deep)
                body += lightness(x, y), ++bodies;
        }
    ASSERT_GT(edges, 0);
    ASSERT_GT(bodies, 200) << "the cloud to eat has no solid body";
    std::printf("  cloud to eat: edge L* %4.1f, body L* %4.1f\n", edge / edges, body / bodies);
    EXPECT_LE(edge / edges, body / bodies - 20) << "the cloud to eat has no outline";
}

// ----- warnings painted into pictures -------------------------------------------------------------

// Of a picture's see-through fringe (pixels between 5 % and 75 % opaque more than two pixels
// from its solid shape: glows, haze, a halo; not the soft ink edge that every thing has), the
// share that is a warning red. A halo painted round a thing is such a fringe, red all round; a
// glow of the thing's own colour is not, nor is the edge of a thing that is red itself.
double RedFringe(const Picture& pic, const Rect& cell)
{
    auto solid = [&](int x, int y)
    { return x >= cell.x1 && y >= cell.y1 && x < cell.x2 && y < cell.y2 && pic.at(x, y)[3] >= 191; };
    int fringe = 0, red = 0;
    for (int y = cell.y1; y < cell.y2; ++y)
        for (int x = cell.x1; x < cell.x2; ++x)
        {
            const uint8_t* p = pic.at(x, y);
            if (p[3] <= 13 || p[3] >= 191)
                continue;
            bool nearShape = false;
            for (int dy = -2; dy <= 2 && !nearShape; ++dy)
                for (int dx = -2; dx <= 2 && !nearShape; ++dx)
                    nearShape = dx * dx + dy * dy <= 5 && solid(x + dx, y + dy);
            if (nearShape)
                continue;
            ++fringe;
            red += p[0] > 115 && p[1] * 2 < p[0] && p[2] * 2 < p[0];
        }
    return fringe ? static_cast<double>(red) / fringe : 0.0;
}

// A red fringe over this share of a picture's fringe is a warning ring round it.
const double kWarningRing = 0.2;

TEST_F(ArtTest, NoPictureOfAThingTheGooCanEatWearsAWarningRing)
{
    // A kind is drawn from one picture whatever the sizes: in play, in the gallery and in the
    // eaten display. A warning painted into it would say "danger" of a thing the goo may eat
    // (every hunter is food to a goo bigger than it), so no picture of an edible kind, nor of
    // its animations, carries one. Edible as the game reads it: every kind but those the goo
    // meets with something other than eating when they are the smaller ("all", "smaller" and
    // "smallerequal" reactions of the goo's definition whose effect is not "eat").
    Doc e = LoadXml(contenttest::SourceAssets() + "graphics/entitydefs.xml");
    ASSERT_NE(e.root, nullptr);
    std::set<std::string> inedible;
    std::map<std::string, std::vector<CellRef>> drawn;  // kind -> its picture and its animations'
    for (TXmlNode* d : Children(e.root, "entitydef"))
    {
        const std::string name = Attr(d, "name");
        if (name == "greygoo")
            for (TXmlNode* r : Children(d, "reaction"))
            {
                const std::string condition = Attr(r, "condition").empty() ? "all" : Attr(r, "condition");
                if (Attr(r, "entitydef") != "default" && Attr(r, "effect") != "eat" &&
                    (condition == "all" || condition == "smaller" || condition == "smallerequal"))
                    inedible.insert(Attr(r, "entitydef"));
            }
        std::vector<CellRef>& cells = drawn[name];
        if (!Attr(d, "imagemap").empty())
            cells.push_back(Cell(maps, Attr(d, "imagemap"), IntAttr(d, "imagemapcell", 0)));
        for (const char* animation :
             {"animationdef", "moveslowanimation", "movefastanimation", "attackanimation"})
        {
            auto it = frames.find(Attr(d, animation));
            if (it != frames.end())
                cells.push_back(Cell(maps, it->second.first, it->second.second));
        }
    }
    int checked = 0;
    for (const auto& kind : drawn)
    {
        if (inedible.count(kind.first))
            continue;
        for (const CellRef& cell : kind.second)
        {
            ASSERT_FALSE(cell.file.empty()) << kind.first;
            const Picture* pic = pictures.get(cell.file);
            ASSERT_NE(pic, nullptr) << cell.file;
            const double red = RedFringe(*pic, cell.rect);
            ++checked;
            if (red > 0.02)
                std::printf("  %-14s red fringe %4.2f\n", kind.first.c_str(), red);
            EXPECT_LT(red, kWarningRing)
                << "the " << kind.first << " can be eaten, yet its picture in " << cell.file
                << " wears a red warning ring (" << red << " of its fringe)";
        }
    }
    EXPECT_GT(checked, 60);
    EXPECT_FALSE(inedible.empty()) << "the goo's definition names no kind it cannot eat";
}

TEST_F(ArtTest, TheForkShowsItsTinesAtPlaySize)
{
    // A fork reads as a fork, not a bar, by its tines: seen at half the sheet's size (about as
    // large as it grows in play), a line across its front crosses four solid tines with clear
    // gaps between them. Solid here is three quarters opaque, so its warning halo is not counted.
    ASSERT_TRUE(kinds.count("fork"));
    const CellRef& f = kinds["fork"].cell;
    const Picture* pic = pictures.get(f.file);
    ASSERT_NE(pic, nullptr) << f.file;
    const int step = 2, bw = (f.rect.x2 - f.rect.x1) / step, bh = (f.rect.y2 - f.rect.y1) / step;
    auto solid = [&](int bx, int by)
    {
        Rgb unused;
        const int x = f.rect.x1 + bx * step, y = f.rect.y1 + by * step;
        return BlockMean(*pic, x, y, x + step, y + step, &unused) >= 0.75;
    };
    int front = -1;  // the foremost column (the fork points to +x) holding anything solid
    for (int bx = 0; bx < bw; ++bx)
        for (int by = 0; by < bh; ++by)
            if (solid(bx, by))
                front = bx;
    ASSERT_GE(front, 0) << "the fork's picture is empty";
    // the most tines any column crosses, over the front sixth of the picture's width
    int most = 0;
    for (int bx = std::max(0, front - bw / 6); bx <= front; ++bx)
    {
        int runs = 0;
        for (int by = 0; by < bh; ++by)
            runs += solid(bx, by) && (by == 0 || !solid(bx, by - 1));
        most = std::max(most, runs);
    }
    EXPECT_EQ(most, 4) << "a line across the fork's front crosses " << most << " solid parts, not four tines";
}

// ----- tips ------------------------------------------------------------------------------------

// The words of a text, lower case, letters only.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    std::string w;
    for (char c : text + " ")
        if (std::isalpha(static_cast<unsigned char>(c)))
            w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!w.empty())
        {
            out.push_back(w);
            w.clear();
        }
    return out;
}

// The everyday words a tip may call a kind by, besides the name the gallery gives it.
const std::map<std::string, std::string> kTipWords = {
    {"rock", "asteroid"},        {"cup", "teacup"},       {"spark", "energy1"}, {"bolt", "energy2"},
    {"plane", "plane"},          {"police", "policecar"}, {"puppy", "dog"},     {"virus", "virion"},
    {"white cell", "whitecell"}, {"red cell", "redcell"}, {"goo", "greygoo"},   {"fry", "minnow"}};

// Which kind each way of writing a kind's name (singular or plural, one to three words) stands
// for: the names in the string table and the everyday words above.
std::map<std::string, std::string> KindPhrases(const std::map<std::string, KindPicture>& kinds,
                                               const std::function<std::string(const std::string&)>& say)
{
    std::map<std::string, std::string> phrases;
    auto add = [&](const std::string& name, const std::string& kind)
    {
        std::vector<std::string> w = Words(name);
        if (w.empty())
            return;
        std::string head;
        for (size_t i = 0; i + 1 < w.size(); ++i)
            head += w[i] + " ";
        const std::string last = w.back();
        std::vector<std::string> forms = {last, last + "s", last + "es"};
        if (last.back() == 'y')
            forms.push_back(last.substr(0, last.size() - 1) + "ies");
        if (last.size() > 2 && last.compare(last.size() - 2, 2, "um") == 0)
            forms.push_back(last.substr(0, last.size() - 2) + "a");  // bacterium, bacteria
        if (last.back() == 'a')
            forms.push_back(last + "e");  // nebula, nebulae
        if (last == "mouse")
            forms.push_back("mice");
        for (const std::string& f : forms)
            phrases.emplace(head + f, kind);
    };
    for (const auto& k : kinds)
        add(say(k.first), k.first);
    for (const auto& w : kTipWords)
        add(w.first, w.second);
    return phrases;
}

// The kinds a text names: the longest phrase that names a kind wins at each word ("black ants"
// is the black ant, "clay crumbs" clay, not a crumb of the table).
std::set<std::string> NamedKinds(const std::string& text, const std::map<std::string, std::string>& phrases)
{
    const std::vector<std::string> w = Words(text);
    std::set<std::string> out;
    for (size_t i = 0; i < w.size();)
    {
        size_t used = 1;
        for (size_t n = 3; n >= 1; --n)
        {
            if (i + n > w.size())
                continue;
            std::string p = w[i];
            for (size_t k = 1; k < n; ++k)
                p += " " + w[i + k];
            auto it = phrases.find(p);
            if (it != phrases.end())
            {
                out.insert(it->second);
                used = n;
                break;
            }
        }
        i += used;
    }
    return out;
}

struct LevelTip
{
    std::string file, title, text, image;
    std::set<std::string> levelKinds;  // by family, with the goo
    std::set<std::string> specials;    // the kinds to find, in a level won by finding them
    std::set<std::string> drawn;       // the tiles its layers lay
};

class TipTest : public ArtTest
{
protected:
    void SetUp() override
    {
        ArtTest::SetUp();
        std::string text;
        ASSERT_TRUE(contenttest::ReadFile(contenttest::SourceAssets() + "strings.xml", &text));
        ASSERT_TRUE(strings.MergeStringTableText(text.data(), text.size()));
        families = contenttest::ReadFamilies();
        phrases = KindPhrases(kinds, [&](const std::string& k) { return Say(k); });
        for (const LevelCast& l : ReadLevels())
        {
            Doc d = LoadXml(contenttest::SourceAssets() + "levels/" + l.file);
            for (TXmlNode* tip : Children(d.root, "tip"))
            {
                LevelTip t{
                    l.file, Say(Attr(tip, "title")), Say(Attr(tip, "text")), Attr(tip, "image"), {}, {}, {}};
                for (const std::string& k : l.kinds)
                    t.levelKinds.insert(Family(k));
                t.specials = l.specials;
                for (const TileLayerGrid& g : l.layers)
                    for (const LaidTile& c : g.cells)
                        if (!c.name.empty())
                            t.drawn.insert(c.name);
                tips.push_back(t);
            }
        }
    }

    std::string Say(const std::string& key) { return S(strings.GetString(str(key.c_str()))); }
    std::string Family(const std::string& kind) const { return contenttest::FamilyOf(families, kind); }

    // The kind whose picture a tip shows, or empty.
    std::string Shown(const LevelTip& t)
    {
        const CellRef shown = Cell(maps, t.image, 0);
        if (shown.file.empty())
            return "";
        if (shown == Cell(maps, "goo", 0))
            return "greygoo";
        for (const auto& k : kinds)
            if (k.second.cell == shown)
                return k.first;
        return "";
    }

    TStringTable strings;
    std::map<std::string, std::string> families, phrases;
    std::vector<LevelTip> tips;
};

TEST_F(TipTest, TipsNameAndShowOnlyWhatTheirLevelHas)
{
    // A tip tells the truth: every thing its title or text names is in its level (a kind by its
    // family: "ants" are there when black ants are), and so is the thing its picture shows. The
    // picture shows the thing the title names (the one it is about: "Helicopters" a helicopter),
    // or, where the title names none ("The crossing"), a thing the text names; a level won by
    // finding things shows the thing to find.
    ASSERT_GE(tips.size(), 40u);
    for (const LevelTip& t : tips)
    {
        const std::set<std::string> inTitle = NamedKinds(t.title, phrases);
        const std::set<std::string> named = NamedKinds(t.title + " " + t.text, phrases);
        for (const std::string& k : named)
            EXPECT_TRUE(t.levelKinds.count(Family(k)) || k == "greygoo")
                << t.file << ": the tip \"" << t.title << ": " << t.text << "\" names " << k
                << ", which the level does not have";
        const std::string shown = Shown(t);
        ASSERT_FALSE(shown.empty()) << t.file << ": the tip's picture " << t.image
                                    << " shows no kind of thing";
        EXPECT_TRUE(t.levelKinds.count(Family(shown)) || shown == "greygoo")
            << t.file << ": the tip shows " << shown << ", which the level does not have";
        const std::set<std::string>& about =
            !t.specials.empty() ? t.specials : (inTitle.empty() ? named : inTitle);
        std::string want;
        for (const std::string& n : about)
            want += (want.empty() ? "" : " or ") + n;
        EXPECT_TRUE(about.count(shown))
            << t.file << ": the tip \"" << t.title << ": " << t.text << "\" shows " << shown << ", not "
            << (want.empty() ? "a thing it names" : want);
    }
}

// The places and ways a tip may name on the ground, and the tiles that draw them (by the start of
// their names: "hedge" is also the hedge's bend and its end): a tip that names one names what its
// level draws.
const std::map<std::string, std::vector<std::string>> kGroundFeatures = {
    {"trail", {"anttrail"}},
    {"filament", {"filament", "groundspacegalaxiesweb"}},
    {"furrow", {"furrow"}},
    {"hedge", {"hedge"}},
    {"pond", {"pond", "groundamoeba"}},
    {"nest", {"antnest"}},
    {"burrow", {"burrow"}},
    {"web", {"web", "filament", "groundspacegalaxiesweb"}},  // a spider's, or the cosmic web
    {"fountain", {"fountain"}},
    {"park", {"park"}},
    {"road", {"road", "dustlane"}},
    {"street", {"road"}},
    {"lane", {"contrail", "dustlane"}},
    {"updraft", {"updraft"}},
    {"weed", {"groundfishweed"}},
    {"plate", {"plate"}},
    {"platter", {"platter"}},
    {"saucer", {"saucer"}},
    {"runner", {"runner"}},
    {"mat", {"mat"}},
    {"flowerbed", {"flowerbed"}},
};

// How plainly a level's ways show on its field: the share of the field the ways' bands cover
// (their pieces laid at all) and the share where the field drawn with them differs from the field
// drawn without them by more than `apart` (what stands out from the ground as a player sees it).
struct WayShows
{
    double covered = 0, standsOut = 0;
};

WayShows ShowOfWays(const LevelCast& l, const std::map<std::string, CellRef>& tiles, Pictures& pictures,
                    double apart)
{
    auto isWay = [&](const TileLayerGrid& g)
    {
        return !l.layers.empty() && !g.onTop && g.tileWidth < l.layers[0].tileWidth &&
               std::any_of(g.cells.begin(), g.cells.end(), [](const LaidTile& t) { return !t.name.empty(); });
    };
    LevelCast without = l;
    without.layers.clear();
    for (const TileLayerGrid& g : l.layers)
        if (!isWay(g))
            without.layers.push_back(g);
    WayShows shows;
    if (without.layers.size() == l.layers.size())
        return shows;
    const FieldShot with = ShootField(l, tiles, pictures), bare = ShootField(without, tiles, pictures);
    long covered = 0, out = 0;
    for (size_t i = 0; i < with.px.size() && i < bare.px.size(); ++i)
    {
        const double d = DeltaE(ToLab(with.px[i]), ToLab(bare.px[i]));
        covered += d > 0.5;
        out += d > apart;
    }
    shows.covered = with.px.empty() ? 0.0 : static_cast<double>(covered) / with.px.size();
    shows.standsOut = with.px.empty() ? 0.0 : static_cast<double>(out) / with.px.size();
    return shows;
}

TEST_F(TipTest, TipsNameOnlyWhatTheirGroundDraws)
{
    // A tip that sends the player along a trail or a filament, to the pond or round the hedge, is
    // about something drawn on its level's ground: a landmark, a way or the ground itself. A way it
    // names shows plainly, in the level's light and air: of the field its bands cover, at least
    // kWayShows stands out from the ground beside it by a colour difference seen at a glance
    // (two thirds of kStandOut), as the ants' trail on a spring leaf does at noon.
    const double kWayShows = 1.0 / 8, kApart = kStandOut * 2 / 3;
    std::map<std::string, LevelCast> levels;
    for (const LevelCast& l : ReadLevels())
        levels[l.file] = l;
    int named = 0, ways = 0;
    std::set<std::pair<std::string, std::string>> looked;  // (level, feature) whose ways were measured
    std::printf(
        "Ways a tip names: the share of the field their bands cover, and the share standing out by dE > "
        "%.0f\n",
        kApart);
    for (const LevelTip& t : tips)
        for (const std::string& w : Words(t.title + " " + t.text))
            for (const auto& f : kGroundFeatures)
            {
                if (w != f.first && w != f.first + "s" && w != f.first + "es")
                    continue;
                ++named;
                bool drawn = false, way = false;
                for (const std::string& tile : t.drawn)
                    for (const std::string& prefix : f.second)
                        if (tile.compare(0, prefix.size(), prefix) == 0)
                        {
                            drawn = true;
                            way = way || contenttest::BaseTile(tile).find_first_of("0123456789") !=
                                             std::string::npos;
                        }
                EXPECT_TRUE(drawn) << t.file << ": the tip \"" << t.title << ": " << t.text << "\" names the "
                                   << w << ", which the level's ground does not draw";
                if (!way || !looked.insert({t.file, f.first}).second)
                    continue;
                ++ways;
                const WayShows shows = ShowOfWays(levels[t.file], tiles, pictures, kApart);
                std::printf("  %-12s %-10s covered %5.3f  standing out %5.3f  (%.2f of it)\n", t.file.c_str(),
                            w.c_str(), shows.covered, shows.standsOut,
                            shows.covered > 0 ? shows.standsOut / shows.covered : 0.0);
                EXPECT_GE(shows.standsOut, kWayShows * shows.covered)
                    << t.file << ": the tip names the " << w << ", but of the " << shows.covered
                    << " of the field its bands cover only " << shows.standsOut
                    << " stands out from the ground";
            }
    EXPECT_GE(named, 10);
    EXPECT_GE(ways, 3);
}

TEST_F(TipTest, NoTipPictureServesMoreThanTwoTips)
{
    // Each picture is worth its place: the same thing pictured for tip after tip tells nothing new.
    std::map<std::string, std::vector<std::string>> uses;  // kind shown -> tips
    for (const LevelTip& t : tips)
        uses[Shown(t)].push_back(t.file);
    std::printf("Tip pictures: %zu tips, %zu pictures\n", tips.size(), uses.size());
    for (const auto& u : uses)
    {
        std::string files;
        for (const std::string& f : u.second)
            files += " " + f;
        std::printf("  %-14s%s\n", u.first.c_str(), files.c_str());
        EXPECT_LE(u.second.size(), 2u) << "the " << u.first << " is pictured by the tips of" << files;
    }
}

TEST_F(TipTest, TheEnduranceModeExplainsItselfInItsFirstLevelsTip)
{
    // The endurance menu's first level (the one open to a new player) is where the mode is met
    // for the first time: its tip names the mode, as the menu's button does, and tells what to do.
    const std::string mode = Say("endurance");
    ASSERT_FALSE(mode.empty());
    bool found = false;
    for (const LevelTip& t : tips)
        if (t.file == "amoebaendurance.xml")
        {
            found = true;
            const std::vector<std::string> words = Words(t.title + " " + t.text);
            EXPECT_TRUE(std::find(words.begin(), words.end(), Words(mode)[0]) != words.end())
                << "the tip \"" << t.title << ": " << t.text << "\" does not name the mode " << mode;
        }
    EXPECT_TRUE(found) << "amoebaendurance.xml has no tip";
}

// The main menu's version label (shown by a cheat word) is text in the labels' own colour,
// black, whose top left lies at (70, 300) of the title picture; in the GUI font it covers up to
// x 250 and y 315. The title picture under it, with a few pixels round it, must be a plain ground
// light enough for black text: no stars or edges that break the letters up, and a contrast of at
// least 7:1.
TEST_F(ArtTest, TheVersionLabelLiesOnACalmLightGroundOfTheTitle)
{
    const Picture* title = pictures.get("titlescreen_0");  // the page's top left 512 x 512
    ASSERT_TRUE(title);
    const int x1 = 66, y1 = 298, x2 = 254, y2 = 316;
    ASSERT_LE(x2, title->width);
    ASSERT_LE(y2, title->height);
    const Rgb black{0.0, 0.0, 0.0};
    double lightest = 0, darkest = 1;
    double worst = 21;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
        {
            const uint8_t* p = title->at(x, y);
            const Rgb c{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
            ASSERT_EQ(p[3], 255) << "(" << x << ", " << y << ") is not opaque";
            lightest = std::max(lightest, Luminance(c));
            darkest = std::min(darkest, Luminance(c));
            worst = std::min(worst, ContrastRatio(c, black));
        }
    EXPECT_GE(worst, 7.0) << "black text is hard to read there";
    EXPECT_LE(lightest - darkest, 0.05) << "the ground under the label is not plain";
}

TEST_F(ArtTest, EachLevelDrawsItsThingsFromOneSheet)
{
    // A level loads the picture files its kinds and its tip are cut from and releases the
    // others (GameWindow::loadLevelImages), so every kind lives in the sheet of the world whose
    // levels place it and a tip is cut from that sheet too: one small sheet a level (besides
    // the pictures that stay loaded throughout), not the pictures of every kind in the game.
    std::set<std::string> always;
    std::map<std::string, std::string> animationMap;  // animation -> image map
    {
        Doc m = LoadXml(contenttest::SourceAssets() + "graphics/imagemaps.xml");
        ASSERT_NE(m.root, nullptr);
        for (TXmlNode* d : Children(m.root, "imagemap"))
            if (Attr(d, "alwaysneeded") == "true")
                always.insert(Attr(d, "filename"));
        Doc a = LoadXml(contenttest::SourceAssets() + "graphics/animationdefs.xml");
        ASSERT_NE(a.root, nullptr);
        for (TXmlNode* d : Children(a.root, "animationdef"))
            animationMap[Attr(d, "name")] = Attr(d, "imagemap");
    }
    // kind -> the picture files it draws from (its own cell and every animation it plays)
    std::map<std::string, std::set<std::string>> files;
    Doc e = LoadXml(contenttest::SourceAssets() + "graphics/entitydefs.xml");
    ASSERT_NE(e.root, nullptr);
    for (TXmlNode* d : Children(e.root, "entitydef"))
    {
        std::set<std::string>& f = files[Attr(d, "name")];
        std::vector<std::string> used = {Attr(d, "imagemap")};
        for (const char* anim : {"animationdef", "moveslowanimation", "movefastanimation", "attackanimation"})
            if (!Attr(d, anim).empty())
            {
                ASSERT_TRUE(animationMap.count(Attr(d, anim))) << Attr(d, "name") << ": " << Attr(d, anim);
                used.push_back(animationMap[Attr(d, anim)]);
            }
        for (const std::string& map : used)
            if (!map.empty())
            {
                ASSERT_TRUE(maps.count(map)) << Attr(d, "name") << ": image map " << map;
                f.insert(maps[map].file);
            }
    }
    int levels = 0;
    for (const LevelCast& l : ReadLevels())
    {
        ++levels;
        std::set<std::string> loaded;
        for (const std::string& k : l.kinds)
        {
            ASSERT_TRUE(files.count(k)) << l.file << ": kind " << k;
            loaded.insert(files[k].begin(), files[k].end());
        }
        Doc d = LoadXml(contenttest::SourceAssets() + "levels/" + l.file);
        for (TXmlNode* tip : Children(d.root, "tip"))
        {
            ASSERT_TRUE(maps.count(Attr(tip, "image"))) << l.file << ": tip picture " << Attr(tip, "image");
            loaded.insert(maps[Attr(tip, "image")].file);
        }
        std::string names;
        for (const std::string& f : always)
            loaded.erase(f);
        for (const std::string& f : loaded)
            names += " " + f;
        EXPECT_EQ(loaded.size(), 1u) << l.file << " loads" << names;
        // A sheet holds one world's kinds: at most 512 x 512 pixels, 1 MiB as a texture.
        for (const std::string& f : loaded)
        {
            const Picture* pic = pictures.get(f);
            ASSERT_NE(pic, nullptr) << f << ".png";
            EXPECT_LE(pic->width * pic->height, 512 * 512) << l.file << " loads " << f << ".png";
        }
    }
    EXPECT_GE(levels, 60);
}

TEST_F(ArtTest, PicturesLoadedThroughoutAreLaidOutNearSquare)
{
    // A picture becomes a square texture as wide as its longer side, so a strip holds far more
    // memory than it shows: 256 x 64 pixels take a 256 x 256 texture. The pictures that stay
    // loaded on every screen keep their cells in blocks no more than twice as long as wide.
    Doc m = LoadXml(contenttest::SourceAssets() + "graphics/imagemaps.xml");
    ASSERT_NE(m.root, nullptr);
    int checked = 0;
    for (TXmlNode* d : Children(m.root, "imagemap"))
    {
        if (Attr(d, "alwaysneeded") != "true")
            continue;
        const Picture* pic = pictures.get(Attr(d, "filename"));
        ASSERT_NE(pic, nullptr) << Attr(d, "filename") << ".png";
        ++checked;
        const int longer = std::max(pic->width, pic->height), shorter = std::min(pic->width, pic->height);
        EXPECT_LE(longer, 2 * shorter)
            << Attr(d, "filename") << ".png is " << pic->width << " x " << pic->height;
    }
    EXPECT_GE(checked, 10);
}

TEST_F(ArtTest, TileSheetsHoldWhatTheLevelsDrawAndNoMore)
{
    // Every picture the tiles are cut from is drawn by some level (a tile laid, or a frame of an
    // animation a laid tile plays): none ships for a step of the build alone. The sheets made to
    // what the levels lay (a way's pieces, a level's own light: the sheets of small pieces, and
    // those whose every tile is "<tile>@<level>") hold nothing else: every cell of theirs is
    // drawn, and each becomes the smallest texture that holds its cells (a picture becomes a square
    // as wide as its longer side, a power of two); a level's light sheet fills its square, so that
    // a cell of it takes its own 256 x 256 pixels of texture and no more.
    std::map<std::string, std::vector<std::pair<std::string, int>>> cellsOf;  // tile -> the cells it draws
    std::map<std::string, std::vector<std::string>> tilesOf;                  // image map -> its tiles
    {
        std::map<std::string, std::vector<std::pair<std::string, int>>> animations;
        Doc a = LoadXml(contenttest::SourceAssets() + "graphics/animationdefs.xml");
        ASSERT_NE(a.root, nullptr);
        for (TXmlNode* d : Children(a.root, "animationdef"))
            for (TXmlNode* f : Children(d, "frame"))
                animations[Attr(d, "name")].emplace_back(Attr(f, "imagemap").empty() ? Attr(d, "imagemap")
                                                                                     : Attr(f, "imagemap"),
                                                         IntAttr(f, "cell", 0));
        Doc t = LoadXml(contenttest::SourceAssets() + "graphics/tiledefs.xml");
        ASSERT_NE(t.root, nullptr);
        for (TXmlNode* d : Children(t.root, "tiledef"))
        {
            const std::string name = Attr(d, "name"), map = Attr(d, "imagemap");
            auto& cells = cellsOf[name];
            if (!map.empty())
                cells.emplace_back(map, IntAttr(d, "cell", 0));
            else
                cells = animations[Attr(d, "animationdef")];
            for (const auto& c : cells)
                tilesOf[c.first].push_back(name);
        }
    }
    std::set<std::pair<std::string, int>> drawn;
    for (const LevelCast& l : ReadLevels())
        for (const TileLayerGrid& g : l.layers)
            for (const LaidTile& t : g.cells)
                if (!t.name.empty())
                {
                    ASSERT_TRUE(cellsOf.count(t.name))
                        << l.file << " lays " << t.name << ", which no tile defines";
                    drawn.insert(cellsOf[t.name].begin(), cellsOf[t.name].end());
                }
    int packed = 0;
    for (const auto& m : tilesOf)
    {
        ASSERT_TRUE(maps.count(m.first)) << m.second.front() << ": image map " << m.first;
        const ImageMap& map = maps[m.first];
        const int count = static_cast<int>(map.cells.size());
        int laid = 0;
        for (int c = 0; c < count; ++c)
            laid += drawn.count({m.first, c}) > 0;
        EXPECT_GT(laid, 0) << map.file << ".png ships, but no level draws any of its " << count << " cells";
        const bool lit = std::all_of(m.second.begin(), m.second.end(),
                                     [](const std::string& t) { return t.find('@') != std::string::npos; });
        if (count == 0 || (!lit && map.cells[0].x2 - map.cells[0].x1 > kWayPieceMax))
            continue;  // a world's or a landmark's sheet of four ground-sized cells
        ++packed;
        EXPECT_EQ(laid, count) << map.file << ".png holds " << count << " cells, of which the levels draw "
                               << laid;
        const Picture* pic = pictures.get(map.file);
        ASSERT_NE(pic, nullptr) << map.file << ".png";
        auto squareOf = [](int n)
        {
            int side = 1;
            while (side < n)
                side *= 2;
            return side;
        };
        const int side = squareOf(std::max(pic->width, pic->height));
        const int pitchX = map.cells[0].x2 - map.cells[0].x1 + (map.padded ? 2 : 0),
                  pitchY = map.cells[0].y2 - map.cells[0].y1 + (map.padded ? 2 : 0);
        int least = 1;
        while ((least / pitchX) * (least / pitchY) < count)
            least *= 2;
        EXPECT_EQ(side, least) << map.file << ".png is " << pic->width << " x " << pic->height
                               << ": a texture of " << side << " x " << side << " for " << count
                               << " cells a " << least << " square holds";
        if (lit && map.cells[0].x2 - map.cells[0].x1 > kWayPieceMax)
            EXPECT_EQ(static_cast<long>(side) * side, static_cast<long>(count) * pitchX * pitchY)
                << map.file << ".png: " << count << " cells of a level's light in a texture of " << side
                << " x " << side;
    }
    EXPECT_GE(packed, 10);
}

}  // namespace
