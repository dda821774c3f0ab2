// TRenderer: drawing state, clipping stack, textures and the calls everything draws through.
#include "render/renderer.h"

#include <algorithm>
#include <cstdint>

#include "app/corecontext.h"
#include "foundation/confighook.h"
#include "foundation/debug.h"
#include "foundation/singletons.h"
#include "render/displayhandler.h"
#include "render/renderhost.h"
#include "render/texture.h"
#include "render/vertexset.h"

// Called at the start of every EndDraw, before the host ends the frame; null calls nothing.
void (*gPostDrawFunc)() = nullptr;

TRenderer::TRenderer(std::unique_ptr<TDisplayHandler> handler) : mHandler(std::move(handler))
{
}

TRenderer::~TRenderer()
{
    // The HUD's text block draws through the renderer and may hold textures: it goes first,
    // while the renderer (still found through its accessor) and its display handler exist. The
    // display handler goes next; the state (textures held) after it.
    ReleaseHudText();
    mHandler.reset();
}

TRenderer* TRenderer::GetInstance()
{
    // The renderer lives in the core context's renderer slot, not in a static of this class.
    return qfHeldSlot(&TCoreContext::renderer, "TRenderer").Get();
}

TRenderer* TRenderer::CreateInstance(std::unique_ptr<TDisplayHandler> handler)
{
    // Any renderer already held is deleted first (HUD text, then its handler), so creating again
    // replaces it.
    ShutDown();
    qfHeldSlot(&TCoreContext::renderer, "TRenderer").Adopt(new TRenderer(std::move(handler)));
    return GetInstance();
}

bool TRenderer::HasInstance()
{
    return qfHasHeld(&TCoreContext::renderer);
}

void TRenderer::ShutDown()
{
    qfDeleteHeld(&TCoreContext::renderer, "TRenderer");
}

bool TRenderer::BeginDraw(bool keep)
{
    // mInDraw follows the host's answer, so Begin2d refuses when the host did not begin.
    mInDraw = GetRenderHost().BeginDraw(keep);
    return mInDraw;
}

void TRenderer::EndDraw(bool show)
{
    if (gPostDrawFunc)
        gPostDrawFunc();
    GetRenderHost().EndDraw(show);

    const unsigned now = GetRenderHost().Timer();
    // Add reports when a span of 15 frames can be measured; 15 frames over 500 ms give 15000 / 500
    // = 30 FPS.
    if (mFrameStamps.Add(now))
    {
        // 15 frames inside one millisecond leave no interval: keep the previous figure.
        const unsigned interval = mFrameStamps.Span();
        if (interval != 0)
            mFramesPerSecond = 15000.0f / static_cast<float>(interval);
    }

    // The frame's sprite count is final before the overlay shows it.
    mSpritesLastFrame = mSpritesThisFrame;
    mSpritesThisFrame = 0;
    // The HUD is drawn while mInDraw is still true, since Begin2d refuses outside a draw; mInDraw
    // is cleared only after.
    if (mHudShown)
        DrawHUD();

    mInDraw = false;
    if (mHandler)
        mHandler->PostEndDraw(show);
}

namespace
{
// Process-wide counts shared by every renderer; the maximum is a high-water mark that is never
// lowered.
long long gTextureBytes = 0, gMaxTextureBytes = 0;

// The configured figure when the key is set, else the counted one.
long ConfiguredOr(const char* key, long long counted)
{
    const str value = qfGetConfig(key);
    // An empty configuration value counts as unset.
    return value.empty() ? static_cast<long>(counted) : static_cast<long>(value.to_int());
}
}  // namespace

void TRenderer::NoteTextureBytes(long long delta)
{
    // A release larger than the count clamps it to zero rather than letting it go negative.
    gTextureBytes += delta;
    if (gTextureBytes < 0)
        gTextureBytes = 0;
    if (gTextureBytes > gMaxTextureBytes)
        gMaxTextureBytes = gTextureBytes;
}

long long TRenderer::GetTextureBytes()
{
    return gTextureBytes;
}
long long TRenderer::GetMaxTextureBytes()
{
    return gMaxTextureBytes;
}

str TRenderer::FormatHUDText() const
{
    // A configured key replaces the measured figure on the HUD only; the counts themselves are
    // untouched.
    const long sprites = ConfiguredOr("current_sprite_count", mSpritesLastFrame);
    const long texMem = ConfiguredOr("texture_ram_allocated", gTextureBytes);
    const long maxTexMem = ConfiguredOr("max_texture_ram_allocated", gMaxTextureBytes);
    const long mem = static_cast<long>(qfGetTotalAllocated());
    const long maxMem = static_cast<long>(qfGetMaxAllocated());
    // Memory figures are shown in kB by integer division: 1536 bytes shows as 1.
    return str::getFormatted("Zestkit Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %dkB"
                             "<tab pos='150'>TexMem: %dkB<br>MaxMem: %dkB<tab pos='150'>MaxTexMem: %dkB<br>",
                             4, 0, 24, 2, static_cast<double>(mFramesPerSecond), static_cast<int>(sprites),
                             static_cast<int>(mem / 1024), static_cast<int>(texMem / 1024),
                             static_cast<int>(maxMem / 1024), static_cast<int>(maxTexMem / 1024));
}

void TRenderer::DrawHUD()
{
    const str text = FormatHUDText();
    // Inside a 2-D block already Begin2d returns false, and the block is then left for its owner
    // to end.
    const bool began = Begin2d();
    // The untextured fill is unblended, so the transparent colour shows as a black backdrop.
    FillRect(TURect(0, 0, 300, 64), TColor(0, 0, 0, 0), nullptr);
    GetRenderHost().DrawHudText(text);
    if (began)
        End2d();
}

bool TRenderer::Begin2d()
{
    if (mIn2d)
    {
        WriteDbg("Begin2d called when already in Begin2d state");
        return false;
    }
    if (mIn3d)
    {
        WriteDbg("Begin2d called when already in Begin3d state");
        return false;
    }
    if (!mInDraw && !mInRenderTarget)
    {
        WriteDbg("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    // mIn2d is set only when a handler exists and accepted the block.
    mIn2d = mHandler && mHandler->Begin2d();
    return mIn2d;
}

void TRenderer::End2d()
{
    if (!mIn2d)
    {
        WriteDbg("End2d called when not in Begin2d state");
        return;
    }
    if (!mInDraw && !mInRenderTarget)
        WriteDbg("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
    if (mHandler)
        mHandler->End2d();
    mIn2d = false;
}

bool TRenderer::BeginRenderTarget(std::shared_ptr<TTexture> texture, ERenderTargetMode mode)
{
    // A render target cannot open inside a draw or another target, and simple textures are
    // refused.
    if (!texture || texture->IsSimple() || mInDraw || mInRenderTarget || !mHandler)
        return false;
    const bool ok = mHandler->BeginRenderTarget(texture, mode);
    // Both flags follow the handler's answer, so Begin2d accepts calls inside a target as inside a
    // draw.
    mInDraw = ok;
    mInRenderTarget = ok;
    return ok;
}

void TRenderer::EndRenderTarget()
{
    if (mHandler)
        mHandler->EndRenderTarget();
    mInRenderTarget = false;
    mInDraw = false;
}

void TRenderer::SetCaptureTexture(std::shared_ptr<TTexture> texture)
{
    if (!texture)
    {
        mCaptureTexture.reset();
        return;
    }
    int width = 0, height = 0;
    // The host's screen size, or the handler's display size when the host gives none; a texture of
    // another size is ignored, and any earlier capture texture stays.
    if (!GetRenderHost().GetScreenSize(&width, &height) && mHandler)
    {
        bool fullscreen = false;
        mHandler->GetDisplay(&width, &height, &fullscreen);
    }
    if (texture->GetWidth() == static_cast<unsigned>(width) &&
        texture->GetHeight() == static_cast<unsigned>(height))
        mCaptureTexture = texture;
}

void TRenderer::RunCapture()
{
    if (!mCaptureTexture)
        return;
    // The texture is taken out first, so each SetCaptureTexture is captured at most once.
    std::shared_ptr<TTexture> capture = std::move(mCaptureTexture);
    mCaptureTexture.reset();
    if (mHandler)
        mHandler->CaptureFrame(capture);
}

void TRenderer::PushViewport(const TRect& r)
{
    // The rectangle's edges are passed as they are, not as a corner and a size.
    if (mHandler)
        mHandler->PushViewport(r.left, r.top, r.right, r.bottom);
}

void TRenderer::PopViewport()
{
    if (mHandler)
        mHandler->PopViewport();
}

void TRenderer::GetViewport(TRect* r)
{
    if (!r)
        return;
    // Without a handler the viewport reads as an all-zero rectangle.
    int x = 0, y = 0, right = 0, bottom = 0;
    if (mHandler)
        mHandler->GetViewport(&x, &y, &right, &bottom);
    *r = TRect(x, y, right, bottom);
}

void TRenderer::ApplyClipTop()
{
    if (mClipStack.empty() || !mHandler)
        return;
    // Check works on a copy: the stack keeps the rectangle as it was set.
    TURect top = mClipStack.back();
    top.Check();
    mHandler->SetClipRectangle(top);
}

void TRenderer::PushClippingRectangle(const TURect& rect)
{
    mClipStack.push_back(rect);
    if (mHandler)
        mHandler->SetClipRectangle(rect);
}

void TRenderer::PopClippingRectangle()
{
    // The bottom rectangle is never popped: with fewer than two entries the call does nothing.
    if (mClipStack.size() < 2)
        return;
    mClipStack.pop_back();
    ApplyClipTop();
}

void TRenderer::SetClippingRectangle(const TURect& rect)
{
    // On an empty stack the rectangle becomes its only entry.
    if (mClipStack.empty())
        mClipStack.push_back(rect);
    else
        mClipStack.back() = rect;
    ApplyClipTop();
}

TURect TRenderer::GetClippingRectangle() const
{
    return mClipStack.empty() ? TURect() : mClipStack.back();
}

void TRenderer::SetTexture(std::shared_ptr<TTexture> texture)
{
    // A simple texture counts as no texture, both in mTexture and for the handler.
    if (texture && texture->IsSimple())
        texture.reset();
    mTexture = texture;
    if (mHandler)
        mHandler->SetTexture(texture);
}

void TRenderer::SetBlendMode(EBlendMode mode)
{
    if (mHandler)
        mHandler->SetBlendMode(mode);
}

void TRenderer::SetCullMode(ECullMode mode)
{
    if (mHandler)
        mHandler->SetCullMode(mode);
}

bool TRenderer::GetTextureSquareFlag()
{
    return mHandler && mHandler->GetTextureSquareFlag();
}

void TRenderer::DrawVertices(EDrawType type, const TVertexSet& set)
{
    if (!mIn2d && !mIn3d)
    {
        WriteDbg("DrawVertices called when not in Begin2d or Begin3d state");
        return;
    }
    if (mHandler)
        mHandler->DrawVertices(type, set);
}

bool TRenderer::DrawKeptAgain(EDrawType type, int format, unsigned count, unsigned long long kept)
{
    // kept 0 means the vertex set has no kept id, so there is nothing to match.
    if ((!mIn2d && !mIn3d) || !mHandler || kept == 0)
        return false;
    return mHandler->DrawKeptAgain(type, format, count, kept);
}

void TRenderer::FillRect(const TURect& rect, const TColor& color, std::shared_ptr<TTexture> texture)
{
    if (!mHandler)
        return;
    // A textured fill goes to the handler as given, without the viewport offset and cut done
    // below.
    if (texture)
    {
        mHandler->FillRect(static_cast<int>(rect.x1), static_cast<int>(rect.y1), static_cast<int>(rect.x2),
                           static_cast<int>(rect.y2), color, texture);
        return;
    }
    TRect viewport;
    GetViewport(&viewport);
    // Wide arithmetic: the rectangle's unsigned edges plus the origin must not overflow.
    auto moveBy = [](uint32_t edge, int32_t origin)
    {
        const int64_t v = static_cast<int64_t>(edge) + origin;
        return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
    };
    const TRect moved(moveBy(rect.x1, viewport.left), moveBy(rect.y1, viewport.top),
                      moveBy(rect.x2, viewport.left), moveBy(rect.y2, viewport.top));
    // A viewport of (100, 50, 300, 250) and a rectangle of (0, 0, 50, 50) give (100, 50, 150,
    // 100), inside the viewport and kept whole.
    const TRect cut = TRect::Intersect(moved, viewport);
    // A rectangle outside the viewport comes out inverted: there is nothing to fill.
    if (cut.IsEmpty())
        return;
    mHandler->FillRect(cut.left, cut.top, cut.right, cut.bottom, color, nullptr);
}

void TRenderer::DrawTexture(std::shared_ptr<TTexture> texture, int x, int y)
{
    if (!texture || texture->IsSimple() || !InDraw() || mIn3d || !mHandler)
        return;
    const TTextureData* data = texture->GetData();
    if (!data || data->mImageWidth == 0 || data->mImageHeight == 0 || data->mSurfaceWidth == 0 ||
        data->mSurfaceHeight == 0)
        return;
    // Kept so that the caller's texture and blend mode are back in place after the draw.
    const std::shared_ptr<TTexture> savedTexture = mTexture;
    const int savedBlend = mHandler->GetBlendMode();
    // Only a 2-D block begun here is ended here.
    const bool began2d = !mIn2d;
    if (began2d && !Begin2d())
        return;

    int displayWidth = 0, displayHeight = 0;
    bool fullscreen = false;
    mHandler->GetDisplay(&displayWidth, &displayHeight, &fullscreen);
    displayWidth = std::max(displayWidth, 0);
    displayHeight = std::max(displayHeight, 0);
    // The whole display as viewport and clip puts x and y in display pixels, whatever the caller
    // had set.
    PushViewport(TRect(0, 0, displayWidth, displayHeight));
    const bool hadClip = !mClipStack.empty();
    PushClippingRectangle(
        TURect(0, 0, static_cast<uint32_t>(displayWidth), static_cast<uint32_t>(displayHeight)));

    // The image sits in the top-left corner of its surface.
    const float w = static_cast<float>(data->mImageWidth);
    const float h = static_cast<float>(data->mImageHeight);
    TVec2 corners[4] = {TVec2(0, 0), TVec2(w, 0), TVec2(w, h), TVec2(0, h)};
    // Texture coordinates cover the image part only: a 300x200 image on a 512x256 surface gives
    // 0.5859375 and 0.78125.
    const TVec2 texCoords[2] = {TVec2(0, 0), TVec2(w / static_cast<float>(data->mSurfaceWidth),
                                                   h / static_cast<float>(data->mSurfaceHeight))};
    TTransformedLitVert verts[4];
    CreateVertsFromRect(TVec2(static_cast<float>(x), static_cast<float>(y)), verts, corners, texCoords,
                        TMat3(), 1.0f, TColor(1, 1, 1, 1));

    SetTexture(texture);
    SetBlendMode(kBlendOpaque);
    DrawVertices(kTriangleFan, TVertexSet(verts, 4));

    // With no earlier clip the pushed rectangle is the only entry, which PopClippingRectangle
    // never removes, so the stack is cleared instead.
    if (hadClip)
    {
        PopClippingRectangle();
    }
    else
    {
        mClipStack.clear();
    }
    PopViewport();
    if (began2d)
        End2d();
    SetBlendMode(static_cast<EBlendMode>(savedBlend));
    SetTexture(savedTexture);
}

bool TRenderer::ToggleHUD()
{
    // Returns whether the HUD was shown before the toggle.
    const bool was = mHudShown;
    mHudShown = !mHudShown;
    return was;
}
