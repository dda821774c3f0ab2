// The services' start-up: the options first and once, the GUI manager made from them next, then
// the other services in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/singletons.h"
#include "servicestest.h"
#include "services/options.h"
#include "services/servicelifetime.h"

using namespace Game;

namespace
{

using servicestest::ServicesTest;

class ServicesStartUp : public ServicesTest
{
};

TEST_F(ServicesStartUp, TheOptionsAreMadeOnceAndHandedToTheManagersMakingBeforeTheOtherServices)
{
    WriteUserFile("options.xml", "<options><display width=\"1024\" height=\"768\"></display></options>");
    guiContext.startUp();
    qfTakeLifetimeRecord();
    qfRecordLifetime(true);
    int calls = 0;
    GameServices::startUp(
        [&calls](Options& options)
        {
            ++calls;
            // The options are read by now, and they are the ones every look-up finds.
            EXPECT_EQ(&options, Options::instance());
            EXPECT_EQ(options.getWidth(), 1024);
            EXPECT_EQ(options.getHeight(), 768);
            qfNoteLifetime("make", "the manager");
        });
    qfRecordLifetime(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(qfTakeLifetimeRecord(),
              (std::vector<std::string>{"make Options", "make the manager", "make Profiles", "make MedalTimes",
                                        "make LevelProgress", "make TSoundHelper", "make SoundEffectSystem",
                                        "make Cheats", "make IntroLoop", "make MusicSystem"}));
}

}  // namespace
