// The front end's string-table look-up and widget placing.
#include "frontendutil.h"

#include <vector>

#include "app/platform.h"
#include "text/plaintext.h"
#include "wgui_font.h"
#include "wgui_window.h"

namespace Game::Frontend
{

void place(WGUI::Window* w, int x, int y, int h, int v, int width, int height)
{
    w->setPixAlPos(x, y);
    w->setAlign(h, v);
    if (width >= 0)
        w->setPixWidth(width);
    if (height >= 0)
        w->setPixHeight(height);
}

void setUpScreen(WGUI::Window* w, const str& name, int width, int height)
{
    w->setName(name);
    w->setAlwaysActive(false);
    w->setMouseMoveToTop(false);
    w->setUseVirtCoordPos(false, false);
    w->setUseVirtCoordDim(false, false);
    w->setPixWidth(width);
    w->setPixHeight(height);
    w->setAlign(WGUI::Window::kAlignCenter, WGUI::Window::kAlignCenter);
}

str text(const str& key, const str& a1, const str& a2)
{
    return WGUI::StringTable::instance()->getString(key, a1, a2);
}

str gameVersion()
{
    return TPlatform::GetConfig(str(TPlatform::kGameVersion));
}

namespace
{

// The ends of the name's whole characters within its first kShownNameBytes bytes.
std::vector<unsigned> shownCharacterEnds(const str& name)
{
    std::vector<unsigned> ends;
    const char* p = name.c_str();
    const unsigned n = name.length();
    for (unsigned i = 0; i < n;)
    {
        const unsigned next = i + PlainCharLength(p, i, n);
        if (next > kShownNameBytes)
            break;
        ends.push_back(next);
        i = next;
    }
    return ends;
}

// The first bytes of the name (whole characters) as shown, with "..." when that is not all.
str shownStart(const str& name, unsigned bytes)
{
    str shown = PlainTextMarkup(name.substr(0, static_cast<int>(bytes)));
    // A string table reads an argument that begins with "%" as a reference to another text;
    // the escape keeps it the character it is.
    if (shown.c_str()[0] == '%')
        shown = str("\\") + shown;
    if (bytes < name.length())
        shown += "...";
    return shown;
}

}  // namespace

str shownName(const str& name)
{
    const std::vector<unsigned> ends = shownCharacterEnds(name);
    return shownStart(name, ends.empty() ? 0 : ends.back());
}

str fittedName(const str& name, const std::function<bool(const str& shown)>& fits)
{
    const std::vector<unsigned> ends = shownCharacterEnds(name);
    const str whole = shownStart(name, ends.empty() ? 0 : ends.back());
    if (ends.size() < 2 || fits(whole))
        return whole;
    // The longest start of 1 to all but the last of those characters that fits (a longer start
    // is never narrower), found by halving.
    size_t lo = 1, hi = ends.size() - 1;
    if (!fits(shownStart(name, ends[lo - 1])))
        return shownStart(name, ends[0]);
    while (lo < hi)
    {
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(shownStart(name, ends[mid - 1])))
            lo = mid;
        else
            hi = mid - 1;
    }
    return shownStart(name, ends[lo - 1]);
}

}  // namespace Game::Frontend
