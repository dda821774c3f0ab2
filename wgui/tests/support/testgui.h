// The GUI context of a test, benchmark or fuzz program: what the program's start-up owns in the
// game, a test owns here, for as long as it needs the GUI library. While it lives the library's
// singletons are looked up in it, and a GUI manager the test makes hands itself to it. Nothing is
// made on a look-up: the test makes what it uses with startUp(), in the start-up's order, once the
// data the start-up would find is in place, and a look-up of one not made stops the program with
// its name, as in the game. Nothing makes a context for a test either, so every fixture that uses
// the library holds one.
//
// Its host is a plain one (plainhost.h) until the test makes a manager, and again once the
// manager has gone.
#pragma once

#include <functional>

#include "plainhost.h"
#include "wgui_context.h"

namespace wguitest
{

// The plain host, a base of the test's context so that it is made before the context and goes
// after it: the context's own destructor deletes a manager the test left, whose windows still
// ask their host as they go.
struct TestGuiHost
{
    PlainHost plainHost;
};

class TestGui : private TestGuiHost, public WGUI::Context
{
public:
    TestGui();
    // Takes down what the test left, as shutDown() does.
    ~TestGui();

    // What the program's start-up makes of the GUI before the game looks anything up: the GUI's
    // own singletons in the start-up's order (Context::makeOwn). The framework core comes before
    // them, as the program's platform makes it: a fixture whose tests draw or lay out text holds
    // it ahead of this context (a headless platform, whose start-up makes the renderer and the
    // text layer, or qftest::TRecordingCore). The manager, built with the display's size, is the
    // test's to make.
    void startUp();
    // The shut-down's order: the manager when there is one (its destructor takes the GUI's own
    // with it), else the GUI's own in the manager's order; between (the game's sound groups) at
    // its point. What was never made is only noted.
    void shutDown(const std::function<void()>& between = nullptr);
};

}  // namespace wguitest
