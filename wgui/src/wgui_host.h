// Host: what the library's windows, widgets and pictures ask of the frame that runs them (the
// screen's size, the window tree's root, the pointer, the dialog and button skins, the blend
// mode, the tooltip and the transitions waiting for the next frame). The GUI manager is the
// game's host; a test runs the library on a plain one (wguitest::PlainHost). host() answers the
// current GUI context's host (wgui_context.h), so no lower file looks the manager up.
#pragma once

namespace WGUI
{

class ImageMap;
class Tooltip;
class Transition;
class Window;

class Host
{
public:
    virtual ~Host() = default;

    // The screen in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // The root of the window tree (null: no tree here).
    virtual Window* getRoot() const = 0;
    // The pointer's position this frame, in screen pixels.
    virtual int getMouseX() const = 0;
    virtual int getMouseY() const = 0;
    // The drawn pointer's shape for this frame (MouseCursor::kArrow, kHand, kCaret).
    virtual void setCursorType(int type) = 0;
    // The drawn pointer shown or hidden (hidden while the mouse moves relatively).
    virtual void showPointer(bool shown) = 0;
    // FancyWindow's frame metrics 0..8 (kSkinMetrics).
    virtual int getSkinMetric(int i) const = 0;
    // The button skin: the "button" image map (may be null) and, for a state 0..3, its 13 values
    // i: the eight frame-piece cells, the centre cell, then four border widths (buttonCell).
    virtual ImageMap* getButtonMap() const = 0;
    virtual int getButtonCell(int state, int i) const = 0;
    // 0 normal, 1 additive; other values set nothing on the renderer.
    virtual void setGlobalBlendMode(int mode) = 0;
    // The one tooltip box (null: none).
    virtual Tooltip* getTooltip() const = 0;
    // Whether a frame attaches queued transitions here. Where none does, a transition's chain is
    // not handed on: it stays on a finished transition, and goes with it.
    virtual bool runsTransitions() const = 0;
    // Queues t (owned from here on) for w, to be attached at the start of the next frame.
    virtual void addTransition(Transition* t, Window* w) = 0;
    // A window going away: what is queued for it is dropped.
    virtual void forgetWindow(Window* w) = 0;

    // The defaults both hosts start from: FancyWindow's nine metrics (inset left, top, top of a
    // titled frame, right, bottom, title band height, title centred, title y, title x), and the
    // button cells, 9 per state (cells 9s .. 9s + 7 the frame pieces, 9s + 8 the centre) and
    // borders 12 pixels wide.
    static constexpr int kSkinMetrics[9] = {26, 26, 30, 26, 26, 30, 4, 2, 25};
    static constexpr int buttonCell(int state, int i) { return i < 9 ? 9 * state + i : 12; }
};

// The current GUI context's host. A look-up with none (no context, or no manager and no test's
// host yet) is a fault in the start-up's order: reported as a singleton not made, then the
// program stops.
Host& host();

}  // namespace WGUI
