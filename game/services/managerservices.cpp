// GameManagerServices: the options, cheats, particles and music the GUI manager's frame asks for.
#include "services/managerservices.h"

#include "services/cheats.h"
#include "services/gamecontext.h"
#include "services/music.h"
#include "services/navigation.h"
#include "services/options.h"
#include "services/particles.h"
#include "services/soundhelper.h"
#include "wgui_window.h"

namespace Game
{

GameManagerServices::GameManagerServices()
{
}

GameManagerServices::~GameManagerServices()
{
    // Services that go while still named in the game's context are named there no longer.
    GameManagerServices::attached(nullptr);
}

WGUI::Window* GameManagerServices::playScreen(WGUI::Window* root)
{
    return root ? root->getChild(str(screenName(Screen::kGame))) : nullptr;
}

void GameManagerServices::setWindowed(bool windowed)
{
    Options::instance()->setWindowed(windowed);
}

void GameManagerServices::eventCallback(WGUI::WEvent& e)
{
    Cheats::instance()->messageCallback(e);
}

ParticleEngine* GameManagerServices::getParticleEngine()
{
    if (!particles && manager)
    {
        if (WGUI::Window* root = manager->getRoot())
            particles.reset(new ParticleEngine(root, kGuiParticles));
    }
    return particles.get();
}

void GameManagerServices::releaseOverlay()
{
    particles.reset();
}

void GameManagerServices::deleteSoundHelper()
{
    TSoundHelper::deleteInstance();
}

void GameManagerServices::updateOverlay()
{
    if (ParticleEngine* engine = getParticleEngine())
        engine->update();
}

void GameManagerServices::drawOverlay()
{
    if (ParticleEngine* engine = getParticleEngine())
        engine->draw();
}

void GameManagerServices::updateMusic(double dt)
{
    IntroLoop::instance()->update(dt);
    MusicSystem::instance()->update(dt);
}

void GameManagerServices::attached(WGUI::Manager* m)
{
    manager = m;
    GameContext* context = gCurrentContext<GameContext>;
    if (m)
    {
        if (!context)
            qfNoContext("the menus' particle pool");
        context->managerServices = this;
    }
    // A manager its owner left goes with the GUI's context, after the game's: nothing to clear.
    else if (context && context->managerServices == this)
    {
        context->managerServices = nullptr;
    }
}

ParticleEngine* guiParticles()
{
    GameManagerServices* services = qfHeldSlot(&GameContext::managerServices, "the menus' particle pool");
    return services ? services->getParticleEngine() : nullptr;
}

}  // namespace Game
