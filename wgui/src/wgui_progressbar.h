// ProgressBar and GraphicProgressBar: a ratio shown as a bar that eases toward its target, drawn
// plain or from an image map's cells.
#pragma once

#include "wgui_window.h"

namespace WGUI
{

class ImageMap;

class ProgressBar : public Window
{
public:
    ProgressBar() = default;
    void setActualRatioFull(double r);
    void setActualDisplayRatioFull(double r);
    double getTargetRatio() const { return target; }
    double getDisplayedRatio() const { return displayed; }
    int getBarWidth() const;

    void updateSelf() override;
    void draw() override;

protected:
    double target = 0;
    double displayed = 0;
};

class GraphicProgressBar : public ProgressBar
{
public:
    GraphicProgressBar(ImageMap* map, int fillLeft, int fillMiddle, int fillRight, int backLeft,
                       int backMiddle, int backRight);
    void draw() override;

private:
    void drawGraphicBar(int x1, int x2, int y, int left, int middle, int right);

    ImageMap* map;
    int fillLeft, fillMiddle, fillRight, backLeft, backMiddle, backRight;
};

}  // namespace WGUI
