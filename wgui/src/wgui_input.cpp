// Input: the mouse and the logical keys.
#include "wgui_input.h"

#include "app/platform.h"
#include "foundation/singletons.h"
#include "wgui_context.h"
#include "wgui_host.h"

namespace WGUI
{

// Every logical key starts unbound (-1), and then the named keys are bound to framework codes.
// Space is bound to its character code, 32. The letters fill kA..kA+25, which is slots 25..50 of
// the 101.
Input::Input()
{
    for (int i = 0; i < kKeyCount; ++i)
        keyMap[i] = -1;
    keyMap[kLeft] = TEvent::kLeft;
    keyMap[kUp] = TEvent::kUp;
    keyMap[kDown] = TEvent::kDown;
    keyMap[kRight] = TEvent::kRight;
    keyMap[kSpace] = 32;
    keyMap[kEnter] = TEvent::kEnter;
    keyMap[kF2] = TEvent::kF2;
    keyMap[kTab] = TEvent::kTab;
    keyMap[kEscape] = TEvent::kEscape;
    for (int i = 0; i < 26; ++i)
        keyMap[kA + i] = 'A' + i;
}

QF_HELD_SINGLETON_FORWARDS(Input, Context, input)

void Input::messageMouseMove(int x, int y)
{
    if (useRelativeMouse)
    {
        // The platform may report several motions in one frame; the frame's motion is their
        // sum (update() starts the next frame from zero).
        if (!moved)
        {
            relX = 0;
            relY = 0;
        }
        relX += x;
        relY += y;
    }
    else
    {
        // In absolute mode the position is replaced, and the gathered motion is zeroed so that
        // relative reads give 0.
        mouseX = x;
        mouseY = y;
        relX = 0;
        relY = 0;
    }
    // Relative reads return relX/relY only while this flag is set; update() clears it at the end
    // of the frame.
    moved = true;
}

void Input::messageKeyDown(int code)
{
    int key = keyFromSDK(code);
    if (key >= 0)
        keyDown[key] = true;
}

void Input::messageKeyUp(int code)
{
    int key = keyFromSDK(code);
    if (key >= 0)
        keyDown[key] = false;
}

int Input::keyFromSDK(int code) const
{
    // This is a linear search, so the lowest logical key bound to the code wins. Unbound slots are
    // skipped, so a code of -1 never matches them. For example, code 'C' gives kA + 2 = 27.
    for (int i = 0; i < kKeyCount; ++i)
        if (keyMap[i] != -1 && keyMap[i] == code)
            return i;
    return -1;
}

bool Input::isDown(int key) const
{
    // Out-of-range keys read as up, including the -1 that keyFromSDK returns for an unknown code.
    return key >= 0 && key < kKeyCount && keyDown[key];
}

void Input::update()
{
    moved = false;
    leftPressedSinceUpdate = false;
}

void Input::hideSystemPointer()
{
    if (TPlatform* platform = TPlatform::GetInstance())
        platform->ShowCursor(false);
}

void Input::setUseRelativeMouse(bool relative)
{
    // The platform and the pointer are touched only when the mode actually changes.
    if (relative && !useRelativeMouse)
    {
        if (TPlatform* platform = TPlatform::GetInstance())
            platform->SetCursorMode(TPlatform::kCursorRelative);
        host().showPointer(false);
    }
    else if (!relative && useRelativeMouse)
    {
        if (TPlatform* platform = TPlatform::GetInstance())
            platform->SetCursorMode(TPlatform::kCursorNormal);
        // Back at the centre of the screen.
        Host& screen = host();
        // Relative mode never updated mouseX/mouseY, so the position is reset to the centre rather
        // than left stale.
        mouseX = screen.getWidth() / 2;
        mouseY = screen.getHeight() / 2;
        screen.showPointer(true);
    }
    useRelativeMouse = relative;
}

namespace
{

const int kTableSize = 23;

struct Tables
{
    int toW[kTableSize];    // framework type -> WEvent type
    int fromW[kTableSize];  // WEvent type -> framework type
    Tables()
    {
        for (int i = 0; i < kTableSize; ++i)
            toW[i] = fromW[i] = -1;
        // Each pair is {framework type, WEvent type}, filled into both directions. For example,
        // framework 8 gives kMouseMove (1), and fromW[1] gives 8.
        const int pairs[][2] = {{2, 0}, {8, 1}, {7, 2}, {5, 3}, {13, 4}, {11, 5}, {12, 6}};
        for (const auto& p : pairs)
        {
            toW[p[0]] = p[1];
            fromW[p[1]] = p[0];
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

int WEvent::typeFromFramework(int frameworkType, int param)
{
    // All wheel directions come as one framework type, with the direction in the parameter.
    if (frameworkType == TEvent::kMouseExtended)
    {
        switch (param)
        {
        case TEvent::kWheelVerticalUp: return kWheelUp;
        case TEvent::kWheelVerticalDown: return kWheelDown;
        case TEvent::kWheelHorizontalUp: return kWheelLeft;
        case TEvent::kWheelHorizontalDown: return kWheelRight;
        default: return kNone;
        }
    }
    if (frameworkType < 0 || frameworkType >= kTableSize)
        return kNone;
    // Framework types not listed in the pairs still hold -1, which is kNone.
    return tables().toW[frameworkType];
}

WEvent::WEvent(const TEvent& event)
{
    type = typeFromFramework(event.mType, event.mParam);
    x = event.mX;
    y = event.mY;
    code = static_cast<char>(event.mParam & 0xFF);
    // This needs the Input singleton to exist whenever a WEvent is built from a framework event.
    key = Input::instance()->keyFromSDK(event.mParam);
}

}  // namespace WGUI
