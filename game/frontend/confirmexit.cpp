// The exit confirmation: yes fades everything out and ends the run loop, no goes back to the menu.
#include "confirmexit.h"

#include "services/navigation.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

namespace Game
{

using WGUI::Transition;
using WGUI::Window;

// A fixed 280x120 dialog centred on the screen, with yes at the bottom left and no at the bottom
// right, each 30 pixels in from its corner.
ConfirmExitWindow::ConfirmExitWindow() : WGUI::FancyWindow(false)
{
    setName(screenName(kScreen));
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(280);
    setPixHeight(120);
    setAlign(kAlignCenter, kAlignCenter);
    setAlwaysActive(false);
    setMouseMoveToTop(false);

    yes = std::make_unique<WGUI::TextButton>();
    yes->setText(screens::text("yes"));
    yes->setPixAlPos(30, 30);
    yes->setPixWidth(100);
    yes->setPixHeight(30);
    yes->setAlign(kAlignLeft, kAlignBottom);
    yes->setListener(this);
    addWindow(yes.get());

    no = std::make_unique<WGUI::TextButton>();
    no->setText(screens::text("no"));
    no->setPixAlPos(30, 30);
    no->setPixWidth(100);
    no->setPixHeight(30);
    no->setAlign(kAlignRight, kAlignBottom);
    no->setListener(this);
    addWindow(no.get());

    question = std::make_unique<WGUI::Label>();
    question->setText(screens::text("confirmexit"));
    question->setPixAlPos(0, 30);
    question->setPixWidth(200);
    question->setPixHeight(30);
    question->setAlign(kAlignCenter, kAlignTop);
    addWindow(question.get());
}

ConfirmExitWindow::~ConfirmExitWindow() = default;

void ConfirmExitWindow::draw()
{
    // The overlay is drawn at the dialog's own opacity, so it fades in and out with the dialog,
    // which is drawn over it.
    screens::drawOverlay(getOpacity());
    WGUI::FancyWindow::draw();
}

void ConfirmExitWindow::buttonReleased(WGUI::Button* b)
{
    if (b == yes.get())
        yesAction();
    else if (b == no.get())
        noAction();
}

void ConfirmExitWindow::noAction()
{
    // The flag is cleared so that this out transition, when it ends, does not end the program.
    exitPending = false;
    leaveScreen(this, makeTransition(Transition::kOpacityOut, Transition::kSlideOut, 90, 0.3));
    returnToScreen(Screen::kMainMenu);
}

void ConfirmExitWindow::yesAction()
{
    // The main menu fades out as well. The flag is set before this window's own fade starts, so
    // transitionFinished finds it set when the fade to colour ends.
    leaveScreen(Screen::kMainMenu, makeTransition(Transition::kOpacityOut, 0, 0, 0.5));
    exitPending = true;
    leaveScreen(this, makeTransition(Transition::kFadeToColour, 0, 0, 0.5));
}

void ConfirmExitWindow::transitionFinished(bool isIn)
{
    // Only an out transition that ends while exitPending is set calls the manager's exit; in
    // transitions and a "no" never do.
    if (!isIn && exitPending)
        WGUI::Manager::instance()->exit();
}

}  // namespace Game
