// The heads-up panels and the dialogs of a level: size units, the status panel's bar and goal,
// the timer, the eaten display, the tip's size, the pause dialog's mouse rule, the victory
// tally (grid, rates, medals, each kind in its own tint) and continue, and the failure dialog's
// messages and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eatendisplay.h"
#include "emitter.h"
#include "entitydef.h"
#include "entityengine.h"
#include "wgui_button.h"
#include "failurewindow.h"
#include "gamepaused.h"
#include "gamewindow.h"
#include "imagefixtures.h"
#include "level.h"
#include "levelstatus.h"
#include "services/eatenentities.h"
#include "services/medaltimes.h"
#include "failingsaves.h"
#include "recordingscreen.h"
#include "levelfixture.h"
#include "tipwindow.h"
#include "unitconverter.h"
#include "victorywindow.h"
#include "wgui_graphic.h"
#include "wgui_label.h"
#include "wgui_progressbar.h"
#include "wgui_scroll.h"
#include "wgui_transition.h"

using namespace Game;

using leveltest::LevelFixture;

namespace
{

// Adds one image map, tippic, of 100 by 120 pixels with a single cell of that size, to the level
// fixture's assets. The tip-with-picture test reads its size. The tint test writes the picture
// file that backs it.
class DialogsTest : public LevelFixture
{
protected:
    void AddAssets(std::map<std::string, std::string>& files) override
    {
        files["graphics/imagemaps.xml"] =
            "<imagemaps><imagemap name=\"tippic\" filename=\"tippic\" width=\"100\" height=\"120\">"
            "<cellgrid width=\"100\" height=\"120\"/></imagemap></imagemaps>";
    }
};

// Copies the text out of a str so that EXPECT_EQ compares contents against std::string or C-string
// literals and can print both sides on failure.
std::string S(const str& s)
{
    return std::string(s.c_str());
}

}  // namespace

TEST_F(DialogsTest, UnitTable)
{
    UnitConverter* u = UnitConverter::instance();
    struct Case
    {
        double m;
        const char* text;
    };
    // The largest unit of which the length is at least 0.9995 wins, centimetres included.
    const Case cases[] = {
        {1.0, "1 m"},       {0.9995, "1 m"}, {0.9994, "99.9 cm"}, {1500, "1.5 km"},
        {999.4, "999 m"},   {999.6, "1 km"}, {1.5e11, "1 AU"},    {0, "0"},
        {5e-13, "0"},       {-3, "0"},       {std::nan(""), "0"}, {0.01, "1 cm"},
        {0.0099, "9.9 mm"},
    };
    // Each expectation is tagged with its input, so a failure names the length that went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(S(u->metersToDisplay(c.m)), c.text) << c.m;
    // The static form takes a value, a unit size and a suffix. With a unit of 1.0 the value is
    // printed unchanged, followed directly by the suffix.
    EXPECT_EQ(S(UnitConverter::metersUnitDisplay(2.5, 1.0, " x")), "2.5 x");
}

TEST_F(DialogsTest, StatusPanelFollowsTheGoo)
{
    LevelStatus status;
    // Areas are in level units and lengths are their square roots. The goal of 10000 has a side of
    // 100 units, and 100 × 0.01 gives 1 metre, hence "1 m".
    status.setUnitMultiplier(0.01);
    status.setVictoryBySize(true, 10000);
    EXPECT_EQ(S(status.getGoalText()), "1 m");
    EXPECT_TRUE(status.getGoalLabel()->isVisible());
    EXPECT_TRUE(status.getProgressBar()->isVisible());

    // An area of 2500 has a side of 50 units, so the length is 0.5 m and reads "50 cm". The bar's
    // target is 50 / 100 = 0.5 by length, where by area it would be 0.25.
    status.setGooActualSize(2500, 2500);
    EXPECT_DOUBLE_EQ(status.getProgressBar()->getTargetRatio(), 0.5);  // by length
    EXPECT_EQ(S(status.getGooText()), "50 cm");
    EXPECT_FALSE(status.isAreaBiggerThanNeeded());

    // The text reads the goal before the area reaches it.
    status.setGooActualSize(9995, 2500);
    // Only the first argument changed, so the text and the bar follow it. Its side is about 99.975
    // units, or 0.99975 m, which rounds to "1 m". The bar is full and the flag is already set
    // while the area is still 5 below 10000.
    EXPECT_EQ(S(status.getGooText()), "1 m");
    EXPECT_TRUE(status.isAreaBiggerThanNeeded());
    EXPECT_DOUBLE_EQ(status.getProgressBar()->getTargetRatio(), 1.0);

    // An area of 20000 would be about 1.41 m, but the shown text is held at the goal's text.
    status.setGooActualSize(20000, 2500);
    EXPECT_EQ(status.getGooText(), status.getGoalText());

    // Clearing hides the bar. With victory by size then off, setting a size leaves the bar's
    // target where clear put it.
    status.clear();
    EXPECT_FALSE(status.getProgressBar()->isVisible());
    status.setUnitMultiplier(1.0);
    status.setVictoryBySize(false, 0);
    // With a multiplier of 1, an area of 4 has a side of 2, hence "2 m".
    status.setGooActualSize(4, 4);
    EXPECT_EQ(S(status.getGooText()), "2 m");
    EXPECT_DOUBLE_EQ(status.getProgressBar()->getTargetRatio(), 0.0);  // left alone
}

TEST_F(DialogsTest, SpecialsAreClampedToTheGoal)
{
    LevelStatus status;
    status.setVictorySpecialEntities(true, 5);
    EXPECT_EQ(S(status.getSpecialsGoalLabel()->getText()), "5");
    struct Case
    {
        int in, shown;
    };
    // 7 is cut to the goal of 5 and −1 is raised to 0. The count and its label always agree.
    for (Case c : {Case{7, 5}, Case{-1, 0}, Case{3, 3}})
    {
        status.setNumSpecialEaten(c.in);
        EXPECT_EQ(status.getNumSpecialEaten(), c.shown);
        EXPECT_EQ(S(status.getSpecialsEatenLabel()->getText()), std::to_string(c.shown));
    }
    // Draws once with the last state, so the labels are also exercised by the draw path.
    status.draw();
}

TEST_F(DialogsTest, TimerShowsTheSecondsRoundedUp)
{
    TimerDisplay timer;
    EXPECT_EQ(S(timer.getNameLabel()->getText()), "Level 1");
    // 61.2 seconds is rounded up to 62 whole seconds, shown as minutes and seconds: "1:02".
    timer.setTimeLeft(61.2);
    EXPECT_EQ(S(timer.getTimeLabel()->getText()), "1:02");
    timer.setTimerVisible(false);
    EXPECT_FALSE(timer.getTimeLabel()->isVisible());
    timer.setLevelName("Soil 1");
    EXPECT_EQ(S(timer.getNameLabel()->getText()), "Soil 1");
}

TEST_F(DialogsTest, EatenDisplayTintAndScale)
{
    double r, g, b;
    // A full channel stays at 1.0 while a zero channel becomes 0.7, so a pure red input comes out
    // as a pale red.
    EatenDisplay::tintFor(1, 0, 0, r, g, b);
    EXPECT_NEAR(r, 1.0, 1e-9);
    EXPECT_NEAR(g, 0.7, 1e-9);
    EXPECT_NEAR(b, 0.7, 1e-9);
    EatenDisplay::tintFor(0, 0, 0, r, g, b);
    EXPECT_NEAR(r, 0.7, 1e-9);
    // Both expected scales equal 85 divided by the first argument: 85 / 170 = 0.5 and 85 / 40 =
    // 2.125.
    EXPECT_DOUBLE_EQ(EatenDisplay::pictureScale(170, 85), 0.5);
    EXPECT_DOUBLE_EQ(EatenDisplay::pictureScale(40, 20), 2.125);
}

TEST_F(DialogsTest, EatenDisplaySlidesInAndOut)
{
    GameWindow game;
    // One spot emitter of food of area 10 gives the display a real entity to show.
    WriteLevel(
        "d.xml",
        "<level width=\"1000\" height=\"1000\"><goo area=\"400\"/>"
        "<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" posx=\"300\"/></level>");
    game.loadLevel("d.xml", LevelMode::kCasual);
    // The emitted entity is the newest in the engine, so back() picks it.
    game.getEmitters().front()->emit();
    Entity* food = game.getEntityEngine()->getEntities().back();
    EatenDisplay* d = game.getEatenDisplay();
    // A meal with the panel hidden starts a slide-in transition at once.
    d->setEatenEntity(food);
    ASSERT_NE(d->getTransition(), nullptr);
    EXPECT_TRUE(d->getTransition()->isIn());
    // Frames until the slide-in ends, then the panel stays for 4 s.
    for (int i = 0; i < 20; ++i)
    {
        // Twenty frames of 20 ms each make 0.4 s, enough for the slide-in to finish and clear the
        // transition.
        Tick();
        d->update();
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->getTransition(), nullptr);
    // These 150 frames make 3 s, still inside the 4 s hold, so the panel has not begun to leave.
    for (int i = 0; i < 150; ++i)  // 3 s more: a meal keeps it
    {
        Tick();
        d->update();
    }
    // A meal while the panel is fully shown starts no transition. It only restarts the hold timer
    // at zero.
    d->setEatenEntity(food);
    EXPECT_EQ(d->getTransition(), nullptr);
    EXPECT_DOUBLE_EQ(d->getTimeShown(), 0);
    // Counts frames until the slide-out begins, capped at 400 frames (8 s) so a broken timer
    // cannot loop forever.
    int frames = 0;
    while (!d->getTransition() && frames < 400)
    {
        Tick();
        d->update();
        ++frames;
    }
    ASSERT_NE(d->getTransition(), nullptr);
    EXPECT_TRUE(d->getTransition()->isOut());
    // Frames times 0.02 s should be the 4 s hold, give or take about one and a half frames.
    EXPECT_NEAR(frames * 0.02, 4.0, 0.03);
    // A meal during the slide-out brings it back once it is out.
    d->setEatenEntity(food);
    // The meal is queued behind the running slide-out as a follow-on transition that targets the
    // panel itself.
    EXPECT_NE(d->getTransition()->getNextTransition(), nullptr);
    EXPECT_EQ(d->getTransition()->getNextWindow(), d);
    d->draw();
}

TEST_F(DialogsTest, LoadingALevelEndsTheEatenDisplaysSlideAndKeepsItHidden)
{
    WriteLevel(
        "d.xml",
        "<level width=\"1000\" height=\"1000\"><goo area=\"400\"/>"
        "<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" posx=\"300\"/></level>");
    // Each slide the panel can be in when the next level loads: sliding in, and sliding out
    // with the next meal's slide-in queued behind it.
    for (const bool slidingOut : {false, true})
    {
        // A new play screen for each case, so the panel state of one case cannot carry into the
        // next.
        GameWindow game;
        EatenDisplay* d = game.getEatenDisplay();
        game.loadLevel("d.xml", LevelMode::kCasual);
        game.getEmitters().front()->emit();
        Entity* food = game.getEntityEngine()->getEntities().back();
        d->setEatenEntity(food);
        ASSERT_NE(d->getTransition(), nullptr);
        if (slidingOut)
        {
            // Runs through the slide-in and the 4 s hold until a slide-out transition exists,
            // capped at 400 frames.
            for (int i = 0; i < 400 && (!d->getTransition() || !d->getTransition()->isOut()); ++i)
            {
                Tick();
                d->update();
            }
            ASSERT_NE(d->getTransition(), nullptr);
            ASSERT_TRUE(d->getTransition()->isOut());
            // Queues the next meal's slide-in behind the slide-out, as in the test above.
            d->setEatenEntity(food);
            ASSERT_NE(d->getTransition()->getNextTransition(), nullptr);
        }

        // The new level starts with the panel hidden and nothing left to slide it back in
        // with the last level's meal.
        game.loadLevel("d.xml", LevelMode::kCasual);
        // After the reload there is no current transition and no queued one that could show the
        // old level's meal.
        EXPECT_EQ(d->getTransition(), nullptr) << slidingOut;
        EXPECT_FALSE(d->isVisible()) << slidingOut;
    }
}

TEST_F(DialogsTest, TipDialogSizesAroundItsContent)
{
    TipWindow tip(nullptr);
    tip.setTipTitle("A title");
    tip.setTipText("Some text");
    // The name matches no image map, so the picture is hidden and the size is worked out from the
    // text alone.
    tip.setTipImage("nosuchpicture");  // unknown: sized as no picture
    tip.messageActivate();
    EXPECT_FALSE(tip.getPicture()->isVisible());
    // The width is the text box's plus 40 pixels. The height is the text's content height plus 90.
    EXPECT_EQ(tip.getPixWidth(), tip.getTextBox()->getPixWidth() + 40);
    EXPECT_EQ(tip.getPixHeight(), tip.getTextBox()->getContentHeight() + 90);
    EXPECT_EQ(S(tip.getTitle()), "A title");
    EXPECT_EQ(S(tip.getTextBox()->getText()), "Some text");
}

TEST_F(DialogsTest, TipDialogWithAPicture)
{
    TipWindow tip(nullptr);
    tip.setTipText("Some text");
    tip.setTipImage("tippic");
    tip.messageActivate();
    ASSERT_NE(tip.getPicture()->getImageMap(), nullptr);
    EXPECT_TRUE(tip.getPicture()->isVisible());
    EXPECT_EQ(tip.getPicture()->getPixWidth(), 100);
    // With the 100-pixel-wide picture the expected width is a fixed 360, whatever the text.
    EXPECT_EQ(tip.getPixWidth(), 100 + 200 + 60);
    const int content = tip.getTextBox()->getContentHeight();
    // The height is the larger of the text's height plus 90 and the picture's 120 plus 50.
    EXPECT_EQ(tip.getPixHeight(), std::max(content + 90, 120 + 50));
}

TEST_F(DialogsTest, PauseDialogTakesTheMouseWhileShown)
{
    GamePaused p;
    p.setVisible(false);
    // A point far outside any window is used, so the result depends only on the visibility rule,
    // not on the dialog's bounds.
    EXPECT_FALSE(p.contains(5000, 5000));
    p.setVisible(true);
    EXPECT_TRUE(p.contains(5000, 5000));
    // The floating-point overload answers the same as the integer one.
    EXPECT_TRUE(p.contains(5000.0, 5000.0));
    p.setVisible(false);
    p.setAlwaysActive(true);
    // Always active claims the mouse even while hidden.
    EXPECT_TRUE(p.contains(5000, 5000));
    p.setLevelMode(LevelMode::kEndurance);
    EXPECT_EQ(p.getLevelMode(), LevelMode::kEndurance);
}

TEST_F(DialogsTest, VictoryGridSizes)
{
    struct Case
    {
        int n, k, s;
    };
    // The table fits k = ceil(sqrt(n)) capped at 200 and s = 200 / k in integer division. For
    // example, n = 5 gives k = 3 and s = 66, and n = 100000 would give 317 but is held at 200, so
    // s = 1.
    const Case cases[] = {{1, 1, 200}, {2, 2, 100}, {4, 2, 100}, {5, 3, 66},
                          {9, 3, 66},  {10, 4, 50}, {16, 4, 50}, {100000, 200, 1}};
    for (const Case& c : cases)
    {
        int k, s, cols;
        VictoryWindow::gridFor(c.n, k, s, cols);
        EXPECT_EQ(k, c.k) << c.n;
        EXPECT_EQ(s, c.s) << c.n;
        // Only positivity of the column count is checked, not its value.
        EXPECT_GT(cols, 0) << c.n;
    }
    // The rate grows with the count: 10 items count at 30 a second, a thousand at 500 and a
    // million at 10000.
    EXPECT_DOUBLE_EQ(VictoryWindow::countRate(10), 30);
    EXPECT_DOUBLE_EQ(VictoryWindow::countRate(1000), 500);
    EXPECT_DOUBLE_EQ(VictoryWindow::countRate(1000000), 10000);
}

TEST_F(DialogsTest, VictoryMedals)
{
    // The manager the dialog looks the play screen up in (there is none here).
    new WGUI::Manager(640, 480, -1, true, "test");
    // The first time is the level's limit: 60 s taken leaves 0:40 of 100. The other three are the
    // medal thresholds, so 60 earns cell 0, 61 to 66 earn cell 1, 67 to 78 earn cell 2, and 79
    // earns none.
    MedalTimes::instance()->setLevelTimes("m.xml", 100, 60, 66, 78);
    VictoryWindow v;
    struct Case
    {
        int seconds;
        LevelMode mode;
        const char* caption;
        const char* value;
        int cell;  // -1: no medal
    };
    const Case cases[] = {
        {60, LevelMode::kTimed, "Time left", "0:40", 0},
        {61, LevelMode::kTimed, "Time left", "0:39", 1},
        {78, LevelMode::kTimed, "Time left", "0:22", 2},
        {79, LevelMode::kTimed, "Time left", "0:21", -1},
        {130, LevelMode::kTimed, "Time left", "0:00", -1},
        {60, LevelMode::kCasual, "Time taken", "1:00", -1},
        {75, LevelMode::kEndurance, "Time taken", "1:15", -1},
    };
    for (const Case& c : cases)
    {
        // The same dialog is reused for every case, so each call must also clear a medal left by
        // the case before.
        v.setLevelTime(c.seconds, "m.xml", c.mode);
        EXPECT_EQ(S(v.getTimeCaption()->getText()), c.caption) << c.seconds;
        EXPECT_EQ(S(v.getTimeValue()->getText()), c.value) << c.seconds;
        if (c.cell < 0)
        {
            EXPECT_EQ(v.getMedal()->getImageMap(), nullptr) << c.seconds;
        }
        else
            EXPECT_EQ(v.getMedal()->getCell(), c.cell) << c.seconds;
    }
    // A timed level missing from the table shows no medal and no negative time.
    v.setLevelTime(30, "unlisted.xml", LevelMode::kTimed);
    EXPECT_EQ(v.getMedal()->getImageMap(), nullptr);
    EXPECT_EQ(S(v.getTimeValue()->getText()), "0:00");
}

TEST_F(DialogsTest, VictoryTallyCountsKindByKind)
{
    // The manager whose background the dialog asks for while it counts.
    new WGUI::Manager(640, 480, -1, true, "test");
    GameWindow game;
    WriteLevel(
        "v.xml",
        "<level width=\"1000\" height=\"1000\"><goo area=\"400\"/>"
        "<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" posx=\"300\"/>"
        "<emitter type=\"spot\" entitydef=\"spit\" minarea=\"10\" maxarea=\"10\" posx=\"300\"/></level>");
    game.loadLevel("v.xml", LevelMode::kCasual);
    // Each emit adds one entity, so back() after each call picks that emitter's new entity.
    auto it = game.getEmitters().begin();
    (*it)->emit();
    Entity* food = game.getEntityEngine()->getEntities().back();
    (*++it)->emit();
    Entity* spit = game.getEntityEngine()->getEntities().back();
    // Ten food and one spit make two kinds with a total of 11.
    EatenEntities tally;
    for (int i = 0; i < 10; ++i)
        tally.addEntity(food);
    tally.addEntity(spit);

    VictoryWindow v;
    v.setEatenEntities(&tally);
    // Activation resets the shown total to 0 before any counting.
    v.messageActivate();
    EXPECT_EQ(S(v.getTotalLabel()->getText()), "0");
    // Counting begins only once the dialog's own slide-in reports it has finished.
    v.transitionFinished(true);
    EXPECT_TRUE(v.isCounting());
    int frames = 0;
    // Capped at 200 frames (4 s) so a stalled count fails the test instead of hanging.
    while (!v.isDone() && frames < 200)
    {
        Tick();
        v.update();
        v.draw();
        ++frames;
    }
    EXPECT_TRUE(v.isDone());
    EXPECT_EQ(v.getShownTotal(), 11);
    EXPECT_EQ(S(v.getTotalLabel()->getText()), "11");
    // Ten at 30 a second after a 0.2 s fade, then one more after another 0.2 s.
    EXPECT_GT(frames, 20);
    // Between 20 and 45 frames is 0.4 to 0.9 s, around the expected sum of two 0.2 s fades and
    // about a third of a second of counting.
    EXPECT_LT(frames, 45);

    // An empty tally is done as soon as the dialog is in.
    EatenEntities none;
    // Reactivating with an empty tally and finishing the slide-in leaves nothing to count.
    v.setEatenEntities(&none);
    v.messageActivate();
    v.transitionFinished(true);
    EXPECT_TRUE(v.isDone());
    EXPECT_FALSE(v.isCounting());
}

namespace
{

// A kind that is not the gameplay's definition: it says itself how it looks.
class TintedKind : public EntityKind
{
public:
    // A kind with no picture of its own. The test puts an image map on its tally entry instead, so
    // only the colour comes from the kind.
    str getKindName() const override { return "tinted"; }
    KindLook look() const override
    {
        KindLook l;
        // The comma operator sets all three channels in one statement.
        l.r = 0.2f, l.g = 0.4f, l.b = 0.6f;
        return l;
    }
    bool isEdibleByGoo() const override { return true; }
    WGUI::ImageMap* getKindImageMap() const override { return nullptr; }
    int getKindCell() const override { return 0; }
    WGUI::AnimationDef* getKindAnimationDef() const override { return nullptr; }
};

}  // namespace

TEST_F(DialogsTest, VictoryTallyShowsEachKindInTheTintItSays)
{
    new WGUI::Manager(640, 480, -1, true, "test");
    // A white picture, so each drawn vertex colour is exactly the tint applied to it.
    const std::vector<uint8_t> png =
        qftest::EncodePngRgba(100, 120, std::vector<uint32_t>(100 * 120, 0xFFFFFFFFu));
    WriteAsset("graphics/tippic.png", std::string(png.begin(), png.end()));
    // The newly written file is found only after a rescan.
    TFile::ScanForResources();
    WGUI::ImageMap* map = WGUI::ImageMaps::get("tippic");
    ASSERT_NE(map, nullptr);
    // Marks the map as needed and loads it, so it has a texture whose draws can be told apart from
    // others.
    map->setNeeded(100);
    map->loadNeeded();
    ASSERT_TRUE(map->isImageLoaded());

    TintedKind kind;
    EatenEntities tally;
    // Adds one count of the kind with no entity, which leaves the entry's picture unset.
    tally.addEntity(&kind, nullptr);
    EntityNum* entry = tally.getEntityNumByIndex(0);
    // The entry is given the test's map and cell, since the kind returns none.
    entry->imageMap = map;
    entry->cell = 0;
    VictoryWindow v;
    v.setEatenEntities(&tally);
    v.messageActivate();
    v.transitionFinished(true);
    for (int frames = 0; !v.isDone() && frames < 200; ++frames)
    {
        Tick();
        v.update();
    }
    ASSERT_TRUE(v.isDone());

    // Clears the recording so only this dialog's draw is examined.
    handler->calls.clear();
    TRenderer::GetInstance()->BeginDraw(false);
    TRenderer::GetInstance()->Begin2d();
    v.draw();
    TRenderer::GetInstance()->End2d();
    TRenderer::GetInstance()->EndDraw(false);
    std::vector<std::array<int, 3>> tints;
    // Keeps only textured vertex draws that use the picture's texture. The first vertex's colour
    // stands for the whole quad.
    for (const TDrawCall& c : handler->calls)
        if (c.kind == TDrawCall::kVertices && c.texture && c.texture == map->getTexture(0).get() &&
            !c.verts.empty())
            tints.push_back({c.verts[0].color.Red(), c.verts[0].color.Green(), c.verts[0].color.Blue()});
    ASSERT_EQ(tints.size(), 2u);  // the shadow, then the picture
    EXPECT_EQ(tints[0], (std::array<int, 3>{0, 0, 0}));
    // The kind's 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153. The tolerance of 1 allows for
    // rounding.
    const int want[3] = {51, 102, 153};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tints[1][static_cast<size_t>(i)], want[i], 1) << i;
}

TEST_F(DialogsTest, VictoryContinueGoesToTheMenusAndSavesNothing)
{
    WGUI::Manager* manager = new WGUI::Manager(640, 480, -1, true, "test");
    GameWindow* game = new GameWindow();
    VictoryWindow* v = new VictoryWindow();
    navtest::RecordingScreen* select = new navtest::RecordingScreen(Screen::kLevelSelect);
    navtest::RecordingScreen* endurance = new navtest::RecordingScreen(Screen::kEndurance);
    // The windows are registered with the manager so that navigation can find each screen by name.
    for (WGUI::Window* w : {static_cast<WGUI::Window*>(game), static_cast<WGUI::Window*>(v),
                            static_cast<WGUI::Window*>(select), static_cast<WGUI::Window*>(endurance)})
        manager->addWindow(w);

    // Timed and casual levels go back to the level selection, told the level won.
    v->setLevelTime(10, "soil.xml", LevelMode::kTimed);
    v->buttonReleased(v->getContinueButton());
    ASSERT_EQ(select->arrivals.size(), 1u);
    EXPECT_EQ(select->arrivals[0].from, Screen::kVictory);
    EXPECT_EQ(select->arrivals[0].mode, LevelMode::kTimed);
    EXPECT_EQ(S(select->arrivals[0].levelFile), "soil.xml");
    // The target had no transition yet when told of the arrival. The opacity fade is set on it
    // afterwards.
    EXPECT_EQ(select->hadTransitionOnArrival, std::vector<bool>{false});
    EXPECT_EQ(select->getTransition()->getType(), WGUI::Transition::kOpacityIn);
    EXPECT_TRUE(endurance->arrivals.empty());
    EXPECT_TRUE(select->isAlwaysActive());
    EXPECT_FALSE(v->isAlwaysActive());
    EXPECT_NE(v->getTransition(), nullptr);
    // The play screen saved the win when it happened.
    EXPECT_FALSE(std::filesystem::exists(root + "/user/levelprogress.xml"));
    EXPECT_FALSE(std::filesystem::exists(root + "/user/eatenentities.xml"));

    // An endurance win goes to the endurance screen instead, and the level selection gets no
    // second arrival.
    v->setLevelTime(10, "e1.xml", LevelMode::kEndurance);
    v->buttonReleased(v->getContinueButton());
    ASSERT_EQ(endurance->arrivals.size(), 1u);
    EXPECT_EQ(endurance->arrivals[0].mode, LevelMode::kEndurance);
    EXPECT_EQ(select->arrivals.size(), 1u);
    EXPECT_TRUE(endurance->isAlwaysActive());

    delete endurance;
    delete select;
    delete v;
    delete game;
}

// A won level's result is saved when it ends, totals first, then progress, and nowhere else: not
// after a loss, not when the victory dialog is left. With the disk full each lost save is
// reported.
TEST_F(DialogsTest, ResultSavesKeepTheirOrderAndReportALostSave)
{
    WGUI::Manager* manager = new WGUI::Manager(640, 480, -1, true, "test");
    GameWindow* game = new GameWindow();
    VictoryWindow* v = new VictoryWindow();
    FailureWindow* failure = new FailureWindow();
    navtest::RecordingScreen* select = new navtest::RecordingScreen(Screen::kLevelSelect);
    for (WGUI::Window* w : {static_cast<WGUI::Window*>(game), static_cast<WGUI::Window*>(v),
                            static_cast<WGUI::Window*>(failure), static_cast<WGUI::Window*>(select)})
        manager->addWindow(w);
    WriteLevel("r.xml", "<level width=\"1000\" height=\"1000\"><goo area=\"400\"/></level>");

    using Names = std::vector<std::string>;
    // Each case has a name, the step that ends or leaves the level, and the files whose saves are
    // expected, in order.
    const struct
    {
        const char* what;
        std::function<void()> act;
        Names files;
    } cases[] = {
        {"level won",
         [game] { game->setVictoryWindowTransition(); },
         {"eatenentities.xml", "levelprogress.xml"}},
        {"level lost", [game] { game->setFailureWindowTransition(); }, {}},
        {"victory left",
         [v]
         {
             v->setLevelTime(10, "r.xml", LevelMode::kTimed);
             v->buttonReleased(v->getContinueButton());
         },
         {}},
    };
    // The text the failing saves report for a full disk, which the lost-save messages must
    // contain.
    const std::string cause = strerror(ENOSPC);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly loaded level, so one case's end state cannot stand in
        // for another's.
        ASSERT_TRUE(game->loadLevel("r.xml", LevelMode::kTimed));
        // Lives for one case only. While it exists, saves fail as on a full disk and are recorded
        // with their reports.
        servicestest::FailingSaves failing;
        c.act();
        EXPECT_EQ(failing.files(), c.files);
        const Names reports = failing.reports();
        // One report for each failed save, so a loss or leaving the dialog produces none.
        ASSERT_EQ(reports.size(), c.files.size());
        if (!reports.empty())
        {
            EXPECT_NE(reports[0].find("The eaten totals could not be saved: " + cause), std::string::npos)
                << reports[0];
        }
        if (reports.size() > 1)
        {
            EXPECT_NE(reports[1].find("The level progress could not be saved: " + cause), std::string::npos)
                << reports[1];
        }
    }

    delete select;
    delete failure;
    delete v;
    delete game;
}

TEST_F(DialogsTest, FailureMessagesAndButtons)
{
    WGUI::Manager* manager = new WGUI::Manager(640, 480, -1, true, "test");
    GameWindow* game = new GameWindow();
    FailureWindow* f = new FailureWindow();
    navtest::RecordingScreen* menu = new navtest::RecordingScreen(Screen::kMainMenu);
    for (WGUI::Window* w :
         {static_cast<WGUI::Window*>(game), static_cast<WGUI::Window*>(f), static_cast<WGUI::Window*>(menu)})
        manager->addWindow(w);

    f->setMessageType(FailureWindow::kTimeout);
    EXPECT_EQ(S(f->getMessageBox()->getText()), "Out of time");
    for (int bad : {-1, 3, 99})
    {
        // Types outside the known ones fall back to the timeout message instead of leaving the old
        // text.
        f->setMessageType(bad);
        EXPECT_EQ(S(f->getMessageBox()->getText()), "Out of time");
    }
    f->setMessageType(FailureWindow::kNothingSmaller);
    EXPECT_EQ(S(f->getMessageBox()->getText()), "Nothing smaller");

    WriteLevel("f.xml", "<level width=\"500\" height=\"500\" timelimitta=\"30\"><goo/></level>");
    game->loadLevel("f.xml", LevelMode::kTimed);
    // A time is set so the retry can be seen to reset it.
    game->setLevelTime(12);
    // Retry reloads the same file in the same mode with the clock at zero and the game unpaused.
    // The play screen is made active and fades in from a colour.
    f->buttonReleased(f->getRetryButton());
    EXPECT_EQ(S(game->getLevelFilename()), "f.xml");
    EXPECT_EQ(game->getMode(), LevelMode::kTimed);
    EXPECT_DOUBLE_EQ(game->getLevelTime(), 0);
    EXPECT_FALSE(game->isPaused());
    EXPECT_TRUE(game->isAlwaysActive());
    ASSERT_NE(game->getTransition(), nullptr);
    EXPECT_EQ(game->getTransition()->getType(), WGUI::Transition::kFadeFromColour);

    // The main menu is made active and told the player came from the failure dialog. The dialog
    // itself stops being always active.
    f->buttonReleased(f->getMainMenuButton());
    EXPECT_TRUE(menu->isAlwaysActive());
    ASSERT_EQ(menu->arrivals.size(), 1u);
    EXPECT_EQ(menu->arrivals[0].from, Screen::kFailure);
    EXPECT_FALSE(f->isAlwaysActive());

    delete menu;
    delete f;
    delete game;
}

// Each way out of the pause dialog reaches the front end's screen through the navigation seam,
// which tells that screen where the player came from.
TEST_F(DialogsTest, PauseDialogLeavesToTheScreenOfEachButton)
{
    WGUI::Manager* manager = new WGUI::Manager(640, 480, -1, true, "test");
    GameWindow* game = new GameWindow();
    GamePaused* paused = new GamePaused();
    manager->addWindow(game);
    manager->addWindow(paused);
    std::vector<navtest::RecordingScreen*> targets;
    // One recording screen for each destination, so a wrong route shows up as an arrival at the
    // wrong one.
    for (Screen s : {Screen::kMainMenu, Screen::kLevelSelect, Screen::kEndurance, Screen::kOptions})
    {
        targets.push_back(new navtest::RecordingScreen(s));
        manager->addWindow(targets.back());
    }
    struct Case
    {
        WGUI::Button* button;
        LevelMode mode;
        Screen to;
        bool leavesGame;  // the play screen fades out
    };
    // The level-select button depends on the mode, with endurance going to the endurance screen.
    // Options is the only button that leaves the play screen without a fade.
    const Case cases[] = {
        {paused->getMainMenuButton(), LevelMode::kTimed, Screen::kMainMenu, true},
        {paused->getLevelSelectButton(), LevelMode::kCasual, Screen::kLevelSelect, true},
        {paused->getLevelSelectButton(), LevelMode::kTimed, Screen::kLevelSelect, true},
        {paused->getLevelSelectButton(), LevelMode::kEndurance, Screen::kEndurance, true},
        {paused->getOptionsButton(), LevelMode::kEndurance, Screen::kOptions, false},
    };
    for (const Case& c : cases)
    {
        // Each target is reset so each case sees only the arrivals and activation it caused.
        for (navtest::RecordingScreen* t : targets)
        {
            t->arrivals.clear();
            t->setTransition(nullptr);
            t->setAlwaysActive(false);
        }
        // Clears the play screen's transition so the check at the end sees only one started by
        // this button.
        game->setTransition(nullptr);
        paused->setLevelMode(c.mode);
        // Set here so the check that leaving clears it has something to clear.
        paused->setAlwaysActive(true);
        paused->buttonReleased(c.button);
        for (navtest::RecordingScreen* t : targets)
        {
            // A target is identified by its window name, which matches the screen name of its
            // Screen value.
            const bool isTarget = t->getName() == str(screenName(c.to));
            ASSERT_EQ(t->arrivals.size(), isTarget ? 1u : 0u) << t->getName().c_str();
            EXPECT_EQ(t->isAlwaysActive(), isTarget) << t->getName().c_str();
            if (!isTarget)
                continue;
            EXPECT_EQ(t->arrivals[0].from, Screen::kGamePaused);
            EXPECT_EQ(t->arrivals[0].mode, c.mode);
            ASSERT_NE(t->getTransition(), nullptr);
            EXPECT_EQ(t->getTransition()->getType(), WGUI::Transition::kOpacityIn);
        }
        EXPECT_FALSE(paused->isAlwaysActive());
        EXPECT_EQ(game->getTransition() != nullptr, c.leavesGame) << screenName(c.to);
    }
    for (navtest::RecordingScreen* t : targets)
        delete t;
    delete paused;
    delete game;
}
