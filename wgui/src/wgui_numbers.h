// The small number functions: rounding, magnitude, clamping in place, minimum and maximum, and the
// volume kept to [0, 1].
#pragma once

namespace WGUI
{

// Rounding and magnitude.
int roundToInt(double x);    // floor(x + 0.5): -0.5 gives 0, 2.5 gives 3
int roundUpToInt(double x);  // ceil
double absoluteValue(double x);
void flipBool(bool& b);
void swap(double& a, double& b);

// Clamping in place: min is applied first, then max.
void boundDouble(double& v, double min, double max);
void boundFloat(float& v, float min, float max);
void boundInt(int& v, int min, int max);
int minimum(int a, int b);
int maximum(int a, int b);
double minimum(double a, double b);
double maximum(double a, double b);
double minimum(double a, double b, double c);
double maximum(double a, double b, double c);
double normalizeVolume(double v);  // clamps to [0, 1]
float normalizeVolume(float v);

}  // namespace WGUI
