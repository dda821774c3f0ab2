// Image maps: named pictures cut into cells, loaded while needed, and their registry.
#include "wgui_imagemap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "app/platform.h"
#include "foundation/debug.h"
#include "foundation/rect.h"
#include "foundation/singletons.h"
#include "foundation/vec.h"
#include "render/imageloaders.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "wgui_context.h"
#include "wgui_host.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"
#include "wgui_xmldocument.h"

namespace WGUI
{

namespace
{
// A grid may not cut more cells than this: the declared size comes from a data file, and a
// one-pixel grid over a huge declared picture would otherwise allocate without bound.
const int64_t kMaxGridCells = 65536;
// Multiplying by this turns atan2's radians into the same units as the angle argument, and
// dividing turns them back.
const double kRadDeg = 57.29577951307855;
}  // namespace

ImageMap::ImageMap(str filename) : fileName(filename)
{
}

ImageMap::~ImageMap() = default;

// This is the size declared in the data file, not the loaded picture's size. cutGrid and
// addFullImageCell work from it.
void ImageMap::setDim(int w, int h)
{
    width = w;
    height = h;
}

void ImageMap::addCell(int x1, int y1, int x2, int y2)
{
    // Sizes must fit an int: every user of a cell subtracts its corners.
    const int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
    // The corners are subtracted in 64 bits, so a span such as x1 = -2000000000, x2 = 2000000000
    // is caught instead of wrapping. Such a cell is dropped with a debug line.
    if (w > INT32_MAX || w < INT32_MIN || h > INT32_MAX || h < INT32_MIN)
    {
        WriteDbg("imagemap %s: cell %d,%d - %d,%d is too large and is left out\n", fileName.c_str(), x1, y1,
                 x2, y2);
        return;
    }
    cells.push_back(Cell(x1, y1, x2, y2));
}

void ImageMap::addFullImageCell()
{
    // This takes the declared size as it is at the moment of the call; a later setDim does not
    // change the cell.
    addCell(0, 0, width, height);
}

void ImageMap::cellGrid(int w, int h, int number)
{
    cutGrid(w, h, 0, number);
}

void ImageMap::cellGridPadded(int w, int h, int number)
{
    cutGrid(w, h, 1, number);
}

// Cells of w x h inside a one-pixel border on every side (border 1) or none (border 0), row by
// row, left to right, over the declared size; number < 0 takes them all. A grid whose cells
// would have no pixels adds nothing.
void ImageMap::cutGrid(int w, int h, int border, int number)
{
    if (w <= 0 || h <= 0 || number == 0)
        return;
    // The step per cell includes the border on both sides, so 16 x 16 padded cells step 18 pixels.
    const int64_t pw = int64_t(w) + 2 * border, ph = int64_t(h) + 2 * border;
    // With a non-positive declared size there are no columns, so total stays 0 and the loop never
    // divides by zero columns.
    const int64_t columns = width > 0 ? width / pw : 0;
    const int64_t rows = height > 0 ? height / ph : 0;
    int64_t total = columns * rows;
    // number can only lower the count: number 100 over a 4 x 4 grid still gives 16 cells.
    if (number > 0 && number < total)
        total = number;
    if (total > kMaxGridCells)
    {
        WriteDbg("imagemap %s: a grid of %lld cells is cut to %lld\n", fileName.c_str(),
                 static_cast<long long>(total), static_cast<long long>(kMaxGridCells));
        total = kMaxGridCells;
    }
    for (int64_t i = 0; i < total; ++i)
    {
        // Example: a declared size of 64 x 32 with cellgridpadded 14 x 14 gives pw 16, 4 columns
        // and 2 rows. Cell i = 5 is c 1, r 1, with corners (17, 17) - (31, 31).
        const int64_t c = i % columns, r = i / columns;
        addCell(static_cast<int>(c * pw + border), static_cast<int>(r * ph + border),
                static_cast<int>((c + 1) * pw - border), static_cast<int>((r + 1) * ph - border));
    }
}

const Cell* ImageMap::getCellAt(int index) const
{
    // Any out-of-range index, including the -1 that loadNeeded sets, gives null. The width and
    // height readers then answer 0.
    if (index < 0 || index >= static_cast<int>(cells.size()))
        return nullptr;
    return &cells[static_cast<size_t>(index)];
}

int ImageMap::getCellWidth() const
{
    const Cell* c = getCellAt(currentCell);
    return c ? c->getWidth() : 0;
}

int ImageMap::getCellHeight() const
{
    const Cell* c = getCellAt(currentCell);
    return c ? c->getHeight() : 0;
}

void ImageMap::setBlitColour(float r, float g, float b, float alpha)
{
    colR = r;
    colG = g;
    colB = b;
    // The colour's own alpha stays 1. The alpha given here is kept in blitAlpha and multiplies the
    // alpha of every later draw.
    colA = 1.0f;
    blitAlpha = alpha;
}

void ImageMap::setClip(bool on, int x1, int y1, int x2, int y2)
{
    clipOn = on;
    clipX1 = x1;
    clipY1 = y1;
    clipX2 = x2;
    clipY2 = y2;
}

void ImageMap::setNeeded(int n)
{
    // Non-positive values overwrite the count, while positive ones only raise it. At 5,
    // setNeeded(3) keeps 5, but setNeeded(0) sets 0.
    if (n <= 0)
        needCount = n;
    else if (n > needCount)
        needCount = n;
}

bool ImageMap::isImageLoaded() const
{
    // Loaded means level 0 is present; mip levels on their own never count.
    return !textures.empty() && textures[0] != nullptr;
}

std::shared_ptr<TTexture> ImageMap::getTexture(int level) const
{
    if (level < 0 || level >= static_cast<int>(textures.size()))
        return nullptr;
    return textures[static_cast<size_t>(level)];
}

void ImageMap::loadNeeded()
{
    // A map marked always needed gets a large count whenever it has no texture, so it loads even
    // after setAllNeeded(0).
    if (alwaysNeeded && !isImageLoaded())
        needCount = 10000;
    if (needCount > 0 && !isImageLoaded())
    {
        loadPicture();
        createMipMaps();
        // After a load no cell is selected, so getCoords and stretchBlit draw nothing until
        // setCell is called.
        currentCell = -1;
        setClip(false, 0, 0, 0, 0);
    }
}

void ImageMap::unloadUneeded()
{
    // Always-needed maps keep their textures whatever the count.
    if (!alwaysNeeded && needCount <= 0)
        textures.clear();
}

void ImageMap::hold()
{
    // The large count outlasts ordinary positive setNeeded calls, which only raise it; release's 0
    // overwrites it.
    setNeeded(10000);
    loadNeeded();
}

void ImageMap::release()
{
    setNeeded(0);
    unloadUneeded();
}

void ImageMap::refreshMipMaps()
{
    // Rebuilds levels 1 and up from level 0, writing into existing textures of matching size.
    if (isImageLoaded())
        createMipMaps();
}

// A picture whose file is there but whose texture was not made: one line names the file when it
// is damaged (a texture also fails before the display exists, for a file that is fine), once a
// run, however often the map is needed again.
static void ReportDamage(const str& picture, const str& mask)
{
    static std::set<std::string> reported;
    // The key joins the picture and mask paths, so each pair is reported at most once per run,
    // whether or not a line is written.
    if (!reported.insert(std::string(picture.c_str()) + "\n" + mask.c_str()).second)
        return;
    // Only a file that fails to decode is named; when both files decode, nothing is written.
    if (!QfPictureDecodes(picture.c_str()))
        WriteDbg("Could not read the picture %s", picture.c_str());
    else if (!mask.empty() && !QfPictureDecodes(mask.c_str()))
        WriteDbg("Could not read the mask %s of the picture %s", mask.c_str(), picture.c_str());
}

void ImageMap::loadPicture()
{
    textures.clear();
    // The map's file name has no extension. The candidates are p + ".jpg", then p + ".png", where
    // p is the graphics directory plus the file name.
    str p = Pathnames::instance()->getGraphics() + fileName;
    std::shared_ptr<TTexture> level0;
    str jpg = p + ".jpg";
    str png = p + ".png";
    if (fileExists(jpg))
    {
        // A jpg can take an alpha mask from a file named p + "mask.png", then "mask.bmp", then
        // "mask.jpg"; the first one found is used.
        static const char* kMasks[] = {"mask.png", "mask.bmp", "mask.jpg"};
        str mask;
        for (const char* m : kMasks)
        {
            str candidate = p + m;
            if (fileExists(candidate))
            {
                mask = candidate;
                break;
            }
        }
        level0 = mask.empty() ? TTexture::Get(jpg) : TTexture::GetMerged(jpg, mask);
        if (!level0)
            ReportDamage(jpg, mask);
    }
    else if (fileExists(png))
    {
        level0 = TTexture::Get(png);
        if (!level0)
            ReportDamage(png, str());
    }
    // On failure the texture list stays empty, so isImageLoaded stays false and the next
    // loadNeeded with a positive count tries again.
    if (level0)
        textures.push_back(level0);
}

// Level k is level k - 1 halved, each channel the rounded mean of the four source pixels. It
// stops at the first level that would have no pixels or whose surface cannot be made or locked;
// the map then has the levels built so far.
void ImageMap::createMipMaps()
{
    if (!isImageLoaded())
        return;
    // This counts levels beyond level 0: 2 builds a half-size and a quarter-size level.
    int levels = autoMipMapLevels > 0 ? autoMipMapLevels : 0;
    size_t built = 1;
    for (int k = 1; k <= levels; ++k)
    {
        std::shared_ptr<TTexture> src = textures[static_cast<size_t>(k - 1)];
        // Odd sizes round down and lose their last row or column, so 5 x 3 becomes 2 x 1; the loop
        // stops once a side would be 0.
        unsigned w = src->GetWidth() / 2, h = src->GetHeight() / 2;
        if (w == 0 || h == 0)
            break;
        std::shared_ptr<TTexture> dst;
        // On a refresh, an existing level k of the right size is written in place; otherwise a new
        // texture is made.
        if (static_cast<size_t>(k) < textures.size() && textures[static_cast<size_t>(k)] &&
            textures[static_cast<size_t>(k)]->GetWidth() == w &&
            textures[static_cast<size_t>(k)]->GetHeight() == h)
            dst = textures[static_cast<size_t>(k)];
        else
            dst = TTexture::Create(w, h, true);
        if (!dst)
            break;
        TColor32* sp = nullptr;
        TColor32* dp = nullptr;
        unsigned spitch = 0, dpitch = 0;
        if (!src->Lock(&sp, &spitch))
            break;
        if (!dst->Lock(&dp, &dpitch))
        {
            src->Unlock();
            break;
        }
        for (unsigned y = 0; y < h; ++y)
        {
            // The pitch counts TColor32 elements, since it steps a TColor32 pointer. Row y of the
            // output reads source rows 2y and 2y + 1.
            const TColor32* r0 = sp + static_cast<size_t>(2 * y) * spitch;
            const TColor32* r1 = r0 + spitch;
            TColor32* out = dp + static_cast<size_t>(y) * dpitch;
            for (unsigned x = 0; x < w; ++x)
            {
                const TColor32 a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], d = r1[2 * x + 1];
                // The +2 rounds to nearest: 10, 11, 11 and 11 sum to 43, and (43 + 2) / 4 gives
                // 11.
                auto mean = [](unsigned p, unsigned q, unsigned r, unsigned s)
                { return static_cast<unsigned char>((p + q + r + s + 2) / 4); };
                out[x] = TColor32(mean(a.Red(), b.Red(), c.Red(), d.Red()),
                                  mean(a.Green(), b.Green(), c.Green(), d.Green()),
                                  mean(a.Blue(), b.Blue(), c.Blue(), d.Blue()),
                                  mean(a.Alpha(), b.Alpha(), c.Alpha(), d.Alpha()));
            }
        }
        // Both surfaces are unlocked before the next pass locks dst again as its source.
        dst->Unlock();
        src->Unlock();
        if (static_cast<size_t>(k) < textures.size())
            textures[static_cast<size_t>(k)] = dst;
        else
            textures.push_back(dst);
        built = static_cast<size_t>(k) + 1;
    }
    // Trims the list to the levels built in this call, dropping any higher ones left from an
    // earlier build.
    textures.resize(built);
}

// Fills in the current cell's source rectangle and the screen corner for a 1:1 draw at (x, y), cut
// by the clip. It returns false when there is no cell or nothing is left.
bool ImageMap::getCoords(int x, int y, int& sx1, int& sy1, int& sx2, int& sy2, int& dx, int& dy) const
{
    const Cell* c = getCellAt(currentCell);
    if (!c)
        return false;
    sx1 = c->x1;
    sy1 = c->y1;
    sx2 = c->x2;
    sy2 = c->y2;
    // 64-bit so that cells and clips from data files cannot overflow the edge arithmetic.
    int64_t l = x, t = y, r = int64_t(x) + (sx2 - int64_t(sx1)), b = int64_t(y) + (sy2 - int64_t(sy1));
    int64_t s1 = sx1, s2 = sx2, u1 = sy1, u2 = sy2;
    if (clipOn)
    {
        // Each clipped side moves the source edge by the same number of pixels. Example: cell 0,0
        // - 32,32 drawn at x = -10 with clipX1 0 reads the source from 10 and draws from 0.
        if (l < clipX1)
        {
            s1 += clipX1 - l;
            l = clipX1;
        }
        if (t < clipY1)
        {
            u1 += clipY1 - t;
            t = clipY1;
        }
        if (r > clipX2)
        {
            s2 -= r - clipX2;
            r = clipX2;
        }
        if (b > clipY2)
        {
            u2 -= b - clipY2;
            b = clipY2;
        }
    }
    // A region clipped away entirely leaves s1 >= s2 or u1 >= u2 and is not drawn.
    if (s1 >= s2 || u1 >= u2)
        return false;
    sx1 = static_cast<int>(s1);
    sx2 = static_cast<int>(s2);
    sy1 = static_cast<int>(u1);
    sy2 = static_cast<int>(u2);
    dx = static_cast<int>(l);
    dy = static_cast<int>(t);
    return true;
}

// The region turns and scales about its own centre: the corner handed to the sprite draw is
// the centre minus the half-size vector turned by the angle and scaled.
void ImageMap::tBlitAlphaRectFxF(const std::shared_ptr<TTexture>& texture, int sx1, int sy1, int sx2, int sy2,
                                 float x, float y, float angle, float scale, float alpha, bool flipx,
                                 bool flipy)
{
    if (!texture)
        return;
    const double hx = (sx2 - sx1) / 2, hy = (sy2 - sy1) / 2;
    // The half-size vector turned and scaled depends on these four alone; the last one worked
    // out is kept (compared bit for bit), since frames, tiles and sprites draw the same sizes
    // at the same angle again and again. The all-zero entry it starts with is a true one: no
    // size turns to no vector.
    struct Turned
    {
        double hx, hy;
        float angle, scale;
        double vx, vy;
    };
    // Being thread_local, each thread keeps its own cached entry.
    thread_local Turned last{};
    const Turned key{hx, hy, angle, scale, 0, 0};
    double vx = 0, vy = 0;
    // Only the four key fields before vx are compared; vx and vy hold the cached answer.
    if (std::memcmp(&key, &last, offsetof(Turned, vx)) == 0)
    {
        vx = last.vx;
        vy = last.vy;
    }
    else
    {
        // r is the half-diagonal times scale. theta is the half-size vector's direction, with y
        // flipped, plus angle. At angle 0 and scale 1 the vector is (hx, hy) again, so the corner
        // is (x, y).
        const double r = std::sqrt(hx * hx + hy * hy) * scale;
        if (hx != 0 || hy != 0)
        {
            const double theta = std::atan2(-hy, hx) * kRadDeg + angle;
            vx = std::cos(theta / kRadDeg) * r;
            vy = -std::sin(theta / kRadDeg) * r;
        }
        last = key;
        last.vx = vx;
        last.vy = vy;
    }
    const float cornerX = static_cast<float>(x + hx - vx);
    const float cornerY = static_cast<float>(y + hy - vy);
    // Angles within 0.001 draw unrotated. Otherwise the renderer gets 2π minus the angle in
    // radians, which is the opposite sense of turn.
    const float rotation =
        std::fabs(angle) > 0.001f ? static_cast<float>(2.0 * M_PI - angle / kRadDeg) : 0.0f;

    // The map's blend mode is set on the host before every draw, since draws of other maps may
    // have changed it.
    host().setGlobalBlendMode(blendMode);

    unsigned flags = TDrawSpec::kUseSourceRect | TDrawSpec::kUsePivot;
    if (flipx)
        flags |= TDrawSpec::kMirrorH;
    if (flipy)
        flags |= TDrawSpec::kMirrorV;
    TDrawSpec spec(TVec2(cornerX, cornerY), alpha * blitAlpha, scale, flags);
    if (rotation != 0.0f)
        spec.matrix.Rotate(rotation);
    spec.pivot = TVec2(0, 0);
    spec.color = TColor(colR, colG, colB, colA);
    spec.sourceRect = TRect(sx1, sy1, sx2, sy2);
    texture->DrawSprite(spec);
}

void ImageMap::blitAlphaRect(int x, int y, bool flipx, bool flipy)
{
    int sx1, sy1, sx2, sy2, dx, dy;
    if (!getCoords(x, y, sx1, sy1, sx2, sy2, dx, dy))
        return;
    // This is the plain form of the draw: level 0, no turn, scale 1 and alpha 1, with blitAlpha
    // still applied.
    tBlitAlphaRectFxF(getTexture(0), sx1, sy1, sx2, sy2, static_cast<float>(dx), static_cast<float>(dy), 0.0f,
                      1.0f, 1.0f, flipx, flipy);
}

void ImageMap::blitAlphaRectFx(int x, int y, float angle, float scale, float alpha, bool flipx, bool flipy)
{
    int sx1, sy1, sx2, sy2, dx, dy;
    if (!getCoords(x, y, sx1, sy1, sx2, sy2, dx, dy))
        return;
    tBlitAlphaRectFxF(getTexture(0), sx1, sy1, sx2, sy2, static_cast<float>(dx), static_cast<float>(dy),
                      angle, scale, alpha, flipx, flipy);
}

// The level steps up while 0.5 / f exceeds scale, capped at the last level. Scale 0.3 picks level
// 1 (factor 2), 0.2 picks level 2 (factor 4), and 1 picks level 0. A null level falls back to the
// nearest lower one, then the nearest higher one.
int ImageMap::chooseMipLevel(float scale, int& factor) const
{
    const int levels = static_cast<int>(textures.size());
    factor = 1;
    if (levels == 0)
        return -1;
    int k = 0;
    double f = 1.0;
    while (0.5 / f > scale && k < levels - 1)
    {
        f *= 2.0;
        ++k;
    }
    int use = -1;
    if (textures[static_cast<size_t>(k)])
        use = k;
    for (int i = k - 1; use < 0 && i >= 0; --i)
        if (textures[static_cast<size_t>(i)])
            use = i;
    for (int i = k + 1; use < 0 && i < levels; ++i)
        if (textures[static_cast<size_t>(i)])
            use = i;
    if (use >= 0)
        factor = 1 << use;
    return use;
}

void ImageMap::mipBlit(float x, float y, float angle, float scale, float alpha, bool flipx, bool flipy)
{
    if (!isImageLoaded())
        return;
    const int ix = roundToInt(x), iy = roundToInt(y);
    int sx1, sy1, sx2, sy2, dx, dy;
    if (!getCoords(ix, iy, sx1, sy1, sx2, sy2, dx, dy))
        return;
    int f = 1;
    const int level = chooseMipLevel(scale, f);
    if (level < 0)
        return;
    // Keep the fractional part of a float position.
    const float fx = x + static_cast<float>(dx - ix);
    const float fy = y + static_cast<float>(dy - iy);
    // The source corners shrink by the factor while the scale grows by it, so the on-screen size
    // stays about the same. A 10-wide region at factor 4 reads 2 texels drawn 4 times larger.
    const int mx1 = sx1 / f, my1 = sy1 / f, mx2 = sx2 / f, my2 = sy2 / f;
    if (mx1 >= mx2 || my1 >= my2)
        return;
    // Centred where the full-size region's centre was.
    const float px = fx + static_cast<float>((sx2 - sx1) / 2 - (mx2 - mx1) / 2);
    const float py = fy + static_cast<float>((sy2 - sy1) / 2 - (my2 - my1) / 2);
    tBlitAlphaRectFxF(getTexture(level), mx1, my1, mx2, my2, px, py, angle, scale * f, alpha, flipx, flipy);
}

void ImageMap::blitAlphaRectFxMip(int x, int y, float angle, float scale, float alpha, bool flipx, bool flipy)
{
    mipBlit(static_cast<float>(x), static_cast<float>(y), angle, scale, alpha, flipx, flipy);
}

void ImageMap::blitAlphaRectFxFMip(float x, float y, float angle, float scale, float alpha, bool flipx,
                                   bool flipy)
{
    mipBlit(x, y, angle, scale, alpha, flipx, flipy);
}

void ImageMap::stretchBlit(int x1, int y1, int x2, int y2, float alpha)
{
    const Cell* c = getCellAt(currentCell);
    std::shared_ptr<TTexture> texture = getTexture(0);
    if (!c || !texture || c->getWidth() <= 0 || c->getHeight() <= 0 || x2 <= x1 || y2 <= y1)
        return;
    // Clip in destination space and carry the cut over to the source in proportion.
    const double fx = double(c->getWidth()) / (double(x2) - x1);
    const double fy = double(c->getHeight()) / (double(y2) - y1);
    double l = x1, t = y1, r = x2, b = y2;
    double s1 = c->x1, s2 = c->x2, u1 = c->y1, u2 = c->y2;
    if (clipOn)
    {
        if (l < clipX1)
        {
            s1 += (clipX1 - l) * fx;
            l = clipX1;
        }
        if (t < clipY1)
        {
            u1 += (clipY1 - t) * fy;
            t = clipY1;
        }
        if (r > clipX2)
        {
            s2 -= (r - clipX2) * fx;
            r = clipX2;
        }
        if (b > clipY2)
        {
            u2 -= (b - clipY2) * fy;
            b = clipY2;
        }
    }
    // The source edges are rounded to whole texels. The matrix then scales those texels to fill
    // exactly the clipped destination, for example 128 / 64 = 2.
    const int is1 = roundToInt(s1), is2 = roundToInt(s2), iu1 = roundToInt(u1), iu2 = roundToInt(u2);
    if (is1 >= is2 || iu1 >= iu2 || l >= r || t >= b)
        return;
    host().setGlobalBlendMode(blendMode);
    TDrawSpec spec(TVec2(static_cast<float>(l), static_cast<float>(t)), alpha * blitAlpha, 1.0f,
                   TDrawSpec::kUseSourceRect | TDrawSpec::kUsePivot);
    spec.matrix[0] = TVec3(static_cast<float>((r - l) / (is2 - is1)), 0, 0);
    spec.matrix[1] = TVec3(0, static_cast<float>((b - t) / (iu2 - iu1)), 0);
    spec.pivot = TVec2(0, 0);
    spec.color = TColor(colR, colG, colB, colA);
    spec.sourceRect = TRect(is1, iu1, is2, iu2);
    texture->DrawSprite(spec);
}

// Pieces 0-3 are the top-left, top-right, bottom-right and bottom-left corners, and 4-7 the top,
// right, bottom and left edges. Piece 8 is the centre, tiled inside borders given as left, right,
// top, bottom. The map is left on one of these cells, with clipping off.
void drawNineCells(ImageMap* map, const int cells[9], const int borders[4], int L, int T, int R, int B,
                   float alpha)
{
    if (!map)
        return;
    auto size = [&](int piece, int& w, int& h)
    {
        map->setCell(cells[piece]);
        w = map->getCellWidth();
        h = map->getCellHeight();
    };
    auto blit = [&](int piece, int x, int y)
    {
        map->setCell(cells[piece]);
        map->blitAlphaRectFx(x, y, 0.0f, 1.0f, alpha, false, false);
    };
    const int W = R - L, H = B - T;
    const int bl = borders[0], br = borders[1], bt = borders[2], bb = borders[3];
    int w[9], h[9];
    // All sizes are read first because each setCell changes the map's single current cell.
    for (int i = 0; i < 9; ++i)
        size(i, w[i], h[i]);

    // Centre.
    if (w[8] > 0 && h[8] > 0)
    {
        map->setClip(true, L + bl, T + bt, R - br, B - bb);
        // Tiles run up to cols inclusive, so the last partial tile covers the remainder and the
        // clip cuts the overflow. An inner width of 100 with 32-wide tiles gives four tiles, the
        // last cut to 4 pixels.
        const int cols = (W - bl - br) / w[8], rows = (H - bt - bb) / h[8];
        for (int c = 0; c <= cols; ++c)
            for (int r = 0; r <= rows; ++r)
                blit(8, L + bl + c * w[8], T + bt + r * h[8]);
        map->setClip(false, 0, 0, 0, 0);
    }
    blit(0, L, T);
    blit(1, R - w[1], T);
    // Top edge.
    if (w[4] > 0)
    {
        map->setClip(true, L + w[0], T, R - w[1], B);
        // Each edge is clipped to the gap between its two corners, measured by those corners'
        // sizes, so edge tiles never paint over a corner.
        const int n = ((R - w[1]) - (L + w[0])) / w[4];
        for (int k = 0; k <= n; ++k)
            blit(4, L + w[0] + k * w[4], T);
        map->setClip(false, 0, 0, 0, 0);
    }
    blit(2, R - w[2], B - h[2]);
    blit(3, L, B - h[3]);
    // Right edge.
    if (h[5] > 0)
    {
        map->setClip(true, L, T + h[1], R, B - h[2]);
        const int n = ((B - h[2]) - (T + h[1])) / h[5];
        for (int k = 0; k <= n; ++k)
            blit(5, R - w[5], T + h[1] + k * h[5]);
        map->setClip(false, 0, 0, 0, 0);
    }
    // Bottom edge.
    if (w[6] > 0)
    {
        map->setClip(true, L + w[3], T, R - w[2], B);
        const int n = ((R - w[2]) - (L + w[3])) / w[6];
        for (int k = 0; k <= n; ++k)
            blit(6, L + w[3] + k * w[6], B - h[6]);
        map->setClip(false, 0, 0, 0, 0);
    }
    // Left edge.
    if (h[7] > 0)
    {
        map->setClip(true, L, T + h[0], R, B - h[3]);
        const int n = ((B - h[3]) - (T + h[0])) / h[7];
        for (int k = 0; k <= n; ++k)
            blit(7, L, T + h[0] + k * h[7]);
        map->setClip(false, 0, 0, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------

ImageMaps::ImageMaps()
{
    // Registers only when a platform exists; registered records this so the destructor unregisters
    // only what was registered.
    if (TPlatform* platform = TPlatform::GetInstance())
    {
        platform->AdoptTextureRefreshListener(this);
        registered = true;
    }
}

ImageMaps::~ImageMaps()
{
    if (registered)
    {
        if (TPlatform* platform = TPlatform::GetInstance())
            platform->OrphanTextureRefreshListener(this);
    }
    // The registry owns every map and deletes each one.
    for (auto& entry : maps)
        delete entry.second;
    maps.clear();
}

QF_HELD_SINGLETON_FORWARDS(ImageMaps, Context, imageMaps)

ImageMap* ImageMaps::get(str name)
{
    // get is static and looks in the current context's registry; an unknown name gives null.
    ImageMaps* self = instance();
    auto it = self->maps.find(name);
    return it == self->maps.end() ? nullptr : it->second;
}

void ImageMaps::setAllNeeded(int n)
{
    for (auto& entry : maps)
        if (entry.second)
            entry.second->setNeeded(n);
}

void ImageMaps::loadUnloadNeeded()
{
    // Every map unloads before any map loads, so textures no longer needed are freed before new
    // pictures are read.
    for (auto& entry : maps)
        if (entry.second)
            entry.second->unloadUneeded();
    for (auto& entry : maps)
        if (entry.second)
            entry.second->loadNeeded();
}

void ImageMaps::refreshMipMaps()
{
    for (auto& entry : maps)
        if (entry.second)
            entry.second->refreshMipMaps();
}

// Each call rebuilds the mip levels of every loaded map from its level 0, and always returns true.
bool ImageMaps::DoTask()
{
    refreshMipMaps();
    return true;
}

void ImageMaps::addMap(const str& name, ImageMap* map)
{
    // A later declaration with the same name replaces the earlier map, which is deleted.
    auto it = maps.find(name);
    if (it != maps.end())
    {
        // Nothing can hold the earlier map yet: declarations are read before anyone asks.
        delete it->second;
        it->second = map;
    }
    else
    {
        maps[name] = map;
    }
}

void ImageMaps::readFile(str path)
{
    XmlDocument doc(path, false);
    readDocument(doc);
}

void ImageMaps::readText(const char* text, size_t length)
{
    XmlDocument doc(false);
    if (doc.parseText(text, length))
        readDocument(doc);
}

void ImageMaps::readDocument(XmlDocument& doc)
{
    // A document that failed to load or parse, or that has no root, adds nothing.
    if (!doc.isLoadOkay())
        return;
    XmlElement root = doc.getRoot();
    if (!root.isValid())
        return;
    // root keeps its place between iterateChildren calls, so each call returns the next imagemap
    // element until an invalid one ends the loop.
    for (XmlElement el = root.iterateChildren("imagemap"); el.isValid();
         el = root.iterateChildren("imagemap"))
    {
        str name, file;
        // Both attributes are required, and a non-zero query result means one is absent. The
        // element is skipped before any map is allocated.
        if (el.queryStringAttribute("name", name) != 0 || el.queryStringAttribute("filename", file) != 0)
        {
            WriteDbg("imagemaps: an imagemap without a name or file name is skipped\n");
            continue;
        }
        ImageMap* map = new ImageMap(file);
        bool always = false;
        // Omitted attributes keep these defaults. A -1 size cuts no grid cells, and 0 mip levels
        // builds nothing beyond level 0.
        int w = -1, h = -1, mips = 0;
        el.queryBoolAttribute("alwaysneeded", always);
        el.queryIntAttribute("width", w);
        el.queryIntAttribute("height", h);
        el.queryIntAttribute("automipmaplevels", mips);
        map->setAlwaysNeeded(always);
        map->setDim(w, h);
        if (mips < 0)
        {
            WriteDbg("imagemaps: %s: negative automipmaplevels taken as 0\n", name.c_str());
            mips = 0;
        }
        map->setAutoMipMapLevels(mips);
        // Children are walked in document order, so cells are numbered in the order the file lists
        // them.
        el.resetIterateChildren();
        for (XmlElement c = el.iterateChildren(); c.isValid(); c = el.iterateChildren())
        {
            str kind = c.getName();
            if (kind == "cellgrid" || kind == "cellgridpadded")
            {
                // When number is absent it stays -1, which takes every cell of the grid.
                int cw = 0, ch = 0, number = -1;
                if (c.queryIntAttribute("width", cw) != 0 || c.queryIntAttribute("height", ch) != 0)
                {
                    WriteDbg("imagemaps: %s: %s without width or height\n", name.c_str(), kind.c_str());
                    continue;
                }
                c.queryIntAttribute("number", number);
                const int before = map->getNumCells();
                if (kind == "cellgrid")
                    map->cellGrid(cw, ch, number);
                else
                    map->cellGridPadded(cw, ch, number);
                // A grid that added no cells is logged, unless number 0 asked for none.
                if (map->getNumCells() == before && number != 0)
                    WriteDbg("imagemaps: %s: %s %d x %d cuts no cells\n", name.c_str(), kind.c_str(), cw, ch);
            }
            else if (kind == "cell")
            {
                int x1, y1, x2, y2;
                if (c.queryIntAttribute("x1", x1) != 0 || c.queryIntAttribute("y1", y1) != 0 ||
                    c.queryIntAttribute("x2", x2) != 0 || c.queryIntAttribute("y2", y2) != 0)
                {
                    WriteDbg("imagemaps: %s: cell without all four corners\n", name.c_str());
                    continue;
                }
                map->addCell(x1, y1, x2, y2);
            }
            else if (kind == "fullimagecell")
            {
                map->addFullImageCell();
            }
        }
        // The map is registered even if it has no cells.
        addMap(name, map);
    }
}

}  // namespace WGUI
