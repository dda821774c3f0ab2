// Window: the tree, layout, transitions, hit testing and message routing of every screen and widget.
#include "wgui_window.h"

#include <algorithm>

#include "wgui_font.h"
#include "wgui_host.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace WGUI
{

// The default display size sets the sprite frame of each window built later; 800 by 600 gives
// -400..400 across and -300..300 down.
int Window::sDisplayWidth = 800;
int Window::sDisplayHeight = 600;

void Window::setDefaultDisplaySize(int width, int height)
{
    sDisplayWidth = width;
    sDisplayHeight = height;
}

// The sprite bounds are read from the static size when the window is built, so
// setDefaultDisplaySize affects only windows constructed after it.
Window::Window()
    : spriteLeft(-(sDisplayWidth / 2)), spriteRight(sDisplayWidth / 2), spriteTop(-(sDisplayHeight / 2)),
      spriteBottom(sDisplayHeight / 2), tooltipText("None"), font(Fonts::getFont(0))
{
}

Window::~Window()
{
    // The transition is destroyed while the window is still whole and linked into its tree.
    transition.reset();
    // Children are not owned, but must not keep pointing at a parent that is gone; and a
    // parent must not keep a deleted child in its list.
    for (Window* child : children)
        if (child->parent == this)
            child->parent = nullptr;
    children.clear();
    // The edit counter moves with each change to the child list, and a ChildSnapshot records it
    // when it is taken.
    ++childEdits;
    if (parent)
        parent->removeWindow(this);
    // A transition queued for this window must not be attached to it later, and no chained
    // transition may still name it.
    host().forgetWindow(this);
    Transition::forgetWindow(this);
}

// ---- coordinates ------------------------------------------------------------------------------

int Window::virtToPixX(double v) const
{
    // Virtual values are fractions of the parent's pixel size: a parent 800 wide and v = 0.25 give
    // 200, rounded and then passed through pixClamp.
    return pixClamp(roundToInt(parentPixWidth * v));
}
int Window::virtToPixY(double v) const
{
    return pixClamp(roundToInt(parentPixHeight * v));
}
int Window::virtToPixWidth(double v) const
{
    return pixClamp(roundToInt(parentPixWidth * v));
}
int Window::virtToPixHeight(double v) const
{
    return pixClamp(roundToInt(parentPixHeight * v));
}
double Window::pixToVirtX(int p) const
{
    return static_cast<double>(p) / parentPixWidth;
}
double Window::pixToVirtY(int p) const
{
    return static_cast<double>(p) / parentPixHeight;
}
double Window::pixToVirtWidth(int p) const
{
    return static_cast<double>(p) / parentPixWidth;
}
double Window::pixToVirtHeight(int p) const
{
    return static_cast<double>(p) / parentPixHeight;
}
int Window::curVirtToPixX(double v) const
{
    return pixClamp(roundToInt(pixWidth * v));
}
int Window::curVirtToPixY(double v) const
{
    return pixClamp(roundToInt(pixHeight * v));
}
int Window::curVirtToPixWidth(double v) const
{
    return pixClamp(roundToInt(pixWidth * v));
}
int Window::curVirtToPixHeight(double v) const
{
    return pixClamp(roundToInt(pixHeight * v));
}
double Window::curPixToVirtX(int p) const
{
    return static_cast<double>(p) / pixWidth;
}
double Window::curPixToVirtY(int p) const
{
    return static_cast<double>(p) / pixHeight;
}
double Window::curPixToVirtWidth(int p) const
{
    return static_cast<double>(p) / pixWidth;
}
double Window::curPixToVirtHeight(int p) const
{
    return static_cast<double>(p) / pixHeight;
}

// Maps spriteLeft..spriteRight linearly onto this window's pixels, starting at its left edge:
// sprite -400..400, width 800 and left 0 send s = 0 to 400.
double Window::spriteToScreenX(double s) const
{
    return (s - spriteLeft) / (spriteRight - spriteLeft) * pixWidth + getLeft();
}

double Window::spriteToScreenY(double s) const
{
    return (s - spriteTop) / (spriteBottom - spriteTop) * pixHeight + getTop();
}

double Window::spriteToScreenWidth(double s) const
{
    return s / (spriteRight - spriteLeft) * pixWidth;
}

double Window::spriteToScreenHeight(double s) const
{
    return s / (spriteBottom - spriteTop) * pixHeight;
}

// Inverse of spriteToScreenX, so a screen pixel maps back into sprite space.
double Window::screenToSpriteX(double p) const
{
    return (p - getLeft()) * (spriteRight - spriteLeft) / pixWidth + spriteLeft;
}

double Window::screenToSpriteY(double p) const
{
    return (p - getTop()) * (spriteBottom - spriteTop) / pixHeight + spriteTop;
}

Vector2d Window::getMouseSpritePos() const
{
    const Host& h = host();
    return Vector2d(screenToSpriteX(h.getMouseX()), screenToSpriteY(h.getMouseY()));
}

// ---- setters ----------------------------------------------------------------------------------

void Window::setVirtPos(double x, double y)
{
    // Both units are kept in step; later layout recomputes one from the other according to the
    // useVirtCoord flags.
    virtPosX = x;
    virtPosY = y;
    pixPosX = virtToPixX(x);
    pixPosY = virtToPixY(y);
}

void Window::setPixPosX(int p)
{
    pixPosX = pixClamp(p);
    virtPosX = pixToVirtX(p);
}

void Window::setPixPosY(int p)
{
    pixPosY = pixClamp(p);
    virtPosY = pixToVirtY(p);
}

void Window::setVirtSize(double w, double h)
{
    setVirtWidth(w);
    setVirtHeight(h);
}

void Window::setVirtWidth(double w)
{
    // Any explicit width or height clears naturalSize.
    naturalSize = false;
    virtWidth = w;
    pixWidth = virtToPixWidth(w);
}

void Window::setVirtHeight(double h)
{
    naturalSize = false;
    virtHeight = h;
    pixHeight = virtToPixHeight(h);
}

void Window::setPixSize(int w, int h)
{
    setPixWidth(w);
    setPixHeight(h);
}

void Window::setPixWidth(int w)
{
    naturalSize = false;
    pixWidth = pixClamp(w);
    virtWidth = pixToVirtWidth(w);
}

void Window::setPixHeight(int h)
{
    naturalSize = false;
    pixHeight = pixClamp(h);
    virtHeight = pixToVirtHeight(h);
}

void Window::setVirtAlPos(double x, double y)
{
    setVirtAlPosX(x);
    setVirtAlPosY(y);
}

void Window::setVirtAlPosX(double x)
{
    // The aligned position is an offset from the edge chosen by alignH; calcAlignCoord turns it
    // into the real position.
    alignedVirtX = x;
    alignedPixX = virtToPixX(x);
}

void Window::setVirtAlPosY(double y)
{
    alignedVirtY = y;
    alignedPixY = virtToPixY(y);
}

void Window::setPixAlPos(int x, int y)
{
    setPixAlPosX(x);
    setPixAlPosY(y);
}

void Window::setPixAlPosX(int x)
{
    alignedPixX = pixClamp(x);
    alignedVirtX = pixToVirtX(alignedPixX);
}

void Window::setPixAlPosY(int y)
{
    alignedPixY = pixClamp(y);
    alignedVirtY = pixToVirtY(alignedPixY);
}

void Window::setCenterX()
{
    // The difference is taken in long long so it cannot overflow int before pixClamp; it centres
    // on the host, not the parent: host 800 and width 200 give 300.
    setPixAlPosX(pixClamp((static_cast<long long>(host().getWidth()) - pixWidth) / 2));
}

void Window::setCenterY()
{
    setPixAlPosY(pixClamp((static_cast<long long>(host().getHeight()) - pixHeight) / 2));
}

void Window::setOpacitySelf(double o)
{
    // o is bounded to 0..1 before it is stored.
    boundDouble(o, 0.0, 1.0);
    opacitySelf = o;
}

void Window::setOpacity(double o)
{
    boundDouble(o, 0.0, 1.0);
    opacity = o;
}

void Window::setFont(int n)
{
    setFont(Fonts::getFont(n));
}

// ---- tree -------------------------------------------------------------------------------------

void Window::addWindow(Window* w)
{
    // A window cannot hold itself or one of its ancestors: the tree would become a cycle.
    for (const Window* a = this; a; a = a->parent)
        if (a == w)
            return;
    // A null w passes the cycle loop without matching, so it is caught here.
    if (!w)
        return;
    // A window has one place in one list.
    if (w->parent && w->parent != this)
        w->parent->removeWindow(w);
    // If w is already a child it is taken out first, so adding it again moves it to the top
    // instead of listing it twice.
    children.remove(w);
    ++childEdits;
    addToTop(w);
    // The parent is set only after w is in the list.
    w->setParent(this);
}

void Window::addToTop(Window* w)
{
    // The front of the list is the top: always-on-top windows go first, and others go just before
    // the first ordinary child, e.g. [A(on top), B, C] plus D gives [A, D, B, C].
    if (!w)
        return;
    ++childEdits;
    if (w->isAlwaysOnTop())
    {
        children.push_front(w);
        return;
    }
    auto it = std::find_if(children.begin(), children.end(), [](Window* c) { return !c->isAlwaysOnTop(); });
    children.insert(it, w);
}

void Window::removeWindow(Window* w)
{
    if (!w)
        return;
    // Queued move-to-top requests for w are dropped too, and w's parent is cleared only if it
    // names this window.
    children.remove(w);
    ++childEdits;
    toTopQueue.remove(w);
    if (w->parent == this)
        w->setParent(nullptr);
}

void Window::moveChildToTop(Window* w)
{
    // Requests for windows that are no longer children, deleted ones included, are ignored.
    if (!w || !stillChild(w))
        return;
    children.remove(w);
    ++childEdits;
    addToTop(w);
}

void Window::moveChildToTopMes(Window* w)
{
    // Requests are queued and applied at the end of update, after the walk over the children, so
    // the list is not reordered while it is walked.
    toTopQueue.push_back(w);
}

void Window::moveChildToTopMes(str n)
{
    // getChild may return null; moveChildToTop ignores it.
    toTopQueue.push_back(getChild(n));
}

void Window::processChildToTopMes()
{
    while (!toTopQueue.empty())
    {
        // Each entry is popped before it is acted on.
        Window* w = toTopQueue.front();
        toTopQueue.pop_front();
        moveChildToTop(w);
    }
}

Window* Window::getChild(str n) const
{
    // With duplicate names the first in list order, the topmost, is returned.
    for (Window* child : children)
        if (child->getName() == n)
            return child;
    return nullptr;
}

bool Window::setChildVisible(str n, bool v)
{
    Window* child = getChild(n);
    if (!child)
        return false;
    child->setVisible(v);
    return true;
}

// Each nesting level of walks on one window gets its own pooled buffer, indexed by depth: a
// handler that starts another walk gets a fresh buffer, and buffers are reused rather than
// reallocated. The vectors sit behind unique_ptr so the one a snapshot points at stays put when
// the pool grows.
Window::ChildSnapshot::ChildSnapshot(const Window* owner) : owner(owner), edits(owner->childEdits)
{
    if (owner->snapshotDepth == owner->snapshotBuffers.size())
        owner->snapshotBuffers.push_back(std::make_unique<std::vector<Window*>>());
    items = owner->snapshotBuffers[owner->snapshotDepth++].get();
    items->assign(owner->children.begin(), owner->children.end());
}

// Depth is a counter, so snapshots of one window must end in reverse order of creation.
Window::ChildSnapshot::~ChildSnapshot()
{
    --owner->snapshotDepth;
}

bool Window::stillChild(const Window* w) const
{
    // The list is searched first: a window deleted during the walk is no longer in it, and
    // must not be looked at.
    return w && std::find(children.begin(), children.end(), w) != children.end() && w->parent == this;
}

// ---- hit testing ------------------------------------------------------------------------------

bool Window::dontCheckContains()
{
    // Hidden windows, windows in a transition, and children of a window in a transition are never
    // hit.
    return (parent && parent->getTransition()) || !visible || transition;
}

bool Window::contains(double x, double y)
{
    if (dontCheckContains())
        return false;
    // The rectangle is half-open: with position 10 and width 5, 10..14 hit and 15 does not.
    return virtPosX <= x && x < virtPosX + virtWidth && virtPosY <= y && y < virtPosY + virtHeight;
}

bool Window::contains(int x, int y)
{
    if (dontCheckContains())
        return false;
    return pixPosX <= x && x < pixPosX + pixWidth && pixPosY <= y && y < pixPosY + pixHeight;
}

bool Window::someChildContains(int x, int y)
{
    // x and y are in the parent's pixels; the children are tested in this window's pixels.
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    for (Window* child : childSnapshot())
        if (stillChild(child) && child->contains(cx, cy))
            return true;
    return false;
}

bool Window::someChildIsActive()
{
    for (Window* child : children)
        if (child->isActive())
            return true;
    return false;
}

Window* Window::childAt(int cx, int cy)
{
    // The walk runs front to back, so the topmost child under the point wins.
    for (Window* child : childSnapshot())
        if (stillChild(child) && child->contains(cx, cy))
            return child;
    return nullptr;
}

// ---- transitions ------------------------------------------------------------------------------

void Window::setTransition(Transition* t)
{
    if (t == transition.get())
        return;  // already running: deleting it would leave a dangling pointer
    // The old one goes first, then the new one is stored.
    transition.reset();
    transition.reset(t);
    // When called from within transitionFinished, the flag tells updateSelf that the finished
    // transition is gone and the new one must be kept.
    if (inTransitionFinished)
        transitionReplaced = true;
    if (t)
        t->setWindow(this);
}

void Window::setTransition(std::unique_ptr<Transition> t)
{
    setTransition(t.release());
}

// ---- update -----------------------------------------------------------------------------------

void Window::update()
{
    // The state at the start of the frame is kept: draw uses wasVisible and messageCallback uses
    // wasActive, so a change made during this frame counts only from the next frame.
    wasActive = active;
    wasVisible = visible;
    if (!visible)
        return;
    updateSelf();
    updateChildren();
    processChildToTopMes();
}

void Window::updateChildren()
{
    ChildSnapshot walk = childSnapshot();
    // Children are updated back to front, so the topmost is updated last.
    for (auto it = walk.rbegin(); it != walk.rend(); ++it)
        if (walk.holds(*it))
            (*it)->update();
}

void Window::calcAlignCoord()
{
    // For each axis and dimension, the flag chooses which unit is the source and which is derived
    // from it.
    if (useVirtCoordPosX)
        alignedPixX = virtToPixX(alignedVirtX);
    else
        alignedVirtX = pixToVirtX(alignedPixX);
    if (useVirtCoordPosY)
        alignedPixY = virtToPixY(alignedVirtY);
    else
        alignedVirtY = pixToVirtY(alignedPixY);

    if (useVirtCoordDimW)
        pixWidth = virtToPixWidth(virtWidth);
    else
        virtWidth = pixToVirtWidth(pixWidth);
    if (useVirtCoordDimH)
        pixHeight = virtToPixHeight(virtHeight);
    else
        virtHeight = pixToVirtHeight(pixHeight);

    switch (alignH)
    {
    case kAlignLeft:
        virtPosX = alignedVirtX;
        pixPosX = alignedPixX;
        break;
    case kAlignRight:
        // The aligned offset is measured from the parent's right edge: parent 800, width 200 and
        // offset 50 give 550.
        virtPosX = 1.0 - virtWidth - alignedVirtX;
        pixPosX = pixClamp(static_cast<long long>(parentPixWidth) - pixWidth - alignedPixX);
        break;
    case kAlignCenter:
        // Centring ignores the aligned offset.
        virtPosX = (1.0 - virtWidth) * 0.5;
        pixPosX = roundToInt((static_cast<double>(parentPixWidth) - pixWidth) * 0.5);
        break;
    default: break;
    }
    switch (alignV)
    {
    case kAlignTop:
        virtPosY = alignedVirtY;
        pixPosY = alignedPixY;
        break;
    case kAlignBottom:
        virtPosY = 1.0 - virtHeight - alignedVirtY;
        pixPosY = pixClamp(static_cast<long long>(parentPixHeight) - pixHeight - alignedPixY);
        break;
    case kAlignCenter:
        virtPosY = (1.0 - virtHeight) * 0.5;
        pixPosY = roundToInt((static_cast<double>(parentPixHeight) - pixHeight) * 0.5);
        break;
    default: break;
    }
}

void Window::calcOpacity()
{
    // Opacity multiplies down the tree: a parent at 0.5 and self at 0.8 give 0.4.
    double o = opacityParent * opacitySelf;
    boundDouble(o, 0.0, 1.0);
    opacity = o;
}

void Window::updateSelf()
{
    // mouseDownTime counts the time since the press, frame by frame.
    if (mouseDownIn)
        mouseDownTime += Timer::instance()->getDeltaT();
    if (parent)
    {
        // Parents update themselves before their children, so these values are from this frame.
        parentPixPosX = parent->getAbsPixPosX();
        parentPixPosY = parent->getAbsPixPosY();
        parentPixWidth = parent->getPixWidth();
        parentPixHeight = parent->getPixHeight();
        opacityParent = parent->getOpacity();
    }
    calcAlignCoord();
    calcOpacity();
    // The position is derived again from its source unit, which also covers the default alignment
    // case that calcAlignCoord leaves alone.
    if (useVirtCoordPosX)
        pixPosX = virtToPixX(virtPosX);
    else
        virtPosX = pixToVirtX(pixPosX);
    if (useVirtCoordPosY)
        pixPosY = virtToPixY(virtPosY);
    else
        virtPosY = pixToVirtY(pixPosY);

    updateTooltip();
    drawTooltip();

    if (!transition)
        return;
    if (!transition->isDone())
    {
        transition->update();
        return;
    }
    // finish() changes the visibility (whose hooks may run screen code) and transitionFinished
    // may install a new transition; either replaces the finished one through setTransition,
    // which deletes it. transitionFinished runs either way; only a transition nobody replaced
    // is deleted here.
    Transition* finished = transition.get();
    // isIn is read before finish, which may cause the transition to be replaced and deleted.
    bool wasIn = finished->isIn();
    inTransitionFinished = true;
    transitionReplaced = false;
    finished->finish();
    transitionFinished(wasIn);
    inTransitionFinished = false;
    // If a replacement happened, the finished transition is already gone and the new one must
    // stay.
    if (!transitionReplaced)
    {
        transition.reset();
    }
    transitionReplaced = false;
}

// ---- tooltip ----------------------------------------------------------------------------------

void Window::updateTooltip()
{
    // The tooltip shows once the accumulated delta time passes 0.7; its position is taken from the
    // mouse only when it first shows, so it does not follow the pointer.
    if (tooltipOn && tooltipTiming)
    {
        tooltipTime += Timer::instance()->getDeltaT();
        if (tooltipTime > 0.7)
        {
            if (!tooltipShowing)
            {
                tooltipPosX = mouseX;
                tooltipPosY = mouseY;
            }
            tooltipShowing = true;
        }
        return;
    }
    tooltipShowing = false;
}

void Window::drawTooltip()
{
    if (!tooltipShowing)
        return;
    // Virtual position in this window, then this window's pixels, then the parent's, then absolute
    // screen pixels.
    int x = relToAbsX(pixCurToParX(curVirtToPixX(tooltipPosX)));
    int y = relToAbsY(pixCurToParY(curVirtToPixY(tooltipPosY)));
    if (Tooltip* tip = host().getTooltip())
        tip->setShow(x, y, tooltipText);
}

// ---- draw -------------------------------------------------------------------------------------

void Window::draw()
{
    // Children are drawn back to front so the front of the list ends up on top; then come this
    // window's own drawing, the fill outside it, and last the transition's overlay.
    if (!visible || !wasVisible)
        return;
    ChildSnapshot walk = childSnapshot();
    for (auto it = walk.rbegin(); it != walk.rend(); ++it)
    {
        Window* child = *it;
        if (walk.holds(child) && child->isVisible() && child->getWasVisible())
            child->draw();
    }
    drawBetweenWindowAndTransition();
    if (fillOutside)
    {
        const Host& screen = host();
        int w = screen.getWidth();
        int h = screen.getHeight();
        // When the window is smaller than the host, the rest of the host area is filled with the
        // default background colour at this window's opacity.
        if (pixWidth < w || pixHeight < h)
            Shapes::drawRectCutOut(0, 0, w, h, getLeft(), getTop(), getRight(), getBottom(),
                                   Manager::getDefaultBackR(), Manager::getDefaultBackG(),
                                   Manager::getDefaultBackB(), opacity);
    }
    if (transition)
        transition->drawOnTop();
}

// ---- mouse ------------------------------------------------------------------------------------

void Window::enterExitChildren(int cx, int cy, int button)
{
    // The topmost child under the pointer gets an enter if it was not already over; every other
    // child still marked over gets an exit.
    Window* hit = childAt(cx, cy);
    if (hit && !hit->isMouseOver())
        hit->messageMouseEnter(cx, cy, button);
    for (Window* child : childSnapshot())
        if (child != hit && stillChild(child) && child->isMouseOver())
            child->messageMouseExit(cx, cy, button);
}

void Window::messageMouseMove(int x, int y, int button, bool moved)
{
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    // The mouse position is kept in this window's virtual units for the tooltip.
    mouseX = curPixToVirtX(cx);
    mouseY = curPixToVirtY(cy);
    Window* hit = childAt(cx, cy);
    if (hit)
    {
        bool wasOver = hit->isMouseOver();
        // The move goes in before the enter, and stillChild is checked again because the handler
        // may remove the child.
        hit->messageMouseMove(cx, cy, button, moved);
        if (!wasOver && stillChild(hit))
            hit->messageMouseEnter(cx, cy, button);
    }
    for (Window* child : childSnapshot())
        if (child != hit && stillChild(child) && child->isMouseOver())
            child->messageMouseExit(cx, cy, button);
}

void Window::messageMouseDrag(int x, int y, int button, bool moved)
{
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    mouseX = curPixToVirtX(cx);
    mouseY = curPixToVirtY(cy);
    // Drags go to each child that took the press, wherever the pointer now is.
    for (Window* child : childSnapshot())
        if (stillChild(child) && child->isMouseDownIn())
            child->messageMouseDrag(cx, cy, button, moved);
    enterExitChildren(cx, cy, button);
}

void Window::messageMouseEnter(int /*x*/, int /*y*/, int button)
{
    mouseOver = true;
    // The tooltip timer starts only when the pointer enters with no button down.
    if (button == 0)
        startTooltipTimer();
}

void Window::messageMouseExit(int x, int y, int button)
{
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    mouseOver = false;
    resetTooltipTimer();
    // Leaving a window also leaves each of its children that is still marked over.
    for (Window* child : childSnapshot())
        if (stillChild(child) && child->isMouseOver())
            child->messageMouseExit(cx, cy, button);
}

void Window::messageMousePressed(int x, int y, int button)
{
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    mouseDownIn = true;
    mouseDownTime = 0;
    resetTooltipTimer();
    Window* hit = nullptr;
    // The first child under the point, front to back, takes the press and becomes active; every
    // other child is deactivated.
    for (Window* child : childSnapshot())
    {
        if (!stillChild(child))
            continue;
        if (!hit && child->contains(cx, cy))
        {
            hit = child;
            child->messageMousePressed(cx, cy, button);
            if (stillChild(child))
                child->setActive(true);
        }
        else
        {
            child->setActive(false);
        }
    }
    // The reorder is done after the walk.
    if (hit && stillChild(hit) && hit->mouseMoveToTop)
        moveChildToTop(hit);
}

void Window::messageMouseReleased(int x, int y, int button)
{
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    mouseDownIn = false;
    mouseDownTime = 0;
    releaseIterate(cx, cy, button);
}

void Window::messageMouseReleasedOut(int x, int y, int button)
{
    // Converted like every other message, so that windows below the root test their children
    // in their own pixels (the root sits at 0, 0, where nothing changes).
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    mouseDownIn = false;
    mouseDownTime = 0;
    releaseIterate(cx, cy, button);
}

// The first child under the pointer takes the release: as a release if the press was in it, or as
// a drop if not. Later pressed children under it get releasedOut, and so does any child still
// marked pressed. For example, press on A and release over B in front of A: B gets a drop and A a
// releasedOut.
void Window::releaseIterate(int x, int y, int button)
{
    bool taken = false;
    for (Window* child : childSnapshot())
    {
        if (!stillChild(child))
            continue;
        if (child->contains(x, y))
        {
            if (!child->isMouseDownIn() && !taken)
            {
                child->messageMouseDrop(x, y, button);
                taken = true;
            }
            else if (child->isMouseDownIn() && taken)
            {
                child->messageMouseReleasedOut(x, y, button);
            }
            else if (child->isMouseDownIn() && !taken)
            {
                child->messageMouseReleased(x, y, button);
                taken = true;
            }
        }
        if (stillChild(child) && child->isMouseDownIn())
            child->messageMouseReleasedOut(x, y, button);
    }
}

void Window::messageMouseDrop(int x, int y, int button)
{
    int cx = pixParToCurX(x);
    int cy = pixParToCurY(y);
    // The drop goes to the topmost child under the point.
    if (Window* hit = childAt(cx, cy))
        hit->messageMouseDrop(cx, cy, button);
}

void Window::messageCallback(WEvent& e)
{
    // Callbacks reach only children that were active at the start of the frame, are visible and
    // have no transition.
    for (Window* child : childSnapshot())
        if (stillChild(child) && child->getWasActive() && child->isVisible() && !child->getTransition())
            child->messageCallback(e);
}

// ---- state ------------------------------------------------------------------------------------

void Window::setActive(bool a)
{
    // Activate and deactivate messages are sent only on a change of state.
    if (a)
    {
        if (!active)
            messageActivate();
        active = true;
        return;
    }
    if (active)
    {
        // An always-active window gets no deactivate message, but its children are still
        // deactivated, and it stays active.
        if (!alwaysActive)
            messageDeactivate();
        ChildSnapshot walk = childSnapshot();
        for (auto it = walk.rbegin(); it != walk.rend(); ++it)
            if (stillChild(*it))
                (*it)->setActive(false);
    }
    active = alwaysActive;
}

void Window::setAlwaysActive(bool b)
{
    alwaysActive = b;
    setActive(b);
}

void Window::setVisible(bool v)
{
    // The hooks run before the flag changes, so inside them isVisible still gives the old value.
    if (v && !visible)
        messageBecomeVisible();
    else if (!v && visible)
        messageBecomeInvisible();
    visible = v;
}

}  // namespace WGUI
