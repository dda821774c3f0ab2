// The platform layer shows frames by swapping its backend's buffers: the fake backend's call
// record, under the real render hooks and the OpenGL display handler on an offscreen context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/platformdata.h"
#include "fakebackend.h"
#include "glcontext.h"
#include "headlessplatform.h"
#include "render/renderer.h"
#include "render/renderhooks.h"
#include "sdlbackend.h"
#include "window/windowmanager.h"

namespace
{

const int kWidth = 320, kHeight = 240;

// The backend's calls that show a frame or set how it is shown, in order.
std::vector<std::string> PresentCalls(const FakeBackend& backend)
{
    std::vector<std::string> out;
    for (const std::string& call : backend.mCalls)
        if (call == "SwapBuffers" || call.rfind("SetSwapInterval", 0) == 0)
            out.push_back(call);
    return out;
}

void DrawFrame(TRenderer* renderer, bool show)
{
    ASSERT_TRUE(renderer->BeginDraw(false));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TURect(0, 0, kWidth, kHeight), TColor(0, 0, 1, 1), nullptr);
    renderer->End2d();
    renderer->EndDraw(show);
}

}  // namespace

// The display is set up with a swap interval of 1 before its first frame; then every frame
// ended with show is swapped, the same frame over again included, and a frame ended without
// show is not. The window manager's passes are swapped each; an idle step with nothing
// invalidated draws no pass and swaps nothing.
TEST(FramesShownBySwaps, EveryFrameShownSwapsTheBackendsBuffersAtIntervalOne)
{
    qftest::TTestGLContext context;
    if (!context.Create(CreateSdlBackend, kWidth, kHeight))
        GTEST_FAIL() << "no OpenGL context: " << context.Error();
    THeadlessPlatform headless;
    THeadlessOptions options;
    options.prefix = "qfswaps";
    options.displayWidth = kWidth;
    options.displayHeight = kHeight;
    ASSERT_NO_FATAL_FAILURE(headless.SetUp(options));
    TRenderer::ShutDown();  // the recording renderer gives way to OpenGL
    qftest::InstallGLRenderer(kWidth, kHeight);
    InstallRenderHooks();
    FakeBackend& backend = *headless.backend;

    headless.platform->SetDisplay(kWidth, kHeight, false);
    // The start-up frame is the first shown.
    EXPECT_EQ(PresentCalls(backend), (std::vector<std::string>{"SetSwapInterval 1", "SwapBuffers"}));

    backend.ClearCalls();
    TRenderer* renderer = TRenderer::GetInstance();
    const bool shows[] = {true, true, true, false, true};
    for (bool show : shows)
        DrawFrame(renderer, show);
    EXPECT_EQ(PresentCalls(backend), std::vector<std::string>(4, "SwapBuffers"));

    backend.ClearCalls();
    TWindowManager* manager = headless.manager;
    for (int pass = 0; pass < 3; ++pass)
    {
        manager->InvalidateScreen();
        for (int step = 0; step < 20 && manager->IsScreenInvalid(); ++step)
            headless.Pump();
        EXPECT_FALSE(manager->IsScreenInvalid());
    }
    headless.Pump();  // nothing invalidated: no pass
    EXPECT_EQ(PresentCalls(backend), std::vector<std::string>(3, "SwapBuffers"));

    headless.TearDown();
    UninstallRenderHooks();
}
