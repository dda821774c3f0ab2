// HSV colour to RGB and back.
#include "wgui_colour.h"

#include <cmath>

#include "wgui_numbers.h"

namespace WGUI
{

// Hue in [0, 1] is spread over six sectors of one sixth each. A saturation below 0.001 gives the
// grey v.
void HSVToRGB(double h, double s, double v, double& r, double& g, double& b)
{
    const double eps = 0.001;
    if (std::fabs(s) < eps)
    {
        r = g = b = v;
        return;
    }
    double vh = h * 6.0;
    // A hue of 1 would give sector 6, which the branches below read as sector 5. It wraps to 0
    // instead, so h=1, s=1, v=1 gives red (1, 0, 0).
    if (std::fabs(vh - 6.0) < eps)
        vh = 0;
    int i = static_cast<int>(vh);
    double f = vh - i;
    double p = v * (1 - s);
    double q = v * (1 - s * f);
    double t = v * (1 - s * (1 - f));
    // i is whole, so each test is an equality. For h=0.5, s=1, v=1: vh=3, so i=3 and f=0, giving
    // (p, q, v) = (0, 1, 1).
    if (std::fabs(i - 0.0) < eps)
    {
        r = v;
        g = t;
        b = p;
    }
    else if (std::fabs(i - 1.0) < eps)
    {
        r = q;
        g = v;
        b = p;
    }
    else if (std::fabs(i - 2.0) < eps)
    {
        r = p;
        g = v;
        b = t;
    }
    else if (std::fabs(i - 3.0) < eps)
    {
        r = p;
        g = q;
        b = v;
    }
    else if (std::fabs(i - 4.0) < eps)
    {
        r = t;
        g = p;
        b = v;
    }
    else
    {
        r = v;
        g = p;
        b = q;
    }
}

void RGBToHSV(double r, double g, double b, double& h, double& s, double& v)
{
    const double eps = 0.001;
    double max = maximum(r, g, b);
    double min = minimum(r, g, b);
    double delta = max - min;
    v = max;
    // Near-equal channels are grey: hue and saturation are both 0.
    if (std::fabs(delta) < eps)
    {
        h = 0;
        s = 0;
        return;
    }
    s = delta / max;
    double dr = ((max - r) / 6 + delta / 2) / delta;
    double dg = ((max - g) / 6 + delta / 2) / delta;
    double db = ((max - b) / 6 + delta / 2) / delta;
    h = 0;
    // For pure green (0, 1, 0), dr=db=2/3 and dg=1/2, so h = 1/3 + dr - db = 1/3.
    if (std::fabs(r - max) < eps)
        h = db - dg;
    else if (std::fabs(g - max) < eps)
        h = 1.0 / 3.0 + dr - db;
    else if (std::fabs(b - max) < eps)
        h = 2.0 / 3.0 + dg - dr;
    // Brings the hue back into [0, 1]; red's db - dg can fall below 0.
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
}

}  // namespace WGUI
