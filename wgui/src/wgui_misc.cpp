// The drawn mouse pointer, the data-folder prefixes and the debug-file singleton.
#include "wgui_misc.h"

#include "foundation/singletons.h"
#include "wgui_context.h"
#include "wgui_imagemap.h"

namespace WGUI
{

// Each pointer kind's picture is looked up once, by name, when the cursor is built; draw() copes
// with any lookup that gave a null map.
MouseCursor::MouseCursor()
{
    maps[kArrow] = ImageMaps::get("mousearrow");
    maps[kHand] = ImageMaps::get("mousehand");
    maps[kCaret] = ImageMaps::get("mousecarret");
}

void MouseCursor::draw()
{
    // The range test keeps the index inside the three-entry arrays, since setCursorType() accepts
    // any int.
    if (!shown || type < kArrow || type > kCaret)
        return;
    ImageMap* map = maps[type];
    if (!map)
        return;  // a missing pointer picture draws nothing
    map->setCell(cells[type]);
    // The hot-spot offset is subtracted so that the picture's active pixel, not its top-left
    // corner, lands on (x, y).
    map->blitAlphaRect(x - hotX[type], y - hotY[type], false, false);
}

// The singleton's instance is reached through the Context member named pathnames.
QF_HELD_SINGLETON_FORWARDS(Pathnames, Context, pathnames)

Pathnames::Pathnames()
    : gameWord("omnivora"), base(""), levels(base + "levels/"), graphics(base + "graphics/"),
      sounds(base + "sounds/"), music(base + "music/"), fonts(base + "fonts/"), preferences("user:")
{
}

namespace
{
str* gDebugFile = nullptr;
}

void DebugFile::deleteInstance()
{
    // Deleting a null pointer does nothing, so calling this again, or before anything was made,
    // does no harm.
    qfNoteLifetime("delete", "DebugFile");
    delete gDebugFile;
    gDebugFile = nullptr;
}

}  // namespace WGUI
