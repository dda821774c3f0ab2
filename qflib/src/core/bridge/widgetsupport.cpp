// Small helpers the scripted widgets share.
#include "bridge/widgetsupport.h"

#include "window/window.h"
#include "window/windowmanager.h"
#include "window/windowscript.h"

namespace widgets
{

void Invalidate()
{
    // Does nothing when no window manager exists yet or any more.
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->InvalidateScreen();
}

bool SwapStringTable(bool enable)
{
    TWindowManager* manager = TWindowManager::GetInstance();
    return manager ? manager->EnableStringTable(enable) : false;
}

// Walks from the window up through its parents: any unshown window on the way gives false, the
// first shown modal one (the window itself included) gives true, and reaching the top without one
// gives false.
bool ShownWithinModal(const TWindow* window)
{
    for (const TWindow* w = window; w; w = w->GetParent())
    {
        if (!(w->GetFlags() & TWindow::kShown))
            return false;
        if (w->GetFlags() & TWindow::kModal)
            return true;
    }
    return false;
}

}  // namespace widgets
