// An OpenGL compatibility context for tests, made by a platform backend's window: the test passes
// the backend's factory (the desktop's SDL backend, under SDL's offscreen video driver, so no X
// server is needed). Test support reaches the window system only through that interface.
#pragma once

#include <memory>
#include <string>

#include "app/backend.h"

class TGLDisplayHandler;

namespace qftest
{

class TTestGLContext
{
public:
    TTestGLContext() = default;
    ~TTestGLContext();
    TTestGLContext(const TTestGLContext&) = delete;
    TTestGLContext& operator=(const TTestGLContext&) = delete;

    // Makes the backend with the factory and through it a hidden window of width x height with
    // a current context; false with Error() set. The offscreen video driver is asked for unless
    // SDL_VIDEODRIVER already names one (a backend takes a headless driver only when asked).
    bool Create(TBackendFactory factory, int width, int height);
    bool IsValid() const { return mBackend && mBackend->HasWindow(); }
    const std::string& Error() const { return mError; }
    void Swap();

private:
    std::unique_ptr<TBackend> mBackend;
    std::string mError;
};

// Makes an OpenGL display handler the renderer's, with a width x height display and clipping
// rectangle (a context must be current). TRenderer::ShutDown ends both.
TGLDisplayHandler* InstallGLRenderer(int width, int height);

}  // namespace qftest
