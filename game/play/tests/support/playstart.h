// The start-up and the shut-down of the singletons a play needs, in the game's orders: for the
// gameplay's fixtures, the content tests, and the benchmarks and fuzz targets that play.
#pragma once

#include <functional>

#include "playcontext.h"
#include "recordingcore.h"
#include "services/gamecontext.h"
#include "testgui.h"

namespace Game
{
class Options;
}

namespace Game::playtest
{

// The game's start-up as far as a play needs it, after the framework core the caller holds (a
// headless platform, the renderer it made, or a run's): the GUI's own singletons (the test's GUI
// context), the services in their order with the GUI manager made right after the options when
// makeManager is given (GameServices::startUp), then the gameplay's own, the unit converter.
void StartPlay(wguitest::TestGui& gui, const std::function<void(Options&)>& makeManager = nullptr);

// The shut-down, in the order of the game's teardown (GameServices::shutDown, which
// deleteAllSingletons in the front end calls with the same gameplay part): the services, the
// gameplay's unit converter among them, then the GUI manager with the GUI's own singletons. What
// was not made is only noted.
void DeletePlaySingletons();

// The contexts of a benchmark's or a fuzz target's whole run: the framework core, made with the
// run as the program's platform is made before its game (a renderer on the recording display
// handler, then the text layer, which the windows' fonts stand on), and the GUI's, the services'
// and the gameplay's, started by the first start() (the data the run reads is in place by then).
// All go in the shut-down's order when the run ends.
class PlayRun
{
public:
    PlayRun() = default;
    ~PlayRun();
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    void start();
    // The run's framework core, for a frame drawn on its renderer (TRecordingCore::TFrame).
    qftest::TRecordingCore& core() { return framework; }

private:
    qftest::TRecordingCore framework{640, 480};
    wguitest::TestGui gui;
    GameContext services;
    PlayContext play;
    bool started = false;
};

}  // namespace Game::playtest
