// A plain 2-D grid of cells, stored row by row.
#pragma once

#include <vector>

namespace WGUI
{

template <class T>
class Array2d
{
public:
    Array2d(int width, int height, const T& initial)
        : width(width > 0 ? width : 0), height(height > 0 ? height : 0),
          cells(static_cast<size_t>(this->width) * static_cast<size_t>(this->height), initial)
    {
    }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Cell (x, y) lies at x + y * width; callers keep to the grid (see inside()).
    T& at(int x, int y) { return cells[static_cast<size_t>(x + y * width)]; }
    const T& at(int x, int y) const { return cells[static_cast<size_t>(x + y * width)]; }
    T& operator()(int x, int y) { return at(x, y); }
    const T& operator()(int x, int y) const { return at(x, y); }

private:
    int width;
    int height;
    std::vector<T> cells;
};

}  // namespace WGUI
