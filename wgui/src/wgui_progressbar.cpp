// The progress bars: the ease toward the target, and the bar drawn plain or from three cells for the
// fill and three for the back.
#include "wgui_progressbar.h"

#include "wgui_imagemap.h"
#include "wgui_numbers.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"

namespace WGUI
{

namespace
{
// Used by both setters, so the target ratio always lies in [0, 1].
double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
}  // namespace

void ProgressBar::setActualRatioFull(double r)
{
    target = clamp01(r);
}

// Sets both ratios, so the bar jumps straight to r without easing.
void ProgressBar::setActualDisplayRatioFull(double r)
{
    target = clamp01(r);
    displayed = target;
}

int ProgressBar::getBarWidth() const
{
    // Pixel width of the displayed fill: a 200-pixel bar at 0.333 gives round(66.6) = 67.
    return roundToInt(getPixWidth() * displayed);
}

// Eases toward the target, faster when far from it, and stops exactly on it.
void ProgressBar::updateSelf()
{
    // The speed is in ratio per second: with d = 0.5, speed is 0.1 + 2 = 2.1, so a 0.1 s frame
    // moves the bar 0.21. The 0.1 floor keeps the last stretch from slowing to a crawl.
    const double d = target - displayed;
    const double speed = d >= 0 ? 0.1 + 4 * d : -0.1 + 4 * d;
    displayed += Timer::instance()->getDeltaT() * speed;
    // d = 0 still gives speed 0.1 > 0, and the cap at target then holds the bar still; the other
    // branch handles a falling bar, which stops at the target from above.
    if (speed > 0)
    {
        if (displayed < 0)
            displayed = 0;
        if (displayed > target)
            displayed = target;
    }
    else
    {
        if (displayed < target)
            displayed = target;
        if (displayed > 1)
            displayed = 1;
    }
    Window::updateSelf();
}

void ProgressBar::draw()
{
    const int L = getLeft(), T = getTop(), R = getRight(), B = getBottom();
    // Black background over the whole window, then a grey fill inset by one pixel that grows
    // rightwards from L + 1 by the bar width.
    Shapes::drawFillRect(L, T, R, B, 0, 0, 0, 1);
    Shapes::drawFillRect(L + 1, T + 1, L + getBarWidth() + 1, B - 1, 0.5, 0.5, 0.5, 1);
}

GraphicProgressBar::GraphicProgressBar(ImageMap* m, int fl, int fm, int fr, int bl, int bm, int br)
    : map(m), fillLeft(fl), fillMiddle(fm), fillRight(fr), backLeft(bl), backMiddle(bm), backRight(br)
{
}

void GraphicProgressBar::draw()
{
    const int L = getLeft(), R = getRight(), T = getTop();
    // The back spans the whole window width; the fill, drawn over it, spans only the bar width.
    drawGraphicBar(L, R, T, backLeft, backMiddle, backRight);
    drawGraphicBar(L, L + getBarWidth(), T, fillLeft, fillMiddle, fillRight);
}

// Draws left cell, tiled middle cells and right cell between x1 and x2 at row y, using the cell
// widths measured here.
void GraphicProgressBar::drawGraphicBar(int x1, int x2, int y, int left, int middle, int right)
{
    if (!map)
        return;
    map->setBlitColour(1, 1, 1, static_cast<float>(getOpacity()));
    map->setCell(left);
    const int wl = map->getCellWidth(), hl = map->getCellHeight();
    map->setCell(middle);
    const int wm = map->getCellWidth();
    map->setCell(right);
    const int wr = map->getCellWidth(), hr = map->getCellHeight();
    auto blit = [&](int cell, int x)
    {
        map->setCell(cell);
        map->blitAlphaRectFx(x, y, 0.0f, 1.0f, 1.0f, false, false);
    };
    // The middle is tiled to cover x1 + wl to x2 - wr and clipped there: with wl = wr = 4, wm = 5
    // and a 30-pixel bar, the span is 22, count = 22 / 5 + 1 = 5 tiles, the last cut off at x 26.
    if (wl + wr <= x2 - x1)
    {
        map->setClip(false, 0, 0, 0, 0);
        blit(left, x1);
        if (wm > 0)
        {
            map->setClip(true, x1 + wl, y, x2 - wr, y + 100000);
            const int count = (x2 - wr - (x1 + wl)) / wm + 1;
            for (int k = 0; k < count; ++k)
                blit(middle, x1 + wl + k * wm);
        }
        map->setClip(false, 0, 0, 0, 0);
        blit(right, x2 - wr);
    }
    else
    {
        // Too short for both ends: each end gives up about half of the overlap.
        const int over = wl + wr - (x2 - x1);
        // With wl = wr = 6 and an 8-pixel bar, over = 4, so a = b = 4: the left cell shows its
        // first 4 pixels, the right cell is drawn at x1 + 2 so that its last 4 pixels show. An odd
        // overlap takes the extra pixel from the right end.
        int a = wl - over / 2, b = wr - (over - over / 2);
        a = a < 0 ? 0 : (a > 1000 ? 1000 : a);
        b = b < 0 ? 0 : (b > 1000 ? 1000 : b);
        map->setClip(true, x1, y, x1 + a, y + (hl > 0 ? hl : 0));
        blit(left, x1);
        map->setClip(true, x1 + a, y, x1 + a + b, y + (hr > 0 ? hr : 0));
        blit(right, x1 + a + b - wr);
        map->setClip(false, 0, 0, 0, 0);
    }
}

}  // namespace WGUI
