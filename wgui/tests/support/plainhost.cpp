// The host of a test without a GUI manager.
#include "plainhost.h"

#include "render/renderer.h"
#include "wgui_imagemap.h"
#include "wgui_transition.h"
#include "wgui_window.h"

namespace wguitest
{

int PlainHost::getWidth() const
{
    return WGUI::Window::getDefaultDisplayWidth();
}

int PlainHost::getHeight() const
{
    return WGUI::Window::getDefaultDisplayHeight();
}

int PlainHost::getSkinMetric(int i) const
{
    return i >= 0 && i < 9 ? kSkinMetrics[i] : 0;
}

WGUI::ImageMap* PlainHost::getButtonMap() const
{
    return WGUI::ImageMaps::get("button");
}

int PlainHost::getButtonCell(int state, int i) const
{
    return state >= 0 && state <= 3 && i >= 0 && i < 13 ? buttonCell(state, i) : -1;
}

void PlainHost::setGlobalBlendMode(int mode)
{
    // No cache: each call sets the renderer (0 normal, 1 additive). It is called as a picture is
    // drawn, so the renderer the test made for its drawing is there.
    if (mode == 0 || mode == 1)
        TRenderer::GetInstance()->SetBlendMode(mode == 0 ? TRenderer::kBlendAlpha
                                                         : TRenderer::kBlendAdditive);
}

void PlainHost::addTransition(WGUI::Transition* t, WGUI::Window*)
{
    delete t;
}

}  // namespace wguitest
