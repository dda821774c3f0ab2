// The text layer's hooks into the platform.
#include "text/texthooks.h"

#include "app/platform.h"
#include "app/seams.h"
#include "render/renderhost.h"
#include "text/minivecdraw.h"
#include "text/mvec.h"
#include "text/textgraphic.h"

namespace
{

// Hands the configuration's legacy line-wrap switch to TTextGraphic's static flag, and the
// start-up step to CreateTextSingletons.
class TPlatformTextHooks : public TTextHooks
{
public:
    void SetLegacyLineWrap() override { TTextGraphic::mLegacyLineWrap = true; }
    void CreateSingletons() override { CreateTextSingletons(); }
};

void InvalidateScreen()
{
    // Without a platform object there is no window manager to invalidate, so nothing happens.
    if (TPlatform* platform = TPlatform::GetInstance())
        TPlatformHooks::Window().InvalidateScreen(platform->GetWindowManager());
}

}  // namespace

void CreateTextSingletons()
{
    // The font cache is made before the rasteriser.
    TFontData::CreateInstance();
    TQfMiniVecDraw::CreateInstance();
}

void InstallTextHooks()
{
    TPlatformHooks::InstallText(new TPlatformTextHooks());
    // The renderer's debug overlay text is drawn and freed through the text graphic's overlay
    // functions.
    SetHudTextDrawer(&qfDrawHudText, &qfFreeHudText);
    TQfMiniVecDraw::SetInvalidateScreenHook(&InvalidateScreen);
}

void UninstallTextHooks()
{
    // Each null undoes the matching step of InstallTextHooks.
    TPlatformHooks::InstallText(nullptr);
    SetHudTextDrawer(nullptr, nullptr);
    TQfMiniVecDraw::SetInvalidateScreenHook(nullptr);
}
