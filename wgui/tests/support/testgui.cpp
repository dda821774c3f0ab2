// The GUI context a test owns.
#include "testgui.h"

namespace wguitest
{

TestGui::TestGui()
{
    host = &plainHost;
}

TestGui::~TestGui() = default;

}  // namespace wguitest
