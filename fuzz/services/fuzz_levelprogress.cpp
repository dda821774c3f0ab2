// "levelprogress.xml" (either form) read at start-up, a result recorded, the counts derived,
// and the files written back; the second round trip must not change them.
#include <cstddef>
#include <cstdint>

#include "services/levelprogress.h"
#include "services/profiles.h"
#include "servicesfuzz.h"

using namespace Game;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    servicesfuzz::StartUp();
    servicesfuzz::RemoveUserFile("profiles.xml");
    servicesfuzz::WriteUserFile("levelprogress.xml", data, size);
    LevelProgress::deleteInstance();
    Profiles::deleteInstance();
    Profiles::createInstance();
    LevelProgress* lp = LevelProgress::createInstance();
    lp->setProgressVars(LevelMode::kTimed, "level01.xml", true, 42);
    lp->calcLevelCompletionStats();
    lp->allTimeAttackGold();
    lp->writeXML();
    Profiles::instance()->writeXML();
    const std::string once = servicesfuzz::ReadUserFile("levelprogress.xml");
    LevelProgress::deleteInstance();
    Profiles::deleteInstance();
    Profiles::createInstance();
    LevelProgress::createInstance()->writeXML();
    servicesfuzz::ExpectSame(once, servicesfuzz::ReadUserFile("levelprogress.xml"), "levelprogress.xml");
    LevelProgress::deleteInstance();
    Profiles::deleteInstance();
    return 0;
}
