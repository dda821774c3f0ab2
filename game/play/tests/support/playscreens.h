// The play screen with its pause, victory and failure dialogs on a new GUI manager and a player
// profile made active: what the play-screen tests, the content play tests and the frame
// benchmark start from.
#pragma once

#include "failurewindow.h"
#include "gamepaused.h"
#include "gamewindow.h"
#include "playstart.h"
#include "services/levelprogress.h"
#include "services/profiles.h"
#include "victorywindow.h"
#include "wgui_manager.h"

namespace Game::playtest
{

struct PlayScreens
{
    // A manager of width x height (made in the start-up, after the options).
    void makeManager(int width, int height, const char* title)
    {
        manager = new WGUI::Manager(width, height, -1, true, title);
    }
    // On the manager, the dialogs hidden and the play screen added last (on top); the profile
    // added and made active in the profiles and the level progress.
    void makeScreens(const char* profile)
    {
        game = new GameWindow();
        victory = new VictoryWindow();
        failure = new FailureWindow();
        paused = new GamePaused();
        for (WGUI::Window* w : {static_cast<WGUI::Window*>(victory), static_cast<WGUI::Window*>(failure),
                                static_cast<WGUI::Window*>(paused)})
        {
            w->setVisible(false);
            manager->addWindow(w);
        }
        manager->addWindow(game);
        Profiles::instance()->addProfile(profile);
        Profiles::instance()->setActiveProfile(profile);
        LevelProgress::instance()->addProfile(profile);
        LevelProgress::instance()->setActiveProfile();
    }

    // The dialogs and the play screen; the manager goes later, with the singletons after the
    // services (DeletePlaySingletons).
    void destroy()
    {
        delete paused;
        delete failure;
        delete victory;
        delete game;
        paused = nullptr;
        failure = nullptr;
        victory = nullptr;
        game = nullptr;
        manager = nullptr;
    }

    WGUI::Manager* manager = nullptr;
    GameWindow* game = nullptr;
    VictoryWindow* victory = nullptr;
    FailureWindow* failure = nullptr;
    GamePaused* paused = nullptr;
};

}  // namespace Game::playtest
