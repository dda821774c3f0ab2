// Slider: the knob placed from the value, the value from a drag of the knob or a hold on the track.
#include "wgui_slider.h"

#include <cstdlib>

#include "wgui_button.h"
#include "wgui_host.h"
#include "wgui_imagemap.h"
#include "wgui_numbers.h"

namespace WGUI
{

namespace
{
double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// A knob dragged further than this above or below the slider goes back to where it was taken.
const int kKnobReach = 1000;

// The knob's cells of the "gui" image map, one for each button state.
const int kKnobUp = 30, kKnobOver = 31, kKnobDown = 32, kKnobDisabled = 33;
}  // namespace

Slider::Slider() : knob(std::make_unique<GraphicButton>()), trackMap(ImageMaps::get("gui"))
{
    knob->setGraphic(trackMap, kKnobUp, kKnobDown, kKnobOver, kKnobDisabled);
    knob->setDragButton(true);
    knob->setListener(this);
    addWindow(knob.get());
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixSize(100, 26);
}

Slider::~Slider()
{
    removeWindow(knob.get());
    knob.reset();
}

void Slider::setSliderValue(double v)
{
    value = clamp01(v);
}

int Slider::getRightWithPad() const
{
    return getPixWidth() - rightMargin - knob->getPixWidth();
}

double Slider::buttonPosToValue(int x) const
{
    const int span = getRightWithPad() - leftMargin;
    // A slider no wider than its knob and margins has no travel.
    if (span <= 0)
        return 0.0;
    return double(x - leftMargin) / span;
}

void Slider::updateSelf()
{
    knob->setPixAlPosY(getPixHeight() / 2 - knob->getPixHeight() / 2);
    if (value != lastReported)
    {
        lastReported = value;
        if (listener)
            listener->sliderValueChanged(this);
    }
    knob->setPixAlPosX(roundToInt((getRightWithPad() - leftMargin) * value) + leftMargin);
    Window::updateSelf();
}

void Slider::buttonPressed(Button*)
{
    const Host& pointer = host();
    grabX = pointer.getMouseX() - knob->getLeft();
    grabY = pointer.getMouseY() - knob->getTop();
    valueAtPress = buttonPosToValue(knob->getPixPosX());
}

void Slider::buttonDragged(int x, int y, Button*)
{
    if (std::abs(y) <= kKnobReach)
        value = buttonPosToValue(x - grabX);
    else
        value = valueAtPress;
    value = clamp01(value);
}

// Held on the track, the knob's centre follows the pointer; held on the knob, the knob's own
// drag message (passed on below) sets the value again, keeping the point where it was taken.
void Slider::messageMouseDrag(int x, int y, int button, bool moved)
{
    const int px = pixParToCurX(x);
    value = clamp01(buttonPosToValue(px - knob->getPixWidth() / 2));
    Window::messageMouseDrag(x, y, button, moved);
}

void Slider::draw()
{
    if (trackMap)
    {
        const int L = getLeft(), R = getRight(), T = getTop(), H = getPixHeight();
        const float alpha = static_cast<float>(getOpacity());
        trackMap->setCell(trackRight);
        const int wr = trackMap->getCellWidth();
        const int y = T + H / 2 - trackMap->getCellHeight() / 2;
        trackMap->setCell(trackLeft);
        const int wl = trackMap->getCellWidth();
        trackMap->setClip(false, 0, 0, 0, 0);
        trackMap->blitAlphaRectFx(L, y, 0.0f, 1.0f, alpha, false, false);
        trackMap->setCell(trackMiddle);
        const int wm = trackMap->getCellWidth();
        if (wm > 0)
        {
            const int from = L + wl, to = R - wr;
            trackMap->setClip(true, from, 0, to, 10000);
            for (int k = 0; k <= (to - from) / wm; ++k)
                trackMap->blitAlphaRectFx(from + k * wm, y, 0.0f, 1.0f, alpha, false, false);
        }
        trackMap->setClip(false, 0, 0, 0, 0);
        trackMap->setCell(trackRight);
        trackMap->blitAlphaRectFx(R - wr, y, 0.0f, 1.0f, alpha, false, false);
    }
    Window::draw();
}

}  // namespace WGUI
