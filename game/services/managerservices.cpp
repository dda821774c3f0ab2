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
    // A manager deleted with what its owner left, after the game's context went, has nothing
    // to take back there.
    if (!context)
    {
        if (m)
            qfNoContext("the GUI manager's game services");
        return;
    }
    if (m)
        context->managerServices = this;
    else if (context->managerServices == this)
        context->managerServices = nullptr;
}

ParticleEngine* guiParticles()
{
    GameContext* context = gCurrentContext<GameContext>;
    if (!context)
    {
        qfNoContext("the GUI manager's game services");
        return nullptr;
    }
    GameManagerServices* services = context->managerServices;
    return services ? services->getParticleEngine() : nullptr;
}

}  // namespace Game
