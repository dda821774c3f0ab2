/*
 * Implements the shared fixture of the services tests: SetUp makes a scratch folder and points
 * "user:" at it, StartUp and ShutDown bring the GUI's context and then the services up, and take
 * them down in the reverse order, and the file helpers read and write under that folder. TearDown
 * calls ShutDown while the folder still exists and is still behind "user:", and only then unhooks
 * "user:" and removes the folder.
 */
#include "servicestest.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/file.h"
#include "otheruser.h"
#include "scratchdir.h"
#include "services/servicelifetime.h"
#include "services/soundhelper.h"

using namespace Game;

namespace Game::servicestest
{

void UseUserDir(const std::string& path)
{
    TFile::SetUserDir(path.c_str());
    // The file layer remembers where each "user:" name led; those places belong to the
    // previous folder.
    for (auto it = TFile::mResourceMap.begin(); it != TFile::mResourceMap.end();)
    {
        // Only entries whose name begins with the five characters "user:" are dropped; cached
        // places of other names stay valid across folders.
        if (strncmp(it->first.c_str(), "user:", 5) == 0)
            it = TFile::mResourceMap.erase(it);
        else
            ++it;
    }
}

void ServicesTest::SetUp()
{
    std::string error;
    // Some cases hand the user folder to another user: one that user can reach.
    mUserDir = MakeScratchFolder("services_test", &error, TScratchName::kAnyCase, PlayerScratchBase());
    ASSERT_FALSE(mUserDir.empty()) << error;
    UseUserDir(mUserDir);
}

void ServicesTest::TearDown()
{
    ShutDown();
    // With "" the file layer is left with no user folder, so nothing from this test can reach the
    // folder that is removed next.
    UseUserDir("");
    if (!mUserDir.empty())
        RemoveScratchFolder(mUserDir);
}

void ServicesTest::StartUp()
{
    guiContext.startUp();
    GameServices::startUp();
}

void ServicesTest::ShutDown()
{
    GameServices::shutDown();
    // The sound helper's singleton is deleted inside the GUI's shut-down, at the point where it
    // runs this callback, rather than before or after it.
    guiContext.shutDown([] { TSoundHelper::deleteInstance(); });
}

void ServicesTest::Restart()
{
    ShutDown();
    StartUp();
}

std::string ServicesTest::UserPath(const std::string& name) const
{
    return mUserDir + "/" + name;
}

void ServicesTest::WriteUserFile(const std::string& name, const std::string& text) const
{
    std::ofstream out(UserPath(name), std::ios::binary);
    out << text;
}

std::string ServicesTest::ReadUserFile(const std::string& name) const
{
    std::ifstream in(UserPath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ServicesTest::UserFileExists(const std::string& name) const
{
    struct stat st;
    return stat(UserPath(name).c_str(), &st) == 0;
}

}  // namespace Game::servicestest
