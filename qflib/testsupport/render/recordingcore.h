// The framework core of a test, benchmark or fuzz program without a platform object, as the
// start-up makes it (see testcore.h for the context and the asset cache): all of it in the
// start-up's order, the context and the asset cache, a renderer on a recording display handler,
// then the text layer; the renderer is shut down first as it goes, the rest goes with the context.
#pragma once

#include "testcore.h"

class TRecordingDisplayHandler;

namespace qftest
{

class TRecordingCore
{
public:
    // The recording display handler gets the display's width x height, and drawing is clipped to
    // it (InstallRecordingRenderer).
    TRecordingCore(int width, int height);
    ~TRecordingCore();
    TRecordingCore(const TRecordingCore&) = delete;
    TRecordingCore& operator=(const TRecordingCore&) = delete;

    TRecordingDisplayHandler* handler = nullptr;

    // A 2-D pass of a frame on the renderer, as the window manager's redraw brackets the game's
    // drawing. What it recorded is dropped when it ends, so that a long run keeps nothing.
    class TFrame
    {
    public:
        explicit TFrame(TRecordingCore& core);
        ~TFrame();
        TFrame(const TFrame&) = delete;
        TFrame& operator=(const TFrame&) = delete;

    private:
        TRecordingCore& mCore;
    };

private:
    TTestCore mCore;
};

}  // namespace qftest
