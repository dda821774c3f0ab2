// The GUI context a test owns.
#include "testgui.h"

namespace wguitest
{

TestGui::TestGui() = default;

TestGui::~TestGui() = default;

}  // namespace wguitest
