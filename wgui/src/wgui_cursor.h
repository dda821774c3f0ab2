// The drawn mouse pointer: an arrow, a hand or a caret from the GUI's pictures, drawn with its
// shape's hot spot on the pointer's position.
#pragma once

namespace WGUI
{

class ImageMap;

class MouseCursor
{
public:
    enum
    {
        kArrow = 0,
        kHand = 1,
        kCaret = 2
    };

    MouseCursor();
    void show() { shown = true; }
    void hide() { shown = false; }
    bool isShown() const { return shown; }
    void setPos(int nx, int ny)
    {
        x = nx;
        y = ny;
    }
    void setCursorType(int t) { type = t; }
    int getCursorType() const { return type; }
    void update() {}
    void draw();

private:
    bool shown = true;
    int x = 0, y = 0;
    int hotX[3] = {0, 12, 7};
    int hotY[3] = {0, 1, 6};
    ImageMap* maps[3] = {nullptr, nullptr, nullptr};
    int cells[3] = {0, 0, 0};
    int type = kArrow;
};

}  // namespace WGUI
