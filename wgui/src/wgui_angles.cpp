// Angles in degrees: folding into a turn, differences, and the trigonometry.
#include "wgui_angles.h"

#include <cmath>

namespace WGUI
{

const double RAD_DEG_CONVERT = 57.29577951307855;

void set0To360Folded(double& a)
{
    a = a - 360.0 * std::floor(a / 360.0);
}

double angleDifference(double a, double b)
{
    double d = a - b;
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

bool angleIsBetweenAngles(double a, double b, double tolerance)
{
    double d = angleDifference(b, a);
    return tolerance > std::fabs(d);
}

double changeToSignOf(double v, double s)
{
    return s > 0 ? std::fabs(v) : -std::fabs(v);
}

double degToRad(double d)
{
    return d / RAD_DEG_CONVERT;
}
double sinDeg(double d)
{
    return std::sin(d / RAD_DEG_CONVERT);
}
double cosDeg(double d)
{
    return std::cos(d / RAD_DEG_CONVERT);
}
void sinCosDeg(double d, double& s, double& c)
{
    // The C library's sincos shares its argument reduction and both polynomials with sin and
    // cos, so each result is the one the separate call gives.
    ::sincos(d / RAD_DEG_CONVERT, &s, &c);
}
double aTan2Deg(double y, double x)
{
    return std::atan2(y, x) * RAD_DEG_CONVERT;
}

}  // namespace WGUI
