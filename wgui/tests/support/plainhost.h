// The host a test runs the library on when it has no GUI manager: the windows lay out on the
// default display size (Window::setDefaultDisplaySize), there is no window tree, tooltip or
// drawn pointer (the pointer rests at 0, 0 and its calls do nothing), the skins are the
// defaults, the blend mode goes straight to the renderer (a test that draws has made one), and
// no frame runs transitions (a chain stays on its finished transition and goes with it).
#pragma once

#include "wgui_host.h"

namespace wguitest
{

class PlainHost : public WGUI::Host
{
public:
    int getWidth() const override;
    int getHeight() const override;
    WGUI::Window* getRoot() const override { return nullptr; }
    int getMouseX() const override { return 0; }
    int getMouseY() const override { return 0; }
    void setCursorType(int) override {}
    void showPointer(bool) override {}
    int getSkinMetric(int i) const override;
    // The "button" image map, when there is one.
    WGUI::ImageMap* getButtonMap() const override;
    int getButtonCell(int state, int i) const override;
    void setGlobalBlendMode(int mode) override;
    WGUI::Tooltip* getTooltip() const override { return nullptr; }
    bool runsTransitions() const override { return false; }
    // Nothing runs it: it goes at once.
    void addTransition(WGUI::Transition* t, WGUI::Window* w) override;
    void forgetWindow(WGUI::Window*) override {}
};

}  // namespace wguitest
