// The scrolling widgets: Scrollable with its bars, ListBox and TextBox.
#include "wgui_scroll.h"

#include <cstdlib>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "render/renderer.h"
#include "text/textgraphic.h"
#include "wgui_button.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_numbers.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"

namespace WGUI
{

namespace
{
// Paging repeats once the mouse has been held this long, at most this often.
const double kPageDelay = 0.5;
// messageMouseDrag compares mouseDownTime with kPageDelay and pageRepeatTime with kPageInterval;
// pageRepeatTime goes back to 0 after each repeated page.
const double kPageInterval = 0.1;
// A thumb drag holds while the pointer stays within this distance of the bar.
const int kDragReach = 150;

// Half-open: the right and bottom edges are outside, so the thumb and the track next to it never
// both contain a point.
bool inRect(int x, int y, int x1, int y1, int x2, int y2)
{
    return x >= x1 && x < x2 && y >= y1 && y < y2;
}

// Where a point lies on a scroll bar: on its thumb, on the track before the thumb (above or to
// the left), on the track after it, or elsewhere.
enum class BarHit
{
    kNone,
    kThumb,
    kBefore,
    kAfter
};

// Coordinates are in the widget's own pixels, as updateScrollable() laid the bar out. The thumb is
// tested first, so it wins; the track runs from the end of one arrow to the start of the other, so
// the arrows fall outside it.
BarHit hitBar(const Scrollable::Bar& b, int x, int y, bool vertical)
{
    if (inRect(x, y, b.thumbLeft, b.thumbTop, b.thumbRight, b.thumbBottom))
        return BarHit::kThumb;
    if (vertical ? inRect(x, y, b.left, b.top, b.right, b.thumbTop)
                 : inRect(x, y, b.left, b.top, b.thumbLeft, b.bottom))
        return BarHit::kBefore;
    if (vertical ? inRect(x, y, b.left, b.thumbBottom, b.right, b.bottom)
                 : inRect(x, y, b.thumbRight, b.top, b.right, b.bottom))
        return BarHit::kAfter;
    return BarHit::kNone;
}

// setContentX and setContentY pass lo 0 and a hi of at least 0, so their results lie in range.
int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

// Arrow sizes come from cells 0, 2, 4 and 6 of the "arrows" map; without that map the sizes keep
// their initial values. The buttons are made in the order up, down, left, right, which
// buttonPressed() and updateScrollable() rely on.
Scrollable::Scrollable()
{
    ImageMap* map = ImageMaps::get("arrows");
    if (map)
    {
        map->setCell(0);
        upArrowHeight = map->getCellHeight();
        vertBarWidth = map->getCellWidth();
        map->setCell(2);
        downArrowHeight = map->getCellHeight();
        map->setCell(4);
        leftArrowWidth = map->getCellWidth();
        horBarHeight = map->getCellHeight();
        map->setCell(6);
        rightArrowWidth = map->getCellWidth();
    }
    static const int kCells[4][4] = {{0, 1, 0, 0}, {2, 3, 2, 2}, {4, 5, 4, 4}, {6, 7, 6, 6}};
    for (int i = 0; i < 4; ++i)
    {
        // Each button is owned here, drawn and messaged as a child window, placed in pixels rather
        // than virtual coordinates, and reports back to this object.
        arrows[i] = std::make_unique<GraphicButton>();
        GraphicButton* b = arrows[i].get();
        b->setGraphic(map, kCells[i][0], kCells[i][1], kCells[i][2], kCells[i][3]);
        b->setUseVirtCoordPos(false, false);
        b->setUseVirtCoordDim(false, false);
        b->setListener(this);
        addWindow(b);
    }
}

Scrollable::~Scrollable()
{
    // Each button is detached with removeWindow before its unique_ptr frees it.
    for (std::unique_ptr<GraphicButton>& b : arrows)
    {
        removeWindow(b.get());
        b.reset();
    }
}

// 0 up, 1 down, 2 left, 3 right; any other index gives null.
GraphicButton* Scrollable::getArrowButton(int i) const
{
    return (i >= 0 && i < 4) ? arrows[i].get() : nullptr;
}

void Scrollable::setContentX(int x)
{
    // The offset stays in [0, content - view]: 500 wide content in a 300 wide view allows 0 to
    // 200, so 250 becomes 200; content no wider than the view allows only 0.
    const int most = contentWidth - viewWidth;
    contentX = clampInt(x, 0, most > 0 ? most : 0);
}

void Scrollable::setContentY(int y)
{
    const int most = contentHeight - viewHeight;
    contentY = clampInt(y, 0, most > 0 ? most : 0);
}

void Scrollable::setBackColour(float r, float g, float b, float a)
{
    backR = r;
    backG = g;
    backB = b;
    backA = a;
}

// Arrow presses move by arrowStep, clamped by the setters; a button that is not one of the four
// does nothing.
void Scrollable::buttonPressed(Button* b)
{
    if (b == arrows[0].get())
        setContentY(contentY - arrowStep);
    else if (b == arrows[1].get())
        setContentY(contentY + arrowStep);
    else if (b == arrows[2].get())
        setContentX(contentX - arrowStep);
    else if (b == arrows[3].get())
        setContentX(contentX + arrowStep);
}

// A held arrow keeps scrolling by the same step each time the button repeats.
void Scrollable::buttonRepeat(Button* b)
{
    buttonPressed(b);
}

void Scrollable::updateSelf()
{
    // The window's own update runs first, then the bars and the view are laid out for this frame.
    Window::updateSelf();
    updateScrollable();
}

// Vertical test, horizontal test against the narrowed view, then the vertical test again
// against the shortened view.
void Scrollable::updateScrollable()
{
    // Counts time since the last page step, for the repeat test in messageMouseDrag.
    pageRepeatTime += Timer::instance()->getDeltaT();
    const int W = getPixWidth(), H = getPixHeight();
    viewWidth = W;
    viewHeight = H;
    vertShown = false;
    horShown = false;
    // A 200 by 100 box with 16-pixel bars: content of 190 by 150 needs a vertical bar, which
    // narrows the view to 184, so a horizontal bar is needed too; content of 190 by 90 needs
    // neither.
    if (H < contentHeight)
    {
        vertShown = true;
        viewWidth = W - vertBarWidth;
    }
    // Content of 210 by 90 needs a horizontal bar first; that shortens the view to 84, under 90,
    // so the vertical bar is added after all and the view narrows to 184.
    if (viewWidth < contentWidth)
    {
        horShown = true;
        viewHeight = H - horBarHeight;
        if (viewHeight < contentHeight)
        {
            vertShown = true;
            viewWidth = W - vertBarWidth;
        }
        else
        {
            vertShown = false;
            viewWidth = W;
        }
    }
    if (vertShown)
    {
        // The vertical bar fills the column right of the view, between the arrows; it ends above
        // the horizontal bar when both show, since viewHeight is then already short.
        vbar.top = upArrowHeight;
        vbar.bottom = viewHeight - downArrowHeight;
        vbar.left = viewWidth;
        vbar.right = W;
        vbar.track = viewHeight - upArrowHeight - downArrowHeight;
        // Ratios in double; a content height of 0 cannot show a bar unless the box is negative.
        vbar.viewRatio = contentHeight > 0 ? double(viewHeight) / contentHeight : 1.0;
        // Example: view 84, content 168 and 16-pixel arrows give a 52-pixel track, ratio 0.5 and a
        // 26-pixel thumb; contentY 42 gives posRatio 0.25, so the thumb starts at 16 + 13 = 29.
        vbar.thumbLength = roundToInt(vbar.viewRatio * vbar.track);
        vbar.posRatio = contentHeight > 0 ? double(contentY) / contentHeight : 0.0;
        vbar.thumbTop = upArrowHeight + roundToInt(vbar.posRatio * vbar.track);
        vbar.thumbBottom = vbar.thumbTop + vbar.thumbLength;
        vbar.thumbLeft = viewWidth;
        vbar.thumbRight = W;
    }
    if (horShown)
    {
        // The horizontal bar mirrors the vertical one along the bottom row below the view, ending
        // left of the vertical bar when both show.
        hbar.left = leftArrowWidth;
        hbar.right = viewWidth - rightArrowWidth;
        hbar.top = viewHeight;
        hbar.bottom = H;
        hbar.track = viewWidth - leftArrowWidth - rightArrowWidth;
        hbar.viewRatio = contentWidth > 0 ? double(viewWidth) / contentWidth : 1.0;
        hbar.thumbLength = roundToInt(hbar.viewRatio * hbar.track);
        hbar.posRatio = contentWidth > 0 ? double(contentX) / contentWidth : 0.0;
        hbar.thumbLeft = leftArrowWidth + roundToInt(hbar.posRatio * hbar.track);
        hbar.thumbRight = hbar.thumbLeft + hbar.thumbLength;
        hbar.thumbTop = viewHeight;
        hbar.thumbBottom = H;
    }
    // Arrows of a hidden bar are hidden and not moved; shown ones sit at the ends of their bar.
    arrows[0]->setVisible(vertShown);
    arrows[1]->setVisible(vertShown);
    if (vertShown)
    {
        arrows[0]->setPixAlPos(viewWidth, 0);
        arrows[1]->setPixAlPos(viewWidth, viewHeight - downArrowHeight);
    }
    arrows[2]->setVisible(horShown);
    arrows[3]->setVisible(horShown);
    if (horShown)
    {
        arrows[2]->setPixAlPos(0, viewHeight);
        arrows[3]->setPixAlPos(viewWidth - rightArrowWidth, viewHeight);
    }
}

// Wheel events scroll by wheelStep through the clamping setters; every event then goes on to the
// base window.
void Scrollable::messageCallback(WEvent& e)
{
    switch (e.type)
    {
    case WEvent::kWheelUp: setContentY(contentY - wheelStep); break;
    case WEvent::kWheelDown: setContentY(contentY + wheelStep); break;
    case WEvent::kWheelLeft: setContentX(contentX - wheelStep); break;
    case WEvent::kWheelRight: setContentX(contentX + wheelStep); break;
    default: break;
    }
    Window::messageCallback(e);
}

void Scrollable::messageMousePressed(int x, int y, int button)
{
    // The press point and, for a thumb press, the offset at that moment are kept, because a drag
    // measures from them rather than from the last move.
    const int px = pixParToCurX(x), py = pixParToCurY(y);
    pressX = px;
    pressY = py;
    // A thumb press starts a drag; a track press pages towards the press.
    switch (vertShown ? hitBar(vbar, px, py, true) : BarHit::kNone)
    {
    case BarHit::kThumb:
        dragVert = true;
        contentYAtPress = contentY;
        break;
    case BarHit::kBefore:
        pageUp = true;
        setContentY(contentY - viewHeight);
        break;
    case BarHit::kAfter:
        pageDown = true;
        setContentY(contentY + viewHeight);
        break;
    case BarHit::kNone: break;
    }
    switch (horShown ? hitBar(hbar, px, py, false) : BarHit::kNone)
    {
    case BarHit::kThumb:
        dragHor = true;
        contentXAtPress = contentX;
        break;
    case BarHit::kBefore:
        pageLeft = true;
        setContentX(contentX - viewWidth);
        break;
    case BarHit::kAfter:
        pageRight = true;
        setContentX(contentX + viewWidth);
        break;
    case BarHit::kNone: break;
    }
    Window::messageMousePressed(x, y, button);
}

void Scrollable::messageMouseDrag(int x, int y, int button, bool moved)
{
    const int px = pixParToCurX(x), py = pixParToCurY(y);
    // Dragging the thumb by n pixels moves the content by n / perPixel: a 52-pixel track over 168
    // of content gives perPixel 0.31, so a 13-pixel drag scrolls about 42. Moving the pointer 150
    // or more pixels sideways from the bar puts the content back where it was at the press.
    if (dragVert)
    {
        int target = contentYAtPress;
        // Pixels of content per pixel of track; without a track the thumb cannot move.
        const double perPixel = contentHeight > 0 ? double(vbar.track) / contentHeight : 0.0;
        if (std::abs(px - vbar.thumbLeft) < kDragReach && perPixel > 0)
            target = roundToInt((py - pressY) / perPixel) + contentYAtPress;
        setContentY(target);
    }
    if (dragHor)
    {
        int target = contentXAtPress;
        const double perPixel = contentWidth > 0 ? double(hbar.track) / contentWidth : 0.0;
        if (py > hbar.thumbTop - kDragReach && py < hbar.thumbBottom + kDragReach && perPixel > 0)
            target = roundToInt((px - pressX) / perPixel) + contentXAtPress;
        setContentX(target);
    }
    // Repeats start only after the press has been held for kPageDelay and then come at most once
    // per kPageInterval; only the first matching flag acts, and each continues only while the
    // pointer is still beyond the thumb, so paging stops once the thumb reaches the pointer.
    if (mouseDownTime > kPageDelay && pageRepeatTime > kPageInterval)
    {
        if (pageUp && py < vbar.thumbTop)
        {
            pageRepeatTime = 0;
            setContentY(contentY - viewHeight);
        }
        else if (pageDown && py >= vbar.thumbBottom)
        {
            pageRepeatTime = 0;
            setContentY(contentY + viewHeight);
        }
        else if (pageLeft && px < hbar.thumbLeft)
        {
            pageRepeatTime = 0;
            setContentX(contentX - viewWidth);
        }
        else if (pageRight && px >= hbar.thumbRight)
        {
            pageRepeatTime = 0;
            setContentX(contentX + viewWidth);
        }
    }
    Window::messageMouseDrag(x, y, button, moved);
}

void Scrollable::messageMouseReleased(int x, int y, int button)
{
    // A release inside or outside the widget ends every drag and every paging, so no flag outlives
    // the press.
    dragVert = pageUp = pageDown = dragHor = pageLeft = pageRight = false;
    Window::messageMouseReleased(x, y, button);
}

void Scrollable::messageMouseReleasedOut(int x, int y, int button)
{
    dragVert = pageUp = pageDown = dragHor = pageLeft = pageRight = false;
    Window::messageMouseReleasedOut(x, y, button);
}

void Scrollable::draw()
{
    const int L = getLeft(), T = getTop(), R = getRight(), B = getBottom();
    const double a = getOpacity();
    // The background is skipped when nearly transparent; its alpha is scaled by the window's
    // opacity.
    if (backA > 0.01f)
        Shapes::drawFillRect(L, T, R, B, backR, backG, backB, backA * getOpacity());
    // Tracks are light grey with the thumb on top; Window::draw() runs last, so the arrow buttons
    // and other children are drawn over the bars.
    if (vertShown)
    {
        Shapes::drawFillRect(L + vbar.left, T + vbar.top, L + vbar.right, T + vbar.bottom, 0.8, 0.8, 0.8, a);
        drawBar(L + vbar.thumbLeft, T + vbar.thumbTop, L + vbar.thumbRight, T + vbar.thumbBottom);
    }
    if (horShown)
    {
        Shapes::drawFillRect(L + hbar.left, T + hbar.top, L + hbar.right, T + hbar.bottom, 0.8, 0.8, 0.8, a);
        drawBar(L + hbar.thumbLeft, T + hbar.thumbTop, L + hbar.thumbRight, T + hbar.thumbBottom);
    }
    Window::draw();
}

// A raised bevel: two light lines along the top and left and two dark ones along the bottom and
// right, the outer line on the edge and the inner one a pixel in, all kept inside the exclusive x2
// and y2.
void Scrollable::drawBar(int x1, int y1, int x2, int y2)
{
    const double a = getOpacity();
    Shapes::drawFillRect(x1, y1, x2, y2, 0.75, 0.75, 0.75, a);
    Shapes::drawLine(x1 + 1, y1 + 1, x2 - 2, y1 + 1, 0.9, 0.9, 0.9, a);
    Shapes::drawLine(x1, y1, x2 - 1, y1, 0.9, 0.9, 0.9, a);
    Shapes::drawLine(x1 + 1, y1 + 1, x1 + 1, y2 - 2, 0.9, 0.9, 0.9, a);
    Shapes::drawLine(x1, y1, x1, y2 - 1, 0.9, 0.9, 0.9, a);
    Shapes::drawLine(x1 + 1, y2 - 2, x2 - 2, y2 - 2, 0.2, 0.2, 0.2, a);
    Shapes::drawLine(x1, y2 - 1, x2 - 1, y2 - 1, 0.2, 0.2, 0.2, a);
    Shapes::drawLine(x2 - 2, y1 + 1, x2 - 2, y2 - 2, 0.2, 0.2, 0.2, a);
    Shapes::drawLine(x2 - 1, y1, x2 - 1, y2 - 1, 0.2, 0.2, 0.2, a);
}

// ---------------------------------------------------------------------------------------------

ListBox::ListBox()
{
    vertArrowScroll = false;
    // Arrows move by one text line; with no font the line height, and so the step, is 0.
    arrowStep = lineHeight();
}

ListBox::~ListBox()
{
    // The items, then the columns.
    items.clear();
    columns.clear();
}

// 0 without a font; every caller that divides or snaps by it checks for 0 first.
int ListBox::lineHeight() const
{
    Font* f = getFont();
    return f ? f->getHeightPix() : 0;
}

void ListBox::addItem(str s)
{
    // The list owns its items through unique_ptr; clear() and the destructor free them.
    items.push_back(std::make_unique<ListBoxItem>(1, s));
}

void ListBox::addColumn(int left, int right, int align)
{
    // left and right are pixel offsets from the item's x; drawItemText() cuts right to the view
    // width.
    auto c = std::make_unique<ColumnDescription>();
    c->left = left;
    c->right = right;
    c->alignment = align;
    columns.push_back(std::move(c));
}

void ListBox::clear()
{
    items.clear();
    // With no items left, the selection always becomes -1, even when mustBeSelected is set; the
    // listener hears of it if it changed.
    setSelected(-1);
}

str ListBox::getString(int i) const
{
    // Out of range, with no columns, or for an empty item, the text is "".
    if (i < 0 || i >= getNumItems() || columns.empty())
        return str("");
    const ListBoxItem* item = items[static_cast<size_t>(i)].get();
    return item->empty() ? str("") : item->front();
}

void ListBox::setContentY(int y)
{
    const int lh = lineHeight();
    if (lh > 0)
        y = lh * roundToInt(double(y) / lh);
    Scrollable::setContentY(y);
}

// The view height is right only after the bars were decided, so a selection made between
// frames is scrolled into view again at the next update.
void ListBox::setSelected(int i)
{
    const int old = selected;
    const int count = getNumItems();
    // An index in range becomes the selection through makeItemVisible(). Out of range clears it,
    // except when mustBeSelected is set and items exist, which keeps the old one.
    if (i >= 0 && i < count)
    {
        makeItemVisible(i);
        makeVisiblePending = true;
    }
    else if (!(mustBeSelected && count > 0))
    {
        selected = -1;
    }
    // The listener is told only when the selection really changed.
    if (listener && selected != old)
        listener->itemSelected(this, selected);
}

void ListBox::makeItemVisible(int i)
{
    // The selection is set before the line-height check, so without a font the item is selected
    // but nothing scrolls.
    if (i < 0 || i >= getNumItems())
        return;
    selected = i;
    const int lh = lineHeight();
    if (lh <= 0)
        return;
    const int top = lh * i;
    const int d = top - contentY;
    if (d < 0)
        setContentY(top);
    // Scrolls so the item is the last whole line: 20-pixel lines, a 100-pixel view and item 7 give
    // setContentY(140 - 20 * 4) = 60, showing items 3 to 7.
    if (!(lh + d < viewHeight))
        setContentY(lh * i - lh * (viewHeight / lh - 1));
}

void ListBox::updateSelf()
{
    // The content height is set before the bars are decided, so the view height used below is this
    // frame's.
    setContentSize(0, getNumItems() * lineHeight());
    Scrollable::updateSelf();
    if (makeVisiblePending)
    {
        makeVisiblePending = false;
        makeItemVisible(selected);
    }
}

void ListBox::messageMousePressed(int x, int y, int button)
{
    const int px = pixParToCurX(x), py = pixParToCurY(y);
    const int lh = lineHeight();
    // The line under the pointer: py 45 with contentY 40 and 20-pixel lines selects (45 + 40) / 20
    // = 4. A press below the last item passes an out-of-range index, which clears the selection
    // unless one must stay. Presses on the bars fall outside the view and are left to Scrollable.
    if (px >= 0 && px < viewWidth && py >= 0 && py < viewHeight && lh > 0)
        setSelected((py + contentY) / lh);
    Scrollable::messageMousePressed(x, y, button);
}

void ListBox::messageCallback(WEvent& e)
{
    // Wheel events are handled first; Up and Down then move the selection by one, stopping at the
    // first and last items.
    Scrollable::messageCallback(e);
    if (e.type == WEvent::kKeyDown)
    {
        if (e.key == Input::kUp && selected > 0)
            setSelected(selected - 1);
        else if (e.key == Input::kDown && selected < getNumItems() - 1)
            setSelected(selected + 1);
    }
}

void ListBox::draw()
{
    Scrollable::draw();
    const int L = getLeft(), T = getTop();
    const double a = getOpacity();
    const int lh = lineHeight();
    Font* f = getFont();
    for (int i = 0; i < getNumItems(); ++i)
    {
        const int y = lh * i - contentY;
        // Lines only partly inside the view are skipped, so no line is drawn cut off.
        if (y < 0 || y + lh > viewHeight)
            continue;
        // The colour is set before every item, so the selected one's white text does not carry
        // over to the rest, which are black.
        if (i == selected)
        {
            Shapes::drawFillRect(L - contentX, T + y, L + viewWidth, T + y + lh, 0.2, 0.2, 1.0, a);
            if (f)
                f->setColour(1, 1, 1, a);
        }
        else if (f)
        {
            f->setColour(0, 0, 0, a);
        }
        drawItemText(*items[static_cast<size_t>(i)], L - contentX, T + y);
    }
}

void ListBox::drawItemText(const ListBoxItem& item, int x, int y)
{
    Font* f = getFont();
    if (!f)
        return;
    // Cells beyond the column count and columns beyond the item's cells are both skipped.
    for (size_t c = 0; c < columns.size() && c < item.size(); ++c)
    {
        const ColumnDescription& col = *columns[c];
        const int right = col.right < viewWidth ? col.right : viewWidth;
        // Alignments 0, 1 and 4 are the font's own; a cell wider than its column shrinks.
        if (col.alignment == 0 || col.alignment == 1 || col.alignment == 4)
            f->drawStringInBox(item[c], col.left + x, right + x, y, col.alignment);
    }
}

// ---------------------------------------------------------------------------------------------

TextBox::TextBox()
{
    Font* f = getFont();
    // The text graphic uses the font's name and pixel height, 16 when there is no font;
    // updateSelf() sets its real rectangle and draw() sets its colour every frame.
    graphic = TTextGraphic::Create(str(""), 10000, 10000, 0, f ? f->getFontName().c_str() : "",
                                   static_cast<unsigned>(f && f->getHeightPix() > 0 ? f->getHeightPix() : 16),
                                   TColor(1, 1, 1, 1));
    arrowStep = lineHeight();
}

TextBox::~TextBox()
{
    // The graphic made in the constructor belongs to this box and is destroyed with it.
    TTextGraphic::Destroy(graphic);
}

int TextBox::lineHeight() const
{
    Font* f = getFont();
    return f ? f->getHeightPix() : 0;
}

void TextBox::setText(str t)
{
    text = t;
    // relayout makes the next update wrap the new text to the box again.
    relayout = true;
    graphic->SetText(t);
}

void TextBox::setContentY(int y)
{
    const int lh = lineHeight();
    if (lh > 0)
        y = lh * roundToInt(double(y) / lh);
    Scrollable::setContentY(y);
}

void TextBox::updateSelf()
{
    // Window::updateSelf runs here and updateScrollable() is called directly below, so the base
    // update runs once per frame and the bars use this frame's text height.
    Window::updateSelf();
    const int W = getPixWidth() > 0 ? getPixWidth() : 0;
    const int H = getPixHeight() > 0 ? getPixHeight() : 0;
    TRect bounds;
    if (relayout)
    {
        // Wrapped at full width first; if the text is then taller than the box, it is wrapped
        // again narrower by the bar width so that no text lies under the vertical bar.
        graphic->SetTextRect(static_cast<unsigned>(W), static_cast<unsigned>(H));
        graphic->GetTextBounds(&bounds, 1.0f);
        if (bounds.Height() > H)
        {
            const int narrower = W - vertBarWidth;
            graphic->SetTextRect(static_cast<unsigned>(narrower > 0 ? narrower : 0),
                                 static_cast<unsigned>(H));
        }
        relayout = false;
    }
    graphic->GetTextBounds(&bounds, 1.0f);
    setContentSize(0, bounds.Height());
    updateScrollable();
}

// The text is drawn shifted up by the content offset and clipped to the view, so it scrolls
// with the bar; at offset 0 it is drawn where the unscrolled box would draw it.
void TextBox::draw()
{
    Scrollable::draw();
    const int L = getLeft(), T = getTop();
    const double a = getOpacity();
    graphic->SetColor(TColor(0, 0, 0, static_cast<float>(a)));
    TRenderer* renderer = TRenderer::GetInstance();
    // The clip rectangle starts at the box corner limited to 0 and spans the view, never with a
    // negative size, because TURect takes unsigned values.
    const int cx1 = L > 0 ? L : 0, cy1 = T > 0 ? T : 0;
    const int cx2 = L + viewWidth > cx1 ? L + viewWidth : cx1;
    const int cy2 = T + viewHeight > cy1 ? T + viewHeight : cy1;
    renderer->PushClippingRectangle(TURect(static_cast<uint32_t>(cx1), static_cast<uint32_t>(cy1),
                                           static_cast<uint32_t>(cx2), static_cast<uint32_t>(cy2)));
    // The text's top is moved up by contentY, so scrolling by one line lifts the text one line
    // under the clip.
    graphic->Draw(TRect(L, T - contentY, L + 10000, T + viewHeight), 1.0f, 0, 1.0f, nullptr);
    renderer->PopClippingRectangle();
}

}  // namespace WGUI
