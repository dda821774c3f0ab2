// Checked saves: the profile files are always saved in one order (progress, totals, list) by
// every caller that saves them together, and a save that fails is reported with its cause, and
// handed to the listener that tells the player once per file and cause.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "failingsaves.h"
#include "servicestest.h"
#include "services/eatenentities.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/options.h"
#include "services/profilereconcile.h"
#include "services/profiles.h"
#include "services/saves.h"

using namespace Game;
using servicestest::FailingSaves;

namespace
{

using Names = std::vector<std::string>;

const std::string kFull = strerror(ENOSPC);

class SavesTest : public servicestest::ServicesTest
{
protected:
    // Ann is active in all three; her records are not empty.
    void MakeAnn(TotalEntitiesEaten& totals)
    {
        Profiles::instance()->addProfile("Ann");
        Profiles::instance()->setActiveProfile("Ann");
        LevelProgress::instance()->addProfile("Ann");
        LevelProgress::instance()->setActiveProfile();
        totals.addProfile("Ann");
        totals.setActiveProfile();
    }
    // The lines reported, each checked to carry the cause; returns what was lost ("level
    // progress", ...), in order.
    static Names Lost(const FailingSaves& saves, const std::string& cause)
    {
        Names out;
        const std::string lead = "The ";
        const std::string tail = " could not be saved: ";
        for (const std::string& line : saves.reports())
        {
            const size_t at = line.find(tail);
            EXPECT_EQ(line.compare(0, lead.size(), lead), 0) << line;
            // The cause, then the step that failed and the file.
            EXPECT_EQ(line.compare(at + tail.size(), cause.size() + 10, cause + " (writing "), 0) << line;
            out.push_back(line.substr(lead.size(), at - lead.size()));
        }
        return out;
    }

    servicestest::AppleAndBug kinds;
};

TEST_F(SavesTest, TheProfileFilesAreSavedInOneOrderAndEachFailureIsReported)
{
    StartUp();
    TotalEntitiesEaten totals(&kinds);
    MakeAnn(totals);
    const struct
    {
        bool progress, totals, profiles;
        Names files;
        Names lost;
    } cases[] = {
        {true,
         true,
         true,
         {"levelprogress.xml", "eatenentities.xml", "profiles.xml"},
         {"level progress", "eaten totals", "profiles"}},
        {true, false, true, {"levelprogress.xml", "profiles.xml"}, {"level progress", "profiles"}},
        {false, true, true, {"eatenentities.xml", "profiles.xml"}, {"eaten totals", "profiles"}},
        {true, true, false, {"levelprogress.xml", "eatenentities.xml"}, {"level progress", "eaten totals"}},
        {false, false, true, {"profiles.xml"}, {"profiles"}},
        {false, false, false, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.progress << c.totals << c.profiles);
        bool saved = true;
        Names files, lost;
        {
            FailingSaves failing;
            saved = services::saveProfileFiles(c.progress ? LevelProgress::instance() : nullptr,
                                               c.totals ? &totals : nullptr,
                                               c.profiles ? Profiles::instance() : nullptr);
            files = failing.files();
            lost = Lost(failing, kFull);
        }
        EXPECT_EQ(saved, c.files.empty());
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(lost, c.lost);
        for (const char* name : {"levelprogress.xml", "eatenentities.xml", "profiles.xml"})
            EXPECT_FALSE(UserFileExists(name)) << name;
    }
    // With room on the disk, the same call writes all three and says so.
    EXPECT_TRUE(services::saveProfileFiles(LevelProgress::instance(), &totals, Profiles::instance()));
    for (const char* name : {"levelprogress.xml", "eatenentities.xml", "profiles.xml"})
        EXPECT_NE(ReadUserFile(name).find("Ann"), std::string::npos) << name;
}

TEST_F(SavesTest, ChoosingAProfileMakesItActiveEverywhereThenSavesInOrder)
{
    StartUp();
    TotalEntitiesEaten totals(&kinds);
    MakeAnn(totals);
    Profiles::instance()->addProfile("Bob");
    LevelProgress::instance()->addProfile("Bob");
    totals.addProfile("Bob");
    {
        FailingSaves failing;
        EXPECT_FALSE(services::activateAndSaveProfile("Bob", &totals));
        EXPECT_EQ(failing.files(), (Names{"levelprogress.xml", "eatenentities.xml", "profiles.xml"}));
        EXPECT_EQ(Lost(failing, kFull), (Names{"level progress", "eaten totals", "profiles"}));
    }
    EXPECT_EQ(Profiles::instance()->getActiveProfile(), str("Bob"));
    EXPECT_EQ(LevelProgress::instance()->getActiveProfile()->getName(), str("Bob"));
    EXPECT_EQ(totals.getActiveProfile()->getName(), str("Bob"));

    // Without totals (no play screen) the other two are still saved, in the same order.
    FailingSaves failing;
    EXPECT_FALSE(services::activateAndSaveProfile("Ann", nullptr));
    EXPECT_EQ(failing.files(), (Names{"levelprogress.xml", "profiles.xml"}));
}

// Reading a results file of the older form rewrites it and the profile list, in the order of
// the saves and reporting a lost save; start-up reconciliation saves nothing (the files are
// written when the game stops).
TEST_F(SavesTest, SavesMadeWhileReadingFollowTheOrderAndAreReported)
{
    const std::string won = "<normal><level name=\"a.xml\" completed=\"true\" time=\"12\"></level></normal>";
    const struct
    {
        const char* what;
        const char* profiles;
        std::string progress;
        const char* totals;
        bool reconcile;
        Names files;
    } cases[] = {
        {"older progress form",
         nullptr,
         "<levelprogress>" + won + "</levelprogress>",
         nullptr,
         false,
         {"levelprogress.xml", "profiles.xml"}},
        {"older totals form",
         nullptr,
         "",
         "<eatenentities><eatenentity name=\"apple\" num=\"3\"></eatenentity></eatenentities>",
         false,
         {"eatenentities.xml", "profiles.xml"}},
        {"unlisted records",
         "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>",
         "<levelprogress><profile name=\"Ann\">" + won + "</profile><profile name=\"Cy\">" + won +
             "</profile><profile name=\"Di\">" + won + "</profile></levelprogress>",
         "<eatenentities><profile name=\"Ann\"><eatenentity name=\"apple\" num=\"3\"></eatenentity>"
         "</profile><profile name=\"Ed\"><eatenentity name=\"bug\" num=\"1\"></eatenentity></profile>"
         "</eatenentities>",
         true,
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShutDown();
        for (const char* name : {"levelprogress.xml", "eatenentities.xml", "profiles.xml"})
            std::remove(UserPath(name).c_str());
        if (c.profiles)
            WriteUserFile("profiles.xml", c.profiles);
        if (!c.progress.empty())
            WriteUserFile("levelprogress.xml", c.progress);
        if (c.totals)
            WriteUserFile("eatenentities.xml", c.totals);
        FailingSaves failing;
        StartUp();
        LevelProgress* progress = LevelProgress::instance();
        TotalEntitiesEaten totals(&kinds);
        if (c.reconcile)
        {
            EXPECT_TRUE(services::reconcileProfileRecords(progress, &totals));
        }
        EXPECT_EQ(failing.files(), c.files);
        EXPECT_EQ(failing.reports().size(), c.files.size());
        for (const std::string& line : failing.reports())
            EXPECT_NE(line.find(kFull), std::string::npos) << line;
    }
}

// A user folder that cannot be made (a file stands where a folder would go) fails every save
// with that cause.
TEST_F(SavesTest, AFolderThatCannotBeMadeIsTheReportedCause)
{
    WriteUserFile("blocker", "not a folder");
    servicestest::UseUserDir(UserPath("blocker") + "/user");
    StartUp();
    TotalEntitiesEaten totals(&kinds);
    MakeAnn(totals);
    std::vector<std::string> lines;
    qfSetDbgSink([&lines](const char* line) { lines.push_back(line); });
    const bool saved = services::saveProfileFiles(LevelProgress::instance(), &totals, Profiles::instance());
    qfSetDbgSink(TDbgSink());
    EXPECT_FALSE(saved);
    Names lost;
    for (const std::string& line : lines)
        if (line.find("could not be saved") != std::string::npos)
        {
            EXPECT_NE(line.find(strerror(ENOTDIR)), std::string::npos) << line;
            lost.push_back(line);
        }
    EXPECT_EQ(lost.size(), 3u);
}

}  // namespace

// A lost save leaves one line, from the code that knows what was lost, with the cause the file
// layer met and where: no layer on the way (saved-state writer, document, file) adds its own.
TEST_F(SavesTest, ALostSaveIsToldOnceWithItsCauseAndStep)
{
    StartUp();
    const std::string told =
        "The profiles could not be saved: " + kFull + " (writing " + UserPath("profiles.xml") + ")";
    auto linesOfALostSave = []
    {
        FailingSaves failing;
        EXPECT_FALSE(services::checkSave(Profiles::instance()->writeXML(), "profiles"));
        return failing.log;
    };
    // One line, without a line end of its own (which would leave a blank line after it).
    Profiles::instance()->addProfile("Ann");
    EXPECT_EQ(linesOfALostSave(), Names{told});
    EXPECT_FALSE(UserFileExists("profiles.xml"));

    // Over a whole file whose backup is another version: the backup that cannot be kept on the
    // way adds no line; the one line is still the save's.
    ASSERT_TRUE(Profiles::instance()->writeXML().Ok());
    WriteUserFile("profiles.xml.bak", "<profiles active=\"\"></profiles>");
    Profiles::instance()->addProfile("Bob");
    EXPECT_EQ(linesOfALostSave(), Names{told});
}

namespace
{

// What a listener of failed saves was handed: the file, what stands in the way (or the errno met)
// and what the save held.
struct ToldFailure
{
    std::string file;
    eSavedStateCause why;
    int error;
    std::string what;
    bool operator==(const ToldFailure& o) const
    {
        return file == o.file && why == o.why && error == o.error && what == o.what;
    }
};

std::ostream& operator<<(std::ostream& out, const ToldFailure& t)
{
    return out << "{" << t.file << ", " << t.why << ", " << t.error << ", " << t.what << "}";
}

class RecordingSaveFailures : public services::SaveFailureListener
{
public:
    void saveFailed(const TSavedStateReport& why, const TSaveResult& result, const char* what) override
    {
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(why.mPath, result.mPath);
        told.push_back({FileNameOf(result.mPath), why.mCause, why.mError, what});
    }
    std::vector<ToldFailure> told;
};

}  // namespace

// While a listener is set, each failed save is handed to it once per file and cause (a second
// failure of the same file for the same cause is no news, nor one the start-up notice told),
// and each still leaves its line; without a listener only the line is left.
TEST_F(SavesTest, AFailedSaveIsToldOncePerFileAndCause)
{
    StartUp();
    TotalEntitiesEaten totals(&kinds);
    MakeAnn(totals);
    RecordingSaveFailures listener;
    auto saveAll = [&totals]
    { return services::saveProfileFiles(LevelProgress::instance(), &totals, Profiles::instance()); };
    {
        FailingSaves failing;
        EXPECT_FALSE(saveAll());
        EXPECT_EQ(failing.reports().size(), 3u);
    }
    EXPECT_TRUE(listener.told.empty());

    services::setSaveFailureListener(&listener);
    const std::vector<ToldFailure> full = {{"levelprogress.xml", kDiskFull, ENOSPC, "level progress"},
                                           {"eatenentities.xml", kDiskFull, ENOSPC, "eaten totals"},
                                           {"profiles.xml", kDiskFull, ENOSPC, "profiles"}};
    for (int save = 0; save < 3; ++save)
    {
        SCOPED_TRACE(save);
        FailingSaves failing;
        EXPECT_FALSE(saveAll());
        EXPECT_FALSE(services::checkSave(Profiles::instance()->writeXML(), "profiles"));
        EXPECT_EQ(failing.reports().size(), 4u);  // every failure keeps its line
        EXPECT_EQ(listener.told, full);
    }

    // The same file for another cause is news, once: a folder stands under its name now.
    ASSERT_TRUE(std::filesystem::create_directory(UserPath("profiles.xml")));
    for (int save = 0; save < 2; ++save)
        EXPECT_FALSE(services::checkSave(Profiles::instance()->writeXML(), "profiles"));
    ASSERT_EQ(listener.told.size(), 4u);
    EXPECT_EQ(listener.told[3], (ToldFailure{"profiles.xml", kSaveFailed, EISDIR, "profiles"}));
    std::filesystem::remove(UserPath("profiles.xml"));

    // What the start-up notice told is no news either: a full disk under the options, a file
    // left alone (the failure names the one that could not be read), and a damaged file whose
    // bytes could not be kept aside (whatever the errno of the copy that failed).
    TSavedStateReport fullAtStart;
    fullAtStart.mKind = kNewsUnwritable;
    fullAtStart.mCause = kDiskFull;
    fullAtStart.mPath = UserPath("options.xml");
    fullAtStart.mError = ENOSPC;
    TSavedStateReport unreadableAtStart;
    unreadableAtStart.mKind = kNewsUnreadable;
    unreadableAtStart.mCause = kOtherUsersFile;
    unreadableAtStart.mPath = UserPath("medaltimes.xml");
    unreadableAtStart.mFileLeftAlone = true;
    TSavedStateReport notKeptAtStart;
    notKeptAtStart.mKind = kNewsNotKept;
    notKeptAtStart.mFile = "levelprogress.xml";
    notKeptAtStart.mPath = UserPath("levelprogress.xml");
    notKeptAtStart.mError = EPERM;
    services::noteSaveFailuresTold({fullAtStart, unreadableAtStart, notKeptAtStart});
    {
        FailingSaves failing;
        EXPECT_FALSE(services::checkSave(Options::instance()->writeXML(), "options"));
        EXPECT_FALSE(services::checkSave(
            TSaveResult::Failed(TSaveResult::kLeftAlone, EACCES, UserPath("medaltimes.xml")), "medal times"));
        EXPECT_FALSE(services::checkSave(
            TSaveResult::Failed(TSaveResult::kKeepAside, ENOSPC, UserPath("levelprogress.xml")),
            "level progress"));
        EXPECT_EQ(failing.reports().size(), 3u);
    }
    EXPECT_EQ(listener.told.size(), 4u);
    // One not told at start (damaged while the game ran) is news, once, with what stands in the
    // way of its saves.
    for (int save = 0; save < 2; ++save)
        EXPECT_FALSE(services::checkSave(
            TSaveResult::Failed(TSaveResult::kKeepAside, ENOSPC, UserPath("eatenentities.xml")),
            "eaten totals"));
    ASSERT_EQ(listener.told.size(), 5u);
    EXPECT_EQ(listener.told[4], (ToldFailure{"eatenentities.xml", kDiskFull, ENOSPC, "eaten totals"}));

    // Once the listener is gone (the quit's saves), failures leave their line only.
    services::setSaveFailureListener(nullptr);
    FailingSaves failing;
    EXPECT_FALSE(services::checkSave(MedalTimes::instance()->writeXML(), "medal times"));
    EXPECT_EQ(failing.reports().size(), 1u);
    EXPECT_EQ(listener.told.size(), 5u);
}
