/*
 * Tests that building the platform facade with the online hooks installed creates the game-state
 * store and installs statistics handlers according to the "glimmora" and "postmetrics" settings.
 * Each case builds a facade over a FakeBackend rooted in the fixture's folder and checks the
 * store's state while the facade lives. Once the facade's scope closes, the case checks that
 * shut-down left neither the store nor any handler. SetUp drops the fixture's own platform first,
 * and TearDown rebuilds a default one after removing the game-state hook.
 */
#include <gtest/gtest.h>

#include "app/platformdata.h"
#include "app/seams.h"
#include "bridge/luawindowscript.h"
#include "fakebackend.h"
#include "online/metricshandler.h"
#include "online/onlinehooks.h"
#include "online_fixture.h"
#include "window/windowhooks.h"
#include "window/windowmanager.h"
#include "window/windowscript.h"

using onlinetest::OnlineFixture;

namespace
{

// Start-up through the platform facade with the online hooks installed: the store always
// exists, and at most one statistics handler is installed, "glimmora" winning.
class OnlineStartupTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // Each case builds its own platform object (with its own context) and facade.
        platform.reset();
        core.reset();
        // The hooks must be in place before any facade is built, or start-up would create no
        // store.
        InstallOnlineHooks();
        std::filesystem::create_directories(root + "/res/assets");
    }
    void TearDown() override
    {
        // The hook is removed first so the rebuilt default platform starts without a store.
        TPlatformHooks::InstallGameState(nullptr);
        platform.reset(new TPlatform(nullptr));
        OnlineFixture::TearDown();
    }
    std::unique_ptr<FakeBackend> MakeBackend()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->mResourcesFolder = root + "/res";
        backend->mUserDir = root + "/user";
        backend->mCommonDir = root + "/common";
        return backend;
    }
};

TEST_F(OnlineStartupTest, TheConfigurationPicksAtMostOneHandler)
{
    enum EKind
    {
        kNone,
        kGlimmora,
        kPostMetrics
    };
    struct Case
    {
        const char* glimmora;
        const char* postmetrics;
        EKind kind;
    };
    // For example, ("1", "1") gives glimmora because it wins, ("0", "abc") gives none, and a lone
    // postmetrics of "-1" still turns its handler on.
    const Case cases[] = {
        {nullptr, nullptr, kNone}, {"1", "1", kGlimmora}, {"0", "1", kPostMetrics},
        {"2", nullptr, kGlimmora}, {"0", "abc", kNone},   {nullptr, "-1", kPostMetrics},
    };
    for (const Case& c : cases)
    {
        // Clearing the map keeps one case's settings from carrying into the next.
        TConfig::Map().clear();
        if (c.glimmora)
            TPlatform::SetConfig(str("glimmora"), str(c.glimmora));
        if (c.postmetrics)
            TPlatform::SetConfig(str("postmetrics"), str(c.postmetrics));
        TPlatform::SetConfig(str("site"), str(""));  // nothing leaves the machine
        {
            TPlatform facade(new TPlatformData(MakeBackend(), 0, nullptr, false));
            ASSERT_NE(TGameState::GetInstance(), nullptr);
            const auto& handlers = TGameStateData::Handlers();
            if (c.kind == kNone)
            {
                EXPECT_TRUE(handlers.empty());
            }
            else
            {
                ASSERT_EQ(handlers.size(), 1u);
                const bool post = dynamic_cast<TPostMetricsHandler*>(handlers[0]) != nullptr;
                // Either kind of handler must cast to TGlimmoraHandler; only the post-metrics case
                // must also cast to TPostMetricsHandler.
                EXPECT_NE(dynamic_cast<TGlimmoraHandler*>(handlers[0]), nullptr);
                EXPECT_EQ(post, c.kind == kPostMetrics);
            }
        }
        // Shut-down destroyed the store and its handler.
        EXPECT_EQ(TGameState::GetInstance(), nullptr);
        EXPECT_TRUE(TGameStateData::Handlers().empty());
    }
}

// The start-up hands the store the window script's state: scripts reach the store through its
// globals from the first chunk on.
TEST_F(OnlineStartupTest, TheStoreRegistersItsGlobalsInTheWindowScriptsState)
{
    InstallWindowHooks();
    InstallWindowScriptFactory();
    TPlatform::SetConfig(str("site"), str(""));
    {
        TPlatform facade(new TPlatformData(MakeBackend(), 0, nullptr, false));
        ASSERT_NE(TGameState::GetInstance(), nullptr);
        TWindowManager* manager = facade.GetWindowManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->GetScript(), nullptr);
        ASSERT_NE(manager->GetScript()->GetEngineState(), nullptr);
        EXPECT_TRUE(manager->GetScript()->RunChunk(str("_SetState('from', 'script')"), str("check")));
        EXPECT_EQ(TGameState::GetInstance()->GetState(str("from")), str("script"));
    }
    SetWindowScriptFactory(nullptr);
    TPlatformHooks::InstallWindow(nullptr);
}

}  // namespace
