// GroupBox and GraphicGroupBox: a frame, plain or from the GUI's pictures, around an inner client
// window that holds what is added to the box.
#pragma once

#include "wgui_window.h"

namespace WGUI
{

class GroupBox : public Window
{
public:
    GroupBox();
    ~GroupBox() override;
    // Windows go into the client window, inset by one pixel.
    void addWindow(Window* w) override;
    void updateSelf() override;
    void draw() override;
    Window* getClient() const { return client.get(); }

private:
    std::unique_ptr<Window> client;
};

class GraphicGroupBox : public GroupBox
{
public:
    GraphicGroupBox() = default;
    void draw() override;
};

}  // namespace WGUI
