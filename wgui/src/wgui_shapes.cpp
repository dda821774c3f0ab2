// Shapes: untextured drawing in screen pixels.
#include "wgui_shapes.h"

#include <cmath>

#include "foundation/color.h"
#include "foundation/singletons.h"
#include "render/renderer.h"
#include "render/vertexset.h"
#include "wgui_context.h"
#include "wgui_numbers.h"

namespace WGUI
{

namespace
{

// Clamps the channel to [0, 1], scales it by 255 and truncates, so 0.5 gives 127 (127.5 cut down)
// and 1.0 gives 255.
unsigned char channelByte(double c)
{
    boundDouble(c, 0.0, 1.0);
    return static_cast<unsigned char>(static_cast<int>(c * 255));
}

// Builds one screen-space vertex at pixel (x, y). Depth, rhw and the opaque black specular are the
// same fixed values for every shape vertex.
TTransformedLitVert vertex(double x, double y, TColor32 colour)
{
    TTransformedLitVert v;
    v.pos = TVec3(static_cast<float>(x), static_cast<float>(y), 0.1f);
    v.rhw = 0.5f;
    v.color = colour;
    v.specular = TColor32(0, 0, 0, 255);
    return v;
}

}  // namespace

QF_HELD_SINGLETON_FORWARDS(Shapes, Context, shapes)

void Shapes::drawFillRect(double x1, double y1, double x2, double y2, double r, double g, double b, double a)
{
    // One colour is built here and shared by all six vertices, so the rectangle is flat-filled.
    TColor32 colour(channelByte(r), channelByte(g), channelByte(b), channelByte(a));
    TTransformedLitVert verts[6] = {
        vertex(x1, y1, colour), vertex(x2, y1, colour), vertex(x1, y2, colour),
        vertex(x2, y1, colour), vertex(x2, y2, colour), vertex(x1, y2, colour),
    };
    TVertexSet set(verts, 6);
    TRenderer* renderer = TRenderer::GetInstance();
    // Clears the texture so the triangles take only their vertex colour rather than whatever
    // texture was set last.
    renderer->SetTexture(nullptr);
    renderer->DrawVertices(TRenderer::kTriangles, set);
}

void Shapes::drawRectCutOut(double x1, double y1, double x2, double y2, double ix1, double iy1, double ix2,
                            double iy2, double r, double g, double b, double a)
{
    // Left and right strips span the full height, and top and bottom fill only between them, so
    // nothing overlaps. With outer (0,0)-(10,10) and inner (3,3)-(7,7) the fills are x 0..3, x
    // 7..10, then x 3..7 over y 0..3 and y 7..10.
    drawFillRect(x1, y1, ix1, y2, r, g, b, a);
    drawFillRect(ix2, y1, x2, y2, r, g, b, a);
    drawFillRect(ix1, y1, ix2, iy1, r, g, b, a);
    drawFillRect(ix1, iy2, ix2, y2, r, g, b, a);
}

void Shapes::drawLine(double x1, double y1, double x2, double y2, double r, double g, double b, double a)
{
    // A diagonal returns without drawing. Equal endpoints pass and give a single pixel.
    if (x1 != x2 && y1 != y2)
        return;
    // Endpoints are inclusive: (2,5)-(6,5) fills (2,5)-(7,6), which is 5 pixels wide and 1 high.
    drawFillRect(x1, y1, x2 + 1, y2 + 1, r, g, b, a);
}

void Shapes::drawRectEdge(double x1, double y1, double x2, double y2, double r, double g, double b, double a)
{
    // The horizontal lines stop at x2 - 1, so they cover columns x1 to x2 - 1, and the vertical
    // line at x2 supplies the last column and both right corners.
    drawLine(x1, y1, x2 - 1, y1, r, g, b, a);
    drawLine(x1, y2, x2 - 1, y2, r, g, b, a);
    drawLine(x1, y1, x1, y2, r, g, b, a);
    drawLine(x2, y1, x2, y2, r, g, b, a);
}

void Shapes::plotPixel(float x, float y, double r, double g, double b, double a)
{
    drawFillRect(x, y, x + 1, y + 1, r, g, b, a);
}

void Shapes::drawFillCircle(int cx, int cy, int radius, double r, double g, double b, double a)
{
    // Walks 2 * radius rows, from cy - radius to cy + radius - 1. A radius of 0 or less draws
    // nothing.
    for (int y = cy - radius; y <= cy + radius - 1; ++y)
    {
        int k = cy - y;
        // Half-width of the row, rounded. For radius 4, row cy - 2 gives k = 2 and sqrt(12) + 0.5
        // = 3.96, so 3, and the line covers cx - 3 to cx + 3.
        int half = static_cast<int>(
            std::sqrt(static_cast<double>(radius) * radius - static_cast<double>(k) * k) + 0.5);
        drawLine(cx - half, y, cx + half, y, r, g, b, a);
    }
}

void Shapes::drawCircleEdge(int cx, int cy, int radius, double r, double g, double b, double a)
{
    // The circle's rightmost or bottom point lies left of or above the screen origin, so nothing
    // is drawn.
    if (cx + radius < 0 || cy + radius < 0)
        return;
    // A circle of radius 0 (or less) is its centre pixel: the walk below would take the
    // square root of a negative number.
    if (radius <= 0)
    {
        plotPixel(static_cast<float>(cx), static_cast<float>(cy), r, g, b, a);
        return;
    }
    // Walks one octant from the top point, mirroring each point eight ways.
    int x = 0;
    int y = radius;
    for (;;)
    {
        plotPixel(cx + x, cy - y, r, g, b, a);
        plotPixel(cx - x, cy - y, r, g, b, a);
        plotPixel(cx + x, cy + y, r, g, b, a);
        plotPixel(cx - x, cy + y, r, g, b, a);
        plotPixel(cx + y, cy - x, r, g, b, a);
        plotPixel(cx - y, cy - x, r, g, b, a);
        plotPixel(cx + y, cy + x, r, g, b, a);
        plotPixel(cx - y, cy + x, r, g, b, a);
        ++x;
        // Stops before x passes radius, which keeps the square root below non-negative.
        if (x > radius)
            break;
        // For radius 3: x = 1 gives sqrt(8) + 0.5, so y = 3. x = 2 gives y = 2 and still plots. x
        // = 3 gives y = 0 and the octant ends.
        y = static_cast<int>(std::sqrt(static_cast<double>(radius) * radius - static_cast<double>(x) * x) +
                             0.5);
        if (!(x <= y))
            break;
    }
}

}  // namespace WGUI
