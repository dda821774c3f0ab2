// The framework core of a test that makes no platform object: the core's context (current while
// this lives) and the asset cache, the first parts the platform object makes. A test then makes
// what else it uses in the start-up's order: the renderer (InstallRecordingRenderer,
// render/recordinghandler.h, or on a display handler of its own), then the text layer
// (CreateTextSingletons, text/texthooks.h); the sound and window managers and the game-state store
// hand themselves to the context as they are made. What the test left goes with the context, in
// the shut-down's order. A test that makes a platform object has the platform's context instead
// (platform/headlessplatform.h), never both.
#pragma once

#include "app/corecontext.h"

namespace qftest
{

class TTestCore
{
public:
    TTestCore();
    TTestCore(const TTestCore&) = delete;
    TTestCore& operator=(const TTestCore&) = delete;

private:
    TCoreContext mContext;
};

}  // namespace qftest
