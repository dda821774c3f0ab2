// The saved files of the services as the player meets them after a crash or a damaged disk:
// damaged files kept aside and replaced by their backup, backups kept on every save, files of
// another user left alone, strays under a saved file's name, old-form conversion under the
// active profile, records left under a name no profile lists, and option values without a
// number.
#include <gtest/gtest.h>
#include <dirent.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/savedstate.h"
#include "otheruser.h"
#include "scratchdir.h"
#include "servicestest.h"
#include "services/eatenentities.h"
#include "services/levelprogress.h"
#include "services/options.h"
#include "services/profilereconcile.h"
#include "services/profiles.h"
#include "services/saves.h"

using namespace Game;

namespace
{

using servicestest::ServicesTest;

using Kinds = servicestest::AppleAndBug;

// A test writes the saved files, starts up on them, then reads them through readsGood below.
class SavedFilesTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        TakeSavedStateReports();
    }
    void TearDown() override
    {
        TakeSavedStateReports();
        ServicesTest::TearDown();
    }
    // Names in the user folder that start with the prefix.
    std::vector<std::string> UserFilesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        if (DIR* dir = opendir(mUserDir.c_str()))
        {
            while (dirent* e = readdir(dir))
                if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0)
                    out.push_back(e->d_name);
            closedir(dir);
        }
        return out;
    }

public:
    void ClearUserDir()
    {
        ShutDown();
        RemoveScratchFolder(mUserDir);
        mkdir(mUserDir.c_str(), 0755);
        servicestest::UseUserDir(mUserDir);
        TakeSavedStateReports();
    }
    int CasualTime(const char* level)
    {
        bool completed = false;
        int time = 0;
        LevelProgress::instance()->getProgressVars(LevelMode::kCasual, level, completed, time);
        return completed ? time : -1;
    }

    Kinds kinds;
};

const char kProfiles[] = "<profiles active=\"Ann\"><profile name=\"Ann\"></profile>"
                         "<profile name=\"Bob\"></profile></profiles>";
const char kProgress[] = "<levelprogress><profile name=\"Ann\"><normal>"
                         "<level name=\"a.xml\" completed=\"true\" time=\"40\"></level>"
                         "<level name=\"b.xml\" completed=\"true\" time=\"50\"></level>"
                         "</normal><timeattack></timeattack><endurance></endurance></profile>"
                         "</levelprogress>";
const char kOptions[] = "<options><display width=\"1024\" height=\"768\" depth=\"32\" "
                        "windowed=\"false\"></display><control sensitivity=\"0.8\"></control>"
                        "</options>";
const char kEaten[] = "<eatenentities><profile name=\"Ann\"><eatenentity name=\"apple\" "
                      "num=\"7\"></eatenentity></profile></eatenentities>";

// One saved file of each service: its good text, and what reading it shows.
struct ServiceFile
{
    const char* file;
    const char* good;
    // What a start-up read, and the eaten totals read; true when it saw `good`.
    std::function<bool(SavedFilesTest&)> readsGood;
};

std::vector<ServiceFile> serviceFiles()
{
    return {
        {"profiles.xml", kProfiles,
         [](SavedFilesTest&)
         {
             Profiles* p = Profiles::instance();
             return p->getActiveProfile() == "Ann" && p->getNumProfiles() == 2;
         }},
        {"levelprogress.xml", kProgress,
         [](SavedFilesTest& t)
         {
             Profiles::instance()->setActiveProfile("Ann");
             LevelProgress::instance()->setActiveProfile();
             return t.CasualTime("a.xml") == 40 && t.CasualTime("b.xml") == 50;
         }},
        {"options.xml", kOptions,
         [](SavedFilesTest&)
         {
             Options* o = Options::instance();
             return o->getWidth() == 1024 && o->getDepth() == 32 && o->getMouseSensitivity() == 0.8;
         }},
        {"eatenentities.xml", kEaten,
         [](SavedFilesTest& t)
         {
             Profiles::instance()->setActiveProfile("Ann");
             TotalEntitiesEaten totals(&t.kinds);
             return totals.getTotalEntitiesEaten() == 7;
         }},
    };
}

}  // namespace

TEST_F(SavedFilesTest, DamagedSavesAreKeptAsideAndTheBackupIsRead)
{
    for (const ServiceFile& f : serviceFiles())
    {
        const std::string good = f.good;
        // A save cut short (the reported half-written file), random bytes, and zeros.
        const std::string damages[] = {good.substr(0, good.size() * 2 / 3), good.substr(0, good.size() - 1),
                                       std::string("\x93\x11<q\xfe=\"", 7), std::string(40, '\0')};
        for (const std::string& damaged : damages)
        {
            for (bool withBackup : {true, false})
            {
                SCOPED_TRACE(std::string(f.file) + (withBackup ? " with backup" : " alone"));
                ClearUserDir();
                WriteUserFile(f.file, damaged);
                if (withBackup)
                    WriteUserFile(std::string(f.file) + ".bak", good);
                StartUp();

                // The damaged bytes are never half-read: the backup, or nothing.
                EXPECT_EQ(f.readsGood(*this), withBackup);
                const std::vector<std::string> kept =
                    UserFilesStartingWith(std::string(f.file) + ".damaged-");
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_EQ(ReadUserFile(kept[0]), damaged);
                EXPECT_EQ(ReadUserFile(f.file), withBackup ? good : "");
                const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
                ASSERT_EQ(reports.size(), 1u);
                EXPECT_EQ(reports[0].mFile, f.file);
                EXPECT_EQ(reports[0].mRestored, withBackup);
            }
        }
    }
}

// A well-formed document whose root is not the file's own (another saved file copied or
// restored in its place) is no version of that file: it is kept aside and told as a damaged
// one is, and its backup read instead; never read as an empty file and dropped at the next save.
TEST_F(SavedFilesTest, AWellFormedFileOfAnotherKindIsDamaged)
{
    const std::vector<ServiceFile> files = serviceFiles();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const ServiceFile& f = files[i];
        const std::string other = files[(i + 1) % files.size()].good;
        for (bool withBackup : {true, false})
        {
            SCOPED_TRACE(std::string(f.file) + (withBackup ? " with backup" : " alone"));
            ClearUserDir();
            WriteUserFile(f.file, other);
            if (withBackup)
                WriteUserFile(std::string(f.file) + ".bak", f.good);
            StartUp();
            EXPECT_EQ(f.readsGood(*this), withBackup);
            const std::vector<std::string> kept = UserFilesStartingWith(std::string(f.file) + ".damaged-");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadUserFile(kept[0]), other);
            EXPECT_EQ(ReadUserFile(f.file), withBackup ? f.good : "");
            const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].mFile, f.file);
            EXPECT_EQ(reports[0].mRestored, withBackup);
        }
    }
    // Nor does a save take such a document as the backup of the file it replaces.
    ClearUserDir();
    WriteUserFile("profiles.xml.bak", kProfiles);
    WriteUserFile("profiles.xml", kOptions);
    StartUp();
    TakeSavedStateReports();
    WriteUserFile("profiles.xml", kOptions);  // put back while the game ran
    ASSERT_TRUE(Profiles::instance()->writeXML().Ok());
    EXPECT_EQ(ReadUserFile("profiles.xml.bak"), kProfiles);
    // The same bytes, kept once already, are not kept again.
    EXPECT_EQ(UserFilesStartingWith("profiles.xml.damaged-").size(), 1u);
}

// Profile names of any length (and an "active" of any length) read as they are in the
// profiles, level progress and eaten totals: the file is not damage, nothing is kept aside or
// told, every player's records are there, and a save writes the name back whole.
TEST_F(SavedFilesTest, ProfileNamesOfAnyLengthAreRead)
{
    auto withName = [](std::string text, const std::string& name)
    {
        for (size_t at = text.find("Ann"); at != std::string::npos; at = text.find("Ann", at + name.size()))
            text.replace(at, 3, name);
        return text;
    };
    for (size_t length : {size_t(64), size_t(65), size_t(1000), size_t(1) << 20})
    {
        SCOPED_TRACE("a name of " + std::to_string(length) + " bytes");
        const std::string name(length, 'L');
        ClearUserDir();
        WriteUserFile("profiles.xml", withName(kProfiles, name));
        WriteUserFile("levelprogress.xml", withName(kProgress, name));
        WriteUserFile("eatenentities.xml", withName(kEaten, name));
        StartUp();
        Profiles* p = Profiles::instance();
        EXPECT_TRUE(p->getActiveProfile() == str(name.c_str()));
        ASSERT_EQ(p->getNumProfiles(), 2);
        EXPECT_TRUE(p->getNames()[0] == str(name.c_str()));
        EXPECT_TRUE(p->getNames()[1] == "Bob");
        LevelProgress::instance()->setActiveProfile();
        EXPECT_EQ(CasualTime("a.xml"), 40);
        EXPECT_EQ(CasualTime("b.xml"), 50);
        {
            TotalEntitiesEaten totals(&kinds);
            EXPECT_EQ(totals.getTotalEntitiesEaten(), 7);
        }
        for (const char* f : {"profiles.xml", "levelprogress.xml", "eatenentities.xml"})
        {
            EXPECT_TRUE(UserFilesStartingWith(std::string(f) + ".damaged-").empty()) << f;
        }
        EXPECT_TRUE(TakeSavedStateReports().empty());

        // Saved and read again, the name is whole.
        ASSERT_TRUE(p->writeXML().Ok());
        ASSERT_TRUE(LevelProgress::instance()->writeXML().Ok());
        Restart();
        EXPECT_TRUE(Profiles::instance()->getActiveProfile() == str(name.c_str()));
        LevelProgress::instance()->setActiveProfile();
        EXPECT_EQ(CasualTime("a.xml"), 40);
        EXPECT_TRUE(TakeSavedStateReports().empty());
    }
}

TEST_F(SavedFilesTest, TruncatedProfileListSwitchesToNoPhantomProfile)
{
    // Cut inside the second name: read leniently this made "Bo" the active profile's sibling,
    // and a cut inside "active" switched to a profile that never existed.
    const std::string good = "<profiles active=\"Bobby\"><profile name=\"Ann\"></profile>"
                             "<profile name=\"Bobby\"></profile></profiles>";
    const std::string cuts[] = {good.substr(0, 20), good.substr(0, good.find("Bobby\"></") + 2)};
    for (const std::string& cut : cuts)
    {
        SCOPED_TRACE(cut);
        ShutDown();
        WriteUserFile("profiles.xml", cut);
        StartUp();
        Profiles* p = Profiles::instance();
        for (const str& name : p->getNames())
            EXPECT_TRUE(name == "Ann" || name == "Bobby") << name.c_str();
        EXPECT_TRUE(p->getActiveProfile().empty() || p->getActiveProfile() == "Bobby");
        TakeSavedStateReports();
    }
}

TEST_F(SavedFilesTest, EverySaveKeepsThePreviousVersionAsTheBackup)
{
    StartUp();
    Profiles* p = Profiles::instance();
    p->addProfile("Ann");
    ASSERT_TRUE(p->writeXML().Ok());
    const std::string first = ReadUserFile("profiles.xml");
    EXPECT_FALSE(UserFileExists("profiles.xml.bak"));
    p->addProfile("Bob");
    ASSERT_TRUE(p->writeXML().Ok());
    EXPECT_EQ(ReadUserFile("profiles.xml.bak"), first);
    EXPECT_NE(ReadUserFile("profiles.xml"), first);

    Options* o = Options::instance();
    ASSERT_TRUE(o->writeXML().Ok());
    o->setMusicVolume(0.25);
    ASSERT_TRUE(o->writeXML().Ok());
    EXPECT_NE(ReadUserFile("options.xml.bak").find("0.650000"), std::string::npos);
}

TEST_F(SavedFilesTest, OldFormProgressBecomesTheDefaultProfileMadeActive)
{
    struct Case
    {
        const char* profiles;  // null: no profiles.xml
        const char* expected;
    };
    const Case cases[] = {
        {"<profiles active=\"Zoe\"><profile name=\"Max\"></profile><profile name=\"Zoe\">"
         "</profile></profiles>",
         "Player 1"},
        {"<profiles active=\"\"><profile name=\"Max\"></profile></profiles>", "Player 1"},
        {nullptr, "Player 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ClearUserDir();
        if (c.profiles)
            WriteUserFile("profiles.xml", c.profiles);
        WriteUserFile("levelprogress.xml", "<levelprogress><normal><level name=\"a.xml\" completed=\"true\" "
                                           "time=\"9\"></level></normal></levelprogress>");
        WriteUserFile("eatenentities.xml", "<eatenentities><eatenentity name=\"bug\" num=\"3\">"
                                           "</eatenentity></eatenentities>");
        StartUp();
        LevelProgress* lp = LevelProgress::instance();
        TotalEntitiesEaten totals(&kinds);
        Profiles* p = Profiles::instance();
        EXPECT_EQ(p->getActiveProfile(), c.expected);
        EXPECT_TRUE(p->profileExists(c.expected));
        ASSERT_NE(lp->getActiveProfile(), nullptr);
        EXPECT_EQ(lp->getActiveProfile()->getName(), c.expected);
        EXPECT_EQ(CasualTime("a.xml"), 9);
        EXPECT_EQ(totals.getTotalEntitiesEaten(), 3);
        // Both files are rewritten at once: the list still holds every profile it held, and the
        // progress file now has the current form under the default name.
        if (c.profiles)
        {
            EXPECT_TRUE(p->profileExists("Max"));
        }
        EXPECT_NE(ReadUserFile("profiles.xml").find("active=\"Player 1\""), std::string::npos);
        EXPECT_NE(ReadUserFile("levelprogress.xml").find("name=\"Player 1\""), std::string::npos);
    }
}

// An older-form file beside a current-form one: its conversion makes "Player 1" the active
// profile, and every store follows, whichever of the two files was the older one (the level
// progress is read before the eaten totals). A new win goes to "Player 1", and the player who
// was active keeps their own records.
TEST_F(SavedFilesTest, AfterAConversionEveryStoreFollowsTheActiveProfile)
{
    const char* currentProgress =
        "<levelprogress><profile name=\"Alice\"><normal><level name=\"a.xml\" "
        "completed=\"true\" time=\"40\"></level></normal></profile></levelprogress>";
    const char* olderProgress = "<levelprogress><normal><level name=\"a.xml\" completed=\"true\" time=\"9\">"
                                "</level></normal></levelprogress>";
    const char* currentEaten = "<eatenentities><profile name=\"Alice\"><eatenentity name=\"apple\" num=\"7\">"
                               "</eatenentity></profile></eatenentities>";
    const char* olderEaten =
        "<eatenentities><eatenentity name=\"bug\" num=\"3\"></eatenentity></eatenentities>";
    struct Case
    {
        const char* what;
        bool olderProgressFile;  // else the eaten totals are the older file
    };
    for (const Case& c : {Case{"older eaten totals, current progress", false},
                          Case{"current eaten totals, older progress", true}})
    {
        SCOPED_TRACE(c.what);
        ClearUserDir();
        WriteUserFile("profiles.xml",
                      "<profiles active=\"Alice\"><profile name=\"Alice\"></profile></profiles>");
        WriteUserFile("levelprogress.xml", c.olderProgressFile ? olderProgress : currentProgress);
        WriteUserFile("eatenentities.xml", c.olderProgressFile ? currentEaten : olderEaten);
        StartUp();
        LevelProgress* lp = LevelProgress::instance();
        {
            TotalEntitiesEaten totals(&kinds);
            Profiles* p = Profiles::instance();
            EXPECT_EQ(p->getActiveProfile(), "Player 1");
            ASSERT_NE(lp->getActiveProfile(), nullptr);
            EXPECT_EQ(lp->getActiveProfile()->getName(), "Player 1");
            ASSERT_NE(totals.getActiveProfile(), nullptr);
            EXPECT_EQ(totals.getActiveProfile()->getName(), "Player 1");
            EXPECT_EQ(totals.getEatenNumProfile()->getName(), "Player 1");
            // "Player 1" has what the older file held, and nothing of Alice's.
            EXPECT_EQ(CasualTime("a.xml"), c.olderProgressFile ? 9 : -1);
            EXPECT_EQ(totals.getTotalEntitiesEaten(), c.olderProgressFile ? 0 : 3);

            lp->setProgressVars(LevelMode::kCasual, "z.xml", true, 5);
            ASSERT_TRUE(services::saveProfileFiles(lp, &totals, p));
        }
        Restart();
        for (const char* name : {"Player 1", "Alice"})
        {
            SCOPED_TRACE(name);
            Profiles::instance()->setActiveProfile(name);
            LevelProgress::instance()->setActiveProfile();
            TotalEntitiesEaten totals(&kinds);
            const bool alice = std::string(name) == "Alice";
            EXPECT_EQ(CasualTime("z.xml"), alice ? -1 : 5);
            EXPECT_EQ(CasualTime("a.xml"),
                      alice ? (c.olderProgressFile ? -1 : 40) : (c.olderProgressFile ? 9 : -1));
            EXPECT_EQ(totals.getTotalEntitiesEaten(),
                      alice ? (c.olderProgressFile ? 7 : 0) : (c.olderProgressFile ? 0 : 3));
        }
    }
}

// Records under a name that profiles.xml does not list become a profile of their own: they are
// never given to another name, whether the list lost the name (restored from its backup, edited
// by hand) or a rename reached the other files but not the list (the game killed between the
// saves). Nothing is written until the next save.
TEST_F(SavedFilesTest, RecordsUnderAnUnlistedNameBecomeProfilesOfTheirOwn)
{
    struct Case
    {
        const char* what;
        const char* listed;    // the profiles of profiles.xml, Ann active
        const char* unlisted;  // the name the records lie under
        const char* emptyOne;  // a listed profile without results, which must stay without
    };
    const Case cases[] = {
        {"a list that lost a player", "<profile name=\"Ann\"></profile><profile name=\"Cy\"></profile>",
         "Bob", "Cy"},
        {"a rename cut before the list", "<profile name=\"Ann\"></profile><profile name=\"Cy\"></profile>",
         "Anna", "Cy"},
        {"the active player without results", "<profile name=\"Ann\"></profile>", "Bob", "Ann"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearUserDir();
        const std::string unlisted = c.unlisted;
        const bool annPlays = std::string(c.emptyOne) != "Ann";
        WriteUserFile("profiles.xml", std::string("<profiles active=\"Ann\">") + c.listed + "</profiles>");
        WriteUserFile("levelprogress.xml",
                      "<levelprogress>" +
                          std::string(annPlays ? "<profile name=\"Ann\"><normal><level name=\"a.xml\" "
                                                 "completed=\"true\" time=\"12\"></level></normal></profile>"
                                               : "") +
                          "<profile name=\"" + unlisted +
                          "\"><normal><level name=\"b.xml\" completed=\"true\" time=\"5\"></level>"
                          "<level name=\"c.xml\" completed=\"true\" time=\"6\"></level></normal></profile>"
                          "</levelprogress>");
        WriteUserFile("eatenentities.xml", "<eatenentities><profile name=\"" + unlisted +
                                               "\"><eatenentity name=\"apple\" num=\"4\"></eatenentity>"
                                               "</profile></eatenentities>");
        StartUp();
        LevelProgress* lp = LevelProgress::instance();
        TotalEntitiesEaten totals(&kinds);
        const std::string progressRead = ReadUserFile("levelprogress.xml");
        const std::string totalsRead = ReadUserFile("eatenentities.xml");
        std::vector<std::string> lines;
        qfSetDbgSink([&lines](const char* line) { lines.push_back(line); });
        EXPECT_TRUE(services::reconcileProfileRecords(lp, &totals));
        qfSetDbgSink(TDbgSink());

        Profiles* p = Profiles::instance();
        EXPECT_TRUE(p->profileExists(unlisted.c_str()));
        EXPECT_EQ(p->getActiveProfile(), "Ann");
        EXPECT_EQ(CasualTime("a.xml"), annPlays ? 12 : -1);
        EXPECT_EQ(CasualTime("b.xml"), -1);
        EXPECT_EQ(totals.getTotalEntitiesEaten(), 0);
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"Added \"" + unlisted +
                                            "\" to the profiles: it has records in the level progress"}));
        // Reconciling writes nothing: the files wait for the next save.
        EXPECT_EQ(ReadUserFile("levelprogress.xml"), progressRead);
        EXPECT_EQ(ReadUserFile("eatenentities.xml"), totalsRead);

        // Saved, every record is where it was, and each player reaches their own.
        ASSERT_TRUE(services::saveProfileFiles(lp, &totals, p));
        Restart();
        for (const char* name : {c.unlisted, c.emptyOne})
        {
            SCOPED_TRACE(name);
            Profiles::instance()->setActiveProfile(name);
            LevelProgress::instance()->setActiveProfile();
            TotalEntitiesEaten again(&kinds);
            const bool theirs = std::string(name) == unlisted;
            EXPECT_EQ(CasualTime("b.xml"), theirs ? 5 : -1);
            EXPECT_EQ(CasualTime("c.xml"), theirs ? 6 : -1);
            EXPECT_EQ(again.getTotalEntitiesEaten(), theirs ? 4 : 0);
            EXPECT_FALSE(services::reconcileProfileRecords(LevelProgress::instance(), &again));
        }
        EXPECT_TRUE(Profiles::instance()->profileExists(c.emptyOne));
    }
}

TEST_F(SavedFilesTest, UnlistedRecordsWithoutAClearOwnerBecomeProfiles)
{
    // Two unlisted records and every listed profile has its own: nothing to join them to.
    WriteUserFile("profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile>"
                                  "</profiles>");
    WriteUserFile("levelprogress.xml",
                  "<levelprogress>"
                  "<profile name=\"Ann\"><normal><level name=\"a.xml\" completed=\"true\" "
                  "time=\"1\"></level></normal></profile>"
                  "<profile name=\"Cy\"><normal><level name=\"c.xml\" completed=\"true\" "
                  "time=\"2\"></level></normal></profile>"
                  "<profile name=\"Di\"><normal><level name=\"d.xml\" completed=\"true\" "
                  "time=\"3\"></level></normal></profile></levelprogress>");
    StartUp();
    EXPECT_TRUE(services::reconcileProfileRecords(LevelProgress::instance(), nullptr));
    Profiles* p = Profiles::instance();
    EXPECT_TRUE(p->profileExists("Cy"));
    EXPECT_TRUE(p->profileExists("Di"));
    EXPECT_EQ(p->getActiveProfile(), "Ann");
    // Written with the next save, not by reconciling.
    EXPECT_EQ(ReadUserFile("profiles.xml").find("Di"), std::string::npos);
    ASSERT_TRUE(services::saveProfileFiles(LevelProgress::instance(), nullptr, p));
    EXPECT_NE(ReadUserFile("profiles.xml").find("Di"), std::string::npos);
    // Choosing one reaches its results.
    p->setActiveProfile("Di");
    LevelProgress::instance()->setActiveProfile();
    EXPECT_EQ(CasualTime("d.xml"), 3);
}

// A record's name may be of any length; the reconciliation's log lines quote it cut short
// (whole characters only) with its length, so that a hostile file of megabytes cannot flood
// the log, while the records themselves keep the whole name.
TEST_F(SavedFilesTest, ReconcilingQuotesLongNamesCutShortInTheLog)
{
    // 63 ASCII bytes and then two-byte characters: byte 64 is the middle of one.
    const std::string longName = std::string(63, 'N') + []
    {
        std::string s;
        for (int i = 0; i < 200000; ++i)
            s += "\xc3\xa9";
        return s;
    }();
    const std::string cut = std::string(63, 'N') + "... (400063 bytes)";
    struct Case
    {
        const char* what;
        std::string profiles;      // the list's profiles besides Ann
        const char* expectedLine;  // what the line says before and after the quoted name
    };
    const std::string record = "<normal><level name=\"a.xml\" completed=\"true\" time=\"7\">"
                               "</level></normal>";
    const Case cases[] = {
        // Beside a listed profile without results, and beside none: the name becomes a profile.
        {"beside a profile without results", "<profile name=\"Bo\"></profile>",
         "Added \"%s\" to the profiles: it has records in the level progress"},
        {"alone", "", "Added \"%s\" to the profiles: it has records in the level progress"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShutDown();
        WriteUserFile("profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile>" +
                                          c.profiles + "</profiles>");
        WriteUserFile("levelprogress.xml", "<levelprogress><profile name=\"Ann\">" + record +
                                               "</profile><profile name=\"" + longName + "\">" + record +
                                               "</profile></levelprogress>");
        StartUp();
        LevelProgress* lp = LevelProgress::instance();
        std::vector<std::string> lines;
        qfSetDbgSink([&lines](const char* line) { lines.push_back(line); });
        const bool changed = services::reconcileProfileRecords(lp, nullptr);
        qfSetDbgSink(TDbgSink());
        EXPECT_TRUE(changed);
        ASSERT_EQ(lines.size(), 1u);
        char expected[512];
        std::snprintf(expected, sizeof expected, c.expectedLine, cut.c_str());
        EXPECT_EQ(lines[0], expected);
        EXPECT_TRUE(Profiles::instance()->profileExists(longName.c_str()));
    }
}

TEST_F(SavedFilesTest, OptionValuesWithoutANumberKeepTheirDefaults)
{
    struct Case
    {
        const char* value;
        double sensitivity;
    };
    const Case cases[] = {{"nan", 0.5}, {"NaN", 0.5}, {"abc", 0.5}, {"-nan", 0.5},
                          {"inf", 0.5}, {".", 0.5},   {"0", 0.0},   {"0.25x", 0.25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ShutDown();
        WriteUserFile("options.xml", std::string("<options><display depth=\"") + c.value +
                                         "\"></display><control sensitivity=\"" + c.value +
                                         "\"></control><sound musicvolume=\"" + c.value +
                                         "\"></sound></options>");
        StartUp();
        Options* o = Options::instance();
        EXPECT_DOUBLE_EQ(o->getMouseSensitivity(), c.sensitivity);
        EXPECT_DOUBLE_EQ(o->getMusicVolume(), c.sensitivity == 0.5 ? 0.65 : c.sensitivity);
        EXPECT_EQ(o->getDepth(), c.sensitivity == 0.5 ? 16 : 0);
    }
}

// The four saved files and their backups whole but another user's (a run as root, a backup put
// back as root) in a folder the player owns: the player's game reads none of them and saves
// none of them back, run after run, so every player, win, total and volume is still there once
// they are given back. Each is told as a file that could not be read, not as a damaged one.
TEST_F(SavedFilesTest, FilesThePlayerCannotReadAreNeverReplaced)
{
    const std::vector<ServiceFile> files = serviceFiles();
    HandToPlayer(mUserDir);
    for (const ServiceFile& f : files)
        for (const std::string& name : {std::string(f.file), std::string(f.file) + ".bak"})
        {
            WriteUserFile(name, f.good);
            ShutFromPlayer(UserPath(name));
        }
    auto folder = [this]
    {
        std::vector<std::string> state;
        for (const std::string& name : UserFilesStartingWith(""))
        {
            struct stat st;
            if (name != "." && name != ".." && stat(UserPath(name).c_str(), &st) == 0)
                state.push_back(name + " " + std::to_string(st.st_ino) + " " +
                                std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_size) + " " +
                                std::to_string(st.st_mode));
        }
        std::sort(state.begin(), state.end());
        return state;
    };
    const std::vector<std::string> before = folder();
    const int failed = RunAsPlayer(
        [&]
        {
            for (int run = 0; run < 2; ++run)
            {
                SCOPED_TRACE("run " + std::to_string(run + 1));
                StartUp();
                for (const ServiceFile& f : files)
                    EXPECT_FALSE(f.readsGood(*this)) << f.file;
                const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
                EXPECT_EQ(reports.size(), files.size());
                for (const TSavedStateReport& r : reports)
                {
                    EXPECT_EQ(r.mKind, kNewsUnreadable) << r.mFile;
                    EXPECT_EQ(r.mPath, UserPath(r.mFile));
                    EXPECT_TRUE(r.mFileLeftAlone);
                }
                // The exit's saves, each refused with its cause.
                Profiles::instance()->addProfile("Zed");
                TotalEntitiesEaten totals(&kinds);
                TakeSavedStateReports();
                for (const TSaveResult& saved :
                     {Options::instance()->writeXML(), totals.writeXML(),
                      LevelProgress::instance()->writeXML(), Profiles::instance()->writeXML()})
                {
                    EXPECT_EQ(saved.mStep, TSaveResult::kLeftAlone) << saved.Describe();
                    EXPECT_EQ(saved.mError, EACCES);
                }
                ShutDown();
            }
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(folder(), before);
    // Given back, everything is there at the next start.
    for (const ServiceFile& f : files)
    {
        HandToPlayer(UserPath(f.file));
        ASSERT_EQ(chmod(UserPath(f.file).c_str(), 0600), 0);
    }
    StartUp();
    for (const ServiceFile& f : files)
    {
        EXPECT_TRUE(f.readsGood(*this)) << f.file;
        EXPECT_EQ(ReadUserFile(std::string(f.file) + ".bak"), f.good);
    }
    EXPECT_TRUE(TakeSavedStateReports().empty());
}

// A link into a sync folder that is not mounted, a pipe, a link to /dev/null under a saved
// file's name beside its whole backup: the backup takes its place, as for a missing file, so two
// exits later the backup still holds what it held (the wins are not lost silently).
TEST_F(SavedFilesTest, AStrayUnderASavedFilesNameGivesWayToItsWholeBackup)
{
    const struct
    {
        const char* what;
        std::function<int(const std::string&)> make;
    } strays[] = {
        {"a link into a folder that is not mounted",
         [](const std::string& p) { return symlink("/nonexistent-sync/levelprogress.xml", p.c_str()); }},
        {"a pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
        {"a link to /dev/null", [](const std::string& p) { return symlink("/dev/null", p.c_str()); }},
    };
    for (const auto& stray : strays)
    {
        SCOPED_TRACE(stray.what);
        ClearUserDir();
        WriteUserFile("profiles.xml", kProfiles);
        WriteUserFile("levelprogress.xml.bak", kProgress);
        ASSERT_EQ(stray.make(UserPath("levelprogress.xml")), 0);
        for (int exit = 0; exit < 2; ++exit)
        {
            StartUp();
            EXPECT_TRUE(serviceFiles()[1].readsGood(*this));
            ASSERT_TRUE(LevelProgress::instance()->writeXML().Ok());
            ShutDown();
        }
        // The backup holds the wins it held (as the game writes them).
        const std::string backup = ReadUserFile("levelprogress.xml.bak");
        for (const char* held :
             {"name=\"Ann\"", "name=\"a.xml\"", "time=\"40\"", "name=\"b.xml\"", "time=\"50\""})
            EXPECT_NE(backup.find(held), std::string::npos) << held << " in " << backup;
        const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].mRestored);
    }
}

// The progress and its backup both damaged, and the game killed before it could tell: the next
// start tells, and neither exit after it destroys the backup's readable third.
TEST_F(SavedFilesTest, BothCopiesDamagedAreToldAfterAKillAndTheBackupIsKept)
{
    const std::string good = kProgress;
    const std::string backup = good.substr(0, good.size() / 3);
    WriteUserFile("profiles.xml", kProfiles);
    WriteUserFile("levelprogress.xml", good.substr(0, good.size() / 2));
    WriteUserFile("levelprogress.xml.bak", backup);
    StartUp();
    EXPECT_FALSE(serviceFiles()[1].readsGood(*this));
    ShutDown();
    TakeSavedStateReports();  // killed before the notice
    StartUp();
    EXPECT_FALSE(serviceFiles()[1].readsGood(*this));
    const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].mMissingBesideDamagedBackup);
    for (int exit = 0; exit < 2; ++exit)
        ASSERT_TRUE(LevelProgress::instance()->writeXML().Ok());
    const std::vector<std::string> kept = UserFilesStartingWith("levelprogress.xml.bak.damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadUserFile(kept[0]), backup);
}
