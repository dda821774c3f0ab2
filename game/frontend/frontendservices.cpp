// The front end's answers to the GUI manager's hooks and the cheat words, reaching screens typed.
#include "frontendservices.h"

#include "cheatswindow.h"
#include "endurancemenu.h"
#include "frontendutil.h"
#include "levelselect.h"
#include "logoscreens.h"
#include "mainmenu.h"
#include "optionswindow.h"
#include "playscreenaccess.h"
#include "services/navigation.h"
#include "wguimain.h"

namespace Game
{

void FrontendServices::fullScreenToggled()
{
    // Only a showing options window has its full-screen check box updated.
    OptionsWindow* options = screenOf<OptionsWindow>();
    if (options && options->isVisible())
        options->setFullScreenCheckBox();
}

void FrontendServices::pauseGame(WGUI::Window* /*gameWindow*/)
{
    // The window the manager found is the play screen the access serves.
    play.setPauseTransition();
}

void FrontendServices::leftButtonReleased()
{
    // A mouse release is passed on only while the logo screens are showing.
    LogoScreens* logos = screenOf<LogoScreens>();
    if (logos && logos->isVisible())
        logos->setMouseReleased();
}

void FrontendServices::eventCallback(WGUI::WEvent& e)
{
    // Every event the manager reports goes on to WGUICallback.
    WGUICallback(e);
}

void FrontendServices::cheatScaleGooArea(double factor)
{
    play.scaleGooArea(factor);
}

void FrontendServices::cheatScaleLevelTime(double factor)
{
    play.scaleLevelTime(factor);
}

void FrontendServices::cheatLevelsOpened()
{
    // Each menu that exists recomputes its level buttons, so levels opened by the cheat show at
    // once. Menus that screenOf does not find are skipped.
    if (LevelSelect* select = screenOf<LevelSelect>())
        select->calculateLevelButtonStates();
    if (EnduranceMenu* endurance = screenOf<EnduranceMenu>())
        endurance->calculateLevelButtonStates();
}

void FrontendServices::cheatWriteMedalTimes()
{
    if (LevelSelect* select = screenOf<LevelSelect>())
        select->writeMedalFromLevels();
}

void FrontendServices::cheatShowVersion()
{
    if (MainMenu* menu = screenOf<MainMenu>())
        menu->setVersionVisible(true);
}

void FrontendServices::cheatAllCheatsAvailable()
{
    if (CheatsWindow* cheats = screenOf<CheatsWindow>())
        cheats->setAllCheatsAvailable();
}

}  // namespace Game
