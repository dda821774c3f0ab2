// A platform facade with no window system under it, for tests: scratch folders, the window hooks,
// render hooks that make the renderer on the recording display handler (a clipping rectangle of
// the display's size, 640 x 480 unless the options say otherwise) and text hooks that make the
// font cache and the rasteriser; then, as the program's start-up does and in its order, the
// platform object (with the framework core's context) over the fake backend, the facade, the
// renderer and the text layer, with the clock one second in. TearDown deletes the facade, whose
// tear-down goes in the program's order, and leaves the process as it was. SetUp reports failures
// through GoogleTest: call it inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/event.h"
#include "scratchfolders.h"

class FakeBackend;
class TPlatform;
class TPlatformData;
class TRecordingDisplayHandler;
class TWindowManager;

struct THeadlessOptions
{
    const char* prefix = "qftest";  // of the scratch folder's name
    bool userFolders = true;        // make <root>/user and <root>/common
    // Files put into <root>/res/assets before the platform scans it: name, text.
    std::vector<std::pair<std::string, std::string>> assetFiles;
    // Called after the window hooks are in, to install the factory of the window script the
    // platform attaches (none when null).
    void (*installScript)() = nullptr;
    int displayWidth = 640;  // the display's size
    int displayHeight = 480;
    bool displayOnHandler = true;  // tell the recording handler the display's size
    // Make the platform here; when not, the test makes it (e.g. through QuillfireExec with
    // folders.MakeBackend()), and the hooks make the renderer and the text layer then.
    bool makePlatform = true;
};

class THeadlessPlatform
{
public:
    void SetUp(const THeadlessOptions& options = THeadlessOptions());
    // Deletes the platform (which shuts the renderer down), resets the hooks and the script
    // factory and removes the scratch folders.
    void TearDown();

    // One pass of the application's loop: the next event (or idle) from the platform's pump,
    // handed to the window manager. Returns the event.
    TEvent Pump();

    TScratchFolders folders;
    // The recording display handler of the renderer the start-up made (null until then).
    TRecordingDisplayHandler* handler = nullptr;
    FakeBackend* backend = nullptr;
    TPlatformData* data = nullptr;
    TPlatform* platform = nullptr;
    TWindowManager* manager = nullptr;
};

// A test fixture's headless platform, and its parts under the short names the fixtures' tests use
// (the platform's own members: a test that deletes the platform and clears the pointer clears it
// there). A fixture derives from it beside ::testing::Test, sets the platform up and tears it down
// itself (headless.SetUp, headless.TearDown), and names the window manager as its tests do.
// Nothing here is made or deleted by its constructor or destructor, so its place among the
// fixture's bases and members changes no order of the start-up or the shut-down.
class THeadlessParts
{
protected:
    THeadlessPlatform headless;
    std::string& root = headless.folders.root;
    FakeBackend*& backend = headless.backend;
    TPlatformData*& data = headless.data;
    TPlatform*& platform = headless.platform;
    TRecordingDisplayHandler*& handler = headless.handler;
};
