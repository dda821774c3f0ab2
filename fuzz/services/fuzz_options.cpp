// "options.xml" as read at start-up; what is written back must read back to the same file.
#include <cstddef>
#include <cstdint>

#include "services/options.h"
#include "servicesfuzz.h"

using namespace Game;

// Each input replaces the options file and a fresh options instance reads it; the width and height
// it keeps must be a valid display resolution or exactly 800 by 600, otherwise the run traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    servicesfuzz::StartUp();
    servicesfuzz::WriteUserFile("options.xml", data, size);
    // Deleting first drops the instance left by start-up or by the previous input, so
    // createInstance reads the new bytes.
    Options::deleteInstance();
    Options* o = Options::createInstance();
    if (Options::validDisplayResolution(o->getWidth(), o->getHeight()) == false &&
        !(o->getWidth() == 800 && o->getHeight() == 600))
        __builtin_trap();
    o->writeXML();
    const std::string first = servicesfuzz::ReadUserFile("options.xml");
    // A second instance reads only what the first one wrote, and its own write must match that
    // text exactly.
    Options::deleteInstance();
    Options::createInstance()->writeXML();
    servicesfuzz::ExpectSame(first, servicesfuzz::ReadUserFile("options.xml"), "options.xml");
    Options::deleteInstance();
    return 0;
}
