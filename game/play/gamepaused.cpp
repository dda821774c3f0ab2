// The pause dialog: resume, restart, options, and the ways out of the level.
#include "gamepaused.h"

#include "gamewindow.h"
#include "level.h"
#include "services/music.h"
#include "services/navigation.h"
#include "wgui_button.h"
#include "wgui_font.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_shapes.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

str text(const char* key)
{
    return WGUI::StringTable::instance()->getString(key);
}

// With a null tip the button gets no tooltip; the options button relies on this. Each button is
// 150 by 40 pixels, centred, with its top y pixels below the dialog's top.
std::unique_ptr<WGUI::TextButton> makeButton(int y, const char* key, const char* tip, WGUI::Listener* l)
{
    auto b = std::make_unique<WGUI::TextButton>();
    b->setText(text(key));
    if (tip)
        b->setTooltip(true, text(tip));
    b->setUseVirtCoordPos(false, false);
    b->setUseVirtCoordDim(false, false);
    b->setPixWidth(150);
    b->setPixHeight(40);
    b->setPixAlPos(0, y);
    b->setAlign(WGUI::Window::kAlignCenter, WGUI::Window::kAlignTop);
    b->setListener(l);
    return b;
}

}  // namespace

GamePaused::GamePaused() : WGUI::FancyWindow(true, text("gamepausedtitle"))
{
    setName(screenName(kScreen));
    setAlwaysActive(false);
    setMouseMoveToTop(false);
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(200);
    setPixHeight(300);
    setAlign(kAlignCenter, kAlignCenter);
    // Buttons start every 50 pixels, so they are 10 pixels apart, and the last one ends at 280
    // inside the 300-pixel dialog.
    resume = makeButton(40, "resume", "resumetip", this);
    restart = makeButton(90, "restart", "restarttip", this);
    options = makeButton(140, "options", nullptr, this);
    levelSelect = makeButton(190, "pauselevelselect", "pauselevelselecttip", this);
    mainMenu = makeButton(240, "mainmenu", "mainmenutip", this);
    for (WGUI::Window* b :
         {static_cast<WGUI::Window*>(resume.get()), static_cast<WGUI::Window*>(restart.get()),
          static_cast<WGUI::Window*>(options.get()), static_cast<WGUI::Window*>(levelSelect.get()),
          static_cast<WGUI::Window*>(mainMenu.get())})
        addWindow(b);
}

GamePaused::~GamePaused() = default;

// While visible, the dialog reports every point as inside, not just its own rectangle. When
// hidden, it falls back to the normal test.
bool GamePaused::contains(double x, double y)
{
    if (isAlwaysActive())
        return true;
    if (dontCheckContains())
        return false;
    return isVisible() ? true : WGUI::Window::contains(x, y);
}

// Same rule as the double overload, for integer pixel positions.
bool GamePaused::contains(int x, int y)
{
    if (isAlwaysActive())
        return true;
    if (dontCheckContains())
        return false;
    return isVisible() ? true : WGUI::Window::contains(x, y);
}

void GamePaused::draw()
{
    const int w = WGUI::Manager::instance()->getWidth();
    const int h = WGUI::Manager::instance()->getHeight();
    // Darkens the whole screen behind the dialog. The overlay's alpha is half the dialog's
    // opacity, so it fades in and out with the dialog.
    WGUI::Shapes::drawFillRect(0, 0, w, h, WGUI::Manager::defaultOverlayR, WGUI::Manager::defaultOverlayG,
                               WGUI::Manager::defaultOverlayB, 0.5 * getOpacity());
    WGUI::FancyWindow::draw();
}

void GamePaused::messageCallback(WGUI::WEvent& e)
{
    // These are the same keys the play screen uses to open this dialog, so one key both pauses and
    // resumes. The event is still passed on afterwards.
    if (e.type == WGUI::WEvent::kKeyDown &&
        (e.key == WGUI::Input::kEscape || e.key == WGUI::Input::kA + 15 || e.key == WGUI::Input::kSpace))
        resumeGame();
    WGUI::Window::messageCallback(e);
}

void GamePaused::resumeGame()
{
    leaveScreen(this, makeTransition(WGUI::Transition::kOpacityOut, WGUI::Transition::kSlideOut, 90, 0.3));
    // The game is unpaused only if the play screen is actually returned to.
    if (GameWindow* g = returnToScreen<GameWindow>())
        g->setPaused(false);
}

void GamePaused::retryGame()
{
    // With no play screen there is nothing to restart, so the dialog just closes as it would on
    // resume.
    GameWindow* g = screenOf<GameWindow>();
    if (!g)
    {
        resumeGame();
        return;
    }
    // Loaded first: a level file that no longer loads leaves the play screen empty, and an
    // empty level never ends. Nothing is left to resume, so the player goes back to where
    // levels are chosen (as the level-select button leads) and is told there, as the level map
    // tells when a level does not load.
    if (!g->reloadLevel())
    {
        const str file = g->getAskedLevelFile();
        // Endurance runs go back to the endurance screen; every other mode goes back to level
        // select.
        leaveTo(levelMode == LevelMode::kEndurance ? Screen::kEndurance : Screen::kLevelSelect);
        tellLevelNotLoaded(Screen::kGamePaused, file);
        return;
    }
    resumeGame();
    // The reloaded level starts running at once, without waiting on whether resumeGame found the
    // screen.
    g->setPaused(false);
}

void GamePaused::leaveTo(Screen target)
{
    // Both this dialog and the play screen leave, then the target is brought to the front. Music
    // is stopped and the jukebox switched off, while the intro loop fades back in for the menus.
    leaveScreen(this, makeTransition(WGUI::Transition::kSlideOut, WGUI::Transition::kOpacityOut, 90, 0.3));
    leaveScreen(Screen::kGame, makeTransition(WGUI::Transition::kFadeToColour, 0, 0, 0.5));
    Arrival arrival;
    arrival.from = Screen::kGamePaused;
    arrival.mode = levelMode;
    // The level mode travels with the arrival, so the target screen knows which kind of run was
    // left.
    bringToFront(goToScreen(target, makeTransition(WGUI::Transition::kOpacityIn, 0, 0, 0.5), arrival));
    IntroLoop::instance()->playFade(0.5);
    MusicSystem::instance()->stop(0.3);
    MusicSystem::instance()->setJukeboxOn(false);
}

void GamePaused::buttonReleased(WGUI::Button* b)
{
    if (b == resume.get())
        resumeGame();
    else if (b == restart.get())
        retryGame();
    else if (b == options.get())
    {
        // The dialog leaves at once with no transition; the options screen fades in over it.
        leaveScreen(this, nullptr);
        // The options screen goes back to this dialog when it closes.
        Arrival arrival;
        arrival.from = Screen::kGamePaused;
        arrival.sender = this;
        arrival.mode = levelMode;
        bringToFront(
            goToScreen(Screen::kOptions, makeTransition(WGUI::Transition::kOpacityIn, 0, 0, 0.5), arrival));
    }
    else if (b == levelSelect.get())
        leaveTo(levelMode == LevelMode::kEndurance ? Screen::kEndurance : Screen::kLevelSelect);
    else if (b == mainMenu.get())
        leaveTo(Screen::kMainMenu);
}

}  // namespace Game
