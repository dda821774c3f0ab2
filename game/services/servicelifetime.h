// The game services' lifetime, written once: the game's start-up builds them and its shut-down
// deletes them, each in its own fixed order; the test fixtures of every layer above use the same
// calls. The services live in the game's context (services/gamecontext.h), which the game's
// composition root owns; each service's instance() is an accessor to what start-up built there: a
// look-up before it stops the program (tests own a context of their own and build it with these
// same calls, see foundation/singletons.h).
#pragma once

#include <functional>

namespace Game
{
class Options;
}

namespace Game::GameServices
{

// Builds every service, in order: the options (the window's size and the volumes), then what
// makeManager makes with them (the game's GUI manager, which opens the display at the options'
// size; nothing when not given), then the profiles, the medal times, the level progress (which
// reads both), the sound groups, the sound effects, the cheats (which take their sounds from the
// effects), the intro loop and the music. The one place that makes the options: the GUI's own
// singletons come before (the paths the services read), the gameplay's after.
void startUp(const std::function<void(Options&)>& makeManager = nullptr);

// The shut-down of every singleton the game has, each deleted once, in this order: the profiles,
// the options, the cheats, the medal times, the level progress, the gameplay's own
// (deleteGameplay, when given), the music, the intro loop, the sound effects, then the GUI
// manager, whose destructor takes the GUI's own singletons with it and, among them, the sound
// groups (through the game's manager services). A singleton not made is only noted. Without a
// manager on the game's services (a test that made only some pieces) the GUI's own and the sound
// groups are left to their owner, who deletes them in the manager's order
// (WGUI::Manager::deleteSingletons).
void shutDown(const std::function<void()>& deleteGameplay = nullptr);

}  // namespace Game::GameServices
