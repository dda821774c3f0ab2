// The GUI context a test owns.
#include "testgui.h"

#include "wgui_manager.h"

namespace wguitest
{

TestGui::TestGui()
{
    host = &plainHost;
}

TestGui::~TestGui()
{
    shutDown();
}

void TestGui::startUp()
{
    makeOwn();
}

void TestGui::shutDown(const std::function<void()>& between)
{
    if (WGUI::Manager::hasInstance())
        WGUI::Manager::deleteInstance();
    else
        deleteOwn(false, between);
}

}  // namespace wguitest
