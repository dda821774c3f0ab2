// The logo screens: each logo's fade and the hand-over to the main menu.
#include "logoscreens.h"

#include "frontendutil.h"
#include "services/music.h"
#include "services/navigation.h"
#include "wgui_imagemap.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

// ---- LogoScreen -------------------------------------------------------------------------------

void LogoScreen::setImageMap(str name, int c)
{
    // The map may be null when the registry does not know the name; start, draw and isDone then
    // treat the logo as already finished.
    imageMap = WGUI::ImageMaps::get(name);
    cell = c;
}

void LogoScreen::start()
{
    if (imageMap)
    {
        // A need count far above anything else keeps the picture loaded while the logo shows.
        imageMap->setNeeded(10000);
        // When the picture still fails to load, the map is dropped, which makes isDone true at
        // once so the sequence moves on to the next logo.
        WGUI::ImageMaps::instance()->loadUnloadNeeded();
        if (!imageMap->isImageLoaded())
            imageMap = nullptr;
    }
    // Resetting the time here makes a logo that is started again play its fade from the beginning.
    elapsed = 0;
    if (playIntroMusic)
        IntroLoop::instance()->play();
}

void LogoScreen::stop()
{
    if (imageMap)
    {
        // Setting the need count back to 0 lets the registry unload the picture.
        imageMap->setNeeded(0);
        WGUI::ImageMaps::instance()->loadUnloadNeeded();
    }
}

void LogoScreen::update()
{
    elapsed += WGUI::Timer::instance()->getDeltaT();
    const double f = fadeInTime, s = showTime, o = fadeOutTime;
    // The opacity rises, holds, then falls. With fades of 0.5 s and a show time of 3 s, it is 0.5
    // at 0.25 s, 1 from 0.5 s to 3.5 s, 0.5 at 3.75 s and 0 from 4 s on. A fade time of 0 skips
    // its branch, so there is no division by zero.
    if (elapsed < f)
        alpha = elapsed / f;
    else if (elapsed < f + s)
        alpha = 1.0;
    else if (elapsed < f + s + o)
        alpha = (f + s + o - elapsed) / o;
    else
        alpha = 0.0;
    WGUI::boundDouble(alpha, 0.0, 1.0);
    WGUI::Manager::instance()->setFillBack(0, 0, 0);
}

bool LogoScreen::isDone() const
{
    return !imageMap || elapsed >= fadeInTime + showTime + fadeOutTime;
}

void LogoScreen::draw()
{
    if (!imageMap)
        return;
    WGUI::Manager* manager = WGUI::Manager::instance();
    imageMap->setCell(cell);
    // Centred by the declared size of the whole picture.
    const int x = (manager->getWidth() - imageMap->getWidth()) / 2;
    const int y = (manager->getHeight() - imageMap->getHeight()) / 2;
    imageMap->blitAlphaRectFx(x, y, 0.0f, 1.0f, static_cast<float>(alpha), false, false);
}

// ---- LogoScreens ------------------------------------------------------------------------------

LogoScreens::LogoScreens()
{
    Frontend::setUpScreen(this, screenName(kScreen), 800, 600);
    setSpriteLeft(-400);
    setSpriteRight(400);
    setSpriteTop(-300);
    setSpriteBottom(300);

    auto logo = std::make_unique<LogoScreen>();
    logo->setImageMap("wombixlogo", 0);
    logo->setFadeInTime(0.5);
    logo->setShowTime(3.0);
    logo->setFadeOutTime(0.5);
    logo->setPlayIntroMusic(true);
    logos.push_back(std::move(logo));
}

LogoScreens::~LogoScreens() = default;

void LogoScreens::messageBecomeVisible()
{
    // Each time the screen becomes visible, the sequence restarts from the first logo.
    current = 0;
    if (!logos.empty())
        logos[0]->start();
}

void LogoScreens::messageBecomeInvisible()
{
    if (LogoScreen* logo = getLogo(current))
        logo->stop();
}

void LogoScreens::messageMouseReleased(int x, int y, int button)
{
    // A click skips the logos: updateSelf leaves for the main menu on the next frame with no
    // transition running.
    mouseReleased = true;
    WGUI::Window::messageMouseReleased(x, y, button);
}

void LogoScreens::updateSelf()
{
    // Checking for a running transition keeps a second hand-over from starting while the first one
    // runs.
    if (mouseReleased && !getTransition())
        transitionToMainMenu();

    if (LogoScreen* logo = getLogo(current))
    {
        logo->update();
        if (logo->isDone())
        {
            if (current + 1 < getNumLogos())
            {
                logo->stop();
                ++current;
                logos[current]->start();
            }
            else if (!getTransition())
            {
                transitionToMainMenu();
            }
        }
    }
    WGUI::Window::updateSelf();
}

void LogoScreens::transitionToMainMenu()
{
    IntroLoop::instance()->play();
    // The logo screen is hidden at once and the main menu fades in from a colour. The chain is
    // attached through the raw pointer before ownership of the transition moves to leaveScreen.
    std::unique_ptr<WGUI::Transition> hide =
        makeTransition(WGUI::Transition::kHideAtOnce, WGUI::Transition::kNone, 0, 0.0);
    chainToScreen(hide.get(), Screen::kMainMenu,
                  makeTransition(WGUI::Transition::kFadeFromColour, WGUI::Transition::kNone, 0, 0.5));
    leaveScreen(this, std::move(hide));
}

void LogoScreens::draw()
{
    if (LogoScreen* logo = getLogo(current))
        logo->draw();
    WGUI::Window::draw();
}

}  // namespace Game
