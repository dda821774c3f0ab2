// Random numbers drawn from the C library's rand(): fractions, ranges and angles.
#pragma once

namespace WGUI
{

// Random numbers from rand(); its range is 0 .. 2147483647.
double randomDouble0to1();  // [0, 1], 1 included
double randomDouble(double a, double b);
double randomAngle(double centre, double spread);  // wrapped into [0, 360)
int randomInt(int a, int b);                       // [a, b - 1]; needs b > a

}  // namespace WGUI
