// Numbers as text and text as numbers, always in the "C" locale, and times as minutes and seconds.
#pragma once

#include "foundation/str.h"

namespace WGUI
{

// Text and numbers, always in the "C" locale. Parsing reads leading white space, a sign and
// as many digits (or decimal characters) as form a number, ignores the rest, gives 0 for no
// number at all and saturates values that do not fit.
int stringToInt(const str& s);
double stringToDouble(const str& s);
float stringToFloat(const str& s);
// Whether the text starts (after white space) with a number those conversions read; "nan",
// "inf" and "" do not.
bool hasLeadingNumber(const str& s, bool decimal);
str intToString(int v);        // "%d"
str doubleToString(double v);  // "%f": six decimals
str intToTime(int seconds);    // "m:ss"; 0 and below give "0:00"
str doubleToTime(double seconds, bool roundUp);
str intToCommaString(int v);  // 1234567 -> "1,234,567"; negatives unchanged

}  // namespace WGUI
