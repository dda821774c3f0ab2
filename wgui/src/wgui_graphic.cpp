// Graphic: the cell drawn at its natural size or stretched over the window.
#include "wgui_graphic.h"

#include "wgui_imagemap.h"

namespace WGUI
{

// Storing the map and cell before the size check matters, because applyNaturalSize reads both to
// size the window.
void Graphic::setGraphic(ImageMap* map, int c)
{
    imageMap = map;
    cell = c;
    applyNaturalSize();
}

void Graphic::setColour(float r, float g, float b, float a)
{
    colR = r;
    colG = g;
    colB = b;
    colA = a;
}

// Only while naturalSize holds and a map is set does the window take the cell's pixel size;
// otherwise the window's own size stands.
void Graphic::applyNaturalSize()
{
    if (naturalSize && imageMap)
    {
        imageMap->setCell(cell);
        setPixWidth(imageMap->getCellWidth());
        setPixHeight(imageMap->getCellHeight());
        naturalSize = true;
    }
}

void Graphic::updateSelf()
{
    Window::updateSelf();
    // Applied after the base update, so a natural-size graphic keeps the cell's dimensions
    // whatever the update set.
    applyNaturalSize();
}

void Graphic::draw()
{
    if (!imageMap)
        return;
    // The map's current cell and clip are shared with every other drawer of that map, so both are
    // set again on each draw.
    imageMap->setCell(cell);
    imageMap->setClip(false, 0, 0, 0, 0);
    imageMap->setBlitColour(colR, colG, colB, colA);
    const float alpha = static_cast<float>(getOpacity());
    if (naturalSize)
        imageMap->blitAlphaRectFx(getLeft(), getTop(), 0.0f, 1.0f, alpha, false, false);
    else
        imageMap->stretchBlit(getLeft(), getTop(), getRight(), getBottom(), alpha);
    // Child windows are painted after the picture, so they appear over it.
    Window::draw();
}

}  // namespace WGUI
