// The data folder prefixes, held by the GUI's context, and the look for a file.
#include "wgui_paths.h"

#include "foundation/file.h"
#include "wgui_context.h"

namespace WGUI
{

QF_HELD_SINGLETON_FORWARDS(Pathnames, Context, pathnames)

Pathnames::Pathnames()
    : gameWord("omnivora"), base(""), levels(base + "levels/"), graphics(base + "graphics/"),
      sounds(base + "sounds/"), music(base + "music/"), fonts(base + "fonts/"), preferences("user:")
{
}

bool fileExists(const str& name)
{
    return TFile::Exists(name);
}

}  // namespace WGUI
