// The main menu's routes, the endurance menu's opening rules, the logo screens' timing and the
// player name rows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "endurancemenu.h"
#include "frontendutil.h"
#include "levelselect.h"
#include "logoscreens.h"
#include "mainmenu.h"
#include "playernamebutton.h"
#include "profilewindows.h"
#include "recordinghandler.h"
#include "render/renderer.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/music.h"
#include "services/navigation.h"
#include "services/profiles.h"
#include "screenfixture.h"
#include "wgui_button.h"
#include "wgui_fancywindow.h"
#include "wgui_font.h"
#include "wgui_input.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

using namespace Game;

namespace
{

// This holds a transition's expected first and second type and its total length in seconds. A
// negative second type skips that check.
struct TransitionSeen
{
    int type;
    int type2;
    double seconds;
};

// A failed ASSERT here returns only from this helper, not from the calling test. The checks after
// the call still run, with a message naming the window.
void expectTransition(WGUI::Window* w, TransitionSeen want, const char* what)
{
    ASSERT_NE(w, nullptr) << what;
    WGUI::Transition* t = w->getTransition();
    ASSERT_NE(t, nullptr) << what;
    EXPECT_EQ(t->getType(), want.type) << what;
    if (want.type2 >= 0)
    {
        EXPECT_EQ(t->getType2(), want.type2) << what;
    }
    EXPECT_DOUBLE_EQ(t->getTotalTime(), want.seconds) << what;
}

// Every test starts with the main menu visible and active. The four screens the buttons can route
// to without their own class are stubbed and hidden.
class MainMenuTest : public fbtest::ScreenTest
{
protected:
    void SetUp() override
    {
        fbtest::ScreenTest::SetUp();
        // The main menu, level selection and name entry share the fixture's access object.
        menu = add(new MainMenu(access));
        select = add(new LevelSelect(access));
        endurance = add(new EnduranceMenu());
        names = add(new EnterNameWindow(access));
        for (const char* n : {"entitygallery", "optionswindow", "confirmexitwindow", "changeplayerwindow"})
            stub(n)->setVisible(false);
        menu->setVisible(true);
        menu->setAlwaysActive(true);
    }
    MainMenu* menu = nullptr;
    LevelSelect* select = nullptr;
    EnduranceMenu* endurance = nullptr;
    EnterNameWindow* names = nullptr;
};

TEST_F(MainMenuTest, WithoutAProfileTheFirstFiveButtonsAskForANameWithTheirCode)
{
    ASSERT_FALSE(Profiles::instance()->hasActiveProfile());
    for (int code = 0; code < 5; ++code)
    {
        // The name entry is reset before each press, so leftovers from the previous pass cannot
        // satisfy the checks.
        names->setPlayerName("left over");
        names->setTransition(nullptr);
        // The previous press made the menu inactive, so it is made active again before the next
        // press.
        menu->setAlwaysActive(true);
        menu->buttonReleased(menu->getButton(code));
        expectTransition(names, {8, 9, 0.3}, "name entry");
        EXPECT_EQ(names->getFromButton(), code);
        EXPECT_TRUE(names->isAlwaysActive());
        // The menu stays where it is, beneath the name entry.
        EXPECT_FALSE(menu->isAlwaysActive());
        EXPECT_EQ(menu->getTransition(), nullptr);
        EXPECT_TRUE(menu->isVisible());
    }
}

// A transition is already running on the name entry. Pressing Play then starts no transition on
// the menu or on the level selection.
TEST_F(MainMenuTest, APressWhileTheNameEntryMovesIsIgnored)
{
    names->setTransition(new WGUI::Transition());
    activeProfile("Ann");
    menu->buttonReleased(menu->getButton(MainMenu::kPlay));
    EXPECT_EQ(menu->getTransition(), nullptr);
    EXPECT_EQ(select->getTransition(), nullptr);
}

struct RouteCase
{
    int button;
    const char* target;
    // The mode is empty when the target is not the level selection. Otherwise it holds the mode
    // the button must set.
    std::optional<LevelMode> mode;  // the level selection's mode, when it is the target
};

class MainMenuRoutes : public MainMenuTest, public ::testing::WithParamInterface<RouteCase>
{
};

// With a profile, each button fades the menu out (type 10, 0.5 s) and fades its target in (type 6,
// 0.5 s). Only the target ends up active.
TEST_P(MainMenuRoutes, WithAProfileEachButtonFadesToItsScreen)
{
    const RouteCase& c = GetParam();
    activeProfile("Ann");
    menu->buttonReleased(menu->getButton(c.button));
    WGUI::Window* target = WGUI::Manager::instance()->getChild(c.target);
    expectTransition(menu, {10, -1, 0.5}, "menu out");
    expectTransition(target, {6, -1, 0.5}, c.target);
    EXPECT_TRUE(target->isAlwaysActive());
    EXPECT_FALSE(menu->isAlwaysActive());
    if (c.mode)
    {
        // Play opens the level selection in timed mode and Casual opens it in casual mode, as the
        // cases below list.
        EXPECT_EQ(select->getMode(), *c.mode);
        // Recomputed for the new profile: only the first level open, and highlighted.
        EXPECT_EQ(select->getFirstOpenLevel(), 0);
        EXPECT_EQ(select->getHighlightedLevel(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, MainMenuRoutes,
                         ::testing::Values(RouteCase{MainMenu::kPlay, "levelselect", LevelMode::kTimed},
                                           RouteCase{MainMenu::kCasual, "levelselect", LevelMode::kCasual},
                                           RouteCase{MainMenu::kEndurance, "endurancemenu", std::nullopt},
                                           RouteCase{MainMenu::kGallery, "entitygallery", std::nullopt},
                                           RouteCase{MainMenu::kOptions, "optionswindow", std::nullopt},
                                           RouteCase{MainMenu::kChangePlayer, "changeplayerwindow",
                                                     std::nullopt}));

TEST_F(MainMenuTest, ExitOpensTheConfirmationOverTheMenu)
{
    // Exit is checked both without and with a profile. In both, it opens the confirmation with a
    // type 8/9 transition of 0.3 s and leaves the menu without a transition.
    for (bool profile : {false, true})
    {
        if (profile)
            activeProfile("Ann");
        WGUI::Window* confirm = WGUI::Manager::instance()->getChild("confirmexitwindow");
        // The confirmation's transition is cleared each pass, so the second pass must create its
        // own.
        confirm->setTransition(nullptr);
        menu->setAlwaysActive(true);
        menu->buttonReleased(menu->getButton(MainMenu::kExit));
        expectTransition(confirm, {8, 9, 0.3}, "confirmation");
        EXPECT_TRUE(confirm->isAlwaysActive());
        EXPECT_EQ(menu->getTransition(), nullptr);
        EXPECT_FALSE(menu->isAlwaysActive());
    }
}

TEST_F(MainMenuTest, TheGalleryGetsTheActiveProfilesTotalsJustBeforeItOpens)
{
    // The totals are made before the profile is activated and fed four of the first kind. The
    // gallery press must then attach the profile's totals, which count 4.
    TotalEntitiesEaten* t = makeTotals(2);
    activeProfile("Ann");
    std::vector<EntityKind*> all;
    kinds.getKinds(all);
    t->addEntities(all[0], 4);
    menu->buttonReleased(menu->getButton(MainMenu::kGallery));
    ASSERT_NE(t->getEatenNumProfile(), nullptr);
    EXPECT_EQ(t->getEatenNumProfile()->getTotal(), 4);
}

TEST_F(MainMenuTest, TheProfilePanelFollowsTheActiveProfileFromFrameToFrame)
{
    frames(1);
    EXPECT_FALSE(menu->getProfilePanel()->isVisible());
    EXPECT_FALSE(menu->getProfileBackdrop()->isVisible());
    activeProfile("Ann");
    frames(1);
    EXPECT_TRUE(menu->getProfilePanel()->isVisible());
    EXPECT_TRUE(menu->getProfileBackdrop()->isVisible());
    EXPECT_NE(std::string(menu->getWelcomeLabel()->getText().c_str()), "");
    // Once the active profile is set to an empty name, the next frame hides the panel again.
    Profiles::instance()->setActiveProfile("");
    frames(1);
    EXPECT_FALSE(menu->getProfilePanel()->isVisible());
}

// A name of any length is shown by at most its first 64 bytes (whole characters) and "...":
// the line stays quick to lay out and draw. The welcome cuts it further to what fits its box.
TEST_F(MainMenuTest, ALongNameIsWelcomedByItsFirstCharacters)
{
    // cut is 3 + 61 = 64 bytes, exactly the limit. One more byte cuts it to 64 plus "...", and a 1
    // MiB name gives 64 q's plus "...". In the last case a two-byte character would fill bytes 64
    // and 65. Byte 65 crosses the limit, so the character is dropped and only 63 a's remain.
    const std::string cut = "Zed" + std::string(61, 'k');
    const struct
    {
        std::string name, shown;
    } cases[] = {
        {"Ann", "Ann"},
        {cut, cut},  // exactly 64 bytes: whole
        {cut + "x", cut + "..."},
        {std::string(1 << 20, 'q'), std::string(64, 'q') + "..."},
        // A character of two bytes across the cut is left out whole.
        {std::string(63, 'a') + "\xC3\xA9" + std::string(100, 'b'), std::string(63, 'a') + "..."},
    };
    for (const auto& c : cases)
    {
        activeProfile(c.name);
        frames(1);
        EXPECT_EQ(std::string(Frontend::shownName(str(c.name.c_str())).c_str()), c.shown);
        const std::string welcome = menu->getWelcomeLabel()->getText().c_str();
        // A valid welcome needs at least "Welcome, " (9 bytes), one character of the name and the
        // closing "!".
        ASSERT_GT(welcome.size(), 10u);
        EXPECT_EQ(welcome.substr(0, 9), "Welcome, ");
        EXPECT_EQ(welcome.back(), '!');
        // Only the part between "Welcome, " and "!" is compared, and it is compared against the
        // full name, since the welcome may cut it further to fit.
        EXPECT_TRUE(fbtest::showsName(welcome.substr(9, welcome.size() - 10), c.name)) << welcome;
    }
}

// The welcome shows the name as the characters it holds, on one line, at the font's size inside
// its box: a name's markup takes no effect, a line feed is a blank, a trailing backslash shows,
// a string-table reference is text, and a name too wide for the box is cut with "...".
TEST_F(MainMenuTest, TheWelcomeShowsANameAsItsCharactersOnOneLineAtFullSize)
{
    // Each hostile name must appear on one line in the label's own style and at full size. It must
    // also fit the label's room.
    WGUI::Label* label = menu->getWelcomeLabel();
    for (const fbtest::HostileName& c : fbtest::hostileNames())
    {
        SCOPED_TRACE(c.what);
        activeProfile(c.name);
        frames(1);
        const fbtest::ShownText shown = fbtest::shownText(label->getFont(), label->getText());
        EXPECT_EQ(shown.lines, 1);
        EXPECT_TRUE(shown.ownStyle);
        // A text this short fails the case, and the rest of the pass is skipped. This keeps the
        // substr calls below from running on too little text.
        if (shown.text.size() <= 10)
        {
            ADD_FAILURE() << "no welcome: " << shown.text;
            continue;
        }
        EXPECT_EQ(shown.text.substr(0, 9), "Welcome, ");
        EXPECT_EQ(shown.text.back(), '!');
        EXPECT_TRUE(fbtest::showsName(shown.text.substr(9, shown.text.size() - 10), c.shown)) << shown.text;
        EXPECT_DOUBLE_EQ(label->getTextScale(), 1.0) << "shrunk to fit: " << shown.text;
        EXPECT_LE(label->getPixWidth(), label->getRoom());
    }
}

TEST_F(MainMenuTest, TheVersionLabelShowsOnceAndStays)
{
    // The version text is set before the label is ever shown. It becomes visible only after
    // setVersionVisible(true) and a couple of frames.
    EXPECT_FALSE(menu->getVersionLabel()->isVisible());
    EXPECT_STREQ(menu->getVersionLabel()->getText().c_str(), "Version: 1, 2, 0, 0 Zestkit ");
    menu->setVersionVisible(true);
    frames(2);
    EXPECT_TRUE(menu->getVersionLabel()->isVisible());
}

// ---- endurance menu ---------------------------------------------------------------------------

struct EnduranceCase
{
    const char* name;
    // These flags say which endurance levels were completed before the buttons are calculated.
    bool amoeba, fish, cluster;  // completed
    bool cheat;
    // This is the expected enabled state of the amoeba, fish and cluster buttons, in that order.
    bool open[3];
};

class EnduranceOpening : public fbtest::ScreenTest, public ::testing::WithParamInterface<EnduranceCase>
{
};

// From the cases: amoeba is always open. Fish opens once any of the three is completed. Cluster
// opens once fish or cluster is completed, and the cheat opens all three.
TEST_P(EnduranceOpening, LevelsOpenOneAfterAnother)
{
    const EnduranceCase& c = GetParam();
    EnduranceMenu* menu = add(new EnduranceMenu());
    activeProfile("Ann");
    if (c.amoeba)
        LevelProgress::instance()->setProgressVars(LevelMode::kEndurance, EnduranceMenu::kAmoebaLevel, true,
                                                   100);
    if (c.fish)
        LevelProgress::instance()->setProgressVars(LevelMode::kEndurance, EnduranceMenu::kFishLevel, true,
                                                   100);
    if (c.cluster)
        LevelProgress::instance()->setProgressVars(LevelMode::kEndurance, EnduranceMenu::kClusterLevel, true,
                                                   100);
    // The cheat word is typed letter by letter through Cheats' messageCallback, the same way as in
    // the level-selection tests.
    if (c.cheat)
        for (char ch : std::string("levels"))
        {
            WGUI::WEvent e;
            e.type = WGUI::WEvent::kChar;
            e.code = ch;
            Cheats::instance()->messageCallback(e);
        }
    menu->calculateLevelButtonStates();

    WGUI::GraphicButton* buttons[3] = {menu->getAmoebaButton(), menu->getFishButton(),
                                       menu->getClusterButton()};
    const bool done[3] = {c.amoeba, c.fish, c.cluster};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(buttons[i]->isEnabled(), c.open[i]) << i;
        // Status texts keep the real progress whatever the cheat opened.
        const str want = WGUI::StringTable::instance()->getString(done[i] ? "complete" : "incomplete");
        EXPECT_EQ(menu->getStatusLabel(i)->getText(), want) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, EnduranceOpening,
    ::testing::Values(EnduranceCase{"Nothing", false, false, false, false, {true, false, false}},
                      EnduranceCase{"Amoeba", true, false, false, false, {true, true, false}},
                      EnduranceCase{"ClusterOnly", false, false, true, false, {true, true, true}},
                      EnduranceCase{"FishOnly", false, true, false, false, {true, true, true}},
                      EnduranceCase{"Cheat", false, false, false, true, {true, true, true}}),
    [](const ::testing::TestParamInfo<EnduranceCase>& info) { return std::string(info.param.name); });

class EnduranceBackTest : public fbtest::ScreenTest
{
};

TEST_F(EnduranceBackTest, EachLevelIsLabelledWithItsOwnName)
{
    EnduranceMenu* menu = add(new EnduranceMenu());
    // These are the string-table keys of the three levels' names, in button order.
    const char* const keys[3] = {"enduranceamoeba", "enduranceocean", "endurancecluster"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(menu->getNameLabel(i)->getText(), WGUI::StringTable::instance()->getString(keys[i])) << i;
        // Every label is also compared with each earlier one, so no two levels share a name.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(menu->getNameLabel(i)->getText(), menu->getNameLabel(j)->getText()) << i << j;
    }
}

TEST_F(EnduranceBackTest, BackCrossFadesToTheMainMenu)
{
    EnduranceMenu* menu = add(new EnduranceMenu());
    WGUI::Window* main = stub("mainmenu");
    main->setVisible(false);
    menu->setVisible(true);
    menu->setAlwaysActive(true);
    // Back fades the endurance menu out (type 10) and the main menu in (type 9), both over 0.5 s,
    // and hands the active flag to the main menu.
    menu->buttonReleased(menu->getBackButton());
    expectTransition(menu, {10, -1, 0.5}, "endurance out");
    expectTransition(main, {9, -1, 0.5}, "main menu in");
    EXPECT_FALSE(menu->isAlwaysActive());
    EXPECT_TRUE(main->isAlwaysActive());
}

// ---- logo screens -----------------------------------------------------------------------------

class LogoTimingTest : public fbtest::ScreenTest
{
};

TEST_F(LogoTimingTest, AlphaFadesInStaysAndFadesOutOverABlackScreen)
{
    LogoScreen logo;
    logo.setFadeInTime(0.5);
    logo.setShowTime(3.0);
    logo.setFadeOutTime(0.5);
    logo.start();
    // Without a picture the logo is done at once.
    EXPECT_TRUE(logo.isDone());
    double top = 0;
    double previous = -1;
    // Frames are 40 ms, and the loop runs past 4.0 s to check that the alpha stays at 0. Elapsed
    // time must grow strictly, and the manager must keep filling the background on every frame.
    while (logo.getElapsed() < 4.2)
    {
        frames(1, 40);
        logo.update();
        const double e = logo.getElapsed();
        ASSERT_GT(e, previous);
        previous = e;
        double want = e < 0.5 ? e / 0.5 : e < 3.5 ? 1.0 : e < 4.0 ? (4.0 - e) / 0.5 : 0.0;
        EXPECT_NEAR(logo.getAlpha(), want, 1e-9) << e;
        EXPECT_TRUE(WGUI::Manager::instance()->getFillBack());
        if (logo.getAlpha() > top)
            top = logo.getAlpha();
    }
    EXPECT_DOUBLE_EQ(top, 1.0);
    EXPECT_DOUBLE_EQ(logo.getAlpha(), 0.0);
}

class LogoScreensTest : public fbtest::ScreenTest
{
protected:
    void SetUp() override
    {
        fbtest::ScreenTest::SetUp();
        // No logo picture in the test assets: the logo is done as soon as it starts.
        menu = stub("mainmenu");
        // The main menu starts hidden, so its becoming visible marks the moment the logos hand
        // over.
        menu->setVisible(false);
        logos = add(new LogoScreens());
    }
    WGUI::Window* menu = nullptr;
    LogoScreens* logos = nullptr;
};

TEST_F(LogoScreensTest, AMissingLogoLeadsToTheMainMenuOnceTheStartFadeEnds)
{
    // A 0.5 s fade from colour is set first. The logo screens must let it finish before moving on,
    // even though the logo has no picture.
    logos->setTransition(makeTransition(WGUI::Transition::kFadeFromColour, WGUI::Transition::kNone, 0, 0.5));
    logos->update();
    ASSERT_EQ(logos->getLogo(0)->getImageMap(), nullptr);
    int handed = 0;
    // The loop runs at most 120 frames of 16 ms, about 1.9 s, and stops once the menu is visible.
    // It counts the frames on which the logos carried a type 2 transition.
    for (int i = 0; i < 120 && !menu->isVisible(); ++i)
    {
        frames(1, 16);
        WGUI::Transition* t = logos->getTransition();
        if (t && t->getType() == 2)
            ++handed;
    }
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(logos->isVisible());
    EXPECT_GE(handed, 1);
    EXPECT_FALSE(logos->isAlwaysActive());
}

TEST_F(LogoScreensTest, AMouseReleaseBeforeShowingSkipsTheLogo)
{
    // The release is recorded before the screen is shown. The first frame then starts a type 2
    // transition and gives up the active flag.
    logos->setMouseReleased();
    logos->setVisible(true);
    frames(1);
    WGUI::Transition* t = logos->getTransition();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getType(), 2);
    EXPECT_FALSE(logos->isAlwaysActive());
    // The main menu follows with its fade from colour, and the logo is hidden for good.
    int seenType = -1;
    // The loop waits up to 20 frames for the main menu's own transition. It must be type 6 and
    // last 0.5 s.
    for (int i = 0; i < 20 && seenType < 0; ++i)
    {
        frames(1, 16);
        if (WGUI::Transition* m = menu->getTransition())
        {
            seenType = m->getType();
            EXPECT_DOUBLE_EQ(m->getTotalTime(), 0.5);
        }
    }
    EXPECT_EQ(seenType, 6);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(logos->isVisible());
    // Forty more frames pass to check that the logos stay hidden and are not shown again.
    frames(40, 16);
    EXPECT_FALSE(logos->isVisible());
}

// ---- player name rows -------------------------------------------------------------------------

class PlayerNameButtonTest : public fbtest::ScreenTest
{
protected:
    // Untextured draw calls (the state frame) of one draw of the row in that state.
    std::vector<TDrawCall> frameCalls(PlayerNameButton* b, int state)
    {
        // The state is set and earlier draw calls are cleared, then the row is drawn once inside a
        // full begin and end pair. Only untextured vertex and fill calls are kept.
        b->setState(state);
        handler->calls.clear();
        TRenderer::GetInstance()->BeginDraw(false);
        TRenderer::GetInstance()->Begin2d();
        b->draw();
        TRenderer::GetInstance()->End2d();
        TRenderer::GetInstance()->EndDraw(false);
        std::vector<TDrawCall> out;
        for (const TDrawCall& c : handler->calls)
            if ((c.kind == TDrawCall::kVertices || c.kind == TDrawCall::kFill) && !c.texture)
                out.push_back(c);
        return out;
    }
};

TEST_F(PlayerNameButtonTest, TheStateFrameFollowsTheButtonState)
{
    // The row is placed in pixel coordinates at (100, 100), 200 by 24, so its drawing does not
    // depend on the virtual layout.
    PlayerNameButton* b = add(new PlayerNameButton());
    b->setVisible(true);
    b->setUseVirtCoordPos(false, false);
    b->setUseVirtCoordDim(false, false);
    b->setPixAlPos(100, 100);
    b->setPixWidth(200);
    b->setPixHeight(24);
    frames(1);
    // The text is empty while the frames are counted.
    b->setText("");
    EXPECT_STREQ(b->getText().c_str(), "");
    const size_t up = frameCalls(b, WGUI::Button::kUp).size();
    const size_t over = frameCalls(b, WGUI::Button::kOver).size();
    const size_t down = frameCalls(b, WGUI::Button::kDown).size();
    const size_t disabled = frameCalls(b, WGUI::Button::kDisabled).size();
    // In the up and disabled states no frame is drawn. Over draws some untextured calls, and down
    // draws more than over.
    EXPECT_EQ(up, 0u);
    EXPECT_EQ(disabled, 0u);
    EXPECT_GT(over, 0u);
    EXPECT_GT(down, over);
    b->setText("Ann");
    EXPECT_STREQ(b->getText().c_str(), "Ann");
}

}  // namespace
