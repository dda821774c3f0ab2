// Profiles and level progress: first start, old-form conversion, best times, cheat-blocked
// results, achievement counts, and add / rename / remove sequences kept in step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "servicestest.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/profiles.h"

using namespace Game;

namespace
{

// Fixture over the shared services harness. Each test starts the services itself with StartUp, and
// some use ShutDown or Restart, so every test chooses which user files exist before the services
// read them.
class ProfilesTest : public servicestest::ServicesTest
{
protected:
    // Counts how often `what` occurs in `text`, overlaps included, so "aa" in "aaa" gives 2. An
    // empty `what` matches at every position and gives text.size() + 1.
    static int CountOf(const std::string& text, const std::string& what)
    {
        int n = 0;
        // Each search resumes one byte past the last match, not past its end. That is what lets
        // overlapping matches count.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// With no saved files there are no named profiles, yet the level progress still holds one record,
// the empty name's. Results can be stored into it before any player exists.
TEST_F(ProfilesTest, FirstStartWithoutFiles)
{
    StartUp();
    Profiles* p = Profiles::instance();
    EXPECT_FALSE(p->hasActiveProfile());
    EXPECT_EQ(p->getNumProfiles(), 0);
    LevelProgress* lp = LevelProgress::instance();
    // A progress record with the empty name is made and becomes active.
    ASSERT_EQ(lp->getNumProfiles(), 1);
    EXPECT_EQ(lp->getActiveIndex(), 0);
    ASSERT_NE(lp->getActiveProfile(), nullptr);
    EXPECT_STREQ(lp->getActiveProfile()->getName().c_str(), "");
    // Both outputs are seeded with non-default values, so the checks that follow prove that a miss
    // resets them to false and 0 rather than leaving them untouched.
    bool completed = true;
    int time = 5;
    EXPECT_FALSE(lp->getProgressVars(LevelMode::kCasual, "level01.xml", completed, time));
    EXPECT_FALSE(completed);
    EXPECT_EQ(time, 0);
    lp->setProgressVars(LevelMode::kCasual, "level01.xml", true, 30);  // kept under the empty name
    EXPECT_TRUE(lp->getProgressVars(LevelMode::kCasual, "level01.xml", completed, time));
    EXPECT_TRUE(completed);
    EXPECT_EQ(time, 30);
    EXPECT_EQ(lp->getNumProfiles(), 1);
    // Nothing is written by the start.
    EXPECT_FALSE(UserFileExists("levelprogress.xml"));
    EXPECT_FALSE(UserFileExists("profiles.xml"));
}

// A first start, then the first name: the progress file holds the empty name's record (made at
// the start) and that player's, in that order.
TEST_F(ProfilesTest, TheFirstNameIsWrittenAfterTheEmptyNamesRecord)
{
    StartUp();
    LevelProgress* lp = LevelProgress::instance();
    Profiles::instance()->addProfile("Ann");
    Profiles::instance()->setActiveProfile("Ann");
    lp->addProfile("Ann");
    lp->setActiveProfile();
    // Index 1, because the empty name's record made at start-up keeps index 0 and Ann's is
    // appended after it.
    EXPECT_EQ(lp->getActiveIndex(), 1);
    ASSERT_TRUE(lp->writeXML().Ok());
    const std::string text = ReadUserFile("levelprogress.xml");
    EXPECT_EQ(CountOf(text, "<profile"), 2) << text;
    // Comparing the first positions of the two name attributes checks the write order: records are
    // written in list order, not by name.
    EXPECT_LT(text.find("name=\"\""), text.find("name=\"Ann\"")) << text;
}

// Every record of the current form is read as it is, in file order, whatever its name (a
// missing "name" reads as the empty one): nothing is dropped, renamed or given to a player, no
// name is made active, and reading writes neither file. The active record is the first one of
// the active name, the empty name's when no name is active; one is made only when none has it.
TEST_F(ProfilesTest, EveryProgressRecordIsReadAsItIs)
{
    // A completed casual result for a.xml, written under the "normal" element. holderOfA looks it
    // up with LevelMode::kCasual.
    const std::string won = "<normal><level name=\"a.xml\" completed=\"true\" time=\"40\"></level></normal>";
    // Each case gives the files and what must hold after reading. For example, in "two unnamed, no
    // player" the active index is 1, the first empty-name record, even though a.xml's result lies
    // in the third record.
    const struct
    {
        const char* name;
        const char* profiles;              // profiles.xml
        std::string progress;              // the records under the root
        std::vector<std::string> records;  // the names held after reading, in order
        int activeIndex;
        // "-" is the sentinel for no holder, kept apart from "", which names the empty-name
        // record.
        const char* holderOfA;  // whose record holds a.xml after reading ("-" nobody's)
    } cases[] = {
        {"empty unnamed beside a player",
         "<profiles active=\"Ann\"><profile name=\"Ann\"/></profiles>",
         "<profile name=\"\"><normal/><timeattack/><endurance/></profile><profile name=\"Ann\"/>",
         {"", "Ann"},
         1,
         "-"},
        {"empty without a name attribute",
         "<profiles active=\"Ann\"><profile name=\"Ann\"/></profiles>",
         "<profile name=\"Ann\"/><profile/>",
         {"Ann", ""},
         0,
         "-"},
        {"only an empty unnamed one, no player", "", "<profile name=\"\"/>", {""}, 0, "-"},
        {"results, no player yet", "", "<profile name=\"\">" + won + "</profile>", {""}, 0, ""},
        {"results, the active player has no record",
         "<profiles active=\"Ann\"><profile name=\"Ann\"/></profiles>",
         "<profile name=\"\">" + won + "</profile>",
         {"", "Ann"},
         1,
         ""},
        {"results, the active player has a record",
         "<profiles active=\"Ann\"><profile name=\"Ann\"/></profiles>",
         "<profile name=\"Ann\"/><profile name=\"\">" + won + "</profile>",
         {"Ann", ""},
         0,
         ""},
        {"two unnamed, no player",
         "",
         "<profile name=\"Cy\"/><profile/><profile name=\"\">" + won + "</profile>",
         {"Cy", "", ""},
         1,
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a shut-down state. The backups and any profile list are deleted,
        // so a file left by an earlier case cannot feed this one. levelprogress.xml is simply
        // overwritten below.
        ShutDown();
        for (const char* f : {"profiles.xml", "profiles.xml.bak", "levelprogress.xml.bak"})
            std::filesystem::remove(UserPath(f));
        // An empty profiles text means the case has no profiles.xml at all.
        if (c.profiles[0])
            WriteUserFile("profiles.xml", c.profiles);
        const std::string progress = "<levelprogress>" + c.progress + "</levelprogress>";
        WriteUserFile("levelprogress.xml", progress);
        StartUp();
        LevelProgress* lp = LevelProgress::instance();
        std::vector<std::string> records;
        for (int i = 0; i < lp->getNumProfiles(); ++i)
            records.push_back(lp->getProfile(i)->getName().c_str());
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(lp->getActiveIndex(), c.activeIndex);
        // If several records held a.xml, the last one in list order would be reported. The cases
        // put it in at most one.
        std::string holder = "-";
        for (int i = 0; i < lp->getNumProfiles(); ++i)
            if (lp->getProfile(i)->getItem(LevelMode::kCasual, "a.xml"))
                holder = lp->getProfile(i)->getName().c_str();
        EXPECT_EQ(holder, c.holderOfA);
        // The profile list is as read: no name added or made active.
        EXPECT_EQ(Profiles::instance()->getNumProfiles(), c.profiles[0] ? 1 : 0);
        EXPECT_EQ(Profiles::instance()->getActiveProfile().empty(), !c.profiles[0]);
        // Reading wrote nothing.
        EXPECT_EQ(ReadUserFile("levelprogress.xml"), progress);
        EXPECT_EQ(UserFileExists("profiles.xml"), c.profiles[0] != '\0');
        EXPECT_FALSE(UserFileExists("levelprogress.xml.bak"));
    }
}

TEST_F(ProfilesTest, ProfilesAddRenameRemove)
{
    StartUp();
    Profiles* p = Profiles::instance();
    EXPECT_TRUE(p->addProfile("Ann"));
    EXPECT_TRUE(p->addProfile("Bob"));
    // A duplicate name is refused and the count stays at 2.
    EXPECT_FALSE(p->addProfile("Ann"));
    EXPECT_EQ(p->getNumProfiles(), 2);
    p->setActiveProfile("Bob");
    EXPECT_TRUE(p->hasActiveProfile());

    // Renaming another profile leaves the player where they are.
    p->changePlayerName("Ann", "Anne");
    EXPECT_STREQ(p->getActiveProfile().c_str(), "Bob");
    EXPECT_TRUE(p->profileExists("Anne"));
    EXPECT_FALSE(p->profileExists("Ann"));
    // Renaming the active one moves the active name with it.
    p->changePlayerName("Bob", "Rob");
    EXPECT_STREQ(p->getActiveProfile().c_str(), "Rob");

    p->removeProfile("Anne");
    EXPECT_STREQ(p->getActiveProfile().c_str(), "Rob");
    // Removing the active profile leaves no active name rather than moving to another profile.
    p->removeProfile("Rob");
    EXPECT_FALSE(p->hasActiveProfile());
    EXPECT_EQ(p->getNumProfiles(), 0);
}

TEST_F(ProfilesTest, ProfilesRoundTripKeepsOrderAndEscapes)
{
    StartUp();
    Profiles* p = Profiles::instance();
    // The third name holds every XML-special character, so the round trip checks escaping on write
    // and unescaping on read.
    const char* names[] = {"Zed", "Amy", "a<b>&\"c'", "Player 1"};
    for (const char* n : names)
        p->addProfile(n);
    p->setActiveProfile("Amy");
    ASSERT_TRUE(p->writeXML().Ok());
    // Only the profile list is rebuilt, so what is checked comes from profiles.xml alone.
    Profiles::deleteInstance();
    p = Profiles::createInstance();
    ASSERT_EQ(p->getNumProfiles(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(p->getNames()[static_cast<size_t>(i)].c_str(), names[i]);
    EXPECT_STREQ(p->getActiveProfile().c_str(), "Amy");
}

// Every child element of the root is taken as a profile, whatever its tag. The "anything" element
// gives B, a nameless one gives the empty name, the comment is skipped, and the repeated A is
// kept, giving 4 names.
TEST_F(ProfilesTest, ProfilesFileReadsEveryChildWithoutDuplicateTest)
{
    WriteUserFile("profiles.xml",
                  "<?xml version=\"1.0\"?><profiles active=\"B\"><profile name=\"A\"></profile>"
                  "<anything name=\"B\"></anything><profile></profile>"
                  "<!-- note --><profile name=\"A\"></profile></profiles>");
    StartUp();
    Profiles* p = Profiles::instance();
    ASSERT_EQ(p->getNumProfiles(), 4);
    EXPECT_STREQ(p->getNames()[0].c_str(), "A");
    EXPECT_STREQ(p->getNames()[1].c_str(), "B");
    EXPECT_STREQ(p->getNames()[2].c_str(), "");
    EXPECT_STREQ(p->getNames()[3].c_str(), "A");
    // The active name is taken as written, and here B exists only through the element that is not
    // named "profile".
    EXPECT_STREQ(p->getActiveProfile().c_str(), "B");
}

TEST_F(ProfilesTest, DamagedFilesLeaveNothing)
{
    // Each text is written to both files. The loop checks that a start-up on unreadable content
    // leaves no active profile and only the empty name's progress record.
    const char* cases[] = {"", "<profiles", "\xff\xfe<", "not xml at all"};
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        ShutDown();
        WriteUserFile("profiles.xml", text);
        WriteUserFile("levelprogress.xml", text);
        StartUp();
        EXPECT_FALSE(Profiles::instance()->hasActiveProfile());
        EXPECT_EQ(LevelProgress::instance()->getNumProfiles(), 1);  // the empty name's
        // Reading alone never writes a new file; damaged bytes are kept aside (an empty file
        // has none to keep and stays).
        EXPECT_EQ(ReadUserFile("levelprogress.xml"), text[0] ? "" : text);
    }
}

// Times for a level only fall: 80 then 95 keeps 80, and 70 then replaces it. The first win stores
// its time as given.
TEST_F(ProfilesTest, BestTimeOnlyLowersAndFirstWinStoresItsTime)
{
    StartUp();
    Profiles::instance()->setActiveProfile("Ann");
    LevelProgress* lp = LevelProgress::instance();
    lp->setActiveProfile();
    lp->setProgressVars(LevelMode::kTimed, "level05.xml", true, 80);
    lp->setProgressVars(LevelMode::kTimed, "level05.xml", true, 95);
    bool completed = false;
    int time = 0;
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kTimed, "level05.xml", completed, time));
    EXPECT_TRUE(completed);
    EXPECT_EQ(time, 80);
    lp->setProgressVars(LevelMode::kTimed, "level05.xml", true, 70);
    lp->getProgressVars(LevelMode::kTimed, "level05.xml", completed, time);
    EXPECT_EQ(time, 70);
    // Other modes and a bad mode hold nothing.
    EXPECT_FALSE(lp->getProgressVars(LevelMode::kCasual, "level05.xml", completed, time));
    // Mode values outside the ones the tests use give no item rather than reading out of range.
    EXPECT_EQ(lp->getLevelProgressItem(static_cast<LevelMode>(3), "level05.xml"), nullptr);
    EXPECT_EQ(lp->getLevelProgressItem(static_cast<LevelMode>(-1), "level05.xml"), nullptr);
    // No check follows; the call must only return without storing anything.
    lp->setProgressVars(static_cast<LevelMode>(7), "level05.xml", true, 1);  // ignored
}

// With go-through-walls on, a win is not stored at all. The cyclops setting does not block
// results, so the same win is then kept.
TEST_F(ProfilesTest, GameplayCheatBlocksResults)
{
    StartUp();
    Profiles::instance()->setActiveProfile("Ann");
    LevelProgress* lp = LevelProgress::instance();
    lp->setActiveProfile();
    Cheats::instance()->setGoThroughWalls(true);
    lp->setProgressVars(LevelMode::kCasual, "level01.xml", true, 30);
    EXPECT_EQ(lp->getLevelProgressItem(LevelMode::kCasual, "level01.xml"), nullptr);
    Cheats::instance()->setGoThroughWalls(false);
    Cheats::instance()->setCyclops(true);
    lp->setProgressVars(LevelMode::kCasual, "level01.xml", true, 30);
    EXPECT_NE(lp->getLevelProgressItem(LevelMode::kCasual, "level01.xml"), nullptr);
}

TEST_F(ProfilesTest, ProgressRoundTripPerProfileAndMode)
{
    WriteUserFile("profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile>"
                                  "<profile name=\"Bob\"></profile></profiles>");
    StartUp();
    Profiles* p = Profiles::instance();
    LevelProgress* lp = LevelProgress::instance();
    // With no argument, the progress takes the active name from the profile list, which is Ann as
    // read from profiles.xml.
    lp->setActiveProfile();
    lp->setProgressVars(LevelMode::kCasual, "b.xml", true, 100);
    lp->setProgressVars(LevelMode::kCasual, "a.xml", false, 200);
    lp->setProgressVars(LevelMode::kEndurance, "endurance1.xml", true, 300);
    p->setActiveProfile("Bob");
    lp->setActiveProfile();
    lp->setProgressVars(LevelMode::kTimed, "a.xml", true, 40);
    ASSERT_TRUE(lp->writeXML().Ok());
    ASSERT_TRUE(p->writeXML().Ok());

    const std::string text = ReadUserFile("levelprogress.xml");
    // Every profile carries all three modes, levels in byte order.
    EXPECT_EQ(CountOf(text, "<profile"), 2);
    EXPECT_EQ(CountOf(text, "<normal"), 2);
    EXPECT_EQ(CountOf(text, "<timeattack"), 2);
    EXPECT_EQ(CountOf(text, "<endurance"), 2);
    // b.xml was stored before a.xml, yet a.xml is written first, so levels are sorted by name
    // bytes, not by insertion order.
    EXPECT_LT(text.find("\"a.xml\""), text.find("\"b.xml\""));

    Restart();
    p = Profiles::instance();
    lp = LevelProgress::instance();
    EXPECT_STREQ(p->getActiveProfile().c_str(), "Bob");
    bool completed = false;
    int time = 0;
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kTimed, "a.xml", completed, time));
    EXPECT_TRUE(completed);
    EXPECT_EQ(time, 40);
    // Bob's record has no casual b.xml; that result belongs to Ann alone.
    EXPECT_FALSE(lp->getProgressVars(LevelMode::kCasual, "b.xml", completed, time));
    p->setActiveProfile("Ann");
    lp->setActiveProfile();
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kCasual, "a.xml", completed, time));
    EXPECT_FALSE(completed);
    EXPECT_EQ(time, 200);
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kEndurance, "endurance1.xml", completed, time));
    EXPECT_TRUE(completed);
    EXPECT_EQ(time, 300);
}

// Results directly under the root, with no profile element, are the older form. Start-up moves
// them into a new "Player 1" profile, makes it active, and writes both files, as the reads before
// Restart show.
TEST_F(ProfilesTest, OlderProgressFormIsConvertedAndBothFilesRewritten)
{
    WriteUserFile("levelprogress.xml",
                  "<levelprogress><normal><level name=\"level01.xml\" completed=\"true\" "
                  "time=\"77\"></level></normal><timeattack></timeattack></levelprogress>");
    StartUp();
    LevelProgress* lp = LevelProgress::instance();
    Profiles* p = Profiles::instance();
    EXPECT_STREQ(p->getActiveProfile().c_str(), "Player 1");
    EXPECT_TRUE(p->profileExists("Player 1"));
    ASSERT_EQ(lp->getNumProfiles(), 1);
    EXPECT_STREQ(lp->getActiveProfile()->getName().c_str(), "Player 1");
    bool completed = false;
    int time = 0;
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kCasual, "level01.xml", completed, time));
    EXPECT_TRUE(completed);
    EXPECT_EQ(time, 77);

    const std::string progress = ReadUserFile("levelprogress.xml");
    EXPECT_NE(progress.find("<profile"), std::string::npos);
    EXPECT_NE(progress.find("Player 1"), std::string::npos);
    EXPECT_NE(ReadUserFile("profiles.xml").find("Player 1"), std::string::npos);

    // The rewritten files read back the same way, now in the current form.
    Restart();
    lp = LevelProgress::instance();
    EXPECT_STREQ(Profiles::instance()->getActiveProfile().c_str(), "Player 1");
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kCasual, "level01.xml", completed, time));
    EXPECT_EQ(time, 77);
}

// The "wrong" element is not taken as a progress record, so only Ann's record is read. Note the
// contrast with profiles.xml, which reads every child.
TEST_F(ProfilesTest, ProgressReadingDefaultsAndLaterEntriesReplace)
{
    WriteUserFile("profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>");
    WriteUserFile("levelprogress.xml", "<levelprogress><profile name=\"Ann\"><timeattack>"
                                       "<level name=\"x.xml\" completed=\"true\" time=\"50\"></level>"
                                       "<level name=\"x.xml\" time=\"60\"></level>"
                                       "<level completed=\"yes\"></level>"
                                       "<level name=\"big.xml\" time=\"99999999999999\"></level>"
                                       "</timeattack></profile><wrong name=\"Ann\"></wrong></levelprogress>");
    StartUp();
    LevelProgress* lp = LevelProgress::instance();
    ASSERT_EQ(lp->getNumProfiles(), 1);
    bool completed = true;
    int time = 0;
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kTimed, "x.xml", completed, time));
    // The second x.xml entry replaces the first whole, so its missing completed attribute falls
    // back to false instead of keeping true.
    EXPECT_FALSE(completed);  // the later entry, with the default
    EXPECT_EQ(time, 60);
    // A level without a name is stored under the empty name. "yes" does not count as true, and a
    // missing time reads as 1000000.
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kTimed, "", completed, time));
    EXPECT_FALSE(completed);
    EXPECT_EQ(time, 1000000);
    ASSERT_TRUE(lp->getProgressVars(LevelMode::kTimed, "big.xml", completed, time));
    // 99999999999999 is above the int range, so it is clamped to 2147483647 rather than wrapped.
    EXPECT_EQ(time, 2147483647);  // saturated
}

TEST_F(ProfilesTest, RemoveAndRenameKeepTheActiveIndexValid)
{
    StartUp();
    Profiles* p = Profiles::instance();
    LevelProgress* lp = LevelProgress::instance();
    // Clearing drops the empty-name record made at start-up, so A, B and C take indices 0, 1 and
    // 2.
    lp->clear();
    lp->addProfile("A");
    lp->addProfile("B");
    lp->addProfile("C");
    p->setActiveProfile("C");
    lp->setActiveProfile();
    EXPECT_EQ(lp->getActiveIndex(), 2);
    lp->removeProfile("A");
    // Removing a record before the active one shifts the active index down with it, 2 to 1, so it
    // still points at C.
    EXPECT_EQ(lp->getActiveIndex(), 1);
    EXPECT_STREQ(lp->getActiveProfile()->getName().c_str(), "C");
    lp->removeProfile("C");
    // Removing the active record leaves index -1 and a null active profile. Later results are then
    // dropped until a profile is made active.
    EXPECT_EQ(lp->getActiveIndex(), -1);
    EXPECT_EQ(lp->getActiveProfile(), nullptr);
    lp->setProgressVars(LevelMode::kCasual, "x.xml", true, 1);  // no active profile: nothing happens
    EXPECT_EQ(lp->getLevelProgressItem(LevelMode::kCasual, "x.xml"), nullptr);
    // After the rename, activating by the new name D finds B's old record; no new record is made,
    // as the count of 1 shows.
    lp->changePlayerName("B", "D");
    p->setActiveProfile("D");
    lp->setActiveProfile();
    EXPECT_EQ(lp->getNumProfiles(), 1);
    EXPECT_STREQ(lp->getActiveProfile()->getName().c_str(), "D");
}

TEST_F(ProfilesTest, AchievementCounts)
{
    StartUp();
    MedalTimes* medals = MedalTimes::instance();
    Profiles::instance()->setActiveProfile("Ann");
    LevelProgress* lp = LevelProgress::instance();
    lp->setActiveProfile();
    for (int i = 0; i < 60; ++i)
    {
        const str level = str::getFormatted("level%02d.xml", i);
        // Going by the counts expected below, a time of 100 earns gold, 150 silver and 200 bronze,
        // each bound inclusive, while 201 earns no medal.
        medals->setLevelTimes(level, 300, 100, 150, 200);
        // 20 gold, 20 silver, 10 bronze, 10 without a medal; all completed in both modes.
        const int time = i < 20 ? 100 : i < 40 ? 150 : i < 50 ? 200 : 201;
        lp->setProgressVars(LevelMode::kTimed, level, true, time);
        lp->setProgressVars(LevelMode::kCasual, level, true, time);
    }
    lp->calcLevelCompletionStats();
    LevelProgressProfile* prof = lp->getActiveProfile();
    EXPECT_EQ(prof->timedCompleted, 60);
    EXPECT_EQ(prof->timedGold, 20);
    // The counts are cumulative: 40 silver is 20 gold plus 20 silver, and 50 bronze adds the 10
    // bronze.
    EXPECT_EQ(prof->timedSilver, 40);
    EXPECT_EQ(prof->timedBronze, 50);
    EXPECT_EQ(prof->casualCompleted, 60);
    EXPECT_TRUE(lp->allNormalModeBeaten());
    EXPECT_TRUE(lp->allTimeAttackBeaten());
    // The 10 levels at 201 have no medal, so not every timed level has bronze yet.
    EXPECT_FALSE(lp->allTimeAttackBronze());
    EXPECT_FALSE(lp->allEnduranceModeBeaten());

    for (int i = 0; i < 3; ++i)
        lp->setProgressVars(LevelMode::kEndurance, str::getFormatted("e%d.xml", i), true, 1000);
    // Lowering levels 50–59 to 200 gives all 60 levels bronze. Silver stays at 40 of 60, so the
    // silver and gold checks remain false.
    for (int i = 50; i < 60; ++i)
        lp->setProgressVars(LevelMode::kTimed, str::getFormatted("level%02d.xml", i), true, 200);
    lp->calcLevelCompletionStats();
    EXPECT_TRUE(lp->allEnduranceModeBeaten());
    EXPECT_TRUE(lp->allTimeAttackBronze());
    EXPECT_FALSE(lp->allTimeAttackSilver());
    EXPECT_FALSE(lp->allTimeAttackGold());
}

}  // namespace
