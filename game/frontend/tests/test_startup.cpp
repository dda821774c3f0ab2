// Start-up and shut-down of the game: the screens are built hidden in their order with only the
// logo screens fading in, the state is saved in its order before any screen goes, and the whole
// program runs from start to a quit request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/corecontext.h"
#include "comicwindow.h"
#include "fakebackend.h"
#include "foundation/singletons.h"
#include "frontendservices.h"
#include "wgui_label.h"
#include "levelselect.h"
#include "mainmenu.h"
#include "noticewindow.h"
#include "optionswindow.h"
#include "savedstatecheck.h"
#include "savefolderlock.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/navigation.h"
#include "services/options.h"
#include "services/gamecontext.h"
#include "services/profiles.h"
#include "failingsaves.h"
#include "screenfixture.h"
#include "wgui_context.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_transition.h"
#include "wguimain.h"
#include "entitydef.h"
#include "failurewindow.h"
#include "gamewindow.h"
#include "victorywindow.h"
#include "wgui_button.h"
#include "app/platform.h"
#include "foundation/assetmanager.h"
#include "online/gamestate.h"
#include "render/renderer.h"
#include "sound/soundmanager.h"
#include "window/windowmanager.h"

using namespace Game;

namespace
{

// The play screen and its dialogs as plain named windows.
class StubPlayAccess : public fbtest::FakePlayAccess
{
public:
    std::unique_ptr<WGUI::Window> createGameWindow() override { return named("gamewindow"); }
    std::vector<std::unique_ptr<WGUI::Window>> createLevelDialogs(int group) override
    {
        std::vector<std::unique_ptr<WGUI::Window>> dialogs;
        for (const char* name : group == 0 ? std::vector<const char*>{"gamepaused"}
                                           : std::vector<const char*>{"victorywindow", "failurewindow"})
            dialogs.push_back(named(name));
        return dialogs;
    }
    static std::unique_ptr<WGUI::Window> named(const char* name)
    {
        auto w = std::make_unique<WGUI::Window>();
        w->setName(name);
        return w;
    }
};

// The 21 screens in the order they are made; those not part of this build are skipped.
const char* const kScreenOrder[] = {
    "logoscreens",          "mainmenu",          "gamewindow",        "levelselect",
    "gamepaused",           "comicwindow",       "creditswindow",     "victorywindow",
    "failurewindow",        "entitygallery",     "optionswindow",     "cheatswindow",
    "displayconfirmwindow", "endurancemenu",     "enternamewindow",   "changeplayerwindow",
    "deleteplayerwindow",   "confirmexitwindow", "medalsubmitwindow", "medalsubmitresult",
    "noticewindow",
};

std::vector<std::string> expectedOrder(const std::vector<WGUI::Window*>& made)
{
    std::vector<std::string> names;
    for (const char* n : kScreenOrder)
        for (WGUI::Window* w : made)
            if (w->getName() == str(n))
                names.push_back(n);
    return names;
}

class StartUpTest : public fbtest::FrontEndTest
{
protected:
    void SetUp() override { fbtest::FrontEndTest::SetUp(); }
    StubPlayAccess play;
};

class StartUpJoystick : public StartUpTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StartUpJoystick, ScreensAreBuiltHiddenInOrderAndOnlyTheLogoFadesIn)
{
    writeFile("user/options.xml",
              std::string("<options><display width=\"800\" height=\"600\" depth=\"32\" "
                          "windowed=\"true\"/><control sensitivity=\"0.5\" joystickon=\"") +
                  (GetParam() ? "true" : "false") +
                  "\"/><sound musicvolume=\"0.5\" effectvolume=\"0.5\"/></options>");
    GameShell shell(play);
    shell.startUp();
    EXPECT_EQ(Options::instance()->isJoystickOn(), GetParam());

    std::vector<WGUI::Window*> made;
    for (const std::unique_ptr<WGUI::Window>& screen : shell.getScreens())
        made.push_back(screen.get());
    EXPECT_EQ(made.size(), 21u);
    std::vector<std::string> names;
    for (WGUI::Window* w : made)
        names.push_back(w->getName().c_str());
    EXPECT_EQ(names, expectedOrder(made));
    // The screens this program cannot leave out.
    for (const char* n : {"logoscreens", "mainmenu", "gamewindow", "levelselect", "endurancemenu",
                          "optionswindow", "enternamewindow", "confirmexitwindow"})
        EXPECT_NE(WGUI::Manager::instance()->getChild(n), nullptr) << n;

    // Added to the root in the same order: the last made lies on top (the front of the list).
    std::vector<std::string> rootOrder;
    for (WGUI::Window* w : WGUI::Manager::instance()->getRoot()->getChildren())
        for (WGUI::Window* m : made)
            if (w == m)
                rootOrder.insert(rootOrder.begin(), w->getName().c_str());
    EXPECT_EQ(rootOrder, names);

    for (WGUI::Window* w : made)
    {
        if (w->getName() == str("logoscreens"))
        {
            WGUI::Transition* t = w->getTransition();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getType(), 6);
            EXPECT_DOUBLE_EQ(t->getTotalTime(), 0.5);
        }
        else
        {
            EXPECT_FALSE(w->isVisible()) << w->getName().c_str();
            EXPECT_EQ(w->getTransition(), nullptr) << w->getName().c_str();
        }
    }
    // The first frames show the logo coming in and nothing else.
    frames(3);
    EXPECT_TRUE(WGUI::Manager::instance()->getChild("logoscreens")->isVisible());
    EXPECT_FALSE(WGUI::Manager::instance()->getChild("mainmenu")->isVisible());

    shell.deleteScreens();
    shell.deleteSingletons();
}

INSTANTIATE_TEST_SUITE_P(JoystickOption, StartUpJoystick, ::testing::Bool());

// The whole life of the game in order, as it happened: every singleton made by the start-up
// (the GUI's own, the options, the manager, the other services, the gameplay's), the state saved
// (options, eaten totals, level progress, profiles), the screens deleted in the order they were
// made, then every singleton deleted once: the profiles, the options, the cheats, the medal
// times, the level progress, the unit converter, the music, the intro loop, the sound effects
// and the GUI manager, whose destructor takes its own parts and the GUI's singletons with it.
// The same whether the game starts without saved files or with a progress record of no name
// (reading it writes nothing; the state is saved once, when asked, records and all).
TEST_F(StartUpTest, StartUpSavingAndShutDownGoInTheirWholeOrder)
{
    const std::string won = "<normal><level name=\"a.xml\" completed=\"true\" time=\"40\"></level></normal>";
    const struct
    {
        const char* what;
        std::string profiles;  // profiles.xml, none when empty
        std::string progress;  // levelprogress.xml, none when empty
    } starts[] = {
        {"a first start", "", ""},
        {"an unnamed record holding results, no player", "",
         "<levelprogress><profile name=\"\">" + won + "</profile></levelprogress>"},
        {"an unnamed record beside the active player",
         "<profiles active=\"Bea\"><profile name=\"Bea\"></profile></profiles>",
         "<levelprogress><profile name=\"\"></profile><profile name=\"Bea\">" + won +
             "</profile></levelprogress>"},
        {"records under names the profile list lacks",
         "<profiles active=\"Bea\"><profile name=\"Bea\"></profile></profiles>",
         "<levelprogress><profile name=\"Bea\">" + won + "</profile><profile name=\"Cy\">" + won +
             "</profile><profile name=\"Di\"></profile></levelprogress>"},
    };
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.what);
        for (const char* f : {"options.xml", "eatenentities.xml", "levelprogress.xml", "profiles.xml"})
        {
            std::filesystem::remove(std::filesystem::path(root) / "user" / f);
            std::filesystem::remove(std::filesystem::path(root) / "user" / (std::string(f) + ".bak"));
        }
        if (!start.profiles.empty())
            writeFile("user/profiles.xml", start.profiles);
        if (!start.progress.empty())
            writeFile("user/levelprogress.xml", start.progress);

        GamePlayAccess game;
        deleteAllSingletons(game);  // what the fixture and earlier tests made
        qfTakeLifetimeRecord();
        qfRecordLifetime(true);
        {
            GameShell shell(game);
            shell.startUp();
            // The start read the saved files and wrote none of them.
            EXPECT_EQ(fileExists("user/profiles.xml"), !start.profiles.empty());
            EXPECT_EQ(readFile("user/profiles.xml"), start.profiles);
            EXPECT_EQ(fileExists("user/levelprogress.xml"), !start.progress.empty());
            EXPECT_EQ(readFile("user/levelprogress.xml"), start.progress);
            activeProfile("Ann");
            shell.save();
            shell.deleteScreens();
            shell.deleteSingletons();
        }
        qfRecordLifetime(false);
        std::vector<std::string> expected;
        for (const char* made :
             {"Pathnames",         "StringTable", "Fonts",      "Shapes",        "Timer",
              "EggTimers",         "Input",       "ImageMaps",  "AnimationDefs", "Options",
              "WGUI::Manager",     "Profiles",    "MedalTimes", "LevelProgress", "TSoundHelper",
              "SoundEffectSystem", "Cheats",      "IntroLoop",  "MusicSystem",   "UnitConverter"})
            expected.push_back(std::string("make ") + made);
        for (const char* saved : {"options.xml", "eatenentities.xml", "levelprogress.xml", "profiles.xml"})
            expected.push_back(std::string("save ") + saved);
        for (const char* screenName : kScreenOrder)
            expected.push_back(std::string("delete ") + screenName);
        for (const char* deleted : {"Profiles",      "Options",         "Cheats",
                                    "MedalTimes",    "LevelProgress",   "UnitConverter",
                                    "MusicSystem",   "IntroLoop",       "SoundEffectSystem",
                                    "WGUI::Manager", "root window",     "tooltip",
                                    "Timer",         "particle engine", "frame-rate label",
                                    "debug box",     "mouse cursor",    "queued transitions",
                                    "Fonts",         "ImageMaps",       "AnimationDefs",
                                    "EggTimers",     "StringTable",     "Shapes",
                                    "Input",         "TSoundHelper",    "DebugFile",
                                    "Pathnames"})
            expected.push_back(std::string("delete ") + deleted);
        EXPECT_EQ(qfTakeLifetimeRecord(), expected);
        for (const char* f : {"options.xml", "eatenentities.xml", "levelprogress.xml", "profiles.xml"})
            EXPECT_TRUE(fileExists(std::string("user/") + f)) << f;
        const std::string profiles = readFile("user/profiles.xml");
        EXPECT_NE(profiles.find("Ann"), std::string::npos);
        EXPECT_EQ(profiles.find("Player 1"), std::string::npos) << profiles;
        // Names of records the list lacked are listed from the save on.
        for (const char* joined : {"Cy", "Di"})
        {
            EXPECT_EQ(profiles.find(joined) != std::string::npos,
                      start.progress.find(joined) != std::string::npos)
                << profiles;
        }
        // Every record read is saved again, the unnamed one with what it holds.
        const std::string progress = readFile("user/levelprogress.xml");
        EXPECT_EQ(progress.find("name=\"\"") != std::string::npos,
                  start.progress.empty() || start.progress.find("name=\"\"") != std::string::npos)
            << progress;
        EXPECT_EQ(progress.find("a.xml") != std::string::npos, !start.progress.empty()) << progress;
        EXPECT_FALSE(WGUI::Manager::hasInstance());
    }
}

// Every save of a session in order, as it happened: a level won saves the eaten totals and the
// level progress once, when the play screen hands over to the victory dialog (its continue saves
// nothing more); a level lost saves nothing, through the failure dialog and back to the main
// menu; the quit saves the options, the eaten totals, the level progress and the profiles.
TEST_F(StartUpTest, AWinALossAndAQuitSaveEachTheirFilesOnceInOrder)
{
    // A level won at 0.5 s, and one whose clock runs out first.
    writeWonLevel();
    writeAsset("levels/lost.xml",
               "<level width=\"1000\" height=\"800\" timelimit=\"2\" victorysize=\"100000\">"
               "<goo area=\"400\"/></level>");
    GamePlayAccess game;
    GameShell shell(game);
    shell.startUp();
    GameWindow* play = screenOf<GameWindow>();
    ASSERT_NE(play, nullptr);
    Profiles::instance()->addProfile("Ann");
    Profiles::instance()->setActiveProfile("Ann");
    LevelProgress::instance()->addProfile("Ann");
    LevelProgress::instance()->setActiveProfile();
    play->getTotalEntitiesEaten()->addProfile("Ann");
    play->getTotalEntitiesEaten()->setActiveProfile();
    frames(400);  // past the logo, on the main menu

    servicestest::FailingSaves saves;  // every save fails and is told: the attempts, in order
    auto playLevel = [&](const char* file)
    {
        ASSERT_TRUE(play->loadLevel(file, LevelMode::kCasual));
        showScreen(play);
        play->setPaused(false);
    };
    playLevel("won.xml");
    VictoryWindow* victory = screenOf<VictoryWindow>();
    for (int i = 0; i < 600 && !(victory->isVisible() && victory->isDone()); ++i)
        frames(1);
    ASSERT_TRUE(victory->isDone());
    victory->buttonReleased(victory->getContinueButton());
    frames(60);

    playLevel("lost.xml");
    FailureWindow* failure = screenOf<FailureWindow>();
    for (int i = 0; i < 600 && !(failure->isVisible() && !failure->getTransition()); ++i)
        frames(1);
    ASSERT_TRUE(failure->isVisible());
    failure->buttonReleased(failure->getMainMenuButton());
    frames(60);

    shell.save();  // the run loop returned: the quit
    EXPECT_EQ(saves.files(),
              (std::vector<std::string>{"eatenentities.xml", "levelprogress.xml", "options.xml",
                                        "eatenentities.xml", "levelprogress.xml", "profiles.xml"}));
    shell.deleteScreens();
    shell.deleteSingletons();
}

// One version everywhere: the one the platform reads from the program (its start line and the
// "version" setting the hiscore and statistics clients send), the main menu's label and the
// options screen's text.
TEST_F(StartUpTest, TheGameShowsOneVersionEverywhere)
{
    GameShell shell(play);
    shell.startUp();
    EXPECT_STREQ(TPlatform::GetConfig(str(TPlatform::kGameVersion)).c_str(), "1.2.0.0");
    MainMenu* menu = dynamic_cast<MainMenu*>(WGUI::Manager::instance()->getChild("mainmenu"));
    OptionsWindow* options =
        dynamic_cast<OptionsWindow*>(WGUI::Manager::instance()->getChild("optionswindow"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(menu->getVersionLabel()->getText().c_str(), "Version: 1, 2, 0, 0 Zestkit ");
    EXPECT_STREQ(options->getVersionLabel()->getText().c_str(), "Version 1.2.0.0");  // "Version %1%"
    shell.deleteScreens();
    shell.deleteSingletons();
}

TEST_F(StartUpTest, CheatWordsReachTheScreensThroughTheInstalledListener)
{
    GameShell shell(play);
    shell.startUp();
    ASSERT_EQ(Cheats::instance()->getListener(), static_cast<CheatsListener*>(shell.getServices()));
    MainMenu* menu = dynamic_cast<MainMenu*>(WGUI::Manager::instance()->getChild("mainmenu"));
    ASSERT_NE(menu, nullptr);
    WGUI::Window* version = menu->getVersionLabel();
    EXPECT_FALSE(version->isVisible());
    for (char c : std::string("version"))
    {
        WGUI::WEvent e;
        e.type = WGUI::WEvent::kChar;
        e.code = c;
        WGUICallback(e);
    }
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isVisible());
    shell.deleteScreens();
    shell.deleteSingletons();
}

// The services the shell installs act on the play screen only through the access the shell was
// given: the cheats that scale the goo and the level time, the pause on losing the focus.
TEST_F(StartUpTest, ServicesReachThePlayScreenThroughTheShellsAccess)
{
    GameShell shell(play);
    shell.startUp();
    WGUI::Window* game = WGUI::Manager::instance()->getChild("gamewindow");
    ASSERT_NE(game, nullptr);
    FrontendServices* services = shell.getServices();
    services->cheatScaleGooArea(3.0);
    services->cheatScaleLevelTime(0.5);
    services->pauseGame(game);
    EXPECT_EQ(play.gooScales, std::vector<double>{3.0});
    EXPECT_EQ(play.timeScales, std::vector<double>{0.5});
    EXPECT_EQ(play.pauseTransitions, std::vector<WGUI::Window*>{game});
    // The GUI manager's loop asks the services which window plays.
    EXPECT_EQ(services->playScreen(WGUI::Manager::instance()->getRoot()), game);
    shell.deleteScreens();
    shell.deleteSingletons();
}

// The GUI manager tells the services of every full-screen toggle; the options screen's check
// box follows the saved mode only while that screen shows.
TEST_F(StartUpTest, FullScreenTogglesReachTheOptionsScreenOnlyWhileItShows)
{
    GameShell shell(play);
    shell.startUp();
    OptionsWindow* options = screenOf<OptionsWindow>();
    ASSERT_NE(options, nullptr);
    struct Case
    {
        bool shows;
        bool windowed;
    };
    const Case cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases)
    {
        options->setVisible(c.shows);
        // The box starts out showing the other mode.
        options->getFullScreenBox()->setSelected(c.windowed);
        Options::instance()->setWindowed(c.windowed);
        shell.getServices()->fullScreenToggled();
        const bool fullScreenShown = c.shows ? !c.windowed : c.windowed;
        EXPECT_EQ(options->getFullScreenBox()->getSelected(), fullScreenShown) << c.shows << c.windowed;
    }
    shell.deleteScreens();
    shell.deleteSingletons();
}

// The screens the play screen and the name entry lead to prepare themselves from what the
// navigation seam tells them.
TEST_F(StartUpTest, ScreensGoneToPrepareThemselvesFromTheArrival)
{
    GameShell shell(play);
    shell.startUp();
    activeProfile("Ann");
    LevelSelect* select = screenOf<LevelSelect>();
    ASSERT_NE(select, nullptr);

    // From the name entry: timed (1) and casual (0) mode, the highlight on the last open level.
    Arrival entry;
    entry.from = Screen::kEnterName;
    for (LevelMode mode : {LevelMode::kTimed, LevelMode::kCasual})
    {
        entry.mode = mode;
        EXPECT_EQ(goToScreen(Screen::kLevelSelect, nullptr, entry), select);
        EXPECT_EQ(select->getMode(), mode);
        EXPECT_EQ(select->getHighlightedLevel(), 0);
        EXPECT_TRUE(select->isAlwaysActive());
    }
    // From the victory dialog: the highlight moves past the level won.
    LevelProgress::instance()->setProgressVars(LevelMode::kCasual, LevelSelect::getLevelFile(0), true, 30);
    Arrival won;
    won.from = Screen::kVictory;
    won.mode = LevelMode::kCasual;
    won.levelFile = LevelSelect::getLevelFile(0);
    goToScreen(Screen::kLevelSelect, nullptr, won);
    EXPECT_EQ(select->getHighlightedLevel(), 1);
    EXPECT_EQ(select->getMode(), LevelMode::kCasual);

    // The options remember whether to go back to the pause dialog or the main menu.
    OptionsWindow* options = screenOf<OptionsWindow>();
    ASSERT_NE(options, nullptr);
    Arrival paused;
    paused.from = Screen::kGamePaused;
    goToScreen(Screen::kOptions, nullptr, paused);
    EXPECT_EQ(options->getFromWindow(), OptionsWindow::kFromPause);
    goToScreen(Screen::kOptions, nullptr, entry);
    EXPECT_EQ(options->getFromWindow(), OptionsWindow::kFromMainMenu);

    // The comic takes the play screen's closing pages.
    ComicWindow* comic = screenOf<ComicWindow>();
    ASSERT_NE(comic, nullptr);
    Arrival end;
    end.from = Screen::kGame;
    end.sender = screen(Screen::kGame);
    goToScreen(Screen::kComic, nullptr, end);
    EXPECT_EQ(comic->getGameWindow(), screen(Screen::kGame));
    EXPECT_TRUE(comic->isEnd());

    shell.deleteScreens();
    shell.deleteSingletons();
}

// The whole program path: start-up, the run loop until the platform's quit (the window's close
// box, or a quit request such as a termination signal), then the state saved and everything
// torn down.
class StartUpQuit : public StartUpTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(StartUpQuit, RunReturnsOnQuitAndTheStateIsSaved)
{
    GameShell shell(play);
    shell.startUp();
    activeProfile("Ann");
    TNativeEvent quit;
    quit.mKind = static_cast<TNativeEvent::EKind>(GetParam());
    backend->PushEvent(quit);
    shell.run();
    shell.save();
    shell.deleteScreens();
    shell.deleteSingletons();
    EXPECT_TRUE(fileExists("user/options.xml"));
    EXPECT_TRUE(fileExists("user/levelprogress.xml"));
    EXPECT_NE(readFile("user/profiles.xml").find("Ann"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(QuitPaths, StartUpQuit,
                         ::testing::Values(static_cast<int>(TNativeEvent::kWindowClose),
                                           static_cast<int>(TNativeEvent::kQuitRequested)));

// The display going away while the loop runs never comes back to the loop (the real backend
// ends the program from where it noticed): the quit's saves are written there, in the quit's
// order, with the session's changes. Once the loop has returned, a lost display leaves the
// saving to the quit path, which saves once.
TEST_F(StartUpTest, ADisplayLostWhileTheLoopRunsWritesTheQuitsSavesInTheirOrder)
{
    GameShell shell(play);
    shell.startUp();
    activeProfile("Ann");
    EXPECT_FALSE(fileExists("user/profiles.xml"));
    qfTakeLifetimeRecord();
    qfRecordLifetime(true);
    std::vector<std::string> atLoss;
    backend->During(40,
                    [&]
                    {
                        backend->LoseDisplay();
                        atLoss = qfTakeLifetimeRecord();
                        TNativeEvent quit;
                        quit.mKind = TNativeEvent::kQuitRequested;
                        backend->PushEvent(quit);
                    });
    shell.run();
    const std::vector<std::string> afterLoop = qfTakeLifetimeRecord();
    TPlatform::DisplayLost();
    const std::vector<std::string> lostAfterLoop = qfTakeLifetimeRecord();
    qfRecordLifetime(false);

    std::vector<std::string> saves;
    for (const char* saved : {"options.xml", "eatenentities.xml", "levelprogress.xml", "profiles.xml"})
        saves.push_back(std::string("save ") + saved);
    EXPECT_EQ(atLoss, saves);
    EXPECT_TRUE(afterLoop.empty());
    EXPECT_TRUE(lostAfterLoop.empty());
    EXPECT_NE(readFile("user/profiles.xml").find("Ann"), std::string::npos);
    EXPECT_TRUE(fileExists("user/options.xml"));
    shell.save();
    shell.deleteScreens();
    shell.deleteSingletons();
}

// Damaged saves found at start: one notice over the logo tells which were restored from the
// backup and which start afresh; records a crash left under an unlisted name are joined up; the
// temporary file of an interrupted save is gone.
TEST_F(StartUpTest, DamagedSavesAreToldOnceAtStart)
{
    const std::string progress =
        "<levelprogress><profile name=\"Ann\"><normal><level name=\"a.xml\" completed=\"true\" "
        "time=\"7\"></level></normal><timeattack></timeattack><endurance></endurance></profile>"
        "</levelprogress>";
    writeFile("user/levelprogress.xml", progress.substr(0, 50));
    writeFile("user/levelprogress.xml.bak", progress);
    writeFile("user/options.xml", "<options><display width=");
    writeFile("user/profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>");
    writeFile("user/.save-q1w2e3", "<levelprogress>");
    TakeSavedStateReports();
    GameShell shell(play);
    shell.startUp();
    WGUI::Window* w = WGUI::Manager::instance()->getChild("noticewindow");
    NoticeWindow* notice = dynamic_cast<NoticeWindow*>(w);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isAlwaysActive());
    const std::string text = notice->getMessage().c_str();
    EXPECT_NE(text.find("Your level progress could not be read, so the last good copy was brought "
                        "back from the backup."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Your settings could not be read and there was no good copy to bring "
                        "back, so it starts anew. The damaged file was kept as "
                        "options.xml.damaged-"),
              std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(root + "/user/.save-q1w2e3"));
    bool completed = false;
    int time = 0;
    EXPECT_TRUE(LevelProgress::instance()->getProgressVars(LevelMode::kCasual, "a.xml", completed, time));
    EXPECT_EQ(time, 7);

    // OK puts it away; nothing more to tell at the next start.
    notice->buttonReleased(notice->getOkButton());
    EXPECT_FALSE(notice->isAlwaysActive());
    shell.save();
    shell.deleteScreens();
    shell.deleteSingletons();
    EXPECT_TRUE(TakeSavedStateReports().empty());
    EXPECT_EQ(SavedStateCheck::noticeText({}), str(""));
}

// A saved file too large to be one of ours is never read: the notice says it was too large (not
// damaged), whether its backup came back or that part starts anew.
TEST_F(StartUpTest, SavedFilesTooLargeToReadAreToldSo)
{
    const std::string progress =
        "<levelprogress><profile name=\"Ann\"><normal><level name=\"a.xml\" completed=\"true\" "
        "time=\"7\"></level></normal><timeattack></timeattack><endurance></endurance></profile>"
        "</levelprogress>";
    // Well-formed from the first byte, then sparse: the size costs no disk.
    writeFile("user/levelprogress.xml", progress);
    writeFile("user/levelprogress.xml.bak", progress);
    writeFile("user/options.xml", "<options></options>");
    writeFile("user/profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>");
    for (const char* name : {"user/levelprogress.xml", "user/options.xml"})
        ASSERT_EQ(truncate((root + "/" + name).c_str(), 64 * 1024 * 1024 + 1), 0);
    TakeSavedStateReports();
    GameShell shell(play);
    shell.startUp();
    NoticeWindow* notice = dynamic_cast<NoticeWindow*>(WGUI::Manager::instance()->getChild("noticewindow"));
    ASSERT_NE(notice, nullptr);
    const std::string text = notice->getMessage().c_str();
    EXPECT_NE(text.find("Your level progress could not be read: the file was too large to be a saved game "
                        "(more than 64 MB), so the last good copy was brought back from the backup."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Your settings could not be read: the file was too large to be a saved game (more "
                        "than 64 MB), and there was no good copy to bring back, so it starts anew. The file "
                        "was kept as options.xml.damaged-"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("damaged file"), std::string::npos) << text;
    bool completed = false;
    int time = 0;
    EXPECT_TRUE(LevelProgress::instance()->getProgressVars(LevelMode::kCasual, "a.xml", completed, time));
    EXPECT_EQ(time, 7);
    shell.deleteScreens();
    shell.deleteSingletons();
    TakeSavedStateReports();
}

// Saved files that are there but cannot be read are told once at start, together where their
// cause is the same: which files, why, that nothing is saved over them, and what mends it; a
// file left alone for its backup's sake says so. A damaged backup kept beside a missing file,
// a folder under a saved file's name and a save folder without a lock are told too.
TEST_F(StartUpTest, FilesThatCannotBeReadAreToldWithWhatMendsThem)
{
    auto unreadable = [](const char* file, const char* path, eSavedStateCause why, int error,
                         const char* owner, bool fileLeftAlone)
    {
        TSavedStateReport r;
        r.mFile = file;
        r.mKind = kNewsUnreadable;
        r.mCause = why;
        r.mPath = path;
        r.mError = error;
        r.mOwner = owner;
        r.mUser = "ann";
        r.mFileLeftAlone = fileLeftAlone;
        return r;
    };
    struct Case
    {
        const char* what;
        std::vector<TSavedStateReport> reports;
        std::vector<std::string> told;
    };
    TSavedStateReport missing;
    missing.mFile = "levelprogress.xml";
    missing.mMissingBesideDamagedBackup = true;
    missing.mBackupCopy = "/s/levelprogress.xml.bak.damaged-20260101-120000";
    TSavedStateReport both;
    both.mFile = "profiles.xml";
    both.mDamagedCopy = "/s/profiles.xml.damaged-20260101-120000";
    both.mBackupCopy = "/s/profiles.xml.bak.damaged-20260101-120000";
    TSavedStateReport notReplaced;
    notReplaced.mKind = kNewsRestored;
    notReplaced.mFile = "levelprogress.xml";
    notReplaced.mRestored = true;
    notReplaced.mNotReplaced = true;
    notReplaced.mError = EPERM;
    notReplaced.mDamagedCopy = "/s/levelprogress.xml.damaged-20260101-120000";
    const Case cases[] = {
        {"a damaged file its backup cannot replace",
         {notReplaced},
         {"Your level progress could not be read, so this game goes on with the last good copy from its backup; "
          "but the backup could not take the place of the damaged file (Operation not permitted), which stays as "
          "it is. The damaged file was kept as levelprogress.xml.damaged-20260101-120000 in the save folder."}},
        {"four files of root's",
         {unreadable("options.xml", "/s/options.xml", kOtherUsersFile, EACCES, "root", true),
          unreadable("profiles.xml", "/s/profiles.xml", kOtherUsersFile, EACCES, "root", true),
          unreadable("levelprogress.xml", "/s/levelprogress.xml", kOtherUsersFile, EACCES, "root", true),
          unreadable("eatenentities.xml", "/s/eatenentities.xml", kOtherUsersFile, EACCES, "root", true)},
         {"These saved files belong to another user, root, so the game cannot read them: options.xml, "
          "profiles.xml, levelprogress.xml, eatenentities.xml. They are left as they are, and nothing in "
          "this game is saved over them. To mend it, give them back to your user, ann (for example: sudo "
          "chown ann "
          "followed by their names, in the save folder /s), then start the game again."}},
        {"a backup without read permission beside a damaged file",
         {unreadable("levelprogress.xml", "/s/levelprogress.xml.bak", kNoReadPermission, EACCES, "", true)},
         {"These saved files do not let the game read them: levelprogress.xml.bak. They are left as they "
          "are, and nothing in this game is saved over them. Your level progress is not saved either, "
          "because its backup is among them. To mend it, let yourself read and write them again (for "
          "example: chmod u+rw followed by their names, in the save folder /s), then start the game "
          "again."}},
        {"a folder that does not let the game in, and an input error",
         {unreadable("options.xml", "/s/options.xml", kFolderShut, EACCES, "", true),
          unreadable("time.dat", "/t/time.dat", kReadFailed, EIO, "", true)},
         {"The save folder /s does not let the game in, so these saved files cannot be read: options.xml.",
          "give the folder back to your user, ann, and let yourself into it",
          "These saved files could not be read (Input/output error): time.dat. They are left as they are",
          "The disk may be failing: copy what can still be read of the save folder /t to a safe place"}},
        {"a folder in a saved file's place",
         {unreadable("levelprogress.xml", "/s/levelprogress.xml", kFolderInTheWay, EISDIR, "", true)},
         {"Your level progress cannot be read or saved: a folder named levelprogress.xml stands in its "
          "place in the save folder, so it and its backup are left as they are. Move that folder away, "
          "then start the game again."}},
        {"a damaged backup beside a missing file, and both damaged",
         {missing, both},
         {"Your level progress was missing and its backup was damaged, so it starts anew. The damaged "
          "backup was kept as levelprogress.xml.bak.damaged-20260101-120000 in the save folder.",
          "The list of players could not be read and there was no good copy to bring back, so it starts "
          "anew. The damaged file was kept as profiles.xml.damaged-20260101-120000 in the save folder. Its "
          "damaged backup was kept as profiles.xml.bak.damaged-20260101-120000."}},
    };
    GameShell shell(play);
    shell.startUp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = SavedStateCheck::noticeText(c.reports).c_str();
        for (const std::string& told : c.told)
            EXPECT_NE(text.find(told), std::string::npos) << told << "\nin\n" << text;
        EXPECT_EQ(text.find("#"), std::string::npos) << text;
    }
    Frontend::UnlockedSaveFolder unlocked{"/s", "/s: Permission denied; /s/.lock: Permission denied"};
    EXPECT_EQ(
        std::string(SavedStateCheck::noticeText({}, unlocked).c_str()),
        "The save folder /s could not be locked (/s: Permission denied; /s/.lock: Permission denied), "
        "so a second copy of the game started on it would not be stopped. Play only one copy at a time.");
    shell.deleteScreens();
    shell.deleteSingletons();
}

// A damaged file (or a damaged backup beside a missing one) whose bytes could not be kept aside
// is told at start: that it and its backup are left as they are, how the game goes on, why the
// copy failed, and what mends it (room on the disk, or the file moved away by hand).
TEST_F(StartUpTest, DamagedFilesThatCannotBeKeptAreToldWithWhatMendsThem)
{
    auto notKept = [](const char* file, const char* damaged, int error, bool restored)
    {
        TSavedStateReport r;
        r.mKind = kNewsNotKept;
        r.mCause = error == ENOSPC || error == EDQUOT ? kNoRoomForCopy : kCopyFailed;
        r.mFile = file;
        r.mPath = damaged;
        r.mError = error;
        r.mRestored = restored;
        r.mMissingBesideDamagedBackup = std::string(damaged).find(".bak") != std::string::npos;
        return r;
    };
    struct Case
    {
        const char* what;
        TSavedStateReport report;
        std::string told;
    };
    const Case cases[] = {
        {"beside a whole backup, on a full disk",
         notKept("levelprogress.xml", "/s/levelprogress.xml", ENOSPC, true),
         "Your level progress could not be read, and the damaged file levelprogress.xml could not be kept "
         "aside, "
         "so it and its backup are left as they are: this game goes on with the last good copy from the "
         "backup, "
         "and saves over the damaged file only once it can be kept. There is no room on the disk for the "
         "copy (No "
         "space left on device). To mend it, free some space on the disk of the save folder /s (or move the "
         "damaged file to a safe place yourself), then start the game again."},
        {"without a whole backup, the copy refused",
         notKept("profiles.xml", "/s/profiles.xml", EACCES, false),
         "The list of players could not be read and there was no good copy to bring back, so it starts anew; "
         "the "
         "damaged file profiles.xml could not be kept aside, so it is left as it is, and nothing is saved "
         "over it "
         "until it can be kept. The copy could not be made (Permission denied). To mend it, move the damaged "
         "file "
         "out of the save folder /s to a safe place yourself, then start the game again."},
        {"a damaged backup beside a missing file, over quota",
         notKept("options.xml", "/s/options.xml.bak", EDQUOT, false),
         "Your settings was missing and its backup was damaged, so it starts anew; the damaged backup "
         "options.xml.bak could not be kept aside, so it is left as it is, and nothing is saved over it "
         "until it "
         "can be kept. There is no room on the disk for the copy (Disk quota exceeded)."},
    };
    GameShell shell(play);
    shell.startUp();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = SavedStateCheck::noticeText({c.report}).c_str();
        EXPECT_EQ(text.rfind(c.told, 0), 0u) << text;
        EXPECT_EQ(text.find("was kept as"), std::string::npos) << text;
    }
    shell.deleteScreens();
    shell.deleteSingletons();
}

// At start, a folder under a saved file's name and a save folder that cannot be locked are told
// in the notice; the quit's save writes nothing over the folder or the whole backup beside it.
TEST_F(StartUpTest, WhatStandsInTheWayOfTheSavesIsToldAtStart)
{
    const std::string progress =
        "<levelprogress><profile name=\"Ann\"><normal><level name=\"a.xml\" completed=\"true\" "
        "time=\"7\"></level></normal><timeattack></timeattack><endurance></endurance></profile>"
        "</levelprogress>";
    writeFile("user/levelprogress.xml.bak", progress);
    std::filesystem::create_directories(root + "/user/levelprogress.xml");
    writeFile("user/profiles.xml", "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>");
    TakeSavedStateReports();
    // No lock to be had where a file stands in the save folder's place.
    const std::string notAFolder = root + "/user/profiles.xml";
    EXPECT_EQ(Frontend::LockSaveFolderAt(notAFolder), "");
    GameShell shell(play);
    shell.startUp();
    NoticeWindow* notice = dynamic_cast<NoticeWindow*>(WGUI::Manager::instance()->getChild("noticewindow"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isAlwaysActive());
    const std::string text = notice->getMessage().c_str();
    EXPECT_NE(
        text.find("Your level progress cannot be read or saved: a folder named levelprogress.xml stands"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("The save folder " + notAFolder + " could not be locked (" + notAFolder +
                        ": Not a directory"),
              std::string::npos)
        << text;
    shell.save();
    shell.deleteScreens();
    shell.deleteSingletons();
    EXPECT_TRUE(std::filesystem::is_directory(root + "/user/levelprogress.xml"));
    EXPECT_EQ(readFile("user/levelprogress.xml.bak"), progress);
    TakeSavedStateReports();
}

// The start-up makes every singleton before anything looks it up, and nothing looks one up after
// the shut-down deleted it: such a look-up stops the program, in a test as in the game, so the
// whole life (the start, the logo handing over to the main menu, the saves, the shut-down) runs
// to its end in a process of its own (a fork of this one, whose scratch folders this process
// removes), and the platform's text layer is there as the program's platform makes it (the
// fixture).
TEST_F(StartUpTest, EverySingletonIsMadeByTheStartUpBeforeItIsLookedUp)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            {
                GamePlayAccess game;
                GameShell shell(game);
                shell.startUp();
                WGUI::Window* menu = WGUI::Manager::instance()->getChild("mainmenu");
                if (framesUntil([menu] { return menu->isVisible(); }, 400) < 0)
                    std::_Exit(2);
                shell.save();
                shell.deleteScreens();
                shell.deleteSingletons();
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The special kinds are registered by the start-up itself, never by whichever object file a
// link happened to keep.
TEST_F(StartUpTest, StartUpRegistersTheSpecialKindsWithThePlayScreen)
{
    EntityDef::setCustomEntityFactory(nullptr);
    GamePlayAccess game;
    GameShell shell(game);
    shell.startUp();
    EXPECT_NE(EntityDef::getCustomEntityFactory(), nullptr);
    shell.deleteScreens();
    shell.deleteSingletons();
}

// With the real play screen (and no level data at all) the game still starts, shows the logo
// and hands over to the main menu, and tears down cleanly; the screens reach the play screen
// through the access the shell was given.
TEST_F(StartUpTest, WithThePlayScreenTheLogoHandsOverToTheMainMenu)
{
    GamePlayAccess game;
    GameShell shell(game);
    EXPECT_EQ(&shell.getPlayAccess(), &game);
    shell.startUp();
    EXPECT_NE(WGUI::Manager::instance()->getChild("gamewindow"), nullptr);
    WGUI::Window* menu = WGUI::Manager::instance()->getChild("mainmenu");
    WGUI::Window* logos = WGUI::Manager::instance()->getChild("logoscreens");
    const int used = framesUntil([menu] { return menu->isVisible(); }, 400);
    EXPECT_GE(used, 0);
    frames(40);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(logos->isVisible());
    shell.save();
    shell.deleteScreens();
    shell.deleteSingletons();
}

// An accessor only looks up: a look-up of what the start-up did not make stops the program with
// its name, the GUI manager's and the renderer's as every other's, with the contexts there (the
// framework core's, the GUI's and the game's) and nothing made in them (with none, the look-up
// stops naming the missing context instead). The platform's own parts (the facade, its window,
// asset and sound managers and the game-state store) are there only while the platform is, and
// answer null outside it, as the framework's code expects.
TEST(SingletonLookUp, ALookUpOfWhatTheStartUpDidNotMakeStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(WGUI::Manager::hasInstance());
    ASSERT_FALSE(TRenderer::HasInstance());
    const struct
    {
        const char* name;
        void (*lookUp)();
    } cases[] = {
        {"WGUI::Manager", [] { WGUI::Manager::instance(); }},
        {"TRenderer", [] { TRenderer::GetInstance(); }},
        {"Options", [] { Options::instance(); }},
        {"Input", [] { WGUI::Input::instance(); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_DEATH(
            {
                TCoreContext core;
                WGUI::Context gui;
                GameContext game;
                c.lookUp();
            },
            std::string(c.name) + " was looked up before the start-up made it")
            << c.name;
    }
    EXPECT_DEATH(Options::instance(), "Options was looked up with no context holding it");
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
    EXPECT_EQ(TWindowManager::GetInstance(), nullptr);
    EXPECT_EQ(TSoundManager::GetInstance(), nullptr);
    EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
    EXPECT_EQ(TGameState::GetInstance(), nullptr);
}

}  // namespace
