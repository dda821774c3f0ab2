/*
 * Gives tests a real OpenGL context through a platform backend's window, and puts an OpenGL
 * display handler under the renderer. Swap does nothing until Create has succeeded, and
 * InstallGLRenderer needs the context current.
 */
#include "glcontext.h"

#include <cstdlib>
#include <utility>

#include "glpin.h"
#include "render/gl/gldisplayhandler.h"
#include "render/renderer.h"

namespace qftest
{

TTestGLContext::~TTestGLContext()
{
    // The backend unloads the GL driver when its video goes; the driver's libraries stay.
    PinLoadedLibraries();
    mBackend.reset();
}

bool TTestGLContext::Create(TBackendFactory factory, int width, int height)
{
    // The last argument 0 keeps any driver the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    mBackend = factory ? factory() : nullptr;
    if (!mBackend)
    {
        mError = "no backend";
        return false;
    }
    if (!mBackend->CreateWindow("render test", unsigned(width), unsigned(height), &mError))
        return false;
    PinLoadedLibraries();
    return true;
}

void TTestGLContext::Swap()
{
    if (IsValid())
        mBackend->SwapBuffers();
}

TGLDisplayHandler* InstallGLRenderer(int width, int height)
{
    auto owned = TGLDisplayHandler::CreateInstance();
    // The raw pointer is taken before ownership moves to the renderer, and it stays usable until
    // TRenderer::ShutDown.
    auto* handler = static_cast<TGLDisplayHandler*>(owned.get());
    TRenderer* renderer = TRenderer::CreateInstance(std::move(owned));
    handler->SetDisplay(width, height, false, false, false, false);
    renderer->PushClippingRectangle(TURect(0, 0, uint32_t(width), uint32_t(height)));
    return handler;
}

}  // namespace qftest
