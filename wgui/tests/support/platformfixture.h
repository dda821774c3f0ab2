// Fixtures of the library's core tests: a platform facade over the fake backend (scripted
// events, a clock that moves only when told) with the window hooks installed, a renderer on the
// recording display handler, scratch resource and user folders, and the GUI's singletons made as
// the program's start-up makes them, once the platform is up. Both are up when the fixture is
// made, before the windows a fixture holds, as the game's start-up comes before its screens; a
// fixture whose tests write the data the GUI reads first starts it itself (StartGui) once that is
// in place. The test makes a manager when it needs one; the GUI goes in the shut-down's order
// before the platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/platformdata.h"
#include "app/seams.h"
#include "fakebackend.h"
#include "foundation/file.h"
#include "headlessplatform.h"
#include "recordinghandler.h"
#include "render/renderer.h"
#include "testgui.h"
#include "window/windowhooks.h"
#include "window/windowmanager.h"
#include "wgui_manager.h"
#include "wgui_timer.h"

namespace wguitest
{

class PlatformFixture : public ::testing::Test, public THeadlessParts
{
protected:
    // The platform and the GUI are made with the fixture and go with it, so that they are there
    // before the windows a test keeps as members are made and until those have gone, as the
    // program's start-up comes before its screens and its shut-down after them. A platform that
    // could not be set up fails the test, which then does not run.
    explicit PlatformFixture(bool startsGui = true)
    {
        THeadlessOptions options;
        options.prefix = "wgui";
        [&] { ASSERT_NO_FATAL_FAILURE(headless.SetUp(options)); }();
        if (startsGui && !HasFatalFailure())
            StartGui();
    }
    ~PlatformFixture() override
    {
        // The manager if a test made one (it takes the GUI's own with it), else the GUI's own.
        guiContext.shutDown();
        headless.TearDown();
    }

    void SetUp() override {}
    void TearDown() override {}

    // The GUI's singletons, in the start-up's order, after the platform's (its renderer and text
    // layer).
    void StartGui() { guiContext.startUp(); }
    // The GUI shut down (with the manager, if there is one) and started again on the data in place
    // now, as the next run of the program would find it.
    void RestartGui()
    {
        guiContext.shutDown();
        StartGui();
    }

    void WriteFile(const std::string& relative, const std::string& text)
    {
        headless.folders.WriteFile(relative, text);
    }

    std::string ReadFile(const std::string& relative)
    {
        std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Draw calls of the recorder that draw vertices.
    std::vector<TDrawCall> VertexCalls() const
    {
        std::vector<TDrawCall> out;
        for (const auto& c : handler->calls)
            if (c.kind == TDrawCall::kVertices)
                out.push_back(c);
        return out;
    }

    // The GUI's singletons of this test.
    wguitest::TestGui guiContext;
    // The platform's window manager (the GUI's own manager goes by that name in these tests).
    TWindowManager*& windows = headless.manager;
};

// A frame-timer test step: move the fake clock and run the library's timer.
inline void Tick(FakeBackend* backend, unsigned ms)
{
    backend->AdvanceMs(ms);
    WGUI::Timer::instance()->update();
}

}  // namespace wguitest
