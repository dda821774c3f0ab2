// The renderer's hooks into the platform layer, both ways.
#include "render/renderhooks.h"

#include <cstring>

#include "app/backend.h"
#include "app/platform.h"
#include "app/platformdata.h"
#include "app/seams.h"
#include "render/displayhandler.h"
#include "render/imageloaders.h"
#include "render/gl/gldisplayhandler.h"
#include "render/renderer.h"
#include "render/renderhost.h"
#include "render/texture.h"

namespace
{

// Returns null when there is no platform object, as in tests, and every host method below then
// falls back to the default host or reports nothing.
TPlatformData* PlatformData()
{
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetData() : nullptr;
}

// The renderer's view of the platform. Without a platform object (tests) it behaves as the
// default host.
class TPlatformRenderHost : public TRenderHost
{
public:
    // With no platform the default host's clock answers, so frame timing still runs headless.
    unsigned Timer() override { return TPlatform::GetInstance() ? TPlatform::Timer() : TRenderHost::Timer(); }

    bool BeginDraw(bool keep) override
    {
        TPlatformData* data = PlatformData();
        // The platform's result, or the default's without one, becomes the renderer's "in draw".
        return data ? data->BeginDraw(keep) : TRenderHost::BeginDraw(keep);
    }

    void EndDraw(bool show) override
    {
        if (TPlatformData* data = PlatformData())
            data->EndDraw(show);
        else
            TRenderHost::EndDraw(show);
    }

    void SwapBuffers() override
    {
        if (TPlatformData* data = PlatformData())
            data->SwapBuffers();
    }

    bool KeepsBackBuffer() override
    {
        TPlatformData* data = PlatformData();
        // True only when the platform data and its backend both exist and the backend says so.
        // Otherwise each frame is copied to the window whole.
        return data && data->GetBackend() && data->GetBackend()->KeepsBackBuffer();
    }

    bool GetCursorPosition(TPoint* where) override
    {
        TPlatformData* data = PlatformData();
        // Every condition must hold. On false `where` is left untouched and the software cursor is
        // not drawn.
        if (!data || !data->GetBackend() || !data->IsForeground() || !data->IsGameCursorShown() ||
            !data->IsMouseInContent())
            return false;
        int32_t x = 0, y = 0;
        data->GetBackend()->GetMouse(&x, &y);
        *where = TPoint(x, y);
        return true;
    }

    bool IsFullscreen() override
    {
        TPlatformData* data = PlatformData();
        return data && data->IsFullscreen();
    }

    bool GetDrawableSize(int* width, int* height) override
    {
        TPlatformData* data = PlatformData();
        if (!data || !data->GetBackend())
            return false;
        unsigned w = 0, h = 0;
        data->GetBackend()->GetDrawableSize(&w, &h);
        // A zero width or height counts as no separate drawable: false, outputs untouched, and the
        // display size is used.
        if (!w || !h)
            return false;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        return true;
    }
};

TDisplayHandler* Handler()
{
    // The renderer must already exist here. Only its display handler may be null, which each
    // caller checks.
    return TRenderer::GetInstance()->GetDisplayHandler();
}

// The platform's view of the renderer.
class TRenderPlatformHooks : public TRenderHooks
{
public:
    // Start-up builds the renderer on the OpenGL display handler.
    void EnsureRenderer() override { TRenderer::CreateInstance(TGLDisplayHandler::CreateInstance()); }

    void RebuildDisplay() override
    {
        if (TDisplayHandler* handler = Handler())
            handler->RebuildDisplay();
    }

    void SetDisplay(unsigned width, unsigned height, bool fullscreen) override
    {
        if (TDisplayHandler* handler = Handler())
            handler->SetDisplay(static_cast<int>(width), static_cast<int>(height), fullscreen, false, false,
                                false);
    }

    void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) override
    {
        int w = 0, h = 0;
        bool full = false;
        if (TDisplayHandler* handler = Handler())
            handler->GetDisplay(&w, &h, &full);
        // Each output may be null and is then skipped. A negative size from the handler, or no
        // handler (w stays 0), gives 0.
        if (width)
            *width = static_cast<unsigned>(w > 0 ? w : 0);
        if (height)
            *height = static_cast<unsigned>(h > 0 ? h : 0);
        if (fullscreen)
            *fullscreen = full;
    }

    void DrawStartupFrame(unsigned width, unsigned height) override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        // If the frame cannot begin, nothing is drawn or shown. If 2-D mode fails, the frame is
        // still ended and shown.
        if (!renderer->BeginDraw(false))
            return;
        if (renderer->Begin2d())
        {
            renderer->FillRect(TURect(0, 0, width, height), TColor(0, 0, 0, 0), nullptr);
            renderer->End2d();
        }
        renderer->EndDraw(true);
    }

    void LoadSystemCursor() override
    {
        std::shared_ptr<TTexture> cursor = TTexture::GetSimple("__systemcursor__.png");
        // The cursor is set only when the image loads. Its hot spot is (1, 1).
        if (cursor)
            SetCursor(cursor, TPoint(1, 1), false);
    }

    // A PNG picture, out of the loader's padded square into rows of its own width.
    bool LoadPicture(const char* name, std::vector<uint32_t>* pixels, unsigned* width,
                     unsigned* height) override
    {
        unsigned char* data = nullptr;
        int w = 0, h = 0, stride = 0, hasAlpha = 0;
        // On failure false is returned with the outputs untouched. The loader's buffer is still
        // handed back to be freed.
        if (!EzPngLoadImage(name, &data, &w, &h, &stride, &hasAlpha) || !data || w <= 0 || h <= 0)
        {
            EzPngFreeImage(data);
            return false;
        }
        // Rows in the loader's buffer lie `stride` pixels of 4 bytes apart. Only the first `w` of
        // each are kept. Example: w = 100, stride = 128: row y is read from byte y * 512, and 400
        // bytes are copied to pixel y * 100.
        pixels->assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            memcpy(pixels->data() + size_t(y) * size_t(w), data + size_t(y) * size_t(stride) * 4,
                   size_t(w) * 4);
        EzPngFreeImage(data);
        *width = unsigned(w);
        *height = unsigned(h);
        return true;
    }

    void ReplaceClipping(unsigned width, unsigned height) override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        // The current top is dropped, then the display rectangle is applied through
        // SetClippingRectangle.
        renderer->PopClippingRectangle();
        renderer->SetClippingRectangle(TURect(0, 0, width, height));
    }

    void PushDisplayClipping(unsigned width, unsigned height) override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        // Unlike ReplaceClipping, the display rectangle is pushed in place of the popped top.
        renderer->PopClippingRectangle();
        renderer->PushClippingRectangle(TURect(0, 0, width, height));
    }

    void ToggleHUD() override { TRenderer::GetInstance()->ToggleHUD(); }

    void SetCursor(std::shared_ptr<TTexture> texture, const TPoint& hotSpot, bool flag) override
    {
        if (TDisplayHandler* handler = Handler())
            handler->SetCursor(std::move(texture), hotSpot, flag);
    }

    bool BeginDraw(bool keep) override
    {
        TDisplayHandler* handler = Handler();
        // False when the renderer has no display handler.
        return handler && handler->BeginDraw(keep);
    }

    void EndDraw(bool show) override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        // A pending capture texture is filled before the handler ends the frame, the order
        // TRenderHost::EndDraw also keeps.
        renderer->RunCapture();
        if (TDisplayHandler* handler = renderer->GetDisplayHandler())
            handler->EndDraw(show);
    }

    void ShutDown() override { TRenderer::ShutDown(); }
};

// Has static lifetime, because SetRenderHost does not take ownership of the host.
TPlatformRenderHost gPlatformHost;

}  // namespace

void InstallRenderHooks()
{
    // The hooks object is made with new and handed to the platform. The renderer's host becomes
    // this file's platform-backed instance.
    TPlatformHooks::InstallRender(new TRenderPlatformHooks);
    SetRenderHost(&gPlatformHost);
}

void UninstallRenderHooks()
{
    TPlatformHooks::InstallRender(nullptr);
    // A null host restores the default, so the renderer no longer reaches the platform.
    SetRenderHost(nullptr);
}
