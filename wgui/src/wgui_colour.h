// Colour conversion between HSV and RGB.
#pragma once

namespace WGUI
{

// Colour conversion; every value in [0, 1].
void HSVToRGB(double h, double s, double v, double& r, double& g, double& b);
void RGBToHSV(double r, double g, double b, double& h, double& s, double& v);

}  // namespace WGUI
