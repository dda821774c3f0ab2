// The game proper: start-up of the services and the screens, the manager's run loop, and the
// saving and teardown at the end. WGUICallback is the game's hook for every GUI event.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "playcontext.h"
#include "services/gamecontext.h"
#include "wgui_context.h"

namespace WGUI
{
class Window;
class WEvent;
}  // namespace WGUI

namespace Game
{

class FrontendServices;
class PlayScreenAccess;
namespace SavedStateCheck
{
class SaveFailureNotice;
}  // namespace SavedStateCheck

void WGUImain();
void WGUICallback(WGUI::WEvent& event);

// The singletons' teardown, written once (GameServices::shutDown): the profiles, the options,
// the cheats, the medal times, the level progress, the gameplay's own (through the play access),
// the music, the intro loop, the sound effects, then the GUI manager with the GUI's own. Each
// once; one not made is only noted.
void deleteAllSingletons(PlayScreenAccess& play);

// WGUImain in its steps, so that each can be driven on its own.
class GameShell
{
public:
    // The play screen is reached only through the access handed in here (GamePlayAccess in the
    // game); the shell hands it on to the screens and services that need it. Not owned.
    explicit GameShell(PlayScreenAccess& play);
    ~GameShell();
    GameShell(const GameShell&) = delete;
    GameShell& operator=(const GameShell&) = delete;

    // The composition root: the GUI's singletons, the game services with the manager made right
    // after the options (GameServices::startUp) and the gameplay's singletons in that order, each
    // before anything looks it up; then every screen built hidden and added to the root in the
    // same order, then the logo screens fading in, and the notice of the saved files when there
    // is news. From then on a save that fails is told on the screen too, once per file and cause.
    void startUp();
    // The manager's loop; returns when the platform delivers its quit event. While it runs, a
    // display that goes away has the platform write save() before the program ends.
    void run();
    // Options, eaten totals, level progress, profiles, in that order. The window is going or
    // gone: a failure is told in its line only.
    void save();
    // The screens in the order they were made.
    void deleteScreens();
    // In the game's shut-down order (deleteAllSingletons).
    void deleteSingletons();

    const std::vector<std::unique_ptr<WGUI::Window>>& getScreens() const { return screens; }
    FrontendServices* getServices() const { return services.get(); }
    PlayScreenAccess& getPlayAccess() const { return play; }

private:
    // Saving and deleting the screens are noted with the singletons' steps ("save options.xml",
    // "delete mainmenu"), for the tests that check the order (foundation/singletons.h).
    void step(const char* verb, const char* what);
    // Takes the screen; returns it.
    WGUI::Window* addScreen(std::unique_ptr<WGUI::Window> screen);
    // The quit's saves in their order: at the quit noted and checked; at the start only run, for
    // the look to measure what they would write.
    void quitSaves(bool quitting);

    PlayScreenAccess& play;
    std::unique_ptr<FrontendServices> services;
    // Told of failed saves from the start-up's end to the quit's saves; it outlives the context
    // that holds it.
    std::unique_ptr<SavedStateCheck::SaveFailureNotice> saveNotice;
    // The one owner of the GUI's, the game services' and the gameplay's singletons: a context
    // each, as the GUI library may not name the game, nor the services the gameplay. After the
    // services, which the GUI manager and the cheats call until they go: what a shell left (a
    // test stopping half-way) goes with the contexts while the services still live.
    WGUI::Context gui;
    GameContext game;
    PlayContext gameplay;
    std::vector<std::unique_ptr<WGUI::Window>> screens;  // in the order made
};

}  // namespace Game
