// The drawn mouse pointer, the data folder prefixes, the leftover debug-file singleton and the
// plain 2-D grid.
#pragma once

#include <vector>

#include "foundation/singletons.h"
#include "foundation/str.h"

namespace WGUI
{

class ImageMap;

// A pointer picture drawn by the GUI itself at a stored position; setPos() each frame and draw()
// last keep it on top of what was drawn before.
class MouseCursor
{
public:
    // The values index maps, hotX, hotY and cells, so they must stay 0 to 2.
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
    // Any value is kept; draw() shows nothing while it is outside kArrow to kCaret.
    void setCursorType(int t) { type = t; }
    int getCursorType() const { return type; }
    void update() {}
    void draw();

private:
    // The cursor starts shown, at (0, 0), as an arrow.
    bool shown = true;
    int x = 0, y = 0;
    // Per-type hot-spot offsets in pixels: the hand is drawn 12 left and 1 up of (x, y), the arrow
    // exactly at it.
    int hotX[3] = {0, 12, 7};
    int hotY[3] = {0, 1, 6};
    // Filled by the constructor; an entry stays null when the lookup finds nothing.
    ImageMap* maps[3] = {nullptr, nullptr, nullptr};
    // Every type is drawn from cell 0 of its map.
    int cells[3] = {0, 0, 0};
    int type = kArrow;
};

// Folder prefixes built by joining each folder name onto base; with base empty, getGraphics()
// gives "graphics/". The preferences prefix does not use base.
class Pathnames
{
public:
    QF_HELD_SINGLETON(Pathnames);

    // The references point into the singleton's members, so they stay valid only as long as the
    // instance does.
    const str& getLevels() const { return levels; }
    const str& getGraphics() const { return graphics; }
    const str& getSound() const { return sounds; }
    const str& getFonts() const { return fonts; }
    const str& getPreferences() const { return preferences; }

private:
    // Private, so instances come only through the held-singleton macro.
    Pathnames();
    str gameWord, base, levels, graphics, sounds, music, fonts, preferences;
};

// Only deletion remains of the debug file.
class DebugFile
{
public:
    static void deleteInstance();
};

template <class T>
class Array2d
{
public:
    // Negative sizes become 0, giving an empty grid; the cell count is multiplied in size_t, so a
    // 3 by 2 grid holds 6 copies of initial.
    Array2d(int width, int height, const T& initial)
        : width(width > 0 ? width : 0), height(height > 0 ? height : 0),
          cells(static_cast<size_t>(this->width) * static_cast<size_t>(this->height), initial)
    {
    }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The test to make before at() or operator(), which do no bounds checks.
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Cell (x, y) lies at x + y * width; callers keep to the grid (see inside()).
    T& at(int x, int y) { return cells[static_cast<size_t>(x + y * width)]; }
    const T& at(int x, int y) const { return cells[static_cast<size_t>(x + y * width)]; }
    T& operator()(int x, int y) { return at(x, y); }
    const T& operator()(int x, int y) const { return at(x, y); }

private:
    int width;
    int height;
    // Row-major: row y is the run of width cells starting at y * width.
    std::vector<T> cells;
};

}  // namespace WGUI
