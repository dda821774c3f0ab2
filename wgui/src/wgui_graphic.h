// Graphic: one image-map cell shown as a window, at the cell's natural size or stretched.
#pragma once

#include "wgui_window.h"

namespace WGUI
{

class ImageMap;

class Graphic : public Window
{
public:
    Graphic() = default;
    // Takes the cell's size while the window has its natural size.
    void setGraphic(ImageMap* map, int cell);
    void setColour(float r, float g, float b, float a);
    ImageMap* getImageMap() const { return imageMap; }
    int getCell() const { return cell; }

    void updateSelf() override;
    void draw() override;

private:
    void applyNaturalSize();

    ImageMap* imageMap = nullptr;
    int cell = -1;
    float colR = 1, colG = 1, colB = 1, colA = 1;
};

}  // namespace WGUI
