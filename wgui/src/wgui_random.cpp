// Random numbers from the C library's rand().
#include "wgui_random.h"

#include <cstdlib>

#include "wgui_angles.h"

namespace WGUI
{

// rand()'s range on this platform is 0 .. 2147483647.
static const double kRandRange = 2147483647.0;

double randomDouble0to1()
{
    return std::rand() / kRandRange;
}

double randomDouble(double a, double b)
{
    return a + std::rand() / kRandRange * (b - a);
}

double randomAngle(double centre, double spread)
{
    double lo = centre - spread;
    double hi = centre + spread;
    double a = lo + std::rand() / kRandRange * (hi - lo);
    set0To360(a);
    return a;
}

int randomInt(int a, int b)
{
    // Callers pass b > a; an empty range gives a rather than a division by zero.
    if (b <= a)
        return a;
    long long span = static_cast<long long>(b) - a;
    return static_cast<int>(a + std::rand() % span);
}

}  // namespace WGUI
