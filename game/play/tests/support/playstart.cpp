// The start-up and the shut-down of the singletons a play needs.
#include "playstart.h"

#include "services/servicelifetime.h"
#include "services/soundhelper.h"
#include "unitconverter.h"
#include "wgui_manager.h"

namespace Game::playtest
{

void StartPlay(wguitest::TestGui& gui, const std::function<void(Options&)>& makeManager)
{
    gui.startUp();
    GameServices::startUp(makeManager);
    UnitConverter::createInstance();
}

void DeletePlaySingletons()
{
    GameServices::shutDown([] { UnitConverter::deleteInstance(); });
    // Without a manager (or with one that ran on other services) the GUI's own are still here.
    WGUI::Manager::deleteSingletons([] { TSoundHelper::deleteInstance(); });
}

PlayRun::~PlayRun()
{
    if (started)
        DeletePlaySingletons();
}

void PlayRun::start()
{
    if (started)
        return;
    StartPlay(gui);
    started = true;
}

}  // namespace Game::playtest
