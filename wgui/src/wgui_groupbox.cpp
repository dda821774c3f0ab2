// The group boxes: the client window kept one pixel inside the frame, and the frame drawn.
#include "wgui_groupbox.h"

#include "wgui_imagemap.h"
#include "wgui_shapes.h"

namespace WGUI
{

GroupBox::GroupBox() : client(std::make_unique<Window>())
{
    // The client is placed and sized in pixels, matching the pixel values updateSelf gives it.
    client->setUseVirtCoordPos(false, false);
    client->setUseVirtCoordDim(false, false);
    // The base version is named outright because this class's addWindow override would try to put
    // the client inside itself.
    Window::addWindow(client.get());
}

GroupBox::~GroupBox()
{
    // The client is taken out of the child list before the unique_ptr frees it, so the box keeps
    // no pointer to a deleted window.
    removeWindow(client.get());
    client.reset();
}

void GroupBox::addWindow(Window* w)
{
    client->addWindow(w);
}

void GroupBox::updateSelf()
{
    Window::updateSelf();
    // The client is inset one pixel on every side: a 100 x 50 box gets a 98 x 48 client at (1, 1).
    client->setPixWidth(getPixWidth() - 2);
    client->setPixHeight(getPixHeight() - 2);
    client->setPixAlPos(1, 1);
}

void GroupBox::draw()
{
    // The frame is drawn first, and the client and its windows are painted over it.
    Shapes::drawRectEdge(getLeft(), getTop(), getRight(), getBottom(), 1, 1, 1, getOpacity());
    Window::draw();
}

void GraphicGroupBox::draw()
{
    // These are cells 12..20 of the "gui" map in drawNineCells' piece order, with 12-pixel
    // borders.
    static const int kCells[9] = {12, 13, 14, 15, 16, 17, 18, 19, 20};
    static const int kBorders[4] = {12, 12, 12, 12};
    drawNineCells(ImageMaps::get("gui"), kCells, kBorders, getLeft(), getTop(), getRight(), getBottom(),
                  static_cast<float>(getOpacity()));
    Window::draw();
}

}  // namespace WGUI
