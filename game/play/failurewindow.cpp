// The failure dialog: the cause of the loss, retry and the way back to the main menu.
#include "failurewindow.h"

#include "gamewindow.h"
#include "level.h"
#include "services/music.h"
#include "services/navigation.h"
#include "wgui_button.h"
#include "wgui_font.h"
#include "wgui_manager.h"
#include "wgui_scroll.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// Looks up the key in the shared string table, so every caption and tooltip in this dialog follows
// the loaded language.
str text(const char* key)
{
    return WGUI::StringTable::instance()->getString(key);
}

// Sizes the button at 95 by 30 pixels and places it 20 pixels in from the bottom and from the side
// given by h. In the 240-pixel dialog, two buttons at opposite sides fill 115 pixels each and
// leave a 10-pixel gap between them.
std::unique_ptr<WGUI::TextButton> makeButton(const char* key, const char* tip, int h, WGUI::Listener* l)
{
    auto b = std::make_unique<WGUI::TextButton>();
    b->setText(text(key));
    b->setTooltip(true, text(tip));
    b->setUseVirtCoordPos(false, false);
    b->setUseVirtCoordDim(false, false);
    b->setPixAlPos(20, 20);
    b->setPixWidth(95);
    b->setPixHeight(30);
    b->setAlign(h, WGUI::Window::kAlignBottom);
    b->setListener(l);
    return b;
}

}  // namespace

// Pixel sizes, not virtual ones, so the layout does not scale with the window. The message box
// spans 30 to 150 pixels from the top, and the buttons span 150 to 180 pixels from the top (30
// high, 20 from the bottom of 200), so the text ends where the buttons begin.
FailureWindow::FailureWindow() : WGUI::FancyWindow(true, text("failurewindowtitle"))
{
    setName(screenName(kScreen));
    setAlwaysActive(false);
    setMouseMoveToTop(false);
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(240);
    setPixHeight(200);
    setAlign(kAlignCenter, kAlignCenter);

    retry = makeButton("retry", "retrytip", kAlignRight, this);
    retry->setAlwaysOnTop(true);
    addWindow(retry.get());
    mainMenu = makeButton("mainmenu", "mainmenutip", kAlignLeft, this);
    addWindow(mainMenu.get());
    message = std::make_unique<WGUI::TextBox>();
    message->setUseVirtCoordPos(false, false);
    message->setUseVirtCoordDim(false, false);
    message->setPixAlPos(20, 30);
    message->setPixWidth(200);
    message->setPixHeight(120);
    message->setAlign(kAlignCenter, kAlignTop);
    message->setBackColour(1, 1, 1, 0);
    addWindow(message.get());
}

FailureWindow::~FailureWindow() = default;

// Index 0 shows the eaten text, 1 the timeout text and 2 the nothing-smaller text. Any other value
// is ignored and leaves the earlier text in place.
void FailureWindow::setMessageType(int type)
{
    static const char* const keys[3] = {"failureeaten", "failuretimeout", "failurenothingsmaller"};
    if (type < 0 || type > 2)
        return;
    message->setText(text(keys[type]));
}

void FailureWindow::updateSelf()
{
    // Asks the manager to fill the background on each frame the dialog updates, before the base
    // update runs.
    WGUI::Manager::instance()->setFillBack();
    WGUI::Window::updateSelf();
}

void FailureWindow::buttonReleased(WGUI::Button* b)
{
    if (b == retry.get())
    {
        // Loaded first: a level file that no longer loads would start an empty level that never
        // ends. The player is told and stays on this dialog, as the level map tells and stays.
        GameWindow* g = screenOf<GameWindow>();
        if (g)
        {
            if (!g->reloadLevel())
            {
                tellLevelNotLoaded(Screen::kFailure, g->getAskedLevelFile());
                return;
            }
        }
        // The intro loop's fade is stopped and the jukebox turned back on, undoing what the play
        // screen did when it handed over to this dialog.
        leaveScreen(this, makeTransition(WGUI::Transition::kOpacityOut, 0, 0, 0.5));
        IntroLoop::instance()->stopFade(0.3);
        MusicSystem::instance()->setJukeboxOn(true);
        // The game is unpaused only when the switch to the play screen goes through.
        if (goToScreen<GameWindow>(makeTransition(WGUI::Transition::kFadeFromColour, 0, 0, 0.5)))
            g->setPaused(false);
    }
    else if (b == mainMenu.get())
    {
        leaveScreen(this,
                    makeTransition(WGUI::Transition::kSlideOut, WGUI::Transition::kOpacityOut, 90, 0.3));
        // The menu comes in under this dialog as it slides away.
        bringToFront(Screen::kMainMenu);
        // Raised again after the menu, so this dialog stays on top until its slide ends.
        bringToFront(this);
        Arrival arrival;
        arrival.from = Screen::kFailure;
        arrival.sender = this;
        // The sender lets the menu know which dialog brought the player there.
        goToScreen(Screen::kMainMenu, makeTransition(WGUI::Transition::kFadeFromColour, 0, 90, 0.5), arrival);
    }
}

}  // namespace Game
