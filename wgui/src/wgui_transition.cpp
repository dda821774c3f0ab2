// Transition: the animated showing and hiding of windows, and their chaining.
#include "wgui_transition.h"

#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "wgui_angles.h"
#include "wgui_font.h"
#include "wgui_host.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"
#include "wgui_window.h"

namespace WGUI
{

// Read only by the destructor, to decide whether a chained transition is queued or deleted.
bool Transition::sShuttingDown = false;

namespace
{

// Every transition alive, so that a window going away can be cleared from all of them.
std::unordered_set<Transition*>& liveTransitions()
{
    // A function-local static, built on first call and shared by every constructor, destructor and
    // forgetWindow.
    static std::unordered_set<Transition*> live;
    return live;
}

}  // namespace

void Transition::forgetWindow(const Window* w)
{
    if (!w)
        return;
    for (Transition* t : liveTransitions())
    {
        if (t->window == w)
            t->window = nullptr;
        if (t->nextWindow == w)
            t->nextWindow = nullptr;
    }
}

// The fade colour starts as the manager's default background. Registering here is what lets
// forgetWindow reach this transition.
Transition::Transition()
    : colourR(Manager::getDefaultBackR()), colourG(Manager::getDefaultBackG()),
      colourB(Manager::getDefaultBackB())
{
    liveTransitions().insert(this);
}

Transition::~Transition()
{
    // Erased first, so forgetWindow never walks into a transition that is being destroyed.
    liveTransitions().erase(this);
    if (nextTransition && nextWindow && !sShuttingDown && host().runsTransitions())
    {
        // The chain leaves through handOnNext, which releases the pointer, so the member's own
        // destruction deletes nothing.
        handOnNext();
        return;
    }
    // No window to run it on (or no frame to run it): the chained transition goes too.
    nextTransition.reset();
}

void Transition::handOnNext()
{
    // Ownership passes to the host. Clearing nextWindow, with the pointer already released, means
    // a later setDone or the destructor cannot queue it twice.
    Transition* t = nextTransition.release();
    Window* w = nextWindow;
    nextWindow = nullptr;
    host().addTransition(t, w);
}

void Transition::setType(int t)
{
    type = t;
    // Only type decides in or out. Types 2, 4, 5, 7 and 10 are out, and type2 has no effect here.
    switch (t)
    {
    case kHideAtOnce:
    case kWaitHide:
    case kFadeToColour:
    case kSlideOut:
    case kOpacityOut: in = false; break;
    default: in = true; break;
    }
}

// seconds == seconds is false only for NaN, so NaN becomes 0.05 like 0.02 does, while 0.3 is kept.
void Transition::setTotalTime(double seconds)
{
    // Never shorter than 0.05 s: progress divides by it.
    totalTime = seconds <= 0.05 || !(seconds == seconds) ? 0.05 : seconds;
}

void Transition::setNextTransition(Transition* t)
{
    // Storing the same pointer again would delete it in the reset below and then keep a dangling
    // pointer.
    if (t == nextTransition.get())
        return;
    // A chain that leads back here would hand this transition on after it is gone.
    for (const Transition* c = t; c; c = c->nextTransition.get())
        if (c == this)
            return;
    // The old one goes first, then the new one is stored.
    nextTransition.reset();
    // A null t simply clears the chain.
    nextTransition.reset(t);
}

void Transition::setNextTransition(std::unique_ptr<Transition> t)
{
    setNextTransition(t.release());
}

void Transition::setDone(bool d)
{
    // Only the false-to-true change hands the chain on. update calls setDone(true) on every frame
    // once progress reaches 1.
    bool turning = !done && d;
    done = d;
    if (turning && nextTransition && nextWindow && host().runsTransitions())
        handOnNext();
}

void Transition::setWindow(Window* w)
{
    // Positions set here are not the slide's start: the start is read at the first update.
    window = w;
    if (!w)
        return;
    w->setVisible(true);
    if (hasType(kOpacityIn))
        w->setOpacity(0);
    if (hasType(kSlideIn))
        w->setPixPosY(-2000);
}

double Transition::easedProgress() const
{
    double f = 0;
    switch (curve)
    {
    // Curve 0 makes a slide out speed up and everything else slow down. At progress 0.25 the
    // square gives 0.0625 and the root gives 0.5.
    case 0: f = hasType(kSlideOut) ? progress * progress : std::sqrt(progress); break;
    case 1: f = progress; break;
    case 2: f = std::sqrt(progress); break;
    case 3: f = progress * progress; break;
    default: f = 0; break;
    }
    boundDouble(f, 0.0, 1.0);
    return f;
}

void Transition::update()
{
    elapsed += Timer::instance()->getDeltaT();
    progress = elapsed / totalTime;
    boundDouble(progress, 0.0, 1.0);
    // Done is set before the window check, so a transition whose window was forgotten still
    // completes and hands on its chain.
    if (progress >= 1)
        setDone(true);
    if (!window)
        return;
    if (firstUpdate)
    {
        startX = window->getPixPosX();
        startY = window->getPixPosY();
        firstUpdate = false;
    }
    // Instant types finish on their first update.
    if (hasType(kShowAtOnce) || hasType(kHideAtOnce))
    {
        setDone(true);
        return;
    }
    if (hasType(kSlideOut) || hasType(kSlideIn))
    {
        double f = easedProgress();
        // A slide in arrives at the start position; with both set, the slide in (applied
        // last) decides where the window is.
        if (hasType(kSlideIn))
            f = 1.0 - f;
        double s = getTransitionSpeed();
        // Displacement is speed × eased fraction × totalTime. y is subtracted, so a positive sine
        // moves the window up the screen. At angle 0 the window moves right by s * totalTime when
        // f = 1.
        window->setPixPosX(roundToInt(startX + s * cosDeg(angle) * f * totalTime));
        window->setPixPosY(roundToInt(startY - s * sinDeg(angle) * f * totalTime));
    }
    // Opacity follows the linear progress, not the eased curve, and is scaled by the window's own
    // opacity.
    if (hasType(kOpacityIn))
        window->setOpacity(progress * window->getOpacitySelf());
    if (hasType(kOpacityOut))
        window->setOpacity(window->getOpacitySelf() - window->getOpacitySelf() * progress);
}

double Transition::getDistXToLeave() const
{
    Window* root = host().getRoot();
    double rootX = root ? root->getPixPosX() : 0;
    // Without a root the distance is taken from the origin and the default display size.
    double rootW = root ? root->getPixWidth() : Window::getDefaultDisplayWidth();
    double w = window ? window->getPixWidth() : 0;
    // Distance to the root's right edge, or else the negative distance that takes the window's
    // right side past the root's left edge.
    if (angleIsBetweenAngles(angle, 0, 90))
        return rootX + rootW - startX;
    return rootX - (startX + w);
}

double Transition::getDistYToLeave() const
{
    Window* root = host().getRoot();
    double rootY = root ? root->getPixPosY() : 0;
    double rootH = root ? root->getPixHeight() : Window::getDefaultDisplayHeight();
    double h = window ? window->getPixHeight() : 0;
    if (angleIsBetweenAngles(angle, 90, 90))
        return rootY - (startY + h);
    return rootY + rootH - startY;
}

double Transition::getTransitionSpeed() const
{
    double dx = getDistXToLeave();
    double dy = getDistYToLeave();
    double c = cosDeg(angle);
    double s = sinDeg(angle);
    // Each axis gives a time per unit of speed, and a zero component gets DBL_MAX so that axis is
    // never chosen. At angle 0 the sine is 0, so the x distance is used and the speed is |dx| /
    // totalTime.
    double tx = c == 0 ? DBL_MAX : std::fabs(dx / c);
    double ty = s == 0 ? DBL_MAX : std::fabs(dy / -s);
    double d;
    if (ty > tx)
        d = c == 0 ? DBL_MAX : dx / c;
    else
        d = s == 0 ? DBL_MAX : dy / s;
    return std::fabs(d / totalTime);
}

void Transition::drawOnTop()
{
    if (!window)
        return;
    // The overlay covers the parent's whole area with an alpha that follows linear progress. Types
    // other than the two fades draw nothing.
    double alpha;
    if (hasType(kFadeToColour))
        alpha = progress;
    else if (hasType(kFadeFromColour))
        alpha = 1.0 - progress;
    else
        return;
    double x = window->getParentPixPosX();
    double y = window->getParentPixPosY();
    Shapes::drawFillRect(x, y, x + window->getParentPixWidth(), y + window->getParentPixHeight(), colourR,
                         colourG, colourB, alpha);
}

void Transition::finish()
{
    if (!window)
        return;
    // Final visibility depends on type alone, using the same out list as setType.
    switch (type)
    {
    case kHideAtOnce:
    case kWaitHide:
    case kFadeToColour:
    case kSlideOut:
    case kOpacityOut: window->setVisible(false); break;
    default: window->setVisible(true); break;
    }
}

// ---- tooltip ----------------------------------------------------------------------------------

Tooltip::Tooltip() : text("None"), font(Fonts::getFont(0))
{
}

void Tooltip::setShow(int nx, int ny, str t)
{
    show = true;
    text = t;
    setDesiredPos(nx, ny);
}

void Tooltip::setDesiredPos(int mx, int my)
{
    int textWidth = font ? font->getStringWidth(text) : 0;
    int fontHeight = font ? font->getHeightPix() : 0;
    boxWidth = textWidth + 2 * marginX;
    boxHeight = fontHeight + 2 * marginY;
    const Host& screen = host();
    int w = screen.getWidth();
    int h = screen.getHeight();
    // Keeps 5 pixels off the left and pulls the box in from the right. With an 800-wide screen, a
    // 100-wide box and mx = 750, x becomes 695.
    x = mx > 5 ? mx : 5;
    if (x + boxWidth > w - 5)
        x = w - 5 - boxWidth;
    // Places the box 35 pixels below the pointer, or flips it above when it would pass 5 pixels
    // from the bottom.
    y = my + 35;
    if (y + boxHeight > h - 5)
        y = my - boxHeight - 6;
}

int Tooltip::getRoom()
{
    // An 800-wide screen gives 800 - 10 - 6 = 784.
    return host().getWidth() - 2 * 5 - 2 * kMarginX;
}

void Tooltip::draw()
{
    if (!show)
        return;
    // The white box is one pixel larger on each side and is drawn first, and the black edge goes
    // on top after the text.
    Shapes::drawFillRect(x - 1, y - 1, x + boxWidth + 1, y + boxHeight + 1, 1, 1, 1, 1);
    if (font)
    {
        font->setColour(0, 0, 0, 1);
        font->drawStringCentered(text, x, x + boxWidth, y + marginY);
    }
    Shapes::drawRectEdge(x - 1, y - 1, x + boxWidth + 1, y + boxHeight + 1, 0, 0, 0, 1);
}

}  // namespace WGUI
