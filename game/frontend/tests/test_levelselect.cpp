// The level selection: which levels open from the progress, the medals and hovered times in
// timed mode, where the highlight goes after a win, and how a level is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/stringtable.h"
#include "levelselect.h"
#include "app/platform.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/music.h"
#include "screenfixture.h"
#include "wgui_button.h"
#include "noticewindow.h"
#include "wgui_input.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

using namespace Game;

namespace
{

// Records what a level start asks of the play screen.
class RecordingPlayAccess : public fbtest::FakePlayAccess
{
public:
    // Each call is logged as the file name, a slash and the mode's index. Tests can then compare
    // the whole sequence of loads as strings. A casual start of soil.xml reads "soil.xml/0" and a
    // timed one "soil.xml/1". The result is loadOk, so a test can make any load fail.
    bool loadLevel(const str& file, LevelMode mode) override
    {
        loads.push_back(std::string(file.c_str()) + "/" + std::to_string(levelModeIndex(mode)));
        return loadOk;
    }
    // These two answers come straight from flags the test sets. They let a test steer a level
    // start towards the single-song music and the comic window.
    bool levelFirstSongOnly() override { return firstSongOnly; }
    bool levelHasInitialComic() override { return comic; }
    // Every level reports the same fixed times and always succeeds: limit 90, gold 60, silver 66,
    // bronze 78. The medal-table rebuild test expects exactly these values to be stored for
    // sky3.xml.
    bool getLevelTimes(int& limit, int& gold, int& silver, int& bronze) override
    {
        limit = 90;
        gold = 60;
        silver = 66;
        bronze = 78;
        return true;
    }
    // Loads are kept in call order, so front() and back() are the first and last level asked for.
    std::vector<std::string> loads;
    bool firstSongOnly = false;
    bool comic = false;
    // Loading succeeds unless a test clears this flag. The failing-load test does that before it
    // starts a level.
    bool loadOk = true;
};

// Each character goes to the Cheats singleton as its own kChar event, just as typed keys would.
// The loop stops at the terminating NUL, so an empty word sends nothing.
void typeWord(const char* word)
{
    for (const char* p = word; *p; ++p)
    {
        WGUI::WEvent e;
        e.type = WGUI::WEvent::kChar;
        e.code = *p;
        Cheats::instance()->messageCallback(e);
    }
}

// Each test gets a new LevelSelect that starts its levels through the recording play access below.
// The test can therefore read every load it caused from play.loads.
class LevelSelectTest : public fbtest::ScreenTest
{
protected:
    void SetUp() override
    {
        fbtest::ScreenTest::SetUp();
        // The level selection is built only after the base fixture's SetUp has run. It is handed
        // the fixture's own play member, which lives as long as the test.
        select = add(new LevelSelect(play));
    }

    // Indices are collected in ascending order. A prefix of levels therefore compares equal to a
    // vector built as 0..n-1.
    std::vector<int> enabledIndices() const
    {
        std::vector<int> out;
        for (int i = 0; i < select->getNumLevelButtons(); ++i)
            if (select->getLevelButton(i)->button->isEnabled())
                out.push_back(i);
        return out;
    }

    // A completion is recorded in LevelProgress under the level's file name, with the given
    // seconds as its time. It applies only to the given mode.
    void complete(LevelMode mode, int index, int seconds)
    {
        LevelProgress::instance()->setProgressVars(mode, LevelSelect::getLevelFile(index), true, seconds);
    }

    RecordingPlayAccess play;
    LevelSelect* select = nullptr;
};

// The list holds 60 fixed levels, and index 60 is already past the end. Each button is named after
// its file and starts with medal 3, the value that means no medal.
TEST_F(LevelSelectTest, SixtyLevelsInTheirOrderPlacedAtTheirPoints)
{
    ASSERT_EQ(select->getNumLevelButtons(), 60);
    EXPECT_STREQ(LevelSelect::getLevelFile(0).c_str(), "soil.xml");
    EXPECT_STREQ(LevelSelect::getLevelFile(3).c_str(), "amoeba.xml");
    EXPECT_STREQ(LevelSelect::getLevelFile(40).c_str(), "space1.xml");
    EXPECT_STREQ(LevelSelect::getLevelFile(59).c_str(), "end.xml");
    EXPECT_STREQ(LevelSelect::getLevelFile(60).c_str(), "");
    for (int i = 0; i < 60; ++i)
    {
        LevelButton* lb = select->getLevelButton(i);
        EXPECT_EQ(lb->levelFile, LevelSelect::getLevelFile(i));
        EXPECT_EQ(lb->button->getName(), lb->levelFile);
        EXPECT_EQ(lb->medal, 3);
    }
    // soil.xml sits at (73, 167) on the map: its button's top-left is 13 pixels up and left.
    select->setVisible(true);
    frames(2);
    // soil.xml's map point (73, 167) minus 13 on each axis gives the expected top-left corner (60,
    // 154).
    EXPECT_EQ(select->getLevelButton(0)->button->getPixPosX(), 60);
    EXPECT_EQ(select->getLevelButton(0)->button->getPixPosY(), 154);
}

struct OpenCase
{
    const char* name;
    LevelMode mode;
    // With a count of 5, levels 0 to 4 are completed. A count of 60 completes every level.
    int completedCount;  // levels 0..n-1 completed
    bool cheat;
    // This is the index the level selection reports as first open. It is -1 when nothing is left
    // to open, which happens when all levels are done or the cheat is on.
    int firstOpen;
    int enabledCount;  // enabled levels (always a prefix here)
};

class LevelSelectOpening : public LevelSelectTest, public ::testing::WithParamInterface<OpenCase>
{
};

// Progress is set up first, then the cheat if the case has it. Only after that are the button
// states computed and the highlight placed. The test then checks the first open level, the enabled
// prefix and the highlight.
TEST_P(LevelSelectOpening, CompletedLevelsAndTheFirstOpenOneAreEnabled)
{
    const OpenCase& c = GetParam();
    activeProfile("Ann");
    for (int i = 0; i < c.completedCount; ++i)
        complete(c.mode, i, 100);
    // Progress of the other mode never opens anything here.
    complete(c.mode == LevelMode::kTimed ? LevelMode::kCasual : LevelMode::kTimed, 10, 100);
    // Level 10 was just completed in the other mode. Even so, cases with no completions in their
    // own mode still expect exactly one enabled level.
    if (c.cheat)
        typeWord("levels");
    select->setMode(c.mode);
    select->calculateLevelButtonStates();
    select->setNextLevelToLastAvailable();

    EXPECT_EQ(select->getFirstOpenLevel(), c.firstOpen);
    std::vector<int> expected;
    for (int i = 0; i < c.enabledCount; ++i)
        expected.push_back(i);
    EXPECT_EQ(enabledIndices(), expected);
    // With no open level left, the highlight falls back to level 0 rather than -1.
    EXPECT_EQ(select->getHighlightedLevel(), c.firstOpen >= 0 ? c.firstOpen : 0);
}

// In FiveDoneCasual, levels 0 to 4 are done, so level 5 is the first open one and six buttons are
// enabled. The lambda turns each case's name field into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Progress, LevelSelectOpening,
                         ::testing::Values(OpenCase{"NewProfileCasual", LevelMode::kCasual, 0, false, 0, 1},
                                           OpenCase{"NewProfileTimed", LevelMode::kTimed, 0, false, 0, 1},
                                           OpenCase{"FiveDoneCasual", LevelMode::kCasual, 5, false, 5, 6},
                                           OpenCase{"AllDone", LevelMode::kCasual, 60, false, -1, 60},
                                           OpenCase{"AllDoneTimed", LevelMode::kTimed, 60, false, -1, 60},
                                           OpenCase{"LevelsCheat", LevelMode::kCasual, 0, true, -1, 60}),
                         [](const ::testing::TestParamInfo<OpenCase>& info)
                         { return std::string(info.param.name); });

TEST_F(LevelSelectTest, TheLevelsCheatWordOpensEveryLevelAtOnce)
{
    activeProfile("Ann");
    select->setMode(LevelMode::kCasual);
    select->calculateLevelButtonStates();
    // A new profile opens only the first level before the cheat is typed.
    ASSERT_EQ(enabledIndices().size(), 1u);
    // What the game's cheat listener does for the word.
    typeWord("levels");
    // The check happens only after states are calculated again, following the typed word.
    select->calculateLevelButtonStates();
    EXPECT_EQ(enabledIndices().size(), 60u);
    EXPECT_EQ(select->getFirstOpenLevel(), -1);
}

// Medals are ranked by the best time against each threshold, with a tie counting as reaching that
// medal. A time of 60 or less is gold (0), 66 or less silver (1), 78 or less bronze (2), and
// anything slower is 3. So 67, one second over silver, drops to bronze.
TEST_F(LevelSelectTest, MedalsFollowTheBestTimeWithEachLimitReachedWhenEqual)
{
    activeProfile("Ann");
    struct
    {
        int index;
        bool completed;
        int best;
        int medal;
    } cases[] = {
        {0, true, 60, 0},  // equal to gold
        {1, true, 59, 0},  // better than gold
        {2, true, 66, 1},  // equal to silver
        {3, true, 67, 2},  // silver + 1
        {4, true, 78, 2},  // equal to bronze
        {5, true, 79, 3},  // slower than bronze
        {6, false, 0, 3},  // not completed
    };
    for (const auto& c : cases)
    {
        // Every case's level gets medal times, including the one never completed. That case still
        // ends with medal 3 only because it has no best time.
        MedalTimes::instance()->setLevelTimes(LevelSelect::getLevelFile(c.index), 90, 60, 66, 78);
        if (c.completed)
            complete(LevelMode::kTimed, c.index, c.best);
    }
    select->setMode(LevelMode::kTimed);
    select->calculateLevelButtonStates();
    for (const auto& c : cases)
        EXPECT_EQ(select->getLevelButton(c.index)->medal, c.medal) << c.index;
    // A level the medal table does not know gets no medal and no times.
    complete(LevelMode::kTimed, 20, 10);
    // Level 20 has no entry in the medal table. Its 10-second finish earns nothing and its time
    // limit stays 0.
    select->calculateLevelButtonStates();
    EXPECT_EQ(select->getLevelButton(20)->medal, 3);
    EXPECT_EQ(select->getLevelButton(20)->timeLimit, 0);
    // Casual mode leaves the medals alone.
    select->setMode(LevelMode::kCasual);
    // After the switch to casual and a fresh calculation, level 0 keeps the gold it earned in
    // timed mode.
    select->calculateLevelButtonStates();
    EXPECT_EQ(select->getLevelButton(0)->medal, 0);
}

// The panel shows the time left on the level's clock, for the best finish and for each medal,
// and with the game's own texts it says so: "Left at best: 3:45" is a best finish with 3:45 of
// the limit unused, "Left for gold: 4:00" asks to finish with 4:00 still on the clock.
TEST_F(LevelSelectTest, HoveringATimedLevelShowsTheTimeLeftOnItsClock)
{
    // strings.xml is read from the directory named by QF_SOURCE_DIR, or from the working directory
    // when that is unset. The assertions end the test if the file is missing or empty, or if
    // merging it fails.
    const char* source = std::getenv("QF_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/assets/strings.xml", std::ios::binary);
    const std::string strings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(strings.empty());
    ASSERT_TRUE(platform->GetStringTable()->MergeStringTableText(strings.data(), strings.size()));
    // A second level selection replaces select, so its captions are built from the merged texts.
    // The one made in SetUp is still added but is no longer used.
    select = add(new LevelSelect(play));  // its captions in the game's texts
    // Each of the four rows is read as its caption text, a space, then its value text.
    auto rows = [this]
    {
        std::vector<std::string> out;
        for (int row = 0; row < 4; ++row)
            out.push_back(std::string(select->getCaption(row)->getText().c_str()) + " " +
                          select->getValue(row)->getText().c_str());
        return out;
    };
    activeProfile("Ann");
    // With a 300-second limit, gold at 60 leaves 240 s (4:00), silver at 120 leaves 3:00 and
    // bronze at 200 leaves 1:40. The best finish of 75 leaves 225 s, which is 3:45.
    MedalTimes::instance()->setLevelTimes("soil.xml", 300, 60, 120, 200);
    MedalTimes::instance()->setLevelTimes("bacteria.xml", 300, 60, 120, 200);
    complete(LevelMode::kTimed, 0, 75);
    select->setMode(LevelMode::kTimed);
    select->calculateLevelButtonStates();

    // No button is hovered yet, so every value label stays hidden.
    select->updateSelf();
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(select->getValue(row)->isVisible());

    // Putting a button in the kOver state is what counts as hovering it here.
    select->getLevelButton(0)->button->setState(WGUI::Button::kOver);
    select->updateSelf();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Left at best: 3:45", "Left for gold: 4:00",
                                                "Left for silver: 3:00", "Left for bronze: 1:40"}));
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_TRUE(select->getValue(row)->isVisible());
        EXPECT_TRUE(select->getCaption(row)->isVisible());
    }

    // Two hovered: the later in list order wins; a level not completed has no best.
    select->getLevelButton(1)->button->setState(WGUI::Button::kDown);
    // kDown counts as hovered too. Button 1 (bacteria.xml) has the same medal times but no
    // completion, so only the best row changes.
    select->updateSelf();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Left at best: -", "Left for gold: 4:00",
                                                "Left for silver: 3:00", "Left for bronze: 1:40"}));

    // A level without medal times shows "-" everywhere.
    select->getLevelButton(1)->button->setState(WGUI::Button::kUp);
    // Both earlier buttons are released so that only button 2 is hovered. That level was never
    // given medal times.
    select->getLevelButton(0)->button->setState(WGUI::Button::kUp);
    select->getLevelButton(2)->button->setState(WGUI::Button::kOver);
    select->updateSelf();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Left at best: -", "Left for gold: -", "Left for silver: -",
                                                "Left for bronze: -"}));

    // Casual mode never shows the panel.
    select->setMode(LevelMode::kCasual);
    // Button 2 is still in the kOver state, yet the panel stays hidden after the switch to casual.
    select->updateSelf();
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(select->getValue(row)->isVisible());
}

struct NextCase
{
    const char* name;
    // This is the file name of the level just won, passed to setNextLevelAfter.
    const char* won;
    // When set, the super-fast cheat is switched on before the win is reported.
    bool voidingCheat;
    // When set, every button is enabled directly, bypassing progress, so the level after the won
    // one is open.
    bool nextEnabled;
    int start;
    int expected;
};

class LevelSelectNext : public LevelSelectTest, public ::testing::WithParamInterface<NextCase>
{
};

// A new casual profile opens only level 0, so the highlight starts there before the win is
// reported.
TEST_P(LevelSelectNext, TheHighlightMovesPastTheLevelJustWon)
{
    const NextCase& c = GetParam();
    activeProfile("Ann");
    select->setMode(LevelMode::kCasual);
    select->calculateLevelButtonStates();
    select->setNextLevelToLastAvailable();
    ASSERT_EQ(select->getHighlightedLevel(), c.start);
    if (c.nextEnabled)
        for (int i = 0; i < 60; ++i)
            select->getLevelButton(i)->button->enable();
    if (c.voidingCheat)
        Cheats::instance()->setSuperFast(true);
    // The test reports the win after the cheat and the button states are set, then checks where
    // the highlight went.
    select->setNextLevelAfter(c.won);
    EXPECT_EQ(select->getHighlightedLevel(), c.expected);
}

// From the cases, blood.xml is index 2. Without the cheat the highlight moves to 3 even though 3
// is locked. With the cheat it moves only to an enabled next level, otherwise it stays on 2. After
// end.xml, index 59, it wraps to 0, and an unknown file name leaves the highlight where it was.
INSTANTIATE_TEST_SUITE_P(
    AfterAWin, LevelSelectNext,
    ::testing::Values(NextCase{"CountingGoesToTheNext", "blood.xml", false, false, 0, 3},
                      NextCase{"CountingWrapsAfterTheEnd", "end.xml", false, false, 0, 0},
                      NextCase{"CheatNextOpen", "blood.xml", true, true, 0, 3},
                      NextCase{"CheatNextLockedStays", "blood.xml", true, false, 0, 2},
                      NextCase{"CheatAfterTheEndWraps", "end.xml", true, false, 0, 0},
                      NextCase{"UnknownNameLeavesIt", "nowhere.xml", false, false, 0, 0}),
    [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

TEST_F(LevelSelectTest, StartingALevelFadesTheScreenAndTheMusicAndStartsPlay)
{
    WGUI::Window* game = stub("gamewindow");
    game->setVisible(false);
    select->setVisible(true);

    // An empty file name starts nothing: no load is recorded. The last argument is the window the
    // start leaves, here the level selection itself.
    select->setTransitionToLevel("", LevelMode::kCasual, select);
    EXPECT_TRUE(play.loads.empty());

    select->setTransitionToLevel("soil.xml", LevelMode::kTimed, select);
    // The mode's index is recorded with the file, so timed mode shows as /1.
    ASSERT_EQ(play.loads, std::vector<std::string>{"soil.xml/1"});
    WGUI::Transition* t = select->getTransition();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getType(), 10);
    EXPECT_DOUBLE_EQ(t->getTotalTime(), 0.5);
    EXPECT_FALSE(select->isAlwaysActive());
    // A successful start turns the jukebox on with no single song selected (-1). It also shows and
    // activates the game window, while the level selection loses its active flag.
    EXPECT_TRUE(MusicSystem::instance()->isJukeboxOn());
    EXPECT_EQ(MusicSystem::instance()->getPlayOnlySong(), -1);
    EXPECT_TRUE(game->isVisible());
    EXPECT_TRUE(game->isAlwaysActive());
    // pausedCalls records each pause request the play access receives. A successful start sends
    // exactly one, with false.
    EXPECT_EQ(play.pausedCalls, std::vector<bool>{false});
}

TEST_F(LevelSelectTest, ALevelThatDoesNotLoadIsToldAndThePlayerStays)
{
    // Without the check the play screen opened a black, empty level that never ends.
    WGUI::Window* game = stub("gamewindow");
    // The game window starts hidden, so the test can show it stayed that way after the failed
    // load.
    game->setVisible(false);
    NoticeWindow* notice = add(new NoticeWindow());
    select->setVisible(true);
    select->setAlwaysActive(true);
    play.loadOk = false;

    // The load is still attempted once, in casual mode, before its failure is handled.
    select->setTransitionToLevel("soil.xml", LevelMode::kCasual, select);
    EXPECT_EQ(play.loads, std::vector<std::string>{"soil.xml/0"});
    // After the failure nothing is switched. The game stays hidden, play is never unpaused, no
    // transition starts and the level selection stays active with the jukebox off.
    EXPECT_FALSE(game->isVisible());
    EXPECT_TRUE(play.pausedCalls.empty());
    EXPECT_EQ(select->getTransition(), nullptr);
    EXPECT_TRUE(select->isAlwaysActive());
    EXPECT_FALSE(MusicSystem::instance()->isJukeboxOn());
    EXPECT_TRUE(notice->isAlwaysActive());
    EXPECT_EQ(notice->getMessage(), str("The level soil.xml could not be loaded."));
    // Pressing the notice's OK button closes it, and the level selection is the active screen
    // again.
    notice->buttonReleased(notice->getOkButton());
    EXPECT_FALSE(notice->isAlwaysActive());
    EXPECT_TRUE(select->isAlwaysActive());
}

// The play screen's dialogs tell of a level that no longer loads through the same notice, gone
// to with the level's file: it names the level, over whatever shows.
TEST_F(LevelSelectTest, TheNoticeOfALevelNotLoadedNamesItFromWhereverItIsTold)
{
    // On each pass, an unrelated notice is shown and dismissed first. The level notice therefore
    // has to replace the title, message and transition left behind.
    NoticeWindow* notice = add(new NoticeWindow());
    for (Screen from : {Screen::kFailure, Screen::kGamePaused, Screen::kLevelSelect})
    {
        notice->setAlwaysActive(false);
        notice->showNotice(str("Other"), str("Something else"));
        notice->buttonReleased(notice->getOkButton());
        // tellLevelNotLoaded returns the notice window it showed. That window is active, has an
        // opacity-in transition and carries the level's file name in its message.
        EXPECT_EQ(tellLevelNotLoaded(from, "grass3.xml"), notice);
        EXPECT_TRUE(notice->isAlwaysActive());
        ASSERT_NE(notice->getTransition(), nullptr);
        EXPECT_EQ(notice->getTransition()->getType(), WGUI::Transition::kOpacityIn);
        EXPECT_EQ(notice->getMessage(), str("The level grass3.xml could not be loaded."));
        EXPECT_EQ(notice->getTitle(), str("Level not loaded"));
        // The transition is cleared so the next pass can check that a new one is made.
        notice->setTransition(nullptr);
    }
}

// With a comic and first-song-only set, the start opens the comic window instead of the game. Play
// stays paused, with no pause calls recorded, and music is limited to song 0.
TEST_F(LevelSelectTest, ALevelWithAComicOpensTheComicAndPlaysOnlyTheFirstSong)
{
    WGUI::Window* game = stub("gamewindow");
    game->setVisible(false);
    WGUI::Window* comic = stub("comicwindow");
    comic->setVisible(false);
    play.comic = true;
    play.firstSongOnly = true;
    select->setTransitionToLevel("fish1.xml", LevelMode::kCasual, select);
    EXPECT_TRUE(comic->isVisible());
    EXPECT_TRUE(comic->isAlwaysActive());
    EXPECT_FALSE(game->isVisible());
    EXPECT_TRUE(play.pausedCalls.empty());
    EXPECT_EQ(MusicSystem::instance()->getPlayOnlySong(), 0);
}

TEST_F(LevelSelectTest, ButtonsRouteToTheMenuAndToLevels)
{
    WGUI::Window* menu = stub("mainmenu");
    menu->setVisible(false);
    stub("gamewindow")->setVisible(false);
    activeProfile("Ann");
    select->setMode(LevelMode::kCasual);
    select->calculateLevelButtonStates();
    select->setNextLevelToLastAvailable();

    // Play Next starts the highlighted level, which for a new profile is soil.xml in casual mode.
    select->buttonReleased(select->getPlayNextButton());
    EXPECT_EQ(play.loads, std::vector<std::string>{"soil.xml/0"});

    // A level button is held through a smart pointer, and buttonReleased takes the raw pointer.
    // Releasing button 0 starts that level's file.
    select->buttonReleased(select->getLevelButton(0)->button.get());
    EXPECT_EQ(play.loads.back(), "soil.xml/0");

    // Back gives the level selection a transition of type 5 and the main menu one of type 9. The
    // main menu is activated as well.
    select->buttonReleased(select->getBackButton());
    ASSERT_NE(select->getTransition(), nullptr);
    EXPECT_EQ(select->getTransition()->getType(), 5);
    ASSERT_NE(menu->getTransition(), nullptr);
    EXPECT_EQ(menu->getTransition()->getType(), 9);
    EXPECT_TRUE(menu->isAlwaysActive());
}

TEST_F(LevelSelectTest, MedalTableIsRebuiltFromTheLevels)
{
    stub("gamewindow")->setVisible(false);
    // The rebuild loads all 60 levels in timed mode, in list order from soil.xml to end.xml. It
    // stores the times that getLevelTimes reports for each one.
    select->writeMedalFromLevels();
    ASSERT_EQ(play.loads.size(), 60u);
    EXPECT_EQ(play.loads.front(), "soil.xml/1");
    EXPECT_EQ(play.loads.back(), "end.xml/1");
    MedalTimesItem* item = MedalTimes::instance()->getMedalTimesItem("sky3.xml");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->timeLimit, 90);
    EXPECT_EQ(item->goldTime, 60);
    EXPECT_EQ(item->bronzeTime, 78);
}

// The loop runs 40 frames of 20 ms each. The flash value must stay within [0, 1], reach exactly
// 1.0 and later drop below it.
TEST_F(LevelSelectTest, TheFlashRisesAndFallsBetweenZeroAndOne)
{
    select->setVisible(true);
    double top = 0;
    bool fell = false;
    for (int i = 0; i < 40; ++i)
    {
        frames(1, 20);
        const double v = select->getFlashValue();
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        if (v > top)
            top = v;
        // fell is set only once the peak of 1.0 has been seen, so a value that just starts below
        // 1.0 does not count as falling.
        if (top == 1.0 && v < 1.0)
            fell = true;
    }
    EXPECT_DOUBLE_EQ(top, 1.0);
    EXPECT_TRUE(fell);
}

}  // namespace
