// The framework core's singletons in their context: the framework's start-up, with the
// program's own hooks (the renderer on the recording display handler in place of OpenGL), makes
// them in its order and its tear-down deletes them in its order; a look-up of one that was not
// made stops the program with its name, and those that belong to the platform answer null
// outside it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/corecontext.h"
#include "app/platform.h"
#include "app/seams.h"
#include "bridge/luawindowscript.h"
#include "fakebackend.h"
#include "foundation/assetmanager.h"
#include "headlessplatform.h"
#include "online/gamestate.h"
#include "online/onlinehooks.h"
#include "recordinghandler.h"
#include "render/renderer.h"
#include "sound/soundhooks.h"
#include "sound/soundmanager.h"
#include "testcore.h"
#include "text/minivecdraw.h"
#include "text/mvec.h"
#include "text/texthooks.h"
#include "window/windowhooks.h"
#include "window/windowmanager.h"

namespace
{

// The singletons the current context holds, in a fixed listing order; "no context" without one.
std::string Held()
{
    const TCoreContext* core = gCurrentContext<TCoreContext>;
    if (!core)
        return "no context";
    std::string held;
    auto add = [&held](bool has, const char* name)
    {
        if (has)
            held += held.empty() ? name : std::string(" ") + name;
    };
    add(core->windowManager.Has(), "windows");
    add(core->foundation.assets.Has(), "assets");
    add(core->gameState.Has(), "store");
    add(core->renderer.Has(), "renderer");
    add(core->fonts.Has(), "fonts");
    add(core->rasteriser.Has(), "rasteriser");
    add(core->soundManager.Has(), "sound");
    return held;
}

std::vector<std::string>* gSeen = nullptr;

void See(const std::string& when)
{
    gSeen->push_back(when + ": " + Held());
}

// The recording renderer's hooks, seeing what is held at the steps of the start-up and the
// tear-down that reach them.
class SeeingRenderHooks : public TRecordingRenderHooks
{
public:
    SeeingRenderHooks() : TRecordingRenderHooks(640, 480, true) {}
    void EnsureRenderer() override
    {
        See("renderer to make");
        TRecordingRenderHooks::EnsureRenderer();
        See("renderer made");
    }
    void RebuildDisplay() override { See("display rebuilt"); }
    void DeleteRasteriser() override { See("rasteriser to delete"); }
    void ShutDown() override
    {
        See("renderer to shut down");
        TRecordingRenderHooks::ShutDown();
    }
};

TWindowScript* SeeingScript()
{
    See("window script");
    return new TLuaWindowScript(nullptr);
}

void SeeingSoundDevice()
{
    See("sound device");
    TSoundManager::OpenDefaultDevice();
}

void SeeingMain(TPlatform*, const char*)
{
    See("main");
}

class CoreStartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        THeadlessOptions options;
        options.prefix = "qfcore";
        options.makePlatform = false;
        ASSERT_NO_FATAL_FAILURE(headless.SetUp(options));
        // The program's hooks, but for the renderer's display handler.
        TPlatformHooks::InstallRender(new SeeingRenderHooks);
        InstallTextHooks();
        InstallSoundHooks();
        InstallOnlineHooks();
        SetWindowScriptFactory(&SeeingScript);
        TSoundManager::SetDeviceOpener(&SeeingSoundDevice);
        TPlatform::SetConfig(str("site"), str(""));  // nothing leaves the machine
        gSeen = &seen;
    }
    void TearDown() override
    {
        gSeen = nullptr;
        TSoundManager::SetDeviceOpener(nullptr);
        UninstallTextHooks();
        headless.TearDown();
    }

    THeadlessPlatform headless;
    std::vector<std::string> seen;
};

}  // namespace

// The platform object makes the window manager and the asset cache, the facade the game-state
// store, then the renderer, the font cache and the rasteriser and last the sound manager, all
// in the platform object's context; the tear-down deletes the window manager, then the sound
// manager, shuts the renderer down, then the store and the asset cache go, and the font cache
// and the rasteriser with the context.
TEST_F(CoreStartUp, TheStartUpMakesThemInItsOrderAndTheTearDownDeletesThemInItsOrder)
{
    SetNextFakeBackend(headless.folders.MakeBackend());
    char a0[] = "game";
    char* argv[] = {a0, nullptr};
    EXPECT_EQ(QuillfireExec(1, argv, &SeeingMain, false), 0);
    See("after");
    const std::vector<std::string> expected = {
        "window script: windows assets",
        "renderer to make: windows assets store",
        "renderer made: windows assets store renderer",
        "display rebuilt: windows assets store renderer fonts rasteriser",
        "sound device: windows assets store renderer fonts rasteriser",
        "main: windows assets store renderer fonts rasteriser sound",
        "rasteriser to delete: assets store renderer fonts rasteriser",
        "renderer to shut down: assets store renderer fonts rasteriser",
        "after: no context",
    };
    EXPECT_EQ(seen, expected);
}

// A look-up of a singleton the start-up did not make stops the program with its name, in a test
// as in the game: with the context there but the singleton not made, and with no context at all.
// Making one of those that hand themselves over needs their context as well.
TEST(CoreLookUp, ALookUpOfOneNotMadeStopsWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* name;
        void (*lookUp)();
    } cases[] = {
        {"TRenderer", [] { TRenderer::GetInstance(); }},
        {"TFontData", [] { TFontData::GetInstance(); }},
        {"TQfMiniVecDraw", [] { TQfMiniVecDraw::GetInstance(); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_DEATH(
            {
                qftest::TTestCore core;
                c.lookUp();
            },
            std::string(c.name) + " was looked up before the start-up made it")
            << c.name;
        EXPECT_DEATH(c.lookUp(), std::string(c.name) + " was looked up") << c.name;
    }
    EXPECT_DEATH(TWindowManager manager, "TWindowManager was looked up");
    EXPECT_DEATH(TGameState store, "TGameState was looked up");
    EXPECT_DEATH(TRenderer::CreateInstance(std::make_unique<TRecordingDisplayHandler>()),
                 "TRenderer was looked up");
}

// The platform's own parts answer null where there are none: before the start-up made them (the
// context there, nothing in it) and with no context at all; the renderer and the text layer are
// only told whether they live.
TEST(CoreLookUp, ThePlatformsPartsAnswerNullWhereThereAreNone)
{
    for (bool withContext : {true, false})
    {
        SCOPED_TRACE(withContext ? "a context holding none" : "no context");
        std::unique_ptr<TCoreContext> core(withContext ? new TCoreContext : nullptr);
        EXPECT_EQ(TWindowManager::GetInstance(), nullptr);
        EXPECT_EQ(TSoundManager::GetInstance(), nullptr);
        EXPECT_EQ(TGameState::GetInstance(), nullptr);
        EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
        EXPECT_FALSE(TRenderer::HasInstance());
    }
}
