// The small number functions: rounding that saturates, clamping, minimum and maximum.
#include "wgui_numbers.h"

#include <climits>
#include <cmath>

namespace WGUI
{

namespace
{

// Converting a double that does not fit an int is undefined: such values (a size divided by a
// zero parent size, say) saturate, and NaN gives 0.
int toIntSaturated(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

int roundToInt(double x)
{
    return toIntSaturated(std::floor(x + 0.5));
}

int roundUpToInt(double x)
{
    return toIntSaturated(std::ceil(x));
}

double absoluteValue(double x)
{
    return std::fabs(x);
}

void flipBool(bool& b)
{
    b = !b;
}

void swap(double& a, double& b)
{
    double t = a;
    a = b;
    b = t;
}

namespace {

// Keeps v within [min, max]; a minimum above the maximum leaves the maximum.
template <typename T>
void bound(T& v, T min, T max)
{
    if (v < min)
        v = min;
    if (v > max)
        v = max;
}

}  // namespace

void boundDouble(double& v, double min, double max)
{
    bound(v, min, max);
}

void boundFloat(float& v, float min, float max)
{
    bound(v, min, max);
}

void boundInt(int& v, int min, int max)
{
    bound(v, min, max);
}

int minimum(int a, int b)
{
    return a < b ? a : b;
}
int maximum(int a, int b)
{
    return a > b ? a : b;
}
double minimum(double a, double b)
{
    return a < b ? a : b;
}
double maximum(double a, double b)
{
    return a > b ? a : b;
}
double minimum(double a, double b, double c)
{
    return minimum(minimum(a, b), c);
}
double maximum(double a, double b, double c)
{
    return maximum(maximum(a, b), c);
}

double normalizeVolume(double v)
{
    bound(v, 0.0, 1.0);
    return v;
}

float normalizeVolume(float v)
{
    bound(v, 0.0f, 1.0f);
    return v;
}

}  // namespace WGUI
