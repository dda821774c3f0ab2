// Slider: a horizontal value from 0 to 1, set by dragging its knob along the track or by holding
// the track.
#pragma once

#include "wgui_window.h"

namespace WGUI
{

class GraphicButton;
class ImageMap;

class Slider : public Window, public Listener
{
public:
    Slider();
    ~Slider() override;

    void buttonPressed(Button* b) override;
    void buttonDragged(int x, int y, Button* b) override;
    void updateSelf() override;
    void draw() override;
    void messageMouseDrag(int x, int y, int button, bool moved) override;

    void setListener(Listener* l) { listener = l; }
    // Stored clamped to [0, 1]; the listener hears of it at the next update.
    void setSliderValue(double v);
    double getSliderValue() const { return value; }
    int getRightWithPad() const;
    double buttonPosToValue(int x) const;
    GraphicButton* getKnob() const { return knob.get(); }

private:
    std::unique_ptr<GraphicButton> knob;
    ImageMap* trackMap;
    int trackLeft = 27, trackRight = 29, trackMiddle = 28;
    int grabX = 0, grabY = 0;
    double valueAtPress = 0.5;
    int leftMargin = 5, rightMargin = 5;
    double value = 0.5;
    double lastReported = 0.5;
    Listener* listener = nullptr;
};

}  // namespace WGUI
