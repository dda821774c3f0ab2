// The drawn mouse pointer.
#include "wgui_cursor.h"

#include "wgui_imagemap.h"

namespace WGUI
{

MouseCursor::MouseCursor()
{
    maps[kArrow] = ImageMaps::get("mousearrow");
    maps[kHand] = ImageMaps::get("mousehand");
    maps[kCaret] = ImageMaps::get("mousecarret");
}

void MouseCursor::draw()
{
    if (!shown || type < kArrow || type > kCaret)
        return;
    ImageMap* map = maps[type];
    if (!map)
        return;  // a missing pointer picture draws nothing
    map->setCell(cells[type]);
    map->blitAlphaRect(x - hotX[type], y - hotY[type], false, false);
}

}  // namespace WGUI
