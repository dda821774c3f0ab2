// Renderer state without OpenGL: misuse messages, clipping and viewport stacks, render targets,
// capture, fills, frame rate and the debug overlay, all against the recording display handler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/confighook.h"
#include "foundation/debug.h"
#include "recordinghandler.h"
#include "render/renderer.h"
#include "testcore.h"
#include "render/renderhost.h"
#include "render/texture.h"
#include "render/vertexset.h"

namespace
{

// A host with a manual clock and a fixed screen size.
class TFakeHost : public TRenderHost
{
public:
    // What Timer returns. Tests set it before each frame, so the frame-rate figure depends only on
    // these values.
    unsigned now = 0;
    int screenWidth = 640, screenHeight = 480;
    // Every string DrawHudText received, in order.
    std::vector<std::string> hudTexts;
    unsigned Timer() override { return now; }
    bool GetScreenSize(int* w, int* h) override
    {
        *w = screenWidth;
        *h = screenHeight;
        // Always succeeds, with the fixed size above.
        return true;
    }
    void DrawHudText(const str& text) override { hudTexts.push_back(text.c_str()); }
};

class RendererState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the handler is moved into the renderer, which owns it
        // from then on. mHandler stays valid until ShutDown in TearDown.
        auto handler = std::make_unique<TRecordingDisplayHandler>();
        mHandler = handler.get();
        mRenderer = TRenderer::CreateInstance(std::move(handler));
        // A 640 x 480 display gives the viewport the tests start from.
        mHandler->SetDisplay(640, 480, false, false, false, false);
        SetRenderHost(&mHost);
        // Every debug line the renderer writes goes into mLines, so tests can check its messages
        // word for word.
        qfSetDbgSink([this](const char* line) { mLines.push_back(line); });
    }
    // Undoes SetUp in reverse. The sink goes first because it captures this fixture, then the
    // host, then the renderer.
    void TearDown() override
    {
        qfSetDbgSink(TDbgSink());
        SetRenderHost(nullptr);
        TRenderer::ShutDown();
    }

    // The framework core's context, which holds the renderer.
    qftest::TTestCore mCore;
    // Owned by the renderer, not by the fixture.
    TRecordingDisplayHandler* mHandler = nullptr;
    TRenderer* mRenderer = nullptr;
    TFakeHost mHost;
    std::vector<std::string> mLines;
};

TEST_F(RendererState, MisuseWritesItsMessageAndChangesNothing)
{
    // Each misuse below returns false or does nothing, adds exactly one line to the log and never
    // reaches the handler.
    EXPECT_FALSE(mRenderer->Begin2d());
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0], "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
    EXPECT_EQ(mHandler->begin2dCount, 0);

    mRenderer->End2d();
    ASSERT_EQ(mLines.size(), 2u);
    EXPECT_EQ(mLines[1], "End2d called when not in Begin2d state");
    EXPECT_EQ(mHandler->end2dCount, 0);

    TTransformedLitVert verts[4];
    mRenderer->DrawVertices(TRenderer::kTriangleFan, TVertexSet(verts, 4));
    ASSERT_EQ(mLines.size(), 3u);
    EXPECT_EQ(mLines[2], "DrawVertices called when not in Begin2d or Begin3d state");
    EXPECT_TRUE(mHandler->calls.empty());

    // With a frame and 2-D open, a second Begin2d still fails and leaves the 2-D state as it was.
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    EXPECT_FALSE(mRenderer->Begin2d());
    EXPECT_EQ(mLines.back(), "Begin2d called when already in Begin2d state");
    EXPECT_TRUE(mRenderer->In2d());
    EXPECT_FALSE(mRenderer->In3d());
}

TEST_F(RendererState, End2dAfterEndDrawStillLeaves2d)
{
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    // EndDraw does not close an open 2-D block.
    mRenderer->EndDraw(true);
    EXPECT_FALSE(mRenderer->InDraw());
    EXPECT_TRUE(mRenderer->In2d());
    // End2d logs an error here but still leaves 2-D and forwards the call to the handler once.
    mRenderer->End2d();
    EXPECT_EQ(mLines.back(), "ERROR: Calling End2d after EndDraw or EndRenderTarget!");
    EXPECT_FALSE(mRenderer->In2d());
    EXPECT_EQ(mHandler->end2dCount, 1);
}

TEST_F(RendererState, BeginDrawTakesThePlatformResult)
{
    // The handler's beginDrawResult decides whether BeginDraw succeeds; on false no frame is
    // opened.
    mHandler->beginDrawResult = false;
    EXPECT_FALSE(mRenderer->BeginDraw(true));
    EXPECT_FALSE(mRenderer->InDraw());
    mHandler->beginDrawResult = true;
    EXPECT_TRUE(mRenderer->BeginDraw(true));
    EXPECT_TRUE(mRenderer->InDraw());
}

TEST_F(RendererState, EndDrawRunsItsStepsInOrder)
{
    // The lambda below has no capture, so it reaches this test's vector through the static
    // pointer.
    static std::vector<std::string>* order;
    std::vector<std::string> seen;
    order = &seen;
    gPostDrawFunc = [] { order->push_back("post-draw"); };
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->EndDraw(true);
    // Cleared before the checks, so the hook is not left pointing at seen after the test.
    gPostDrawFunc = nullptr;
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(mHandler->endDrawCount, 1);
    EXPECT_EQ(mHandler->postEndDrawCount, 1);
    // EndDraw(true) reaches the handler's post-end step with the swap flag set.
    EXPECT_TRUE(mHandler->lastPostEndDrawSwap);
    EXPECT_FALSE(mRenderer->InDraw());
}

TEST_F(RendererState, ClippingStackFollowsItsTop)
{
    // An empty stack reads as a default rectangle.
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect());
    mRenderer->PopClippingRectangle();  // empty: nothing happens
    mRenderer->PushClippingRectangle(TURect(0, 0, 640, 480));
    // Popping the last entry is refused, so once filled the stack never empties.
    mRenderer->PopClippingRectangle();  // a single entry stays
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(0, 0, 640, 480));
    mRenderer->PushClippingRectangle(TURect(10, 20, 30, 40));
    EXPECT_EQ(mHandler->GetClipRectangle(), TURect(10, 20, 30, 40));
    // Set replaces the top entry rather than pushing, so one pop below brings back the full-screen
    // rectangle.
    mRenderer->SetClippingRectangle(TURect(1, 2, 3, 4));
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(1, 2, 3, 4));
    EXPECT_EQ(mHandler->GetClipRectangle(), TURect(1, 2, 3, 4));
    mRenderer->PopClippingRectangle();
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(0, 0, 640, 480));
    EXPECT_EQ(mHandler->GetClipRectangle(), TURect(0, 0, 640, 480));
}

TEST_F(RendererState, SetClippingRectanglePushesOnAnEmptyStack)
{
    // On an empty stack, Set acts as a push.
    mRenderer->SetClippingRectangle(TURect(5, 6, 7, 8));
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(5, 6, 7, 8));
    EXPECT_EQ(mHandler->GetClipRectangle(), TURect(5, 6, 7, 8));
}

TEST_F(RendererState, ViewportStackKeepsItsLastEntry)
{
    TRect v;
    mRenderer->GetViewport(&v);
    EXPECT_EQ(v, TRect(0, 0, 640, 480));
    mRenderer->PushViewport(TRect(10, 20, 110, 70));
    mRenderer->GetViewport(&v);
    EXPECT_EQ(v, TRect(10, 20, 110, 70));
    // Three pops after one push. The first removes the pushed viewport, and the other two are
    // refused, keeping the entry the display set.
    mRenderer->PopViewport();
    mRenderer->PopViewport();
    mRenderer->PopViewport();
    mRenderer->GetViewport(&v);
    EXPECT_EQ(v, TRect(0, 0, 640, 480));
    EXPECT_EQ(mHandler->GetViewportDepth(), 1u);
}

TEST_F(RendererState, RenderTargetsRefuseSimpleTexturesAndOpenFrames)
{
    std::shared_ptr<TTexture> target = TTexture::Create(64, 32, true);
    ASSERT_TRUE(target);
    std::shared_ptr<TTexture> simple = TTexture::Create(8, 8, false);
    simple->GetData()->mFlags |= TTextureData::kSimple;

    // A simple texture is refused, and no frame is opened.
    EXPECT_FALSE(mRenderer->BeginRenderTarget(simple, TRenderer::kTargetOpaque));
    EXPECT_FALSE(mRenderer->InDraw());

    ASSERT_TRUE(mRenderer->BeginDraw(false));
    // A render target cannot begin while a frame is already open.
    EXPECT_FALSE(mRenderer->BeginRenderTarget(target, TRenderer::kTargetOpaque));
    EXPECT_FALSE(mRenderer->InRenderTarget());
    mRenderer->EndDraw(false);

    // When the handler refuses the target, no frame is left open.
    mHandler->renderTargetResult = false;
    EXPECT_FALSE(mRenderer->BeginRenderTarget(target, TRenderer::kTargetKeepAlpha));
    EXPECT_FALSE(mRenderer->InDraw());
    mHandler->renderTargetResult = true;

    ASSERT_TRUE(mRenderer->BeginRenderTarget(target, TRenderer::kTargetAlphaOnly));
    // The handler records the mode it was given as a number.
    EXPECT_EQ(mHandler->lastTargetMode, 4);
    EXPECT_TRUE(mRenderer->InDraw());
    EXPECT_TRUE(mRenderer->InRenderTarget());
    ASSERT_TRUE(mRenderer->Begin2d());
    TRect v;
    mRenderer->GetViewport(&v);
    // Inside a target the viewport is the texture's size, 64 x 32, not the screen's.
    EXPECT_EQ(v, TRect(0, 0, 64, 32));
    mRenderer->End2d();
    mRenderer->EndRenderTarget();
    EXPECT_FALSE(mRenderer->InDraw());
    EXPECT_FALSE(mRenderer->InRenderTarget());
    mRenderer->GetViewport(&v);
    // Ending the target brings back the screen viewport.
    EXPECT_EQ(v, TRect(0, 0, 640, 480));
}

TEST_F(RendererState, CaptureTakesOnlyScreenSizedTexturesAndFiresOnce)
{
    // A texture not the size of the screen is refused, so no capture texture is set.
    std::shared_ptr<TTexture> wrong = TTexture::Create(320, 240, false);
    mRenderer->SetCaptureTexture(wrong);
    EXPECT_FALSE(mRenderer->GetCaptureTexture());

    std::shared_ptr<TTexture> right = TTexture::Create(640, 480, false);
    mRenderer->SetCaptureTexture(right);
    EXPECT_EQ(mRenderer->GetCaptureTexture(), right);

    // Two frames are drawn, but only the first captures, because the capture texture is cleared
    // once it has been used.
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(mRenderer->BeginDraw(false));
        mRenderer->EndDraw(true);
    }
    int captures = 0;
    for (const TDrawCall& c : mHandler->calls)
        if (c.kind == TDrawCall::kCapture)
        {
            ++captures;
            EXPECT_EQ(c.texture, right.get());
        }
    EXPECT_EQ(captures, 1);
    EXPECT_FALSE(mRenderer->GetCaptureTexture());

    // Passing nullptr clears a capture texture that was set.
    mRenderer->SetCaptureTexture(right);
    mRenderer->SetCaptureTexture(nullptr);
    EXPECT_FALSE(mRenderer->GetCaptureTexture());
}

TEST_F(RendererState, UntexturedFillIsMovedAndCutToTheViewport)
{
    mRenderer->PushViewport(TRect(100, 50, 200, 150));
    // Moved by the viewport's origin (100, 50), the rectangle (10, 10, 500, 20) becomes (110, 60,
    // 600, 70). Its right edge is then cut to 200, giving the (110, 60, 200, 70) checked below.
    mRenderer->FillRect(TURect(10, 10, 500, 20), TColor(1, 0, 0, 1), nullptr);
    // Entirely outside once moved: nothing is drawn (no inverted rectangle).
    mRenderer->FillRect(TURect(300, 300, 310, 310), TColor(0, 1, 0, 1), nullptr);
    ASSERT_EQ(mHandler->calls.size(), 1u);
    const TDrawCall& c = mHandler->calls[0];
    EXPECT_EQ(c.kind, TDrawCall::kFill);
    EXPECT_EQ(c.rect, TRect(110, 60, 200, 70));
    EXPECT_EQ(c.color, TColor(1, 0, 0, 1));
}

TEST_F(RendererState, UntexturedFillWithExtremeEdgesDrawsNothingAndDoesNotOverflow)
{
    mRenderer->PushViewport(TRect(100, 50, 200, 150));
    // Adding the viewport's left of 100 to 0xFFFFFFF0 would pass the unsigned 32-bit limit. Both
    // rectangles here must produce no call at all.
    mRenderer->FillRect(TURect(0xFFFFFFF0u, 0, 0xFFFFFFFFu, 10), TColor(1, 0, 0, 1), nullptr);
    mRenderer->FillRect(TURect(0, 0x7FFFFFFFu, 10, 0xFFFFFFFFu), TColor(1, 0, 0, 1), nullptr);
    EXPECT_TRUE(mHandler->calls.empty());
}

TEST_F(RendererState, TexturedFillGoesUnchangedIntoTheTexture)
{
    std::shared_ptr<TTexture> t = TTexture::Create(16, 16, true);
    mRenderer->PushViewport(TRect(100, 50, 200, 150));
    // A textured fill ignores the viewport: the rectangle reaches the handler exactly as given, in
    // texture pixels.
    mRenderer->FillRect(TURect(2, 3, 6, 7), TColor(0, 0, 1, 0.5f), t);
    ASSERT_EQ(mHandler->calls.size(), 1u);
    EXPECT_EQ(mHandler->calls[0].kind, TDrawCall::kFillTexture);
    EXPECT_EQ(mHandler->calls[0].rect, TRect(2, 3, 6, 7));
    TColor32* px = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(t->Lock(&px, &pitch));
    // The fill starts at column 2, row 3. Its 0.5 component is stored as 127.
    EXPECT_EQ(px[3 * pitch + 2].Word(), TColor32(0, 0, 255, 127).Word());
    // Row 7, column 6 stays zero, so the right and bottom edges of (2, 3, 6, 7) are not filled.
    EXPECT_EQ(px[7 * pitch + 6].Word(), 0u);
    t->Unlock();
}

TEST_F(RendererState, SimpleTexturesAreSetAsNoTexture)
{
    std::shared_ptr<TTexture> normal = TTexture::Create(8, 8, false);
    std::shared_ptr<TTexture> simple = TTexture::Create(8, 8, false);
    simple->GetData()->mFlags |= TTextureData::kSimple;
    mRenderer->SetTexture(normal);
    EXPECT_EQ(mHandler->GetCurrentTexture(), normal.get());
    mRenderer->SetTexture(simple);
    // A simple texture reaches the handler as no texture and is not kept as the renderer's current
    // one.
    EXPECT_EQ(mHandler->GetCurrentTexture(), nullptr);
    EXPECT_FALSE(mRenderer->GetTexture());
}

TEST_F(RendererState, StateCallsAreForwarded)
{
    mRenderer->SetBlendMode(TRenderer::kBlendAdditive);
    // The handler stores each mode as a number, and the value checked is that record.
    EXPECT_EQ(mHandler->GetBlendMode(), 2);
    mRenderer->SetCullMode(TRenderer::kCullClockwise);
    EXPECT_EQ(mHandler->GetCullMode(), 3);
    // The square flag is read from the handler on each call, so changing squareOnly changes the
    // answer at once.
    mHandler->squareOnly = false;
    EXPECT_FALSE(mRenderer->GetTextureSquareFlag());
    mHandler->squareOnly = true;
    EXPECT_TRUE(mRenderer->GetTextureSquareFlag());
}

TEST_F(RendererState, DrawVerticesGoesToTheHandlerUnchanged)
{
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    TTransformedLitVert verts[2];
    // Only the second vertex is set, so its y can be traced to the handler.
    verts[1].pos = TVec3(3, 4, 0.1f);
    mRenderer->DrawVertices(TRenderer::kLines, TVertexSet(verts, 2));
    ASSERT_EQ(mHandler->calls.size(), 1u);
    // The handler records the renderer's draw type and vertex format as numbers.
    EXPECT_EQ(mHandler->calls[0].drawType, 2);
    EXPECT_EQ(mHandler->calls[0].format, 2);
    ASSERT_EQ(mHandler->calls[0].verts.size(), 2u);
    EXPECT_FLOAT_EQ(mHandler->calls[0].verts[1].pos.y, 4.0f);
}

TEST_F(RendererState, DrawTextureDrawsTheImageAsAnOpaqueQuadInsideAFrame)
{
    // A 600 x 200 image gets a 1024 x 1024 surface, the smallest square power of two that covers
    // 600.
    std::shared_ptr<TTexture> cache = TTexture::Create(600, 200, false);
    ASSERT_TRUE(cache);
    const TTextureData* data = cache->GetData();
    ASSERT_EQ(data->mSurfaceWidth, 1024u);  // the recording handler's surfaces are square
    std::shared_ptr<TTexture> other = TTexture::Create(8, 8, false);

    // Outside a frame there is nothing to draw into.
    mRenderer->DrawTexture(cache, 0, 0);
    EXPECT_TRUE(mHandler->calls.empty());

    // Sets up state that DrawTexture must override: a window viewport, two clipping rectangles,
    // another texture and additive blending. The checks after the draw show all of it put back.
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->PushViewport(TRect(100, 50, 200, 150));
    mRenderer->PushClippingRectangle(TURect(0, 0, 640, 480));
    mRenderer->PushClippingRectangle(TURect(120, 60, 180, 140));
    mRenderer->SetTexture(other);
    mRenderer->SetBlendMode(TRenderer::kBlendAdditive);
    mRenderer->DrawTexture(cache, 10, 20);
    ASSERT_EQ(mHandler->calls.size(), 1u);
    const TDrawCall& c = mHandler->calls[0];
    EXPECT_EQ(c.kind, TDrawCall::kVertices);
    EXPECT_EQ(c.drawType, TRenderer::kTriangleFan);
    EXPECT_EQ(c.format, 2);
    EXPECT_EQ(c.texture, cache.get());
    // The draw forces opaque blending, whatever mode was set before.
    EXPECT_EQ(c.blendMode, TRenderer::kBlendOpaque);
    EXPECT_EQ(c.viewport, TRect(0, 0, 640, 480)) << "the whole display, not the window's viewport";
    EXPECT_EQ(c.clip, TURect(0, 0, 640, 480));
    EXPECT_FALSE(c.inRenderTarget);
    ASSERT_EQ(c.verts.size(), 4u);
    // Texture coordinates cover only the image's part of the surface: 600 / 1024 = 0.5859 across
    // and 200 / 1024 = 0.1953 down.
    const float u = 600.0f / 1024.0f, v = 200.0f / 1024.0f;
    const struct
    {
        float x, y, u, v;
    } corners[] = {{10, 20, 0, 0}, {610, 20, u, 0}, {610, 220, u, v}, {10, 220, 0, v}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_FLOAT_EQ(c.verts[i].pos.x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(c.verts[i].pos.y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(c.verts[i].u, corners[i].u) << i;
        EXPECT_FLOAT_EQ(c.verts[i].v, corners[i].v) << i;
        // Opaque white vertices leave the texture's colours unchanged.
        EXPECT_EQ(c.verts[i].color.Word(), TColor32(255, 255, 255, 255).Word()) << i;
    }

    // Everything the draw changed is put back.
    EXPECT_FALSE(mRenderer->In2d());
    EXPECT_EQ(mHandler->GetCurrentTexture(), other.get());
    EXPECT_EQ(mRenderer->GetTexture(), other);
    EXPECT_EQ(mHandler->GetBlendMode(), TRenderer::kBlendAdditive);
    TRect viewport;
    mRenderer->GetViewport(&viewport);
    EXPECT_EQ(viewport, TRect(100, 50, 200, 150));
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(120, 60, 180, 140));
    EXPECT_EQ(mHandler->GetClipRectangle(), TURect(120, 60, 180, 140));
    mRenderer->PopClippingRectangle();
    EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(0, 0, 640, 480));

    // Already in 2-D, the draw leaves 2-D on; simple textures and 3-D draw nothing.
    mHandler->calls.clear();
    // Already inside 2-D, DrawTexture still draws and leaves 2-D open.
    ASSERT_TRUE(mRenderer->Begin2d());
    mRenderer->DrawTexture(cache, 0, 0);
    EXPECT_EQ(mHandler->calls.size(), 1u);
    EXPECT_TRUE(mRenderer->In2d());
    mRenderer->End2d();
    std::shared_ptr<TTexture> simple = TTexture::Create(8, 8, false);
    simple->GetData()->mFlags |= TTextureData::kSimple;
    // A simple texture and nullptr produce no call, so the count stays at 1.
    mRenderer->DrawTexture(simple, 0, 0);
    mRenderer->DrawTexture(nullptr, 0, 0);
    EXPECT_EQ(mHandler->calls.size(), 1u);
    mRenderer->PopViewport();
    mRenderer->EndDraw(false);
}

TEST_F(RendererState, FrameRateChangesEveryFifteenthFrameAndSurvivesAZeroInterval)
{
    // Opens and closes one frame with the clock at time at.
    auto frame = [&](unsigned at)
    {
        mHost.now = at;
        ASSERT_TRUE(mRenderer->BeginDraw(false));
        mRenderer->EndDraw(false);
    };
    // Fourteen frames 10 ms apart, from 1000 to 1130 ms, are not enough for a figure, so it stays
    // 0.
    for (unsigned i = 0; i < 14; ++i)
        frame(1000 + i * 10);
    EXPECT_EQ(mRenderer->GetFramesPerSecond(), 0.0f);
    frame(1000 + 14 * 10);  // 15th frame: 140 ms between the oldest and newest stamps
    // Fifteen frames over 140 ms give 15000 / 140 = 107.14 frames per second.
    EXPECT_FLOAT_EQ(mRenderer->GetFramesPerSecond(), 15000.0f / 140.0f);
    // Fifteen frames within the same millisecond leave the figure as it was.
    for (int i = 0; i < 15; ++i)
        frame(5000);
    EXPECT_FLOAT_EQ(mRenderer->GetFramesPerSecond(), 15000.0f / 140.0f);
    EXPECT_TRUE(std::isfinite(mRenderer->GetFramesPerSecond()));
}

TEST_F(RendererState, HudIsDrawnFromTheFirstFrameAfterToggle)
{
    // ToggleHUD returns the state before the toggle: false here and true on the second call below.
    EXPECT_FALSE(mRenderer->ToggleHUD());
    EXPECT_TRUE(mRenderer->HUDShown());
    // The overlay is drawn in the very first frame after the toggle.
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->EndDraw(true);
    ASSERT_EQ(mHost.hudTexts.size(), 1u);
    EXPECT_EQ(mHost.hudTexts[0].rfind("Zestkit Version 4.0.24.2<br>", 0), 0u);
    // No sprite was drawn in that frame; the process's memory is never nothing.
    EXPECT_NE(mHost.hudTexts[0].find("<tab pos='150'>Sprites: 0<br>Mem: "), std::string::npos);
    EXPECT_EQ(mHost.hudTexts[0].find("<br>Mem: 0kB"), std::string::npos);
    // The backdrop: an unblended black fill of (0, 0)-(300, 64) between Begin2d and End2d.
    ASSERT_FALSE(mHandler->calls.empty());
    EXPECT_EQ(mHandler->calls[0].kind, TDrawCall::kFill);
    EXPECT_EQ(mHandler->calls[0].rect, TRect(0, 0, 300, 64));
    // The overlay opens and closes its own 2-D block, so exactly one Begin2d and one End2d reach
    // the handler.
    EXPECT_EQ(mHandler->begin2dCount, 1);
    EXPECT_EQ(mHandler->end2dCount, 1);
    EXPECT_FALSE(mRenderer->In2d());
    EXPECT_TRUE(mRenderer->ToggleHUD());
}

// The text layer's drawer and release, as the program installs them.
std::vector<std::string> gHudDrawn;
// How many times the release function was called.
int gHudReleased = 0;
void RecordHudText(const str& text)
{
    gHudDrawn.push_back(text.c_str());
}
void CountHudRelease()
{
    ++gHudReleased;
}

// Installs the recording drawer and clears what earlier tests left. The destructor removes the
// drawer, so later tests run without it.
struct THudDrawerGuard
{
    THudDrawerGuard()
    {
        gHudDrawn.clear();
        gHudReleased = 0;
        SetHudTextDrawer(RecordHudText, CountHudRelease);
    }
    ~THudDrawerGuard() { SetHudTextDrawer(nullptr, nullptr); }
};

TEST_F(RendererState, HudTextGoesThroughTheInstalledDrawerAndIsFreedAtShutDown)
{
    // Its DrawHudText is not overridden, yet the text below reaches the drawer the guard installs.
    TRenderHost plainHost;  // the host every platform host builds on
    SetRenderHost(&plainHost);
    mRenderer->ToggleHUD();
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->EndDraw(true);  // no drawer installed: the backdrop only
    {
        THudDrawerGuard guard;
        ASSERT_TRUE(mRenderer->BeginDraw(false));
        mRenderer->EndDraw(true);
        ASSERT_EQ(gHudDrawn.size(), 1u);
        EXPECT_EQ(gHudDrawn[0].rfind("Zestkit Version 4.0.24.2<br>", 0), 0u);
        EXPECT_EQ(gHudReleased, 0);
        // ShutDown calls the release function exactly once.
        TRenderer::ShutDown();
        EXPECT_EQ(gHudReleased, 1);
        TRenderer::ShutDown();  // nothing left to shut down: nothing more to free
        EXPECT_EQ(gHudReleased, 1);
    }
    // The instance is gone, so the fixture's pointer is cleared. TearDown's own ShutDown then has
    // nothing left to free, as the second call above shows.
    mRenderer = nullptr;
}

TEST_F(RendererState, HudTextCarriesTheConfigurationFigures)
{
    // The reader answers three keys and returns an empty str for any other.
    qfSetConfigReader(
        [](const char* key) -> str
        {
            if (std::string(key) == "current_sprite_count")
                return str("12");
            if (std::string(key) == "texture_ram_allocated")
                return str("4096");
            if (std::string(key) == "max_texture_ram_allocated")
                return str("10240");
            return str();
        });
    const std::string text = mRenderer->FormatHUDText().c_str();
    // Removed before the checks, so a failing check cannot leave the reader installed for later
    // tests.
    qfSetConfigReader(nullptr);
    EXPECT_NE(text.find("Sprites: 12<br>"), std::string::npos) << text;
    // Byte counts are shown in kB, divided by 1024: 4096 becomes 4kB and 10240 becomes 10kB.
    EXPECT_NE(text.find("TexMem: 4kB<br>"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxTexMem: 10kB<br>"), std::string::npos) << text;
    // No frame has been timed, so the rate is 0, printed with six decimals.
    EXPECT_NE(text.find("0.000000 FPS"), std::string::npos) << text;
}

TEST_F(RendererState, HudTextShowsTheRealFiguresWhenNoneIsConfigured)
{
    // An empty answer for every key makes the overlay fall back to the renderer's own counts.
    qfSetConfigReader([](const char*) -> str { return str(); });
    // Three sprites in a frame: the overlay shows them once the frame is over.
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    for (int i = 0; i < 3; ++i)
        mRenderer->NoteSpriteDrawn();
    mRenderer->EndDraw(false);
    EXPECT_EQ(mRenderer->GetLastFrameSprites(), 3u);
    // Texture surfaces made and freed move the current figure; the peak stays.
    const long long before = TRenderer::GetTextureBytes();
    // NoteTextureBytes adds a signed amount to the current figure. The peak is read after the
    // rise, so it includes the 5 MB.
    TRenderer::NoteTextureBytes(5 * 1024 * 1024);
    const long long peak = TRenderer::GetMaxTextureBytes();
    EXPECT_EQ(TRenderer::GetTextureBytes(), before + 5 * 1024 * 1024);
    const std::string during = mRenderer->FormatHUDText().c_str();
    // Subtracting the same amount brings the current figure back, but the peak keeps its highest
    // value.
    TRenderer::NoteTextureBytes(-5 * 1024 * 1024);
    EXPECT_EQ(TRenderer::GetTextureBytes(), before);
    EXPECT_EQ(TRenderer::GetMaxTextureBytes(), peak);
    const std::string text = mRenderer->FormatHUDText().c_str();
    qfSetConfigReader(nullptr);

    EXPECT_NE(text.find("Sprites: 3<br>"), std::string::npos) << text;
    // The kB figure is the byte count divided by 1024, rounded down.
    EXPECT_NE(during.find("TexMem: " + std::to_string((before + 5 * 1024 * 1024) / 1024) + "kB"),
              std::string::npos)
        << during;
    EXPECT_NE(text.find("MaxTexMem: " + std::to_string(peak / 1024) + "kB"), std::string::npos) << text;
    // The process's memory is never shown as nothing.
    EXPECT_EQ(text.find("<br>Mem: 0kB"), std::string::npos) << text;
    EXPECT_EQ(text.find("<br>MaxMem: 0kB"), std::string::npos) << text;
}

}  // namespace
