// Fixtures of the tests of the front end's dialogs and pages: a platform facade over the fake
// backend, a renderer on the recording display handler, scratch assets and user folders, and a
// play-screen access that hands out the test's eaten totals (FrontEndTest, which builds no
// singleton: a game shell started on it makes every one itself, as the game does); and for the
// screens' tests the GUI's and the game services' contexts too, made by the start-up in SetUp with
// the GUI manager (800 x 600) the screens under test are added to (ScreenTest). Every singleton
// goes in the shut-down's order after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/str.h"
#include "headlessplatform.h"
#include "playscreenaccess.h"
#include "services/eatenentities.h"
#include "services/gamecontext.h"
#include "testgui.h"
#include "wgui_window.h"

namespace WGUI
{
class Font;
}

namespace Game::fbtest
{

// An entity kind of the tests.
class FakeKind : public EntityKind
{
public:
    FakeKind(const std::string& name, bool edible) : name(name.c_str()), edible(edible) {}
    str getKindName() const override { return name; }
    bool isEdibleByGoo() const override { return edible; }
    WGUI::ImageMap* getKindImageMap() const override { return map; }
    int getKindCell() const override { return 0; }
    WGUI::AnimationDef* getKindAnimationDef() const override { return nullptr; }
    str name;
    bool edible;
    WGUI::ImageMap* map = nullptr;
};

class FakeKinds : public EntityKinds
{
public:
    void getKinds(std::vector<EntityKind*>& out) const override
    {
        for (const auto& k : kinds)
            out.push_back(k.get());
    }
    std::vector<std::unique_ptr<FakeKind>> kinds;
};

// A play access with no play screen behind it: no level loads, and the fixture's totals are the
// play screen's. The calls the screens make are recorded.
class FakePlayAccess : public PlayScreenAccess
{
public:
    std::unique_ptr<WGUI::Window> createGameWindow() override { return nullptr; }
    std::vector<std::unique_ptr<WGUI::Window>> createLevelDialogs(int) override { return {}; }
    TotalEntitiesEaten* getTotalEntitiesEaten() override { return totals; }
    bool loadLevel(const str&, LevelMode) override { return false; }
    bool levelFirstSongOnly() override { return false; }
    bool levelHasInitialComic() override { return false; }
    bool getLevelTimes(int&, int&, int&, int&) override { return false; }
    void setPaused(bool paused) override { pausedCalls.push_back(paused); }
    std::vector<ComicPageFiles> comicPages(bool end) override
    {
        return pages ? pages(end) : std::vector<ComicPageFiles>();
    }
    void scaleGooArea(double factor) override { gooScales.push_back(factor); }
    void scaleLevelTime(double factor) override { timeScales.push_back(factor); }
    void setPauseTransition() override { pauseTransitions.push_back(playScreen()); }
    void createSingletons() override {}
    void deleteSingletons() override {}

    std::vector<double> gooScales, timeScales;
    std::vector<WGUI::Window*> pauseTransitions;
    TotalEntitiesEaten* totals = nullptr;
    std::vector<bool> pausedCalls;
    std::function<std::vector<ComicPageFiles>(bool end)> pages;
};

// No context and no manager: what the test starts (a game shell) owns them.
class FrontEndTest : public ::testing::Test, public THeadlessParts
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A screen made by the test: hidden, added to the root, deleted after the test.
    template <class W>
    W* add(W* w)
    {
        w->setVisible(false);
        addScreen(w);
        return w;
    }
    void addScreen(WGUI::Window* w);
    // A plain named screen standing in for one not under test ("mainmenu", "gamepaused"...).
    WGUI::Window* stub(const char* name);

    // Frames of ms milliseconds each (the manager's update, then its draw).
    void frames(int n, unsigned ms = 16);
    // Runs frames until the predicate holds or the budget runs out; the frames used.
    template <class P>
    int framesUntil(P pred, int budget = 400)
    {
        for (int i = 0; i < budget; ++i)
        {
            if (pred())
                return i;
            frames(1);
        }
        return -1;
    }

    // Host files.
    void writeFile(const std::string& relative, const std::string& bytes);
    std::string readFile(const std::string& relative) const;
    bool fileExists(const std::string& relative) const;
    void writeAsset(const std::string& relative, const std::string& bytes);
    // The assets of a level "won.xml" won at 0.5 s: a goo that eats what is smaller, and food
    // dropped on it then that takes it past the goal.
    void writeWonLevel();

    // A profile made active in Profiles and LevelProgress (and the totals, when made).
    void activeProfile(const std::string& name);
    // Records of n levels named "lvl<i>" in the mode; timed ones with medal times gold 100,
    // silver 200, bronze 300.
    void grantLevels(LevelMode mode, int n, bool completed, int time);
    // Eaten totals over kinds named "k00".."k<n-1>" (all edible).
    TotalEntitiesEaten* makeTotals(int n);

    std::vector<WGUI::Window*> screensMade;
    FakePlayAccess access;
    FakeKinds kinds;
    std::unique_ptr<TotalEntitiesEaten> totals;
    std::vector<std::string> debugLines;
};

// What a text of markup shows, laid out in the font in lines no wider than width (0: one line
// however long): the characters of its lines (escapes read; lines joined by a line feed), how
// many lines, and whether every run is in the font's own size and colour (no markup of the
// text's own took effect).
struct ShownText
{
    std::string text;
    int lines = 0;
    bool ownStyle = true;
};
ShownText shownText(WGUI::Font* font, const str& markup, int width = 0);

// Names a damaged or hand-edited file can hold, with the characters each shows as whole.
struct HostileName
{
    const char* what;
    std::string name;
    std::string shown;
};
std::vector<HostileName> hostileNames();
// Whether shown is those characters whole, or a start of at least one of them and "...".
bool showsName(const std::string& shown, const std::string& whole);

// The fixture of the screens' tests: the front end's, plus the GUI's and the game services'
// contexts and the GUI manager (800 x 600) the screens are added to.
class ScreenTest : public FrontEndTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The GUI's and the game services' singletons of this test.
    wguitest::TestGui guiContext;
    GameContext servicesContext;
};

}  // namespace Game::fbtest