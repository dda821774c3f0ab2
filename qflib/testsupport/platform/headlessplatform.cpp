#include "headlessplatform.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/platform.h"
#include "app/platformdata.h"
#include "app/seams.h"
#include "fakebackend.h"
#include "recordinghandler.h"
#include "text/texthooks.h"
#include "window/windowhooks.h"
#include "window/windowmanager.h"

namespace
{

// The text layer's step of the start-up, as the program's text hooks take it. (The program's
// hooks also give the debug overlay its text and let a run of text draws invalidate the screen;
// the tests go without those.)
class THeadlessTextHooks : public TTextHooks
{
public:
    void CreateSingletons() override { CreateTextSingletons(); }
};

}  // namespace

void THeadlessPlatform::SetUp(const THeadlessOptions& options)
{
    ASSERT_TRUE(folders.Create(options.prefix, options.userFolders)) << folders.error;
    for (const auto& f : options.assetFiles)
        folders.WriteFile("res/assets/" + f.first, f.second);

    InstallWindowHooks();
    if (options.installScript)
        options.installScript();
    auto* renderHooks =
        new TRecordingRenderHooks(options.displayWidth, options.displayHeight, options.displayOnHandler);
    TPlatformHooks::InstallRender(renderHooks);
    TPlatformHooks::InstallText(new THeadlessTextHooks);

    if (!options.makePlatform)
        return;
    // The framework's entry, up to the display: the platform object, the facade, the renderer and
    // the text layer.
    auto backendOwned = folders.MakeBackend();
    backend = backendOwned.get();
    data = new TPlatformData(std::move(backendOwned), 0, nullptr, false);
    platform = new TPlatform(data);
    TPlatformHooks::Render().EnsureRenderer();
    TPlatformHooks::Text().CreateSingletons();
    handler = renderHooks->handler;
    manager = platform->GetWindowManager();
    ASSERT_NE(manager, nullptr);
    backend->AdvanceMs(1000);
}

void THeadlessPlatform::TearDown()
{
    delete platform;  // shuts the renderer down, then deletes its data and backend
    platform = nullptr;
    data = nullptr;
    backend = nullptr;
    manager = nullptr;
    handler = nullptr;
    SetWindowScriptFactory(nullptr);
    TPlatformHooks::ResetAll();
    if (!folders.Remove())
        ADD_FAILURE() << folders.error;
}

TEvent THeadlessPlatform::Pump()
{
    TEvent e;
    platform->GetEvent(&e);
    manager->HandleEvent(&e);
    return e;
}
