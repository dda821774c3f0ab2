// Numbers to text and back, in the "C" locale whatever the process's locale is, and the
// times shown as minutes and seconds.
#include "wgui_numbertext.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace WGUI
{

namespace
{

// The leading number of a text as the C conversions read it, ignoring the locale: white space,
// a sign, digits, and (for decimals) a point, more digits and an exponent.
std::string leadingNumber(const char* s, bool decimal)
{
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    std::string out;
    if (*s == '+' || *s == '-')
        out += *s++;
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*s)))
    {
        out += *s++;
        ++digits;
    }
    if (!decimal)
        return digits ? out : std::string();
    if (*s == '.')
    {
        out += *s++;
        while (std::isdigit(static_cast<unsigned char>(*s)))
        {
            out += *s++;
            ++digits;
        }
    }
    if (!digits)
        return std::string();
    if (*s == 'e' || *s == 'E')
    {
        const char* e = s + 1;
        std::string exp = "e";
        if (*e == '+' || *e == '-')
            exp += *e++;
        if (std::isdigit(static_cast<unsigned char>(*e)))
        {
            while (std::isdigit(static_cast<unsigned char>(*e)))
                exp += *e++;
            out += exp;
        }
    }
    return out;
}

}  // namespace

int stringToInt(const str& s)
{
    std::string n = leadingNumber(s.c_str(), false);
    if (n.empty())
        return 0;
    bool negative = n[0] == '-';
    size_t i = (n[0] == '-' || n[0] == '+') ? 1 : 0;
    long long v = 0;
    for (; i < n.size(); ++i)
    {
        v = v * 10 + (n[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            break;  // saturated either way
    }
    if (negative)
        return v > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-v);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

double stringToDouble(const str& s)
{
    std::string n = leadingNumber(s.c_str(), true);
    if (n.empty())
        return 0.0;
    // The text holds only a sign, digits, a point and an exponent; read it in the "C" locale
    // whatever the process locale is. Overflow gives +-HUGE_VAL, underflow a value near zero.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    if (cLocale)
        return strtod_l(n.c_str(), nullptr, cLocale);
    return std::strtod(n.c_str(), nullptr);
}

bool hasLeadingNumber(const str& s, bool decimal)
{
    return !leadingNumber(s.c_str(), decimal).empty();
}

float stringToFloat(const str& s)
{
    double d = stringToDouble(s);
    if (d > 3.402823466e38)
        return HUGE_VALF;
    if (d < -3.402823466e38)
        return -HUGE_VALF;
    return static_cast<float>(d);
}

str intToString(int v)
{
    return str::getFormatted("%d", v);
}

str doubleToString(double v)
{
    return str::getFormatted("%f", v);
}

str intToTime(int seconds)
{
    int minutes = seconds / 60;
    int sec = seconds % 60;
    str secText;
    if (sec <= 0)
        secText = "00";
    else if (sec < 10)
        secText = str::getFormatted("0%d", sec);
    else
        secText = str::getFormatted("%d", sec);
    // Negative times read as no time at all.
    if (seconds < 0)
        minutes = 0;
    return str::getFormatted("%d:", minutes) + secText;
}

str doubleToTime(double seconds, bool roundUp)
{
    double v = roundUp ? std::ceil(seconds) : std::trunc(seconds);
    if (!(v >= INT_MIN && v <= INT_MAX))
        v = v > 0 ? INT_MAX : 0;
    return intToTime(static_cast<int>(v));
}

str intToCommaString(int v)
{
    std::string s = str::getFormatted("%d", v).c_str();
    if (v > 999999999)
        s.insert(s.size() - 9, ",");
    if (v > 999999)
        s.insert(s.size() - 6, ",");
    if (v > 999)
        s.insert(s.size() - 3, ",");
    return str(s.c_str());
}

}  // namespace WGUI
