// The saved files' notice while the game runs: a save that fails while the window is up (the
// options' OK, a level won, a player chosen) is told on the notice once per file and cause, the
// files of one cause together; the quit's saves, after the window, leave their lines only. What
// the start-up notice told is not told again, and files a save could not replace are told at
// start with what mends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "failingsaves.h"
#include "fakedisk.h"
#include "failurewindow.h"
#include "foundation/file.h"
#include "foundation/savedstate.h"
#include "gamewindow.h"
#include "noticewindow.h"
#include "optionswindow.h"
#include "playscreenaccess.h"
#include "savedstatecheck.h"
#include "screenfixture.h"
#include "services/levelprogress.h"
#include "services/navigation.h"
#include "services/options.h"
#include "services/profiles.h"
#include "services/saves.h"
#include "victorywindow.h"
#include "wgui_manager.h"
#include "wguimain.h"

using namespace Game;

namespace
{

class SaveNoticeTest : public fbtest::FrontEndTest
{
protected:
    NoticeWindow* notice() const { return screenOf<NoticeWindow>(); }
    std::string told() const { return notice()->getMessage().c_str(); }
    // The notice put away as the player does, and gone.
    void putAway()
    {
        notice()->buttonReleased(notice()->getOkButton());
        frames(30);
        EXPECT_FALSE(notice()->isOpen());
    }
    std::string folder() const { return root + "/user"; }
    // The paragraph of files a full disk keeps from being saved, none of them saved before (the
    // tests start without saved files).
    std::string full(const std::string& files) const
    {
        return "The disk that holds the save folder " + folder() +
               " is full, so these saved files cannot be saved: " + files +
               ". None of them has been saved before, and what you win or change in this game is kept only "
               "if "
               "this is mended before you quit (the game saves again then). To mend it, make room on that "
               "disk.";
    }

    // The game started with Ann as the player and won.xml, a level she wins as soon as it is
    // played, in the data; its play screen.
    GameWindow* startWithALevelToWin(GameShell& shell)
    {
        writeWonLevel();
        shell.startUp();
        activeProfile("Ann");
        return screenOf<GameWindow>();
    }

    fbtest::FakePlayAccess play;
};

}  // namespace

// The options' OK, a level won and a player chosen on a full disk: each failed file is told on
// the notice the first time it fails for that cause, the two files of the win in one paragraph;
// what else happens is as it would be (the win's dialog counts and its saves keep their order).
// The quit's saves, with the window going, tell nothing on it but keep their lines.
TEST_F(SaveNoticeTest, AFailedSaveIsToldOnScreenOncePerFileAndCause)
{
    GamePlayAccess game;
    GameShell shell(game);
    GameWindow* play = startWithALevelToWin(shell);
    ASSERT_NE(play, nullptr);
    play->getTotalEntitiesEaten()->addProfile("Ann");
    play->getTotalEntitiesEaten()->setActiveProfile();
    frames(400);  // past the logo, on the main menu
    ASSERT_FALSE(notice()->isOpen());

    servicestest::FailingSaves saves;
    OptionsWindow* options = screenOf<OptionsWindow>();
    auto optionsOk = [&]
    {
        options->setFromWindow(1);
        openDialog(options, nullptr, screen(Screen::kMainMenu));
        frames(30);
        options->buttonReleased(options->getOkButton());
    };
    optionsOk();
    ASSERT_TRUE(notice()->isOpen());
    EXPECT_EQ(notice()->getTitle(), str("Saved games"));
    EXPECT_EQ(told(), full("options.xml"));
    frames(30);
    EXPECT_TRUE(notice()->isVisible());
    putAway();

    // The same file for the same cause: no news, not even a box.
    optionsOk();
    frames(30);
    EXPECT_FALSE(notice()->isOpen());
    EXPECT_FALSE(notice()->isVisible());

    // A level won: the eaten totals and the level progress fail together and are told together,
    // over the victory dialog, which comes in and counts as it does without a notice.
    ASSERT_TRUE(play->loadLevel("won.xml", LevelMode::kCasual));
    showScreen(play);
    play->setPaused(false);
    ASSERT_GE(framesUntil([&] { return notice()->isOpen(); }, 600), 0);
    EXPECT_EQ(told(), full("eatenentities.xml, levelprogress.xml"));
    VictoryWindow* victory = screenOf<VictoryWindow>();
    ASSERT_GE(framesUntil([&] { return victory->isVisible() && victory->isDone(); }, 600), 0);
    EXPECT_TRUE(notice()->isOpen());
    EXPECT_TRUE(victory->isAlwaysActive());
    putAway();
    victory->buttonReleased(victory->getContinueButton());
    frames(60);

    // A player chosen: only the list of players is news.
    services::activateAndSaveProfile("Ann", play->getTotalEntitiesEaten());
    ASSERT_TRUE(notice()->isOpen());
    EXPECT_EQ(told(), full("profiles.xml"));
    putAway();

    // The quit: no notice, every failure in its line.
    shell.save();
    EXPECT_FALSE(notice()->isOpen());
    EXPECT_EQ(saves.files(), (std::vector<std::string>{
                                 "options.xml", "options.xml", "eatenentities.xml", "levelprogress.xml",
                                 "levelprogress.xml", "eatenentities.xml", "profiles.xml", "options.xml",
                                 "eatenentities.xml", "levelprogress.xml", "profiles.xml"}));
    shell.deleteScreens();
    shell.deleteSingletons();
}

// A win whose saves fail: the notice comes over the victory dialog and takes every click until
// the player puts it away, so Continue, though it shows, leaves nothing until then; once the
// notice is put away, Continue goes on to the level selection.
TEST_F(SaveNoticeTest, WhileTheNoticeShowsOverTheVictoryDialogContinueWaitsForItsOk)
{
    GamePlayAccess game;
    GameShell shell(game);
    GameWindow* play = startWithALevelToWin(shell);
    ASSERT_NE(play, nullptr);
    frames(400);  // past the logo, on the main menu

    servicestest::FailingSaves saves;
    ASSERT_TRUE(play->loadLevel("won.xml", LevelMode::kCasual));
    showScreen(play);
    play->setPaused(false);
    VictoryWindow* victory = screenOf<VictoryWindow>();
    ASSERT_GE(
        framesUntil([&] { return notice()->isOpen() && victory->isVisible() && victory->isDone(); }, 600), 0);
    WGUI::Window* levels = screen(Screen::kLevelSelect);
    // A click as the player makes it: moved there, pressed and let go.
    auto click = [&](WGUI::Window* w)
    {
        const int x = (w->getLeft() + w->getRight()) / 2, y = (w->getTop() + w->getBottom()) / 2;
        for (TEvent e : {TEvent(TEvent::kMouseMoved, 0, x, y, 0), TEvent(TEvent::kLeftDown, 0, x, y, 0),
                         TEvent(TEvent::kLeftUp, 0, x, y, 0)})
        {
            WGUI::Manager::instance()->handleEvent(e);
            frames(1);
        }
    };

    click(victory->getContinueButton());
    frames(60);
    EXPECT_TRUE(notice()->isOpen());
    EXPECT_TRUE(victory->isVisible());
    EXPECT_FALSE(levels->isVisible());

    click(notice()->getOkButton());
    frames(30);
    EXPECT_FALSE(notice()->isOpen());
    click(victory->getContinueButton());
    frames(60);
    EXPECT_FALSE(victory->isVisible());
    EXPECT_TRUE(levels->isVisible());
    shell.deleteScreens();
    shell.deleteSingletons();
}

// A failure that comes while the notice still tells something else is added to it, under its
// title; one that comes after the notice was put away opens it anew with that failure alone.
// What the start-up notice told (a folder in a saved file's place) is not told again when the
// options' save fails on it.
TEST_F(SaveNoticeTest, FailuresJoinAnOpenNoticeAndWhatTheStartToldIsNotToldAgain)
{
    std::filesystem::create_directories(folder() + "/options.xml");
    TakeSavedStateReports();
    GameShell shell(play);
    shell.startUp();
    ASSERT_TRUE(notice()->isOpen());
    const std::string atStart = told();
    EXPECT_NE(atStart.find("a folder named options.xml stands in its place"), std::string::npos) << atStart;

    servicestest::FailingSaves saves;
    EXPECT_FALSE(services::checkSave(Options::instance()->writeXML(), "options"));
    EXPECT_EQ(told(), atStart);
    EXPECT_FALSE(services::checkSave(Profiles::instance()->writeXML(), "profiles"));
    EXPECT_EQ(told(), atStart + "\n\n" + full("profiles.xml"));
    EXPECT_FALSE(services::checkSave(LevelProgress::instance()->writeXML(), "level progress"));
    EXPECT_EQ(told(), atStart + "\n\n" + full("profiles.xml, levelprogress.xml"));
    EXPECT_EQ(notice()->getTitle(), str("Saved games"));
    putAway();

    std::filesystem::remove(folder() + "/eatenentities.xml");
    std::filesystem::create_directories(folder() + "/eatenentities.xml");
    TotalEntitiesEaten* totals = makeTotals(2);
    EXPECT_FALSE(services::checkSave(totals->writeXML(), "eaten totals"));
    ASSERT_TRUE(notice()->isOpen());
    EXPECT_EQ(told(),
              "These saved files could not be saved (Is a directory): eatenentities.xml. Their last saved "
              "versions and their backups stay as they are, and what you win or change in this game is kept "
              "only if this is "
              "mended before you quit (the game saves again then). To mend it, find what keeps files from "
              "being written in the save folder " +
                  folder() + ".");
    EXPECT_EQ(saves.reports().size(), 4u);
    shell.deleteScreens();
    shell.deleteSingletons();
    TakeSavedStateReports();
}

// The start-up notice's paragraphs for files a save could not replace: one per cause (and
// owner, and folder), naming the files, why, that their saves try again, and what mends it.
TEST_F(SaveNoticeTest, FilesASaveCannotReplaceAreToldAtStartWithWhatMendsThem)
{
    auto unwritable = [](const char* path, eSavedStateCause why, int error, const char* owner = "",
                         const char* user = "ann")
    {
        TSavedStateReport r;
        r.mFile = FileNameOf(path);
        r.mKind = kNewsUnwritable;
        r.mCause = why;
        r.mPath = path;
        r.mError = error;
        r.mOwner = owner;
        r.mUser = user;
        return r;
    };
    auto never = [&unwritable](const char* path, eSavedStateCause why, int error)
    {
        TSavedStateReport r = unwritable(path, why, error);
        r.mNeverSaved = true;
        return r;
    };
    const std::string lost =
        " Their last saved versions and their backups stay as they are, and what you win or change in this "
        "game is kept only if this is mended before you quit (the game saves again then). ";
    struct Case
    {
        const char* what;
        std::vector<TSavedStateReport> reports;
        std::vector<std::string> paragraphs;
    };
    const Case cases[] = {
        {"a read-only disk",
         {unwritable("/s/options.xml", kReadOnlyDisk, EROFS),
          unwritable("/s/profiles.xml", kReadOnlyDisk, EROFS)},
         {"The save folder /s is on a disk that is mounted read-only, so these saved files cannot be saved: "
          "options.xml, profiles.xml." +
          lost +
          "To mend it, mount that disk so that it can be written (for example: sudo mount -o remount,rw "
          "followed by the folder it is mounted on)."}},
        {"files and a folder marked unchangeable",
         {unwritable("/s/options.xml", kUnchangeableFile, EPERM),
          unwritable("/t/time.dat", kUnchangeableFolder, EPERM)},
         {"These saved files are marked so that nothing may change them (immutable or append-only), so they "
          "cannot be saved: options.xml." +
              lost +
              "To mend it, take that mark off them (for example: sudo chattr -i -a followed by their names, "
              "in the save folder /s).",
          "The save folder /t is marked so that nothing may change it (immutable or append-only), so these "
          "saved files cannot be saved: time.dat." +
              lost + "To mend it, take that mark off the folder (for example: sudo chattr -i -a /t)."}},
        {"another user's files in a folder that lets only owners replace them",
         {unwritable("/s/options.xml", kOwnersOnlyFolder, EPERM, "root"),
          unwritable("/s/levelprogress.xml", kOwnersOnlyFolder, EPERM, "root"),
          unwritable("/s/profiles.xml", kOwnersOnlyFolder, EPERM, "bob")},
         {"These saved files belong to another user, root, in a save folder that lets only their owner "
          "replace "
          "them, so they cannot be saved: options.xml, levelprogress.xml." +
              lost +
              "To mend it, give them back to your user, ann (for example: sudo chown ann followed by their "
              "names, "
              "in the save folder /s).",
          "These saved files belong to another user, bob, in"}},
        {"a folder the game cannot write, and a full disk",
         {unwritable("/s/options.xml", kFolderNotWritable, EACCES),
          unwritable("/t/time.dat", kDiskFull, ENOSPC)},
         {"The save folder /s does not let the game write in it, so these saved files cannot be saved: "
          "options.xml." +
              lost +
              "To mend it, give the folder back to your user, ann, and let yourself write in it (for "
              "example: "
              "sudo chown ann and chmod u+rwx on the folder).",
          "The disk that holds the save folder /t is full, so these saved files cannot be saved: time.dat." +
              lost + "To mend it, make room on that disk."}},
        {"a save folder that is not there and cannot be made",
         {unwritable("/s/u/options.xml", kFolderNotMade, EACCES),
          unwritable("/s/u/profiles.xml", kFolderNotMade, EACCES)},
         {"The save folder /s/u is not there, and the game cannot make it (Permission denied), so these "
          "saved files "
          "cannot be saved: options.xml, profiles.xml." +
          lost +
          "To mend it, make that folder and give it to your user, ann (for example: sudo mkdir -p /s/u and "
          "sudo "
          "chown ann /s/u); if a file or a link stands where it should be, move that away first."}},
        {"files never saved beside one saved before",
         {never("/s/options.xml", kFolderNotWritable, EACCES),
          never("/s/profiles.xml", kFolderNotWritable, EACCES), never("/t/options.xml", kDiskFull, ENOSPC),
          unwritable("/t/profiles.xml", kDiskFull, ENOSPC)},
         {"The save folder /s does not let the game write in it, so these saved files cannot be saved: "
          "options.xml, "
          "profiles.xml. None of them has been saved before, and what you win or change in this game is kept "
          "only "
          "if this is mended before you quit (the game saves again then).",
          "The disk that holds the save folder /t is full, so these saved files cannot be saved: "
          "options.xml, "
          "profiles.xml. Those of them saved before stay as they are, with their backups, and what you win "
          "or "
          "change in this game is kept only if this is mended before you quit (the game saves again then)."}},
        {"users of any name, one named nobody among them",
         {unwritable("/s/options.xml", kFolderNotWritable, EACCES, "", "nobody"),
          unwritable("/t/profiles.xml", kOwnersOnlyFolder, EPERM, "nobody", "nobody")},
         {"To mend it, give the folder back to your user, nobody, and let yourself write in it (for example: "
          "sudo chown nobody and chmod u+rwx on the folder).",
          "These saved files belong to another user, nobody, in a save folder that lets only their owner "
          "replace "
          "them, so they cannot be saved: profiles.xml." +
              lost +
              "To mend it, give them back to your user, nobody (for example: sudo chown nobody followed by "
              "their "
              "names, in the save folder /t)."}},
    };
    GameShell shell(play);
    shell.startUp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = SavedStateCheck::noticeText(c.reports).c_str();
        size_t at = 0;
        for (const std::string& paragraph : c.paragraphs)
        {
            const size_t found = text.find(paragraph, at);
            EXPECT_NE(found, std::string::npos) << paragraph << "\nin\n" << text;
            at = found == std::string::npos ? at : found + paragraph.size();
        }
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * static_cast<long>(c.paragraphs.size() - 1))
            << text;
    }
    shell.deleteScreens();
    shell.deleteSingletons();
}

// The start judges the room a save needs by what the quit's saves would write, measured without
// writing: a settings file smaller than the room left, whose save writes more, is told as one a
// full disk keeps from being saved.
TEST_F(SaveNoticeTest, TheStartJudgesRoomByWhatTheQuitsSavesWouldWrite)
{
    const std::string small = "<options></options>";
    writeFile("user/options.xml", small);
    TSavedStateSystem system;
    // Room for 128 bytes in blocks of 64: more than the file holds, less than its save writes.
    system.space = FakeDisk(64, 2, 2);
    SetSavedStateSystem(system);
    TakeSavedStateReports();
    GameShell shell(play);
    shell.startUp();
    SetSavedStateSystem(TSavedStateSystem());
    ASSERT_TRUE(notice()->isOpen());
    EXPECT_NE(told().find("The disk that holds the save folder " + folder() +
                          " is full, so these saved files cannot be saved: options.xml"),
              std::string::npos)
        << told();
    EXPECT_EQ(readFile("user/options.xml"), small);
    EXPECT_FALSE(fileExists("user/profiles.xml"));
    shell.deleteScreens();
    shell.deleteSingletons();
    TakeSavedStateReports();
}
