// The navigation seam: the screens' window names, their look-up under the GUI manager's root,
// and the steps every change between screens is made of.
#include "services/navigation.h"

#include "foundation/debug.h"
#include "wgui_manager.h"
#include "wgui_transition.h"
#include "wgui_window.h"

namespace Game
{

// Maps each Screen to the window name the look-up below searches for. The return after the switch
// covers a value outside the enum, which gets the same empty name as kNone.
const char* screenName(Screen s)
{
    switch (s)
    {
    case Screen::kNone: return "";
    case Screen::kLogos: return "logoscreens";
    case Screen::kMainMenu: return "mainmenu";
    case Screen::kGame: return "gamewindow";
    case Screen::kLevelSelect: return "levelselect";
    case Screen::kGamePaused: return "gamepaused";
    case Screen::kComic: return "comicwindow";
    case Screen::kCredits: return "creditswindow";
    case Screen::kVictory: return "victorywindow";
    case Screen::kFailure: return "failurewindow";
    case Screen::kGallery: return "entitygallery";
    case Screen::kOptions: return "optionswindow";
    case Screen::kCheats: return "cheatswindow";
    case Screen::kDisplayConfirm: return "displayconfirmwindow";
    case Screen::kEndurance: return "endurancemenu";
    case Screen::kEnterName: return "enternamewindow";
    case Screen::kChangePlayer: return "changeplayerwindow";
    case Screen::kDeletePlayer: return "deleteplayerwindow";
    case Screen::kConfirmExit: return "confirmexitwindow";
    case Screen::kMedalSubmit: return "medalsubmitwindow";
    case Screen::kMedalSubmitResult: return "medalsubmitresult";
    case Screen::kNotice: return "noticewindow";
    }
    return "";
}

WGUI::Window* screen(Screen s)
{
    // kNone returns null before any look-up, so the empty name never reaches the manager.
    if (s == Screen::kNone)
        return nullptr;
    // The name is searched among the GUI manager's root children. A program without that window
    // gets null, and every function below passes that null through instead of acting on it.
    return WGUI::Manager::instance()->getChild(str(screenName(s)));
}

bool screenInTransition(Screen s)
{
    WGUI::Window* w = screen(s);
    // A screen that is not present counts as not in transition.
    return w && w->getTransition();
}

std::unique_ptr<WGUI::Transition> makeTransition(int type, int type2, double angle, double seconds)
{
    // The caller owns the new transition until a window or another transition is handed it.
    auto t = std::make_unique<WGUI::Transition>();
    t->setType(type);
    t->setType2(type2);
    t->setAngle(angle);
    t->setTotalTime(seconds);
    return t;
}

WGUI::Window* goToScreen(WGUI::Window* w, std::unique_ptr<WGUI::Transition> in, const Arrival& arrival)
{
    if (!w)
        return nullptr;
    // The Destination is told first, so it prepares itself before the window gets its transition
    // and becomes always active.
    if (Destination* d = dynamic_cast<Destination*>(w))
        d->arrive(arrival);
    // A null transition leaves in place whatever transition the window already runs.
    if (in)
        w->setTransition(std::move(in));
    w->setAlwaysActive(true);
    return w;
}

WGUI::Window* goToScreen(Screen s, std::unique_ptr<WGUI::Transition> in, const Arrival& arrival)
{
    // When the screen is absent the inner call returns at once, and the moved transition is
    // destroyed with its by-value parameter.
    return goToScreen(screen(s), std::move(in), arrival);
}

WGUI::Window* showScreen(WGUI::Window* w, const Arrival& arrival)
{
    if (!w)
        return nullptr;
    if (Destination* d = dynamic_cast<Destination*>(w))
        d->arrive(arrival);
    // Unlike goToScreen, no transition is involved: visibility is switched on directly.
    w->setVisible(true);
    w->setAlwaysActive(true);
    return w;
}

WGUI::Window* showScreen(Screen s, const Arrival& arrival)
{
    return showScreen(screen(s), arrival);
}

void leaveScreen(WGUI::Window* w, std::unique_ptr<WGUI::Transition> out)
{
    if (!w)
        return;
    if (out)
        w->setTransition(std::move(out));
    // Visibility is not touched here. Only the out-transition and the always-active flag change.
    w->setAlwaysActive(false);
}

WGUI::Window* leaveScreen(Screen s, std::unique_ptr<WGUI::Transition> out)
{
    WGUI::Window* w = screen(s);
    leaveScreen(w, std::move(out));
    return w;
}

WGUI::Window* returnToScreen(WGUI::Window* w)
{
    // No transition is given, because the screen stayed visible beneath the dialog.
    if (w)
        w->setAlwaysActive(true);
    return w;
}

WGUI::Window* returnToScreen(Screen s)
{
    return returnToScreen(screen(s));
}

WGUI::Window* openDialog(WGUI::Window* dialog, std::unique_ptr<WGUI::Transition> in, WGUI::Window* over)
{
    if (!dialog)
        return nullptr;
    // The screen beneath is deactivated before the dialog is raised and activated.
    if (over)
        over->setAlwaysActive(false);
    if (in)
        dialog->setTransition(std::move(in));
    bringToFront(dialog);
    dialog->setAlwaysActive(true);
    return dialog;
}

WGUI::Window* openDialog(Screen s, std::unique_ptr<WGUI::Transition> in, WGUI::Window* over)
{
    return openDialog(screen(s), std::move(in), over);
}

void bringToFront(WGUI::Window* w)
{
    // A null window is ignored.
    if (w)
        WGUI::Manager::instance()->moveChildToTopMes(w);
}

WGUI::Window* bringToFront(Screen s)
{
    WGUI::Window* w = screen(s);
    bringToFront(w);
    return w;
}

WGUI::Window* chainToScreen(WGUI::Transition* out, Screen s, std::unique_ptr<WGUI::Transition> in)
{
    WGUI::Window* w = screen(s);
    // Without the target or the out-transition, null is returned and `in` is destroyed when the
    // call returns.
    if (!w || !out)
        return nullptr;
    // Ownership of `in` passes to `out`, which carries both the next transition and the window it
    // belongs to.
    out->setNextTransition(std::move(in));
    out->setNextWindow(w);
    return w;
}

WGUI::Window* startScreen(Screen s, std::unique_ptr<WGUI::Transition> in)
{
    WGUI::Window* w = screen(s);
    if (!w)
        return nullptr;
    // The transition is set unconditionally, a null one included.
    w->setTransition(std::move(in));
    // This one update is what starts the first screen. No always-active flag is set.
    w->update();
    return w;
}

WGUI::Window* tellLevelNotLoaded(Screen from, const str& levelFile)
{
    WriteDbg("Level %s was not started: it could not be loaded\n", levelFile.c_str());
    // Only `from` and `levelFile` are filled in. The sender, mode and play screen keep their
    // defaults.
    Arrival told;
    told.from = from;
    told.levelFile = levelFile;
    WGUI::Window* notice =
        goToScreen(Screen::kNotice, makeTransition(WGUI::Transition::kOpacityIn, 0, 0, 0.3), told);
    // goToScreen does not raise the window, so the notice is brought to the front explicitly to
    // show over whatever is on top.
    bringToFront(notice);
    return notice;
}

}  // namespace Game
