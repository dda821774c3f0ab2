// The GUI context of a test, benchmark or fuzz program: what the program's start-up owns in the
// game, a test owns here, for as long as it needs the GUI library. While it lives the library's
// singletons are looked up in it (under the tests' rule each is made on its first look-up), and a
// GUI manager the test makes hands itself to it. Nothing makes a context for a test: a look-up with
// none stops with the singleton's name, so every fixture that uses the library holds one.
//
// Its host is a plain one (plainhost.h) until the test makes a manager, and again once the
// manager has gone.
#pragma once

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
    // Deletes what the test left, as the context does.
    ~TestGui();
};

}  // namespace wguitest
