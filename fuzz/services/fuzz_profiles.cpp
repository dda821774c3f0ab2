// "profiles.xml" read, edited through the profile operations and written back.
#include <cstddef>
#include <cstdint>

#include "services/profiles.h"
#include "servicesfuzz.h"

using namespace Game;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    servicesfuzz::StartUp();
    servicesfuzz::WriteUserFile("profiles.xml", data, size);
    Profiles::deleteInstance();
    Profiles* p = Profiles::createInstance();
    // With at least one profile, the first name is renamed with an x appended, the active profile
    // is removed and a profile with the first name is added, so the written file comes from an
    // edited list.
    if (p->getNumProfiles() > 0)
    {
        const str first = p->getNames()[0];
        p->changePlayerName(first, first + "x");
        p->removeProfile(p->getActiveProfile());
        p->addProfile(first);
    }
    p->writeXML();
    const std::string once = servicesfuzz::ReadUserFile("profiles.xml");
    // The fresh instance reads only the edited file that was written, so the comparison checks
    // that edits survive a read and write unchanged.
    Profiles::deleteInstance();
    Profiles::createInstance()->writeXML();
    servicesfuzz::ExpectSame(once, servicesfuzz::ReadUserFile("profiles.xml"), "profiles.xml");
    Profiles::deleteInstance();
    return 0;
}
