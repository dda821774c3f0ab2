// Vector2d: the library's 2-D vector.
#include "wgui_vector2d.h"

#include <cmath>

#include "wgui_angles.h"

namespace WGUI
{

// The sign of y is flipped, so with y growing downwards on screen the angle in degrees grows
// counterclockwise as seen, and getTheta matches setPolar.
double Vector2d::getTheta() const
{
    return aTan2Deg(-y, x);
}

void Vector2d::setPolar(double r, double theta)
{
    // setPolar(1, 90): s = 1 and c = 0, so x = 0 and y = -1, which points up the screen.
    double s, c;
    sinCosDeg(theta, s, c);
    x = c * r;
    y = -s * r;
}

void Vector2d::setR(double r)
{
    // atan2(0, 0) is 0, so a zero vector points along +x.
    setPolar(r, aTan2Deg(-y, x));
}

void Vector2d::setTheta(double theta)
{
    setPolar(getR(), theta);
}

void Vector2d::boundR(double min, double max)
{
    // min is tested first, so if min exceeds max the length ends at min.
    double r = getR();
    if (min > r)
        setR(min);
    else if (r > max)
        setR(max);
}

void Spline::getPoint(SplinePoint* out, double x0, double y0, double x1, double y1, double cx1, double cy1,
                      double cx2, double cy2, double t) const
{
    if (!out)
        return;
    // Cubic Bezier weights: t = 0 gives (x0, y0), t = 1 gives (x1, y1), and t = 0.5 weighs the
    // four points 0.125, 0.375, 0.375 and 0.125.
    double u = 1.0 - t;
    double a = u * u * u;
    double b = 3.0 * u * u * t;
    double c = 3.0 * u * t * t;
    double d = t * t * t;
    out->x = x0 * a + cx1 * b + cx2 * c + x1 * d;
    out->y = y0 * a + cy1 * b + cy2 * c + y1 * d;
}

}  // namespace WGUI
