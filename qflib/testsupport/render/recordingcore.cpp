/*
 * Builds a test core with a recording renderer and the text layer, and brackets 2-D frames whose
 * records are then dropped.
 */
#include "recordingcore.h"

#include "recordinghandler.h"
#include "render/renderer.h"
#include "text/texthooks.h"

namespace qftest
{

TRecordingCore::TRecordingCore(int width, int height)
{
    handler = InstallRecordingRenderer(width, height);
    CreateTextSingletons();
}

TRecordingCore::~TRecordingCore()
{
    // This runs before the member core is destroyed, so the renderer goes first.
    TRenderer::ShutDown();
}

TRecordingCore::TFrame::TFrame(TRecordingCore& core) : mCore(core)
{
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->BeginDraw(false);
    renderer->Begin2d();
}

TRecordingCore::TFrame::~TFrame()
{
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->End2d();
    renderer->EndDraw(false);
    mCore.handler->calls.clear();
}

}  // namespace qftest
